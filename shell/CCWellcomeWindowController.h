#pragma once

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QCheckBox;
class FTHttpClient;
class FTHttpReply;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

// The welcome window: the tutorial page, fetched over HTTPS from the address in the setting
// "FTWelcomePageAddress", with the bundled getting-started page ("error_tutorial_page.html")
// in its place when there is no address, the address is not HTTPS or the page cannot be
// fetched. While the page loads a busy indicator stands in its place. The check box is the
// preference "FTNeedShowWellcomeWindow" (whether the window shows when Lumora opens). Links
// open in the browser.
class CCWellcomeWindowController : public QWidget
{
    Q_OBJECT
public:
    static CCWellcomeWindowController *sharedWellcomeWindow();
    explicit CCWellcomeWindowController(QWidget *parent = nullptr);
    ~CCWellcomeWindowController() override;

    // Shows and centres the window and loads the page from the start.
    void showWindow();
    void updateScreencastsView();
    // The address of the tutorial page (the setting), and the bundled page's file.
    static QUrl tutorialUrl();
    static QString errorPagePath();

    bool isLoading() const;
    // Whether the page shown is the bundled one.
    bool isShowingErrorPage() const { return m_errorPage; }
    QTextBrowser *browser() const { return m_browser; }
    QCheckBox *showAtLaunchCheck() const { return m_isShowWindowCheck; }
    QPushButton *closeButton() const { return m_closeButton; }

    // Certificate authorities (PEM) trusted besides the system's (a private server of the tests).
    static void setExtraCaCertificates(const QByteArray &pem);

Q_SIGNALS:
    void pageLoaded();

private:
    void sendRequestToLoadErrorPage();
    void showPage(const QString &html, bool errorPage);
    void startAnimation();
    void stopAnimation();

    QStackedWidget *m_tabView;
    QTextBrowser *m_browser;
    QProgressBar *m_progress;
    QPushButton *m_closeButton;
    QCheckBox *m_isShowWindowCheck;
    FTHttpClient *m_network;
    QPointer<FTHttpReply> m_reply;
    bool m_errorPage = false;
};
