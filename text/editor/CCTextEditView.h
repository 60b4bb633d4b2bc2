#pragma once

#include "text/CCTextAttributes.h"
#include "text/CCTextRange.h"
#include "text/CCVerticalTextFrame.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>

class CCLayoutManager;
class CCTextContainer;
class QTextDocument;
class QDrag;
class QMimeData;
class QTextCursor;
class QTextDocumentFragment;
class UndoManager;

// A text view over one container of a layout manager: it shows the characters laid out in that
// container and edits the layout manager's storage directly (caret, selection, keys, input
// methods, clipboard). Every edit registers its inverse on the undo manager. The in-place text
// view of linked boxes and the shared field editor of simple texts are made of it.
//
// It behaves like the platform's text fields: the insertion point moves by grapheme cluster
// (visually through right-to-left runs), by word, line, paragraph, page and document, Up and Down
// keep their x across the boxes of a chain; every standard key binding of the platform applies.
// A run of typing (or of deleting) is one undo step named "Typing". The caret blinks at the
// platform's rate, input-method text is drawn at the caret, and selected text can be dragged.
// The text never gets a lone surrogate or a cluster split by the insertion point.
//
// A view whose box shows vertical text (verticalLayout() answers its frame) shows, hit-tests and
// moves through the columns of that frame instead: Up and Down go along the column by grapheme
// cluster, Left and Right to the next and previous column at the same height (columns run right
// to left), Home and End to the column's start and end, Page Up and Page Down to the start and
// end of the box; input-method text stands in the column at the caret.
//
// Coordinates: the view's top left is the container's top left (a vertical box's top left),
// one point per pixel.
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
    // Sets the selection (snapped outwards to whole grapheme clusters); ends a run of typing.
    virtual void setSelection(const CCTextRange &r, bool upstream = false);
    // The moving end of the selection (the insertion point when it is empty).
    int caretPosition() const { return mCaret; }
    // Whether the insertion point at a soft line end stands after the last character of the
    // line it ends (End and Up or Down put it there) rather than at the start of the next line.
    bool isCaretUpstream() const { return mUpstream; }
    // Whether the blinking caret is drawn at this moment.
    bool isCaretShown() const { return mCaretShown && hasFocus(); }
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
    // Where the caret of the uncommitted text stands inside it.
    int markedTextCursor() const { return mPreeditCursor; }
    void unmarkText();

    // Window pixels per point of the text: the zoom of the document view the editor is placed in.
    qreal viewScale() const { return mViewScale; }

    // Paints caused by changes since made, and the lines they drew (for tests and the benchmark
    // of redraws): a paint draws only the lines that meet the area being repainted, and an edit
    // repaints only where this box's lines changed.
    int paintCount() const { return mPaintCount; }
    int linesDrawn() const { return mLinesDrawn; }

    static const char *mimeType(); // the engine's own pasteboard type: the lossless text coding
    // Plain, rich and lossless forms of a range of the text (clipboard, drags).
    QMimeData *mimeDataForRange(const CCTextRange &r) const;

    // How a drag is carried out (QDrag::exec by default; tests deliver the drop themselves).
    using DragRunner = std::function<Qt::DropAction(QDrag *drag, Qt::DropActions actions)>;
    static void setDragRunner(DragRunner runner);

    // The boundaries the insertion point stops at (grapheme clusters, words, paragraphs).
    int nextCharacterPosition(int from) const;
    int previousCharacterPosition(int from) const;
    int nextWordPosition(int from) const;
    int previousWordPosition(int from) const;

signals:
    void selectionChanged();
    void textChanged();

protected:
    void paintEvent(QPaintEvent *e) override;
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

    // Standard key handling; answers whether the key was used.
    virtual bool interpretKey(QKeyEvent *e);
    // After a key: subclasses follow the insertion point (linked boxes).
    virtual void didInterpretKey(const CCTextRange &before) { Q_UNUSED(before); }
    // The x that Up and Down keep (in vertical text the height that Left and Right keep; NaN:
    // none yet); linked views hand it on.
    qreal goalX() const { return mGoalX; }
    // Takes over the selection of another view of the same text, as the user left it there.
    void takeSelectionFrom(const CCTextEditView &other);
    // Pasted text as it goes into the storage; subclasses strip model attributes.
    virtual void preparePastedText(QTextDocument *) {}
    QRectF caretRect() const;

    // ---- Vertical text ----
    struct VerticalLayout
    {
        const CCVerticalTextFrame::Frame *frame = nullptr; // none: the text is horizontal
        QPointF offset;                                    // frame coordinates -> view coordinates
    };
    // The vertical layout of the box this view edits (none by default).
    virtual VerticalLayout verticalLayout() const { return {}; }
    // Where the last key took the caret out of the box through the side of its last (into the
    // next box) or first column (into the previous one); the view of that box calls enterColumn.
    enum class ColumnExit { None, IntoNext, IntoPrevious };
    ColumnExit columnExit() const { return mColumnExit; }
    // Puts the caret into this box's first (IntoNext) or last column at the height Left and
    // Right keep, extending the selection when the key that left the other box did.
    void enterColumn(ColumnExit from, bool extend);
    bool columnExitExtends() const { return mColumnExitExtends; }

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
    qreal mViewScale = 1;
    // A rectangle of the text in the view's pixels.
    QRectF toView(const QRectF &r) const { return QRectF(r.topLeft() * mViewScale, r.size() * mViewScale); }

private:
    enum class Run { None, Typing, Deleting };
    struct EditRecord;
    enum class Unit { Character, Word, Paragraph };

    void storageChanged();
    // Asks to repaint where this box's lines changed.
    void updateChangedLines();
    // The area the selection (or the caret) covers, in the view's pixels.
    QRect selectionArea() const;
    // Repaints where the selection was and where it is now (`always`: also when that area
    // stayed the same, as its characters may have changed).
    void updateSelectionArea(bool always);
    void moveCaret(int to, bool extend, bool keepGoalX = false, bool upstream = false);
    // Moves by lines, and to a line's start and end, from the insertion point `from` (upstream
    // as the caret is); `upstream` tells where the place found stands.
    int lineMove(int from, int lines, bool *upstream);
    int lineStart(int from);
    int lineEnd(int from, bool *upstream);
    int paragraphStart(int from) const;
    int paragraphEnd(int from) const;
    int visualMove(int from, bool left);
    int linesPerPage();
    int snapped(int pos, bool forward) const;
    bool handleStandardKey(QKeyEvent *e);
    void edit(const CCTextRange &r, const std::function<void(QTextCursor &)> &insert, const QString &actionName, Run run);
    void insertTyped(const QString &text);
    void deleteRange(const CCTextRange &r);
    void endRun();
    void restartBlink();
    void selectUnitAt(int index, Unit unit);
    void extendByUnit(int index);
    int hitTest(const QPointF &pos) const;
    void startDrag();
    bool canDecode(const QMimeData *mime) const;
    void dropText(const QMimeData *mime, int at, bool move);
    void paintMarkedText(QPainter &p);
    QRectF caretRectFor(int index, bool upstream = false) const;
    bool handleVerticalKey(QKeyEvent *e);
    int columnMove(int from, bool left, ColumnExit *exit);
    QList<QTextLayout::FormatRange> markedTextFormats() const;
    CCVerticalTextFrame::Frame markedTextColumn(const QRectF &caret) const;
    void paintVertical(QPainter &p, const VerticalLayout &v);

    CCTextContainer *mContainer = nullptr;
    QPointer<CCLayoutManager> mLayoutManager;
    QMetaObject::Connection mStorageConnection, mDisplayConnection;
    CCTextRange mSelection;
    int mAnchor = 0;
    bool mUpstream = false;
    CCTextAttributes mTyping;
    bool mTypingSet = false;
    QString mMarkedText;
    int mPreeditCursor = 0;
    bool mPreeditCursorVisible = true;
    QList<QInputMethodEvent::Attribute> mPreeditAttributes;
    int mCaret = 0;
    qreal mGoalX;
    bool mKeepRun = false;
    Run mRun = Run::None;
    std::shared_ptr<EditRecord> mRunRecord;
    quint64 mRunSerial = 0;
    QPointer<UndoManager> mRunUndo;
    QBasicTimer mBlinkTimer, mScrollTimer;
    QPointF mMousePos, mPressPos;
    QElapsedTimer mDoubleClickTime;
    QPointF mDoubleClickPos;
    Unit mSelectUnit = Unit::Character;
    CCTextRange mUnitAnchor;
    bool mSelecting = false;
    bool mDragCandidate = false;
    int mDropCaret = -1;
    QPointer<UndoManager> mUndo;
    QPointer<QTextDocument> mUndoStorage; // the text this view's undo steps edit
    std::unique_ptr<UndoManager> mOwnUndo;
    int mPaintCount = 0;
    int mLinesDrawn = 0;
    QRect mSelectionArea; // as last asked to be painted
    bool mCaretShown = true;
    ColumnExit mColumnExit = ColumnExit::None;
    bool mColumnExitExtends = false;
};
