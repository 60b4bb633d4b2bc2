/*
 * Lays the paragraphs of a text document out as lines in a chain of containers, and answers
 * geometry, caret, hit-testing and drawing requests from those lines. Layout is lazy: edits and
 * geometry changes only cut the stored layout back through truncateFromBlock, and the next request
 * runs layoutFrom by way of ensureLayout. mBlocks and mLines refer to each other by index, so they
 * must be cut and extended together. Paragraphs behind an edit are set aside as a tail, which
 * reuseTail takes back once layout reaches the place where they began. Lines that go are matched
 * with lines laid out anew, so takeChangedRect reports only the areas that need drawing.
 */
#include "text/CCLayoutManager.h"
#include "text/CCTextStorage.h"

#include "text/CCATSTypesetter.h"
#include "text/CCHyphenator.h"
#include "text/CCStorageLayout_p.h"
#include "text/CCTextRuns_p.h"
#include "text/CCTextContainer.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Union that keeps zero-width rectangles (QRectF::united drops them).
QRectF unite(const QRectF &a, const QRectF &b, bool haveA)
{
    // With nothing gathered yet, `a` is a default rectangle at the origin and would stretch the
    // union to (0, 0).
    if (!haveA)
        return b;
    const qreal l = qMin(a.left(), b.left()), t = qMin(a.top(), b.top());
    const qreal r = qMax(a.right(), b.right()), bt = qMax(a.bottom(), b.bottom());
    return QRectF(l, t, r - l, bt - t);
}

} // namespace

// One paragraph as laid out; its lines run from firstLine up to the next paragraph's firstLine. It
// is held by pointer, so it keeps its address while it moves between mBlocks and mTail.
struct CCLayoutManager::BlockLayout
{
    // Kept after layout is done, because each QTextLine is only a handle into it.
    std::unique_ptr<QTextLayout> layout;
    int position = 0;        // character index of the paragraph's start
    int firstLine = 0;       // index into mLines
    // Where layout stood before the paragraph's first line. truncateFromBlock resumes from here,
    // and reuseTail compares it with the current place to decide whether the old lines still hold.
    int startContainer = 0;
    qreal startY = 0;
    // False when the containers ran out inside the paragraph. Such a paragraph is the last in
    // mBlocks and is laid out again on the next pass.
    bool complete = false;
    bool rightToLeft = false; // the paragraph's direction as laid out
    // The options of its first line and of the lines after it, when they differ (a row of tab
    // columns, CCATSTypesetter::optionAfterFirstLine): the layout holds the one of the line last
    // asked for, as Qt reads a line's tab stops each time it draws or measures it.
    std::optional<std::pair<QTextOption, QTextOption>> lineOptions;
    // Which of the two options the layout holds now, so line() switches only when it has to.
    bool afterFirstSet = false;

    // Line `n` of the paragraph's layout, with its own option.
    QTextLine line(int n)
    {
        // Setting the option changes the shared layout, so a QTextLine fetched earlier from this
        // paragraph is measured with the new stops too. Use a line before asking for one on the
        // other side of the first.
        if (lineOptions && (n > 0) != afterFirstSet) {
            afterFirstSet = n > 0;
            layout->setTextOption(afterFirstSet ? lineOptions->second : lineOptions->first);
        }
        return layout->lineAt(n);
    }
};

CCLayoutManager::CCLayoutManager(QObject *parent) : QObject(parent) {}

CCLayoutManager::~CCLayoutManager()
{
    // Containers can outlive the manager, so their link back to it is cleared.
    for (CCTextContainer *c : std::as_const(mContainers))
        c->setLayoutManager(nullptr);
}

void CCLayoutManager::setTextStorage(QTextDocument *storage)
{
    if (mStorage == storage)
        return;
    if (mStorage)
        disconnect(mStorage, nullptr, this, nullptr);
    mStorage = storage;
    if (mStorage) {
        // Comes before the connection to changedWithoutEdit below, which needs the CCStorageLayout
        // in place; with another kind of document layout the cast gives null and that signal is
        // not connected.
        CCStorageLayout::install(mStorage);
        connect(mStorage, &QTextDocument::contentsChange, this, &CCLayoutManager::storageChanged);
        connect(mStorage, &QObject::destroyed, this, &CCLayoutManager::storageDestroyed);
        if (auto *own = qobject_cast<CCStorageLayout *>(mStorage->documentLayout()))
            connect(own, &CCStorageLayout::changedWithoutEdit, this, &CCLayoutManager::invalidateLayout);
        // The starting count from which storageChanged works out how many paragraphs an edit added
        // or removed.
        mKnownBlockCount = mStorage->blockCount();
    }
    invalidateLayout();
}

void CCLayoutManager::storageDestroyed()
{
    // The signal comes while the document is being destroyed, so the pointer is dropped before
    // anything can read through it. The next layout then finds no paragraphs and ends with no
    // lines.
    mStorage = nullptr;
    invalidateLayout();
}

// Turns an edit into the least work for the next layout. The paragraphs behind the change are
// moved out first, then the layout is cut back to the edited paragraph, and only then are the
// moved ones installed as the tail.
void CCLayoutManager::storageChanged(int position, int removed, int added)
{
    if (mInLayout || !mStorage)
        return;
    const int blockCount = mStorage->blockCount();
    // Paragraph numbers behind the edit move by this much: pasting text with two paragraph breaks
    // makes it 2, so old paragraph 5 is found again as 7. Joining two paragraphs makes it -1.
    const int addedBlocks = blockCount - mKnownBlockCount;
    mKnownBlockCount = blockCount;
    // A tail of an earlier edit that no pass took back counts the characters of the text before
    // that edit: its places changed.
    for (const std::vector<CCLineFragment> &lines : mTailLines)
        linesChanged(lines);
    mTail.clear();
    mTailLines.clear();
    // Lines gone in an earlier edit and not laid out again since move on with this one.
    for (GoneLine &g : mGone) {
        CCTextRange &c = g.line.characters;
        if (!g.sameText || c.end() < position)
            continue;
        // With an edit at 10 that removes 3 characters and adds 5, a line starting at 14 moves to
        // 16. One starting at 13 touches the change, so it can no longer count as the same text.
        if (c.location > position + removed)
            c.location += added - removed;
        else
            g.sameText = false;
    }
    // The index is keyed by character position, which has just moved; lineLaidOut builds it again
    // when it is empty.
    mGoneAt.clear();
    // While this is active, lineGone judges the lines cut below by their distance from this edit.
    mEdit = {position, removed, added, true};

    // Complete paragraphs that began after the changed characters keep their layout.
    std::deque<std::unique_ptr<BlockLayout>> tail;
    std::deque<std::vector<CCLineFragment>> tailLines;
    // Paragraphs are in order: the first one after the change is found by bisection.
    const auto after = std::partition_point(mBlocks.begin(), mBlocks.end(), [&](const std::unique_ptr<BlockLayout> &b) {
        // A paragraph that starts right at the end of the removed text is not behind the change.
        // Deleting the break at 9 gives position 9 and removed 1: the paragraph that began at 10
        // is now part of the one before it.
        return b->position <= position + removed;
    });
    // -1 when nothing stands behind the change, or only the paragraph that did not fit.
    int first = after != mBlocks.end() && (*after)->complete ? int(std::distance(mBlocks.begin(), after)) : -1;
    if (first >= 0) {
        const size_t tailStart = size_t(mBlocks[first]->firstLine);
        // The paragraph the containers ran out in, after the tail, is laid out again.
        int tailEnd = first;
        while (tailEnd < int(mBlocks.size()) && mBlocks[tailEnd]->complete)
            ++tailEnd;
        // Must run before the paragraphs are moved out below, since linesGone reads each one's
        // direction from mBlocks.
        if (tailEnd < int(mBlocks.size()))
            linesGone(mLines, size_t(mBlocks[tailEnd]->firstLine));
        for (int j = first; j < tailEnd; ++j) {
            const size_t from = size_t(mBlocks[j]->firstLine);
            const size_t to = j + 1 < int(mBlocks.size()) ? size_t(mBlocks[j + 1]->firstLine) : mLines.size();
            tailLines.emplace_back(mLines.begin() + from, mLines.begin() + to);
            tail.push_back(std::move(mBlocks[j]));
        }
        // The moves left null pointers from here on. They go before the layout is cut back, which
        // would otherwise reach them and report the tail's lines as gone.
        mBlocks.resize(first);
        // The tail's lines leave the layout for now: they are no change unless not taken back.
        mLines.resize(tailStart);
    }
    invalidateLayoutForCharacterRange(position);
    // Installed only now: truncateFromBlock, called just above, drops whatever tail is set.
    if (!tail.empty()) {
        mTail = std::move(tail);
        mTailLines = std::move(tailLines);
        mTailFirstBlock = first + addedBlocks;
        mTailShift = added - removed;
    }
    mEdit.active = false;
}

// Tries to put the set-aside paragraphs back, beginning with number `block`. It answers true after
// taking back all that remain, having advanced mBlocksDone itself, and false when `block` has to
// be laid out.
bool CCLayoutManager::reuseTail(int block)
{
    // Paragraphs that layout has passed were laid out anew, so their old lines are given up. The
    // rest stay candidates: if paragraph 4 now starts lower, it is laid out again, and paragraph 5
    // can still match when 4 has lost a line.
    while (!mTail.empty() && mTailFirstBlock < block) {
        for (const CCLineFragment &f : mTailLines.front())
            lineGone(f, mTail.front()->rightToLeft, true);
        mTail.pop_front();
        mTailLines.pop_front();
        ++mTailFirstBlock;
    }
    if (mTail.empty() || mTailFirstBlock != block)
        return false;
    // Exact comparison is meant: the old lines hold only if the paragraph begins at the very same
    // height in the same container.
    if (mTail.front()->startContainer != mNextContainer || mTail.front()->startY != mNextY)
        return false;
    // Same paragraphs from the same place: the same lines.
    int number = block;
    while (!mTail.empty()) {
        std::unique_ptr<BlockLayout> b = std::move(mTail.front());
        std::vector<CCLineFragment> lines = std::move(mTailLines.front());
        mTail.pop_front();
        mTailLines.pop_front();
        // Only the character positions, paragraph numbers and line indexes change; the rectangles
        // stay. The lines skip lineLaidOut because nothing about them needs drawing again.
        b->position += mTailShift;
        b->firstLine = int(mLines.size());
        for (CCLineFragment &f : lines) {
            f.block = number;
            f.characters.location += mTailShift;
            mLines.push_back(f);
        }
        mBlocks.push_back(std::move(b));
        ++number;
    }
    mBlocksDone = number;
    // Layout goes on below the last line taken back, for instance with a paragraph that did not
    // fit last time.
    if (!mLines.empty()) {
        mNextContainer = mLines.back().container;
        mNextY = mLines.back().rect.bottom();
    }
    return true;
}

void CCLayoutManager::addTextContainer(CCTextContainer *c)
{
    insertTextContainer(c, int(mContainers.size()));
}

void CCLayoutManager::insertTextContainer(CCTextContainer *c, int index)
{
    // A container already in the list is left where it is; this does not move it.
    if (!c || mContainers.contains(c))
        return;
    flushGoneLines(); // before the containers' indexes change
    // Detached from its former manager first, so that manager's lines no longer flow through it.
    if (CCLayoutManager *old = c->layoutManager())
        old->removeTextContainerAtIndex(old->indexOfTextContainer(c));
    // An index out of range is clamped: -1 inserts at the front, and one past the end appends.
    index = qBound(0, index, int(mContainers.size()));
    mContainers.insert(index, c);
    c->setLayoutManager(this);
    renumberFrom(index);
    // Lines of the containers before the new one stay; the rest flow again.
    if (index < int(mContainers.size()) - 1)
        textContainerChangedGeometry(mContainers[index + 1]);
    else
        textContainerChangedGeometry(c);
}

// Adds a line's area to what its container has to redraw. The areas are keyed by container, not by
// index, so they stay right when containers are renumbered. An index without a container is
// ignored.
void CCLayoutManager::lineChanged(const CCLineFragment &f)
{
    if (CCTextContainer *c = mContainers.value(f.container)) {
        QRectF &r = mChanged[c];
        r = r.isNull() ? f.rect.united(f.used) : r.united(f.rect).united(f.used);
    }
}

void CCLayoutManager::linesChanged(const std::vector<CCLineFragment> &lines, size_t from)
{
    for (size_t i = from; i < lines.size(); ++i)
        lineChanged(lines[i]);
}

// Decides what a line leaving the layout means for drawing. If an edit merely moved its
// characters, it waits in mGone with its new position, in case the same line is laid out again in
// the same place. A line touched by the edit waits too, but never matches. Without an edit or a
// running layout to judge by, its area is marked as changed at once.
void CCLayoutManager::lineGone(const CCLineFragment &f, bool rightToLeft, bool fromTail)
{
    GoneLine g{f, rightToLeft, false, false};
    if (fromTail && mInLayout) {
        // A paragraph after the last edit: its characters only moved on.
        g.line.characters.location += mTailShift;
        g.sameText = true;
    } else if (mEdit.active && !fromTail) {
        // Unchanged only with the characters on either side of it: shaping reads them.
        const CCTextRange &c = f.characters;
        // Strictly before: for an insertion at 20, a line that ends at 20 touches the change, and
        // one that ends at 19 does not.
        if (c.end() < mEdit.position) {
            g.sameText = true;
        } else if (c.location > mEdit.position + mEdit.removed) {
            // Stored as it will read after the edit: with 1 character added, a line that began at
            // 30 is looked up at 31.
            g.line.characters.location += mEdit.added - mEdit.removed;
            g.sameText = true;
        }
    } else {
        lineChanged(f);
        return;
    }
    mGone.push_back(g);
    mGoneAt.clear();
}

// Call this before the paragraphs are cut from mBlocks: each line's direction is read from there,
// and a paragraph that is gone would count as left to right.
void CCLayoutManager::linesGone(const std::vector<CCLineFragment> &lines, size_t from, bool fromTail)
{
    for (size_t i = from; i < lines.size(); ++i) {
        const int b = lines[i].block;
        const bool rtl = b >= 0 && b < int(mBlocks.size()) && mBlocks[b] && mBlocks[b]->rightToLeft;
        lineGone(lines[i], rtl, fromTail);
    }
}

namespace {
quint64 goneKey(int container, int location)
{
    // Container in the upper half, position in the lower: container 1 and position 5 give 2^32 +
    // 5. The casts to 32 bits keep the halves from running into each other.
    return (quint64(quint32(container)) << 32) | quint32(location);
}
} // namespace

// Called for each newly laid out line. If a gone line started with the same character in the same
// container and agrees in size, place, baseline, hyphen and direction, neither needs drawing;
// otherwise the new line's area is marked.
void CCLayoutManager::lineLaidOut(const CCLineFragment &f, bool rightToLeft)
{
    if (!mGone.empty()) {
        // Built on the first lookup after mGone changes, so a pass that lays out many lines does
        // not search the whole list for each of them.
        if (mGoneAt.isEmpty())
            for (size_t i = 0; i < mGone.size(); ++i)
                if (mGone[i].sameText && !mGone[i].drawnAgain)
                    mGoneAt.insert(goneKey(mGone[i].line.container, mGone[i].line.characters.location), i);
        const auto it = mGoneAt.constFind(goneKey(f.container, f.characters.location));
        if (it != mGoneAt.constEnd()) {
            GoneLine &g = mGone[*it];
            const CCLineFragment &o = g.line;
            if (!g.drawnAgain && g.rightToLeft == rightToLeft && o.characters.length == f.characters.length && o.rect == f.rect
                && o.used == f.used && o.baseline == f.baseline && o.hyphenated == f.hyphenated) {
                g.drawnAgain = true; // the same line in the same place: nothing to redraw
                return;
            }
        }
    }
    lineChanged(f);
}

// Ends the matching: gone lines that no new line replaced leave an area to redraw. Gone lines name
// their container by index, so this must run before the container list changes.
void CCLayoutManager::flushGoneLines()
{
    for (const GoneLine &g : mGone)
        if (!g.drawnAgain)
            lineChanged(g.line);
    mGone.clear();
    mGoneAt.clear();
}

// Gives up the paragraphs set aside. During layout their lines go to mGone for the final flush;
// outside layout their areas are marked directly.
void CCLayoutManager::dropTail()
{
    for (size_t i = 0; i < mTailLines.size(); ++i)
        for (const CCLineFragment &f : mTailLines[i])
            lineGone(f, mTail[i]->rightToLeft, true);
    mTail.clear();
    mTailLines.clear();
}

QRectF CCLayoutManager::takeChangedRect(const CCTextContainer *c)
{
    // Layout is finished first, so that pending edits are included. Taking the rectangle also
    // clears it: a second call without a change in between answers a null one.
    ensureLayout();
    return mChanged.take(c);
}

void CCLayoutManager::removeTextContainerAtIndex(int index)
{
    if (index < 0 || index >= mContainers.size())
        return;
    // The container may hold the last reference to the storage that owns this layout manager:
    // keep the storage alive until this call is done with itself.
    const QSharedPointer<CCTextStorage> keep = CCTextStorage::sharedStorage(mStorage);
    flushGoneLines(); // before the containers' indexes change
    // Lay out again from the removed container on, before the indexes shift.
    textContainerChangedGeometry(mContainers[index]);
    CCTextContainer *c = mContainers.takeAt(index);
    c->setLayoutManager(nullptr);
    mChanged.remove(c);
    renumberFrom(index);
}

// Does the same as removal by index, but leaves the container itself untouched: its link to this
// manager is not cleared here.
void CCLayoutManager::forgetTextContainer(CCTextContainer *c)
{
    const int i = indexOfTextContainer(c);
    if (i < 0)
        return;
    flushGoneLines(); // before the containers' indexes change
    textContainerChangedGeometry(c);
    mContainers.removeAt(i);
    mChanged.remove(c);
    renumberFrom(i);
}

void CCLayoutManager::renumberFrom(int index)
{
    // A container keeps its own index, which has to match its place in the list, since lines name
    // containers by that number.
    for (int k = index; k < mContainers.size(); ++k)
        mContainers[k]->setIndex(k);
}

// Cuts the layout back to the paragraph that first reaches the container. A paragraph is the
// smallest unit laid out again, so its lines in earlier containers are redone with it. Containers
// of other managers are ignored.
void CCLayoutManager::textContainerChangedGeometry(CCTextContainer *c)
{
    const int ci = indexOfTextContainer(c);
    if (ci < 0)
        return;
    // The first paragraph with a line in this container or a later one.
    int block = -1;
    for (const CCLineFragment &f : mLines) {
        if (f.container >= ci) {
            block = f.block;
            break;
        }
    }
    if (block < 0)
        block = int(mBlocks.size()); // no line there yet: continue from where layout stopped
    truncateFromBlock(block);
}

void CCLayoutManager::invalidateLayout()
{
    truncateFromBlock(0);
}

// Only the start matters: everything from the paragraph holding `location` on is laid out again. A
// negative location counts as 0, and one outside the text starts over from the first paragraph.
void CCLayoutManager::invalidateLayoutForCharacterRange(int location)
{
    if (!mStorage) {
        truncateFromBlock(0);
        return;
    }
    const QTextBlock b = mStorage->findBlock(qMax(0, location));
    truncateFromBlock(b.isValid() ? b.blockNumber() : 0);
}

// The one place where stored layout is cut back. Paragraphs before `block` stay, and layout
// resumes where `block` began. When `block` equals the number of finished paragraphs, nothing is
// removed and layout goes on from where it stopped.
void CCLayoutManager::truncateFromBlock(int block)
{
    // Requests that come in while lines are being placed are ignored, as the running pass still
    // works on these lists.
    if (mInLayout)
        return;
    dropTail();
    int limit = int(mBlocks.size());
    // A paragraph that only partly fitted is never kept, so more room lets it flow on.
    if (limit > 0 && !mBlocks.back()->complete)
        --limit;
    block = qBound(0, block, limit);
    if (block < int(mBlocks.size())) {
        const BlockLayout &b = *mBlocks[block];
        // Read before the lists shrink, because `b` refers into mBlocks.
        mNextContainer = b.startContainer;
        mNextY = b.startY;
        linesGone(mLines, size_t(b.firstLine));
        mLines.resize(b.firstLine);
        mBlocks.resize(block);
    } else if (block == 0) {
        mNextContainer = 0;
        mNextY = 0;
        linesGone(mLines, 0);
        mLines.clear();
    }
    mBlocksDone = block;
    mComplete = false;
}

void CCLayoutManager::ensureLayout()
{
    // A request made from within layout is answered from the lines placed so far instead of
    // starting a second pass.
    if (mComplete || mInLayout)
        return;
    layoutFrom();
}

// Runs from the first paragraph not yet done until the text ends or the containers are full, then
// settles what has to be redrawn and sends the signals.
void CCLayoutManager::layoutFrom()
{
    mInLayout = true;
    bool overflow = false;
    const int blockCount = mStorage ? mStorage->blockCount() : 0;
    if (mContainers.isEmpty()) {
        // With no containers at all, only a text that has characters counts as not fitting.
        overflow = blockCount > 0 && CCText::length(mStorage) > 0;
    } else {
        while (mBlocksDone < blockCount) {
            // Taking back old paragraphs comes first; layoutBlock runs only for those that changed
            // or start elsewhere.
            if (reuseTail(mBlocksDone))
                continue;
            if (!layoutBlock(mBlocksDone)) {
                overflow = true;
                break;
            }
            ++mBlocksDone;
        }
    }
    // Set even when text is left over, as another pass could place no more. It is set before the
    // signals, so a slot that asks for geometry does not start layout again.
    mComplete = true;
    mOverflow = overflow;
    // Paragraphs set aside that layout did not take back went from where they were.
    dropTail();
    // Cleared before the signals, otherwise an invalidation made by a slot would be ignored.
    mInLayout = false;
    flushGoneLines();

    CCTextContainer *last = nullptr;
    if (!overflow && !mContainers.isEmpty())
        last = mContainers[mLines.empty() ? 0 : mLines.back().container];
    // The container is the one holding the last line, or null when the text did not fit or there
    // are no containers.
    emit didCompleteLayoutForTextContainer(last, true);
    const bool fits = !overflow;
    // A redraw is asked for only when the answer changes, not on every pass.
    if (fits != mEnoughContainers) {
        mEnoughContainers = fits;
        emit needsDisplay();
    }
}

// Breaks the word that follows `line` at its last hyphenation point that leaves room for the
// part and a hyphen on the line.
void CCLayoutManager::hyphenateLine(const QString &text, int bn, QTextLine &line, int textLength)
{
    CCHyphenator *h = CCHyphenator::shared();
    if (!h)
        return;
    const QTextBlock block = mStorage->findBlockByNumber(bn);
    const int wordStart = line.textStart() + line.textLength();
    // Goes on only if the line ended right before a word. If the character before the break is a
    // letter too, the line already broke inside a word.
    if (wordStart <= 0 || wordStart >= textLength || !text[wordStart].isLetter() || text[wordStart - 1].isLetter())
        return;
    int wordEnd = wordStart;
    while (wordEnd < textLength && text[wordEnd].isLetter())
        ++wordEnd;
    const QList<int> points = h->hyphenationPoints(text.mid(wordStart, wordEnd - wordStart));
    if (points.isEmpty())
        return;
    // The part is measured in the font of the word's first character.
    const QFont font = CCText::layoutFont(CCTextRuns::effectiveFont(mStorage, CCTextRuns::charFormatAt(mStorage, block.position() + wordStart)));
    const QFontMetricsF fm(font);
    const qreal room = line.width() - line.naturalTextWidth();
    // The longest part is tried first: for "hyphenation" with points 2, 6 and 7 that is
    // "hyphena-", then "hyphen-", then "hy-". If none fits, the line keeps its break.
    for (int i = int(points.size()) - 1; i >= 0; --i) {
        const qreal need = fm.horizontalAdvance(text.mid(wordStart, points[i]) + u'-');
        if (need <= room) {
            // The line is broken again at an exact number of characters, so its position is saved
            // and set once more. The width is passed along to keep the alignment.
            const QPointF at = line.position();
            line.setNumColumns(line.textLength() + points[i], line.width());
            line.setPosition(at);
            return;
        }
    }
}

// Places one paragraph line by line from mNextContainer and mNextY, and leaves both where the next
// paragraph begins. It answers false when the containers ran out; the lines that did fit are still
// stored, and the paragraph is marked incomplete.
bool CCLayoutManager::layoutBlock(int bn)
{
    const QTextBlock block = mStorage->findBlockByNumber(bn);
    auto bl = std::make_unique<BlockLayout>();
    bl->position = block.position();
    bl->firstLine = int(mLines.size());
    bl->startContainer = mNextContainer;
    bl->startY = mNextY;
    bl->rightToLeft = block.textDirection() == Qt::RightToLeft;
    // The pointer stays good after the move, and also if mBlocks grows, as only the owner changes
    // hands.
    BlockLayout *raw = bl.get();
    mBlocks.push_back(std::move(bl));
    ++mParagraphsLaidOut;

    const CCATSTypesetter::Paragraph para = CCATSTypesetter::paragraphOf(block);
    const QString text = block.text();
    const int textLength = int(text.size());
    // A paragraph far longer than its boxes show (a long text pasted without a line break) is
    // shaped a part at a time: the lines that end before the part does break as they do in the
    // whole paragraph, so a longer part is shaped only when the lines reach the part's end.
    int shaped = textLength > kLongParagraph ? kLongParagraph / 2 : textLength;
    // Lines are collected here first: a longer part starts the paragraph over, and lines from an
    // abandoned try must not reach mLines or the redraw matching.
    std::vector<CCLineFragment> placedLines;
    bool ok = true;
    for (;;) {
        // Cutting between the two halves of a surrogate pair would shape a broken character.
        if (shaped < textLength && text.at(shaped - 1).isHighSurrogate())
            ++shaped;
        raw->layout = CCATSTypesetter::makeLayout(block, mStorage->defaultFont(),
                                                  shaped < textLength ? text.left(shaped) : text);
        mCharactersShaped += shaped;
        QTextLayout *tl = raw->layout.get();
        // The layout is new on every round and starts out with the first line's option.
        raw->lineOptions.reset();
        raw->afterFirstSet = false;
        if (const std::optional<QTextOption> after = CCATSTypesetter::optionAfterFirstLine(tl->textOption(), para))
            raw->lineOptions.emplace(tl->textOption(), *after);
        placedLines.clear();
        // Each round begins at the paragraph's own start, undoing how far the last one got.
        mNextContainer = raw->startContainer;
        mNextY = raw->startY;
        ok = true;
        tl->beginLayout();
        int lineNo = 0;
        for (QTextLine line = tl->createLine(); line.isValid(); line = tl->createLine(), ++lineNo) {
            if (lineNo == 1 && raw->lineOptions) {
                tl->setTextOption(raw->lineOptions->second);
                raw->afterFirstSet = true;
            }
            line.setLeadingIncluded(true);
            bool placed = false;
            // A container without room for the line is left for good: the next one is tried from
            // its top, and later lines carry on there.
            while (mNextContainer < mContainers.size()) {
                CCTextContainer *c = mContainers[mNextContainer];
                CCATSTypesetter::LineResult r;
                if (CCATSTypesetter::getLineFragmentRect(c, line, para, lineNo == 0, textLength, mNextY, &r)) {
                    bool hyphenated = false;
                    // Factors below 0.05 turn hyphenation off. The line that ends the shaped text
                    // has no word after it to break.
                    if (mHyphenationFactor >= 0.05f && line.textStart() + line.textLength() < shaped) {
                        const int before = line.textLength();
                        hyphenateLine(text, bn, line, shaped);
                        // hyphenateLine reports nothing, so a changed length is the sign that it
                        // moved the break. Only the used width is then worked out again; the
                        // line's rectangle and baseline stay.
                        if (line.textLength() != before) {
                            hyphenated = true;
                            const QRectF nat = line.naturalTextRect();
                            const qreal pad = c->lineFragmentPadding();
                            r.used = QRectF(qMax(r.rect.x(), nat.x() - pad), r.rect.y(), nat.width() + 2 * pad, r.rect.height());
                        }
                    }
                    CCLineFragment f;
                    f.hyphenated = hyphenated;
                    f.container = mNextContainer;
                    f.block = bn;
                    f.line = lineNo;
                    f.characters.location = raw->position + line.textStart();
                    f.characters.length = line.textLength();
                    // The paragraph break belongs to the last line (after a line separator at the
                    // end of a paragraph, that is the empty line that follows it).
                    const int lineEnd = line.textStart() + line.textLength();
                    const bool endsInSeparator = line.textLength() > 0 && text.at(lineEnd - 1) == QChar::LineSeparator;
                    // For "ab" at position 0 with another paragraph after it, the line covers {0,
                    // 3}: two letters and the break, so that the next paragraph's line begins at 3
                    // without a gap. The last paragraph has no break to count.
                    if (lineEnd >= textLength && !endsInSeparator && bn + 1 < mStorage->blockCount())
                        f.characters.length += 1; // the paragraph break
                    f.rect = r.rect;
                    f.used = r.used;
                    f.baseline = r.baseline;
                    placedLines.push_back(f);
                    mNextY = r.rect.bottom();
                    placed = true;
                    break;
                }
                ++mNextContainer;
                mNextY = 0;
            }
            if (!placed) {
                ok = false;
                break;
            }
        }
        tl->endLayout();
        // Containers that filled up inside the part end the work early, since text beyond it would
        // not show anyway.
        if (!ok || shaped >= textLength)
            break;
        // A part of 1000 characters grows to 4000, then 16000, up to the whole text. The product
        // is taken in 64 bits so that it cannot overflow before the limit applies.
        shaped = int(std::min<qint64>(textLength, qint64(shaped) * 4));
    }
    for (const CCLineFragment &f : placedLines) {
        mLines.push_back(f);
        lineLaidOut(f, raw->rightToLeft);
    }
    raw->complete = ok;
    return ok;
}

bool CCLayoutManager::enoughContainers()
{
    ensureLayout();
    return mEnoughContainers;
}

void CCLayoutManager::setHighlightedDataField(textTagAttribute tag)
{
    if (tag == mHighlightedTextTag)
        return;
    // The highlight is only painted, never measured, so the layout stays as it is.
    mHighlightedTextTag = tag;
    emit needsDisplay();
}

int CCLayoutManager::numberOfLines()
{
    ensureLayout();
    return int(mLines.size());
}

const std::vector<CCLineFragment> &CCLayoutManager::lineFragments()
{
    ensureLayout();
    // This is the live list, not a copy: the next edit or geometry change cuts it, so do not hold
    // the reference across one.
    return mLines;
}

QList<CCLineFragment> CCLayoutManager::lineFragmentsForTextContainer(const CCTextContainer *c)
{
    ensureLayout();
    QList<CCLineFragment> out;
    const int ci = indexOfTextContainer(c);
    for (const CCLineFragment &f : mLines)
        if (f.container == ci)
            out.append(f);
    return out;
}

// Glyph indexes are character indexes throughout this class. If the containers before an empty one
// end at 120, the answer for it is {120, 0}.
CCTextRange CCLayoutManager::glyphRangeForTextContainer(const CCTextContainer *c)
{
    ensureLayout();
    const int ci = indexOfTextContainer(c);
    int start = -1, end = -1;
    for (const CCLineFragment &f : mLines) {
        if (f.container != ci)
            continue;
        if (start < 0)
            start = f.characters.location;
        end = f.characters.end();
    }
    if (start < 0) {
        // An empty container answers an empty range where its text would begin.
        int at = 0;
        for (const CCLineFragment &f : mLines)
            if (f.container < ci)
                at = f.characters.end();
        return {at, 0};
    }
    return {start, end - start};
}

CCTextRange CCLayoutManager::laidOutGlyphRange()
{
    ensureLayout();
    if (mLines.empty())
        return {0, 0};
    // Ends short of the text when the containers ran out.
    return {0, mLines.back().characters.end()};
}

// Finds the line holding a character, or null for one that was not laid out.
const CCLineFragment *CCLayoutManager::lineFragmentForGlyphAtIndex(int glyph)
{
    ensureLayout();
    if (mLines.empty() || glyph < 0)
        return nullptr;
    // Lines are in character order: binary search.
    auto it = std::upper_bound(mLines.begin(), mLines.end(), glyph,
                               [](int g, const CCLineFragment &f) { return g < f.characters.location; });
    if (it == mLines.begin())
        return nullptr;
    --it;
    // The place after the last character belongs to no line by range. It is still answered with
    // the last line, provided that line really ends the text.
    if (glyph < it->characters.end() || (glyph == it->characters.end() && it + 1 == mLines.end() && glyph == CCText::length(mStorage)))
        return &*it;
    return nullptr;
}

CCTextContainer *CCLayoutManager::textContainerForGlyphAtIndex(int glyph)
{
    const CCLineFragment *f = lineFragmentForGlyphAtIndex(glyph);
    return f ? mContainers.value(f->container) : nullptr;
}

QRectF CCLayoutManager::lineFragmentRectForGlyphAtIndex(int glyph, CCTextRange *lineRange)
{
    const CCLineFragment *f = lineFragmentForGlyphAtIndex(glyph);
    if (lineRange)
        *lineRange = f ? f->characters : CCTextRange{};
    return f ? f->rect : QRectF();
}

QRectF CCLayoutManager::lineFragmentUsedRectForGlyphAtIndex(int glyph, CCTextRange *lineRange)
{
    const CCLineFragment *f = lineFragmentForGlyphAtIndex(glyph);
    if (lineRange)
        *lineRange = f ? f->characters : CCTextRange{};
    return f ? f->used : QRectF();
}

QPointF CCLayoutManager::locationForGlyphAtIndex(int glyph)
{
    const CCLineFragment *f = lineFragmentForGlyphAtIndex(glyph);
    if (!f)
        return {};
    const QTextLine line = mBlocks[f->block]->line(f->line);
    // Qt counts within the paragraph, so the document position is made relative first. The answer
    // is measured from the line rectangle's left and top edges.
    const qreal x = line.cursorToX(glyph - mBlocks[f->block]->position);
    return QPointF(x - f->rect.x(), f->baseline);
}

QRectF CCLayoutManager::boundingRectForGlyphRange(const CCTextRange &range, const CCTextContainer *c)
{
    ensureLayout();
    const int ci = indexOfTextContainer(c);
    QRectF out;
    bool have = false;
    // Lines are in character order: from the first one that reaches the range.
    auto from = std::partition_point(mLines.begin(), mLines.end(),
                                     [&](const CCLineFragment &f) { return f.characters.end() <= range.location; });
    // Runs up to and including the range's end, so that an empty range still reaches the line it
    // stands in; `meets` then sorts out lines that only touch. An empty range gives a rectangle of
    // no width.
    for (auto it = from; it != mLines.end() && it->characters.location <= range.end(); ++it) {
        const CCLineFragment &f = *it;
        if (f.container != ci)
            continue;
        const bool meets = range.isEmpty() ? (range.location >= f.characters.location && range.location < f.characters.end())
                                           : !f.characters.intersected(range).isEmpty();
        if (!meets)
            continue;
        const QTextLine line = mBlocks[f.block]->line(f.line);
        const int pos = mBlocks[f.block]->position;
        const CCTextRange part = range.isEmpty() ? range : f.characters.intersected(range);
        const qreal x1 = line.cursorToX(part.location - pos);
        // The paragraph break counts among the line's characters but has no place in its text: for
        // "abc" and its break, a range that ends at 4 is measured up to 3.
        const qreal x2 = line.cursorToX(qMin(part.end(), f.characters.location + line.textLength()) - pos);
        // In right-to-left text x2 can lie left of x1, hence the minimum and the absolute width.
        out = unite(out, QRectF(qMin(x1, x2), f.rect.y(), qAbs(x2 - x1), f.rect.height()), have);
        have = true;
    }
    return out;
}

// Gives a rectangle of no width and the line's full height, or a null one when the caret is not in
// `c`. At a wrap the same index has two places: after the last character of one line when
// `upstream` is set, otherwise at the start of the next.
QRectF CCLayoutManager::caretRectForCharacterIndex(int index, const CCTextContainer *c, bool upstream)
{
    if (upstream && isSoftLineEnd(index)) {
        // After the last character of the line the place ends.
        const int l = lineForInsertionPoint(index, true);
        const CCLineFragment &f = mLines[size_t(l)];
        if (f.container != indexOfTextContainer(c))
            return QRectF();
        const qreal x = mBlocks[f.block]->line(f.line).cursorToX(index - mBlocks[f.block]->position);
        return QRectF(x, f.rect.y(), 0, f.rect.height());
    }
    // The line that starts last at or before the index (lines are in character order).
    const int l = lineForInsertionPoint(index);
    if (l < 0)
        return QRectF();
    const CCLineFragment &f = mLines[size_t(l)];
    const QTextLine line = mBlocks[f.block]->line(f.line);
    const int lineEnd = f.characters.location + line.textLength(); // before the paragraph break
    const bool lastOfText = size_t(l) + 1 == mLines.size();
    // A place at a soft line end belongs to the next line; a paragraph's end to its last line.
    const bool breakEnd = f.characters.end() > lineEnd;
    // For "ab" with a break after it the text ends at 2 and the range at 3, so index 2 puts the
    // caret after the b.
    const bool meets = index < lineEnd || (index == lineEnd && (breakEnd || lastOfText));
    if (!meets || f.container != indexOfTextContainer(c))
        return QRectF();
    const qreal x = line.cursorToX(index - mBlocks[f.block]->position);
    return QRectF(x, f.rect.y(), 0, f.rect.height());
}

int CCLayoutManager::characterIndexForPoint(const QPointF &point, const CCTextContainer *c)
{
    ensureLayout();
    const int ci = indexOfTextContainer(c);
    const CCLineFragment *best = nullptr;
    for (const CCLineFragment &f : mLines) {
        if (f.container != ci)
            continue;
        // Keeps the latest line seen, so a point below the text falls on the last line and one
        // above it on the first. -1 means the container has no lines.
        best = &f;
        if (point.y() < f.rect.bottom())
            break;
    }
    if (!best)
        return -1;
    const QTextLine line = mBlocks[best->block]->line(best->line);
    return mBlocks[best->block]->position + line.xToCursor(point.x());
}

int CCLayoutManager::lineForInsertionPoint(int index, bool upstream)
{
    ensureLayout();
    if (mLines.empty() || index < 0 || index > mLines.back().characters.end())
        return -1;
    auto it = std::upper_bound(mLines.begin(), mLines.end(), index,
                               [](int g, const CCLineFragment &f) { return g < f.characters.location; });
    if (it == mLines.begin())
        return -1;
    // Of the lines that start at or before the index this is the last one, so at a wrap it is the
    // lower line.
    const int l = int(std::distance(mLines.begin(), it)) - 1;
    // Upstream, a soft line end belongs to the line it ends.
    if (upstream && l > 0 && mLines[size_t(l)].characters.location == index && mLines[size_t(l - 1)].block == mLines[size_t(l)].block
        && mLines[size_t(l - 1)].characters.end() == index)
        return l - 1;
    return l;
}

bool CCLayoutManager::isSoftLineEnd(int index)
{
    const int l = lineForInsertionPoint(index);
    // Lines {0, 10} and {10, 8} of one paragraph make 10 a soft line end. At the start of a
    // paragraph the line before belongs to another one, so the answer is false.
    return l > 0 && mLines[size_t(l)].characters.location == index && mLines[size_t(l - 1)].block == mLines[size_t(l)].block
           && mLines[size_t(l - 1)].characters.end() == index;
}

qreal CCLayoutManager::insertionPointX(int index, bool upstream)
{
    const int l = lineForInsertionPoint(index, upstream);
    if (l < 0)
        return 0;
    const CCLineFragment &f = mLines[size_t(l)];
    return mBlocks[f.block]->line(f.line).cursorToX(index - mBlocks[f.block]->position);
}

// The reverse of insertionPointX for a given line, used with an x kept in container coordinates;
// -1 when there is no such line.
int CCLayoutManager::insertionPointForX(int line, qreal x)
{
    ensureLayout();
    if (line < 0 || line >= int(mLines.size()))
        return -1;
    const CCLineFragment &f = mLines[size_t(line)];
    const QTextLine tl = mBlocks[f.block]->line(f.line);
    return mBlocks[f.block]->position + tl.xToCursor(x);
}

int CCLayoutManager::visualNeighbour(int index, bool left)
{
    const int l = lineForInsertionPoint(index);
    if (l < 0)
        return -1;
    const BlockLayout &b = *mBlocks[mLines[size_t(l)].block];
    const int rel = index - b.position;
    // Steps in visual order, which differs from character order in right-to-left or mixed text.
    // The layout knows only its own paragraph, so the result stays inside it.
    return b.position + (left ? b.layout->leftCursorPosition(rel) : b.layout->rightCursorPosition(rel));
}

QRectF CCLayoutManager::usedRectForTextContainer(const CCTextContainer *c)
{
    ensureLayout();
    const int ci = indexOfTextContainer(c);
    QRectF out;
    bool have = false;
    for (const CCLineFragment &f : mLines) {
        if (f.container != ci)
            continue;
        // Goes through unite because an empty line without padding has a used rectangle of no
        // width, and its height still has to count.
        out = unite(out, f.used, have);
        have = true;
    }
    return out;
}

qreal CCLayoutManager::defaultLineHeightForFont(const QFont &font) const
{
    // An empty line takes its height from the font alone, so the width set below has no effect on
    // the result. Leading is included as in layoutBlock, so the heights agree.
    QTextLayout tl(QString(), CCText::layoutFont(font));
    tl.beginLayout();
    QTextLine line = tl.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(100);
    tl.endLayout();
    return line.height();
}

// Fills behind those parts of a line that carry the highlighted tag; 0 means no tag is
// highlighted. It has to run before the line's text is drawn, or it would cover it.
void CCLayoutManager::paintHighlight(QPainter *p, const CCLineFragment &f, const QPointF &origin)
{
    if (mHighlightedTextTag == 0 || !mStorage)
        return;
    const QTextBlock block = mStorage->findBlockByNumber(f.block);
    const QTextLine line = mBlocks[f.block]->line(f.line);
    const int pos = mBlocks[f.block]->position;
    const QBrush brush = QGuiApplication::palette().brush(QPalette::Active, QPalette::Highlight);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid() || !CCText::hasTextTag(frag.charFormat()))
            continue;
        if (CCText::textTag(frag.charFormat()).tag() != mHighlightedTextTag)
            continue;
        // A tagged run may span several lines, so each line fills only its own share.
        const CCTextRange part = f.characters.intersected({frag.position(), frag.length()});
        if (part.isEmpty())
            continue;
        const qreal x1 = line.cursorToX(part.location - pos);
        const qreal x2 = line.cursorToX(qMin(part.end(), f.characters.location + line.textLength()) - pos);
        p->fillRect(QRectF(qMin(x1, x2), f.rect.y(), qAbs(x2 - x1), f.rect.height()).translated(origin), brush);
    }
}

// Draws each line that the range touches, and draws it whole even when only a part lies in the
// range. The result is the number of lines drawn.
int CCLayoutManager::drawGlyphsForGlyphRange(QPainter *p, const CCTextRange &range, const CCTextContainer *c, const QPointF &origin)
{
    ensureLayout();
    const int ci = indexOfTextContainer(c);
    int drawn = 0;
    p->save();
    p->setPen(Qt::black); // runs without a colour draw in black
    // Lines are in character order: start at the first one that reaches into the range.
    auto from = std::partition_point(mLines.begin(), mLines.end(),
                                     [&](const CCLineFragment &f) { return f.characters.end() <= range.location; });
    for (auto it = from; it != mLines.end() && it->characters.location < range.end(); ++it) {
        const CCLineFragment &f = *it;
        if (f.container != ci || f.characters.intersected(range).isEmpty())
            continue;
        ++drawn;
        paintHighlight(p, f, origin);
        const QTextLine line = mBlocks[f.block]->line(f.line);
        line.draw(p, origin);
        if (f.hyphenated) {
            // The hyphen of a broken word, in the style of its last character.
            const int last = f.characters.location + line.textLength() - 1;
            const QTextCharFormat cf = CCTextRuns::charFormatAt(mStorage, last);
            // The hyphen's font and colour must not carry over to the next line, whose uncoloured
            // runs rely on the black pen set above.
            p->save();
            p->setFont(CCText::layoutFont(CCTextRuns::effectiveFont(mStorage, cf)));
            if (cf.hasProperty(QTextFormat::ForegroundBrush))
                p->setPen(cf.foreground().color());
            p->drawText(origin + QPointF(line.x() + line.naturalTextWidth(), line.y() + line.ascent()), QStringLiteral("-"));
            p->restore();
        }
    }
    p->restore();
    return drawn;
}

std::pair<int, int> CCLayoutManager::lineRangeForRect(const QRectF &rect, const CCTextContainer *c)
{
    ensureLayout();
    const int ci = indexOfTextContainer(c);
    // The container's lines follow each other, top to bottom.
    auto first = std::partition_point(mLines.begin(), mLines.end(), [ci](const CCLineFragment &f) { return f.container < ci; });
    auto last = std::partition_point(first, mLines.end(), [ci](const CCLineFragment &f) { return f.container <= ci; });
    first = std::partition_point(first, last, [&](const CCLineFragment &f) { return f.rect.bottom() <= rect.top(); });
    last = std::partition_point(first, last, [&](const CCLineFragment &f) { return f.rect.top() < rect.bottom(); });
    return {int(first - mLines.begin()), int(last - mLines.begin())};
}

// The positions come back relative to the glyph's own origin on the baseline, so the caller can
// draw it anywhere. An index on a paragraph break, or on text not laid out, gives no runs.
QList<QGlyphRun> CCLayoutManager::glyphRunsForGlyph(int glyph)
{
    const CCLineFragment *f = lineFragmentForGlyphAtIndex(glyph);
    if (!f)
        return {};
    const QTextLine line = mBlocks[f->block]->line(f->line);
    const int pos = mBlocks[f->block]->position;
    if (glyph - pos >= f->characters.location - pos + line.textLength())
        return {}; // the paragraph break
    // Glyph runs leave out the baseline shift that drawing the line applies.
    const qreal shift = mStorage ? CCText::baselineOffset(CCTextRuns::charFormatAt(mStorage, glyph)) : 0.0;
    // Taking the shift off here raises the glyph: an offset of 3 leaves its position at y = -3.
    const QPointF baselineOrigin(line.cursorToX(glyph - pos), line.y() + line.ascent() + shift);
    QList<QGlyphRun> runs = line.glyphRuns(glyph - pos, 1);
    for (QGlyphRun &run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &pt : positions)
            pt -= baselineOrigin;
        run.setPositions(positions);
    }
    return runs;
}

QPainterPath CCLayoutManager::outlineForGlyph(int glyph)
{
    QPainterPath path;
    for (const QGlyphRun &run : glyphRunsForGlyph(glyph)) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (int i = 0; i < indexes.size(); ++i)
            path.addPath(font.pathForGlyph(indexes[i]).translated(positions[i]));
    }
    return path;
}

// The format as the layout uses it, not as the document stores it; a default format when no range
// covers the character.
QTextCharFormat CCLayoutManager::layoutFormatForGlyph(int glyph)
{
    const CCLineFragment *f = lineFragmentForGlyphAtIndex(glyph);
    if (!f)
        return {};
    const BlockLayout &block = *mBlocks[f->block];
    const int at = glyph - block.position;
    for (const QTextLayout::FormatRange &range : block.layout->formats())
        if (at >= range.start && at < range.start + range.length)
            return range.format;
    return {};
}

// Draws a single glyph with its baseline origin at (0, 0), so the caller sets its place and
// rotation through the painter's transform. Background comes first, then the glyph, then the
// decorations.
void CCLayoutManager::drawGlyphAtOrigin(QPainter *p, int glyph, bool asCurve)
{
    const CCLineFragment *f = lineFragmentForGlyphAtIndex(glyph);
    if (!f)
        return;
    const QTextLine line = mBlocks[f->block]->line(f->line);
    const int pos = mBlocks[f->block]->position;
    if (glyph - pos >= f->characters.location - pos + line.textLength())
        return; // the paragraph break
    const QTextCharFormat format = layoutFormatForGlyph(glyph);
    const QFontMetricsF fm(format.font());
    // Comes out negative where text runs right to left; decorations are then skipped.
    const qreal advance = line.cursorToX(glyph - pos + 1) - line.cursorToX(glyph - pos);
    const qreal shift = mStorage ? CCText::baselineOffset(CCTextRuns::charFormatAt(mStorage, glyph)) : 0.0;

    const QBrush background = format.background();
    if (background.style() != Qt::NoBrush)
        p->fillRect(QRectF(0, -line.ascent(), advance, line.height()), background);

    const QBrush fill = format.foreground().style() != Qt::NoBrush ? format.foreground() : QBrush(Qt::black);
    const QPen outline = format.hasProperty(QTextFormat::TextOutline) ? format.textOutline() : QPen(Qt::NoPen);
    // An outline can only be stroked along a path, so outlined text is drawn as curves even when
    // the caller did not ask for them. A glyph with an empty path, such as a space, draws nothing
    // here.
    if (asCurve || outline.style() != Qt::NoPen) {
        const QPainterPath path = outlineForGlyph(glyph);
        if (!path.isEmpty()) {
            p->fillPath(path, fill);
            if (outline.style() != Qt::NoPen)
                p->strokePath(path, outline);
        }
    } else {
        p->save();
        p->setPen(QPen(fill, 0));
        for (const QGlyphRun &run : glyphRunsForGlyph(glyph))
            p->drawGlyphRun(QPointF(0, 0), run);
        p->restore();
    }

    // Decorations are bars as wide as the glyph's advance, in its colour (the outline's colour
    // for text that is only outlined), each on its own so that it follows the glyph.
    const QColor decoration = fill.color().alpha() == 0 && outline.style() != Qt::NoPen ? outline.color() : fill.color();
    // Fonts that report a very thin line still get a visible bar of at least 0.5.
    const qreal thickness = qMax<qreal>(fm.lineWidth(), 0.5);
    // Moved by the same offset as the glyph, so the underline of raised text rises with it.
    auto bar = [&](qreal y) { p->fillRect(QRectF(0, y - shift, advance, thickness), decoration); };
    if (advance > 0) {
        if (format.fontUnderline())
            bar(fm.underlinePos());
        if (format.fontStrikeOut())
            bar(-fm.strikeOutPos());
        if (format.fontOverline())
            bar(-fm.overlinePos());
    }
}
