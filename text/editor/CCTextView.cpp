/*
 * Extends the base text view with what a text box in a chain needs: commands that act on a
 * highlighted data field or else on the selection, keys that carry the insertion point into a
 * neighbouring box, spelling marks and ruler markers. The formatting commands clone the storage,
 * change the clone and pass it to setContents, so a command reaches the text as one replacement.
 * Because setSelection clears the highlighted field, a command that wants to keep the field reads
 * it first and sets it again at the very end. A table from container to view, filled by
 * attachToContainer, lets one view find the view of the next box.
 */
#include "text/editor/CCTextView.h"

#include "text/editor/CCFieldEditor.h"

#include "foundation/CAEnvironment.h"
#include "platform/UndoManager.h"

#include "text/CCLayoutManager.h"
#include "text/CCSpellChecker.h"
#include "text/CCTextEditingHost.h"
#include "text/CCTextExtContainer.h"
#include "text/CCTextList.h"
#include "text/CCTextRuns_p.h"
#include "text/CDDText.h"
#include "text/CDDTextBlock.h"

#include "foundation/FTBundle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>

namespace {
// Maps a container to the view attached to it. The pointers are not owned, so attachToContainer
// and the destructor have to take out entries before they go stale.
QHash<const CCTextContainer *, CCTextView *> &registry()
{
    static QHash<const CCTextContainer *, CCTextView *> r;
    return r;
}

// Empty until setOtherColorWellActiveQuery is called. Callers test it before calling it, as
// calling an empty std::function throws.
std::function<bool()> &otherColorWellActive()
{
    static std::function<bool()> q;
    return q;
}

QString cc(const char *key)
{
    return FTLocalizedString(QString::fromLatin1(key), QStringLiteral("cc"));
}

// The extent of the characters around `at` inside its paragraph that carry the same value of
// `property` (a list marker, an anchored run).
CCTextRange propertyRun(const QTextDocument *s, int at, int property)
{
    // Callers check first that the character at `at` carries the property: without it the value is
    // an invalid QVariant, and the run found would be that of the characters lacking it.
    const QTextBlock b = s->findBlock(at);
    const QVariant v = CCTextRuns::charFormatAt(s, at).property(property);
    int from = at, to = at + 1;
    // A block's length counts its paragraph separator, so `end` stops before it: a block at 10
    // with length 6 gives 15, and the run can grow over characters 10 to 14.
    const int start = b.position(), end = b.position() + b.length() - 1;
    while (from > start && CCTextRuns::charFormatAt(s, from - 1).property(property) == v)
        --from;
    while (to < end && CCTextRuns::charFormatAt(s, to).property(property) == v)
        ++to;
    return {from, to - from};
}
} // namespace

CCTextView::CCTextView(CDDTextBlock *block) : mBlock(block)
{
    hide();
}

// The registry entry is removed only while it still names this view, since another view may have
// been attached to the same container in the meantime.
CCTextView::~CCTextView()
{
    if (mBlock)
        mBlock->editorWillGo(this);
    if (mExtContainer && registry().value(mExtContainer) == this)
        registry().remove(mExtContainer);
}

// The two makers differ in ownership: a text block receives a new view that it holds through the
// unique_ptr, while simple texts all get the one shared field editor as a plain pointer.
void CCTextView::install()
{
    CCTextBlockEditor::setFactory([](CDDTextBlock *b) { return std::make_unique<CCTextView>(b); });
    // Simple texts edit in the shared field editor.
    CCFieldEditorSession::setMaker([]() -> CCFieldEditorSession * { return CCFieldEditor::sharedEditor(); });
}

// Answers null for a container that no view is attached to.
CCTextView *CCTextView::viewForContainer(const CCTextContainer *c)
{
    return registry().value(c);
}

void CCTextView::setOtherColorWellActiveQuery(std::function<bool()> q)
{
    otherColorWellActive() = std::move(q);
}

bool CCTextView::isOtherColorWellActive()
{
    return otherColorWellActive() && otherColorWellActive()();
}

// The character part is what typed text would take; the paragraph part comes from the paragraph
// where the selection starts. Without a storage the paragraph part keeps its defaults.
CCTextAttributes CCTextView::typingAttributes() const
{
    CCTextAttributes a;
    a.character = formatForTyping();
    if (QTextDocument *s = textStorage())
        a.paragraph = CCTextRuns::blockFormatAt(s, selection().location);
    return a;
}

void CCTextView::setFrame(const QRectF &r)
{
    // Vertical text fills the whole box: the inset does not apply to it.
    CCTextContainerOwner *o = mBlock ? mBlock->textContainer()->owner() : nullptr;
    if (o && mBlock->verticalFrame())
        placeAt(QRectF(o->GetOriginX(), o->GetOriginY(), o->GetSizeX(), o->GetSizeY()));
    else
        placeAt(r);
}

CCTextEditView::VerticalLayout CCTextView::verticalLayout() const
{
    // The block's vertical frame describes the block's own container, so it is used only while
    // this view is attached to that container; otherwise the text counts as horizontal.
    if (!mBlock || !mExtContainer || mBlock->textContainer() != mExtContainer)
        return {};
    // The frame is in document coordinates; the view stands at mFrame in the document view.
    return {mBlock->verticalFrame(), -mFrame.topLeft()};
}

CCTextRange CCTextView::shownRange() const
{
    // The block knows the range of its own container, vertical text included; for another
    // container the layout manager is asked. Without a layout manager or container the range is
    // empty.
    if (mBlock && mBlock->textContainer() == mExtContainer)
        return mBlock->characterRange();
    CCLayoutManager *lm = layoutManager();
    return lm && mExtContainer ? lm->characterRangeForTextContainer(mExtContainer) : CCTextRange();
}

// The end of a vertical box can be computed only from its start, so the chain is walked from the
// first box. Ranges are half open: with boxes ending at 40 and 90, index 40 belongs to the second
// box. An index at or after the last end gives null.
CCTextContainer *CCTextView::verticalContainerShowing(int index) const
{
    CCLayoutManager *lm = layoutManager();
    if (!lm)
        return nullptr;
    // Each box starts where the one before it ended.
    int start = 0;
    for (CCTextContainer *c : lm->textContainers()) {
        auto *ext = dynamic_cast<CCTextExtContainer *>(c);
        const int end = ext && ext->showsVerticalText() ? ext->verticalTextEnd(start) : lm->characterRangeForTextContainer(c).end();
        if (index >= start && index < end)
            return c;
        start = end;
    }
    return nullptr;
}

void CCTextView::attachToContainer(CCTextExtContainer *c)
{
    // The old entry must go before mExtContainer changes, as it is the key to find it by.
    // Inserting replaces the entry of a view that was attached to `c` before.
    if (mExtContainer && registry().value(mExtContainer) == this)
        registry().remove(mExtContainer);
    mExtContainer = c;
    if (c)
        registry().insert(c, this);
    setTextContainer(c);
}

void CCTextView::addToDocumentView()
{
    enterDocumentView();
}

void CCTextView::removeFromDocumentView()
{
    leaveDocumentView();
}

void CCTextView::toggleContinuousSpellChecking()
{
    toggleSpellingPreference();
    // The whole view is repainted, so that the marks of all visible words appear or vanish at
    // once.
    update();
}

// ---------------------------------------------------------------------------------------------
// Selection

void CCTextView::setSelection(const CCTextRange &r, bool upstream)
{
    // The base snaps the range to whole grapheme clusters, so the code below reads selection()
    // again instead of using `r`.
    CCTextEditView::setSelection(r, upstream);
    QTextDocument *s = textStorage();
    CCLayoutManager *lm = layoutManager();
    if (!s || !lm)
        return;
    // Any new selection ends the highlighting of a data field. Code that sets the selection and
    // wants to keep the field must set the field afterwards.
    lm->setHighlightedDataField(0);
    // The range reported to the layout manager can be wider than the visible selection, which
    // stays as it is: an insertion point at 5 inside a list marker covering 3 to 6 is recorded as
    // location 3, length 4. A selection reaching the end of the text is recorded unchanged.
    CCTextRange recorded = selection();
    const int n = textLength();
    if (recorded.end() < n) {
        for (int property : {int(CCTextProperty::TextList), int(CCTextProperty::AnchorText)}) {
            const QTextCharFormat f = CCTextRuns::charFormatAt(s, recorded.location);
            const bool carries = property == CCTextProperty::TextList ? CCText::hasTextList(f) : f.property(property).toBool();
            if (!carries)
                continue;
            const CCTextRange run = propertyRun(s, recorded.location, property);
            recorded = {qMin(run.location, recorded.location), qMax(run.length, recorded.length)};
        }
    }
    lm->setLastSelectedRange(recorded);
    lm->setLastSelectedAffinity(upstream ? 0 : 1);
}

// ---------------------------------------------------------------------------------------------
// Field-aware commands

textTagAttribute CCTextView::highlightedField() const
{
    // Zero means that no field is highlighted; the commands below test the result as a truth
    // value.
    CCLayoutManager *lm = layoutManager();
    return lm ? lm->getHighlightedDataField() : 0;
}

// Applies `change` to the runs tagged with the highlighted field throughout the text, wherever
// they stand and whatever is selected.
void CCTextView::changeFieldRuns(const std::function<void(QTextCharFormat &)> &change, const QString &actionName, bool)
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    const textTagAttribute field = highlightedField();
    std::unique_ptr<QTextDocument> copy(s->clone());
    CCTextRuns::changeRuns(copy.get(), {0, CCText::length(copy.get()) + 1}, [&](QTextCharFormat &f) {
        if (CCText::hasTextTag(f) && CCText::textTag(f).tag() == field)
            change(f);
    });
    UndoManager *undo = undoManagerForEdits();
    // The group ties the name to the replacement, so that undo shows and reverts the two as one
    // step.
    undo->beginUndoGrouping();
    setContents(*copy);
    undo->setActionName(actionName);
    undo->endUndoGrouping();
    CCLayoutManager *lm = layoutManager();
    if (lm)
        lm->setHighlightedDataField(field); // the field stays highlighted for the next command
    update();
}

void CCTextView::changeSelectionRuns(const std::function<void(QTextCharFormat &)> &change)
{
    QTextDocument *s = textStorage();
    // With a mere insertion point nothing happens, not even an undo step.
    if (!s || selection().isEmpty())
        return;
    std::unique_ptr<QTextDocument> copy(s->clone());
    CCTextRuns::changeRuns(copy.get(), selection(), change);
    // Taken before the text is replaced and set again afterwards. It still fits, because changing
    // formats leaves the number of characters the same.
    const CCTextRange sel = selection();
    setContents(*copy);
    setSelection(sel);
}

void CCTextView::deleteBackward()
{
    const textTagAttribute field = highlightedField();
    QTextDocument *s = textStorage();
    // Without a highlighted field this is the ordinary delete key.
    if (!field || !s) {
        CCTextEditView::deleteBackward();
        return;
    }
    // Every run of the field goes, also runs apart from each other.
    std::unique_ptr<QTextDocument> copy(s->clone());
    int i = 0;
    while (i < CCText::length(copy.get())) {
        const CCTextRuns::Run run = CCTextRuns::runAt(copy.get(), i, false);
        // A step is at least one character long, so the loop moves on even if a run came back
        // empty.
        const int end = qMax(run.range.end(), i + 1);
        if (CCText::hasTextTag(run.character) && CCText::textTag(run.character).tag() == field) {
            QTextCursor c(copy.get());
            c.setPosition(i);
            c.setPosition(qMin(end, CCText::length(copy.get())), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            // `i` stays where it is, because the text after the removed run has moved up to it. In
            // "abXXcd" with XX as the field, 2 to 4 is removed and the next look at 2 finds "cd".
            // The length is read anew each time round for the same reason.
            continue;
        }
        i = end;
    }
    UndoManager *undo = undoManagerForEdits();
    undo->beginUndoGrouping();
    setContents(*copy);
    undo->setActionName(cc("Delete Field"));
    undo->endUndoGrouping();
    update();
}

void CCTextView::deleteForward()
{
    // A highlighted field is deleted as a whole, so both delete keys do the same with it.
    if (highlightedField())
        deleteBackward();
    else
        CCTextEditView::deleteForward();
}

void CCTextView::useStandardLigatures()
{
    auto set = [](QTextCharFormat &f) { f.setProperty(CCTextProperty::Ligature, 1); };
    // The pattern of the commands below: a highlighted field takes precedence and gives a named
    // undo step; otherwise the selected characters change.
    highlightedField() ? changeFieldRuns(set, cc("Use Standard Field Ligatures"), true) : changeSelectionRuns(set);
}

void CCTextView::useAllLigatures()
{
    auto set = [](QTextCharFormat &f) { f.setProperty(CCTextProperty::Ligature, 2); };
    highlightedField() ? changeFieldRuns(set, cc("Use All Field Ligatures"), true) : changeSelectionRuns(set);
}

void CCTextView::turnOffLigatures()
{
    auto set = [](QTextCharFormat &f) { f.setProperty(CCTextProperty::Ligature, 0); };
    highlightedField() ? changeFieldRuns(set, cc("Turn Off Field Ligatures"), true) : changeSelectionRuns(set);
}

void CCTextView::toggleBaseWritingDirection()
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    // The paragraph at the start of the selection decides for all of them, so a mixed selection
    // ends up with one direction. Any direction other than right-to-left, automatic included,
    // turns into right-to-left.
    const Qt::LayoutDirection first = s->findBlock(selection().location).blockFormat().layoutDirection();
    const Qt::LayoutDirection to = first == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    std::unique_ptr<QTextDocument> copy(s->clone());
    CCTextRuns::changeBlocks(copy.get(), selection(), [to](QTextBlockFormat &f) { f.setLayoutDirection(to); });
    const CCTextRange sel = selection();
    setContents(*copy);
    setSelection(sel);
}

void CCTextView::turnOffKerning()
{
    // Stores an explicit zero rather than clearing the property, so loosening or tightening
    // afterwards counts from zero.
    auto set = [](QTextCharFormat &f) { f.setProperty(CCTextProperty::Kern, double(float(0.0))); };
    highlightedField() ? changeFieldRuns(set, cc("Turn Off Field Kerning"), true) : changeSelectionRuns(set);
}

void CCTextView::loosenKerning()
{
    auto set = [](QTextCharFormat &f) {
        // Each run counts from its own value, so differences between runs remain: runs at 0.5 and
        // without kerning become 0.6 and 0.1.
        const double k = f.hasProperty(CCTextProperty::Kern) ? CCText::kern(f) + 0.1 : 0.1;
        // Rounding through float keeps the stored number one that a float can hold exactly.
        f.setProperty(CCTextProperty::Kern, double(float(k)));
    };
    highlightedField() ? changeFieldRuns(set, cc("Loosen Field Kerning"), true) : changeSelectionRuns(set);
}

void CCTextView::tightenKerning()
{
    auto set = [](QTextCharFormat &f) {
        // There is no lower limit: a run at 0 goes to -0.1, and repeated tightening goes on from
        // there.
        const double k = f.hasProperty(CCTextProperty::Kern) ? CCText::kern(f) - 0.1 : -0.1;
        f.setProperty(CCTextProperty::Kern, double(float(k)));
    };
    highlightedField() ? changeFieldRuns(set, cc("Tighten Field Kerning"), true) : changeSelectionRuns(set);
}

void CCTextView::changeFont(const std::function<QFont(const QFont &)> &convert)
{
    QTextDocument *s = textStorage();
    if (!convert || !s)
        return;
    // `convert` receives the font the run really shows, including what it inherits.
    // FontPropertiesAll then writes every font property into the run, so it no longer follows the
    // document's default font.
    auto set = [&](QTextCharFormat &f) { f.setFont(convert(CCTextRuns::effectiveFont(s, f)), QTextCharFormat::FontPropertiesAll); };
    highlightedField() ? changeFieldRuns(set, cc("Field Font"), false) : changeSelectionRuns(set);
}

void CCTextView::changeAttributes(const std::function<QTextCharFormat(const QTextCharFormat &)> &convert)
{
    if (!convert)
        return;
    // The result replaces the whole format: a property that `convert` does not carry over, such as
    // a field tag or list mark, is lost from the run.
    auto set = [&](QTextCharFormat &f) { f = convert(f); };
    highlightedField() ? changeFieldRuns(set, cc("Field Attributes"), false) : changeSelectionRuns(set);
}

void CCTextView::changeColor(const QColor &c)
{
    // A colour chosen for another well of the inspector is not for the text.
    if (otherColorWellActive() && otherColorWellActive()())
        return;
    auto set = [&c](QTextCharFormat &f) { f.setForeground(c); };
    highlightedField() ? changeFieldRuns(set, cc("Field Color"), false) : changeSelectionRuns(set);
}

void CCTextView::deleteTextTags()
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    // Clears properties and leaves the characters in place. This works on the storage itself, not
    // on a clone passed to setContents.
    CCTextRuns::changeRuns(s, {0, CCText::length(s) + 1}, [](QTextCharFormat &f) {
        f.clearProperty(CCTextProperty::TextTag);
        f.clearProperty(CCTextProperty::TextList);
    });
}

void CCTextView::preparePastedText(QTextDocument *pasted)
{
    // Only the pasted text loses its data-field tags and list marks; the text already in the
    // box keeps its own.
    CCTextRuns::changeRuns(pasted, {0, CCText::length(pasted) + 1}, [](QTextCharFormat &f) {
        f.clearProperty(CCTextProperty::TextTag);
        f.clearProperty(CCTextProperty::TextList);
    });
}

void CCTextView::paste()
{
    CCTextEditView::paste();
}

void CCTextView::insertTextualObject(const CDDText *text)
{
    // Only the plain string goes in; the formatting of the object is not used.
    if (text)
        CCTextEditView::insertText(text->plainString());
}

void CCTextView::pasteAsPlainText()
{
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard without text gives an empty string; returning then keeps the selected text from
    // being replaced by nothing.
    if (!text.isEmpty())
        CCTextEditView::insertText(text);
}

// ---------------------------------------------------------------------------------------------
// Following the insertion point through the chain

void CCTextView::didInterpretKey(const CCTextRange &before)
{
    CCLayoutManager *lm = layoutManager();
    const int n = textLength();
    if (!lm || n == 0)
        return;
    const CCTextRange now = selection();
    // Finds the end of the selection that the key moved. If the start stayed and the end changed,
    // it is the end: from 10–15 to 10–18 gives 18. Otherwise it is the start: from 10–15 to 8–15
    // gives 8.
    int glyph = now.location;
    if (now.location == before.location && now.end() != before.end())
        glyph = now.end();
    // The lookup below needs the index of an existing character, and the insertion point may stand
    // one past the last.
    glyph = qMin(glyph, n - 1);
    // The insertion point after the last character of a box belongs to that box, and so does
    // one that stands upstream at the end of the box's last line.
    if (glyph > 0 && now.isEmpty() && now.location == n)
        glyph = n - 1;
    else if (glyph > 0 && glyph == caretPosition() && isCaretUpstream())
        glyph -= 1;
    CCTextContainer *c = verticalLayout().frame ? verticalContainerShowing(glyph) : lm->textContainerForGlyphAtIndex(glyph);
    auto *ext = dynamic_cast<CCTextExtContainer *>(c);
    // Nothing to hand over while the caret is still in this box.
    if (!ext || ext == mExtContainer)
        return;
    // This has to precede the lookup: a box that is not being edited may have no view attached
    // yet, and then there would be nothing to find.
    if (CCTextContainerOwner *owner = ext->owner(); owner && !owner->isEditing())
        owner->startEditText(nullptr);
    if (CCTextView *next = viewForContainer(ext)) {
        // The selection with its moving end, and the x that Up and Down keep (the height that
        // Left and Right keep in vertical text: a key that left the column side of this box
        // goes on in the next box's column at that height).
        next->takeSelectionFrom(*this);
        // Comes after takeSelectionFrom, because it places the caret at the height, and extends
        // the selection, that were just taken over.
        next->enterColumn(columnExit(), columnExitExtends());
        next->setFocus(Qt::OtherFocusReason);
    }
}

// ---------------------------------------------------------------------------------------------
// Spelling

void CCTextView::checkSpelling()
{
    CCLayoutManager *lm = layoutManager();
    CCSpellChecker *checker = CCSpellChecker::shared();
    if (!lm || !mExtContainer)
        return;
    const CCTextRange box = shownRange();
    const CCTextRange before = selection();
    if (checker) {
        const QString text = CCText::plainText(textStorage());
        // The search starts at the end of the present selection, so repeated calls move on from
        // word to word.
        const CCTextRange found = checker->checkSpellingOfString(text, before.end(), box.end());
        if (!found.isEmpty()) {
            setSelection(found);
            // Stops here only for a word that lies further on and inside this box. With the old
            // selection ending at 9 and the box at 100, a word at 20 to 26 stops; one ending at 5
            // or at 104 passes the check on to the owner, as finding nothing does.
            if (found.end() > before.end() && found.end() <= box.end())
                return; // a misspelling in this box
        }
    }
    if (CCTextContainerOwner *owner = mExtContainer->owner())
        owner->postNextStepForCheckSpelling();
}

void CCTextView::paintEvent(QPaintEvent *e)
{
    // The text is drawn first, so that the waves lie on top of it.
    CCTextEditView::paintEvent(e);
    CCSpellChecker *checker = CCSpellChecker::shared();
    CCLayoutManager *lm = layoutManager();
    if (!mContinuousSpelling || !checker || !lm || !mExtContainer)
        return;
    // Misspelled words of this box get a red wavy line (in vertical text down the left side of
    // their cells, where an underline goes): those of the lines being repainted.
    const VerticalLayout vertical = verticalLayout();
    CCTextRange box = shownRange();
    QTextDocument *storage = textStorage();
    if (!vertical.frame) {
        const qreal scale = viewScale();
        // The exposed area is turned from pixels into points of the text, then widened by 12
        // points above and below to take in neighbouring lines. At scale 2, pixels 100 to 140 are
        // points 50 to 70, and lines from 38 to 82 are looked up.
        const QRectF exposed(QPointF(e->rect().topLeft()) / scale, QSizeF(e->rect().size()) / scale);
        const auto [first, last] = lm->lineRangeForRect(exposed.adjusted(0, -12, 0, 12), mExtContainer);
        if (first >= last)
            return;
        const std::vector<CCLineFragment> &lines = lm->lineFragments();
        const int from = lines[size_t(first)].characters.location;
        // `last` is exclusive, hence the line before it gives the end.
        box = box.intersected({from, lines[size_t(last - 1)].characters.end() - from});
        // Whole words: a word broken at a line's end is checked whole.
        const int n = textLength();
        // Straight and curly apostrophes count as part of a word, so that "don't" is checked in
        // one piece.
        auto inWord = [storage](int i) {
            const QChar c = storage->characterAt(i);
            return c.isLetterOrNumber() || c == u'\'' || c == QChar(0x2019);
        };
        // The widened range can reach beyond the box, where a word continues in the next one.
        int start = box.location, end = box.end();
        while (start > 0 && inWord(start - 1))
            --start;
        while (end < n && inWord(end))
            ++end;
        box = {start, end - start};
    }
    // The words are found in the part of the text that holds them.
    QTextCursor part(storage);
    part.setPosition(box.location);
    part.setPosition(box.end(), QTextCursor::KeepAnchor);
    // selectedText() has one UTF-16 unit for each position, paragraph ends included, so offsets
    // into it can be mapped back to the storage.
    const QString shown = part.selectedText();
    QPainter p(this);
    p.scale(viewScale(), viewScale());
    QPen pen(QColor(220, 0, 0));
    pen.setWidthF(1);
    p.setPen(pen);
    for (int at = 0; at < int(shown.size());) {
        const CCTextRange found = checker->checkSpellingOfString(shown, at, int(shown.size()));
        if (found.isEmpty())
            break;
        // Back to positions in the storage: with the part starting at 200, a word found at 15
        // stands at 215.
        const CCTextRange w{box.location + found.location, found.length};
        // Both ends count: a word from 10 to 15 stays unmarked while the selection starts anywhere
        // from 10 to 15, so a word gets no mark while it is being typed at its end.
        const bool underCaret = w.location <= selection().location && selection().location <= w.end();
        if (underCaret) {
            // the word being typed
        } else if (vertical.frame) {
            // A cell belongs to the word if it shares any character with it. A word broken over
            // two columns yields separate rectangles, each with its own wave.
            for (const QRectF &cells : vertical.frame->cellRects([&](const CCTextRange &c) { return !c.intersected(w).isEmpty(); })) {
                const QRectF r = cells.translated(vertical.offset);
                QPainterPath wave;
                const qreal x = r.left() + 1.5;
                wave.moveTo(x, r.top());
                // Goes down in steps of 2 points, swinging 1 point to either side of x: first to x
                // - 1, then x + 1, and so on.
                for (qreal y = r.top(); y < r.bottom(); y += 2)
                    wave.lineTo(x + ((int(y - r.top()) / 2) % 2 ? 1 : -1), y + 2);
                p.drawPath(wave);
            }
        } else {
            const QRectF r = lm->boundingRectForGlyphRange(w, mExtContainer);
            QPainterPath wave;
            const qreal y = r.bottom() - 1.5;
            wave.moveTo(r.left(), y);
            // The same wave lying flat: from left 10 to right 16 it passes 12, 14 and 16 at y + 1,
            // y - 1 and y + 1.
            for (qreal x = r.left(); x < r.right(); x += 2)
                wave.lineTo(x + 2, y + ((int(x - r.left()) / 2) % 2 ? -1 : 1));
            p.drawPath(wave);
        }
        at = found.end();
    }
}

// ---------------------------------------------------------------------------------------------
// Ruler client

QList<CCRulerMarker> CCTextView::rulerMarkers() const
{
    QList<CCRulerMarker> out;
    QTextDocument *s = textStorage();
    if (!s)
        return out;
    const QTextBlockFormat f = CCTextRuns::blockFormatAt(s, selection().location);
    // The ruler measures from the container's edge, while paragraph formats measure from inside
    // the padding. With padding 5, left margin 20 and text indent 10, the first-line marker stands
    // at 35 and the head marker at 25.
    const qreal pad = mExtContainer ? mExtContainer->lineFragmentPadding() : 0;
    out.append({pad + f.leftMargin() + f.textIndent(), QStringLiteral("NSFirstLineHeadIndentRulerMarkerTag")});
    out.append({pad + f.leftMargin(), QStringLiteral("NSHeadIndentRulerMarkerTag")});
    // The tail marker is measured from the right side, which needs a container: a tail edge of 195
    // and a right margin of 15 put it at 180.
    if (mExtContainer)
        out.append({tailEdge() - f.rightMargin(), QStringLiteral("NSTailIndentRulerMarkerTag")});
    for (const QTextOption::Tab &t : f.tabPositions()) {
        // These numbers index the table in tabOf, so both must keep the same order; 0 is a left
        // tab.
        int type = 0;
        switch (t.type) {
        case QTextOption::RightTab:
            type = 1;
            break;
        case QTextOption::CenterTab:
            type = 2;
            break;
        case QTextOption::DelimiterTab:
            type = 3;
            break;
        default:
            break;
        }
        out.append({pad + t.position, type});
    }
    return out;
}

namespace {
// The way back from a ruler marker to a tab stop: the padding comes off again, and a type outside
// 0 to 3 is clamped so it cannot index past the table. Type 3 aligns at a full stop.
QTextOption::Tab tabOf(const CCRulerMarker &m, qreal pad)
{
    static const QTextOption::TabType types[] = {QTextOption::LeftTab, QTextOption::RightTab, QTextOption::CenterTab,
                                                 QTextOption::DelimiterTab};
    const int t = qBound(0, m.tabType(), 3);
    return QTextOption::Tab(m.location - pad, types[t], t == 3 ? QChar(u'.') : QChar());
}
} // namespace

void CCTextView::changeTabs(const std::function<void(QList<QTextOption::Tab> &)> &change)
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    std::unique_ptr<QTextDocument> copy(s->clone());
    // With a field highlighted the whole text keeps one set of stops.
    const CCTextRange r = highlightedField() ? CCTextRange{0, CCText::length(s)} : selection();
    CCTextRuns::changeBlocks(copy.get(), r, [&](QTextBlockFormat &f) {
        // Each paragraph starts from its own stops, so paragraphs with different tabs keep their
        // differences. Sorting afterwards lets `change` append or move stops without minding their
        // order.
        QList<QTextOption::Tab> tabs = f.tabPositions();
        change(tabs);
        std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; });
        f.setTabPositions(tabs);
    });
    const CCTextRange sel = selection();
    // Read before setSelection clears it, and set again as the last step, so that further ruler
    // changes still apply to the whole text.
    const textTagAttribute field = highlightedField();
    setContents(*copy);
    setSelection(sel);
    if (field && layoutManager())
        layoutManager()->setHighlightedDataField(field);
}

qreal CCTextView::tailEdge() const
{
    // Where lines end without a tail indent: the box's width less the padding.
    return mExtContainer ? mExtContainer->containerSize().width() - mExtContainer->lineFragmentPadding() : 0;
}

void CCTextView::rulerDidAddMarker(CCRulerView *, const CCRulerMarker &m)
{
    if (m.isIndent())
        return;
    const qreal pad = mExtContainer ? mExtContainer->lineFragmentPadding() : 0;
    changeTabs([&](QList<QTextOption::Tab> &tabs) { tabs.append(tabOf(m, pad)); });
}

void CCTextView::rulerDidRemoveMarker(CCRulerView *, const CCRulerMarker &m)
{
    if (m.isIndent())
        return;
    const qreal pad = mExtContainer ? mExtContainer->lineFragmentPadding() : 0;
    changeTabs([&](QList<QTextOption::Tab> &tabs) {
        for (int i = 0; i < tabs.size(); ++i) {
            // Positions are compared with a tolerance, since adding and subtracting the padding
            // can leave rounding differences. The return leaves just this paragraph's list, so the
            // first match goes in each paragraph, and one without such a stop is unchanged.
            if (qAbs(tabs[i].position - (m.location - pad)) < 0.01) {
                tabs.removeAt(i);
                return;
            }
        }
    });
}

void CCTextView::rulerDidMoveMarker(CCRulerView *, const CCRulerMarker &from, const CCRulerMarker &to)
{
    const qreal pad = mExtContainer ? mExtContainer->lineFragmentPadding() : 0;
    if (from.isIndent()) {
        QTextDocument *s = textStorage();
        if (!s)
            return;
        std::unique_ptr<QTextDocument> copy(s->clone());
        const QString kind = from.representedObject.toString();
        CCTextRuns::changeBlocks(copy.get(), selection(), [&](QTextBlockFormat &f) {
            // The first line's edge is noted before the left margin changes, because the text
            // indent is relative to that margin. With margin 20, indent 10 and padding 5, dragging
            // the head marker to 45 gives margin 40 and indent -10: the first line still starts at
            // 30.
            const qreal first = f.leftMargin() + f.textIndent();
            if (kind == QLatin1String("NSHeadIndentRulerMarkerTag")) {
                f.setLeftMargin(qMax<qreal>(0, to.location - pad));
                f.setTextIndent(first - f.leftMargin());
            } else if (kind == QLatin1String("NSFirstLineHeadIndentRulerMarkerTag")) {
                // The result may be negative, which makes a hanging indent: a marker dropped at 25
                // with padding 5 and margin 40 gives 20 - 40 = -20.
                f.setTextIndent(qMax<qreal>(0, to.location - pad) - f.leftMargin());
            } else if (kind == QLatin1String("NSTailIndentRulerMarkerTag")) {
                // Measured inwards from the tail edge; a marker dragged beyond that edge gives a
                // margin of 0.
                f.setRightMargin(qMax<qreal>(0, tailEdge() - to.location));
            }
        });
        const CCTextRange sel = selection();
        setContents(*copy);
        setSelection(sel);
        return;
    }
    changeTabs([&](QList<QTextOption::Tab> &tabs) {
        for (QTextOption::Tab &t : tabs) {
            if (qAbs(t.position - (from.location - pad)) < 0.01) {
                // The stop is rebuilt from the marker, taking its type as well as its place.
                // changeTabs sorts afterwards, so a stop may be dragged past its neighbours.
                t = tabOf(to, pad);
                return;
            }
        }
    });
}
