#pragma once

#include "text/CCFieldEditorSession.h"
#include "text/editor/CCTextEditView.h"

#include <QVariantMap>

// The shared field editor: the one text view in which every simple text (text boxes, address
// text, the other simple kinds) is edited in place. It shows and edits the text's own content,
// grows the text's box as the user types (through the editing host), carries the spelling pass
// on to the next text, and in address mode ends editing with keypad Enter, Tab and Shift-Tab.
//
// When it reports the end of editing (textDidEndEditing) the view engine ends editing of the
// text through the front window's editing host.
class CCFieldEditor : public CCTextEditView, public CCFieldEditorSession
{
    Q_OBJECT
public:
    CCFieldEditor();
    ~CCFieldEditor() override;

    // The application's field editor, made on first use and registered as the shared one.
    static CCFieldEditor *sharedEditor();

    // ---- CCTextEditorSession / CCFieldEditorSession ----
    CCTextRange selectedRange() const override { return selection(); }
    void setSelectedRange(const CCTextRange &r) override { setSelection(r); }
    CCTextAttributes typingAttributes() const override;
    void setTypingAttributes(const CCTextAttributes &a) override { setTypingFormat(a); }
    void insertText(const QString &text) override { CCTextEditView::insertText(text); }
    void deleteSelection() override { deleteSelectedText(); }
    QRectF frame() const override { return mFrame; }
    void setFrame(const QRectF &r) override;
    void attachToText(CDDText *text) override;
    CDDText *editedText() const override { return mText; }
    void setAddressFieldEditor(bool on) override { _isAddressFieldEditor = on; }
    bool isAddressFieldEditor() const override { return _isAddressFieldEditor; }
    void setMinSize(const QSizeF &s) override { mMinSize = s; }
    void addToDocumentView() override;
    void removeFromDocumentView() override;
    void unmarkText() override { CCTextEditView::unmarkText(); }
    void replayEvent(const QEvent *e) override;

    // Applies a colour from the colour panel to the selection, unless another colour well of
    // the inspector is active.
    void changeColor(const QColor &c);
    void checkSpelling();
    bool isContinuousSpellCheckingEnabled() const { return mContinuousSpelling; }
    void toggleContinuousSpellChecking();

signals:
    // The end of editing from the keyboard: {"NSTextMovement": 17} for Tab, 18 for Shift-Tab,
    // no information for keypad Enter.
    void textDidEndEditing(const QVariantMap &userInfo);

protected:
    bool interpretKey(QKeyEvent *e) override;

private:
    void endEditingFromKeyboard(const QVariantMap &userInfo);

    CDDText *mText = nullptr;
    bool _isAddressFieldEditor = false;
    QSizeF mMinSize;
};
