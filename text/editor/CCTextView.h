#pragma once

#include "text/CCTextBlockEditor.h"
#include "text/CCTextTagAttribute.h"
#include "text/editor/CCRulerView.h"
#include "text/editor/CCTextEditView.h"

#include <functional>

class CCTextExtContainer;
class CDDText;
class CDDTextBlock;

// The text view placed over an extended text box while the user edits it. It edits the text of
// the whole chain of linked boxes (its layout manager is the chain's) and shows the part laid
// out in its box. Its commands know data fields: while the layout manager highlights a field,
// deleting, kerning, ligatures, fonts, attributes and colour act on every run of that field,
// each as one undoable step. Typing or moving past the end of a box carries on in the next box.
class CCTextView : public CCTextEditView, public CCTextBlockEditor, public CCRulerClient
{
    Q_OBJECT
public:
    explicit CCTextView(CDDTextBlock *block = nullptr);
    ~CCTextView() override;

    // Makes text blocks edit in CCTextViews and simple texts in the shared field editor (the
    // application calls it once, after making its QApplication).
    static void install();
    // The view attached to a container, if any.
    static CCTextView *viewForContainer(const CCTextContainer *c);

    // Whether a colour well of the inspector other than the text colour well is active: colour
    // changes then belong to that well (the inspector installs the question).
    static void setOtherColorWellActiveQuery(std::function<bool()> q);
    static bool isOtherColorWellActive();

    // ---- CCTextEditorSession / CCTextBlockEditor ----
    CCTextRange selectedRange() const override { return selection(); }
    void setSelectedRange(const CCTextRange &r) override { setSelection(r); }
    CCTextAttributes typingAttributes() const override;
    void setTypingAttributes(const CCTextAttributes &a) override { setTypingFormat(a); }
    void insertText(const QString &text) override { CCTextEditView::insertText(text); }
    void deleteSelection() override { deleteSelectedText(); }
    QRectF frame() const override { return mFrame; }
    void setFrame(const QRectF &r) override;
    void attachToContainer(CCTextExtContainer *c) override;
    CCTextExtContainer *attachedContainer() const override { return mExtContainer; }
    void addToDocumentView() override;
    void removeFromDocumentView() override;
    void unmarkText() override { CCTextEditView::unmarkText(); }
    UndoManager *undoManager() const override { return undoManagerForEdits(); }
    void setContents(const QTextDocument &contents) override { CCTextEditView::setContents(contents); }

    // Inserts the plain text of a component's text at the insertion point, as typed.
    void insertTextualObject(const CDDText *text);

    // ---- Field-aware commands ----
    void deleteBackward() override;
    void deleteForward() override;
    void useStandardLigatures();
    void useAllLigatures();
    void turnOffLigatures();
    // Turns the paragraphs of the selection right to left, or back to left to right (those
    // without a direction of their own follow the first one's).
    void toggleBaseWritingDirection();
    void turnOffKerning();
    void loosenKerning();
    void tightenKerning();
    void changeFont(const std::function<QFont(const QFont &)> &convert);
    void changeAttributes(const std::function<QTextCharFormat(const QTextCharFormat &)> &convert);
    void changeColor(const QColor &c);

    // Removes "FTTextTag" and "FTTextList" from the whole text.
    void deleteTextTags();
    // Pastes without data-field tags or list marks in the pasted text.
    void paste() override;
    void pasteAsPlainText();

    void setSelection(const CCTextRange &r, bool upstream = false) override;

    // Finds the next misspelled word in this box and selects it; when there is none the pass
    // over the box is done and the owner passes it on to the next text object.
    void checkSpelling();
    bool isContinuousSpellCheckingEnabled() const { return mContinuousSpelling; }
    void toggleContinuousSpellChecking();

    // ---- Ruler client ----
    QList<CCRulerMarker> rulerMarkers() const override;
    void rulerDidAddMarker(CCRulerView *ruler, const CCRulerMarker &m) override;
    void rulerDidRemoveMarker(CCRulerView *ruler, const CCRulerMarker &m) override;
    void rulerDidMoveMarker(CCRulerView *ruler, const CCRulerMarker &from, const CCRulerMarker &to) override;

protected:
    VerticalLayout verticalLayout() const override;
    void didInterpretKey(const CCTextRange &before) override;
    void preparePastedText(QTextDocument *pasted) override;
    void paintEvent(QPaintEvent *e) override;

private:
    textTagAttribute highlightedField() const;
    // Applies `change` to every run of the highlighted field in a copy of the text, then puts
    // the copy in place as one undoable step named `actionName`.
    void changeFieldRuns(const std::function<void(QTextCharFormat &)> &change, const QString &actionName, bool fixNow);
    void changeSelectionRuns(const std::function<void(QTextCharFormat &)> &change);
    void changeTabs(const std::function<void(QList<QTextOption::Tab> &)> &change);
    qreal tailEdge() const;
    // The characters this box shows (as its vertical frame shows them, in vertical text).
    CCTextRange shownRange() const;
    // The box of the chain that shows character `index` when the chain shows vertical text.
    CCTextContainer *verticalContainerShowing(int index) const;

    CDDTextBlock *mBlock = nullptr;
    CCTextExtContainer *mExtContainer = nullptr;
};
