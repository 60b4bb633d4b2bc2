/*
 * Turns key, mouse, drag and input method events into selections and edits of a QTextDocument, and
 * paints the part of it that one text container shows. An event is resolved to a text position by
 * hitTest or a move function, then goes through moveCaret or setSelection; changes of text go
 * through edit and its relatives, which keep the undo manager in step. The document answers with
 * contentsChanged, on which storageChanged fits the selection to the new text and repaints.
 * setSelection resets caret, anchor and goal coordinate, so callers that want other values set
 * them afterwards. Vertical text branches off wherever verticalLayout() yields a frame. Layout
 * works in unscaled points, and mViewScale stands between those and widget pixels.
 */
#include "text/editor/CCTextEditView.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "platform/UndoManager.h"

#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextEditingHost.h"
#include "text/CCTextList.h"
#include "text/CCTextRuns_p.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextWords.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QUrl>

#include <cmath>

namespace {
// Sets the anchor at the range's start and the position at its end; an empty range gives a plain
// insertion point. QTextCursor refuses a position outside the document and stays where it was, so
// the range has to fit the text beforehand.
QTextCursor cursorFor(QTextDocument *doc, const CCTextRange &r)
{
    QTextCursor c(doc);
    c.setPosition(r.location);
    c.setPosition(r.end(), QTextCursor::KeepAnchor);
    return c;
}

// A copy of the whole text, paragraph styles and model attributes included.
QSharedPointer<QTextDocument> snapshot(const QTextDocument *doc)
{
    // The clone has no parent, so the shared pointer owns it. Sharing matters because the undo
    // closure that captures it can be copied, and the copies then refer to one document.
    return QSharedPointer<QTextDocument>(doc->clone());
}
} // namespace

// NaN in mGoalX means that no vertical move is under way; the first such move fills it in and
// later ones reuse it.
CCTextEditView::CCTextEditView(QWidget *parent) : QWidget(parent), mGoalX(qQNaN())
{
    setAcceptDrops(true);
    // Without this attribute Qt sends the widget no input method events, and composed scripts and
    // dead keys could not be typed.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
}

// An undo manager set from outside can outlive the view, so the steps registered with this view as
// target are taken out of it here.
CCTextEditView::~CCTextEditView()
{
    if (UndoManager *u = undoManagerForEdits())
        u->removeAllActionsWithTarget(this);
}

// Moves the view to another container, or to none when c is null. The old connections go first so
// that changes of the former text no longer arrive, and the selection is fitted last, once
// textStorage() already answers for the new container.
void CCTextEditView::setTextContainer(CCTextContainer *c)
{
    disconnect(mStorageConnection);
    disconnect(mDisplayConnection);
    // The undo steps of this view edit whatever text it shows: those of an earlier text must go
    // once it shows another one (the shared field editor edits one text after another).
    QTextDocument *after = c && c->layoutManager() ? c->layoutManager()->textStorage() : nullptr;
    // Detaching (after is null) leaves mUndoStorage as it was. Taking the view off a text and
    // putting it back on the same one therefore keeps its undo steps; a different text drops them.
    if (after && after != mUndoStorage) {
        // Looks at both managers directly, because undoManagerForEdits() would create one merely
        // to empty it.
        if (UndoManager *u = mUndo ? mUndo.data() : mOwnUndo.get())
            u->removeAllActionsWithTarget(this);
        mUndoStorage = after;
    }
    mContainer = c;
    mLayoutManager = c ? c->layoutManager() : nullptr;
    if (mLayoutManager) {
        // Both connections are kept as handles so the next call can cut exactly these two, and
        // leave other connections to the same objects alone.
        mDisplayConnection = connect(mLayoutManager, &CCLayoutManager::needsDisplay, this, qOverload<>(&QWidget::update));
        if (QTextDocument *s = mLayoutManager->textStorage())
            mStorageConnection = connect(s, &QTextDocument::contentsChanged, this, &CCTextEditView::storageChanged);
    }
    // Fits the old selection to the new text: {10, 5} over a text of 8 characters becomes an
    // insertion point at 8.
    setSelection(mSelection);
    update();
    // The whole view is being repainted already, so the area is merely recorded, as the old place
    // that updateSelectionArea compares with next time.
    mSelectionArea = selectionArea();
}

// Asks the container each time, so the answer follows the container if it is given another layout
// manager. Null without a container, which callers have to expect.
CCLayoutManager *CCTextEditView::layoutManager() const
{
    return mContainer ? mContainer->layoutManager() : nullptr;
}

QTextDocument *CCTextEditView::textStorage() const
{
    CCLayoutManager *lm = layoutManager();
    return lm ? lm->textStorage() : nullptr;
}

int CCTextEditView::textLength() const
{
    return CCText::length(textStorage());
}

// Takes effect from the next edit on and leaves steps registered earlier where they are. A run of
// typing does not carry over either, since edit compares the manager with the one the run began
// in. Null returns to the view's own manager.
void CCTextEditView::setUndoManager(UndoManager *undo)
{
    mUndo = undo;
}

// Prefers the manager set from outside, else creates a private one on first use, so the result is
// not null. The const_cast permits that late creation from a const method.
UndoManager *CCTextEditView::undoManagerForEdits() const
{
    if (mUndo)
        return mUndo;
    auto *self = const_cast<CCTextEditView *>(this);
    if (!self->mOwnUndo)
        self->mOwnUndo = std::make_unique<UndoManager>();
    return self->mOwnUndo.get();
}

// Answers each change of the document, including those in the middle of edit(). It writes the
// selection directly, because setSelection would end the run of typing before edit() has decided
// whether the new text joins it.
void CCTextEditView::storageChanged()
{
    // Keep the selection inside the text; one repaint per change (updates coalesce).
    // (Another view of the chain, or an undo, may have changed the text around the selection:
    // it stays on whole clusters.)
    const int n = textLength();
    // The start snaps back and the end snaps forward, so a selection may grow to whole clusters
    // but does not split one. With 4 to 10 selected and the text cut to 7 characters, 4 to 7 stays
    // selected.
    const int s = snapped(qMin(mSelection.location, n), false);
    const int e = mSelection.isEmpty() ? s : snapped(qBound(s, mSelection.end(), n), true);
    // Has to be read before mSelection is overwritten: it tells which end of the old selection the
    // caret stood at, so that a selection made backwards keeps its direction.
    const bool caretAtEnd = mCaret != mSelection.location || mSelection.isEmpty();
    mSelection = {s, e - s};
    mCaret = caretAtEnd ? e : s;
    mAnchor = caretAtEnd ? s : e;
    updateChangedLines();
    // A selection that is not empty is repainted even if its lines have not moved, since the text
    // under the highlight may have changed.
    updateSelectionArea(!mSelection.isEmpty());
    emit textChanged();
}

namespace {
// How far glyphs may reach beyond their line (accents, italics, raised text), in points.
constexpr qreal kOverhang = 12;
} // namespace

// Repaints just the band of lines that the layout reports as changed for this container. Vertical
// text has no such band and is repainted whole.
void CCTextEditView::updateChangedLines()
{
    if (verticalLayout().frame) {
        update();
        return;
    }
    CCLayoutManager *lm = layoutManager();
    if (!lm || !mContainer)
        return;
    // Typing in one box of a chain leaves the other boxes alone unless their lines change.
    const QRectF changed = lm->takeChangedRect(mContainer);
    // Nothing changed in this box, for instance because the edit fell into another box of the
    // chain.
    if (changed.isNull())
        return;
    // The band spans the full width and is widened by the overhang on both sides: lines from 100
    // to 120 give a band from 88 to 132. The width is divided by the scale because the band is in
    // points until toView converts it.
    const QRectF band(0, changed.top() - kOverhang, width() / mViewScale, changed.height() + 2 * kOverhang);
    update(toView(band).toAlignedRect());
}

// The widget area that shows the caret or the selection, in pixels, as full-width lines. Empty
// when there is no layout or when the place is not shown in this container.
QRect CCTextEditView::selectionArea() const
{
    CCLayoutManager *lm = layoutManager();
    if (!lm || !mContainer)
        return {};
    if (verticalLayout().frame)
        return rect();
    QRectF r;
    if (mSelection.isEmpty()) {
        // The caret's line: the text being composed stands to its right, and a misspelled word
        // is marked once the caret has left it.
        r = caretRect();
        if (r.isNull())
            return {};
        // Takes the whole line, one point taller on each side. A view 400 pixels wide at scale 2
        // is 200 points wide here.
        r = QRectF(0, r.top() - 1, width() / mViewScale, r.height() + 2);
    } else {
        const QRectF lines = lm->boundingRectForGlyphRange(mSelection, mContainer);
        if (lines.isNull())
            return {};
        r = QRectF(0, lines.top(), width() / mViewScale, lines.height());
    }
    // Rounds outwards and adds a pixel all round, so that smoothed edges of a highlight at
    // fractional positions are covered too.
    return toView(r).toAlignedRect().adjusted(-1, -1, 1, 1);
}

// Repaints both the place left and the place entered. A caller passes true when equal areas do not
// prove that nothing changed: a selection growing within one line keeps the same full-width area.
void CCTextEditView::updateSelectionArea(bool always)
{
    const QRect now = selectionArea();
    if (!always && now == mSelectionArea)
        return;
    update(mSelectionArea);
    update(now);
    mSelectionArea = now;
}

// ---------------------------------------------------------------------------------------------
// Boundaries

namespace {
// The layout Qt keeps for a paragraph of the storage: it answers cursor positions (grapheme
// clusters, words) whether or not the paragraph is laid out in a box.
QTextLayout *paragraphLayout(const QTextBlock &b)
{
    return b.isValid() ? b.layout() : nullptr;
}

// A direction set on the paragraph wins. With the automatic one the text decides, so an empty
// paragraph counts as left to right.
bool paragraphIsRightToLeft(const QTextBlock &b)
{
    if (!b.isValid())
        return false;
    const Qt::LayoutDirection d = b.blockFormat().layoutDirection();
    if (d != Qt::LayoutDirectionAuto)
        return d == Qt::RightToLeft;
    return b.text().isRightToLeft();
}

// Drops unpaired surrogates: nothing the user does may put invalid UTF-16 into a text.
QString withoutLoneSurrogates(const QString &text)
{
    // Keeps a surrogate only as part of a high and low pair, stepping over the low half at once. A
    // low half that comes first is dropped, and so is a high half followed by a letter.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate()) {
            out += c;
        }
    }
    return out;
}

// The same for text that comes in whole, with its styles (the engine's own pasteboard type, which
// may come from anywhere): the lone surrogates go, the styles of the rest stay.
void removeLoneSurrogates(QTextDocument *doc)
{
    // Collects the places paragraph by paragraph before removing anything, as removal shifts the
    // text behind it. With lone halves at 2 and 5, removing 5 first leaves 2 correct; the other
    // way round the second one would have moved to 4.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        QList<int> lone;
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                lone.append(i);
        }
        // From the end, so the places before stay valid.
        for (int k = int(lone.size()) - 1; k >= 0; --k) {
            QTextCursor c(doc);
            c.setPosition(b.position() + lone[k]);
            c.setPosition(b.position() + lone[k] + 1, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    }
}

// One runner for all views, created at first use. While it is empty, startDrag runs the drag
// through QDrag itself.
CCTextEditView::DragRunner &dragRunner()
{
    static CCTextEditView::DragRunner r;
    return r;
}

// The view whose drag is under way, and what it drags (a drop into the same text moves it).
struct DragState
{
    // A guarded pointer: it turns null if the source view is destroyed during the drag, and the
    // drop then counts as one from outside.
    QPointer<CCTextEditView> source;
    CCTextRange range;
    // Set by dropText once it has moved the text itself. startDrag reads it afterwards and leaves
    // the source text alone, which would otherwise be deleted a second time.
    bool handled = false;
};
DragState &currentDrag()
{
    // One state for the process is enough, because startDrag fills it before the drag and clears
    // it after. It is how source and target views learn of each other.
    static DragState d;
    return d;
}
} // namespace

// What it takes to undo an edit: put removed in place of the inserted characters at location.
// Typing two letters at 3 gives location 3, inserted 2 and nothing removed. The undo closure and
// mRunRecord share one record, so growing it also changes the step already registered.
struct CCTextEditView::EditRecord
{
    int location = 0;
    int inserted = 0;
    QTextDocumentFragment removed;
};

// The place after the next whole cluster, worked out relative to the paragraph because Qt's layout
// counts from there. A block's length includes its break: in "abc" starting at 10 the length is 4,
// so 13 stands before the break and leads to 14, the next paragraph.
int CCTextEditView::nextCharacterPosition(int from) const
{
    QTextDocument *s = textStorage();
    const int n = textLength();
    if (!s || from >= n)
        return n;
    const QTextBlock b = s->findBlock(from);
    const int rel = from - b.position();
    if (rel >= b.length() - 1)
        return from + 1; // the paragraph break
    return b.position() + paragraphLayout(b)->nextCursorPosition(rel);
}

// The mirror of nextCharacterPosition: from the start of a paragraph it steps back over one
// character, the break of the paragraph before, and at 0 it stays.
int CCTextEditView::previousCharacterPosition(int from) const
{
    QTextDocument *s = textStorage();
    if (!s || from <= 0)
        return 0;
    const QTextBlock b = s->findBlock(from);
    const int rel = from - b.position();
    if (rel == 0)
        return from - 1;
    return b.position() + paragraphLayout(b)->previousCursorPosition(rel);
}

// Searches within one paragraph and steps over its break when already at the end, so a word move
// stops at each paragraph. Snapping forward keeps the result out of the middle of a cluster
// without falling back.
int CCTextEditView::nextWordPosition(int from) const
{
    QTextDocument *s = textStorage();
    const int n = textLength();
    if (!s || from >= n)
        return n;
    const QTextBlock b = s->findBlock(from);
    const int rel = from - b.position();
    if (rel >= b.length() - 1)
        return from + 1;
    return snapped(b.position() + CCTextWords::nextWordStart(b.text(), rel), true);
}

// Like nextWordPosition in the other direction, and so snapped backwards.
int CCTextEditView::previousWordPosition(int from) const
{
    QTextDocument *s = textStorage();
    if (!s || from <= 0)
        return 0;
    const QTextBlock b = s->findBlock(from);
    const int rel = from - b.position();
    if (rel == 0)
        return from - 1;
    return snapped(b.position() + CCTextWords::previousWordStart(b.text(), rel), false);
}

// Moves a position that falls inside a grapheme cluster to its edge. For a letter at 5 with a
// combining accent at 6, position 6 becomes 7 forwards and 5 backwards. The edges of a paragraph
// are whole places already, and a position outside the text comes back unchanged, so callers bound
// it themselves.
int CCTextEditView::snapped(int pos, bool forward) const
{
    QTextDocument *s = textStorage();
    if (!s)
        return pos;
    const QTextBlock b = s->findBlock(pos);
    const int rel = pos - b.position();
    if (rel <= 0 || rel >= b.length() - 1)
        return pos;
    QTextLayout *tl = paragraphLayout(b);
    if (tl->isValidCursorPosition(rel))
        return pos;
    return b.position() + (forward ? tl->nextCursorPosition(rel) : tl->previousCursorPosition(rel));
}

// Works on paragraphs, not on laid-out lines, so it also answers for text that no box shows.
int CCTextEditView::paragraphStart(int from) const
{
    QTextDocument *s = textStorage();
    return s ? s->findBlock(from).position() : 0;
}

// The place before the paragraph's break, hence the minus one: "abc" starting at 10 ends at 13.
int CCTextEditView::paragraphEnd(int from) const
{
    QTextDocument *s = textStorage();
    if (!s)
        return 0;
    const QTextBlock b = s->findBlock(from);
    return b.position() + b.length() - 1;
}

// ---------------------------------------------------------------------------------------------
// Selection and typing

void CCTextEditView::setSelection(const CCTextRange &r, bool upstream)
{
    // Any selection made from outside closes the current undo step of typing. Code that moves the
    // selection as part of its own edit raises mKeepRun around the call.
    if (!mKeepRun)
        endRun();
    mGoalX = qQNaN(); // a new selection: the next Up or Down (Left or Right in vertical text) starts afresh
    const int n = textLength();
    // An empty range uses its snapped start for both ends, so an insertion point does not grow
    // into a selected cluster. The range is worked out completely before mSelection is written,
    // because callers may pass mSelection itself by reference.
    const int s = snapped(qBound(0, r.location, n), false);
    const int e = r.length > 0 ? snapped(qBound(s, r.end(), n), true) : s;
    const CCTextRange clamped{s, e - s};
    mUpstream = upstream;
    // The caret goes to the end by default. Callers that select backwards set mAnchor and mCaret
    // again after this call.
    mAnchor = clamped.location;
    mCaret = clamped.end();
    // Shows the caret at once and restarts its phase, so it does not vanish while it is being
    // moved.
    restartBlink();
    // Candidate windows of the input method follow the caret.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImSurroundingText | Qt::ImCursorPosition
                                               | Qt::ImAnchorPosition | Qt::ImCurrentSelection);
    // With the same range neither the signal goes out nor is the chosen typing style dropped; just
    // the side of a line break the caret shows on may differ.
    if (clamped == mSelection) {
        updateSelectionArea(false); // the caret may stand elsewhere (upstream)
        return;
    }
    mSelection = clamped;
    // A style picked for typing belongs to the place where it was picked, so moving away gives it
    // up.
    mTypingSet = false;
    updateSelectionArea(true);
    emit selectionChanged();
}

// Hands selection, goal and open undo step from one box to another. If the two views show
// different texts, the run stays behind, because its record counts positions in the other text.
void CCTextEditView::takeSelectionFrom(const CCTextEditView &other)
{
    // A run of typing belongs to the text, not to the box: typing that flows on into this box
    // goes on growing the step the other view began.
    const bool sameText = other.textStorage() == textStorage();
    mKeepRun = sameText && other.mRun != Run::None;
    setSelection(other.mSelection, other.mUpstream);
    mKeepRun = false;
    if (sameText) {
        // Copies the pointer, not the record, so both views grow the same registered step. Serial
        // and manager go along, as edit checks them before it joins an edit to a run.
        mRun = other.mRun;
        mRunRecord = other.mRunRecord;
        mRunSerial = other.mRunSerial;
        mRunUndo = other.mRunUndo;
    }
    // Set after setSelection, which put the caret at the end and cleared the goal. A backward
    // selection thus keeps its direction, and a vertical move keeps its column.
    mAnchor = other.mAnchor;
    mCaret = other.mCaret;
    mGoalX = other.mGoalX;
}

QTextCharFormat CCTextEditView::formatForTyping() const
{
    // A style picked for typing comes first, else that of the character before the selection: with
    // {5, 3} selected, character 4 decides. At the start of a text character 0 is used, and an
    // empty text is asked for the style at 0.
    QTextDocument *s = textStorage();
    QTextCharFormat f;
    if (mTypingSet)
        f = mTyping.character;
    else if (s && !s->isEmpty())
        f = CCTextRuns::charFormatAt(s, qMax(0, mSelection.location - 1));
    else if (s)
        f = CCTextRuns::charFormatAt(s, 0);
    // Typed text never becomes part of a list marker.
    f.clearProperty(CCTextProperty::TextList);
    // In vertical text it stands upright at once, not only from the next renewal of the layout.
    if (verticalLayout().frame)
        f.setProperty(CCTextProperty::VerticalForms, true);
    return f;
}

// ---------------------------------------------------------------------------------------------
// Editing

void CCTextEditView::endRun()
{
    // Just lets go of the record here. The undo closure still holds it, so the step remains as it
    // is and the next edit registers a new one.
    mRun = Run::None;
    mRunRecord.reset();
}

// The common path of typing, deleting and replacing. It removes the range, lets insert put
// something at the same place (null inserts nothing), then either grows the open undo step or
// registers a new one, and leaves the caret after the new text.
void CCTextEditView::edit(const CCTextRange &range, const std::function<void(QTextCursor &)> &insert, const QString &actionName, Run run)
{
    // A copy: callers pass the selection, which the edit itself clamps as the text changes.
    const CCTextRange r = range;
    QTextDocument *s = textStorage();
    if (!s)
        return;
    // Taken before the document changes, since storageChanged moves mSelection when the edit block
    // ends.
    const CCTextRange oldSelection = mSelection;
    QTextCursor c = cursorFor(s, r);
    // The fragment has to be copied while the text is still there; it is what undo puts back,
    // styles included.
    const QTextDocumentFragment removed = c.selection();
    const int before = textLength();
    // Groups removal and insertion, so the document reports one finished change and listeners do
    // not see the state between the two.
    c.beginEditBlock();
    c.removeSelectedText();
    if (insert)
        insert(c);
    c.endEditBlock();
    // Measured by length, so insert may put in whatever it likes. Replacing 3 characters in a text
    // of 20 and ending with 22 gives 22 - 20 + 3 = 5 inserted.
    const int inserted = textLength() - before + r.length;
    UndoManager *undo = undoManagerForEdits();

    // A run of typing, or of deleting, grows its one undo step while nothing else came in
    // between (no other edit, undo, redo, move, click or command).
    EditRecord *last = mRunRecord.get();
    bool merged = false;
    // Growing a step does not touch the manager, so the serial stored at registration still
    // matches at the next key. A change of manager breaks the run as well.
    if (run != Run::None && run == mRun && last && mRunUndo == undo && undo->changeSerial() == mRunSerial) {
        // Typing joins just where the run ends: a run begun at 10 with 2 characters takes the next
        // one at 12. Typing over a selection has a length above zero and starts a new step.
        if (run == Run::Typing && r.length == 0 && r.location == last->location + last->inserted) {
            last->inserted += inserted;
            merged = true;
        } else if (run == Run::Deleting && inserted == 0 && last->inserted == 0
                   && (r.end() == last->location || r.location == last->location)) {
            // Joins the two fragments in text order through a scratch document. Backspacing over
            // "abc" first removes "c" at 2, then "b" at 1, whose end 2 meets the record: "b" goes
            // in front of "c" and the location becomes 1. Forward deletes keep the location and
            // append.
            QTextDocument joined;
            CCText::prepareStorage(&joined);
            QTextCursor j(&joined);
            const bool backward = r.end() == last->location && r.length > 0;
            j.insertFragment(backward ? removed : last->removed);
            j.insertFragment(backward ? last->removed : removed);
            last->removed = QTextDocumentFragment(&joined);
            last->location = r.location;
            merged = true;
        }
    }
    if (!merged) {
        // Shared by the closure below and by mRunRecord, which lets later keys extend the step
        // after it has been registered.
        auto record = std::make_shared<EditRecord>();
        record->location = r.location;
        record->inserted = inserted;
        record->removed = removed;
        QPointer<CCTextEditView> self(this);
        // Undoing is itself a replacement, and replaceCharacters registers its inverse in turn,
        // which gives the way back. The old selection is restored last because the replacement
        // leaves the caret behind the text it put in.
        undo->registerUndo(this, [self, record, oldSelection]() {
            if (!self)
                return;
            self->endRun();
            self->replaceCharacters({record->location, record->inserted}, record->removed);
            self->setSelection(oldSelection);
        });
        const QString name = run == Run::None ? actionName : FTLocalizedString(QStringLiteral("Typing"), QStringLiteral("cc"));
        if (!name.isEmpty())
            undo->setActionName(name);
        // An edit outside a run keeps no record here, so nothing can be joined to it later.
        mRunRecord = run == Run::None ? nullptr : record;
        // Read after the registration and the naming, so that whatever these do to the serial does
        // not look like someone else's change.
        mRunSerial = undo->changeSerial();
        mRunUndo = undo;
    }
    mRun = run;
    // The caret follows the edit, which must not count as the user moving it; otherwise every
    // letter would become an undo step of its own.
    mKeepRun = true;
    setSelection({r.location + inserted, 0});
    mKeepRun = false;
    mGoalX = qQNaN();
}

// Replaces a range as one undo step that later edits do not join; an empty fragment deletes. The
// lambda may capture the fragment by reference, since edit calls it before returning.
void CCTextEditView::replaceCharacters(const CCTextRange &range, const QTextDocumentFragment &fragment, const QString &actionName)
{
    edit(range, [&fragment](QTextCursor &c) {
        if (!fragment.isEmpty())
            c.insertFragment(fragment);
    }, actionName, Run::None);
    endRun();
}

// Exchanges the whole text, paragraph styles included. Undo goes through this same method with the
// snapshot, so it registers a snapshot of the newer text in turn.
void CCTextEditView::setContents(const QTextDocument &contents)
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    endRun();
    // Snapshot and step are made before the text is touched; afterwards the old contents would be
    // gone.
    const QSharedPointer<QTextDocument> old = snapshot(s);
    const CCTextRange oldSelection = mSelection;
    QPointer<CCTextEditView> self(this);
    undoManagerForEdits()->registerUndo(this, [self, old, oldSelection]() {
        if (!self)
            return;
        self->setContents(*old);
        self->setSelection(oldSelection);
    });
    QTextCursor c(s);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    c.insertFragment(QTextDocumentFragment(&contents));
    // Inserting a fragment can leave the paragraph it begins in with its old style, so block and
    // block character formats are copied pairwise, ending at the shorter of the two texts.
    QTextBlock from = contents.begin();
    for (QTextBlock to = s->begin(); to.isValid() && from.isValid(); to = to.next(), from = from.next()) {
        QTextCursor bc(to);
        bc.setBlockFormat(from.blockFormat());
        bc.setBlockCharFormat(from.charFormat());
    }
    c.endEditBlock();
    setSelection({qMin(mSelection.location, textLength()), 0});
    update();
}

namespace {
QTextDocumentFragment fragmentOf(const QString &text, const QTextCharFormat &format)
{
    // Builds the fragment in a scratch document. Newlines become line separators first, because
    // insertText would start a paragraph at each one: "a\nb" stays one paragraph of three
    // characters.
    QTextDocument tmp;
    CCText::prepareStorage(&tmp);
    QTextCursor(&tmp).insertText(withoutLoneSurrogates(text).replace(u'\n', QChar::LineSeparator), format);
    return QTextDocumentFragment(&tmp);
}
} // namespace

// Puts text in place of the selection as a step of its own, whereas insertTyped joins a run of
// typing.
void CCTextEditView::insertText(const QString &text)
{
    // Tests the cleaned text, so input that consists of nothing but lone surrogates does not
    // delete the selection.
    if (withoutLoneSurrogates(text).isEmpty() || !textStorage())
        return;
    replaceCharacters(mSelection, fragmentOf(text, formatForTyping()));
}

void CCTextEditView::insertTyped(const QString &text)
{
    if (withoutLoneSurrogates(text).isEmpty() || !textStorage())
        return;
    // Typed text goes straight in: no paragraph breaks, only line separators.
    QString clean = withoutLoneSurrogates(text);
    for (QChar &ch : clean)
        if (ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator)
            ch = QChar::LineSeparator;
    // Worked out before the edit, while the selection and the character before it still are what
    // the user saw.
    const QTextCharFormat format = formatForTyping();
    edit(mSelection, [&](QTextCursor &c) { c.insertText(clean, format); }, QString(), Run::Typing);
}

// Takes part in a run of deleting, so repeated Backspace or Delete undoes at once. An empty range
// leaves text and run alone.
void CCTextEditView::deleteRange(const CCTextRange &r)
{
    if (!r.isEmpty())
        edit(r, nullptr, QString(), Run::Deleting);
}

// Replaces the selection by a paragraph break. It does not go through edit(), so it closes the run
// and registers its own undo step.
void CCTextEditView::insertParagraphBreak()
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    endRun();
    // A break as an edit of its own, so undo takes it back with its paragraph style.
    const CCTextRange r = mSelection;
    QTextCursor c = cursorFor(s, r);
    const QTextDocumentFragment removed = c.selection();
    c.beginEditBlock();
    c.removeSelectedText();
    QTextCharFormat f = formatForTyping();
    // The new paragraph takes over the style of the one being split, and its first typed text gets
    // the current typing style.
    c.insertBlock(c.blockFormat(), f);
    c.endEditBlock();
    QPointer<CCTextEditView> self(this);
    // A break counts as one character. With {4, 2} selected the break lands at 4 and the caret at
    // 5; undo replaces {4, 1} with the removed text, which joins the paragraphs again, and selects
    // {4, 2}.
    const CCTextRange back{r.location, 1};
    undoManagerForEdits()->registerUndo(this, [self, back, removed, r]() {
        if (!self)
            return;
        self->replaceCharacters(back, removed);
        self->setSelection(r);
    });
    setSelection({r.location + 1, 0});
}

// Goes through typing, so the break joins the undo step of the words around it.
void CCTextEditView::insertLineBreak()
{
    insertTyped(QString(QChar::LineSeparator));
}

// A separate undo step, unlike deleteRange, which may extend a run of deleting.
void CCTextEditView::deleteSelectedText()
{
    if (!mSelection.isEmpty())
        replaceCharacters(mSelection, QTextDocumentFragment());
}

void CCTextEditView::deleteBackward()
{
    // A whole grapheme cluster goes: an emoji with its modifier, a letter with its accents.
    if (!mSelection.isEmpty())
        deleteRange(mSelection);
    else if (mSelection.location > 0) {
        // For an emoji of two code units at 5, with the caret at 7, this gives 5 and so the range
        // {5, 2}. At the start of the text nothing is deleted.
        const int from = previousCharacterPosition(mSelection.location);
        deleteRange({from, mSelection.location - from});
    }
}

// At the end of a paragraph the next place lies behind the break, so the break is deleted and the
// following paragraph joins this one.
void CCTextEditView::deleteForward()
{
    if (!mSelection.isEmpty())
        deleteRange(mSelection);
    else if (mSelection.location < textLength())
        deleteRange({mSelection.location, nextCharacterPosition(mSelection.location) - mSelection.location});
}

void CCTextEditView::selectAll()
{
    setSelection({0, textLength()});
}

const char *CCTextEditView::mimeType()
{
    return "application/x-lumora-text";
}

// Offers the range in three forms: plain text, HTML and the engine's own coding, which paste and
// dropText try first. The caller takes over the object, which clipboard and drag in turn own. Null
// for an empty range.
QMimeData *CCTextEditView::mimeDataForRange(const CCTextRange &r) const
{
    QTextDocument *s = textStorage();
    if (!s || r.isEmpty())
        return nullptr;
    QTextDocument part;
    CCText::prepareStorage(&part);
    QTextCursor(&part).insertFragment(cursorFor(s, r).selection());
    auto *mime = new QMimeData;
    mime->setText(CCText::plainText(&part));
    mime->setHtml(part.toHtml());
    mime->setData(QString::fromLatin1(mimeType()), CCTextStorageCoding::encode(part));
    return mime;
}

// An empty selection leaves the clipboard as it is.
void CCTextEditView::copy()
{
    if (QMimeData *mime = mimeDataForRange(mSelection))
        QGuiApplication::clipboard()->setMimeData(mime);
}

// Copies first, because the deletion empties the selection. Without a selection both halves do
// nothing.
void CCTextEditView::cut()
{
    copy();
    deleteSelectedText();
}

// Replaces the selection with the clipboard's text. The own coding keeps styles; if it is missing
// or cannot be decoded, plain text goes in with the typing style.
void CCTextEditView::paste()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !textStorage())
        return;
    QTextDocument pasted;
    CCText::prepareStorage(&pasted);
    const QByteArray own = mime->data(QString::fromLatin1(mimeType()));
    if (own.isEmpty() || !CCTextStorageCoding::decode(own, &pasted)) {
        if (!mime->hasText())
            return;
        QTextCursor(&pasted).insertText(withoutLoneSurrogates(mime->text()), formatForTyping());
    }
    // Cleaned before preparePastedText and the insertion, so both work on valid UTF-16, whichever
    // form the text came in.
    removeLoneSurrogates(&pasted);
    preparePastedText(&pasted);
    replaceCharacters(mSelection, QTextDocumentFragment(&pasted));
}

void CCTextEditView::unmarkText()
{
    if (mMarkedText.isEmpty())
        return;
    // A copy, since the member is cleared before the insertion. A paint or listener set off by the
    // edit then does not find the same text both committed and still being composed.
    const QString text = mMarkedText;
    mMarkedText.clear();
    mPreeditAttributes.clear();
    insertTyped(text);
}

// ---------------------------------------------------------------------------------------------
// Drawing

QRectF CCTextEditView::caretRectFor(int index, bool upstream) const
{
    // In vertical text: a bar across the column.
    if (const VerticalLayout v = verticalLayout(); v.frame)
        return v.frame->caretRect(index, upstream).translated(v.offset);
    // The result is in points of the container. Without a layout it is a null rectangle, which the
    // callers take as nothing to draw.
    CCLayoutManager *lm = layoutManager();
    return lm && mContainer ? lm->caretRectForCharacterIndex(index, mContainer, upstream) : QRectF();
}

// The caret's place in points. In a text that is not empty a null result is passed on, so a box
// that does not show the caret draws none.
QRectF CCTextEditView::caretRect() const
{
    CCLayoutManager *lm = layoutManager();
    if (!lm || !mContainer)
        return {};
    const QRectF r = caretRectFor(mCaret, mUpstream);
    if (!r.isNull() || textLength() > 0 || verticalLayout().frame)
        return r;
    // An empty text: the caret stands at the start of the first line.
    const qreal h = lm->defaultLineHeightForFont(CCText::layoutFont(formatForTyping().font()));
    // No width but a height: QRectF counts as null just when both are zero, so this still passes
    // the isNull tests of the callers. 14 stands in if the font reports no height.
    return QRectF(mContainer->lineFragmentPadding(), 0, 0, h > 0 ? h : 14);
}

namespace {
// A caret that shows on any background: a dark line with a light edge.
void drawCaret(QPainter &p, const QRectF &c, const QPalette &pal)
{
    // The shape tells the orientation: wider than high means a bar across a vertical column. The
    // position is rounded down and the light edge lies one unit beside the dark line.
    QColor light = pal.color(QPalette::Base);
    light.setAlpha(200);
    if (c.width() > c.height()) {
        // Across a column of vertical text.
        const qreal y = std::floor(c.center().y());
        p.fillRect(QRectF(c.x(), y, c.width(), 1), pal.color(QPalette::Text));
        p.fillRect(QRectF(c.x(), y + 1, c.width(), 1), light);
        return;
    }
    const qreal x = std::floor(c.x());
    p.fillRect(QRectF(x, c.y(), 1, c.height()), pal.color(QPalette::Text));
    p.fillRect(QRectF(x + 1, c.y(), 1, c.height()), light);
}
} // namespace

// Paints from back to front: highlight, glyphs, then the composed text or the caret, and the drop
// mark on top. The painter is scaled once, so everything after that is in points.
void CCTextEditView::paintEvent(QPaintEvent *e)
{
    ++mPaintCount;
    CCLayoutManager *lm = layoutManager();
    if (!lm || !mContainer)
        return;
    QPainter p(this);
    p.scale(mViewScale, mViewScale);
    const VerticalLayout vertical = verticalLayout();
    if (vertical.frame) {
        paintVertical(p, vertical);
    } else {
        // A paint of the whole view shows every change so far.
        if (e->rect().contains(rect()))
            lm->takeChangedRect(mContainer);
        // Only the lines that meet the area being repainted.
        const QRectF exposed(QPointF(e->rect().topLeft()) / mViewScale, QSizeF(e->rect().size()) / mViewScale);
        // Neighbouring lines are included when their glyphs may reach into the exposed area, hence
        // the overhang. The range is half open: with first equal to last there is nothing to draw,
        // and last - 1 may be used as an index just when first is smaller.
        const auto [first, last] = lm->lineRangeForRect(exposed.adjusted(0, -kOverhang, 0, kOverhang), mContainer);
        const std::vector<CCLineFragment> &lines = lm->lineFragments();
        if (first < last) {
            const int from = lines[size_t(first)].characters.location;
            const CCTextRange range{from, lines[size_t(last - 1)].characters.end() - from};
            if (!range.intersected(mSelection).isEmpty()) {
                const QColor hl = palette().color(QPalette::Highlight);
                for (int i = first; i < last; ++i) {
                    const CCLineFragment &f = lines[size_t(i)];
                    const CCTextRange part = f.characters.intersected(mSelection);
                    if (part.isEmpty())
                        continue;
                    // Width from the glyphs, height from the line, so the highlights of successive
                    // lines join without gaps where fonts of different sizes meet.
                    QRectF r = lm->boundingRectForGlyphRange(part, mContainer);
                    r.setTop(f.rect.top());
                    r.setHeight(f.rect.height());
                    p.fillRect(r, hl);
                }
            }
            mLinesDrawn += lm->drawGlyphsForGlyphRange(&p, range, mContainer, QPointF(0, 0));
        }
    }
    // Composed text draws its own cursor, so the ordinary caret is left out meanwhile. It is also
    // left out over a selection and while a data field is highlighted.
    if (!mMarkedText.isEmpty()) {
        paintMarkedText(p);
    } else if (isCaretShown() && mSelection.isEmpty() && lm->getHighlightedDataField() == 0) {
        const QRectF c = caretRect();
        if (!c.isNull())
            drawCaret(p, c, palette());
    }
    // -1 stands for no drop under way; the mark is drawn in addition to the caret.
    if (mDropCaret >= 0) {
        const QRectF c = caretRectFor(mDropCaret);
        if (!c.isNull())
            drawCaret(p, c, palette());
    }
}

QList<QTextLayout::FormatRange> CCTextEditView::markedTextFormats() const
{
    // As the input method asks; a plain underline when it asks nothing.
    QList<QTextLayout::FormatRange> formats;
    const int n = int(mMarkedText.size());
    for (const QInputMethodEvent::Attribute &a : std::as_const(mPreeditAttributes)) {
        if (a.type != QInputMethodEvent::TextFormat)
            continue;
        QTextCharFormat f = qvariant_cast<QTextFormat>(a.value).toCharFormat();
        // Clamps what the input method asks to the text: start 2 and length 5 on 4 characters
        // gives 2 to 4. An empty range or an invalid format is skipped, and may leave the plain
        // underline below as the result.
        const int from = qBound(0, a.start, n), to = qBound(from, a.start + a.length, n);
        if (!f.isValid() || to == from)
            continue;
        formats.append({from, to - from, f});
    }
    if (formats.isEmpty()) {
        QTextCharFormat underline;
        underline.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        formats.append({0, n, underline});
    }
    return formats;
}

CCVerticalTextFrame::Frame CCTextEditView::markedTextColumn(const QRectF &caret) const
{
    // The uncommitted text set as vertical text of its own, in a column from the caret down.
    QTextDocument text;
    // A scratch document holds just the composed text, so its positions equal the indexes in
    // mMarkedText, and the formats and mPreeditCursor can be used without conversion.
    CCText::prepareStorage(&text);
    QTextCharFormat typing = formatForTyping();
    typing.setProperty(CCTextProperty::VerticalForms, true);
    QTextCursor c(&text);
    c.insertText(mMarkedText, typing);
    for (QTextLayout::FormatRange r : markedTextFormats()) {
        if (r.format.underlineStyle() != QTextCharFormat::NoUnderline)
            r.format.setFontUnderline(true); // the column draws one kind of underline
        c.setPosition(r.start);
        c.setPosition(r.start + r.length, QTextCursor::KeepAnchor);
        c.mergeCharFormat(r.format);
    }
    CCVerticalTextFrame layouter(&text);
    // Starts at the caret's middle and is far taller than a composition needs, so the text runs on
    // in one column instead of turning into a second.
    return layouter.frame(QRectF(caret.left(), caret.center().y(), caret.width(), 100000));
}

void CCTextEditView::paintMarkedText(QPainter &p)
{
    // Draws over the finished text without changing the document or its layout: the text behind
    // the caret is covered, not moved aside.
    CCLayoutManager *lm = layoutManager();
    const QRectF c = caretRect();
    if (c.isNull())
        return;
    // The uncommitted text stands at the caret in the typing style, underlined as the input
    // method asks, on the text's background.
    if (verticalLayout().frame) {
        const CCVerticalTextFrame::Frame column = markedTextColumn(c);
        // The predicate accepts every cell, so the background covers the whole composition before
        // its glyphs are drawn.
        for (const QRectF &r : column.cellRects([](const CCTextRange &) { return true; }))
            p.fillRect(r, palette().color(QPalette::Base));
        CCVerticalTextFrame::draw(&p, column, false);
        const QRectF cursor = column.caretRect(mPreeditCursor);
        if (mPreeditCursorVisible && hasFocus() && !cursor.isNull())
            drawCaret(p, cursor, palette());
        return;
    }
    // The line is given no width, so endLayout puts the composed text on it unwrapped.
    QTextLayout tl(mMarkedText, CCText::layoutFont(formatForTyping().font()));
    tl.setFormats(markedTextFormats());
    tl.beginLayout();
    QTextLine line = tl.createLine();
    line.setLeadingIncluded(true);
    tl.endLayout();
    // Puts the composed text on the baseline of the line around it, even if that line holds larger
    // letters. With the caret's top at 40, a baseline of 15 and an ascent of 11, drawing starts at
    // 44 and the letters stand on 55. Without a line the text's own ascent is used.
    const int l = lm->lineForInsertionPoint(mCaret);
    const qreal baseline = l >= 0 ? c.top() + lm->lineFragments()[size_t(l)].baseline : c.top() + line.ascent();
    const QPointF at(c.x(), baseline - line.ascent());
    // The two extra points leave room for the cursor behind the last letter.
    p.fillRect(QRectF(at.x(), c.top(), line.naturalTextWidth() + 2, c.height()), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));
    tl.draw(&p, at);
    if (mPreeditCursorVisible && hasFocus())
        drawCaret(p, QRectF(at.x() + line.cursorToX(mPreeditCursor), c.top(), 0, c.height()), palette());
}

void CCTextEditView::paintVertical(QPainter &p, const VerticalLayout &v)
{
    // The frame counts from its own origin. The offset is undone by restore, because the carets
    // drawn afterwards come from caretRectFor, which adds the offset itself.
    p.save();
    p.translate(v.offset);
    if (!mSelection.isEmpty()) {
        const CCTextRange selected = mSelection;
        const QColor hl = palette().color(QPalette::Highlight);
        // A cell is highlighted whole as soon as one of its characters is selected.
        for (const QRectF &r : v.frame->cellRects([&](const CCTextRange &c) { return !c.intersected(selected).isEmpty(); }))
            p.fillRect(r, hl);
    }
    CCLayoutManager *lm = layoutManager();
    CCVerticalTextFrame::drawWithHighlightedField(&p, *v.frame, textStorage(), lm ? lm->getHighlightedDataField() : 0);
    p.restore();
}

// The flash time covers a full on and off cycle, so the timer runs at half of it. Below 2 the half
// would be 0; the caret then stays lit, which is also how the platform asks for no blinking.
void CCTextEditView::restartBlink()
{
    mCaretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash >= 2 && hasFocus())
        mBlinkTimer.start(flash / 2, this);
    else
        mBlinkTimer.stop();
}

// ---------------------------------------------------------------------------------------------
// Moving the insertion point

int CCTextEditView::lineMove(int from, int lines, bool *upstream)
{
    *upstream = false;
    // Finds the place some lines below, or above for a negative count, as near as possible to the
    // goal. Without a laid-out line the edge of the paragraph serves instead. upstream tells the
    // caller that the place belongs to the end of the upper line, not to the start of the next.
    CCLayoutManager *lm = layoutManager();
    const bool fromUpstream = mUpstream && from == mCaret;
    const int l = lm ? lm->lineForInsertionPoint(from, fromUpstream) : -1;
    if (l < 0)
        return lines < 0 ? paragraphStart(from) : paragraphEnd(from);
    // Just the first of a series of moves sets the goal. Going down from x 120 through a line that
    // ends at 40 thus returns to 120 on the next longer line.
    if (qIsNaN(mGoalX))
        mGoalX = lm->insertionPointX(from, fromUpstream);
    const int count = int(lm->lineFragments().size());
    const int t = l + lines;
    if (t < 0)
        return 0;
    if (t >= count)
        return textLength();
    int to = lm->insertionPointForX(t, mGoalX);
    // The end of a wrapped line: after its last character, on this line (before a space it
    // broke at, which hangs).
    const CCLineFragment &f = lm->lineFragments()[size_t(t)];
    // One position can stand for both the end of this line and the start of the next. That is the
    // case when the next line starts where this one ends and belongs to the same paragraph.
    const int end = f.characters.end();
    const bool wrapped = t + 1 < count && lm->lineFragments()[size_t(t + 1)].characters.location == end
                         && lm->lineFragments()[size_t(t + 1)].block == f.block;
    // (Qt answers the place before the last character of a wrapped line for any x past it.)
    const int beforeEnd = wrapped ? previousCharacterPosition(end) : end;
    // Decides by the nearer side: with the place before the last character at x 90 and the line's
    // end at 100, a goal of 97 lies beyond the middle at 95 and means the end. The end is measured
    // upstream, as downstream it lies at the start of the next line.
    const bool pastEnd = wrapped
                         && (to >= end
                             || (to == beforeEnd && mGoalX > (lm->insertionPointX(beforeEnd) + lm->insertionPointX(end, true)) / 2));
    if (pastEnd) {
        const QString text = textStorage()->findBlock(end - 1).text();
        const int rel = end - 1 - paragraphStart(end - 1);
        if (rel >= 0 && rel < text.size() && text.at(rel).isSpace()) {
            to = end - 1;
        } else {
            to = end;
            *upstream = true;
        }
    }
    return to;
}

// Counts by the height of the caret's line and gives at least 1, so a page key moves even in a low
// box. 600 pixels at scale 2 are 300 points, or 21 lines of 14.
int CCTextEditView::linesPerPage()
{
    CCLayoutManager *lm = layoutManager();
    const int l = lm ? lm->lineForInsertionPoint(mCaret, mUpstream) : -1;
    const qreal h = l >= 0 ? lm->lineFragments()[size_t(l)].rect.height() : 0;
    return h > 0 ? qMax(1, int(height() / mViewScale / h)) : 1;
}

// The caret's upstream side applies just when asking about the caret itself; other positions are
// taken as standing on the lower line.
int CCTextEditView::lineStart(int from)
{
    CCLayoutManager *lm = layoutManager();
    const int l = lm ? lm->lineForInsertionPoint(from, mUpstream && from == mCaret) : -1;
    return l < 0 ? paragraphStart(from) : lm->lineFragments()[size_t(l)].characters.location;
}

int CCTextEditView::lineEnd(int from, bool *upstream)
{
    *upstream = false;
    CCLayoutManager *lm = layoutManager();
    const int l = lm ? lm->lineForInsertionPoint(from, mUpstream && from == mCaret) : -1;
    const int pe = paragraphEnd(from);
    if (l < 0)
        return pe;
    // A paragraph's last line may include its break, so the result is held to the paragraph's end.
    // The rest below concerns wrapped lines: for "hello world" broken after the space, the line
    // ends at 6, character 5 is a space, and 5 is returned.
    const int end = lm->lineFragments()[size_t(l)].characters.end();
    if (end > pe || end == textLength())
        return qMin(end, pe);
    // A wrapped line ends before the space it broke at (it hangs), else after its last
    // character: the insertion point stands there upstream, at the end of this line.
    const QString text = textStorage()->findBlock(from).text();
    const int rel = end - 1 - paragraphStart(from);
    if (rel >= 0 && rel < text.size() && text.at(rel).isSpace())
        return end - 1;
    *upstream = true;
    return end;
}

// Moves by one cluster as seen on the screen, which in mixed text can differ from the order in the
// document. The layout answers within a paragraph; the document's order takes over at its edges.
int CCTextEditView::visualMove(int from, bool left)
{
    QTextDocument *s = textStorage();
    if (!s)
        return from;
    CCLayoutManager *lm = layoutManager();
    const QTextBlock b = s->findBlock(from);
    const bool rtl = paragraphIsRightToLeft(b);
    // Qt steps through the places inside a cluster too: go on to the next whole one.
    int to = lm ? lm->visualNeighbour(from, left) : -1;
    // Goes on in the same direction until a whole cluster is reached. It stops when the layout has
    // no further place, and the guard bounds the loop should the layout go back and forth.
    for (int guard = 0; to >= 0 && to != from && snapped(to, false) != to && guard < 64; ++guard) {
        const int next = lm->visualNeighbour(to, left);
        if (next == to)
            break;
        to = next;
    }
    if (to >= 0 && to != from && snapped(to, false) == to)
        return to;
    // At the edge of its paragraph (or not laid out): on to the neighbouring paragraph.
    const bool forward = left == rtl;
    // Left leads backwards in a left-to-right paragraph and forwards in a right-to-left one, which
    // is what comparing left with rtl expresses.
    return forward ? nextCharacterPosition(from) : previousCharacterPosition(from);
}

// The way most moves reach setSelection. When extending it keeps the fixed end: with the anchor at
// 8 and a move to 3, {3, 5} is selected, the caret stands at 3 and the anchor stays at 8.
void CCTextEditView::moveCaret(int to, bool extend, bool keepGoalX, bool upstream)
{
    // Saved here because setSelection clears it; just moves along the goal ask for it back.
    const qreal goal = mGoalX;
    to = snapped(qBound(0, to, textLength()), false);
    if (extend) {
        const int anchor = mAnchor;
        setSelection({qMin(anchor, to), qAbs(to - anchor)}, upstream);
        mAnchor = anchor;
        mCaret = to;
    } else {
        setSelection({to, 0}, upstream);
    }
    mGoalX = keepGoalX ? goal : qQNaN();
}

// Columns follow one another from right to left, so left means the next column. In vertical text
// mGoalX holds a height, taken in view points and converted to the frame's by subtracting the
// offset.
int CCTextEditView::columnMove(int from, bool left, ColumnExit *exit)
{
    const VerticalLayout v = verticalLayout();
    if (!v.frame)
        return from;
    // Left and Right keep the height of the first of them.
    if (qIsNaN(mGoalX)) {
        const QRectF c = caretRectFor(from, mUpstream && from == mCaret);
        if (!c.isNull())
            mGoalX = c.center().y();
    }
    std::optional<qreal> height;
    if (!qIsNaN(mGoalX))
        height = mGoalX - v.offset.y();
    const int to = v.frame->movedCaret(from, left ? CCVerticalTextFrame::Move::Left : CCVerticalTextFrame::Move::Right, height);
    // An unchanged place means there is no further column, but just if the caret stands in this
    // frame at all; otherwise the box has nothing to say about its neighbours.
    if (to != from || !v.frame->lineForCaret(from))
        return to;
    // No further column this way in the box: on into the next or previous box of the chain.
    if (left && v.frame->visibleLength < textLength()) {
        // exit tells the caller that the move left the box. The scroll timer passes null and uses
        // just the place: visibleLength is the first position behind the text this box shows.
        if (exit)
            *exit = ColumnExit::IntoNext;
        return v.frame->visibleLength;
    }
    if (!left && v.frame->start > 0) {
        if (exit)
            *exit = ColumnExit::IntoPrevious;
        return previousCharacterPosition(v.frame->start);
    }
    return from;
}

// Completes a column move that came out of a neighbouring box: picks the first column when coming
// from the box before, the last when coming from the one after, and the place at the goal height
// in it. The goal must have been taken over first, else nothing happens.
void CCTextEditView::enterColumn(ColumnExit from, bool extend)
{
    const VerticalLayout v = verticalLayout();
    if (from == ColumnExit::None || !v.frame || v.frame->lines.isEmpty() || qIsNaN(mGoalX))
        return;
    const CCVerticalTextFrame::Line &line = from == ColumnExit::IntoNext ? v.frame->lines.first() : v.frame->lines.last();
    int to = v.frame->characterIndexAtPoint(QPointF(line.rect.center().x(), mGoalX - v.offset.y()));
    // The end of the box's last column shows in the next box: stay before it.
    if (from == ColumnExit::IntoPrevious && to >= v.frame->visibleLength && to < textLength() && !line.cells.isEmpty())
        to = line.cells.last().characters.location;
    // Keeps the goal height, so further Left or Right keys stay on it.
    moveCaret(to, extend, true);
}

bool CCTextEditView::handleVerticalKey(QKeyEvent *e)
{
    // Returns false for horizontal text, which leaves the key to the ordinary table of
    // handleStandardKey.
    const VerticalLayout v = verticalLayout();
    if (!v.frame)
        return false;
    using K = QKeySequence;
    using M = CCVerticalTextFrame::Move;
    // Cluster moves along the column, Column goes to the neighbouring one, ColumnEdge to its start
    // or end, and BoxEdge to the first or last place the box shows.
    enum class Step { Cluster, Column, ColumnEdge, BoxEdge };
    struct Key
    {
        K::StandardKey move, select;
        Step step;
        bool forward; // down the column, into the next column (on the left), to the end
    };
    // Arrow keys are bound by what they look like, not by their names: the key for the next line
    // moves down within the column, and the one for the previous character, Left, goes forward
    // into the next column.
    static const Key keys[] = {
        {K::MoveToNextLine, K::SelectNextLine, Step::Cluster, true},
        {K::MoveToPreviousLine, K::SelectPreviousLine, Step::Cluster, false},
        {K::MoveToPreviousChar, K::SelectPreviousChar, Step::Column, true},
        {K::MoveToNextChar, K::SelectNextChar, Step::Column, false},
        {K::MoveToEndOfLine, K::SelectEndOfLine, Step::ColumnEdge, true},
        {K::MoveToStartOfLine, K::SelectStartOfLine, Step::ColumnEdge, false},
        {K::MoveToNextPage, K::SelectNextPage, Step::BoxEdge, true},
        {K::MoveToPreviousPage, K::SelectPreviousPage, Step::BoxEdge, false},
    };
    const int caret = mCaret;
    for (const Key &k : keys) {
        const bool extend = e->matches(k.select);
        if (!extend && !e->matches(k.move))
            continue;
        int to = caret;
        bool upstream = false;
        switch (k.step) {
        case Step::Cluster:
            if (!extend && !mSelection.isEmpty()) {
                to = k.forward ? mSelection.end() : mSelection.location; // a selection collapses
                break;
            }
            // Up from the end of a column (upstream): onto its last cell.
            to = mUpstream && !k.forward ? previousCharacterPosition(caret) : v.frame->movedCaret(caret, k.forward ? M::Down : M::Up);
            // Stepping by one character leaves the frame's range, so the caret stands in text that
            // a neighbouring box shows.
            if (to == caret) // the box's first or last place: on into the neighbouring box
                to = k.forward ? nextCharacterPosition(caret) : previousCharacterPosition(caret);
            break;
        // Returns by itself, because this step keeps the goal while the others drop it. The exit
        // is noted with whether the selection was growing, so the move can be completed in the
        // next box.
        case Step::Column: {
            ColumnExit exit = ColumnExit::None;
            to = columnMove(caret, k.forward, &exit);
            moveCaret(to, extend, true);
            mColumnExit = exit;
            mColumnExitExtends = extend;
            return true;
        }
        case Step::ColumnEdge: {
            const CCVerticalTextFrame::Line *line = v.frame->lineForCaret(caret, mUpstream);
            if (!line) {
                to = k.forward ? paragraphEnd(caret) : paragraphStart(caret);
            } else if (!k.forward) {
                to = line->characters.location;
            } else {
                // A column the paragraph goes on from ends before a hanging space or a line
                // separator; after a character it ends after it, the caret standing upstream
                // at the column's end (the same place shows atop the next column).
                to = line->characters.end();
                // An end equal to the paragraph's end needs no adjustment; the caret can stand
                // there without showing atop another column.
                if (!line->cells.isEmpty() && paragraphEnd(to) != to) {
                    const QChar last = textStorage()->characterAt(line->cells.last().characters.location);
                    if (last.isSpace())
                        to = line->cells.last().characters.location;
                    else
                        upstream = true;
                }
            }
            break;
        }
        case Step::BoxEdge: {
            // A first press goes to the edge of the box. When the caret is there already, one more
            // character takes it into the neighbouring box.
            const int first = v.frame->start;
            const int last = v.frame->lines.isEmpty() ? first : v.frame->lines.last().characters.end();
            if (k.forward)
                to = caret < last ? last : nextCharacterPosition(caret);
            else
                to = caret > first ? first : previousCharacterPosition(caret);
            break;
        }
        }
        moveCaret(to, extend, false, upstream);
        return true;
    }
    return false;
}

// Maps a key through the platform's bindings to a move, a deletion or a command, and reports
// whether it was used. The groups are tried in order and the first match wins, with vertical text
// ahead of all.
bool CCTextEditView::handleStandardKey(QKeyEvent *e)
{
    if (handleVerticalKey(e))
        return true;
    using K = QKeySequence;
    const int caret = mCaret;
    const bool hasSelection = !mSelection.isEmpty();
    QTextDocument *s = textStorage();
    // The word keys are meant as right and left on the screen, so in a right-to-left paragraph the
    // two searches change places.
    const bool rtl = s && paragraphIsRightToLeft(s->findBlock(caret));
    bool upstream = false; // where the place a move finds stands (see lineEnd)
    struct Move
    {
        K::StandardKey move, select;
        std::function<int()> to;
        bool vertical;
    };
    // The targets are functions, so just the matching one runs. This matters because lineMove sets
    // mGoalX as a side effect.
    const Move moves[] = {
        {K::MoveToNextChar, K::SelectNextChar, [&] { return visualMove(caret, false); }, false},
        {K::MoveToPreviousChar, K::SelectPreviousChar, [&] { return visualMove(caret, true); }, false},
        {K::MoveToNextWord, K::SelectNextWord, [&] { return rtl ? previousWordPosition(caret) : nextWordPosition(caret); }, false},
        {K::MoveToPreviousWord, K::SelectPreviousWord, [&] { return rtl ? nextWordPosition(caret) : previousWordPosition(caret); }, false},
        {K::MoveToNextLine, K::SelectNextLine, [&] { return lineMove(caret, 1, &upstream); }, true},
        {K::MoveToPreviousLine, K::SelectPreviousLine, [&] { return lineMove(caret, -1, &upstream); }, true},
        {K::MoveToNextPage, K::SelectNextPage, [&] { return lineMove(caret, linesPerPage(), &upstream); }, true},
        {K::MoveToPreviousPage, K::SelectPreviousPage, [&] { return lineMove(caret, -linesPerPage(), &upstream); }, true},
        {K::MoveToStartOfLine, K::SelectStartOfLine, [&] { return lineStart(caret); }, false},
        {K::MoveToEndOfLine, K::SelectEndOfLine, [&] { return lineEnd(caret, &upstream); }, false},
        {K::MoveToStartOfBlock, K::SelectStartOfBlock, [&] { return paragraphStart(caret); }, false},
        {K::MoveToEndOfBlock, K::SelectEndOfBlock, [&] { return paragraphEnd(caret); }, false},
        {K::MoveToStartOfDocument, K::SelectStartOfDocument, [] { return 0; }, false},
        {K::MoveToEndOfDocument, K::SelectEndOfDocument, [&] { return textLength(); }, false},
    };
    for (const Move &m : moves) {
        const bool extend = e->matches(m.select);
        if (!extend && !e->matches(m.move))
            continue;
        // Without Shift a selection collapses to its side before the caret moves on.
        if (!extend && hasSelection && (m.move == K::MoveToNextChar || m.move == K::MoveToPreviousChar)) {
            // Right collapses to the end in left-to-right text and to the start in right-to-left
            // text; Left does the reverse.
            const bool toEnd = (m.move == K::MoveToNextChar) != rtl;
            moveCaret(toEnd ? mSelection.end() : mSelection.location, false);
            return true;
        }
        // Evaluated in a statement of its own: the function may set upstream, and as an argument
        // of the next call its order against reading upstream would not be fixed.
        const int to = m.to();
        moveCaret(to, extend, m.vertical, upstream);
        return true;
    }
    // Paragraph steps (Ctrl+Up, Ctrl+Down), as text fields of this desktop do.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods == Qt::ControlModifier && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        const bool up = e->key() == Qt::Key_Up;
        // From the edge of a paragraph the move goes on to the next one: with a paragraph starting
        // at 10 and the caret there, Up looks at 9 and finds the start of the paragraph before.
        int to = up ? paragraphStart(caret) : paragraphEnd(caret);
        if (to == caret)
            to = up ? paragraphStart(qMax(0, caret - 1)) : paragraphEnd(qMin(textLength(), caret + 1));
        moveCaret(to, e->modifiers() & Qt::ShiftModifier);
        return true;
    }

    // With a selection each of the word and line deletions removes just that. Otherwise the range
    // between caret and target goes, in whichever direction the target lies.
    auto deleteTo = [&](int to) {
        if (hasSelection)
            deleteRange(mSelection);
        else if (to != caret)
            deleteRange({qMin(to, caret), qAbs(to - caret)});
    };
    if (e->matches(K::DeleteStartOfWord)) {
        deleteTo(previousWordPosition(caret));
    } else if (e->matches(K::DeleteEndOfWord)) {
        deleteTo(nextWordPosition(caret));
    } else if (e->matches(K::DeleteEndOfLine)) {
        deleteTo(paragraphEnd(caret));
    } else if (e->matches(K::DeleteCompleteLine)) {
        // Empties the paragraph around the caret but keeps its break, whatever is selected. An
        // already empty paragraph gives an empty range, which deleteRange ignores.
        const int from = paragraphStart(caret), to = paragraphEnd(caret);
        deleteRange({from, to - from});
    } else if (e->matches(K::Backspace) || (e->key() == Qt::Key_Backspace && !(mods & ~Qt::ShiftModifier))) {
        deleteBackward();
    } else if (e->matches(K::Delete)) {
        deleteForward();
    } else if (e->matches(K::SelectAll)) {
        selectAll();
    } else if (e->matches(K::Deselect)) {
        moveCaret(caret, false);
    } else if (e->matches(K::Copy)) {
        copy();
    } else if (e->matches(K::Cut)) {
        endRun();
        cut();
    } else if (e->matches(K::Paste)) {
        endRun();
        paste();
    } else if (e->matches(K::Undo)) {
        // The run is closed before the undo, so letters typed afterwards cannot grow the record of
        // a step that has just been taken back.
        endRun();
        undoManagerForEdits()->undo();
    } else if (e->matches(K::Redo)) {
        endRun();
        undoManagerForEdits()->redo();
    } else if (e->matches(K::InsertLineSeparator)) {
        insertLineBreak();
    } else if (e->matches(K::InsertParagraphSeparator)) {
        insertParagraphBreak();
    } else {
        return false;
    }
    return true;
}

// Tries the keys in order: those that leave the editor, the standard bindings, Return and Tab,
// then printable text. False hands the key on.
bool CCTextEditView::interpretKey(QKeyEvent *e)
{
    // Ctrl+Return and Escape end editing in place: they go on to the view the editor sits in.
    const Qt::KeyboardModifiers held = e->modifiers() & ~Qt::KeypadModifier;
    if (((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (held & Qt::ControlModifier))
        || (e->key() == Qt::Key_Escape && held == Qt::NoModifier))
        return false;
    if (handleStandardKey(e))
        return true;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (e->modifiers() & Qt::ShiftModifier)
            insertLineBreak();
        else
            insertParagraphBreak();
        return true;
    case Qt::Key_Tab:
        insertTyped(QStringLiteral("\t"));
        return true;
    default:
        break;
    }
    // Judges the first whole code point, since half of a surrogate pair does not count as
    // printable and an emoji would be refused. Alt is not excluded, which lets characters typed
    // with AltGr through.
    const QString text = withoutLoneSurrogates(e->text());
    if (!text.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && QChar::isPrint(text.toUcs4().value(0))) {
        insertTyped(text);
        return true;
    }
    return false;
}

namespace {

// The keys an editor of text takes for itself even where the window has a shortcut on them (a
// menu's Backspace deletes objects, its Ctrl+A selects every object): typing, and the standard
// editing, moving and selecting keys.
bool isEditingKey(const QKeyEvent *e)
{
    // A key that is not matched here goes to a window shortcut first, if there is one. A binding
    // added to handleStandardKey therefore belongs in this list too when it has to win over
    // shortcuts.
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
        QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
        QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar, QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord, QKeySequence::MoveToNextLine, QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToStartOfLine, QKeySequence::MoveToEndOfLine, QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfBlock, QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::MoveToNextPage, QKeySequence::MoveToPreviousPage, QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar, QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
        QKeySequence::SelectNextLine, QKeySequence::SelectPreviousLine, QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine, QKeySequence::SelectStartOfBlock, QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument, QKeySequence::InsertParagraphSeparator,
        QKeySequence::InsertLineSeparator};
    for (QKeySequence::StandardKey key : editing)
        if (e->matches(key))
            return true;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Tab)
        return true;
    // Plain typing (with Shift or AltGr, not with Ctrl or Meta).
    const Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::MetaModifier;
    return !e->text().isEmpty() && e->text().at(0).isPrint() && !(e->modifiers() & commandKeys);
}

} // namespace

bool CCTextEditView::event(QEvent *e)
{
    // Accepting this event makes Qt deliver the key as an ordinary key press instead of triggering
    // the shortcut.
    if (e->type() == QEvent::ShortcutOverride && isEditingKey(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void CCTextEditView::keyPressEvent(QKeyEvent *e)
{
    const CCTextRange before = mSelection;
    // Cleared before each key, so the exit of an earlier column move is not carried out again.
    mColumnExit = ColumnExit::None;
    if (!interpretKey(e)) {
        // The base class ignores the key, which lets it travel on to the parent widget.
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    didInterpretKey(before);
}

// ---------------------------------------------------------------------------------------------
// Mouse

int CCTextEditView::hitTest(const QPointF &viewPos) const
{
    // Converts pixels to points, and for vertical text on to the frame's own origin. Without a
    // layout the answer is -1, which callers take as no hit.
    const QPointF pos = viewPos / mViewScale;
    if (const VerticalLayout v = verticalLayout(); v.frame)
        return v.frame->characterIndexAtPoint(pos - v.offset);
    CCLayoutManager *lm = layoutManager();
    return lm ? lm->characterIndexForPoint(pos, mContainer) : -1;
}

// Selects the character place, word or paragraph at an index and remembers both unit and range,
// from which extendByUnit goes on while the button is held.
void CCTextEditView::selectUnitAt(int index, Unit unit)
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    mSelectUnit = unit;
    if (unit == Unit::Paragraph) {
        mUnitAnchor = {paragraphStart(index), paragraphEnd(index) - paragraphStart(index)};
    } else if (unit == Unit::Word) {
        // The same words as the word moves find.
        const QTextBlock b = s->findBlock(index);
        // Words are searched relative to the paragraph: index 23 in a paragraph starting at 20 is
        // asked as 3, and an answer of {2, 4} becomes {22, 4}.
        const CCTextRange word = CCTextWords::wordAt(b.text(), index - b.position());
        mUnitAnchor = {b.position() + word.location, word.length};
    } else {
        mUnitAnchor = {index, 0};
    }
    setSelection(mUnitAnchor);
}

// Grows the selection in the unit of the first click, so a drag after a double click takes in
// whole words. The unit where the click began stays selected on either side.
void CCTextEditView::extendByUnit(int index)
{
    if (mSelectUnit == Unit::Character) {
        moveCaret(index, true);
        return;
    }
    // Saved because selectUnitAt, used here to find the unit under the pointer, overwrites the
    // anchor.
    const CCTextRange anchor = mUnitAnchor;
    const Unit unit = mSelectUnit;
    selectUnitAt(index, unit);
    const CCTextRange here = mSelection;
    // With {10, 4} clicked first and the pointer over {2, 5}, the selection runs from 2 to 14.
    const int from = qMin(anchor.location, here.location), to = qMax(anchor.end(), here.end());
    mUnitAnchor = anchor;
    setSelection({from, to - from});
    // The caret belongs on the pointer's side: in that example it stands at 2 and the anchor at
    // 14, while setSelection had put them the other way round.
    mCaret = here.location < anchor.location ? from : to;
    mAnchor = here.location < anchor.location ? to : from;
}

void CCTextEditView::mousePressEvent(QMouseEvent *e)
{
    endRun();
    setFocus(Qt::MouseFocusReason);
    if (!layoutManager() || e->button() != Qt::LeftButton)
        return;
    const int i = hitTest(e->position());
    if (i < 0)
        return;
    mMousePos = mPressPos = e->position();
    mGoalX = qQNaN();
    // A third click soon after a double click selects the paragraph.
    const bool triple = mDoubleClickTime.isValid() && mDoubleClickTime.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()
                        && (e->position() - mDoubleClickPos).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    // Used up by this press, so a fourth click starts afresh with a single click.
    mDoubleClickTime.invalidate();
    mSelecting = true;
    if (triple) {
        selectUnitAt(i, Unit::Paragraph);
    } else if (e->modifiers() & Qt::ShiftModifier) {
        extendByUnit(i);
    } else if (!mSelection.isEmpty() && i >= mSelection.location && i <= mSelection.end() && mSelection.contains(qMax(mSelection.location, i - 0))
               && !(e->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier))) {
        // A press in the selection may start dragging it.
        mDragCandidate = true;
        // Dragging text and growing a selection exclude each other. Whether the press becomes a
        // drag is settled by the next moves, or by the release.
        mSelecting = false;
    } else {
        selectUnitAt(i, Unit::Character);
    }
}

void CCTextEditView::mouseDoubleClickEvent(QMouseEvent *e)
{
    endRun();
    if (e->button() != Qt::LeftButton)
        return;
    const int i = hitTest(e->position());
    if (i < 0)
        return;
    mDragCandidate = false;
    mSelecting = true;
    selectUnitAt(i, Unit::Word);
    // Time and place let the following press recognise a triple click, which Qt does not report as
    // an event of its own.
    mDoubleClickTime.start();
    mDoubleClickPos = e->position();
}

void CCTextEditView::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    mMousePos = e->position();
    if (mDragCandidate) {
        if ((e->position() - mPressPos).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
            // Cleared before startDrag, which does not return until the drag is over.
            mDragCandidate = false;
            startDrag();
        }
        return;
    }
    if (!mSelecting)
        return;
    const int i = hitTest(e->position());
    if (i >= 0)
        extendByUnit(i);
    // Beyond the top or bottom of the box the selection goes on growing line by line (beyond
    // the left or right side column by column in vertical text).
    const bool beyond = verticalLayout().frame ? e->position().x() < 0 || e->position().x() > width()
                                               : e->position().y() < 0 || e->position().y() > height();
    // The timer goes on while the pointer rests outside, when no more move events arrive; it works
    // from mMousePos.
    if (beyond)
        mScrollTimer.start(50, this);
    else
        mScrollTimer.stop();
}

void CCTextEditView::mouseReleaseEvent(QMouseEvent *e)
{
    mScrollTimer.stop();
    if (mDragCandidate && e->button() == Qt::LeftButton) {
        // A click into the selection without dragging places the insertion point.
        mDragCandidate = false;
        const int i = hitTest(e->position());
        if (i >= 0)
            selectUnitAt(i, Unit::Character);
    }
    mSelecting = false;
}

void CCTextEditView::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == mBlinkTimer.timerId()) {
        // The blink toggles visibility and repaints just the caret's place with a small margin.
        // Once focus is lost the caret is switched off and the timer stops.
        mCaretShown = !mCaretShown;
        if (!hasFocus()) {
            mCaretShown = false;
            mBlinkTimer.stop();
        }
        update(toView(caretRect()).adjusted(-2, -2, 2, 2).toAlignedRect());
        return;
    }
    if (e->timerId() == mScrollTimer.timerId()) {
        if (!mSelecting) {
            mScrollTimer.stop();
            return;
        }
        const bool vertical = verticalLayout().frame;
        // Gives the step as a line count. In vertical text the left side means +1, the next
        // column, which becomes left for columnMove.
        const int lines = vertical ? (mMousePos.x() < 0 ? 1 : mMousePos.x() > width() ? -1 : 0)
                                   : (mMousePos.y() < 0 ? -1 : mMousePos.y() > height() ? 1 : 0);
        if (lines == 0) {
            mScrollTimer.stop();
            return;
        }
        const int anchor = mAnchor;
        bool upstream = false;
        const int to = snapped(vertical ? columnMove(mCaret, lines > 0, nullptr) : lineMove(mCaret, lines, &upstream), false);
        // Taken after the move, which may just have set the goal, and before setSelection clears
        // it. Each tick then keeps the same column of the pointer's path.
        const qreal goal = mGoalX;
        setSelection({qMin(anchor, to), qAbs(to - anchor)});
        mAnchor = anchor;
        mCaret = to;
        mGoalX = goal;
        // The window's scroll area follows the pointer.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            // Takes the nearest scroll area whose content holds this view, and translates the
            // pointer into that content's coordinates.
            if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(this)) {
                const QPoint p = mapTo(area->widget(), mMousePos.toPoint());
                area->ensureVisible(p.x(), p.y(), 0, 20);
                break;
            }
        }
        return;
    }
    QWidget::timerEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Dragging text

void CCTextEditView::setDragRunner(DragRunner runner)
{
    // Replaces the way drags are run, for all views; an empty runner returns to QDrag's own.
    dragRunner() = std::move(runner);
}

// Runs a drag of the selection to its end and removes the source text if it was moved away.
void CCTextEditView::startDrag()
{
    QMimeData *mime = mimeDataForRange(mSelection);
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    DragState &d = currentDrag();
    // Filled before the drag starts, because the drop arrives while it is still running and
    // dropText reads the state.
    d = {this, mSelection, false};
    const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
    const Qt::DropAction done = dragRunner() ? dragRunner()(drag, actions) : drag->exec(actions, Qt::MoveAction);
    // Copied out and cleared at once, so the edit below already runs with no drag under way.
    const bool handled = d.handled;
    const CCTextRange range = d.range;
    d = {};
    // Moved into another program: the text leaves this one.
    if (done == Qt::MoveAction && !handled && textStorage()) {
        replaceCharacters(range, QTextDocumentFragment(), FTLocalizedString(QStringLiteral("Drag"), QStringLiteral("cc")));
    }
    // A runner has to be done with the QDrag when it returns, as it is deleted right then; after a
    // real drag it goes with the event loop.
    if (!dragRunner())
        drag->deleteLater();
    else
        delete drag;
}

bool CCTextEditView::canDecode(const QMimeData *mime) const
{
    // URLs count as well, since dropText turns them into text.
    return mime && textStorage() && (mime->hasFormat(QString::fromLatin1(mimeType())) || mime->hasText() || mime->hasUrls());
}

void CCTextEditView::dragEnterEvent(QDragEnterEvent *e)
{
    if (!canDecode(e->mimeData())) {
        e->ignore();
        return;
    }
    // Entering accepts what was proposed, then dragMoveEvent settles the actual action and the
    // mark.
    e->acceptProposedAction();
    dragMoveEvent(e);
}

void CCTextEditView::dragMoveEvent(QDragMoveEvent *e)
{
    if (!canDecode(e->mimeData())) {
        e->ignore();
        return;
    }
    const DragState &d = currentDrag();
    // Compares texts, not views: a drag from one box of a chain into another is a move within the
    // same text. Alt asks for a copy.
    const bool internal = d.source && d.source->textStorage() == textStorage();
    e->setDropAction(internal && !(e->modifiers() & Qt::AltModifier) ? Qt::MoveAction : Qt::CopyAction);
    e->accept();
    const int at = hitTest(e->position());
    // Repaints just when the mark changes place, as move events arrive far more often than that.
    if (at != mDropCaret) {
        mDropCaret = at;
        update();
    }
}

void CCTextEditView::dragLeaveEvent(QDragLeaveEvent *)
{
    mDropCaret = -1;
    update();
}

void CCTextEditView::dropEvent(QDropEvent *e)
{
    mDropCaret = -1;
    update();
    const int at = hitTest(e->position());
    if (!canDecode(e->mimeData()) || at < 0) {
        e->ignore();
        return;
    }
    DragState &d = currentDrag();
    const bool internal = d.source && d.source->textStorage() == textStorage();
    const bool move = internal && !(e->modifiers() & Qt::AltModifier);
    // The action set here is what the source's drag returns with, so startDrag learns from it
    // whether the text was moved.
    e->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
    e->accept();
    setFocus(Qt::OtherFocusReason);
    dropText(e->mimeData(), at, move);
}

// Inserts the dropped text at a place and, for a move, removes the source in the same undo group,
// leaving the new text selected.
void CCTextEditView::dropText(const QMimeData *mime, int at, bool move)
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    QTextDocument dropped;
    CCText::prepareStorage(&dropped);
    const QByteArray own = mime->data(QString::fromLatin1(mimeType()));
    if (own.isEmpty() || !CCTextStorageCoding::decode(own, &dropped)) {
        QString text = mime->text();
        // Without any text the URLs stand in, one to a line, local files as paths.
        if (text.isEmpty() && mime->hasUrls()) {
            QStringList names;
            for (const QUrl &u : mime->urls())
                names << (u.isLocalFile() ? u.toLocalFile() : u.toString());
            text = names.join(u'\n');
        }
        if (text.isEmpty())
            return;
        // Puts the insertion point at the drop first, because formatForTyping reads the style
        // there.
        setSelection({at, 0});
        QTextCursor(&dropped).insertText(withoutLoneSurrogates(text).replace(u'\n', QChar::LineSeparator), formatForTyping());
    }
    DragState &d = currentDrag();
    CCTextRange source = d.range;
    // Marked as handled although nothing changes, otherwise startDrag would delete the text it
    // still finds selected.
    if (move && at >= source.location && at <= source.end()) {
        d.handled = true; // dropped onto itself
        setSelection(source);
        return;
    }
    at = snapped(qBound(0, at, textLength()), false);
    removeLoneSurrogates(&dropped);
    preparePastedText(&dropped);
    UndoManager *undo = undoManagerForEdits();
    // Insertion and removal form one group, so a single undo puts the text back where it was.
    undo->beginUndoGrouping();
    const int before = textLength();
    replaceCharacters({at, 0}, QTextDocumentFragment(&dropped));
    const int inserted = textLength() - before;
    if (move) {
        // Each edit shifts what lies behind it. Moving {10, 4} to 2 puts the source at 14 after
        // the insertion, and {2, 4} is selected. Moving it to 20 leaves the source at 10, and its
        // removal brings the target back to 16.
        if (at < source.location)
            source.location += inserted;
        replaceCharacters(source, QTextDocumentFragment());
        if (at > source.location)
            at -= source.length;
        d.handled = true;
    }
    undo->setActionName(FTLocalizedString(QStringLiteral("Drag"), QStringLiteral("cc")));
    undo->endUndoGrouping();
    setSelection({at, inserted});
}

// ---------------------------------------------------------------------------------------------
// Input methods

void CCTextEditView::inputMethodEvent(QInputMethodEvent *e)
{
    // The commit is carried out before the new composition is stored, as one event can carry both.
    // The old composition is dropped first, since the committed text takes its place.
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        mMarkedText.clear();
        // The input method may replace characters around the caret (composed or corrected
        // letters): the commit takes their place.
        if (e->replacementLength() > 0 && mSelection.isEmpty()) {
            // The input method counts from the caret: at 8, a start of -2 and a length of 2 select
            // {6, 2}. The bounds keep a request that reaches beyond the text inside it.
            const int n = textLength();
            const int from = qBound(0, mSelection.location + e->replacementStart(), n);
            const int to = qBound(from, mSelection.location + e->replacementStart() + e->replacementLength(), n);
            // This selection merely prepares the edit, so it does not end the run; edit() decides
            // whether the change joins it.
            mKeepRun = true;
            setSelection({from, to - from});
            mKeepRun = false;
        }
        // A replacement without new text is a plain deletion.
        if (e->commitString().isEmpty())
            deleteRange(mSelection);
        else
            insertTyped(e->commitString());
    }
    mMarkedText = withoutLoneSurrogates(e->preeditString());
    mPreeditAttributes = e->attributes();
    // By default the cursor stands visibly behind the composition. An attribute of type Cursor can
    // place it elsewhere, and its length of 0 hides it.
    mPreeditCursor = int(mMarkedText.size());
    mPreeditCursorVisible = true;
    for (const QInputMethodEvent::Attribute &a : e->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            mPreeditCursor = qBound(0, a.start, int(mMarkedText.size()));
            mPreeditCursorVisible = a.length != 0;
        }
    }
    update();
    mSelectionArea = selectionArea();
    e->accept();
}

QVariant CCTextEditView::inputMethodQuery(Qt::InputMethodQuery q) const
{
    QTextDocument *s = textStorage();
    // Surrounding text and positions are given for the caret's paragraph, not for the whole text:
    // a caret at 25 in a paragraph starting at 20 is reported as 5.
    const QTextBlock b = s ? s->findBlock(mCaret) : QTextBlock();
    const int base = b.isValid() ? b.position() : 0;
    const QString paragraph = b.isValid() ? b.text() : QString();
    switch (q) {
    case Qt::ImCursorRectangle: {
        QRectF c = caretRect();
        if (!mMarkedText.isEmpty() && !c.isNull() && verticalLayout().frame) {
            // At the composing cursor, down the column.
            const QRectF cursor = markedTextColumn(c).caretRect(mPreeditCursor);
            if (!cursor.isNull())
                c = cursor;
        } else if (!mMarkedText.isEmpty() && !c.isNull()) {
            QTextLayout tl(mMarkedText, CCText::layoutFont(formatForTyping().font()));
            tl.beginLayout();
            const QTextLine line = tl.createLine();
            tl.endLayout();
            // Moves the rectangle along the composition, so a candidate window follows the cursor
            // inside it instead of staying at the caret.
            c.translate(line.cursorToX(mPreeditCursor), 0);
        }
        return toView(c).toAlignedRect();
    }
    case Qt::ImAnchorRectangle:
        return caretRectFor(mAnchor).toAlignedRect();
    case Qt::ImFont:
        return CCText::layoutFont(formatForTyping().font());
    case Qt::ImCursorPosition:
        return mCaret - base;
    case Qt::ImAnchorPosition:
        // The anchor may lie in another paragraph; it is then reported at the near edge of this
        // one.
        return qBound(0, mAnchor - base, int(paragraph.size()));
    case Qt::ImSurroundingText:
        return paragraph;
    case Qt::ImCurrentSelection:
        return CCText::plainText(s).mid(mSelection.location, mSelection.length);
    case Qt::ImTextBeforeCursor:
        return paragraph.left(mCaret - base);
    case Qt::ImTextAfterCursor:
        return paragraph.mid(mCaret - base);
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImEnabled:
        return true;
    default:
        return QWidget::inputMethodQuery(q);
    }
}

void CCTextEditView::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // Starts after the base class has run; the timer needs the focus to start.
    restartBlink();
    updateSelectionArea(true); // the caret shows
}

void CCTextEditView::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    mBlinkTimer.stop();
    mCaretShown = false;
    updateSelectionArea(true);
}

// ---------------------------------------------------------------------------------------------
// In place in the document view

void CCTextEditView::placeAt(const QRectF &r)
{
    // Kept in the coordinates it came in, so that enterDocumentView can place the view again once
    // it has its new parent.
    mFrame = r;
    CCTextEditingHost *host = CCTextEditingHost::front();
    // The conversion applies just while the view sits in the host's document view. Elsewhere the
    // rectangle is taken as it is, at scale 1.
    const bool inView = host && parentWidget() && parentWidget() == host->docView();
    const QRectF placed = inView ? host->viewRectForPageRect(r) : r;
    // The text is drawn at the view's zoom: the placed frame's width over the text's.
    const qreal scale = inView && r.width() > 0 ? placed.width() / r.width() : 1;
    if (scale != mViewScale) {
        // Hit testing and layout divide by the scale, so a value that is not positive is replaced
        // by 1.
        mViewScale = scale > 0 ? scale : 1;
        update();
    }
    setGeometry(placed.toAlignedRect());
}

void CCTextEditView::enterDocumentView()
{
    CCTextEditingHost *host = CCTextEditingHost::front();
    if (auto *canvas = host ? qobject_cast<QWidget *>(host->docView()) : nullptr) {
        // The parent has to be set before placeAt, which checks it to choose the scale. Qt hides a
        // widget that gets a new parent, hence the show() further down.
        setParent(canvas);
        placeAt(mFrame);
    }
    // From here on the edits go into the host's undo history, among its other steps.
    if (host && host->undoManager())
        setUndoManager(host->undoManager());
    // Continuous spelling as the user left it.
    if (CAEnvironment *env = CAEnvironment::sharedEnvironment())
        mContinuousSpelling = env->checkSpellingAsYouTypeOnDefault();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void CCTextEditView::leaveDocumentView()
{
    // The setting is written back just if the view is showing, and so before hide(). A second call
    // finds it hidden and leaves the stored value alone, although the flag has been reset by then.
    if (CAEnvironment *env = CAEnvironment::sharedEnvironment(); env && isVisible())
        env->setCheckSpellingAsYouTypeOnDefault(mContinuousSpelling);
    mContinuousSpelling = false;
    // Given to the parent before hiding, as Qt would otherwise pick the next widget in the focus
    // chain.
    if (QWidget *p = parentWidget())
        p->setFocus(Qt::OtherFocusReason);
    hide();
}

void CCTextEditView::toggleSpellingPreference()
{
    // The stored default changes at once here, while leaveDocumentView stores the view's own flag
    // when editing ends.
    mContinuousSpelling = !mContinuousSpelling;
    if (CAEnvironment *env = CAEnvironment::sharedEnvironment())
        env->setCheckSpellingAsYouTypeOnDefault(!env->checkSpellingAsYouTypeOnDefault());
}
