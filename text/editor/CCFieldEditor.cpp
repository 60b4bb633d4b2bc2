/*
 * Edits a text in place by showing that text's own container in one reusable view. Each change
 * goes first to the front editing host, and then the view enlarges its frame to fit the layout.
 * Keys that end editing in address mode are turned into a signal, which the editor itself receives
 * and passes to the host, or to the text when there is no host. The attached text is held by a
 * plain pointer, so it must be detached before it is destroyed.
 */
#include "text/editor/CCFieldEditor.h"

#include "text/CCLayoutManager.h"
#include "text/CCSpellChecker.h"
#include "text/CCTextEditingHost.h"
#include "text/CCTextRuns_p.h"
#include "text/CDDText.h"
#include "text/editor/CCTextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

CCFieldEditor::CCFieldEditor()
{
    hide();
    setFrame(QRectF(0, 0, 100, 100));
    // The end of editing from the keyboard goes to the view engine, which ends it for the text.
    connect(this, &CCFieldEditor::textDidEndEditing, this, &CCFieldEditor::endEditingFromKeyboard);
    connect(this, &CCTextEditView::textChanged, this, [this]() {
        if (CCTextEditingHost *host = CCTextEditingHost::front(); host && mText)
            host->editedTextDidChange(mText->contents());
        // The editor grows with the text, as its box does.
        if (CCLayoutManager *lm = layoutManager(); lm && textContainer()) {
            const QRectF used = lm->usedRectForTextContainer(textContainer());
            // Growth only: a 100 wide frame with text used up to 130 becomes 131 wide, and
            // deleting text does not shrink it again.
            const QSizeF want(qMax(mFrame.width(), used.right() + 1), qMax(mFrame.height(), used.bottom()));
            if (want != mFrame.size())
                placeAt(QRectF(mFrame.topLeft(), want));
        }
    });
}

CCFieldEditor::~CCFieldEditor()
{
    // Both registrations are cleared only if they still point here, so a session that has since
    // replaced this one stays in place.
    if (mText && mText->editingSession() == this)
        mText->setEditingSession(nullptr);
    if (CCFieldEditorSession::shared() == this)
        CCFieldEditorSession::setShared(nullptr);
}

CCFieldEditor *CCFieldEditor::sharedEditor()
{
    // Kept while the application lives; made again should its window have taken it along.
    static QPointer<CCFieldEditor> editor;
    if (!editor) {
        editor = new CCFieldEditor();
        CCFieldEditorSession::setShared(editor);
    }
    return editor;
}

CCTextAttributes CCFieldEditor::typingAttributes() const
{
    CCTextAttributes a;
    a.character = formatForTyping();
    // The paragraph format is that of the selection's start; without a storage it stays empty.
    if (QTextDocument *s = textStorage())
        a.paragraph = CCTextRuns::blockFormatAt(s, selection().location);
    return a;
}

void CCFieldEditor::setFrame(const QRectF &r)
{
    placeAt(r);
}

// Null detaches the editor. The text's own editing session pointer is not touched here.
void CCFieldEditor::attachToText(CDDText *text)
{
    mText = text;
    setTextContainer(text ? text->getContainer() : nullptr);
}

void CCFieldEditor::addToDocumentView()
{
    enterDocumentView();
}

void CCFieldEditor::removeFromDocumentView()
{
    leaveDocumentView();
}

void CCFieldEditor::toggleContinuousSpellChecking()
{
    toggleSpellingPreference();
}

// Passes on an event that another widget received, by calling the handlers directly. A key release
// is replayed as a press too, so handing over both halves of one keystroke would handle the key
// twice.
void CCFieldEditor::replayEvent(const QEvent *e)
{
    if (!e)
        return;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        const auto *k = static_cast<const QKeyEvent *>(e);
        QKeyEvent press(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
        keyPressEvent(&press);
    } else if (e->type() == QEvent::MouseButtonPress) {
        const auto *m = static_cast<const QMouseEvent *>(e);
        // The local position belonged to the other widget, so it is worked out anew from the
        // global one.
        QMouseEvent press(QEvent::MouseButtonPress, mapFromGlobal(m->globalPosition()), m->globalPosition(), m->button(),
                          m->buttons(), m->modifiers());
        mousePressEvent(&press);
    }
}

bool CCFieldEditor::interpretKey(QKeyEvent *e)
{
    if (_isAddressFieldEditor) {
        if ((e->key() == Qt::Key_Enter && (e->modifiers() & Qt::KeypadModifier))) {
            // The connected slot runs before emit returns, so editing may already be over on the
            // next line. Returning true keeps the key from the ordinary handling.
            emit textDidEndEditing({});
            return true;
        }
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            // Shift-Tab can arrive as Backtab or as Tab with the Shift modifier.
            const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
            emit textDidEndEditing({{QStringLiteral("NSTextMovement"), back ? 18 : 17}});
            return true;
        }
    }
    return CCTextEditView::interpretKey(e);
}

void CCFieldEditor::endEditingFromKeyboard(const QVariantMap &)
{
    if (CCTextEditingHost *host = CCTextEditingHost::front()) {
        host->endEditingText();
        return;
    }
    // No view engine (a bare editor): end editing of the text directly.
    if (mText)
        mText->endEditing();
}

void CCFieldEditor::changeColor(const QColor &c)
{
    if (CCTextView::isOtherColorWellActive())
        return;
    QTextDocument *s = textStorage();
    if (!s || selection().isEmpty())
        return;
    // The colour is set on a copy, which then replaces the contents as a whole; the selection is
    // read beforehand and put back after the replacement.
    std::unique_ptr<QTextDocument> copy(s->clone());
    CCTextRuns::changeRuns(copy.get(), selection(), [&c](QTextCharFormat &f) { f.setForeground(c); });
    const CCTextRange sel = selection();
    setContents(*copy);
    setSelection(sel);
}

void CCFieldEditor::checkSpelling()
{
    const CCTextRange before = selection();
    if (CCSpellChecker *checker = CCSpellChecker::shared()) {
        // The search starts at the end of the selection, so repeated calls move on from the word
        // found last.
        const CCTextRange found = checker->checkSpellingOfString(CCText::plainText(textStorage()), before.end());
        if (!found.isEmpty()) {
            setSelection(found);
            return;
        }
    }
    if (CCTextEditingHost *host = CCTextEditingHost::front())
        host->postNextStepForCheckSpelling();
}
