/*
 * Runs picture downloads end to end against a small HTTP server in the same process. A placeholder
 * image carries the address in its registered name; giving it to a picture starts the download,
 * and the result replaces the placeholder, is registered under a matching loaded name and is
 * announced. Server and downloads both live on the event loop, so nothing moves unless a test
 * turns it with waitUntil. The tests cover success, failures, cancelling and a picture deleted by
 * its own announcement. The image registry, the byte limit and the picture services outlive a
 * single test, so changed settings are put back.
 */
#include "common/LoopbackServer.h"
#include "common/TestSupport.h"

#include "foundation/CDDImageRegistry.h"
#include "foundation/CDDPicture.h"
#include "foundation/CImageURL.h"
#include "platform/NotificationCenter.h"

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// A tiny HTTP server on loopback: each path answers one fixed way.
class PictureServer : public QObject
{
public:
    PictureServer()
    {
        lumora::test::listenOnLoopback(server, this, [this](QTcpSocket *socket) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }

    // The port is known only once the server listens, so addresses are built on demand and cannot
    // be constants.
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

    // Four times the placeholder's 100 by 100 in both directions, which the crop test relies on.
    QByteArray picture = lumora::test::filledPng(Qt::red, QSize(400, 400), QImage::Format_ARGB32);
    int requests = 0;
    int deepestHop = 0; // of the redirect loop; retries of one hop by the network layer count once

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in several pieces, so bytes are gathered per socket until the blank
        // line that ends the headers.
        QByteArray &buf = pending[socket];
        buf += socket->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        ++requests;
        // The second word of the request line: "GET /pic.png HTTP/1.1" gives "/pic.png".
        const QByteArray path = buf.split(' ').value(1);
        buf.clear();
        QByteArray response;
        if (path == "/pic.png") {
            response = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                + QByteArray::number(picture.size()) + "\r\nConnection: close\r\n\r\n" + picture;
        } else if (path == "/loop" || path.startsWith("/loop?hop=")) {
            // The prefix "/loop?hop=" is 10 characters long, so the rest is the number:
            // "/loop?hop=3" gives 3 and redirects to hop 4. Since the number travels in the
            // address, a repeated request does not raise the depth.
            const int hop = path == "/loop" ? 0 : path.mid(10).toInt();
            deepestHop = std::max(deepestHop, hop);
            response = "HTTP/1.1 302 Found\r\nLocation: /loop?hop=" + QByteArray::number(hop + 1)
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else if (path == "/hop") {
            response = "HTTP/1.1 302 Found\r\nLocation: /pic.png\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else if (path == "/to-file") {
            // A redirect from the network to a local file, which the loader has to refuse.
            response = "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else if (path == "/huge") {
            // Declares more than any picture may hold.
            response = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 60000000\r\n\r\n"
                + QByteArray(4096, 'x');
        } else if (path == "/stream") {
            // No declared length: the body runs until the connection closes.
            response = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n" + QByteArray(20000, 'x');
        } else if (path == "/text") {
            response = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
        } else {
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        socket->write(response);
        // The reply to /huge lacks this header, so its connection stays open after 4096 bytes of
        // the 60000000 declared. The load can then end in time only if the client gives up by
        // itself, the declared size being over the limit of 52428800.
        if (response.contains("Connection: close"))
            socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> pending;
};

// Turns the event loop in slices of at most 20 ms until the condition holds or the time is up. A
// plain sleep would not do, as it would stop the server too.
bool waitUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met during the last slice still counts.
    return done();
}

// The name is the whole request: a prefix, the picture's address and, optionally, the address of
// its web site, parted by spaces.
CDDImageRef placeholder(const QString &name)
{
    QImage thumb(100, 100, QImage::Format_ARGB32);
    thumb.fill(Qt::gray);
    CDDImageRef img = CDDImage::fromImage(thumb);
    CDDImageRegistry::setName(img, name);
    return img;
}

struct Announcements : QObject
{
    Announcements()
    {
        // The null argument names no sender, so announcements from all pictures are gathered,
        // repeats included.
        NotificationCenter::defaultCenter()->addObserver(this, QString::fromLatin1(kImageHasLoadedFromInternet), nullptr,
                                                         [this](const Notification &n) {
                                                             urls << n.userInfo.value(QStringLiteral("url")).toString();
                                                         });
    }
    QStringList urls;
};

// Pictures download their placeholders as in the program, which installs the loader at start.
class InstalledLoader : public ::testing::Environment
{
public:
    void SetUp() override { CImageURL::install(); }
};
// The variable exists only so that the call runs before main starts the tests. GoogleTest takes
// over the environment and deletes it, so nothing here may.
[[maybe_unused]] const auto *const installedLoader = ::testing::AddGlobalTestEnvironment(new InstalledLoader);

} // namespace

TEST(CImageURL, LoadsRegistersAndAnnouncesTheFullPicture)
{
    PictureServer server;
    Announcements seen;
    QString tempName;
    // The services are shared by all pictures, and the lambda set next refers to a local variable,
    // so the old ones must be back before this test returns.
    const CDDPictureServices saved = CDDPicture::services();
    CDDPicture::services().nextTempFileName = [&](const QString &file) { return tempName = QStringLiteral("/tmp/run/") + file; };

    const QString u = server.url(QStringLiteral("/hop"));
    const QString site = QStringLiteral("http://example.test/page");
    CDDImageRef thumb = placeholder(QStringLiteral("PREFIX_URL_NEED_LOAD %1 %2").arg(u, site));
    CDDPicture first, second;
    first.setData(thumb);
    // Given in placeholder pixels. The full picture is 400 wide instead of 100, so every number is
    // multiplied by 4: 10, 10, 50, 50 becomes 40, 40, 200, 200.
    first.setSrcRect(10, 10, 50, 50);
    second.setData(thumb);
    EXPECT_TRUE(first.isLoading());
    EXPECT_TRUE(second.isLoading());
    EXPECT_EQ(first.getURL(), u);
    EXPECT_EQ(first.getWebSiteURL(), site);

    ASSERT_TRUE(waitUntil([&] { return !first.isLoading() && !second.isLoading(); }));
    // Only the prefix differs from the placeholder's name, so one name can be derived from the
    // other.
    const QString loadedName = QStringLiteral("PREFIX_URL_LOADED %1 %2").arg(u, site);
    const CDDImageRef loaded = CDDImageRegistry::imageNamed(loadedName);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(first.getData(), loaded);
    EXPECT_EQ(second.getData(), loaded) << "both pictures share the image registered first";
    EXPECT_EQ(loaded->size(), QSizeF(400, 400));
    EXPECT_EQ(first.crop, QRectF(40, 40, 200, 200)) << "the crop keeps its place on the full picture";
    EXPECT_EQ(first.getURL(), u);
    // The picture whose download ends first keeps the file it is saved under; the other shares
    // its image. Either may end first.
    const QString hop = QStringLiteral("/tmp/run/hop");
    EXPECT_TRUE(first.getDataRef().getData() == hop || second.getDataRef().getData() == hop)
        << first.getDataRef().getData().toStdString() << " / " << second.getDataRef().getData().toStdString();
    // One announcement for each picture, though they share an address, and with the original
    // address, not the redirected one.
    EXPECT_EQ(seen.urls.count(u), 2);

    // Placed again later in the run, the placeholder takes the downloaded picture at once.
    const int requests = server.requests;
    CDDPicture third;
    third.setData(thumb);
    EXPECT_EQ(third.getData(), loaded);
    EXPECT_FALSE(third.isLoading());
    EXPECT_EQ(server.requests, requests);
    CDDPicture::services() = saved;
}

TEST(CImageURL, FailuresKeepThePlaceholderAndStillAnnounce)
{
    PictureServer server;
    Announcements seen;
    // A cap of 0 leaves the limit as it is. /stream declares no length, so its 20000 bytes can be
    // stopped only by counting what arrives, here against 10000.
    struct Case { const char *path; qint64 cap; } cases[] = {
        {"/loop", 0}, {"/to-file", 0}, {"/huge", 0}, {"/stream", 10000}, {"/text", 0}, {"/missing", 0},
    };
    for (const Case &c : cases) {
        const qint64 oldCap = CImageURL::maxBytes();
        if (c.cap)
            CImageURL::setMaxBytes(c.cap);
        const QString u = server.url(QString::fromLatin1(c.path));
        CDDImageRef thumb = placeholder(QStringLiteral("PREFIX_URL_NEED_LOAD %1").arg(u));
        CDDPicture picture;
        picture.setData(thumb);
        EXPECT_TRUE(picture.isLoading()) << c.path;
        EXPECT_TRUE(waitUntil([&] { return !picture.isLoading(); })) << c.path;
        EXPECT_EQ(picture.getData(), thumb) << c.path;
        EXPECT_FALSE(CDDImageRegistry::imageNamed(QStringLiteral("PREFIX_URL_LOADED %1").arg(u))) << c.path;
        EXPECT_TRUE(seen.urls.contains(u)) << c.path;
        // The network layer may retry a request on its own when the server closes the connection,
        // so count the redirects followed, not the requests that arrived.
        EXPECT_LE(server.deepestHop, CImageURL::maxRedirects()) << c.path;
        // Put back within the loop, so the lowered limit does not decide the cases that follow.
        CImageURL::setMaxBytes(oldCap);
    }
    EXPECT_EQ(CImageURL::maxBytes(), qint64(50) * 1024 * 1024);
    // A scheme other than the web's, and a name without an address, yield no loader at all.
    EXPECT_FALSE(CImageURL::create(nullptr, QStringLiteral("PREFIX_URL_NEED_LOAD ftp://127.0.0.1/x.png")));
    EXPECT_FALSE(CImageURL::create(nullptr, QStringLiteral("PREFIX_URL_NEED_LOAD")));
}

TEST(CImageURL, DeletingWhileLoadingCancelsAndAnnounces)
{
    PictureServer server;
    Announcements seen;
    const QString u = server.url(QStringLiteral("/pic.png"));
    CDDImageRef thumb = placeholder(QStringLiteral("PREFIX_URL_NEED_LOAD %1").arg(u));
    {
        CDDPicture picture;
        picture.setData(thumb);
        ASSERT_TRUE(picture.isLoading());
        // While loading, the screen shows the placeholder with the loading band along its bottom.
        QImage screen(120, 120, QImage::Format_ARGB32_Premultiplied);
        screen.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter p(&screen);
            CDDDrawer drawer(&p, 1, true);
            CDDPictureDrawArgs a;
            a.frame = QRectF(0, 0, 120, 120);
            a.outline.addRect(a.frame);
            a.drawer = &drawer;
            picture.draw(a);
        }
        // Both points lie in the same column, one near the bottom and one near the middle, so the
        // band must be clearly lighter than the grey placeholder above it.
        EXPECT_GT(qGray(screen.pixel(5, 110)), qGray(screen.pixel(5, 50)) + 30);
        // No events run between this call and the checks, so the load must be stopped and
        // announced within onDelete itself.
        picture.onDelete();
        EXPECT_FALSE(picture.isLoading());
        EXPECT_EQ(picture.getData(), thumb);
        EXPECT_TRUE(seen.urls.contains(u));
    }
    // A picture destroyed mid-download leaves nothing behind that a late reply could touch.
    {
        CDDPicture picture;
        picture.setData(thumb);
    }
    lumora::test::drainEvents();
    // The condition never holds, so this simply keeps events running for 200 ms, time enough for a
    // late local reply to show up.
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(CDDImageRegistry::imageNamed(QStringLiteral("PREFIX_URL_LOADED %1").arg(u)));
}

TEST(CImageURL, CropOfAPictureWithoutSizeIsLeftAlone)
{
    CDDPicture picture;
    picture.setSrcRect(1, 2, 3, 4);
    // No image was set before, so there is no old size to scale the crop from, and it must stay as
    // given. Only the new image's size matters; its pixels are never filled.
    picture.setLoadedImage(CDDImage::fromImage(QImage(40, 40, QImage::Format_ARGB32)));
    EXPECT_EQ(picture.crop, QRectF(1, 2, 3, 4));
}

TEST(CImageURL, AnObserverMayDeleteThePictureWhenItIsAnnounced)
{
    PictureServer server;
    const QString u = server.url(QStringLiteral("/pic.png"));
    // On the heap because the observer deletes it in the middle of its own announcement. The code
    // that announces must therefore not touch the picture afterwards.
    auto *picture = new CDDPicture;
    QObject owner;
    bool deleted = false;
    NotificationCenter::defaultCenter()->addObserver(&owner, QString::fromLatin1(kImageHasLoadedFromInternet), nullptr,
                                                     [&](const Notification &n) {
                                                         // The sender is compared because the observer hears
                                                         // other pictures too, and the flag rules out a
                                                         // second delete.
                                                         if (n.sender == picture && !deleted) {
                                                             deleted = true;
                                                             delete picture;
                                                         }
                                                     });
    picture->setData(placeholder(QStringLiteral("PREFIX_URL_NEED_LOAD %1 deleted-by-observer").arg(u)));
    EXPECT_TRUE(waitUntil([&] { return deleted; }));
    // Lets work queued before the deletion run now, while a use of the dead picture would still
    // fall within this test.
    lumora::test::drainEvents();
}
