#pragma once

#include <QPointer>
#include <QWidget>

class CCMainWindowController;
class CFTCircleText;
class KeyValueObject;
class QButtonGroup;
class QSlider;
class QTextEdit;
class QToolButton;

// The window that edits text laid along a circle as ordinary running text. Every change goes
// back to the circle text at once (one undo step "Change Text" per change); the slider zooms
// the running text. It shows every change of the text it edits made elsewhere (undo and redo,
// scripts, a track list), so typing goes on from the text as it is. It follows the canvas's
// selection: another circle text switches it, a selection without one closes it, and so does
// another window coming to the front (the font and colour panels excepted). One editor per
// window, reused.
class CDDCircleTextEditor : public QWidget
{
    Q_OBJECT
public:
    static CDDCircleTextEditor *of(CCMainWindowController *controller);
    // Opens the editor of the front window when a circle text starts being edited.
    static void installEditorHook();

    void runForComponent(CFTCircleText *component);
    void setNewTextComponent(CFTCircleText *component);
    CFTCircleText *component() const { return m_component; }
    QTextEdit *textView() const { return m_text; }
    QSlider *zoomSlider() const { return m_zoom; }
    // The controls that style the selected components: alignment cells (checkable buttons whose
    // ids are the alignments), the text colour well and the one-point size steps.
    QButtonGroup *alignmentMatrix() const { return m_alignment; }
    QToolButton *colorWell() const { return m_colorWell; }
    QToolButton *smallerButton() const { return m_smaller; }
    QToolButton *biggerButton() const { return m_bigger; }

    // The slider's value as a factor; 0 reads as 0.01.
    double zoomValue() const;
    double minimumZoom() const;
    double maximumZoom() const;
    void zoomIn();
    void zoomOut();
    void setZoom(double value);
    double appliedZoom() const { return m_applied; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit CDDCircleTextEditor(CCMainWindowController *controller);
    void textDidChange();
    void selectionChanged();
    void followSelection();
    void focusWindowChanged(QWindow *window);
    void loadText();
    // Shows the component's text again, the caret and selection kept where they were.
    void reloadKeepingSelection();
    // The component's text changed: from anywhere but this window, it shows here at once.
    void componentTextChanged();
    // Opens beside the document window, wholly on its screen.
    void place();
    // The selected components' wrappers, and one key written to each.
    QList<KeyValueObject *> selectedWrappers() const;
    void setSelectionKey(const QVariant &value, const QString &key);
    void updateStyleControls();
    void chooseColor();

    QPointer<CCMainWindowController> m_controller;
    CFTCircleText *m_component = nullptr;
    QTextEdit *m_text;
    QSlider *m_zoom;
    QButtonGroup *m_alignment;
    QToolButton *m_colorWell;
    QToolButton *m_smaller;
    QToolButton *m_bigger;
    double m_applied = 1.0;
    bool m_loading = false;
    bool m_storing = false;
    QMetaObject::Connection m_followText;
    QMetaObject::Connection m_textGone;
};
