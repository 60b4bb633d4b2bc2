// Insert > Image > Search on the Internet… in the assembled program: the keywords sheet, then
// the clip-art pane's grid filled from a loopback image search service; a click on a result
// puts its placeholder picture into the design, which then downloads the full picture or, when
// the download is refused, keeps the thumbnail and says why. Every request carries the
// program's name and version as its user agent.

#include "../mainwindow/ModalAnswers.h"
#include "../media/ImageSearchMockServer.h"
#include "common/LumoraAppFixture.h"
#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCCatalogClipartController.h"
#include "media/catalog/CCPictBrowserView.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/web/CCWebSearchCommands.h"
#include "media/catalog/CCatalogTabView.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "platform/UndoManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSslConfiguration>
#include <QTest>

using lumora::test::LumoraAppFixture;
using windowtest::ModalAnswers;

namespace {

using WebImageSearchProgram = LumoraAppFixture;

TEST_F(WebImageSearchProgram, SearchOnTheInternetFillsTheClipArtPaneAndAClickInsertsTheResult)
{
    ASSERT_TRUE(window);
    ImageSearchMockServer server;
    server.total = 12;
    const QSslConfiguration old = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(server.clientConfiguration());
    QSettings().setValue(QStringLiteral("FTImageSearchHost"), server.host());

    // Cancel first: nothing is searched.
    ModalAnswers answers;
    answers.then([](QWidget *w) {
        auto *cancel = w->findChild<QPushButton *>(QStringLiteral("searchInternetCancel"));
        ASSERT_TRUE(cancel);
        cancel->click();
    });
    ASSERT_TRUE(trigger(item("Insert", "Image", "Search on the Internet…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    EXPECT_TRUE(server.starts.isEmpty());

    QString label;
    answers.then([&label](QWidget *w) {
        label = w->findChild<QLabel *>()->text();
        w->findChild<QLineEdit *>(QStringLiteral("searchInternetField"))->setText(QStringLiteral("old cameras"));
        w->findChild<QPushButton *>(QStringLiteral("searchInternetOK"))->click();
    });
    ASSERT_TRUE(trigger(item("Insert", "Image", "Search on the Internet…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    EXPECT_EQ(label, QStringLiteral("Enter keywords for the Internet search:"));

    // The clip-art pane shows the results.
    EXPECT_EQ(window->sourceTab(), QStringLiteral("clipart"));
    CCatalogTabView *panel = CCatalogTabView::of(window);
    ASSERT_TRUE(panel && panel->clipartController());
    CCPictBrowserView *browser = panel->clipartController()->pictBrowser();
    CCPictCatalog *catalog = browser->pictCatalog();
    QTRY_COMPARE_WITH_TIMEOUT(catalog->imagesCount(), 12, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!catalog->cellAt(11)->displayImage().isNull(), 20000);
    EXPECT_EQ(server.queries.value(0), QStringLiteral("old cameras"));
    EXPECT_EQ(server.starts, (QList<int> {0, 8}));

    // A click on the first result inserts its placeholder, one undo step.
    window->ftView()->deselectAll();
    const QPoint at = CCPictCell::pictureRect(catalog->cellFrame(0)).center().toPoint();
    QTest::mouseClick(catalog, Qt::LeftButton, {}, at);
    lumora::test::drainEvents();
    ASSERT_EQ(window->ftView()->selection.size(), size_t(1));
    auto *picture = dynamic_cast<CFTPicture *>(window->ftView()->selection.front());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->objectImage()->name().startsWith(QStringLiteral("PREFIX_URL")));
    EXPECT_EQ(window->undoManager()->undoActionName(), QStringLiteral("Insert"));

    QSettings().remove(QStringLiteral("FTImageSearchHost"));
    QSslConfiguration::setDefaultConfiguration(old);
}

// A thumbnail is held to a thumbnail's limits: a GIF of 27 bytes that declares a screen of
// 8000 x 8000 pixels is left out, the others are shown.
TEST_F(WebImageSearchProgram, AThumbnailBeyondAThumbnailsSizeIsLeftOut)
{
    ASSERT_TRUE(window);
    ImageSearchMockServer server;
    server.total = 3;
    server.thumbnailBodies.insert(1, QByteArray("GIF89a") + QByteArray::fromHex("401f401f000000" "2c00000000401f401f00" "0201003b"));
    const QSslConfiguration old = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(server.clientConfiguration());
    QSettings().setValue(QStringLiteral("FTImageSearchHost"), server.host());

    ModalAnswers answers;
    answers.then([](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("searchInternetField"))->setText(QStringLiteral("screens"));
        w->findChild<QPushButton *>(QStringLiteral("searchInternetOK"))->click();
    });
    ASSERT_TRUE(trigger(item("Insert", "Image", "Search on the Internet…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    CCatalogTabView *panel = CCatalogTabView::of(window);
    ASSERT_TRUE(panel && panel->clipartController());
    CCPictCatalog *catalog = panel->clipartController()->pictBrowser()->pictCatalog();
    QTRY_COMPARE_WITH_TIMEOUT(server.thumbnailsFetched.size(), 3, 20000);
    // The result keeps its place among the search's results, but is never handed to the pane:
    // its cell holds no result, and the others show their thumbnails in their own cells.
    const auto isResult = [&](int i) { return catalog->cellAt(i)->imageRef().startsWith(QLatin1String("PREFIX_URL_NEED_LOAD ")); };
    QTRY_VERIFY_WITH_TIMEOUT(catalog->imagesCount() == 3 && isResult(0) && isResult(2), 20000);
    EXPECT_FALSE(isResult(1)) << catalog->cellAt(1)->imageRef().toStdString();
    for (int i : {0, 2}) {
        EXPECT_FALSE(catalog->cellAt(i)->displayImage().isNull()) << i;
        EXPECT_LE(catalog->cellAt(i)->displayImage().width(), 2048) << i;
    }

    QSettings().remove(QStringLiteral("FTImageSearchHost"));
    QSslConfiguration::setDefaultConfiguration(old);
}

TEST_F(WebImageSearchProgram, AClickedResultShowsItsDownloadedPictureARefusedOneKeepsTheThumbnailAndSaysWhy)
{
    ImageSearchMockServer server;
    server.total = 3;
    server.oversizedPictures = {1};
    server.httpRedirects = {2};
    const QSslConfiguration old = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(server.clientConfiguration());
    QSettings().setValue(QStringLiteral("FTImageSearchHost"), server.host());
    CCWebSearchCommands *commands = CCWebSearchCommands::of(window);
    ASSERT_TRUE(commands);
    commands->searchInClipArtPane(QStringLiteral("vintage cars"));
    CCatalogTabView *panel = CCatalogTabView::of(window);
    ASSERT_TRUE(panel && panel->clipartController());
    CCPictCatalog *catalog = panel->clipartController()->pictBrowser()->pictCatalog();
    QTRY_COMPARE_WITH_TIMEOUT(catalog->imagesCount(), 3, 20000);
    for (int i = 0; i < 3; ++i)
        QTRY_VERIFY_WITH_TIMEOUT(!catalog->cellAt(i)->displayImage().isNull(), 20000);
    CCDocView *canvas = window->docView();

    struct Case
    {
        int cell;
        const char *why; // null: the full picture arrives
    };
    const Case cases[] = {{0, nullptr}, {1, "8193 x 1 pixels"}, {2, "redirect from https to http://"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.cell);
        window->ftView()->deselectAll();
        // A click on the result inserts it, as one undo step, at first with its thumbnail.
        QTest::mouseClick(catalog, Qt::LeftButton, {}, catalog->cellFrame(k.cell).center().toPoint());
        ASSERT_EQ(window->ftView()->selection.size(), size_t(1));
        auto *picture = dynamic_cast<CFTPicture *>(window->ftView()->selection.front());
        ASSERT_TRUE(picture);
        const QString url = server.base() + QStringLiteral("/full/picture%1.jpg").arg(k.cell);
        QTRY_VERIFY_WITH_TIMEOUT(server.picturesFetched.contains(QStringLiteral("/full/picture%1.jpg").arg(k.cell)), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!picture->getData().isLoading(), 20000);
        lumora::test::drainEvents();

        // What the canvas draws in the middle of the picture (not selected, so not veiled).
        window->ftView()->deselectAll();
        QImage shot(canvas->size(), QImage::Format_ARGB32);
        shot.fill(Qt::magenta);
        {
            QPainter painter(&shot);
            canvas->drawCanvas(painter, canvas->rect());
        }
        const QPointF middle(picture->GetOriginX() + picture->GetSizeX() / 2, picture->GetOriginY() + picture->GetSizeY() / 2);
        const QColor seen = shot.pixelColor(canvas->widgetPointFromPage(middle).toPoint());

        // The fixture's pictures are drawn see-through over the disc: compared by hue (the
        // thumbnails' and the full pictures' hues lie 180 degrees apart).
        const auto near = [](const QColor &a, const QColor &b) {
            const int d = std::abs(a.hsvHue() - b.hsvHue());
            return a.hsvSaturation() > 20 && std::min(d, 360 - d) <= 10;
        };
        const QString name = picture->objectImage()->name();
        if (!k.why) {
            EXPECT_TRUE(name.startsWith(QLatin1String("PREFIX_URL_LOADED ") + url)) << name.toStdString();
            EXPECT_EQ(picture->objectImage()->size(), QSizeF(ImageSearchMockServer::kFullSize));
            EXPECT_TRUE(near(seen, ImageSearchMockServer::fullColour(k.cell))) << seen.name().toStdString();
            EXPECT_FALSE(commands->downloadAlert());
            continue;
        }
        // Refused: the thumbnail stays in the design, and the window says why.
        EXPECT_TRUE(name.startsWith(QLatin1String("PREFIX_URL_NEED_LOAD ") + url)) << name.toStdString();
        EXPECT_TRUE(near(seen, ImageSearchMockServer::colour(k.cell))) << seen.name().toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(commands->downloadAlert(), 5000);
        QMessageBox *alert = commands->downloadAlert();
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->parentWidget(), window->window());
        EXPECT_EQ(alert->text(), QStringLiteral("The full picture could not be downloaded. The design keeps the small "
                                                "picture of the search result."));
        EXPECT_TRUE(alert->informativeText().contains(url)) << alert->informativeText().toStdString();
        EXPECT_TRUE(alert->informativeText().contains(QLatin1String(k.why))) << alert->informativeText().toStdString();
        alert->accept();
        QTRY_VERIFY_WITH_TIMEOUT(!commands->downloadAlert(), 5000);
    }
    // The redirect's http address was never asked.
    EXPECT_EQ(server.plainConnections, 0);
    // Every request (pages, thumbnails, full pictures) says who asks: the program and its
    // version, as the map's requests do.
    ASSERT_FALSE(server.userAgents.isEmpty());
    for (const QString &agent : server.userAgents)
        EXPECT_EQ(agent, QStringLiteral("Lumora/") + QCoreApplication::applicationVersion());

    QSettings().remove(QStringLiteral("FTImageSearchHost"));
    QSslConfiguration::setDefaultConfiguration(old);
}

} // namespace
