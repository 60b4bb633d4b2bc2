#pragma once

#include "text/CCTextRange.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRawFont>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPainterPath;
class QTextDocument;

// The layouter of vertical text (the "framesetter" of a vertical text box). Made from a whole
// text; frame() lays it out in a rectangle: lines (columns) run from the top down and follow
// each other from right to left.
//
// Each paragraph is shaped with HarfBuzz. Characters that carry the vertical-forms attribute
// (CCTextProperty::VerticalForms) stand upright when they belong to the upright scripts (Han,
// kana, Hangul, fullwidth forms, most symbols) and are shaped top to bottom with the features
// "vert" and "vrt2", so punctuation, brackets and the long-vowel mark take their vertical
// forms; every other run (Latin, digits, and all text without the attribute) is shaped left to
// right and turned a quarter clockwise. A cell is one grapheme cluster (or a ligature of
// several); columns break at the Unicode line-break opportunities. Paragraph alignment runs
// along the column (left = top), line spacing and paragraph spacing widen the gaps between
// columns, the head indent keeps the column clear of the top.
//
// The shaped text is kept until the text changes. Screen, print, PDF and outlines draw the same
// glyphs through QRawFont.
class CCVerticalTextFrame
{
public:
    // Glyphs of one font, colour and orientation placed in one column.
    struct GlyphRun
    {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions; // baseline origins in the run's own coordinates
        QTransform transform;     // run coordinates -> frame coordinates (turned for sideways runs)
        QColor colour;
        bool stroked = false; // outline text: stroked at a width of size / 30
        qreal pointSize = 0;
        QPainterPath outline() const; // frame coordinates
    };
    // One grapheme cluster (or ligature) in its column.
    struct Cell
    {
        CCTextRange characters;
        QRectF rect; // frame coordinates: the column's width, the cell's extent along it
    };
    struct Line
    {
        QRectF rect; // the column
        CCTextRange characters;
        QList<Cell> cells;
        QList<GlyphRun> runs;
        QList<QPair<QRectF, QColor>> backgrounds;
        QList<QPair<QRectF, QColor>> underlines; // bars on the side below the turned baseline (the left)
    };
    enum class Move { Up, Down, Left, Right };

    struct Frame
    {
        QList<Line> lines;
        int start = 0;         // the first character laid out
        int visibleLength = 0; // the character after the last one laid out (paragraph breaks included)

        CCTextRange visibleRange() const { return {start, visibleLength - start}; }
        // The caret before character `index`: a bar across its column at the top of the cell
        // (after the last cell of a column: at its end). Empty when the index is not shown.
        // `upstream`: where a column ends and the next begins, the caret stands at the end of the
        // column it ends.
        QRectF caretRect(int index, bool upstream = false) const;
        // The caret position nearest to `p`: the nearest column, then the nearest cell edge.
        // -1 for a frame without lines.
        int characterIndexAtPoint(const QPointF &p) const;
        // The caret position one step away: up and down by a cell (a grapheme cluster), left
        // and right into the next and previous column at the same height (or at `height`, the
        // height an editor keeps over several moves). Answers `index` when there is nowhere to
        // go inside the frame.
        int movedCaret(int index, Move m, std::optional<qreal> height = std::nullopt) const;
        // The column that shows the caret before character `index` (none when it is not shown).
        const Line *lineForCaret(int index, bool upstream = false) const;
        // The cells whose characters pass `which`, one rectangle per stretch of neighbouring
        // cells in a column (selections, highlighted fields, misspelled words).
        QList<QRectF> cellRects(const std::function<bool(const CCTextRange &)> &which) const;
    };

    explicit CCVerticalTextFrame(QTextDocument *text);
    ~CCVerticalTextFrame();
    CCVerticalTextFrame(const CCVerticalTextFrame &) = delete;
    CCVerticalTextFrame &operator=(const CCVerticalTextFrame &) = delete;

    const QTextDocument *text() const { return mText.data(); }

    // Lays out the text from character `start` in `rect` (the last frame asked for is kept).
    const Frame &frame(const QRectF &rect, int start = 0) const;

    // Draws a frame: glyph runs as text, or with `asCurves` as filled outlines; outline text is
    // stroked at a width of size / 30 either way.
    static void draw(QPainter *p, const Frame &f, bool asCurves);
    // Draws a frame as a box shows it on screen: the cells of the highlighted data field (the
    // runs of `text` tagged `field`; 0 for none) on the palette's highlight, then the glyphs.
    static void drawWithHighlightedField(QPainter *p, const Frame &f, const QTextDocument *text, qint32 field);

    // Whether a glyph stands upright in vertical text (vertical forms on): the upright scripts
    // and symbols of Unicode's vertical orientation property, in outline.
    static bool isUprightInVerticalText(char32_t c);

private:
    struct Shaped;
    const Shaped &shaped() const;

    QPointer<QTextDocument> mText;
    mutable std::unique_ptr<Shaped> mShaped;
    mutable std::unique_ptr<Frame> mFrame;
    mutable QRectF mFrameRect;
    mutable int mFrameStart = -1;
    QMetaObject::Connection mChanged, mChangedWithoutEdit;
};
