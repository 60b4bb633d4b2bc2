#pragma once

#include "text/CCTextAttributes.h"
#include "text/CCTextRange.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CCLayoutManager;
class CCTextContainer;
class QTextDocument;
class QTextDocumentFragment;
class UndoManager;

// A text view over one container of a layout manager: it shows the characters laid out in that
// container and edits the layout manager's storage directly (caret, selection, keys, input
// methods, clipboard). Every edit registers its inverse on the undo manager. The in-place text
// view of linked boxes and the shared field editor of simple texts are made of it.
//
// Coordinates: the view's top left is the container's top left, one point per pixel.
class CCTextEditView : public QWidget
{
    Q_OBJECT
public:
    explicit CCTextEditView(QWidget *parent = nullptr);
    ~CCTextEditView() override;

    void setTextContainer(CCTextContainer *c);
    CCTextContainer *textContainer() const { return mContainer; }
    CCLayoutManager *layoutManager() const;
    QTextDocument *textStorage() const;
    int textLength() const;

    // The undo manager the edits go to (the document's); a private one until set.
    void setUndoManager(UndoManager *undo);
    UndoManager *undoManagerForEdits() const;

    // ---- Selection and typing ----
    CCTextRange selection() const { return mSelection; }
    virtual void setSelection(const CCTextRange &r, bool upstream = false);
    CCTextAttributes typingFormat() const { return mTyping; }
    void setTypingFormat(const CCTextAttributes &a) { mTyping = a; mTypingSet = true; }
    // Text typed at the insertion point takes these: the typing attributes, or those of the
    // character before, never a list marker's "FTTextList".
    QTextCharFormat formatForTyping() const;

    // ---- Editing commands (undoable) ----
    void insertText(const QString &text);
    void insertParagraphBreak();
    void insertLineBreak();
    virtual void deleteBackward();
    virtual void deleteForward();
    void deleteSelectedText();
    void selectAll();
    void copy();
    void cut();
    virtual void paste();
    // Replaces `r` by `fragment` as one undoable edit named `actionName` (none: unnamed).
    void replaceCharacters(const CCTextRange &r, const QTextDocumentFragment &fragment, const QString &actionName = QString());
    // Replaces the whole text by a copy of `contents`; undo puts the old text back exactly.
    void setContents(const QTextDocument &contents);

    // Input-method text that is not committed yet.
    QString markedText() const { return mMarkedText; }
    void unmarkText();

    // Paints caused by changes since made (for tests and the benchmark of redraws).
    int paintCount() const { return mPaintCount; }

    static const char *mimeType(); // the engine's own pasteboard type: the lossless text coding

signals:
    void selectionChanged();
    void textChanged();

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

    // Standard key handling; answers whether the key was used.
    virtual bool interpretKey(QKeyEvent *e);
    // After a key: subclasses follow the insertion point (linked boxes).
    virtual void didInterpretKey(const CCTextRange &before) { Q_UNUSED(before); }
    // Pasted text as it goes into the storage; subclasses strip model attributes.
    virtual void preparePastedText(QTextDocument *) {}
    QRectF caretRect() const;

    // ---- In place in the front window's document view (linked boxes, simple texts) ----
    // Places the view at `r`, in points of the document view.
    void placeAt(const QRectF &r);
    // Shows the view in the document view at its frame, with the window's undo manager and the
    // user's continuous-spelling preference, and gives it the focus.
    void enterDocumentView();
    // Keeps the spelling preference as left here, gives the focus back and hides.
    void leaveDocumentView();
    // Continuous spelling on or off, here and in the user's preference.
    void toggleSpellingPreference();
    QRectF mFrame;
    bool mContinuousSpelling = false;

private:
    void storageChanged();
    void moveCaret(int to, bool extend);
    int lineMove(int from, int direction) const;

    CCTextContainer *mContainer = nullptr;
    QPointer<CCLayoutManager> mLayoutManager;
    QMetaObject::Connection mStorageConnection, mDisplayConnection;
    CCTextRange mSelection;
    int mAnchor = 0;
    bool mUpstream = false;
    CCTextAttributes mTyping;
    bool mTypingSet = false;
    QString mMarkedText;
    QPointer<UndoManager> mUndo;
    QPointer<QTextDocument> mUndoStorage; // the text this view's undo steps edit
    std::unique_ptr<UndoManager> mOwnUndo;
    int mPaintCount = 0;
    bool mCaretShown = true;
};
