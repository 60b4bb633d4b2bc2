#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QTextDocument;

// The layouter of vertical text: characters stand upright one below the other, a line runs
// from the top of the frame down, and lines follow each other from right to left. A paragraph
// break or a full line starts the next line; the frame ends when the next line would not fit
// on the left. Made from a whole text (the "framesetter"); frame() lays all of it out in a
// rectangle and answers the lines, their glyphs and the characters that became visible.
class CCVerticalTextFrame
{
public:
    struct Glyph
    {
        int index = 0;      // character index in the text
        QString text;       // the character (a surrogate pair stays together)
        QPointF baseline;   // baseline origin of the upright glyph, frame coordinates
        QFont font;         // layout font (points as units)
        QColor colour;      // foreground colour (opaque black when none)
        bool stroked = false; // outline text: stroke, do not fill
        qreal pointSize = 0;
    };
    struct Line
    {
        QRectF rect;        // the line's column
        QList<Glyph> glyphs;
    };
    struct Frame
    {
        QList<Line> lines;
        int visibleLength = 0; // characters laid out (paragraph breaks included)
    };

    explicit CCVerticalTextFrame(const QTextDocument *text);

    // Lays out the whole text in `rect`.
    Frame frame(const QRectF &rect) const;

    // Draws a frame: glyphs as text, or with `asCurves` as filled outlines (stroked at a width
    // of size / 30 for outline text).
    static void draw(QPainter *p, const Frame &f, bool asCurves);

private:
    const QTextDocument *mText;
};
