/*
 * Shows a web page in a window, with a bundled page as the fallback. Each showing starts a new
 * load: the progress bar comes up, the address from the settings is fetched, and either its body
 * or the bundled page ends in one common routine that sets the text and title and signals the end.
 * A stack of two pages carries the loading state, index 0 for the browser and 1 for the progress
 * bar. `m_reply` names the current request, and an answer from a different one is dropped.
 */
#include "shell/CCWellcomeWindowController.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "foundation/FTHttp.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Bounds both the fetched and the bundled page. A longer page is cut at 4194304 bytes and still
// shown, not refused.
constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;

// One value for the whole process, read at the start of each fetch, so a change takes effect with
// the next load.
QByteArray &extraCertificates()
{
    static QByteArray certificates;
    return certificates;
}

QString productName()
{
    const QString name = FTBundleInfo(QStringLiteral("NSHumanReadableCompleteName")).toString();
    return name.isEmpty() ? QStringLiteral("Lumora") : name;
}

} // namespace

// The window has no parent, and closing it only hides it, so later calls normally get the same one
// back; a new one is made if it was deleted.
CCWellcomeWindowController *CCWellcomeWindowController::sharedWellcomeWindow()
{
    static QPointer<CCWellcomeWindowController> shared;
    if (!shared)
        shared = new CCWellcomeWindowController;
    return shared;
}

void CCWellcomeWindowController::setExtraCaCertificates(const QByteArray &pem)
{
    extraCertificates() = pem;
}

CCWellcomeWindowController::CCWellcomeWindowController(QWidget *parent)
    : QWidget(parent, Qt::Window), m_tabView(new QStackedWidget(this)), m_browser(new QTextBrowser),
      m_progress(new QProgressBar), m_closeButton(new QPushButton(FTLocalizedString("Close", "cc"), this)),
      m_isShowWindowCheck(new QCheckBox(this)), m_network(new FTHttpClient(this))
{
    setObjectName(QStringLiteral("WellcomeWindow"));
    setWindowTitle(FTLocalizedString("%@ Video Tutorials", "cc").replace(QStringLiteral("%@"), productName()));
    m_isShowWindowCheck->setText(
        FTLocalizedString("Show this window when %@ opens", "cc").replace(QStringLiteral("%@"), productName()));
    // Set before the `toggled` connection below, so filling in the stored value does not write it
    // back.
    m_isShowWindowCheck->setChecked(CCEnvironment::isNeedShowWellcomeWindow());
    m_browser->setOpenExternalLinks(true);
    // Makes the browser emit `anchorClicked` without following the link itself; the handler below
    // then decides where each link goes.
    m_browser->setOpenLinks(false);
    // An empty range makes the bar a busy indicator, as the progress of the fetch is not measured.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(200);
    auto *loading = new QWidget;
    auto *loadingLayout = new QHBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(m_progress);
    loadingLayout->addStretch(1);
    // The order fixes the indexes used elsewhere: the browser is 0, the loading page 1. Adding
    // them also gives both widgets their parent.
    m_tabView->addWidget(m_browser);
    m_tabView->addWidget(loading);
    m_tabView->setCurrentIndex(1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_isShowWindowCheck);
    bottom->addStretch(1);
    bottom->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabView, 1);
    layout->addLayout(bottom);
    resize(720, 560);

    connect(m_isShowWindowCheck, &QCheckBox::toggled, this,
            [](bool on) { CCEnvironment::setNeedShowWellcomeWindow(on); });
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Links go to the browser; a link inside the bundled page stays in the window.
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")
            || url.scheme() == QLatin1String("mailto"))
            QDesktopServices::openUrl(url);
        else
            m_browser->setSource(url);
    });
}

// Stops a running fetch while the members still exist; the network client is a child and is
// deleted only later, by the QObject destructor.
CCWellcomeWindowController::~CCWellcomeWindowController()
{
    if (m_reply)
        m_reply->abort();
}

// An unset or malformed address gives an invalid URL, which leads to the bundled page.
QUrl CCWellcomeWindowController::tutorialUrl()
{
    return QUrl(QSettings().value(QStringLiteral("FTWelcomePageAddress")).toString(), QUrl::StrictMode);
}

QString CCWellcomeWindowController::errorPagePath()
{
    return CCEnvironment::resourcePath() + QStringLiteral("/welcome/error_tutorial_page.html");
}

void CCWellcomeWindowController::showWindow()
{
    // The setting may have changed since the window was built. If the tick changes here, `toggled`
    // stores the same value once more.
    m_isShowWindowCheck->setChecked(CCEnvironment::isNeedShowWellcomeWindow());
    show();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    raise();
    activateWindow();
    updateScreencastsView();
}

bool CCWellcomeWindowController::isLoading() const
{
    return m_tabView->currentIndex() == 1;
}

void CCWellcomeWindowController::startAnimation()
{
    m_tabView->setCurrentIndex(1);
    m_progress->show();
}

// Only hides the bar; loading ends for `isLoading` when `showPage` switches the stack to index 0.
void CCWellcomeWindowController::stopAnimation()
{
    m_progress->hide();
}

void CCWellcomeWindowController::updateScreencastsView()
{
    FTEndReply(m_reply, this);
    startAnimation();
    const QUrl url = tutorialUrl();
    // Only a page fetched over HTTPS is shown; no address, another scheme or an address that
    // forms no URL shows the bundled page at once.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        sendRequestToLoadErrorPage();
        return;
    }
    FTHttpRequest request(url);
    request.transferTimeoutMs = 15000;
    request.extraCaCertificates = extraCertificates();
    FTHttpReply *reply = m_network->get(request);
    // Set before the handler is connected, since the handler compares its own reply with this
    // member.
    m_reply = reply;
    connect(reply, &FTHttpReply::finished, this, [this, reply] {
        reply->deleteLater();
        // A reply replaced by a later load must not overwrite the newer page; its deletion is
        // already scheduled above.
        if (reply != m_reply)
            return;
        const QByteArray body = reply->error() == FTHttpReply::NoError ? reply->read(kMaxPageBytes) : QByteArray();
        // An empty body counts as a failure, so the window does not end up blank. The reply's own
        // address is tested for https as well as the one asked for.
        if (reply->error() != FTHttpReply::NoError || body.isEmpty()
            || reply->url().scheme() != QLatin1String("https")) {
            sendRequestToLoadErrorPage();
            return;
        }
        showPage(QString::fromUtf8(body), false);
    });
}

void CCWellcomeWindowController::sendRequestToLoadErrorPage()
{
    QFile file(errorPagePath());
    QString html;
    if (file.open(QIODevice::ReadOnly))
        html = QString::fromUtf8(file.read(kMaxPageBytes));
    // A bundled page that is missing, unreadable or empty still leaves a heading with the product
    // name.
    if (html.isEmpty())
        html = QStringLiteral("<h1>%1</h1>").arg(productName());
    showPage(html, true);
}

// Both outcomes of a load end here. For the bundled page chosen at once this runs inside
// `showWindow`, so a listener for `pageLoaded` must be connected before that call.
void CCWellcomeWindowController::showPage(const QString &html, bool errorPage)
{
    m_errorPage = errorPage;
    m_browser->setHtml(html);
    // The title names what the window shows: the page's own title (the bundled page is a
    // getting-started guide, no tutorials), else the tutorials.
    const QString pageTitle = m_browser->documentTitle().simplified();
    setWindowTitle(!pageTitle.isEmpty() ? pageTitle
                                        : FTLocalizedString("%@ Video Tutorials", "cc").replace(QStringLiteral("%@"), productName()));
    m_tabView->setCurrentIndex(0);
    stopAnimation();
    // Comes last, so a listener finds the text and title set and `isLoading` false.
    Q_EMIT pageLoaded();
}
