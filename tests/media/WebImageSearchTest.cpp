// The web image search against a loopback HTTPS image service: paging, the limits on what is
// fetched, damaged replies, and the clip-art browser's grid filled with the results.
#include "ImageSearchMockServer.h"

#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "foundation/CCEnvironmentServices.h"
#include "foundation/CDDImageRegistry.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/WindowTestSupport.h"
#include "media/catalog/CCCatalogClipartController.h"
#include "media/web/CCGoogleSearch.h"
#include "media/catalog/CCPictBrowserView.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/catalog/CCatalogTabView.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "shell/CCDMainPropertiesController.h"
#include "widgets/CCSearchField.h"
#include "widgets/CCSearchFieldCell.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QSslConfiguration>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Points the search at the mock and trusts its certificate for the test's life.
class ServiceScope
{
public:
    // The present configuration is copied in the initialiser, before the default is replaced. Both
    // settings are process-wide, so a scope has to exist before the search that is to use it sends
    // its first request.
    explicit ServiceScope(const ImageSearchMockServer &server)
        : m_old(QSslConfiguration::defaultConfiguration())
    {
        QSettings().setValue(QStringLiteral("FTImageSearchHost"), server.host());
        QSslConfiguration::setDefaultConfiguration(server.clientConfiguration());
    }
    // The host key is removed, not put back to an earlier value; the TLS default returns to what
    // it was when this scope began. Scopes alive at the same time therefore have to end in reverse
    // order, as local objects do.
    ~ServiceScope()
    {
        QSettings().remove(QStringLiteral("FTImageSearchHost"));
        QSslConfiguration::setDefaultConfiguration(m_old);
    }

private:
    QSslConfiguration m_old;
};

// What a search reported through its two actions. The item pointers are only looked at, never
// deleted here, and finished counts the calls of the finish action, so that a test can wait for it
// to become 1.
struct SearchRun
{
    QList<CCGoogleSearchItem *> delivered;
    int finished = 0;
    QString error;
};

// Both actions hold run by reference, so it must stay at its place for as long as the search can
// call them.
void wire(CCGoogleSearch &search, SearchRun &run)
{
    search.setAddAction([&run](CCGoogleSearch *, CCGoogleSearchItem *item) { run.delivered << item; });
    search.setFinishAction([&run](CCGoogleSearch *, const QString &error) {
        ++run.finished;
        run.error = error;
    });
}

// A search for `text`, wired to its run and asked for its first page at once.
struct StartedSearch
{
    explicit StartedSearch(const QString &text)
    {
        // The actions are set before the first page is asked for, so that no result can arrive
        // unrecorded, and the text is set before the request that carries it.
        wire(search, run);
        search.setSearchString(text);
        search.feachNextTuples();
    }
    CCGoogleSearch search;
    SearchRun run;
};

} // namespace

TEST(WebImageSearch, PagesFollowUntilSixtyFourOrAShortPageAndHttpThumbnailsAreNeverFetched)
{
    // starts lists the offsets the service should be asked for, in order. received counts the
    // items in the search's list, delivered those handed to the add action; they differ by the
    // items whose thumbnail is not fetched.
    struct Case
    {
        const char *name;
        int total;
        QList<int> httpThumbnails;
        QString text;
        QList<int> starts;
        int delivered;
        int received;
    };
    const Case cases[] = {
        // Pages of eight from 0 to 56, stopping at 64; the text reaches the service whole, as
        // one parameter.
        {"eight a page", 100, {}, QStringLiteral("red car & more=1"), {0, 8, 16, 24, 32, 40, 48, 56}, 64, 64},
        // A short page ends paging; the item of the http thumbnail stays in the list, never
        // fetched and never delivered.
        {"a short page", 5, {2}, QStringLiteral("boats"), {0}, 4, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImageSearchMockServer server;
        server.total = c.total;
        server.httpThumbnails = c.httpThumbnails;
        // Has to come before StartedSearch, whose constructor already asks for the first page.
        ServiceScope scope(server);
        StartedSearch started(c.text);
        const CCGoogleSearch &search = started.search;
        const SearchRun &run = started.run;
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 20000);
        // Waited for separately: the finish action does not promise that the thumbnails have all
        // been delivered.
        QTRY_COMPARE_WITH_TIMEOUT(run.delivered.size(), c.delivered, 20000);
        // Time for a surplus request or delivery to show itself. The comparisons after it would
        // otherwise pass before a ninth page, or the thumbnail that must be left alone, had its
        // chance to appear.
        QTest::qWait(100);
        EXPECT_EQ(server.starts, c.starts);
        EXPECT_EQ(server.queries.value(0), c.text);
        EXPECT_EQ(search.current(), c.received);
        EXPECT_EQ(search.itemCount(), c.received);
        EXPECT_TRUE(run.error.isEmpty());
        EXPECT_EQ(server.plainConnections, 0);
        for (int n : c.httpThumbnails) {
            EXPECT_FALSE(server.thumbnailsFetched.contains(QStringLiteral("/thumb/%1.png").arg(n)));
            // The search starts at 0 and keeps the items in the service's order, so the number of
            // a picture is also its index in parsedItems.
            EXPECT_FALSE(run.delivered.contains(search.parsedItems().at(n)));
        }
        const CCGoogleSearchItem *first = search.parsedItems().first();
        EXPECT_EQ(first->urlImage().toString(), server.base() + QStringLiteral("/full/picture0.jpg"));
        EXPECT_EQ(first->getWebSite(), QStringLiteral("https://example.org/page0"));
        EXPECT_EQ(first->title(), QStringLiteral("Picture 0"));
        EXPECT_EQ(first->thumbnail().pixel(5, 5), ImageSearchMockServer::colour(0).rgb());
    }
}

TEST(WebImageSearch, DamagedOrEmptyRepliesEndPaging)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool message;
    };
    // A reply that is no JSON object ends the search with a message. An object without usable
    // results ends it quietly, like a search that found nothing: null, a missing key and entries
    // of the wrong kinds count as no results.
    const Case cases[] = {
        {"not JSON", "{\"results\": [ {\"url\": ", true},
        {"an array", "[1, 2, 3]", true},
        {"HTML", "<html><body>Service unavailable</body></html>", true},
        {"null results", "{\"results\": null}", false},
        {"no results key", "{\"result_count\": 0}", false},
        {"entries of the wrong kinds", "{\"results\": [1, \"two\", null, {\"url\": 5, \"thumbnail\": []}]}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImageSearchMockServer server;
        // The same body answers whatever offset is asked for, so a search that went on after it
        // would show as more than one entry in starts.
        server.pageBody = [&c](int) { return c.body; };
        ServiceScope scope(server);
        StartedSearch started(QStringLiteral("anything"));
        const CCGoogleSearch &search = started.search;
        const SearchRun &run = started.run;
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 20000);
        EXPECT_EQ(server.starts.size(), 1);
        EXPECT_TRUE(run.delivered.isEmpty());
        EXPECT_EQ(!run.error.isEmpty(), c.message) << run.error.toStdString();
        EXPECT_FALSE(search.isInUse());
    }
}

TEST(WebImageSearch, ResultsWithoutAnHttpsPictureAreLeftOutAndOversizedThumbnailsRefused)
{
    std::vector<CCGoogleSearch::Result> results;
    QString error;
    // The parser itself keeps an entry whose picture address is plain http. The entry is left out
    // later, when the search makes its items, which the run against the server below shows.
    ASSERT_TRUE(CCGoogleSearch::parseResults(
        R"({"results": [{"url": "http://a.test/p.jpg", "thumbnail": "https://a.test/t.jpg", "title": "T",
                         "foreign_landing_url": "https://a.test/"}]})",
        &results, &error));
    ASSERT_EQ(results.size(), size_t(1));
    EXPECT_EQ(results[0].title, QStringLiteral("T"));
    EXPECT_EQ(results[0].site, QStringLiteral("https://a.test/"));

    ImageSearchMockServer server;
    server.pageBody = [&server](int) {
        QByteArray body = server.page(0, 3);
        // Only the key "url" is changed. The quotation mark at the start of the pattern keeps it
        // from matching inside "foreign_landing_url", and the thumbnails keep their https
        // addresses, so that none is fetched can only be due to the refused pictures.
        return body.replace("\"url\":\"https://", "\"url\":\"http://");
    };
    ServiceScope scope(server);
    StartedSearch started(QStringLiteral("x"));
    const CCGoogleSearch &search = started.search;
    QTRY_COMPARE_WITH_TIMEOUT(started.run.finished, 1, 20000);
    EXPECT_EQ(search.itemCount(), 0);
    EXPECT_TRUE(server.thumbnailsFetched.isEmpty());

    // A thumbnail of more than 2048 pixels a side is not decoded; nor is a GIF whose few bytes
    // declare a screen of 8000 x 8000 pixels (a full picture's limits would let the reader
    // allocate 256 MB for it).
    QString why;
    // One pixel past the limit on one side and a single pixel high: the refusal depends on the
    // longer side, not on the area. The same picture at exactly 2048 is accepted below.
    EXPECT_TRUE(CCGoogleSearchItem::decodeThumbnail(ImageSearchMockServer::png(Qt::red, QSize(2049, 1)), &why).isNull());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(CCGoogleSearchItem::decodeThumbnail(ImageSearchMockServer::png(Qt::red, QSize(2048, 1))).isNull());
    const QByteArray gif = QByteArray("GIF89a") + QByteArray::fromHex("401f401f000000" "2c00000000401f401f00" "0201003b");
    // Emptied so that the reason of the first refusal cannot stand in for that of the second.
    why.clear();
    EXPECT_TRUE(CCGoogleSearchItem::decodeThumbnail(gif, &why).isNull());
    EXPECT_FALSE(why.isEmpty());
}

TEST(WebImageSearch, TheSameTextTypedAgainIsANewQueryTheHeldStringIsNot)
{
    ImageSearchMockServer server;
    server.total = 3;
    ServiceScope scope(server);
    StartedSearch started(QStringLiteral("cats"));
    CCGoogleSearch &search = started.search;
    QTRY_COMPARE_WITH_TIMEOUT(started.run.finished, 1, 20000);
    ASSERT_EQ(search.itemCount(), 3);
    // Handing back the string the search holds keeps its results and its position.
    search.setSearchString(search.searchString());
    EXPECT_EQ(search.itemCount(), 3);
    EXPECT_EQ(search.current(), 3);
    // Joined at run time, so that it equals the held text without sharing its data. Equal
    // characters alone do not keep the old results: the search starts over at 0 and has no items
    // until pages are asked for again.
    const QString typed = QStringLiteral("ca") + QStringLiteral("ts");
    search.setSearchString(typed);
    EXPECT_EQ(search.itemCount(), 0);
    EXPECT_EQ(search.current(), 0);
    // Stopping when no page is pending does nothing.
    search.stop();
    EXPECT_FALSE(search.isInUse());
}

namespace {

// Opens a window with the clip-art tab chosen and keeps plain pointers to its browser and grid,
// which the fixture does not delete.
class WebSearchBrowserTest : public windowtest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        c = openWindow();
        c->selectSourceTab(QStringLiteral("clipart"));
        CCatalogTabView *panel = CCatalogTabView::of(c);
        // A fatal failure in SetUp makes googletest skip the test's body, so the tests use browser
        // and catalog without checking them again.
        ASSERT_TRUE(panel && panel->clipartController());
        browser = panel->clipartController()->pictBrowser();
        ASSERT_TRUE(browser);
        catalog = browser->pictCatalog();
    }
    CCMainWindowController *c = nullptr;
    CCPictBrowserView *browser = nullptr;
    CCPictCatalog *catalog = nullptr;
};

} // namespace

TEST_F(WebSearchBrowserTest, ResultsFillTheGridAndDropAsPlaceholdersOfTheirPictures)
{
    ImageSearchMockServer server;
    server.total = 10;
    ServiceScope scope(server);
    c->window()->resize(1000, 700);
    browser->startInternetSearch(QStringLiteral("vintage cars"));
    // 64 pending cells while the pages come, "Search Result" chosen, the field in web mode.
    EXPECT_EQ(catalog->imagesCount(), CCPictCatalog::kPendingWebCells);
    EXPECT_EQ(catalog->cellAt(0)->imageRef(), QStringLiteral("border_dash"));
    EXPECT_EQ(browser->categoryPopupButton()->currentIndex(), browser->categoryPopupButton()->count() - 1);
    EXPECT_EQ(browser->searchField()->searchCell()->action(), CCSearchFieldCell::SearchInternet);
    // The count falls from the 64 pending cells to the 10 results once paging has ended; the
    // thumbnails arrive on their own, hence the second wait.
    QTRY_COMPARE_WITH_TIMEOUT(catalog->imagesCount(), 10, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!catalog->cellAt(9)->displayImage().isNull(), 20000);
    // The grid is filled up to whole rows with fewer than one row of spare cells: with 4 columns,
    // 10 pictures would take 12 cells, a multiple of 4 and below 14.
    EXPECT_EQ(catalog->cellCount() % catalog->columns(), 0);
    EXPECT_LT(catalog->cellCount(), 10 + catalog->columns());
    EXPECT_TRUE(browser->isInternetSearch());
    EXPECT_FALSE(browser->searchMessage()->isVisible());

    const auto cell = catalog->cellAt(3);
    // The reference is the prefix, the picture's address and the page's address, parted by single
    // blanks. It is also the name under which the image is registered, dragged and dropped below,
    // so one changed character would break each of these steps.
    const QString name = QStringLiteral("PREFIX_URL_NEED_LOAD ") + server.base() +
                         QStringLiteral("/full/picture3.jpg https://example.org/page3");
    EXPECT_EQ(cell->imageRef(), name);
    EXPECT_EQ(cell->imageHint(), QStringLiteral("Picture 3"));
    EXPECT_EQ(cell->toolTip(), QStringLiteral("Picture 3\nPicture 3\npicture3.jpg"));
    // The thumbnail is registered under the name; web cells never start a loader.
    ASSERT_TRUE(CDDImageRegistry::imageNamed(name));
    EXPECT_FALSE(CCPictCell::startLoader(cell, {}, nullptr));

    // Screenshot: the grid of results, the first cell showing its thumbnail's colour.
    lumora::test::drainEvents();
    const QImage shot = browser->grab().toImage();
    lumora::test::saveArtifact(shot, QStringLiteral("web-image-search.png"));
    // The cell's rectangle is in the grid's coordinates and the grab covers the browser, so the
    // point is mapped first. It is then multiplied by the pixel ratio because the image counts
    // device pixels: at a ratio of 2, the point (50, 40) is the pixel (100, 80).
    const QPoint centre =
        catalog->mapTo(browser, CCPictCell::pictureRect(catalog->cellFrame(0)).center().toPoint()) * shot.devicePixelRatio();
    const QColor seen = shot.pixelColor(centre);
    const QColor expected = ImageSearchMockServer::colour(0);
    // The differences of the three channels are added up, so being off by 4 in each still passes.
    EXPECT_LE(std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green()) +
                  std::abs(seen.blue() - expected.blue()),
              12)
        << seen.name().toStdString();
    EXPECT_EQ(browser->categoryPopupButton()->currentText(), QStringLiteral("Search Result"));

    // A drag carries the placeholder by name; dropped, the design's picture holds it.
    std::unique_ptr<QMimeData> data(catalog->dragData(3));
    ASSERT_TRUE(data);
    EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("application/x-lumora-named-image"))), name);
    EXPECT_TRUE(data->hasImage());
    CCContentMakers *makers = CCContentMakers::of(c);
    ASSERT_TRUE(makers);
    // The selection is emptied first, so that the single object found in it afterwards is the
    // picture just made.
    c->ftView()->deselectAll();
    ASSERT_TRUE(makers->makeNewImageFromPasteboard(data.get(), QPointF(100, 100), nullptr, nullptr, false, true));
    ASSERT_EQ(c->ftView()->selection.size(), size_t(1));
    auto *picture = dynamic_cast<CFTPicture *>(c->ftView()->selection.front());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->objectImage()->name(), name);
}

TEST_F(WebSearchBrowserTest, ADamagedReplyIsToldAndStoppingEmptiesThePendingCells)
{
    ImageSearchMockServer server;
    server.pageBody = [](int) { return QByteArray("{\"results\": [ {"); };
    ServiceScope scope(server);
    browser->startInternetSearch(QStringLiteral("anything"));
    // isHidden asks only whether the label itself was hidden, whereas isVisible would also depend
    // on its parents being shown.
    QTRY_VERIFY_WITH_TIMEOUT(!browser->searchMessage()->isHidden(), 20000);
    EXPECT_EQ(browser->searchMessage()->text(), QStringLiteral("The image search's reply cannot be read."));
    // A failed search takes its pending cells away too: the count goes from 64 to 0.
    EXPECT_EQ(catalog->imagesCount(), 0);

    // A search stopped at once: no pending cell is left.
    ImageSearchMockServer slow;
    slow.total = 30;
    ServiceScope slowScope(slow);
    browser->startInternetSearch(QStringLiteral("boats"));
    // Starting a search puts away the message of the one before.
    EXPECT_TRUE(browser->searchMessage()->isHidden());
    browser->stopSearch();
    // Runs over cellCount and not imagesCount, so that the spare cells filling the last row are
    // checked as well.
    for (int i = 0; i < catalog->cellCount(); ++i)
        EXPECT_NE(catalog->cellAt(i)->imageRef(), QStringLiteral("border_dash")) << i;
    // Choosing a category afterwards: late thumbnails no longer reach the grid.
    browser->categoryPopupButton()->setCurrentIndex(0);
    // Called directly, since setting the index from code does not emit the signal QComboBox sends
    // when a user picks an entry.
    browser->categoryPopup();
    // Without this wait the loop would look at the grid before a late thumbnail could reach it.
    QTest::qWait(200);
    for (int i = 0; i < catalog->cellCount(); ++i)
        EXPECT_FALSE(catalog->cellAt(i)->imageRef().startsWith(QLatin1String("PREFIX_URL"))) << i;
}

TEST_F(WebSearchBrowserTest, ThePageButtonsStayHiddenAndTheirActionsShowTheNextAndThePreviousSixtyFour)
{
    ImageSearchMockServer server;
    server.total = 100;
    ServiceScope scope(server);
    c->window()->resize(1000, 700);
    QToolButton *next = browser->nextPageButton();
    QToolButton *previous = browser->previousPageButton();
    ASSERT_TRUE(next && previous);
    EXPECT_EQ(next->toolTip(), QStringLiteral("Show the next page"));
    EXPECT_EQ(previous->toolTip(), QStringLiteral("Show the previous page"));
    // The buttons are hidden throughout, so what can be paged to is read from their enabled state
    // instead.
    const auto hidden = [&] { return next->isHidden() && previous->isHidden(); };
    EXPECT_TRUE(hidden());

    // Reads just the picture's address from the reference, whichever of the web forms it has by
    // then.
    const auto pictureOfCell = [this](int index) {
        return CCPictCell::webAddressOfReference(catalog->cellAt(index)->imageRef());
    };
    browser->startInternetSearch(QStringLiteral("trains"));
    EXPECT_TRUE(hidden()) << "a search shows its first 64 results";
    EXPECT_FALSE(next->isEnabled()) << "not while the pages come";
    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 20000);
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_EQ(server.starts, (QList<int> {0, 8, 16, 24, 32, 40, 48, 56}));

    // Next: the 36 results after the first 64, from the grid's first cell; the short last page
    // leaves nothing after them.
    server.starts.clear();
    browser->searchInternetGoNext();
    EXPECT_EQ(catalog->cellAt(0)->imageRef(), QStringLiteral("border_dash"));
    QTRY_COMPARE_WITH_TIMEOUT(catalog->imagesCount(), 36, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!catalog->cellAt(35)->displayImage().isNull(), 20000);
    EXPECT_EQ(server.starts, (QList<int> {64, 72, 80, 88, 96}));
    EXPECT_EQ(pictureOfCell(0), server.base() + QStringLiteral("/full/picture64.jpg"));
    EXPECT_EQ(pictureOfCell(35), server.base() + QStringLiteral("/full/picture99.jpg"));
    EXPECT_EQ(server.queries.value(0), QStringLiteral("trains"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_EQ(browser->categoryPopupButton()->currentText(), QStringLiteral("Search Result"));

    // Previous: the first 64 again.
    server.starts.clear();
    browser->searchInternetGoPrev();
    // Next is enabled again only when the full 64 have come and more may follow, so it marks the
    // end of paging here.
    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!catalog->cellAt(63)->displayImage().isNull(), 20000);
    // Going back asks the service again from 0 rather than showing pages kept from before.
    EXPECT_EQ(server.starts.value(0), 0);
    EXPECT_EQ(catalog->imagesCount(), 64);
    EXPECT_EQ(pictureOfCell(0), server.base() + QStringLiteral("/full/picture0.jpg"));
    EXPECT_FALSE(previous->isEnabled());

    EXPECT_TRUE(hidden());

    // A keyword search or a category leaves nothing to page through.
    browser->searchField()->setText(QStringLiteral("car"));
    browser->searchText();
    EXPECT_FALSE(next->isEnabled() || previous->isEnabled());
    browser->startInternetSearch(QStringLiteral("trains"));
    browser->categoryPopupButton()->setCurrentIndex(0);
    browser->categoryPopup();
    EXPECT_FALSE(next->isEnabled() || previous->isEnabled());
    EXPECT_TRUE(hidden());
}

TEST(WebImageSearchPreferences, TheServerAndTheImagePlugInAreCheckedBeforeTheyAreKept)
{
    CCDMainPropertiesController *preferences = CCDMainPropertiesController::properties();
    preferences->showWindow();
    QLineEdit *server = preferences->imageSearchServerField();
    // Types a server as a user would and answers what the settings then hold. setText does not
    // emit editingFinished, so it is emitted by hand; after a refused entry the answer is the
    // value kept from before.
    const auto enter = [server](const QString &text) {
        server->setText(text);
        emit server->editingFinished();
        return QSettings().value(QStringLiteral("FTImageSearchHost")).toString();
    };
    EXPECT_EQ(enter(QStringLiteral("images.example.org:8443")), QStringLiteral("images.example.org:8443"));
    // The offset becomes a page number counted from 1: 16 / 8 + 1 = 3. The blank in the text is
    // sent as %20.
    EXPECT_EQ(CCGoogleSearch::pageUrl(QStringLiteral("a b"), 16).toString(QUrl::FullyEncoded),
              QStringLiteral("https://images.example.org:8443/v1/images/?q=a%20b&page=3&page_size=8"));
    // A scheme, a path, a user name and a blank are each refused: the field takes a host with an
    // optional port, and the last good one stays.
    for (const char *refused : {"http://evil.test", "evil.test/v1", "user@evil.test", "two words"})
        EXPECT_EQ(enter(QString::fromUtf8(refused)), QStringLiteral("images.example.org:8443")) << refused;
    // An empty entry is accepted and returns the search to its default service.
    EXPECT_EQ(enter(QString()), QString());
    EXPECT_EQ(CCGoogleSearch::serviceHost(), QStringLiteral("api.openverse.org"));

    // The image-effects plug-in: files that are no usable plug-in are refused with the reason.
    QSettings().remove(QStringLiteral("CIFPlugInPath"));
    const QString builtIn = CCEnvironmentServices::plugInCIFPath();
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("notes.so")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a plug-in");
    text.close();
    QFile open(dir.filePath(QStringLiteral("open.so")));
    if (!builtIn.isEmpty())
        ASSERT_TRUE(QFile::copy(builtIn, open.fileName()));
    else
        ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    open.close();
    open.setPermissions(open.permissions() | QFileDevice::WriteOther);
    // Three reasons for refusal: contents that are no plug-in, a file others may write to, and a
    // file that does not exist. None may reach the settings, and the message has to name the path.
    for (const QString &bad : {text.fileName(), open.fileName(), dir.filePath(QStringLiteral("missing.so"))}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(preferences->setImagePlugInPath(bad));
        EXPECT_FALSE(QSettings().contains(QStringLiteral("CIFPlugInPath")));
        EXPECT_TRUE(preferences->imagePlugInMessage()->text().contains(bad));
    }
    if (!builtIn.isEmpty()) {
        EXPECT_TRUE(preferences->setImagePlugInPath(builtIn));
        EXPECT_EQ(QSettings().value(QStringLiteral("CIFPlugInPath")).toString(), builtIn);
        EXPECT_EQ(preferences->imagePlugInField()->text(), builtIn);
    }
    // An empty path is no error: it removes the key, so that no chosen plug-in is left in the
    // settings.
    EXPECT_TRUE(preferences->setImagePlugInPath(QString()));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("CIFPlugInPath")));
    preferences->close();
}
