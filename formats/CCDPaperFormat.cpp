/*
 * Holds the behaviour of a paper: searches among its labels, tests of what medium it is, its sheet
 * size, and its conversion to a stored map and to mailed XML. The paper owns its labels by value,
 * and their order matters, since several answers come from the first label alone. Sheet size
 * follows the paper size string: "Other" selects the paper's own dimensions, anything else goes to
 * the page size table. The map writer and reader must agree on keys and on what a missing key
 * means.
 */
#include "formats/CCDPaperFormat.h"

#include "formats/CCDPageSizeFormats.h"
#include "formats/FTFormatsXml.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTUnits.h"

#include <QVariantList>

#include <cmath>

namespace {

// These strings are the stored form itself, so changing one makes papers saved earlier lose that
// value. PageSize and CustomPageSize are only read, for older entries; "Other" is a paper size
// value, not a key.
const QString kManufacturer = QStringLiteral("Manufacturer");
const QString kID = QStringLiteral("ID");
const QString kPaperSize = QStringLiteral("PaperSize");
const QString kPaperWidth = QStringLiteral("PaperWidth");
const QString kPaperHeight = QStringLiteral("PaperHeight");
const QString kDirectToDisc = QStringLiteral("DirectToDisc");
const QString kIgnorePageSize = QStringLiteral("IgnorePageSize");
const QString kLabels = QStringLiteral("Labels");
const QString kModels = QStringLiteral("Models");
const QString kPageSize = QStringLiteral("PageSize");
const QString kCustomPageSize = QStringLiteral("CustomPageSize");
const QString kOther = QStringLiteral("Other");

} // namespace

CCDPaperFormat CCDPaperFormat::copy() const
{
    CCDPaperFormat c = *this;
    // The member-wise copy alone would keep a label kind that has no label-type string; passing
    // each label through its own copy() applies the label's rules.
    for (CCDLabelFormat &label : c.m_labels)
        label = label.copy();
    return c;
}

void CCDPaperFormat::removeLabelAtIndex(int index)
{
    // An index outside the list is ignored without a log line, unlike in labelAtIndex(). Labels
    // after the removed one move down by one.
    if (index >= 0 && index < labelCount())
        m_labels.removeAt(index);
}

CCDLabelFormat *CCDPaperFormat::labelAtIndex(int index)
{
    return const_cast<CCDLabelFormat *>(std::as_const(*this).labelAtIndex(index));
}

const CCDLabelFormat *CCDPaperFormat::labelAtIndex(int index) const
{
    if (index < 0 || index >= labelCount()) {
        FTFormatsXml::log(QStringLiteral("Invalid label index =%1").arg(index));
        return nullptr;
    }
    // Points into the list, so adding or removing labels can invalidate it.
    return &m_labels[index];
}

int CCDPaperFormat::labelIndexWithType(int type) const
{
    for (int i = 0; i < labelCount(); ++i)
        if (m_labels[i].labelType() == type)
            return i;
    return -1;
}

const CCDLabelFormat *CCDPaperFormat::labelFormatWithType(int type) const
{
    // Searching by index first keeps a missing kind out of the log, which labelAtIndex() would
    // write to.
    const int i = labelIndexWithType(type);
    return i < 0 ? nullptr : &m_labels[i];
}

int CCDPaperFormat::labelIndexWithLabel(const CCDLabelFormat &label) const
{
    // Centres are compared rather than corners or sizes, so a label still matches after a quarter
    // turn: 100 x 50 at (10, 20) and 50 x 100 at (35, -5) both have their centre at (60, 45).
    const double cx = double(label.x()) + double(label.width()) / 2;
    const double cy = double(label.y()) + double(label.height()) / 2;
    for (int i = 0; i < labelCount(); ++i) {
        const CCDLabelFormat &l = m_labels[i];
        if (l.labelType() != label.labelType())
            continue;
        const double x = double(l.x()) + double(l.width()) / 2, y = double(l.y()) + double(l.height()) / 2;
        if (std::hypot(x - cx, y - cy) < 0.001)
            return i;
    }
    return -1;
}

int CCDPaperFormat::getColumns() const
{
    // The first label speaks for the whole sheet. A paper without labels gives 0 and also leaves
    // the invalid index line in the log.
    const CCDLabelFormat *first = labelAtIndex(0);
    return first ? first->getColumns() : 0;
}

int CCDPaperFormat::getRows() const
{
    const CCDLabelFormat *first = labelAtIndex(0);
    return first ? first->getRows() : 0;
}

void CCDPaperFormat::addPrinter(const QString &model)
{
    // Once removePrintersArray() has run, models are dropped silently, and hasPrinters() stays
    // false.
    if (m_hasPrinters)
        m_printers.append(model);
}

void CCDPaperFormat::removePrintersArray()
{
    m_printers.clear();
    m_hasPrinters = false;
}

bool CCDPaperFormat::isLightScribe() const
{
    // Exact and case-sensitive, whereas the Labelflash test below accepts the word anywhere in the
    // maker's name and in any case.
    return m_manufacturer == QLatin1String("LightScribe");
}

bool CCDPaperFormat::isLabelFlash() const
{
    return m_manufacturer.contains(QLatin1String("Labelflash"), Qt::CaseInsensitive);
}

bool CCDPaperFormat::isLabelFlashDiscTatoo() const
{
    // Looks at the first label only; a disc of this kind further down the list does not count.
    const CCDLabelFormat *first = labelAtIndex(0);
    return first && first->labelType() == kDocTypeDiscT2;
}

bool CCDPaperFormat::isMultipageBooklet() const
{
    // One booklet label at any position is enough.
    for (const CCDLabelFormat &l : m_labels) {
        const int t = l.labelType();
        if (t == kDocTypeCDMultipageBooklet || t == kDocTypeDVDMultipageBooklet || t == kDocTypeBluRayMultipageBooklet)
            return true;
    }
    return false;
}

bool CCDPaperFormat::isCustomFormat() const
{
    // The string decides, not the dimensions: a custom width and height set on an "A4" paper do
    // not make it custom.
    return m_paperSize == kOther;
}

QSizeF CCDPaperFormat::paperSizeForPaperFormat(const CCDPaperFormat &paper)
{
    if (paper.isCustomFormat())
        return paper.customPaperSize();
    // An identifier the table does not hold yields 612 x 792.
    return CCDPageSizeFormats::getSizeById(paper.m_paperSize);
}

QString CCDPaperFormat::paperSizeString() const
{
    return paperSizeString(CCEnvironment::measurementUnits());
}

QString CCDPaperFormat::paperSizeString(int unit) const
{
    const QSizeF size = paperSizeForPaperFormat(*this);
    // The range test keeps cardUnits() from being called with an unknown unit; the factor 1 is
    // then unused, as the switch returns a null string. With inches, 612 x 792 points becomes
    // "8.500x11.000 in".
    const double f = (unit >= 0 && unit < kCardUnitsCount) ? convertDotToMeasurementUnits(cardUnits(unit)) : 1;
    const double w = size.width() * f, h = size.height() * f;
    switch (unit) {
    case kMillimeters:
        return QString::asprintf("%.1fx%.1f mm", w, h);
    case kInches:
        return QString::asprintf("%.3fx%.3f in", w, h);
    case kPoints:
        return QString::asprintf("%.2fx%.2f pt", w, h);
    case kCentimeters:
        return QString::asprintf("%.1fx%.1f cm", w, h);
    default:
        return QString();
    }
}

QVariantMap CCDPaperFormat::dictionaryFromPaperFormat(const CCDPaperFormat &paper)
{
    QVariantMap d;
    // Null strings are left out, so that the reader leaves them null as well.
    if (!paper.m_manufacturer.isNull())
        d.insert(kManufacturer, paper.m_manufacturer);
    if (!paper.m_id.isNull())
        d.insert(kID, paper.m_id);
    if (!paper.m_paperSize.isNull())
        d.insert(kPaperSize, paper.m_paperSize);
    // Written even when no custom size is set; the reader takes a zero in either dimension as
    // none.
    d.insert(kPaperWidth, double(paper.m_customWidth));
    d.insert(kPaperHeight, double(paper.m_customHeight));
    if (paper.m_directToDisc)
        d.insert(kDirectToDisc, true);
    if (paper.m_ignorePageSize)
        d.insert(kIgnorePageSize, true);
    QVariantList labels;
    for (const CCDLabelFormat &l : paper.m_labels)
        labels.append(CCDLabelFormat::dictionaryFromLabel(l));
    d.insert(kLabels, labels);
    // An empty list is still stored, while a paper whose printers were removed gets no Models key.
    if (paper.m_hasPrinters)
        d.insert(kModels, QVariant(paper.m_printers).toList());
    return d;
}

CCDPaperFormat CCDPaperFormat::paperFormatFromDictionary(const QVariantMap &d)
{
    CCDPaperFormat p;
    if (d.contains(kManufacturer))
        p.m_manufacturer = d.value(kManufacturer).toString();
    if (d.contains(kID))
        p.m_id = d.value(kID).toString();
    p.m_paperSize = d.contains(kPaperSize) ? d.value(kPaperSize).toString() : QStringLiteral("");
    if (p.m_paperSize.isNull())
        p.m_paperSize = QStringLiteral("");
    // The older key overrides PaperSize when both are present. "Custom" is no page size
    // identifier, so it is passed over and the dimensions below settle the matter.
    if (d.contains(kPageSize)) {
        const QString older = d.value(kPageSize).toString();
        if (older != QLatin1String("Custom"))
            p.m_paperSize = older;
    }
    bool haveSize = false;
    double w = 0, h = 0;
    // The newer pair wins when complete, even if it holds zeros; the older nested map is consulted
    // only when one of the two keys is missing.
    if (d.contains(kPaperWidth) && d.contains(kPaperHeight)) {
        w = d.value(kPaperWidth).toDouble();
        h = d.value(kPaperHeight).toDouble();
        haveSize = true;
    } else if (d.contains(kCustomPageSize)) {
        const QVariantMap older = d.value(kCustomPageSize).toMap();
        w = older.value(QStringLiteral("Width")).toDouble();
        h = older.value(QStringLiteral("Height")).toDouble();
        haveSize = true;
    }
    // Two non-zero dimensions turn the paper into "Other" whatever size string was read: 400 x 300
    // stored with "A4" gives a custom 400 x 300 sheet, while 0 x 0 leaves "A4" in place.
    if (haveSize && w != 0 && h != 0) {
        p.setCustomPaperSize(QSizeF(w, h));
        p.m_paperSize = kOther;
    }
    // The key's presence sets the flag, even with a stored value of false; that is why the writer
    // adds these keys only when true.
    p.m_directToDisc = d.contains(kDirectToDisc);
    p.m_ignorePageSize = d.contains(kIgnorePageSize);
    // A missing key gives an empty list, so the loop adds no labels.
    for (const QVariant &l : d.value(kLabels).toList())
        p.m_labels.append(CCDLabelFormat::labelFromDictionary(l.toMap()));
    for (const QVariant &m : d.value(kModels).toList())
        p.m_printers.append(m.toString());
    return p;
}

QString CCDPaperFormat::dictionaryForMailFromPaperFormat(const CCDPaperFormat &paper)
{
    // An inch is 72 points or 25.4 mm, so 72 points are written as 25.4. Sixteen significant
    // digits keep rounding negligible.
    auto mm = [](double points) { return QString::number(points * 25.4 / 72.0, 'g', 16); };
    QString s;
    s += QLatin1String("<PaperFormat>\n");
    s += QLatin1String("\t<Manufacturer>") + FTMailEscaped(paper.m_manufacturer) + QLatin1String("</Manufacturer>\n");
    s += QLatin1String("\t<ID>") + FTMailEscaped(paper.m_id) + QLatin1String("</ID>\n");
    s += QLatin1String("\t<PageSize>") + FTMailEscaped(paper.m_paperSize) + QLatin1String("</PageSize>\n");
    // These are the paper's own custom dimensions, not those looked up for its page size; a paper
    // without them is mailed with 0.
    s += QLatin1String("\t<PageWidth>") + mm(paper.m_customWidth) + QLatin1String("</PageWidth>\n");
    s += QLatin1String("\t<PageHeight>") + mm(paper.m_customHeight) + QLatin1String("</PageHeight>\n");
    if (paper.m_directToDisc)
        s += QLatin1String("\t<DirectToDisc>1</DirectToDisc>\n");
    if (paper.m_ignorePageSize)
        s += QLatin1String("\t<IgnorePageSize>1</IgnorePageSize>\n");
    // The Models element is written even without printers, whereas the two flags above appear only
    // when set.
    s += QLatin1String("\t<Models>");
    for (const QString &model : paper.m_printers)
        s += QLatin1String("\t\t<Model>\n\t\t\t<Description>") + FTMailEscaped(model)
             + QLatin1String("</Description>\n\t\t</Model>\n");
    s += QLatin1String("\t</Models>\n");
    s += QLatin1String("\t<Labels>\n");
    // Labels contribute their own XML in list order, which keeps their positions in the mailed
    // text.
    for (const CCDLabelFormat &l : paper.m_labels)
        s += CCDLabelFormat::dictionaryForMailFromLabel(l);
    s += QLatin1String("\t</Labels>\n");
    s += QLatin1String("</PaperFormat>");
    return s;
}
