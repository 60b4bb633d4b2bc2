// The map sheet in a document window, reached through Insert > Image > Map…, with a tile server
// and a search service on loopback: OK before the map has loaded warns, loads the page again and
// places nothing; with the map loaded OK places one picture of the view's shape, fitted on the
// printable ring of the disc with its mark and attribution, as the undo step "Insert", the map
// alone drawn again from the tiles at 300 dpi (no zoom buttons, no pop-up, the mark, the
// attribution small in a corner); an address with quotes and a script tag reaches the page as
// text; a link asking for a new window goes to the desktop's browser; the page's requests carry
// the program's name and version.

#include "media/web/CGoogleMapsBrowserController.h"
#include "media/map/CMapModuleApi.h"
#include "mainwindow/CCDocView.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTPicture.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"
#include "WindowTestSupport.h"
#include "common/QTryAssertions.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

namespace {

// Tiles (any /tiles/z/x/y.png, a plain 256 x 256 picture, or 503 while `tilesOn` is false) and
// places (/search: one place for any query) over HTTP on loopback. Notes each request's user
// agent and each query searched for.
class MapServers : public QObject
{
public:
    MapServers()
    {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(236, 232, 222));
        {
            // Blocks of streets, so that a picture of the map shows the tiles.
            QPainter painter(&tile);
            painter.setPen(QPen(Qt::white, 6));
            for (int at = 32; at < 256; at += 64) {
                painter.drawLine(at, 0, at, 256);
                painter.drawLine(0, at, 256, at);
            }
            painter.fillRect(QRect(140, 140, 40, 40), QColor(170, 211, 223));
        }
        QBuffer buffer(&m_tile);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    bool tilesOn = true;
    int tileRequests = 0;
    QStringList tilePaths;
    QStringList userAgents;
    QStringList searched;

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &buf = m_pending[socket];
        buf += socket->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        const QByteArray head = buf.left(buf.indexOf("\r\n\r\n"));
        buf.clear();
        const QList<QByteArray> lines = head.split('\n');
        const QByteArray target = lines.value(0).split(' ').value(1);
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("user-agent:"))
                userAgents << QString::fromUtf8(line.mid(11).trimmed());
        const QUrl url(QStringLiteral("http://h") + QString::fromUtf8(target));
        QByteArray type = "text/plain", body, status = "200 OK";
        if (url.path().startsWith(QLatin1String("/tiles/"))) {
            ++tileRequests;
            tilePaths << url.path();
            if (tilesOn) {
                type = "image/png";
                body = m_tile;
            } else {
                status = "503 Service Unavailable";
            }
        } else if (url.path() == QLatin1String("/search")) {
            searched << QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            type = "application/json";
            body = QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("lat"), QStringLiteral("51.508")},
                                                        {QStringLiteral("lon"), QStringLiteral("-0.128")},
                                                        {QStringLiteral("display_name"), QStringLiteral("Place")}}})
                       .toJson(QJsonDocument::Compact);
        } else {
            status = "404 Not Found";
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                      + QByteArray::number(body.size())
                      + "\r\nAccess-Control-Allow-Origin: *\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
                      + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_tile;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// Takes the addresses the program hands to the desktop's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void handle(const QUrl &url) { urls << url; }
};

class MapSheetTest : public windowtest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QSettings().setValue(QStringLiteral("MapTileServer"), servers.base() + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
        QSettings().setValue(QStringLiteral("MapGeocoderServer"), servers.base());
        c = openWindow();
        c->window()->show();
        doc = c->ftDocument();
        doc->setDocumentSizeX(340, 0, false);
        doc->setDocumentSizeY(340, 0, false);
    }
    void TearDown() override
    {
        if (sheet)
            sheet->hide();
        c->setCloseGuard({});
        WindowTest::TearDown();
    }

    // Insert > Image > Map…, as a user chooses it.
    void openSheet()
    {
        CCMainMenuBar *bar = CCMainMenuBar::shared();
        bar->validateForDisplay();
        QAction *item = bar->itemFor(QStringLiteral("startGoogleMapsBrowser:"));
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->text(), QStringLiteral("Map…"));
        ASSERT_TRUE(item->isVisible() && item->isEnabled());
        item->trigger();
        sheet = c->window()->findChild<CGoogleMapsBrowserController *>();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->isVisible());
    }
    QPushButton *button(const char *name) const { return sheet->findChild<QPushButton *>(QLatin1String(name)); }
    const FTComponentList &layer() const { return doc->GetComponents(0, false, false); }
    // A page function's answer.
    QVariant ask(const QString &function)
    {
        QVariant answer;
        bool done = false;
        sheet->mapView()->call(function, {}, [&](const QVariant &a) {
            answer = a;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000)) << function.toStdString();
        return answer;
    }

    MapServers servers;
    CCMainWindowController *c = nullptr;
    CFTCoreDoc *doc = nullptr;
    CGoogleMapsBrowserController *sheet = nullptr;
};

// The map's alerts name the service its tiles come from: OpenStreetMap by default, else the
// tile server the preferences name.
TEST_F(MapSheetTest, TheServiceIsNamedAfterTheTileServer)
{
    const struct
    {
        QString preference, name;
    } cases[] = {{QString(), QStringLiteral("OpenStreetMap")},
                 {QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"), QStringLiteral("OpenStreetMap")},
                 {QStringLiteral("https://maps.tiles.test/{z}/{x}/{y}.png"), QStringLiteral("maps.tiles.test")}};
    for (const auto &k : cases) {
        if (k.preference.isEmpty())
            QSettings().remove(QStringLiteral("MapTileServer"));
        else
            QSettings().setValue(QStringLiteral("MapTileServer"), k.preference);
        EXPECT_EQ(CGoogleMapsBrowserController::serviceName(), k.name) << k.preference.toStdString();
    }
}

TEST_F(MapSheetTest, OkBeforeTheMapHasLoadedWarnsReloadsAndPlacesNothing)
{
    servers.tilesOn = false; // the tile server answers, but with no map
    openSheet();
    ASSERT_NE(sheet->mapView(), nullptr);
    EXPECT_EQ(sheet->address(), CGoogleMapsBrowserController::defaultAddress());
    const int loads = sheet->loadCount();

    // At once, while the page is still loading.
    button("ok")->click();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->alert() != nullptr, 20000);
    // The alert names the service the map uses: here the test's own tile server.
    EXPECT_EQ(sheet->alert()->text(), QStringLiteral("Unable to connect to the 127.0.0.1 server."));
    EXPECT_TRUE(sheet->alert()->informativeText().startsWith(QStringLiteral("You are not connected to the Internet")));
    EXPECT_GT(sheet->loadCount(), loads) << "the page is loaded again";
    EXPECT_TRUE(layer().empty());
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays";

    // Once loading is over the map is still missing: OK warns again and still places nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->isLoading(), 20000);
    EXPECT_FALSE(sheet->isMapLoaded());
    sheet->alert()->buttons().first()->click();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->alert() == nullptr, 5000);
    button("ok")->click();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->alert() != nullptr, 20000);
    EXPECT_TRUE(layer().empty());
    EXPECT_GT(servers.tileRequests, 0);
}

TEST_F(MapSheetTest, OkWithTheMapLoadedPlacesTheMapFittedOnTheDiscAsInsert)
{
    openSheet();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->isMapLoaded(), 30000);
    EXPECT_EQ(sheet->alert(), nullptr);
    // The map goes to the address once loaded.
    QTRY_VERIFY_WITH_TIMEOUT(servers.searched.contains(CGoogleMapsBrowserController::defaultAddress()), 10000);
    // Every request says who asks: the program and its version.
    ASSERT_FALSE(servers.userAgents.isEmpty());
    for (const QString &agent : servers.userAgents)
        EXPECT_EQ(agent, QStringLiteral("Lumora/") + QCoreApplication::applicationVersion());

    // A marked place, its pop-up open on the page, at zoom 15.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ask(QStringLiteral("getStaticMapURL")).toString().contains(QLatin1String("#map=15/")); }, 15000))
        << ask(QStringLiteral("getStaticMapURL")).toString().toStdString();
    button("placeMarker")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ask(QStringLiteral("placeLabels")).toList().size() == 1; }, 10000));
    QTest::qWait(600); // the map's move to the place
    const int tilesBefore = servers.tilePaths.size();

    button("ok")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer().size() == 1; }, 20000))
        << "tiles asked: " << servers.tilePaths.size() - tilesBefore << "; alert: " << (sheet->alert() != nullptr)
        << "; drawing: " << (sheet->mapPrint() != nullptr)
        << "; view: " << ask(QStringLiteral("getPrintView")).toString().toStdString();
    auto *picture = dynamic_cast<CFTPicture *>(layer().front());
    ASSERT_NE(picture, nullptr);
    // Fitted into the disc: the map of the view's shape, its mark (the middle) and its
    // attribution (the bottom-right corner) where the disc prints, not in its hole or past its
    // rim.
    const QRectF placed(picture->GetOriginX(), picture->GetOriginY(), picture->GetSizeX(), picture->GetSizeY());
    EXPECT_NEAR(placed.width() / placed.height(), 500.0 / 300.0, 1e-6);
    EXPECT_LE(placed.width(), 500);
    EXPECT_GE(placed.width(), 120) << "as large as the printable ring allows";
    const QPainterPath surface = CCDocView::surfacePathForRect(QRectF(0, 0, 340, 340), doc, 0);
    const double s = placed.width() / 500; // points of the placed map per point of the view
    EXPECT_TRUE(surface.contains(placed.topLeft() + QPointF(250, 135) * s)) << "the mark";
    EXPECT_TRUE(surface.contains(QRectF(placed.topLeft() + QPointF(300, 290) * s, QSizeF(200, 10) * s))) << "the attribution";
    EXPECT_TRUE(surface.contains(placed));
    ASSERT_NE(picture->objectImage(), nullptr);
    const QImage shown = picture->objectImage()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    lumora::test::saveArtifact(shown, QStringLiteral("map-sheet-placed.png"));
    // At least 300 dpi at the placed size: 500 x 300 points make 2084 x 1250 pixels.
    EXPECT_GE(shown.width(), 2084);
    EXPECT_GE(shown.height(), 1250);
    EXPECT_NEAR(double(shown.width()) / shown.height(), 500.0 / 300.0, 0.02);
    // Drawn from the same tile server, two zoom levels deeper than the view's 15.
    const QStringList drawnFrom = servers.tilePaths.mid(tilesBefore);
    ASSERT_FALSE(drawnFrom.isEmpty());
    for (const QString &path : drawnFrom)
        EXPECT_TRUE(path.startsWith(QLatin1String("/tiles/17/"))) << path.toStdString();
    for (const QString &agent : servers.userAgents)
        EXPECT_EQ(agent, QStringLiteral("Lumora/") + QCoreApplication::applicationVersion());

    // The map alone: no zoom buttons (top left) and no pop-up (above the mark in the middle),
    // whose dark glyphs and text the tiles never have; the attribution small in the bottom-right
    // corner, its dark text there and nowhere above it.
    const double k = shown.width() / 500.0; // pixels per point of the view
    auto darkIn = [&](const QRectF &points) {
        int dark = 0;
        const QRect r = QRectF(points.topLeft() * k, points.size() * k).toRect() & shown.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(shown.pixel(x, y)) < 110)
                    ++dark;
        return dark;
    };
    EXPECT_EQ(darkIn(QRectF(0, 0, 60, 90)), 0) << "the zoom buttons";
    EXPECT_EQ(darkIn(QRectF(150, 60, 200, 45)), 0) << "the pop-up";
    EXPECT_GT(darkIn(QRectF(300, 290, 200, 10)), 0) << "the attribution";
    EXPECT_EQ(darkIn(QRectF(300, 250, 200, 38)), 0) << "the attribution is small";
    // The mark is there, in its blue.
    const QColor mark = shown.pixelColor(QPoint(int(250 * k), int((150 - 15) * k)));
    EXPECT_GT(mark.blue(), mark.red() + 80) << mark.name().toStdString();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(c->undoManager()->undoActionName(), QStringLiteral("Insert"));
    c->undoManager()->undo();
    lumora::test::drainEvents();
    EXPECT_TRUE(layer().empty());
}

TEST_F(MapSheetTest, AnAddressWithQuotesAndAScriptTagIsShownAsText)
{
    openSheet();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->isMapLoaded(), 30000);
    const QString address = QStringLiteral("Joe's \"Diner\"\\ </script><script>window.injected=function(){return 1}</script>\n Main St");
    sheet->setAddress(address);
    const QString oneLine = sheet->address();
    EXPECT_FALSE(oneLine.contains(QLatin1Char('\n')));
    button("placeMarker")->click();
    QTRY_VERIFY_WITH_TIMEOUT(ask(QStringLiteral("placeLabels")).toList().size() == 1, 10000);
    EXPECT_EQ(ask(QStringLiteral("placeLabels")).toList().value(0).toString(), oneLine);
    EXPECT_TRUE(servers.searched.contains(oneLine));
    EXPECT_FALSE(ask(QStringLiteral("injected")).isValid()) << "the script in the address never ran";

    // A link that asks for a window of its own goes to the desktop's browser.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "handle");
    sheet->mapView()->call(QStringLiteral("open"), {QStringLiteral("https://example.org/about")}, {});
    QTRY_COMPARE_WITH_TIMEOUT(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/about"))}, 10000);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QTest::qWait(600); // the map's move to the place
    lumora::test::saveArtifact(sheet->grab().toImage(), QStringLiteral("map-sheet.png"));

    // Clear takes the mark away.
    button("clear")->click();
    QTRY_VERIFY_WITH_TIMEOUT(ask(QStringLiteral("placeLabels")).toList().isEmpty(), 10000);
}

TEST_F(MapSheetTest, TheSameMapPlacedTwiceIsOnePictureAndAMarkedOneAnother)
{
    openSheet();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->isMapLoaded(), 30000);
    // Wait until the map has moved to the address (zoom 15).
    QTRY_VERIFY_WITH_TIMEOUT(ask(QStringLiteral("getStaticMapURL")).toString().contains(QLatin1String("#map=15/")), 15000);
    const QString address = ask(QStringLiteral("getStaticMapURL")).toString();

    button("ok")->click();
    QTRY_COMPARE_WITH_TIMEOUT(int(layer().size()), 1, 10000);
    openSheet();
    button("ok")->click();
    QTRY_COMPARE_WITH_TIMEOUT(int(layer().size()), 2, 10000);
    auto *first = dynamic_cast<CFTPicture *>(layer()[0]);
    auto *second = dynamic_cast<CFTPicture *>(layer()[1]);
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->objectImage(), nullptr);
    EXPECT_EQ(first->objectImage(), second->objectImage()) << "one picture, shared";
    EXPECT_EQ(first->objectImage()->name(), CGoogleMapsBrowserController::pictureNameForMap(address));
    EXPECT_FALSE(first->objectImage()->name().mid(QStringLiteral("PREFIX_URL_LOADED ").size()).contains(QLatin1Char(' ')));

    // A mark on the same place is another view: another picture.
    openSheet();
    button("placeMarker")->click();
    QTRY_VERIFY_WITH_TIMEOUT(ask(QStringLiteral("placeLabels")).toList().size() == 1, 10000);
    EXPECT_NE(ask(QStringLiteral("getStaticMapURL")).toString(), address);
    button("ok")->click();
    QTRY_COMPARE_WITH_TIMEOUT(int(layer().size()), 3, 10000);
    auto *third = dynamic_cast<CFTPicture *>(layer()[2]);
    ASSERT_TRUE(third);
    EXPECT_NE(third->objectImage(), first->objectImage());
}

} // namespace

#include "MapSheetTest.moc"
