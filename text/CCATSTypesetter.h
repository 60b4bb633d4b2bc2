#pragma once

#include <QRectF>

#include <QTextOption>

#include <memory>
#include <optional>

class CCTextContainer;
class QFont;
class QTextBlock;
class QTextLayout;
class QTextLine;

// Sets the lines of one paragraph: builds its QTextLayout (formats, tabs, alignment, design
// metrics) and asks a container where each line may go.
//
// In a row of tab columns whose long cells wrap within their columns (CCTextProperty::
// ColumnsWrapAt), the text before the paragraph's last tab keeps out of the last columns: a cell
// too long for its column wraps under its own start and the columns after it stand on its last
// line.
//
// A line that ends a paragraph with spacing after it is placed with that spacing in its height,
// but as wide as the same line without the spacing, so the spacing never narrows the line beside
// an obstacle below it.
class CCATSTypesetter
{
public:
    struct Paragraph
    {
        qreal spacingBefore = 0;
        qreal spacingAfter = 0;
        qreal lineSpacing = 0;
        qreal headIndent = 0;          // left indent of the lines after the first (list items)
        qreal firstLineHeadIndent = 0; // left indent of the first line
        qreal tailIndent = 0;          // right indent of every line
        // A row of tab columns whose long cells wrap within their columns: the lines before the
        // one that reaches the paragraph's last tab (`lastTab`, an index into its text) end this
        // far from where the first line starts; negative: lines run to the end of their room.
        qreal columnsWrapAt = -1;
        int lastTab = -1;
    };
    struct LineResult
    {
        QRectF rect;   // line fragment rectangle (container coordinates)
        QRectF used;   // used part, line-fragment padding included
        qreal baseline = 0; // baseline below rect's top
    };

    // The paragraph's layout; of `text` when given (the paragraph's text or its beginning).
    static std::unique_ptr<QTextLayout> makeLayout(const QTextBlock &block, const QFont &defaultFont);
    static std::unique_ptr<QTextLayout> makeLayout(const QTextBlock &block, const QFont &defaultFont, const QString &text);
    static Paragraph paragraphOf(const QTextBlock &block);
    // The option the lines after the first of a row of tab columns are laid out and drawn with:
    // their stops measured from where the first line starts, as the first line's are (Qt
    // measures them from each line's own start, which the head indent moves). None when the
    // lines after the first take the first line's option.
    static std::optional<QTextOption> optionAfterFirstLine(const QTextOption &first, const Paragraph &para);

    // Breaks `line` for container `c` at height `y` and positions it. Answers false when the
    // container has no room left for it (the caller tries the next container).
    static bool getLineFragmentRect(const CCTextContainer *c, QTextLine &line, const Paragraph &para, bool firstLine,
                                    int paragraphLength, qreal y, LineResult *out);
};
