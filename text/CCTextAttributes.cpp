#include "text/CCTextAttributes.h"

#include <QFontMetricsF>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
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

namespace {
// Paragraph by paragraph and run by run, each run inserted once in its format: a third of the
// time of a document fragment, which copies the text twice (into the fragment, then out of it).
// False where `src` holds text objects (lists, tables, frames), whose formats point at objects
// of their own document: those go through a fragment.
bool copyRuns(const QTextDocument &src, QTextDocument *dst)
{
    if (!src.rootFrame()->childFrames().isEmpty())
        return false;
    QTextCursor c(dst);
    c.beginEditBlock();
    bool plain = true;
    for (QTextBlock b = src.begin(); b.isValid() && plain; b = b.next()) {
        const QTextBlockFormat style = b.blockFormat();
        plain = style.objectIndex() == -1;
        if (!plain)
            break;
        if (b == src.begin()) {
            c.setBlockFormat(style);
            c.setBlockCharFormat(b.charFormat());
        } else {
            c.insertBlock(style, b.charFormat());
        }
        for (auto it = b.begin(); !it.atEnd() && plain; ++it) {
            const QTextFragment run = it.fragment();
            const QTextCharFormat format = run.charFormat();
            plain = format.objectIndex() == -1;
            if (plain)
                c.insertText(run.text(), format);
        }
    }
    c.endEditBlock();
    // A run's characters never break a paragraph in a document; should they, the copy is redone.
    return plain && dst->blockCount() == src.blockCount() && dst->characterCount() == src.characterCount();
}
} // namespace

void copyContent(const QTextDocument &src, QTextDocument *dst)
{
    if (!dst || dst == &src)
        return;
    clearStorage(dst);
    if (copyRuns(src, dst))
        return;
    clearStorage(dst);
    QTextCursor c(dst);
    c.beginEditBlock();
    c.insertFragment(QTextDocumentFragment(&src));
    // A fragment does not carry the first paragraph's style: every paragraph's is copied, but
    // for those of a list or table (whose formats point at the source's objects: the fragment
    // made their own).
    QTextBlock from = src.begin();
    for (QTextBlock to = dst->begin(); to.isValid() && from.isValid(); to = to.next(), from = from.next()) {
        if (from.blockFormat().objectIndex() != -1 || src.frameAt(from.position()) != src.rootFrame())
            continue;
        QTextCursor bc(to);
        bc.setBlockFormat(from.blockFormat());
        bc.setBlockCharFormat(from.charFormat());
    }
    c.endEditBlock();
}

std::unique_ptr<QTextDocument> copyOf(const QTextDocument &src)
{
    auto copy = std::make_unique<QTextDocument>();
    copy->setUndoRedoEnabled(false);
    if (copyRuns(src, copy.get())) {
        copy->setDocumentMargin(src.documentMargin());
        copy->rootFrame()->setFrameFormat(src.rootFrame()->frameFormat());
        copy->setMetaInformation(QTextDocument::DocumentTitle, src.metaInformation(QTextDocument::DocumentTitle));
        copy->setMetaInformation(QTextDocument::DocumentUrl, src.metaInformation(QTextDocument::DocumentUrl));
        copy->setPageSize(src.pageSize());
        copy->setIndentWidth(src.indentWidth());
        copy->setDefaultTextOption(src.defaultTextOption());
        copy->setDefaultFont(src.defaultFont());
        copy->setResourceProvider(src.resourceProvider());
        if (!src.defaultStyleSheet().isEmpty())
            copy->setDefaultStyleSheet(src.defaultStyleSheet());
        copy->setUndoRedoEnabled(true);
        return copy;
    }
    copy.reset(src.clone());
    // A clone keeps the margins of the text's frame but not the margin the text reports.
    copy->setDocumentMargin(src.documentMargin());
    copy->clearUndoRedoStacks();
    return copy;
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
