/*
 * Check which page the welcome window loads for a given address setting, when it is offered at
 * launch, and that closing it ends the event loop. Pages come from a TLS server living on the
 * test's own thread, so it answers only while the test spins the event loop. Launch decisions flow
 * from the settings and the shared environment object into callbacks that merely count. Both are
 * process-wide state, so the first two tests clear the settings before they begin.
 */
#include "foundation/CAEnvironment.h"
#include "shell/CCDocumentController.h"
#include "shell/CCWellcomeWindowController.h"
#include "common/TestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QFile>
#include <QSettings>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString loadedText(CCWellcomeWindowController &window)
{
    // The wait also runs the event loop that the loopback server needs to answer. Its result is
    // dropped: after ten seconds the text shown so far is returned, and the caller's check on that
    // text reports the failure.
    if (window.isLoading())
        (void)QTest::qWaitFor([&] { return !window.isLoading(); }, 10000);
    return window.browser()->toPlainText();
}

// A private HTTPS server on loopback answering every request with `page`.
class LoopbackPage : public QSslServer
{
public:
    explicit LoopbackPage(const QByteArray &page) : m_page(page)
    {
        // The configuration has to be in place before listen(), so that the first connection
        // already finds a certificate and key for its handshake.
        QFile cert(QStringLiteral(LUMORA_TEST_DATA "/loopback-cert.pem")), key(QStringLiteral(LUMORA_TEST_DATA "/loopback-key.pem"));
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        certificate = QSslCertificate(&cert, QSsl::Pem);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate);
        config.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
        setSslConfiguration(config);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A blank line ends the header of an HTTP request, so nothing is sent until it
                    // has been seen.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // Content-Length counts the bytes of the stored page. The reply announces that
                    // the connection closes, and disconnectFromHost() first sends whatever is
                    // still waiting to be written.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(m_page.size()) + "\r\n\r\n" + m_page);
                    socket->disconnectFromHost();
                });
        });
        // With no port given the system picks a free one, which the test asks for through
        // serverPort().
        listen(QHostAddress::LocalHost);
    }
    // Public so that the test can hand it to the window as an authority to accept.
    QSslCertificate certificate;

private:
    QByteArray m_page;
};

} // namespace

TEST(Welcome, PageOverHttpsElseTheBundledPage)
{
    qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
    QSettings().clear();
    CCWellcomeWindowController window;
    QSettings settings;
    // No address, plain HTTP, an address that forms no URL, a server that is not there.
    for (const char *address : {"", "http://127.0.0.1:9/page.html", "https://exa mple.com:x/", "https://127.0.0.1:9/"}) {
        // The same window is shown again for each address, so showWindow() has to read the setting
        // afresh every time.
        settings.setValue(QStringLiteral("FTWelcomePageAddress"), QString::fromLatin1(address));
        window.showWindow();
        EXPECT_TRUE(loadedText(window).contains(QStringLiteral("Getting started with Lumora"))) << address;
        EXPECT_TRUE(window.isShowingErrorPage()) << address;
    }

    // Skipping only here lets the fallback checks above run even without a TLS backend.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    LoopbackPage server("<html><body><h1>Tutorials from the server</h1><video id=\"movie\"></video></body></html>");
    ASSERT_TRUE(server.isListening());
    // This must come before showWindow(), or the handshake with the test's own certificate would
    // be refused and the error page shown.
    CCWellcomeWindowController::setExtraCaCertificates(server.certificate.toPem());
    settings.setValue(QStringLiteral("FTWelcomePageAddress"),
                      QStringLiteral("https://127.0.0.1:%1/welcome.html").arg(server.serverPort()));
    window.showWindow();
    // No events have run since showWindow(), so the server cannot have answered and the load must
    // still be under way.
    EXPECT_TRUE(window.isLoading());
    EXPECT_TRUE(loadedText(window).contains(QStringLiteral("Tutorials from the server")));
    EXPECT_FALSE(window.isShowingErrorPage());
    lumora::test::saveArtifact(window.grab().toImage(), QStringLiteral("welcome.png"));
    // The extra certificates are static and would otherwise stay in force for windows made later.
    CCWellcomeWindowController::setExtraCaCertificates(QByteArray());
}

TEST(Welcome, ShownOncePerRunWhileThePreferenceAllows)
{
    QSettings().clear();
    CCEnvironment *environment = CAEnvironment::sharedEnvironment();
    environment->setNoAssistantRunMode(true); // the welcome window shows in this mode too
    environment->setIsAutoSavedDialogRunning(false);
    CCWellcomeWindowController window;
    EXPECT_TRUE(window.showAtLaunchCheck()->isChecked());
    // One click must clear the box and write the preference at once, since the next line reads it
    // through a static getter.
    QTest::mouseClick(window.showAtLaunchCheck(), Qt::LeftButton);
    EXPECT_FALSE(CCEnvironment::isNeedShowWellcomeWindow());
    // Asked for (the Help menu's "Video Tutorials"), it still shows, its box unchecked.
    window.showWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.showAtLaunchCheck()->isChecked());
    QTest::mouseClick(window.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());

    // Both counters run on through all three controllers below, so a call in the wrong place also
    // upsets the later totals.
    int shown = 0, assistants = 0;
    {
        // With the preference off and no assistant wanted, the request opens nothing at all:
        // neither callback runs and the answer is still false.
        CCDocumentController documents;
        documents.setWelcomeShower([&] { ++shown; });
        documents.setAssistantShower([&] { ++assistants; });
        EXPECT_FALSE(documents.applicationShouldOpenUntitledFile());
        EXPECT_EQ(shown, 0);
    }
    CCEnvironment::setNeedShowWellcomeWindow(true);
    environment->setNoAssistantRunMode(false);
    CCDocumentController documents;
    documents.setWelcomeShower([&] { ++shown; });
    documents.setAssistantShower([&] { ++assistants; });
    // The first request opens the assistant (and no document), the second a blank document.
    EXPECT_FALSE(documents.applicationShouldOpenUntitledFile());
    EXPECT_TRUE(documents.applicationShouldOpenUntitledFile());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(assistants, 1);
    QSettings().setValue(QStringLiteral("FTAssistantStart"), false);
    // A new controller is needed because the one above has used up its first request. With the
    // assistant turned off, the very first request already asks for a blank document.
    CCDocumentController withoutAssistant;
    withoutAssistant.setAssistantShower([&] { ++assistants; });
    EXPECT_TRUE(withoutAssistant.applicationShouldOpenUntitledFile());
    EXPECT_EQ(assistants, 1);
}

// With "--no-assistant" the welcome window may be the only window: closing it ends the program
// rather than leaving a process with no window and no menu.
TEST(Welcome, ClosingItAsTheLastWindowEndsTheProgram)
{
    CCWellcomeWindowController window;
    window.showWindow();
    ASSERT_TRUE(window.isVisible());
    bool lastClosed = false;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &window, [&] { lastClosed = true; });
    // The click is queued so that it happens inside exec(); closing the window earlier would leave
    // no running loop to end.
    QTimer::singleShot(0, &window, [&] { QTest::mouseClick(window.closeButton(), Qt::LeftButton); });
    QTimer fallback;
    fallback.setSingleShot(true);
    // If closing the window does not end the loop, this ends it after five seconds with code 2, so
    // the test fails on the expected 0 instead of hanging.
    QObject::connect(&fallback, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    fallback.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(lastClosed);
}
