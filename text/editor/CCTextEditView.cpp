#include "text/editor/CCTextEditView.h"

#include "foundation/CAEnvironment.h"
#include "platform/UndoManager.h"

#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextEditingHost.h"
#include "text/CCTextList.h"
#include "text/CCTextRuns_p.h"
#include "text/CCTextStorageCoding.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {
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
    return QSharedPointer<QTextDocument>(doc->clone());
}
} // namespace

CCTextEditView::CCTextEditView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
}

CCTextEditView::~CCTextEditView()
{
    if (UndoManager *u = undoManagerForEdits())
        u->removeAllActionsWithTarget(this);
}

void CCTextEditView::setTextContainer(CCTextContainer *c)
{
    disconnect(mStorageConnection);
    disconnect(mDisplayConnection);
    // The undo steps of this view edit whatever text it shows: those of an earlier text must go
    // once it shows another one (the shared field editor edits one text after another).
    QTextDocument *after = c && c->layoutManager() ? c->layoutManager()->textStorage() : nullptr;
    if (after && after != mUndoStorage) {
        if (UndoManager *u = mUndo ? mUndo.data() : mOwnUndo.get())
            u->removeAllActionsWithTarget(this);
        mUndoStorage = after;
    }
    mContainer = c;
    mLayoutManager = c ? c->layoutManager() : nullptr;
    if (mLayoutManager) {
        mDisplayConnection = connect(mLayoutManager, &CCLayoutManager::needsDisplay, this, qOverload<>(&QWidget::update));
        if (QTextDocument *s = mLayoutManager->textStorage())
            mStorageConnection = connect(s, &QTextDocument::contentsChanged, this, &CCTextEditView::storageChanged);
    }
    setSelection(mSelection);
    update();
}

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

void CCTextEditView::setUndoManager(UndoManager *undo)
{
    mUndo = undo;
}

UndoManager *CCTextEditView::undoManagerForEdits() const
{
    if (mUndo)
        return mUndo;
    auto *self = const_cast<CCTextEditView *>(this);
    if (!self->mOwnUndo)
        self->mOwnUndo = std::make_unique<UndoManager>();
    return self->mOwnUndo.get();
}

void CCTextEditView::storageChanged()
{
    // Keep the selection inside the text; one repaint per change (updates coalesce).
    const int n = textLength();
    if (mSelection.end() > n)
        mSelection = {qMin(mSelection.location, n), qMax(0, n - qMin(mSelection.location, n))};
    update();
    emit textChanged();
}

// ---------------------------------------------------------------------------------------------
// Selection and typing

void CCTextEditView::setSelection(const CCTextRange &r, bool upstream)
{
    const int n = textLength();
    const int s = qBound(0, r.location, n);
    const CCTextRange clamped{s, qBound(0, r.length, n - s)};
    mUpstream = upstream;
    if (clamped == mSelection)
        return;
    mSelection = clamped;
    mAnchor = clamped.location;
    mTypingSet = false;
    update();
    emit selectionChanged();
}

QTextCharFormat CCTextEditView::formatForTyping() const
{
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
    return f;
}

// ---------------------------------------------------------------------------------------------
// Editing

void CCTextEditView::replaceCharacters(const CCTextRange &range, const QTextDocumentFragment &fragment, const QString &actionName)
{
    // A copy: callers pass the selection, which the edit itself clamps as the text changes.
    const CCTextRange r = range;
    QTextDocument *s = textStorage();
    if (!s)
        return;
    QTextCursor c = cursorFor(s, r);
    const QTextDocumentFragment removed = c.selection();
    const int before = textLength();
    c.beginEditBlock();
    c.removeSelectedText();
    if (!fragment.isEmpty())
        c.insertFragment(fragment);
    c.endEditBlock();
    const int inserted = textLength() - before + r.length;
    UndoManager *undo = undoManagerForEdits();
    QPointer<CCTextEditView> self(this);
    const CCTextRange back{r.location, inserted};
    const CCTextRange oldSelection = mSelection;
    undo->registerUndo(this, [self, back, removed, oldSelection]() {
        if (!self)
            return;
        self->replaceCharacters(back, removed);
        self->setSelection(oldSelection);
    });
    if (!actionName.isEmpty())
        undo->setActionName(actionName);
    setSelection({r.location + inserted, 0});
}

void CCTextEditView::setContents(const QTextDocument &contents)
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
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

void CCTextEditView::insertText(const QString &text)
{
    if (text.isEmpty() || !textStorage())
        return;
    QTextDocument tmp;
    CCText::prepareStorage(&tmp);
    QTextCursor(&tmp).insertText(QString(text).replace(u'\n', QChar::LineSeparator), formatForTyping());
    replaceCharacters(mSelection, QTextDocumentFragment(&tmp));
}

void CCTextEditView::insertParagraphBreak()
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    // A break as an edit of its own, so undo takes it back with its paragraph style.
    const CCTextRange r = mSelection;
    QTextCursor c = cursorFor(s, r);
    const QTextDocumentFragment removed = c.selection();
    c.beginEditBlock();
    c.removeSelectedText();
    QTextCharFormat f = formatForTyping();
    c.insertBlock(c.blockFormat(), f);
    c.endEditBlock();
    QPointer<CCTextEditView> self(this);
    const CCTextRange back{r.location, 1};
    undoManagerForEdits()->registerUndo(this, [self, back, removed, r]() {
        if (!self)
            return;
        self->replaceCharacters(back, removed);
        self->setSelection(r);
    });
    setSelection({r.location + 1, 0});
}

void CCTextEditView::insertLineBreak()
{
    insertText(QString(QChar::LineSeparator));
}

void CCTextEditView::deleteSelectedText()
{
    if (!mSelection.isEmpty())
        replaceCharacters(mSelection, QTextDocumentFragment());
}

void CCTextEditView::deleteBackward()
{
    if (!mSelection.isEmpty()) {
        deleteSelectedText();
    } else if (mSelection.location > 0) {
        const QString text = CCText::plainText(textStorage());
        int from = mSelection.location - 1;
        if (from > 0 && text[from].isLowSurrogate())
            --from;
        replaceCharacters({from, mSelection.location - from}, QTextDocumentFragment());
    }
    update();
}

void CCTextEditView::deleteForward()
{
    if (!mSelection.isEmpty()) {
        deleteSelectedText();
    } else if (mSelection.location < textLength()) {
        const QString text = CCText::plainText(textStorage());
        const int len = text[mSelection.location].isHighSurrogate() ? 2 : 1;
        replaceCharacters({mSelection.location, len}, QTextDocumentFragment());
    }
    update();
}

void CCTextEditView::selectAll()
{
    setSelection({0, textLength()});
}

const char *CCTextEditView::mimeType()
{
    return "application/x-lumora-text";
}

void CCTextEditView::copy()
{
    QTextDocument *s = textStorage();
    if (!s || mSelection.isEmpty())
        return;
    QTextDocument part;
    CCText::prepareStorage(&part);
    QTextCursor(&part).insertFragment(cursorFor(s, mSelection).selection());
    auto *mime = new QMimeData;
    mime->setText(CCText::plainText(&part));
    mime->setData(QString::fromLatin1(mimeType()), CCTextStorageCoding::encode(part));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void CCTextEditView::cut()
{
    copy();
    deleteSelectedText();
}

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
        QTextCursor(&pasted).insertText(mime->text(), formatForTyping());
    }
    preparePastedText(&pasted);
    replaceCharacters(mSelection, QTextDocumentFragment(&pasted));
}

void CCTextEditView::unmarkText()
{
    if (mMarkedText.isEmpty())
        return;
    const QString text = mMarkedText;
    mMarkedText.clear();
    insertText(text);
}

// ---------------------------------------------------------------------------------------------
// Drawing

QRectF CCTextEditView::caretRect() const
{
    CCLayoutManager *lm = layoutManager();
    if (!lm || !mContainer)
        return {};
    const QRectF r = lm->caretRectForCharacterIndex(mSelection.location, mContainer);
    if (!r.isNull() || textLength() > 0)
        return r;
    // An empty text: the caret stands at the start of the first line.
    const qreal h = lm->defaultLineHeightForFont(CCText::layoutFont(formatForTyping().font()));
    return QRectF(mContainer->lineFragmentPadding(), 0, 0, h > 0 ? h : 14);
}

void CCTextEditView::paintEvent(QPaintEvent *)
{
    ++mPaintCount;
    CCLayoutManager *lm = layoutManager();
    if (!lm || !mContainer)
        return;
    QPainter p(this);
    const CCTextRange range = lm->glyphRangeForTextContainer(mContainer);
    if (!mSelection.isEmpty()) {
        const QColor hl = palette().color(QPalette::Highlight);
        for (const CCLineFragment &f : lm->lineFragmentsForTextContainer(mContainer)) {
            const CCTextRange part = f.characters.intersected(mSelection);
            if (part.isEmpty())
                continue;
            QRectF r = lm->boundingRectForGlyphRange(part, mContainer);
            r.setTop(f.rect.top());
            r.setHeight(f.rect.height());
            p.fillRect(r, hl);
        }
    }
    lm->drawGlyphsForGlyphRange(&p, range, mContainer, QPointF(0, 0));
    if (hasFocus() && mSelection.isEmpty() && lm->getHighlightedDataField() == 0) {
        const QRectF c = caretRect();
        if (!c.isNull())
            p.fillRect(QRectF(c.x(), c.y(), 1, c.height()), palette().color(QPalette::Text));
    }
}

// ---------------------------------------------------------------------------------------------
// Keys, mouse, input methods

int CCTextEditView::lineMove(int from, int direction) const
{
    CCLayoutManager *lm = layoutManager();
    if (!lm)
        return from;
    const QRectF c = lm->caretRectForCharacterIndex(from, mContainer);
    if (c.isNull())
        return from;
    const QPointF target(c.x(), direction < 0 ? c.top() - 1 : c.bottom() + 1);
    // Above the first line: the end of the box before (the caret follows into it).
    if (target.y() < 0)
        return qMax(0, lm->glyphRangeForTextContainer(mContainer).location - 1);
    const int i = lm->characterIndexForPoint(target, mContainer);
    if (direction > 0 && target.y() > lm->usedRectForTextContainer(mContainer).bottom())
        return qMax(from, lm->glyphRangeForTextContainer(mContainer).end());
    return i < 0 ? from : i;
}

void CCTextEditView::moveCaret(int to, bool extend)
{
    to = qBound(0, to, textLength());
    if (extend) {
        const int anchor = mAnchor;
        setSelection({qMin(anchor, to), qAbs(to - anchor)});
        mAnchor = anchor;
    } else {
        setSelection({to, 0});
    }
}

bool CCTextEditView::interpretKey(QKeyEvent *e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (e == QKeySequence::SelectAll) {
        selectAll();
        return true;
    }
    if (e == QKeySequence::Copy) {
        copy();
        return true;
    }
    if (e == QKeySequence::Cut) {
        cut();
        return true;
    }
    if (e == QKeySequence::Paste) {
        paste();
        return true;
    }
    if (e == QKeySequence::Undo) {
        undoManagerForEdits()->undo();
        return true;
    }
    if (e == QKeySequence::Redo) {
        undoManagerForEdits()->redo();
        return true;
    }
    const int caretEnd = mSelection.location == mAnchor ? mSelection.end() : mSelection.location;
    switch (e->key()) {
    case Qt::Key_Backspace:
        deleteBackward();
        return true;
    case Qt::Key_Delete:
        deleteForward();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (shift)
            insertLineBreak();
        else
            insertParagraphBreak();
        return true;
    case Qt::Key_Left:
        moveCaret(!shift && !mSelection.isEmpty() ? mSelection.location : caretEnd - 1, shift);
        return true;
    case Qt::Key_Right:
        moveCaret(!shift && !mSelection.isEmpty() ? mSelection.end() : caretEnd + 1, shift);
        return true;
    case Qt::Key_Up:
        moveCaret(lineMove(caretEnd, -1), shift);
        return true;
    case Qt::Key_Down:
        moveCaret(lineMove(caretEnd, +1), shift);
        return true;
    case Qt::Key_Home:
        moveCaret(0, shift);
        return true;
    case Qt::Key_End:
        moveCaret(textLength(), shift);
        return true;
    case Qt::Key_Tab:
        insertText(QStringLiteral("\t"));
        return true;
    default:
        break;
    }
    const QString text = e->text();
    if (!text.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && text[0].isPrint()) {
        insertText(text);
        return true;
    }
    return false;
}

void CCTextEditView::keyPressEvent(QKeyEvent *e)
{
    const CCTextRange before = mSelection;
    if (!interpretKey(e)) {
        QWidget::keyPressEvent(e);
        return;
    }
    didInterpretKey(before);
}

void CCTextEditView::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    CCLayoutManager *lm = layoutManager();
    if (!lm || e->button() != Qt::LeftButton)
        return;
    const int i = lm->characterIndexForPoint(e->position(), mContainer);
    if (i < 0)
        return;
    if (e->modifiers() & Qt::ShiftModifier) {
        moveCaret(i, true);
    } else {
        setSelection({i, 0});
        mAnchor = i;
    }
}

void CCTextEditView::mouseMoveEvent(QMouseEvent *e)
{
    CCLayoutManager *lm = layoutManager();
    if (!lm || !(e->buttons() & Qt::LeftButton))
        return;
    const int i = lm->characterIndexForPoint(e->position(), mContainer);
    if (i >= 0)
        moveCaret(i, true);
}

void CCTextEditView::inputMethodEvent(QInputMethodEvent *e)
{
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        mMarkedText.clear();
        // The input method may replace characters around the caret (composed or corrected
        // letters): the commit takes their place.
        if (e->replacementLength() > 0 && mSelection.isEmpty()) {
            const int n = textLength();
            const int from = qBound(0, mSelection.location + e->replacementStart(), n);
            const int to = qBound(from, mSelection.location + e->replacementStart() + e->replacementLength(), n);
            setSelection({from, to - from});
        }
        if (e->commitString().isEmpty())
            deleteSelectedText();
        else
            insertText(e->commitString());
    }
    mMarkedText = e->preeditString();
    update();
    e->accept();
}

QVariant CCTextEditView::inputMethodQuery(Qt::InputMethodQuery q) const
{
    switch (q) {
    case Qt::ImCursorRectangle:
        return caretRect().toRect();
    case Qt::ImCursorPosition:
        return mSelection.location;
    case Qt::ImAnchorPosition:
        return mAnchor;
    case Qt::ImSurroundingText:
        return CCText::plainText(textStorage());
    case Qt::ImCurrentSelection:
        return CCText::plainText(textStorage()).mid(mSelection.location, mSelection.length);
    case Qt::ImEnabled:
        return true;
    default:
        return QWidget::inputMethodQuery(q);
    }
}

void CCTextEditView::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    update();
}

void CCTextEditView::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

// ---------------------------------------------------------------------------------------------
// In place in the document view

void CCTextEditView::placeAt(const QRectF &r)
{
    mFrame = r;
    setGeometry(r.toAlignedRect());
}

void CCTextEditView::enterDocumentView()
{
    CCTextEditingHost *host = CCTextEditingHost::front();
    if (auto *canvas = host ? qobject_cast<QWidget *>(host->docView()) : nullptr) {
        setParent(canvas);
        placeAt(mFrame);
    }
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
    if (CAEnvironment *env = CAEnvironment::sharedEnvironment(); env && isVisible())
        env->setCheckSpellingAsYouTypeOnDefault(mContinuousSpelling);
    mContinuousSpelling = false;
    if (QWidget *p = parentWidget())
        p->setFocus(Qt::OtherFocusReason);
    hide();
}

void CCTextEditView::toggleSpellingPreference()
{
    mContinuousSpelling = !mContinuousSpelling;
    if (CAEnvironment *env = CAEnvironment::sharedEnvironment())
        env->setCheckSpellingAsYouTypeOnDefault(!env->checkSpellingAsYouTypeOnDefault());
}
