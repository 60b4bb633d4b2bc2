// The Clip art pane of the running program: Window > Clipart > Smart Shapes shows the smart
// shapes (checked while they are shown) and Clipart Collection goes back to the categories; in a
// fresh home the pane's first category shows pictures that draw; a damaged keyword index is
// said, and the program goes on.

#include "common/LumoraAppFixture.h"
#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironment.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCCatalogClipartController.h"
#include "media/catalog/CCPictBrowserView.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/catalog/CCatalogTabView.h"
#include "media/clipart/CCSwishIndexer.h"
#include "media/clipart/HelperScript.h"
#include "shell/CCMainMenuBar.h"
#include "widgets/CCSearchField.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using lumora::test::LumoraAppFixture;

namespace {

class ClipArtPaneProgram : public LumoraAppFixture
{
protected:
    void TearDown() override
    {
        qunsetenv("LUMORA_SWISH_HELPER");
        LumoraAppFixture::TearDown();
    }
    // Window > Clipart > Clipart Collection: the pane's browser (null when not shown).
    CCPictBrowserView *shownBrowser()
    {
        if (!trigger(item("Window", "Clipart", "Clipart Collection")))
            return nullptr;
        CCatalogTabView *panel = CCatalogTabView::of(window);
        return panel && panel->clipartController() ? panel->clipartController()->pictBrowser() : nullptr;
    }
    // The program made again with `helper` as its search helper (for the rest of the test),
    // then its clip-art pane shown: the pane's browser.
    CCPictBrowserView *browserWithSearchHelper(const QString &helper)
    {
        if (helper.isEmpty())
            return nullptr;
        qputenv("LUMORA_SWISH_HELPER", helper.toLocal8Bit());
        return reopenFixture() ? shownBrowser() : nullptr;
    }
};

TEST_F(ClipArtPaneProgram, SmartShapesAndClipartCollectionChooseTheClipArtSubView)
{
    ASSERT_TRUE(window);
    // Another pane in front, collapsed: the item shows the clip-art pane again.
    window->selectSourceTab(QStringLiteral("design"));
    window->collapseClipartPanel();
    ASSERT_FALSE(window->isClipartPanelExpanded());

    struct Case
    {
        const char *title;
        const char *subView;
        bool smartShapesChecked;
    } cases[] = {{"Smart Shapes", "smart shapes", true}, {"Clipart Collection", "clipart", false},
                 {"Smart Shapes", "smart shapes", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(trigger(item("Window", "Clipart", c.title)));
        EXPECT_TRUE(window->isClipartPanelExpanded());
        EXPECT_EQ(window->sourceTab(), QStringLiteral("clipart"));
        CCatalogTabView *panel = CCatalogTabView::of(window);
        ASSERT_TRUE(panel && panel->clipartController());
        EXPECT_EQ(panel->selectedIdentifier(), QStringLiteral("clipart"));
        EXPECT_EQ(panel->clipartController()->clipartViewWithItemId(), QLatin1String(c.subView));
        EXPECT_EQ(CAEnvironment::clipartViewItemId(), QLatin1String(c.subView));
        CCPictBrowserView *browser = panel->clipartController()->pictBrowser();
        const bool shapes = c.smartShapesChecked;
        EXPECT_EQ(browser->categoryPopupButton()->currentText() == QLatin1String("Smart Shapes"), shapes);
        // The grid lists the shipped smart shapes, or a category's pictures.
        CCPictCatalog *catalog = browser->pictCatalog();
        ASSERT_GT(catalog->imagesCount(), 0);
        const QString first = catalog->cellAt(0)->imageRef();
        EXPECT_EQ(first.contains(QLatin1String("/BasicShapes/")), shapes) << first.toStdString();

        CCMainMenuBar::shared()->validateForDisplay();
        QAction *smartShapes = item("Window", "Clipart", "Smart Shapes");
        EXPECT_TRUE(smartShapes->isCheckable());
        EXPECT_EQ(smartShapes->isChecked(), shapes);
        EXPECT_FALSE(item("Window", "Clipart", "Clipart Collection")->isChecked());
    }
    // Collapsed, the pane shows nothing: no check mark.
    window->collapseClipartPanel();
    CCMainMenuBar::shared()->validateForDisplay();
    EXPECT_FALSE(item("Window", "Clipart", "Smart Shapes")->isChecked());
}

// A newcomer's first look: in a fresh home the Clip art pane opens on a category whose pictures
// all draw something (the library leaves out pictures that draw blank), and every category of
// the pop-up holds pictures.
TEST_F(ClipArtPaneProgram, TheFirstCategoryInAFreshHomeShowsPictures)
{
    ASSERT_TRUE(window);
    QSettings().remove(QStringLiteral("ClipArtCategoryIndex"));
    CAEnvironment::setClipartViewItemId(QStringLiteral("clipart"));
    window->window()->resize(1100, 760);
    ASSERT_TRUE(trigger(item("Window", "Clipart", "Clipart Collection")));
    CCatalogTabView *panel = CCatalogTabView::of(window);
    ASSERT_TRUE(panel && panel->clipartController());
    CCPictBrowserView *browser = panel->clipartController()->pictBrowser();
    QComboBox *popup = browser->categoryPopupButton();
    const QString first = popup->currentText();
    SCOPED_TRACE(first.toStdString());
    ASSERT_GE(popup->currentIndex(), 2) << "a category, not the smart shapes";
    ASSERT_LT(popup->currentIndex(), popup->count() - 1) << "a category, not the search result";

    CCPictCatalog *catalog = browser->pictCatalog();
    ASSERT_GT(catalog->imagesCount(), 0);
    // The first screen's thumbnails, as they arrive: each draws something on its white.
    const int shown = std::min(catalog->imagesCount(), 12);
    catalog->grab();
    for (int i = 0; i < shown; ++i) {
        SCOPED_TRACE(i);
        QTRY_VERIFY_WITH_TIMEOUT(!catalog->cellAt(i)->displayImage().isNull(), 20000);
        const QImage thumb = catalog->cellAt(i)->displayImage().convertToFormat(QImage::Format_RGB32);
        int marked = 0;
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x) {
                const QRgb p = thumb.pixel(x, y);
                if (qRed(p) < 240 || qGreen(p) < 240 || qBlue(p) < 240)
                    ++marked;
            }
        EXPECT_GT(marked, 0) << catalog->cellAt(i)->imageRef().toStdString() << " draws blank";
    }
    lumora::test::drainEvents();
    lumora::test::saveArtifact(window->window()->grab().toImage(), QStringLiteral("clipart-pane-fresh-home.png"));

    // Every category of the pop-up has pictures in the library.
    for (int index = 2; index < popup->count() - 1; ++index) {
        if (popup->itemText(index).isEmpty())
            continue; // the separator
        popup->setCurrentIndex(index);
        Q_EMIT popup->activated(index);
        EXPECT_GT(catalog->imagesCount(), 0) << popup->itemText(index).toStdString();
    }
}

// A resource folder that is the program's own but for the clip-art keyword index pair: every
// entry a link to the real one, "ClipArt/English.lproj/clipart.idx" and its ".prop" written.
bool linkResourcesWithIndex(const QString &real, const QString &folder, const QByteArray &index,
                            const QByteArray &properties)
{
    const auto linkAllBut = [](const QString &from, const QString &to, const QStringList &skip) {
        if (!QDir().mkpath(to))
            return false;
        for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            if (!skip.contains(entry.fileName()) && !QFile::link(entry.absoluteFilePath(), to + QLatin1Char('/') + entry.fileName()))
                return false;
        return true;
    };
    const QString lproj = QStringLiteral("/ClipArt/English.lproj");
    if (!linkAllBut(real, folder, {QStringLiteral("ClipArt")}) ||
        !linkAllBut(real + QStringLiteral("/ClipArt"), folder + QStringLiteral("/ClipArt"), {QStringLiteral("English.lproj")}) ||
        !linkAllBut(real + lproj, folder + lproj, {QStringLiteral("clipart.idx"), QStringLiteral("clipart.idx.prop")}))
        return false;
    QFile indexFile(folder + lproj + QStringLiteral("/clipart.idx")), propFile(indexFile.fileName() + QStringLiteral(".prop"));
    return indexFile.open(QIODevice::WriteOnly) && indexFile.write(index) == index.size() &&
           propFile.open(QIODevice::WriteOnly) && propFile.write(properties) == properties.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using clipart_fixture::writeScript;

// Types `word` into the pane's search field and presses Return: how long until a zero-timer
// posted just before Return fired (the whole wait when it did not within 15 s).
// A window that waited for the helper would wait its whole start (seconds); one that answers does
// so at once, however slow the machine (a sanitizer build on a busy machine takes ~100 ms).
constexpr qint64 kAnswersAtOnceMs = 1500;

qint64 msUntilTheWindowAnswers(CCPictBrowserView *browser, const QString &word)
{
    browser->searchField()->clear();
    QTest::keyClicks(browser->searchField(), word);
    QElapsedTimer clock;
    qint64 answeredAfter = -1;
    QTimer::singleShot(0, browser, [&] { answeredAfter = clock.elapsed(); });
    clock.start();
    QTest::keyClick(browser->searchField(), Qt::Key_Return);
    return QTest::qWaitFor([&] { return answeredAfter >= 0; }, 15000) ? answeredAfter : clock.elapsed();
}

// A stand-in for the search helper (in `dir`) that starts, answers the search of `word` with the
// first hit the program's own index has for it, and hangs at the first query of another search.
// When `realHelperFor` is given, an index inside that folder is searched by the real helper.
QString helperThatHangsAfter(const QTemporaryDir &dir, const QString &word, const QString &realHelperFor = QString())
{
    auto own = CCSwishIndexer::open(CCEnvironment::resourcePath() + QStringLiteral("/ClipArt/English.lproj/clipart.idx"));
    const QVariantList hits = own ? own->queryString(word) : QVariantList();
    if (hits.isEmpty())
        return {};
    const QVariantMap hit = hits.first().toMap();
    const auto quoted = [](QString text) { return text.replace(QLatin1Char('\''), QLatin1String("'\\''")); };
    QString script = QStringLiteral("#!/bin/sh\n");
    if (!realHelperFor.isEmpty())
        script += QStringLiteral("case \"$1\" in\n'%1'/*) exec '%2' \"$@\" ;;\nesac\n").arg(realHelperFor, CCSwishIndexer::helperPath());
    script += QStringLiteral("echo ready\n"
                             "while IFS= read -r query; do\n"
                             "  case \"$query\" in\n"
                             "  '%1') printf 'hits 1\\n%s\\nend\\n' '%2,%3' ;;\n"
                             "  '%4') printf 'hits 0\\nend\\n' ;;\n"
                             "  *) exec sleep 60 ;;\n"
                             "  esac\n"
                             "done\n")
                  .arg(word, quoted(hit.value(QStringLiteral("name")).toString()), quoted(hit.value(QStringLiteral("hint")).toString()),
                       CCSwishIndexer::tokenizeQuery(word));
    return writeScript(dir, QStringLiteral("swish-that-hangs"), script.toLocal8Bit());
}

TEST_F(ClipArtPaneProgram, DamagedKeywordIndexIsSaidAndTheProgramGoesOn)
{
    const QString real = CCEnvironment::resourcePath();
    const QString realIndex = real + QStringLiteral("/ClipArt/English.lproj/clipart.idx");
    const QByteArray index = fileBytes(realIndex), properties = fileBytes(realIndex + QStringLiteral(".prop"));
    ASSERT_GT(index.size(), 16);
    ASSERT_GT(properties.size(), 64);
    // The word the whole index finds most often, so that the search reads many hits' properties
    // (some beyond any cut).
    QString word;
    {
        auto indexer = CCSwishIndexer::open(realIndex);
        ASSERT_TRUE(indexer);
        qsizetype most = 0;
        for (const char *candidate : {"red", "star", "flower", "car", "tree", "music", "cat", "sun", "house", "bird"}) {
            const qsizetype hits = indexer->queryString(QLatin1String(candidate)).size();
            if (hits > most) {
                most = hits;
                word = QLatin1String(candidate);
            }
        }
    }
    ASSERT_FALSE(word.isEmpty());

    const struct
    {
        const char *what;
        QByteArray index, properties;
    } cases[] = {
        {"the index's first 8 bytes, an empty property file", index.left(8), QByteArray()},
        {"the whole index, an empty property file", index, QByteArray()},
        {"the whole index, its property file cut to a tenth", index, properties.left(properties.size() / 10)},
        {"the whole index, its property file cut after the stamp", index, properties.left(12)},
    };
    const QByteArray realResources = qgetenv("LUMORA_RESOURCE_DIR");
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString resources = folder.filePath(QStringLiteral("resources%1").arg(n++));
        ASSERT_TRUE(linkResourcesWithIndex(real, resources, c.index, c.properties));
        qputenv("LUMORA_RESOURCE_DIR", resources.toLocal8Bit());
        const bool reopened = reopenFixture();
        if (reopened && trigger(item("Window", "Clipart", "Clipart Collection"))) {
            CCatalogTabView *panel = CCatalogTabView::of(window);
            CCPictBrowserView *browser = panel && panel->clipartController() ? panel->clipartController()->pictBrowser() : nullptr;
            EXPECT_TRUE(browser);
            if (browser) {
                browser->searchField()->clear();
                QTest::keyClicks(browser->searchField(), word);
                QTest::keyClick(browser->searchField(), Qt::Key_Return);
                // The program is still here: nothing found, and the reason is said (once the
                // helper's start has settled).
                QTRY_VERIFY(browser->searchMessage()->isVisibleTo(browser));
                EXPECT_EQ(browser->pictCatalog()->imagesCount(), 0);
                EXPECT_TRUE(browser->searchMessage()->text().contains(QLatin1String("keyword index")))
                    << browser->searchMessage()->text().toStdString();
            }
        } else {
            ADD_FAILURE() << "no window or no Window > Clipart > Clipart Collection";
        }
        qputenv("LUMORA_RESOURCE_DIR", realResources);
    }
    EXPECT_TRUE(reopenFixture());
}

// A shared clip-art library whose index passes the checks at open (its size, its stamp, the
// engine opening it) but fails at the first search: that search and every later one use the
// program's own library.
class SharedClipArtLibraryProgram : public ClipArtPaneProgram
{
protected:
    void SetUp() override
    {
        const QString real = QString::fromLocal8Bit(qgetenv("LUMORA_RESOURCE_DIR"));
        const QString realIndex = real + QStringLiteral("/ClipArt/English.lproj/clipart.idx");
        const QByteArray index = fileBytes(realIndex), properties = fileBytes(realIndex + QStringLiteral(".prop"));
        ASSERT_GT(index.size(), 1000000);
        ASSERT_TRUE(shared.isValid());
        // The whole index (the size the checks ask for) and its property file cut to a tenth,
        // its stamp kept: the index opens, and a search reading the hits' properties ends.
        ASSERT_TRUE(linkResourcesWithIndex(real, shared.path(), index, properties.left(properties.size() / 10)));
        // As the fixture sets up, the shared library's place put in the preferences once they
        // are as at launch, before the first window (which chooses the content library).
        ASSERT_TRUE(startProgram());
        resetProgram();
        QSettings().setValue(QStringLiteral("FTSharedContentLibraryPath"), shared.path());
        ASSERT_TRUE(folder.isValid());
        fixturePath = folder.filePath(fixtureTemplate());
        ASSERT_TRUE(reopenFixture());
    }

    QTemporaryDir shared;
};

TEST_F(SharedClipArtLibraryProgram, AnIndexThatFailsAtTheFirstSearchGivesWayToTheProgramsOwn)
{
    if (CCEnvironment::contentLibraryPath() != QFileInfo(shared.path()).canonicalFilePath())
        GTEST_SKIP() << "the content library was chosen by an earlier test of this process";
    // Words the program's own index finds and whose search ends the helper on the cut index.
    QStringList words;
    {
        const QString cut = QFileInfo(shared.path()).canonicalFilePath() + QStringLiteral("/ClipArt/English.lproj/clipart.idx");
        auto own = CCSwishIndexer::open(CCEnvironment::resourcePath() + QStringLiteral("/ClipArt/English.lproj/clipart.idx"));
        ASSERT_TRUE(own);
        for (const char *candidate : {"red", "star", "flower", "car", "tree", "music", "cat", "sun", "house", "bird"}) {
            auto damaged = CCSwishIndexer::open(cut);
            ASSERT_TRUE(damaged) << "the cut index passes the checks at open";
            damaged->pathsForKeywords(QLatin1String(candidate));
            if (!damaged->failure().isEmpty() && !own->pathsForKeywords(QLatin1String(candidate)).isEmpty())
                words << QLatin1String(candidate);
            if (words.size() == 2)
                break;
        }
    }
    ASSERT_EQ(words.size(), 2);

    CCPictBrowserView *browser = shownBrowser();
    ASSERT_TRUE(browser);
    for (const QString &word : words) {
        SCOPED_TRACE(word.toStdString());
        browser->searchField()->clear();
        QTest::keyClicks(browser->searchField(), word);
        QTest::keyClick(browser->searchField(), Qt::Key_Return);
        // Answered once the program's own helper is ready.
        QTRY_VERIFY(browser->pictCatalog()->imagesCount() > 0);
        EXPECT_FALSE(browser->searchMessage()->isVisibleTo(browser)) << browser->searchMessage()->text().toStdString();
    }
    EXPECT_EQ(CCEnvironment::contentLibraryPath(), CCEnvironment::resourcePath());
}


// The shared library's helper hangs at its start (the program's own starts): the window goes on
// answering, and once the limit of a search has passed the search typed meanwhile is made in the
// program's own library.
TEST_F(SharedClipArtLibraryProgram, AHelperThatHangsAtItsStartGivesWayToTheProgramsOwn)
{
    if (CCEnvironment::contentLibraryPath() != QFileInfo(shared.path()).canonicalFilePath())
        GTEST_SKIP() << "the content library was chosen by an earlier test of this process";
    QTemporaryDir helpers;
    ASSERT_TRUE(helpers.isValid());
    // The pane (and its search helper) made again with the stand-in.
    CCPictBrowserView *browser = browserWithSearchHelper(writeScript(
        helpers, QStringLiteral("swish"),
        QStringLiteral("#!/bin/sh\ncase \"$1\" in\n'%1'/*) exec '%2' \"$@\" ;;\nesac\nexec sleep 60\n")
            .arg(CCEnvironment::resourcePath(), CCSwishIndexer::helperPath())
            .toLocal8Bit()));
    ASSERT_TRUE(browser);
    QElapsedTimer started;
    started.start();
    EXPECT_LT(msUntilTheWindowAnswers(browser, QStringLiteral("star")), kAnswersAtOnceMs) << "the window waited for the helper's start";

    QTRY_VERIFY_WITH_TIMEOUT(browser->pictCatalog()->imagesCount() > 0, 15000);
    EXPECT_GT(started.elapsed(), 5000) << "the shared library's helper did not hang";
    EXPECT_FALSE(browser->searchMessage()->isVisibleTo(browser)) << browser->searchMessage()->text().toStdString();
    EXPECT_EQ(CCEnvironment::contentLibraryPath(), CCEnvironment::resourcePath());
}

// A search helper that hangs at its start: the window goes on answering while the helper starts,
// and once the limit of a search has passed, the search typed meanwhile says why it found nothing.
TEST_F(ClipArtPaneProgram, AHelperThatHangsAtItsStartLeavesTheWindowAnswering)
{
    QTemporaryDir helpers;
    ASSERT_TRUE(helpers.isValid());
    // The pane (and its search helper) made again with the stand-in.
    CCPictBrowserView *browser = browserWithSearchHelper(writeScript(helpers, QStringLiteral("hanging-swish"), "#!/bin/sh\nexec sleep 60\n"));
    ASSERT_TRUE(browser);
    EXPECT_LT(msUntilTheWindowAnswers(browser, QStringLiteral("star")), kAnswersAtOnceMs) << "the window waited for the helper's start";

    // The limit of a search (10 s), then the reason under the search field.
    QTRY_VERIFY_WITH_TIMEOUT(browser->searchMessage()->isVisibleTo(browser), 15000);
    EXPECT_TRUE(browser->searchMessage()->text().contains(QLatin1String("keyword index")))
        << browser->searchMessage()->text().toStdString();
    EXPECT_EQ(browser->pictCatalog()->imagesCount(), 0);
}

// A search helper that answers a first search and hangs in the middle of the next one: the window
// goes on answering (another search may replace the pending one), and once the limit of a search
// has passed the reason is said under the field.
TEST_F(ClipArtPaneProgram, AHelperThatHangsInTheMiddleOfASearchLeavesTheWindowAnswering)
{
    QTemporaryDir helpers;
    ASSERT_TRUE(helpers.isValid());
    // The pane (and its search helper) made again with the stand-in.
    CCPictBrowserView *browser = browserWithSearchHelper(helperThatHangsAfter(helpers, QStringLiteral("star")));
    ASSERT_TRUE(browser);
    msUntilTheWindowAnswers(browser, QStringLiteral("star"));
    QTRY_COMPARE_WITH_TIMEOUT(browser->pictCatalog()->imagesCount(), 1, 15000);

    QElapsedTimer hung;
    hung.start();
    EXPECT_LT(msUntilTheWindowAnswers(browser, QStringLiteral("car")), kAnswersAtOnceMs) << "the window waited for the search";
    EXPECT_LT(msUntilTheWindowAnswers(browser, QStringLiteral("sun")), kAnswersAtOnceMs) << "the window waited for the search";
    EXPECT_EQ(browser->searchField()->text(), QStringLiteral("sun"));
    EXPECT_EQ(browser->categoryPopupButton()->currentText(), QStringLiteral("Search Result"));

    // The limit of a search (10 s), then the reason under the search field.
    QTRY_VERIFY_WITH_TIMEOUT(browser->searchMessage()->isVisibleTo(browser), 15000);
    EXPECT_GT(hung.elapsed(), 5000) << "the helper did not hang";
    EXPECT_TRUE(browser->searchMessage()->text().contains(QLatin1String("keyword index")))
        << browser->searchMessage()->text().toStdString();
    EXPECT_EQ(browser->pictCatalog()->imagesCount(), 0);
}

// The shared library's helper answers a first search and hangs in the middle of the next one: the
// window goes on answering, and once the limit of a search has passed that search is made in the
// program's own library.
TEST_F(SharedClipArtLibraryProgram, AHelperThatHangsInTheMiddleOfASearchGivesWayToTheProgramsOwn)
{
    if (CCEnvironment::contentLibraryPath() != QFileInfo(shared.path()).canonicalFilePath())
        GTEST_SKIP() << "the content library was chosen by an earlier test of this process";
    QTemporaryDir helpers;
    ASSERT_TRUE(helpers.isValid());
    // The pane (and its search helper) made again with the stand-in.
    CCPictBrowserView *browser = browserWithSearchHelper(helperThatHangsAfter(helpers, QStringLiteral("star"), CCEnvironment::resourcePath()));
    ASSERT_TRUE(browser);
    msUntilTheWindowAnswers(browser, QStringLiteral("star"));
    QTRY_COMPARE_WITH_TIMEOUT(browser->pictCatalog()->imagesCount(), 1, 15000);
    ASSERT_EQ(CCEnvironment::contentLibraryPath(), QFileInfo(shared.path()).canonicalFilePath());

    QElapsedTimer hung;
    hung.start();
    EXPECT_LT(msUntilTheWindowAnswers(browser, QStringLiteral("car")), kAnswersAtOnceMs) << "the window waited for the search";
    // The program's own library finds more than the one hit the stand-in gave.
    QTRY_VERIFY_WITH_TIMEOUT(browser->pictCatalog()->imagesCount() > 1, 20000);
    EXPECT_GT(hung.elapsed(), 5000) << "the shared library's helper did not hang";
    EXPECT_FALSE(browser->searchMessage()->isVisibleTo(browser)) << browser->searchMessage()->text().toStdString();
    EXPECT_EQ(CCEnvironment::contentLibraryPath(), CCEnvironment::resourcePath());
}

} // namespace
