/*
 * Checks the updater over a real HTTPS connection that stays on the machine. A loopback server
 * answers fixed paths with feeds, broken text, an oversized body or a redirect to itself, and a
 * helper turns the updater's signal into a return value. The feed address and the on/off state are
 * set through static calls before each stage, and the settings are cleared around the run. Picking
 * an item from a feed is also tested alone, without a network.
 */
#include "shell/CCUpdater.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString &name)
{
    QFile file(QStringLiteral(LUMORA_TEST_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The old item, build 3, comes first, so taking the first item would miss the newer one. `%1`
// stands twice and one arg() fills both: feed(5) gives "Lumora 5" and build 5.
QByteArray feed(int build, const char *page = "https://example.org/lumora")
{
    return QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Lumora</title>"
                          "<item><title>Lumora old</title><link>https://example.org/old</link><build>3</build></item>"
                          "<item><title>Lumora %1</title><link>%2</link><build>%1</build></item>"
                          "</channel></rss>")
        .arg(build)
        .arg(QString::fromLatin1(page))
        .toUtf8();
}

// A small HTTPS server on loopback that answers each path with a canned reply.
class LoopbackServer : public QObject
{
public:
    // Everything is set before listen(), so no connection arrives unprepared. The system picks a
    // free port, which url() reads back.
    LoopbackServer()
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(QSslCertificate(fileBytes(QStringLiteral("loopback-cert.pem"))));
        ssl.setPrivateKey(QSslKey(fileBytes(QStringLiteral("loopback-key.pem")), QSsl::Rsa));
        server.setSslConfiguration(ssl);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
        server.listen(QHostAddress::LocalHost);
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }
    // Lets a test prove that no request was made, which an outcome alone cannot show.
    int requests = 0;

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        // "GET /new HTTP/1.1" split at spaces has "/new" at index 1.
        const QByteArray path = request.split(' ').value(1);
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n", body;
        if (path == "/new")
            body = feed(999999);
        else if (path == "/old")
            body = feed(5);
        else if (path == "/bad")
            body = "<rss><channel><item><title>broken";
        else if (path == "/big")
            body = QByteArray(2 * 1024 * 1024, ' ');
        else if (path == "/loop")
            head = "HTTP/1.1 302 Found\r\nLocation: /loop\r\n";
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(head + body);
        // Bytes still waiting are sent before the socket closes, so the 2 MiB body is not cut
        // short.
        socket->disconnectFromHost();
    }

    QSslServer server;
};

// The spy is attached first because the result may arrive during the call itself; waiting after
// that would use up the full 10 seconds. With no signal at all, the result is Failed with "no
// answer".
CCUpdater::Result check(CCUpdater &updater)
{
    QSignalSpy spy(&updater, &CCUpdater::finished);
    updater.checkForUpdates();
    if (spy.isEmpty())
        spy.wait(10000);
    return spy.isEmpty() ? CCUpdater::Result{CCUpdater::Outcome::Failed, 0, {}, {}, QStringLiteral("no answer")}
                         : spy.first().first().value<CCUpdater::Result>();
}

} // namespace

Q_DECLARE_METATYPE(CCUpdater::Result)

TEST(Updater, AgainstALoopbackServer)
{
    qRegisterMetaType<CCUpdater::Result>();
    QSettings().clear();
    LoopbackServer server;
    CCUpdater updater;
    // Without this the client would refuse the server's certificate, and no feed would be read.
    updater.setExtraCaCertificates(fileBytes(QStringLiteral("loopback-cert.pem")));
    QList<QUrl> opened;
    updater.setPageOpener([&opened](const QUrl &page) { opened << page; });

    // Off (the default): no request at all.
    CCUpdater::setFeedUrl(server.url(QStringLiteral("/new")));
    EXPECT_EQ(check(updater).outcome, CCUpdater::Outcome::Off);
    // Gives a request sent by mistake time to reach the server and be counted.
    lumora::test::drainEvents();
    EXPECT_EQ(server.requests, 0);

    CCUpdater::setEnabled(true);
    CCUpdater::Result newer = check(updater);
    ASSERT_EQ(newer.outcome, CCUpdater::Outcome::NewerAvailable) << newer.message.toStdString();
    EXPECT_EQ(newer.build, 999999);
    EXPECT_EQ(newer.page, QUrl(QStringLiteral("https://example.org/lumora")));
    updater.openPage(newer.page);
    EXPECT_EQ(opened, QList<QUrl>{newer.page});

    CCUpdater::setFeedUrl(server.url(QStringLiteral("/old")));
    EXPECT_EQ(check(updater).outcome, CCUpdater::Outcome::UpToDate);

    struct Bad
    {
        QUrl url;
        const char *says;
    };
    const Bad bad[] = {{QUrl(QStringLiteral("http://127.0.0.1/new")), "https"},
                       {server.url(QStringLiteral("/loop")), "redirects"},
                       {server.url(QStringLiteral("/big")), "too large"},
                       {server.url(QStringLiteral("/bad")), "could not be read"}};
    // Matching the text as well keeps one kind of failure from passing for another.
    for (const Bad &b : bad) {
        CCUpdater::setFeedUrl(b.url);
        const CCUpdater::Result result = check(updater);
        EXPECT_EQ(result.outcome, CCUpdater::Outcome::Failed) << b.says;
        EXPECT_TRUE(result.message.contains(QString::fromLatin1(b.says))) << result.message.toStdString();
    }
    QSettings().clear();
}

// Against build 480, the item with 900 is passed over for its page, which leaves build 3: up to
// date, not failed. A feed with no items does fail.
TEST(Updater, FeedItemsWithoutASafePageAreSkipped)
{
    EXPECT_EQ(CCUpdater::resultForFeed(feed(900, "javascript:alert(1)"), 480).outcome, CCUpdater::Outcome::UpToDate);
    EXPECT_EQ(CCUpdater::resultForFeed(feed(900), 480).build, 900);
    EXPECT_EQ(CCUpdater::resultForFeed("<rss><channel></channel></rss>", 480).outcome, CCUpdater::Outcome::Failed);
}
