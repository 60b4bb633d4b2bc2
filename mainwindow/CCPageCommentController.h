#pragma once

#include <QObject>
#include <QPointer>

class CCMainWindowController;
class QTextEdit;
class QWidget;

// The one floating window, shared by every document window, that shows and edits the comment
// of the current page of the active document window. It is read-only and empty while master
// pages are edited or no document window is active. Its frame is kept under
// "DocumentPagesCommentWindowFrame"; the typing colour and font under
// "CommentTextViewTypingAttributesColor" and "CommentTextViewTypingAttributesFont".
class CCPageCommentController : public QObject
{
    Q_OBJECT
public:
    static CCPageCommentController *sharedPageCommentController();
    ~CCPageCommentController() override;

    CCMainWindowController *mainWindowController() const { return m_mainWindowController; }
    void setMainWindowController(CCMainWindowController *controller);
    QWidget *window();
    QTextEdit *commentTextView();
    bool windowVisible();
    void setWindowVisible(bool visible);
    void toggleWindowVisible();
    void updateControls();

private:
    CCPageCommentController();
    void loadWindow();
    void textDidChange();
    void typingAttributesChanged();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<CCMainWindowController> m_mainWindowController;
    QPointer<QWidget> m_window;
    QTextEdit *m_commentTextView = nullptr;
    bool m_updating = false;
};
