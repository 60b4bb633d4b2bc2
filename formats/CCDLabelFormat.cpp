// Label formats: one printable area of a sheet, its outline, fold lines and stored forms.

#include "formats/CCDLabelFormat.h"

#include "formats/CCDDesignElementFormat.h"
#include "foundation/FTDocumentType.h"

#include <QHash>
#include <QPainter>
#include <QVariantList>

namespace {

// Keeps a label's kind, place, size and fold lines, and converts it from a design element format,
// to an outline, to and from a stored map, and to mail text. Name and kind are tied: setting one
// also sets the other, so the last call wins. An outline takes its shape from a template format
// and is given a quarter turn when the label lies the other way. Reading a stored map also handles
// an older form of fold lines and fills in defaults for some kinds.
const QString kLabelType = QStringLiteral("LabelType");
const QString kX = QStringLiteral("X");
const QString kY = QStringLiteral("Y");
const QString kDiameter = QStringLiteral("Diameter");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kCornerRadius = QStringLiteral("CornerRadius");
const QString kHoleDiameter = QStringLiteral("HoleDiameter");
const QString kIsEllipse = QStringLiteral("IsEllipse");
const QString kFoldLines = QStringLiteral("FoldLines");
const QString kDescription = QStringLiteral("Description");
const QString kX1 = QStringLiteral("X1");
const QString kY1 = QStringLiteral("Y1");
const QString kX2 = QStringLiteral("X2");
const QString kY2 = QStringLiteral("Y2");

double single(float v)
{
    return double(v);
}

// A missing key reads as 0, so callers cannot tell it from a stored zero. Where the difference
// matters, they test contains first.
float number(const QVariantMap &d, const QString &key)
{
    return float(d.value(key).toDouble());
}

// Kinds that get fold lines of their own when a stored label has none of the current form.
bool takesDefaultFoldLines(int type)
{
    switch (type) {
    case kDocTypeTrayInsert:
    case kDocTypeDoubleCover:
    case kDocTypeDVDCover:
    case kDocTypeDVDDoubleInsert:
    case kDocTypeDVDSlimCover:
    case kDocTypeBluRayCover:
    case kDocTypeBluRayBooklet:
    case kDocTypeVHSWrap:
    case kDocTypeVizavPartialMedium:
    case kDocTypeVizavPartialLong:
    case kDocTypeVizavFullLong:
        return true;
    default:
        return false;
    }
}

// The format whose shape a label takes: the predefined format of its kind, or for a
// user-defined label the custom design element of its name.
std::optional<CCDDesignElementFormat> templateFor(const CCDLabelFormat &label)
{
    // A user-defined label is matched by name, and the first match wins. The list is built on
    // first need, because the loop below dereferences it without another test. Without a match
    // there is no template, and so no outline.
    if (label.labelType() == kDocTypeCustomElement) {
        if (!CCDDesignElementFormat::customDesignElementFormats())
            CCDDesignElementFormat::loadCustomDesignElementFormats();
        for (const CCDDesignElementFormat &f : *CCDDesignElementFormat::customDesignElementFormats())
            if (f.getID() == label.name())
                return f;
        return std::nullopt;
    }
    return CCDDesignElementFormat::designElementFormat(label.labelType(), label.name());
}

QString tabs(int n)
{
    return QString(n, QLatin1Char('\t'));
}

} // namespace

QString FTLabelTypeString(int type)
{
    return documentTypeIdentifier(type);
}

int FTLabelTypeFromString(const QString &string)
{
    // The reverse table is built once, from kinds 0 to 43. Kinds without an identifier are
    // skipped, so an empty text finds no entry. Text that is not in the table means a custom
    // element, unlike documentTypeById, which falls back to a disc.
    static const QHash<QString, int> byString = [] {
        QHash<QString, int> h;
        for (int i = 0; i < 44; ++i) {
            const QString s = documentTypeIdentifier(i);
            if (!s.isEmpty())
                h.insert(s, i);
        }
        return h;
    }();
    return byString.value(string, kDocTypeCustomElement);
}

// Decides which size fields are stored: these kinds have a single diameter, the others width,
// height and corner radius. The map writer, the map reader and the mail writer all ask here, so a
// change also affects how labels already stored are read.
bool FTIsCircularLabelType(int type)
{
    switch (type) {
    case kDocTypeDisc:
    case kDocTypeCore:
    case kDocTypeMiniDisc:
    case kDocTypeLightScribeFull:
    case kDocTypeLightScribeContent:
    case kDocTypeLightScribeTitle:
    case kDocTypeLabelFlashFull:
    case kDocTypeDiscT2:
        return true;
    default:
        return false;
    }
}

// Works in one pass over the source text, so the ampersands it inserts are not escaped again.
// Quotes stay as they are, which suits element content but not attribute values.
QString FTMailEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// There are 72 points to 25.4 mm, so 100 points give "35.27778 mm". Seven significant digits are
// about what single precision holds.
QString FTMailMillimetres(double points)
{
    const float mm = float(points * 25.4 / 72.0);
    return QString::number(double(mm), 'g', 7) + QLatin1String(" mm");
}

void CCDLabelFormat::setLabelType(int type)
{
    m_labelType = type;
    m_name = FTLabelTypeString(type);
}

// The kind follows from the name, and any text that is not a known identifier makes the label a
// custom element. Call it after setLabelType when the name has to win.
void CCDLabelFormat::setName(const QString &name)
{
    m_name = name;
    m_labelType = FTLabelTypeFromString(name);
}

CCDLabelFormat CCDLabelFormat::copy() const
{
    CCDLabelFormat c = *this;
    // Setting the name again derives the kind from it, so a label whose kind and name disagree
    // does not come out unchanged.
    c.setName(m_name);
    c.m_description = m_description;
    return c;
}

// Swaps the sides about the label's centre. A 100 by 40 label at (10, 20) becomes 40 by 100 at
// (40, -10), with the centre still at (60, 40). The fold lines are not touched; rotateFoldLines
// turns those.
void CCDLabelFormat::rotate()
{
    const double w = m_width, h = m_height;
    m_x = float(m_x + (w - h) / 2);
    m_y = float(m_y + (h - w) / 2);
    m_width = float(h);
    m_height = float(w);
}

void CCDLabelFormat::rotateFoldLines()
{
    m_foldLines = ::rotateFoldLines(m_labelType, m_foldLines);
}

void CCDLabelFormat::calculateNewFoldLinesWidth(double delta)
{
    m_foldLines = ::calculateNewFoldLinesWidth(m_labelType, m_foldLines, delta);
}

void CCDLabelFormat::calculateNewFoldLinesHeigth(double delta)
{
    m_foldLines = ::calculateNewFoldLinesHeigth(m_labelType, m_foldLines, delta);
}

CCDLabelFormat CCDLabelFormat::labelFormatWithDesignElementFormat(const CCDDesignElementFormat &format, bool)
{
    CCDLabelFormat label;
    label.setLabelType(format.getDesignType());
    label.m_width = float(format.getWidth());
    label.m_height = float(format.getHeight());
    label.m_holeDiameter = float(format.getInnerDiameterLarge());
    label.m_cornerRadius = float(format.getCornerRadius());
    label.m_ellipse = format.isEllipse();
    // This replaces the kind set above with the one the id stands for. An id that is no known
    // identifier leaves a custom element of that name.
    label.setName(format.getID());
    label.m_description = format.getDescription();
    label.m_foldLines = format.getFoldLines();
    return label;
}

std::optional<QPainterPath> CCDLabelFormat::labelSurfacePathForRect(const QRectF &rect, const CCDLabelFormat &label,
                                                                    double k, double innerBleed)
{
    const bool turned = designElementPathNeedRotation(label.width(), label.height(), documentType(label.labelType()));
    if (!turned) {
        // Without a template the null pointer passes through, no format is made, and the label has
        // no outline.
        const std::optional<CCDDesignElementFormat> templ = templateFor(label);
        const std::optional<CCDDesignElementFormat> format =
            CCDDesignElementFormat::designElementFormatWithLabelFormat(&label, templ ? &*templ : nullptr);
        if (!format)
            return std::nullopt;
        return CCDDesignElementFormat::designSurfacePathForRect(rect, *format, label, k, innerBleed);
    }
    CCDLabelFormat turnedLabel = label.copy();
    turnedLabel.rotate();
    const double h = turnedLabel.height();
    const std::optional<CCDDesignElementFormat> templ = templateFor(turnedLabel);
    const std::optional<CCDDesignElementFormat> format =
        CCDDesignElementFormat::designElementFormatWithLabelFormat(&turnedLabel, templ ? &*templ : nullptr);
    if (!format)
        return std::nullopt;
    // The rectangle is taken back through the turn below, so that the turned path lands in rect.
    // With h = 100, a rect at (10, 5) of 100 by 200 becomes (5, -10) of 200 by 100. The turn sends
    // its y range -10 to 90 to x from 110 down to 10, and its x range 5 to 205 to y. Both steps
    // must use the same h.
    const QRectF sides(rect.y(), h - rect.x() - rect.width(), rect.height(), rect.width());
    const std::optional<QPainterPath> path =
        CCDDesignElementFormat::designSurfacePathForRect(sides, *format, turnedLabel, k, innerBleed);
    if (!path)
        return std::nullopt;
    // (x, y) -> (h - y, x): a quarter turn and a shift by h.
    const QTransform turn(0, 1, -1, 0, h, 0);
    QPainterPath out = turn.map(*path);
    // The odd-even rule is carried over so that the centre hole stays open.
    out.setFillRule(path->fillRule());
    return out;
}

FTFoldLineList CCDLabelFormat::drawnFoldLines(const CCDLabelFormat &label)
{
    // For these kinds the predefined format's lines are drawn, and the label's own are ignored.
    if (FTKeepsFoldLinesUnturned(label.labelType())) {
        const std::optional<CCDDesignElementFormat> format =
            CCDDesignElementFormat::designElementFormat(label.labelType());
        return format ? format->getFoldLines() : FTFoldLineList();
    }
    return label.m_foldLines;
}

void CCDLabelFormat::drawFoldLinesForRect(QPainter *painter, const QRectF &rect, const CCDLabelFormat &label, double k,
                                          double)
{
    if (!painter)
        return;
    painter->save();
    const bool turned = designElementPathNeedRotation(label.width(), label.height(), documentType(label.labelType()));
    QPen pen(QColor(0, 0, 0, 128));
    pen.setWidthF(0.5);
    pen.setDashPattern({2.0 / 0.5, 5.0 / 0.5}); // 2 on, 5 off, in units of the width
    pen.setDashOffset(0);
    // Flat caps keep the dashes at their set length; square caps would add half the pen width at
    // both ends.
    pen.setCapStyle(Qt::FlatCap);
    // When turned, a point (x, y) goes to (right edge - y, top + x): in a rect at (10, 20) that is
    // 100 wide, (30, 0) lands at (110, 50).
    const QTransform place = turned ? QTransform(0, 1, -1, 0, rect.x() + rect.width(), rect.y())
                                    : QTransform::fromTranslate(rect.x(), rect.y());
    for (const _foldLine &l : drawnFoldLines(label)) {
        painter->save();
        // The placement is combined with the painter's current transform, so the caller's zoom and
        // offset still count. Without the save and restore around each line, the placements would
        // add up.
        painter->setTransform(place, true);
        QPainterPath path;
        path.moveTo(float(k * l.x1 + 0.5), float(k * l.y1 + 0.5));
        path.lineTo(float(k * l.x2 + 0.5), float(k * l.y2 + 0.5));
        path.closeSubpath();
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        painter->restore();
    }
    painter->restore();
}

QVariantMap CCDLabelFormat::dictionaryFromLabel(const CCDLabelFormat &label)
{
    QVariantMap d;
    // A custom element has no identifier of its own kind, so its name is stored instead.
    d.insert(kLabelType,
             label.m_labelType == kDocTypeCustomElement ? label.m_name : FTLabelTypeString(label.m_labelType));
    d.insert(kX, single(label.m_x));
    d.insert(kY, single(label.m_y));
    if (FTIsCircularLabelType(label.m_labelType)) {
        d.insert(kDiameter, single(label.m_width));
    } else {
        d.insert(kWidth, single(label.m_width));
        d.insert(kHeight, single(label.m_height));
        d.insert(kCornerRadius, single(label.m_cornerRadius));
    }
    d.insert(kHoleDiameter, single(label.m_holeDiameter));
    d.insert(kIsEllipse, label.m_ellipse);
    if (!label.m_foldLines.empty()) {
        QVariantList lines;
        for (const _foldLine &l : label.m_foldLines)
            lines.append(QVariantMap{{kX1, single(float(l.x1))},
                                     {kY1, single(float(l.y1))},
                                     {kX2, single(float(l.x2))},
                                     {kY2, single(float(l.y2))}});
        d.insert(kFoldLines, lines);
    }
    // Only a null description is left out; an empty one that is not null is stored.
    if (!label.m_description.isNull())
        d.insert(kDescription, label.m_description);
    return d;
}

CCDLabelFormat CCDLabelFormat::labelFromDictionary(const QVariantMap &d)
{
    CCDLabelFormat label;
    const QString typeText = d.value(kLabelType).toString();
    int type = FTLabelTypeFromString(typeText);
    // The hole is read before the kind is guessed, because the guess of a cover sets it back to 0.
    label.m_holeDiameter = number(d, kHoleDiameter);
    if (d.contains(kDescription))
        label.m_description = d.value(kDescription).toString();
    // User-defined names end up here too, and the guessed kind's name replaces them. No corner
    // radius and no diameter gives a cover, a diameter alone a disc. With a corner radius, the
    // hole decides between business card and spine.
    if (type == kDocTypeCustomElement) {
        // An unknown kind is guessed from the shape.
        if (number(d, kCornerRadius) == 0) {
            if (number(d, kDiameter) == 0) {
                label.m_holeDiameter = 0;
                type = kDocTypeCover;
            } else {
                type = kDocTypeDisc;
            }
        } else {
            type = number(d, kHoleDiameter) == 0 ? kDocTypeSpine : kDocTypeBusinessCard;
        }
        label.setLabelType(type);
    } else {
        label.setName(typeText);
    }
    label.m_x = number(d, kX);
    label.m_y = number(d, kY);
    if (FTIsCircularLabelType(label.m_labelType)) {
        label.m_width = label.m_height = number(d, kDiameter);
        label.m_cornerRadius = 0;
    } else {
        label.m_width = number(d, kWidth);
        label.m_height = number(d, kHeight);
        label.m_cornerRadius = number(d, kCornerRadius);
    }
    if (d.contains(kIsEllipse))
        label.m_ellipse = d.value(kIsEllipse).toBool();

    const QVariantList stored = d.value(kFoldLines).toList();
    // An X1 key in the first entry marks the current form. Such lines are taken as stored, without
    // any turning, and a missing coordinate reads as 0.
    if (!stored.isEmpty() && stored.first().toMap().contains(kX1)) {
        for (const QVariant &v : stored) {
            const QVariantMap e = v.toMap();
            label.m_foldLines.push_back({e.value(kX1).toDouble(), e.value(kY1).toDouble(), e.value(kX2).toDouble(),
                                         e.value(kY2).toDouble()});
        }
        return label;
    }
    if (!takesDefaultFoldLines(label.m_labelType))
        return label;
    // Default and converted lines are worked out for a label lying on its long side; the turn
    // further down adapts them to an upright one.
    const double w = qMax(label.m_width, label.m_height), h = qMin(label.m_width, label.m_height);
    FTFoldLineList lines;
    if (d.contains(kFoldLines)) {
        lines = CalculateFoldLinesCoordinatesFromOldFoldLines(0, 0, w, h, 0, 0, 0, 0, 0, 0, label.m_labelType, stored);
    } else if (label.m_labelType == kDocTypeTrayInsert) {
        if (const std::optional<CCDDesignElementFormat> f =
                CCDDesignElementFormat::designElementFormat(kDocTypeTrayInsert)) {
            lines = f->getFoldLines();
            if (lines.size() == 2) {
                // The predefined lines are fitted to the label's size. If the label is 10 wider
                // and 4 higher than the format, the second line moves right by 10 and both lines
                // end 4 lower. The first keeps its x.
                lines[0].y2 += h - f->getHeight();
                lines[1].x1 += w - f->getWidth();
                lines[1].x2 += w - f->getWidth();
                lines[1].y2 += h - f->getHeight();
            }
        }
    }
    if (label.m_height > label.m_width)
        lines = ::rotateFoldLines(label.m_labelType, lines);
    label.m_foldLines = lines;
    return label;
}

QString CCDLabelFormat::dictionaryForMailFromLabel(const CCDLabelFormat &label)
{
    QString s;
    auto line = [&s](int n, const QString &text) { s += tabs(n) + text + QLatin1Char('\n'); };
    // The value goes in as it is, so text that may hold markup characters must be escaped by the
    // caller, as the label type is below.
    auto element = [&line](int n, const char *name, const QString &value) {
        const QString tag = QLatin1String(name);
        line(n, QLatin1Char('<') + tag + QLatin1Char('>') + value + QLatin1String("</") + tag + QLatin1Char('>'));
    };
    line(2, QStringLiteral("<Label>"));
    element(3, "LabelType",
            FTMailEscaped(label.m_labelType == kDocTypeCustomElement ? label.m_name : FTLabelTypeString(label.m_labelType)));
    element(3, "LeftMargin", FTMailMillimetres(label.m_x));
    element(3, "TopMargin", FTMailMillimetres(label.m_y));
    const bool circular = FTIsCircularLabelType(label.m_labelType);
    if (circular) {
        element(3, "Diameter", FTMailMillimetres(label.m_width));
    } else {
        element(3, "Width", FTMailMillimetres(label.m_width));
        element(3, "Height", FTMailMillimetres(label.m_height));
        if (label.m_cornerRadius != 0)
            element(3, "CornerRadius", FTMailMillimetres(label.m_cornerRadius));
    }
    if (label.m_holeDiameter != 0)
        element(3, "HoleDiameter", FTMailMillimetres(label.m_holeDiameter));
    if (label.m_ellipse)
        element(3, "IsEllipse", QStringLiteral("1"));
    if (!label.m_foldLines.empty()) {
        line(3, QStringLiteral("<FoldLines>"));
        for (const _foldLine &l : label.m_foldLines) {
            line(4, QStringLiteral("<FoldLine>"));
            // Zero coordinates are left out, so whoever reads the text must take a missing one as
            // 0. A line from (0, 10) to (100, 10) has Y1, X2 and Y2 only.
            if (l.x1 != 0)
                element(5, "X1", FTMailMillimetres(l.x1));
            if (l.y1 != 0)
                element(5, "Y1", FTMailMillimetres(l.y1));
            if (l.x2 != 0)
                element(5, "X2", FTMailMillimetres(l.x2));
            if (l.y2 != 0)
                element(5, "Y2", FTMailMillimetres(l.y2));
            line(4, QStringLiteral("</FoldLine>"));
        }
        line(3, QStringLiteral("</FoldLines>"));
    }
    line(2, QStringLiteral("</Label>"));
    return s;
}
