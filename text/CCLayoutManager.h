#pragma once

#include "text/CCTextAttributes.h"
#include "text/CCTextRange.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTextDocument>

#include <deque>
#include <memory>
#include <vector>

class CCTextContainer;
class QPainter;
class QPainterPath;
class QTextDocument;
class QTextLayout;
class QTextLine;
class QGlyphRun;

// One laid-out line: where it stands in its container and which characters it shows.
struct CCLineFragment
{
    int container = 0;   // index of the container in the layout manager's chain
    int block = 0;       // paragraph number in the text storage
    int line = 0;        // line number inside the paragraph's layout
    CCTextRange characters; // characters of the line, its paragraph break included
    QRectF rect;         // the line fragment rectangle, container coordinates
    QRectF used;         // the part the text uses, line-fragment padding included
    qreal baseline = 0;  // distance from the rectangle's top to the baseline
    bool hyphenated = false; // the line breaks inside a word and ends with a drawn hyphen
};

// Lays the text of one storage out, line by line, into a chain of containers (one container for
// simple texts, several for linked boxes). Layout is lazy and incremental: an edit or a
// container change lays out again from the paragraph it touches; paragraphs before it keep their
// lines. Glyph indexes are character indexes.
//
// Qt's QTextLayout shapes and breaks each paragraph; this class places its lines where the
// containers allow (obstacles, circle perimeters). All lengths are points: a font of s points is
// laid out at s units with design metrics and no hinting, so screen, print and PDF break alike.
class CCLayoutManager : public QObject
{
    Q_OBJECT
public:
    explicit CCLayoutManager(QObject *parent = nullptr);
    ~CCLayoutManager() override;

    // The text storage; not owned. Edits to it invalidate the layout from the edited paragraph.
    void setTextStorage(QTextDocument *storage);
    QTextDocument *textStorage() const { return mStorage; }

    // Containers of the chain, in order. Not owned.
    QList<CCTextContainer *> textContainers() const { return mContainers; }
    void addTextContainer(CCTextContainer *c);
    void insertTextContainer(CCTextContainer *c, int index);
    void removeTextContainerAtIndex(int index);
    int indexOfTextContainer(const CCTextContainer *c) const { return int(mContainers.indexOf(const_cast<CCTextContainer *>(c))); }
    // The container's shape or size changed: its lines and those after it are laid out again.
    void textContainerChangedGeometry(CCTextContainer *c);
    // Everything is laid out again (for example after obstacles moved).
    void invalidateLayout();
    void invalidateLayoutForCharacterRange(int location);

    // False when the last complete layout ran out of containers before the end of the text.
    bool enoughContainers();

    // Remembered editor selection of the chain.
    void setLastSelectedRange(const CCTextRange &r) { mLastSelectedRange = r; }
    CCTextRange lastSelectedRange() const { return mLastSelectedRange; }
    void setLastSelectedAffinity(uint a) { mLastSelectionAffinity = a; }
    uint lastSelectedAffinity() const { return mLastSelectionAffinity; }

    // The data field whose runs are painted with the selection background; 0 = none.
    void setHighlightedDataField(textTagAttribute tag);
    textTagAttribute getHighlightedDataField() const { return mHighlightedTextTag; }

    // Hyphenation factor of a text block: hyphenation is on from 0.05.
    void setHyphenationFactor(float f) { mHyphenationFactor = f; }
    float hyphenationFactor() const { return mHyphenationFactor; }

    // ---- Queries (each lays out what it needs first) ----
    void ensureLayout();
    int numberOfLines();
    const std::vector<CCLineFragment> &lineFragments();
    // The lines of one container.
    QList<CCLineFragment> lineFragmentsForTextContainer(const CCTextContainer *c);
    CCTextRange glyphRangeForTextContainer(const CCTextContainer *c);
    CCTextRange characterRangeForTextContainer(const CCTextContainer *c) { return glyphRangeForTextContainer(c); }
    // All characters that have been placed in some container.
    CCTextRange laidOutGlyphRange();
    CCTextContainer *textContainerForGlyphAtIndex(int glyph);
    // The line holding `glyph` (nullptr when the glyph was not laid out).
    const CCLineFragment *lineFragmentForGlyphAtIndex(int glyph);
    QRectF lineFragmentRectForGlyphAtIndex(int glyph, CCTextRange *lineRange = nullptr);
    QRectF lineFragmentUsedRectForGlyphAtIndex(int glyph, CCTextRange *lineRange = nullptr);
    // The glyph's baseline origin relative to its line fragment's origin.
    QPointF locationForGlyphAtIndex(int glyph);
    // The rectangle the glyphs of `range` cover in `c` (line heights, exact horizontal extent).
    // An empty range answers a zero-width rectangle at the place where it lies.
    QRectF boundingRectForGlyphRange(const CCTextRange &range, const CCTextContainer *c);
    QRectF usedRectForTextContainer(const CCTextContainer *c);
    // The insertion point before character `index` (the end of the text included) as a
    // zero-width rectangle of its line's height, container coordinates; a null rectangle when
    // that place is not laid out in `c`. `upstream`: a place at a soft line end stands at the end
    // of the line it ends (after a line's last character) rather than at the next line's start.
    QRectF caretRectForCharacterIndex(int index, const CCTextContainer *c, bool upstream = false);
    // The insertion point nearest to `point` (container coordinates) among the lines of `c`;
    // -1 when nothing is laid out in it.
    int characterIndexForPoint(const QPointF &point, const CCTextContainer *c);
    // ---- Moving the insertion point (line numbers index lineFragments()) ----
    // The line that shows the insertion point before character `index` (a place at a soft line
    // end belongs to the next line, or upstream to the line it ends); -1 when that place is not
    // laid out.
    int lineForInsertionPoint(int index, bool upstream = false);
    // The x of the insertion point before `index` in its line, container coordinates.
    qreal insertionPointX(int index, bool upstream = false);
    // Whether `index` is the end of a line that its paragraph goes on from (a soft line end),
    // where the insertion point may stand upstream.
    bool isSoftLineEnd(int index);
    // The insertion point of line `line` nearest to `x` (container coordinates).
    int insertionPointForX(int line, qreal x);
    // The insertion point one place to the left (or right) of `index` on screen, following
    // the visual order of right-to-left runs; -1 when the paragraph is not laid out.
    int visualNeighbour(int index, bool left);
    // The union of the used rectangles of all lines of `c` (zero rectangle when none).
    qreal defaultLineHeightForFont(const QFont &font) const;

    // Paragraphs shaped since this layout manager was made: a measure of layout work.
    int paragraphsLaidOut() const { return mParagraphsLaidOut; }
    // Characters shaped since this layout manager was made (another measure of that work).
    qint64 charactersShaped() const { return mCharactersShaped; }
    // Paragraphs longer than this are shaped a part at a time (see layoutBlock).
    static constexpr int kLongParagraph = 32768;

    // ---- Drawing ----
    // Draws the glyphs of whole lines that meet `range` and lie in `c`, at `origin` (the
    // container's top left on the painter): highlighted field, backgrounds, glyphs, decorations.
    // Answers the number of lines drawn.
    int drawGlyphsForGlyphRange(QPainter *p, const CCTextRange &range, const CCTextContainer *c, const QPointF &origin);
    // The lines of `c` whose rectangles meet the band from `rect`'s top to its bottom, as indexes
    // [first, last) into lineFragments(): what a view repainting `rect` has to draw.
    std::pair<int, int> lineRangeForRect(const QRectF &rect, const CCTextContainer *c);
    // The area of `c` (container coordinates) where lines changed since the last call for `c`:
    // lines laid out anew and lines that went. Lines that stay where they were, also those after
    // an edit whose characters only moved on and those laid out again as they were (the same
    // unchanged characters in the same place), are no change. Null when nothing changed.
    QRectF takeChangedRect(const CCTextContainer *c);
    // Glyph runs of one glyph with positions relative to its baseline origin.
    QList<QGlyphRun> glyphRunsForGlyph(int glyph);
    // Outline of one glyph with its baseline origin at (0, 0), y downwards; empty for blanks.
    QPainterPath outlineForGlyph(int glyph);
    // The format the layout draws `glyph` with: its run's attributes as a whole line shows them
    // (colour, outline pen, decorations, the layout font). Empty when it is not laid out.
    QTextCharFormat layoutFormatForGlyph(int glyph);
    // Draws one glyph with its baseline origin at (0, 0) in the attributes of its run, read as
    // drawing whole lines reads them: background, colour (black when the run has none), outline,
    // underline, strike-out and overline; as text, or as its outline path with `asCurve`. Text
    // placed glyph by glyph (circle text) and text exported as curves draw through it.
    void drawGlyphAtOrigin(QPainter *p, int glyph, bool asCurve);

signals:
    // After each layout pass: `c` the last container filled, `atEnd` when the text ended in it.
    // A pass that ran out of containers reports `c` == nullptr and `atEnd` true.
    void didCompleteLayoutForTextContainer(CCTextContainer *c, bool atEnd);
    // The overflow state changed or the highlight changed: views that show the text redraw.
    void needsDisplay();

private:
    struct BlockLayout;
    void storageChanged(int position, int removed, int added);
    void storageDestroyed();
    void renumberFrom(int index);
    void truncateFromBlock(int block);
    void layoutFrom();
    bool layoutBlock(int block);
    bool reuseTail(int block);
    // `text` is the paragraph's; its first `textLength` characters are shaped.
    void hyphenateLine(const QString &text, int block, QTextLine &line, int textLength);
    void paintHighlight(QPainter *p, const CCLineFragment &f, const QPointF &origin);
    // Notes that the place of line `f` needs redrawing (it was laid out, or it went).
    void lineChanged(const CCLineFragment &f);
    void linesChanged(const std::vector<CCLineFragment> &lines, size_t from = 0);
    // Line `f` of a paragraph set in direction `rightToLeft` leaves the layout. Within a storage
    // edit, or when it is a tail line of the last edit (`shift`: characters added before it since
    // it was laid out), it waits for the pass that lays its place out again: a line laid out
    // there with the same characters, unchanged, the same rectangles and baseline is no change.
    // Otherwise its place is a change at once.
    void lineGone(const CCLineFragment &f, bool rightToLeft, bool fromTail = false);
    void linesGone(const std::vector<CCLineFragment> &lines, size_t from, bool fromTail = false);
    // A line laid out: a change unless a gone line drew the same there.
    void lineLaidOut(const CCLineFragment &f, bool rightToLeft);
    // The gone lines that no line drew again are changes.
    void flushGoneLines();
    void dropTail();
    friend class CCTextContainer;
    void forgetTextContainer(CCTextContainer *c);

    QPointer<QTextDocument> mStorage;
    QList<CCTextContainer *> mContainers;
    std::vector<CCLineFragment> mLines;
    std::vector<std::unique_ptr<BlockLayout>> mBlocks; // laid-out paragraphs, in order
    int mBlocksDone = 0;       // paragraphs laid out completely
    int mNextContainer = 0;    // where the next paragraph starts
    qreal mNextY = 0;
    bool mComplete = false;    // nothing left to lay out (the text ended or the containers did)
    bool mOverflow = false;    // the last pass ran out of containers
    bool mEnoughContainers = true;
    bool mInLayout = false;
    // Paragraphs after the last edit, laid out before it: when layout reaches the first of them
    // in the state it had then, they and their lines are taken over instead of laid out again.
    std::deque<std::unique_ptr<BlockLayout>> mTail;
    std::deque<std::vector<CCLineFragment>> mTailLines;
    int mTailFirstBlock = 0; // paragraph number of mTail.front() in the edited storage
    int mTailShift = 0;      // characters added (negative: removed) before the tail
    int mKnownBlockCount = 0;
    int mParagraphsLaidOut = 0;
    qint64 mCharactersShaped = 0;

    QHash<const CCTextContainer *, QRectF> mChanged; // per container, since its view last asked
    // The storage edit being taken in (characters in the edited text from `position` on: `removed`
    // went, `added` came), while its paragraphs leave the layout.
    struct Edit
    {
        int position = 0, removed = 0, added = 0;
        bool active = false;
    } mEdit;
    // Lines that left the layout since the last pass, waiting for it (see lineGone); their
    // characters are places in the text as it is now.
    struct GoneLine
    {
        CCLineFragment line;
        bool rightToLeft = false;
        bool sameText = false; // its characters are unchanged (else it can only be a change)
        bool drawnAgain = false;
    };
    std::vector<GoneLine> mGone;
    QHash<quint64, size_t> mGoneAt; // the unchanged ones by container and first character

    textTagAttribute mHighlightedTextTag = 0;
    CCTextRange mLastSelectedRange;
    uint mLastSelectionAffinity = 1;
    float mHyphenationFactor = 0.0f;
};
