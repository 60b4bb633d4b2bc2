#pragma once

#include <QRectF>

#include <memory>

class CCTextContainer;
class QFont;
class QTextBlock;
class QTextLayout;
class QTextLine;

// Sets the lines of one paragraph: builds its QTextLayout (formats, tabs, alignment, design
// metrics) and asks a container where each line may go.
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

    // Breaks `line` for container `c` at height `y` and positions it. Answers false when the
    // container has no room left for it (the caller tries the next container).
    static bool getLineFragmentRect(const CCTextContainer *c, QTextLine &line, const Paragraph &para, bool firstLine,
                                    int paragraphLength, qreal y, LineResult *out);
};
