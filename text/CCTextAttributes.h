#pragma once

#include "text/CCTextTagAttribute.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QVariant>

#include <memory>

class QTextDocument;

// Text attributes of the model that Qt's formats have no property for. They live in the
// QTextCharFormat / QTextBlockFormat of the text storage (a QTextDocument), so they travel with
// copies, fragments, edits and the text-storage coding.
namespace CCTextProperty {
enum : int {
    // Character properties
    TextTag = QTextFormat::UserProperty + 0x4c00, // "FTTextTag": CCTextTagAttribute
    TextList,       // "FTTextList": the list (marker runs), value supplied by the list code
    AnchorText,     // "FTAnchorText": bool
    StrokeWidth,    // outline text: stroke width in percent of the point size (3 = outline), 0 = filled
    Kern,           // extra space after each character, points (float)
    BaselineOffset, // baseline shift, points (float)
    Ligature,       // 0 no ligatures, 1 standard ones, 2 all (kept with the text; the layout uses the font's own)
    // bool: glyphs take their vertical forms in vertical text (set over the whole text of a
    // vertical box each time its layout is renewed; horizontal layout ignores it)
    VerticalForms = QTextFormat::UserProperty + 0x4c20,
    // Block properties
    TextListTab = QTextFormat::UserProperty + 0x4c40, // "FTTextListTab": QList<qreal> of tab stops that belong to a list
    LineSpacing,    // extra space between the lines of the paragraph, points
    LineBreakMode,  // how lines of the paragraph end: a CCLineBreakMode
    // A row of tab columns whose long cells wrap within their columns (set by fitting a list's
    // columns to its box, double): how far from the start of the paragraph's first line the
    // lines before the one that reaches the paragraph's last tab may run. The lines after the
    // first start at the head indent and measure their tab stops from where the first line starts.
    ColumnsWrapAt,
};
}

// Line break modes of a paragraph style, numbered as stored documents number them.
enum CCLineBreakMode : int {
    kCCLineBreakByWordWrapping = 0,
    kCCLineBreakByTruncatingTail = 4,
};

// The keys under which these properties are known outside the engine (archive, pasteboard).
inline const QString kFTTextTag = QStringLiteral("FTTextTag");
inline const QString kFTTextList = QStringLiteral("FTTextList");
inline const QString kFTTextListTab = QStringLiteral("FTTextListTab");
inline const QString kFTAnchorText = QStringLiteral("FTAnchorText");

// The model's default tab interval when a paragraph sets no stops, points.
inline constexpr qreal kCCDefaultTabInterval = 28.0;

namespace CCText {
// Equal properties, whatever order they were set in (QTextFormat's own == depends on it).
inline bool sameFormat(const QTextFormat &a, const QTextFormat &b)
{
    return a.type() == b.type() && a.properties() == b.properties();
}
} // namespace CCText

// The attributes of one place in a text: character format and paragraph style, as the model
// hands them around (the Format menu, the default style of a design element).
struct CCTextAttributes
{
    QTextCharFormat character;
    QTextBlockFormat paragraph;

    bool isEmpty() const { return character.properties().isEmpty() && paragraph.properties().isEmpty(); }
    friend bool operator==(const CCTextAttributes &a, const CCTextAttributes &b)
    {
        return CCText::sameFormat(a.character, b.character) && CCText::sameFormat(a.paragraph, b.paragraph);
    }
    friend bool operator!=(const CCTextAttributes &a, const CCTextAttributes &b) { return !(a == b); }
};

namespace CCText {

// Data-field tag of a format, if any.
bool hasTextTag(const QTextCharFormat &f);
CCTextTagAttribute textTag(const QTextCharFormat &f);
void setTextTag(QTextCharFormat &f, const CCTextTagAttribute &tag);

// Float-valued model properties; `fallback` when absent.
qreal kern(const QTextCharFormat &f, qreal fallback = 0.0);
qreal strokeWidth(const QTextCharFormat &f);
qreal baselineOffset(const QTextCharFormat &f);
qreal lineSpacing(const QTextBlockFormat &f);
void setLineSpacing(QTextBlockFormat &f, qreal v);

// The format Qt's layout should draw a run with: design metrics without hinting, the kern as
// letter spacing, outline text as an outline pen with no fill.
QTextCharFormat layoutFormat(const QTextCharFormat &model, const QFont &base);
QFont layoutFont(const QFont &font);
// Layouts measure in points: a font of s points is laid out at s pixels, so its point size is
// scaled by 72 / the default resolution Qt converts point sizes with.
qreal pointScale();

// The default font of new texts: DejaVu Sans 12 points.
QFont defaultFont();
// A fresh text storage set up the way the engine expects (default font, no document margin).
void prepareStorage(QTextDocument *doc);
// Empties a text storage and makes its root frame again at once: Qt makes it lazily, and a
// storage emptied here may next be read by a worker thread (the PDF export), where the frame
// could not be made a child of a document living on this thread.
void clearStorage(QTextDocument *doc);

// Replaces the content of `dst` (emptied as clearStorage does) by a copy of the paragraphs and
// runs of `src`, every paragraph's style and mark format included. The document's own settings
// (default font, options, margin) stay `dst`'s.
void copyContent(const QTextDocument &src, QTextDocument *dst);
// A new document with the content and settings of `src`, as QTextDocument::clone makes it, with
// nothing to undo.
std::unique_ptr<QTextDocument> copyOf(const QTextDocument &src);

// Plain characters, with '\n' between paragraphs.
QString plainText(const QTextDocument *doc);
int length(const QTextDocument *doc);

} // namespace CCText
