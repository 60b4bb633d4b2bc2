#include "text/CCTextAttributes.h"

#include <QFontMetricsF>
#include <QPen>
#include <QTextDocument>
#include <QTextOption>

Q_GUI_EXPORT int qt_defaultDpiY();

namespace CCText {

qreal pointScale()
{
    const int dpi = qt_defaultDpiY();
    return dpi > 0 ? 72.0 / dpi : 1.0;
}

bool hasTextTag(const QTextCharFormat &f)
{
    return f.property(CCTextProperty::TextTag).canConvert<CCTextTagAttribute>();
}

CCTextTagAttribute textTag(const QTextCharFormat &f)
{
    return f.property(CCTextProperty::TextTag).value<CCTextTagAttribute>();
}

void setTextTag(QTextCharFormat &f, const CCTextTagAttribute &tag)
{
    f.setProperty(CCTextProperty::TextTag, QVariant::fromValue(tag));
}

qreal kern(const QTextCharFormat &f, qreal fallback)
{
    return f.hasProperty(CCTextProperty::Kern) ? f.doubleProperty(CCTextProperty::Kern) : fallback;
}

qreal strokeWidth(const QTextCharFormat &f)
{
    return f.doubleProperty(CCTextProperty::StrokeWidth);
}

qreal baselineOffset(const QTextCharFormat &f)
{
    return f.doubleProperty(CCTextProperty::BaselineOffset);
}

qreal lineSpacing(const QTextBlockFormat &f)
{
    return f.doubleProperty(CCTextProperty::LineSpacing);
}

void setLineSpacing(QTextBlockFormat &f, qreal v)
{
    f.setProperty(CCTextProperty::LineSpacing, v);
}

QFont layoutFont(const QFont &font)
{
    QFont f = font;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * pointScale());
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::ForceOutline));
    return f;
}

QTextCharFormat layoutFormat(const QTextCharFormat &model, const QFont &base)
{
    QTextCharFormat f = model;
    QFont font = model.font().resolve(base);
    font = layoutFont(font);
    // Qt's layout works in 26.6 fixed point: keep spacing well inside it.
    const qreal k = qBound<qreal>(-10000.0, kern(model), 10000.0);
    if (k != 0.0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, k);
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    const qreal shift = baselineOffset(model);
    if (shift != 0) {
        // Qt shifts by a percentage of the font's height.
        const QFontMetricsF fm(font);
        const qreal height = fm.ascent() + fm.descent();
        if (height > 0)
            f.setBaselineOffset(shift / height * 100.0);
    }
    const qreal stroke = strokeWidth(model);
    if (stroke > 0) {
        // A positive stroke width outlines the glyphs without filling them.
        const QColor colour = model.foreground().style() != Qt::NoBrush ? model.foreground().color() : QColor(Qt::black);
        QPen pen(colour);
        pen.setWidthF(font.pointSizeF() * stroke / 100.0);
        f.setTextOutline(pen);
        f.setForeground(QColor(Qt::transparent)); // no fill (an absent brush would fill with the pen)
    } else if (stroke < 0) {
        // A negative stroke width strokes and fills.
        const QColor colour = model.foreground().style() != Qt::NoBrush ? model.foreground().color() : QColor(Qt::black);
        QPen pen(colour);
        pen.setWidthF(font.pointSizeF() * -stroke / 100.0);
        f.setTextOutline(pen);
    }
    return f;
}

QFont defaultFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(12.0);
    return f;
}

void prepareStorage(QTextDocument *doc)
{
    doc->setDocumentMargin(0);
    doc->setDefaultFont(defaultFont());
    QTextOption o = doc->defaultTextOption();
    o.setUseDesignMetrics(true);
    o.setTabStopDistance(kCCDefaultTabInterval);
    doc->setDefaultTextOption(o);
    doc->setUndoRedoEnabled(false);
}

void clearStorage(QTextDocument *doc)
{
    doc->clear();
    doc->rootFrame();
}

QString plainText(const QTextDocument *doc)
{
    return doc ? doc->toPlainText() : QString();
}

int length(const QTextDocument *doc)
{
    return doc ? doc->characterCount() - 1 : 0;
}

} // namespace CCText
