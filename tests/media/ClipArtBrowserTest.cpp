// The clip-art pane of a document window, on a fixture library made by the library maker: the
// category pop-up, the keyword search, the grid's loaders and column count, clicks and drags.
#include "media/clipart/ClipArtFixture.h"

#include "common/QTryAssertions.h"

#include "document/CADocument.h"
#include "document/CCComponentsMimeData.h"
#include "foundation/CAEnvironment.h"
#include "foundation/FTUtilities.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCObjectCommands.h"
#include "foundation/CCEnvironment.h"
#include "media/clipart/CCClipArtCategories.h"
#include "media/clipart/CCSwishIndexer.h"

#include <thread>
#include "mainwindow/CCSourcePanel.h"
#include "media/catalog/CCCatalogClipartController.h"
#include "media/catalog/CCPictBrowserView.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/catalog/CCPictImageCache.h"
#include "media/catalog/CCatalogTabView.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTGroup.h"
#include "model/CFTPicture.h"
#include "platform/UndoManager.h"
#include "widgets/CCSearchField.h"
#include "mainwindow/WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSettings>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

class ClipArtBrowserTest : public windowtest::WindowTest
{
protected:
    static void SetUpTestSuite()
    {
        // A resource folder: the project's resources, and the fixture library as its clip art.
        s_resources = new QTemporaryDir;
        const QDir source(QStringLiteral(LUMORA_SOURCE_DIR "/resources"));
        for (const QString &entry : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QFile::link(source.filePath(entry), s_resources->filePath(entry));
        QTemporaryDir pictures;
        s_made = clipart_fixture::make(pictures.filePath(QStringLiteral("source")), s_resources->path()).ok;
        // A category without a title, and a category of 500 pictures.
        const QString categories = s_resources->filePath(QStringLiteral("ClipArt/English.lproj/CategoriesIndex/"));
        QFile::copy(categories + QStringLiteral("Things.idx"), categories + QStringLiteral("Odds and Ends.idx"));
        const QStringList images =
            QDir(s_resources->filePath(QStringLiteral("ClipArt/Images"))).entryList(QDir::Files, QDir::Name);
        QVariantList many;
        for (int i = 0; i < 500; ++i)
            many.append(QVariantMap {{QStringLiteral("name"), images.at(i % images.size())},
                                     {QStringLiteral("hint"), QStringLiteral("Picture %1").arg(i)}});
        CCClipArtCategories::writeCategoryIndex(categories + QStringLiteral("Kids.idx"), many);
    }
    static void TearDownTestSuite()
    {
        delete s_resources;
        s_resources = nullptr;
    }
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(s_made);
        qputenv("LUMORA_RESOURCE_DIR", s_resources->path().toUtf8());
        g_messages.clear();
        QtMessageHandler old = qInstallMessageHandler(collect);
        c = openWindow();
        c->selectSourceTab(QStringLiteral("clipart"));
        qInstallMessageHandler(old);
        CCatalogTabView *panel = CCatalogTabView::of(c);
        ASSERT_TRUE(panel && panel->clipartController());
        browser = panel->clipartController()->pictBrowser();
        ASSERT_TRUE(browser);
        catalog = browser->pictCatalog();
    }
    void TearDown() override
    {
        CCPictCell::waitForLoaders(10000);
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        WindowTest::TearDown();
    }
    QStringList popupTitles() const
    {
        QStringList titles;
        for (int i = 0; i < browser->categoryPopupButton()->count(); ++i)
            titles << browser->categoryPopupButton()->itemText(i);
        return titles;
    }
    void choose(const QString &title)
    {
        QComboBox *popup = browser->categoryPopupButton();
        popup->setCurrentIndex(popup->findText(title));
        browser->categoryPopup();
    }
    QStringList cellReferences() const
    {
        QStringList refs;
        for (int i = 0; i < catalog->imagesCount(); ++i)
            refs << catalog->cellAt(i)->imageRef();
        return refs;
    }
    // Draws the whole grid until every filled cell has its thumbnail.
    bool loadAll(int ms = 20000)
    {
        catalog->resize(catalog->width(), catalog->height());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            catalog->grab();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            bool all = true;
            for (int i = 0; i < catalog->imagesCount(); ++i)
                all &= !catalog->cellAt(i)->displayImage().isNull();
            if (all)
                return true;
        }
        return false;
    }
    static QTemporaryDir *s_resources;
    static bool s_made;
    CCMainWindowController *c = nullptr;
    CCPictBrowserView *browser = nullptr;
    CCPictCatalog *catalog = nullptr;
};
QTemporaryDir *ClipArtBrowserTest::s_resources = nullptr;
bool ClipArtBrowserTest::s_made = false;

} // namespace

TEST_F(ClipArtBrowserTest, PopupListsSmartShapesCategoriesAndSearchResult)
{
    const QStringList titles = popupTitles();
    ASSERT_GE(titles.size(), 6);
    EXPECT_EQ(titles.first(), QStringLiteral("Smart Shapes"));
    EXPECT_EQ(titles.last(), QStringLiteral("Search Result"));
    // Categories from the index, sorted by title; a name without a title is shown raw.
    EXPECT_EQ(titles.mid(2, titles.size() - 4),
              (QStringList {QStringLiteral("Agriculture"), QStringLiteral("Animals"),
                            QStringLiteral("Business & Office"), QStringLiteral("Flora"), QStringLiteral("Food"),
                            QStringLiteral("Kids"), QStringLiteral("Music"), QStringLiteral("Odds and Ends"),
                            QStringLiteral("Pets"), QStringLiteral("Things"), QStringLiteral("Transportation")}));
    EXPECT_TRUE(g_messages.contains(QStringLiteral("Localization Error: Category 'Odds and Ends' have no localized string")))
        << g_messages.join(QLatin1Char('\n')).toStdString();
    // Without a remembered category, item 6 of a pop-up of at least 8 items.
    EXPECT_EQ(browser->categoryPopupButton()->currentIndex(), 6);
    EXPECT_EQ(browser->identifierOfCategoryPopup(), QStringLiteral("clipart"));
}

TEST_F(ClipArtBrowserTest, RememberedCategoryBeyondTheListIsTheLastOne)
{
    QSettings().setValue(QStringLiteral("ClipArtCategoryIndex"), 40);
    browser->selectCategoryPopupWithIdentifier(QStringLiteral("clipart"));
    // 11 categories at items 2 ... 12: the last one, Transportation.
    EXPECT_EQ(browser->categoryPopupButton()->currentIndex(), 12);
    EXPECT_EQ(browser->categoryPopupButton()->currentText(), QStringLiteral("Transportation"));
    EXPECT_TRUE(cellReferences().contains(QStringLiteral("red_car.svg")));
    choose(QStringLiteral("Music"));
    EXPECT_EQ(QSettings().value(QStringLiteral("ClipArtCategoryIndex")).toInt(), 6);
    EXPECT_EQ(cellReferences(),
              (QStringList {QStringLiteral("drum.svg"), QStringLiteral("guitar.svg"), QStringLiteral("note.svg")}));
}

TEST_F(ClipArtBrowserTest, KeywordSearchShowsExactHitsFirst)
{
    EXPECT_EQ(CCSwishIndexer::tokenizeQuery(QStringLiteral("red car")), QStringLiteral("red* car* not (red car)"));
    // Choosing "Search Result" before any search: an empty grid.
    choose(QStringLiteral("Search Result"));
    EXPECT_EQ(catalog->imagesCount(), 0);

    browser->searchField()->setText(QStringLiteral("Red Car"));
    browser->searchText();
    // The first search starts the helper and is answered once it is ready.
    QTRY_COMPARE(catalog->imagesCount(), 4);
    EXPECT_EQ(cellReferences(), (QStringList {QStringLiteral("red_car_badge.hpi"), QStringLiteral("red_car.svg"),
                                              QStringLiteral("racing_cars.svg"), QStringLiteral("red_cart.svg")}));
    EXPECT_EQ(browser->categoryPopupButton()->currentText(), QStringLiteral("Search Result"));
    // Another category, then "Search Result" again: the search is repeated.
    choose(QStringLiteral("Food"));
    EXPECT_EQ(catalog->imagesCount(), 2);
    choose(QStringLiteral("Search Result"));
    QTRY_COMPARE(catalog->imagesCount(), 4);
    // An empty field leaves the grid as it is.
    browser->searchField()->clear();
    browser->searchText();
    EXPECT_EQ(catalog->imagesCount(), 4);
}

// The hits come from the search helper while the window goes on: a search or a category chosen
// before the hits of a search came takes its place, and those hits are never shown.
TEST_F(ClipArtBrowserTest, WhatIsChosenBeforeASearchIsAnsweredTakesItsPlace)
{
    const auto search = [this](const char *text) {
        browser->searchField()->setText(QLatin1String(text));
        browser->searchText();
    };
    search("ox");
    QTRY_COMPARE(cellReferences(), QStringList {QStringLiteral("ox.svg")});

    search("red car");
    search("guitar");
    QTRY_COMPARE(cellReferences(), QStringList {QStringLiteral("guitar.svg")});
    QTest::qWait(200);
    EXPECT_EQ(cellReferences(), QStringList {QStringLiteral("guitar.svg")});

    search("red car");
    choose(QStringLiteral("Music"));
    const QStringList music = cellReferences();
    EXPECT_EQ(music.size(), 3);
    QTest::qWait(200);
    EXPECT_EQ(cellReferences(), music);
    EXPECT_EQ(browser->categoryPopupButton()->currentText(), QStringLiteral("Music"));

    // The last search again, answered in full.
    search("red car");
    QTRY_COMPARE(catalog->imagesCount(), 4);
}

TEST_F(ClipArtBrowserTest, AtMostEightLoadersWhile500CellsLoad)
{
    CCPictImageCache::clear();
    CCPictCell::resetLoadersPeak();
    choose(QStringLiteral("Kids"));
    ASSERT_EQ(catalog->imagesCount(), 500);
    ASSERT_TRUE(loadAll());
    EXPECT_LE(CCPictCell::loadersPeak(), CCPictCell::kMaxLoaders);
    EXPECT_GE(CCPictCell::loadersPeak(), 2);
    // The hpi picture's thumbnail comes from the Thumbnails folder; its tool tip names it.
    const int badge = cellReferences().indexOf(QStringLiteral("red_car_badge.hpi"));
    ASSERT_GE(badge, 0);
    EXPECT_TRUE(catalog->cellAt(badge)->toolTip().startsWith(QStringLiteral("Picture ")));
}

TEST_F(ClipArtBrowserTest, ThumbnailsDroppedByTheBudgetAreLoadedAgain)
{
    choose(QStringLiteral("Music"));
    ASSERT_TRUE(loadAll());
    const qint64 budget = CCPictImageCache::budget();
    CCPictImageCache::setBudget(1);
    EXPECT_LE(CCPictImageCache::bytesHeld(), 100 * 100 * 4);
    EXPECT_TRUE(catalog->cellAt(0)->displayImage().isNull() || catalog->cellAt(2)->displayImage().isNull());
    CCPictImageCache::setBudget(budget);
    EXPECT_TRUE(loadAll());
}

TEST_F(ClipArtBrowserTest, ColumnCountNeverCutsOffTheLastColumn)
{
    // n columns end at 77 n - 0.5 points: the column the leftover rule adds is taken only whole.
    struct Case
    {
        double from, to;
        bool live;
        int current, columns;
    } cases[] = {
        {300, 231, false, 2, 3},  // three fit exactly
        {150, 230, false, 2, 2},  // the rule's third column would lack half a point
        {300, 190, false, 2, 2},  // shrinking, leftover 36 > 30.8: a third would show 33.5 of 74
        {150, 190, false, 1, 2},  // growing, leftover 36 is not above 38.5
        {300, 308, false, 2, 4},  // four fit (307.5)
        {300, 100, false, 2, 1},
        {100, 10, false, 2, 1},   // narrower than a column: still one
        {0, 0, false, 2, 1},
        {330, 320, true, 3, 3},   // a live shrink never adds one, though four fit
        {170, 160, true, 1, 1},
        {150, 240, true, 1, 3},   // a live growth adds what fits
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.to);
        EXPECT_EQ(CCPictCatalog::columnsForWidth(k.to, k.from, k.live, k.current), k.columns);
    }
    // The pane at narrow widths: the grid is never wider than its view and its last cell ends
    // inside it.
    QScrollArea *area = catalog->scrollArea();
    ASSERT_TRUE(area);
    for (int width : {60, 150, 160, 190, 230, 231, 300, 308}) {
        SCOPED_TRACE(width);
        area->resize(width + 2 * area->frameWidth(), 400);
        lumora::test::drainEvents();
        ASSERT_EQ(area->viewport()->width(), width);
        EXPECT_EQ(catalog->columns(), std::max(1, int((width + 0.5) / 77)));
        EXPECT_LE(catalog->width(), std::max(width, 77));
        EXPECT_LE(catalog->cellFrame(catalog->columns() - 1).right(), std::max(width, 77));
    }

    // 5 items in 3 columns: 2 rows, the sixth cell empty.
    catalog->fitMatrixWithSize(QSizeF(231, 400), QSizeF(150, 400), false);
    ASSERT_EQ(catalog->columns(), 3);
    QVariantList five;
    for (const char *n : {"ox.svg", "cat.svg", "dog.svg", "robin.svg", "tree.svg"})
        five.append(QVariantMap {{QStringLiteral("name"), QLatin1String(n)}, {QStringLiteral("hint"), QString()}});
    catalog->changeBySearch(five, CCEnvironment::clipArtPath());
    EXPECT_EQ(catalog->rows(), 2);
    EXPECT_TRUE(catalog->cellAt(5)->imageRef().isNull());
    EXPECT_EQ(catalog->cellAt(0)->imageHint(), QStringLiteral("ox"));
}

TEST_F(ClipArtBrowserTest, OtherFoldersGiveFileReferencesAndImagesPathsLoseThePrefixOnlyWhereItIs)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(dir.filePath(QStringLiteral("b.png")));
    catalog->changeBySearch({QVariantMap {{QStringLiteral("name"), QStringLiteral("b.png")}},
                             QVariantMap {{QStringLiteral("name"), QStringLiteral("gone.png")}},
                             QVariantMap {{QStringLiteral("name"), QStringLiteral("x")},
                                          {QStringLiteral("image"), image}},
                             QVariantMap {{QStringLiteral("name"), QStringLiteral("x")},
                                          {QStringLiteral("image"), image}}},
                            dir.path());
    ASSERT_EQ(catalog->imagesCount(), 3);
    EXPECT_EQ(catalog->cellAt(0)->imageRef(), QStringLiteral("PREFIX_FILE") + dir.filePath(QStringLiteral("b.png")));
    EXPECT_EQ(catalog->cellAt(1)->imageRef(), QStringLiteral("FULLSIZE_x"));
    EXPECT_EQ(catalog->cellAt(2)->imageRef(), QStringLiteral("FULLSIZE_x1"));
    EXPECT_EQ(catalog->getImages().at(0).toMap().value(QStringLiteral("Image Path")).toString(),
              dir.filePath(QStringLiteral("b.png")));
    EXPECT_EQ(catalog->getImages().at(1).toMap().value(QStringLiteral("Image Path")).toString(),
              QStringLiteral("FULLSIZE_x"));
    // Filled from a worker thread: the cells are set on the main thread all the same.
    QVariantList one {QVariantMap {{QStringLiteral("name"), QStringLiteral("b.png")}}};
    std::thread worker([&] { catalog->changeBySearch(one, dir.path()); });
    while (catalog->imagesCount() != 1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    EXPECT_EQ(catalog->imagesCount(), 1);
}

TEST_F(ClipArtBrowserTest, ShapeDragCarriesTheComponentAndPdf)
{
    choose(QStringLiteral("Smart Shapes"));
    ASSERT_GE(catalog->imagesCount(), 2);
    EXPECT_EQ(CAEnvironment::clipartViewItemId(), QStringLiteral("smart shapes"));
    const int arrow = [&] {
        for (int i = 0; i < catalog->imagesCount(); ++i)
            if (catalog->cellAt(i)->imageRef().endsWith(QLatin1String("/Arrow.png")))
                return i;
        return -1;
    }();
    ASSERT_GE(arrow, 0);
    std::unique_ptr<QMimeData> data(catalog->dragData(arrow));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QLatin1String(CCComponentsMimeData::componentsMimeType())));
    EXPECT_TRUE(data->data(QStringLiteral("application/pdf")).startsWith("%PDF"));
    EXPECT_FALSE(data->hasImage());
    FTComponentList shapes;
    ASSERT_TRUE(CCDocument::listObjectsWithData(
        data->data(QLatin1String(CCComponentsMimeData::componentsMimeType())), &shapes));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(int(shapes.front()->getType()), 25); // "Arrow"
    for (CFTComponent *s : shapes)
        delete s;

    // A picture's drag carries its name and the picture.
    choose(QStringLiteral("Music"));
    std::unique_ptr<QMimeData> picture(catalog->dragData(0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->data(QStringLiteral("application/x-lumora-named-image")), QByteArray("drum.svg"));
    EXPECT_TRUE(picture->hasImage());
}

TEST_F(ClipArtBrowserTest, VectorClipArtTravelsWithItsPdfFormWhenDraggedOrCopied)
{
    browser->searchField()->setText(QStringLiteral("red car"));
    browser->searchText();
    QTRY_COMPARE(catalog->imagesCount(), 4);
    const QStringList refs = cellReferences();
    struct Case
    {
        const char *name;
        bool vector;
    } cases[] = {{"red_car.svg", true}, {"red_car_badge.hpi", false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const int index = refs.indexOf(QLatin1String(k.name));
        ASSERT_GE(index, 0);
        // Selected by a click, copied with Ctrl+C: the clipboard holds what a drag carries.
        QApplication::clipboard()->clear();
        QTest::mouseClick(catalog, Qt::LeftButton, {}, catalog->cellFrame(index).center().toPoint());
        ASSERT_EQ(catalog->selectedIndex(), index);
        catalog->setFocus();
        QTest::keyClick(catalog, Qt::Key_C, Qt::ControlModifier);
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        ASSERT_TRUE(copied);
        std::unique_ptr<QMimeData> dragged(catalog->dragData(index));
        ASSERT_TRUE(dragged);
        for (const QMimeData *data : {copied, static_cast<const QMimeData *>(dragged.get())}) {
            EXPECT_TRUE(data->hasImage());
            EXPECT_EQ(data->data(QStringLiteral("application/x-lumora-named-image")), QByteArray(k.name));
            const QByteArray pdf = data->data(QStringLiteral("application/pdf"));
            if (!k.vector) {
                EXPECT_TRUE(pdf.isEmpty());
                continue;
            }
            // One page of the picture's size, drawn as paths (no embedded raster), in its colour.
            ASSERT_TRUE(pdf.startsWith("%PDF"));
            EXPECT_FALSE(pdf.contains("/Subtype /Image"));
            const CDDImageRef image = CDDImage::fromData(pdf);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->kind(), CDDImage::Pdf);
            EXPECT_NEAR(image->width(), 200, 1);
            EXPECT_NEAR(image->height(), 100, 1);
            const QImage drawn = image->rendered(QSize(200, 100));
            EXPECT_EQ(drawn.pixelColor(100, 50).name(), QStringLiteral("#d01010"));
            EXPECT_NE(drawn.pixelColor(2, 2).name(), QStringLiteral("#d01010"));
        }
    }
}

TEST_F(ClipArtBrowserTest, ClickReplacesTheSelectedPictureInsideAGroupAsOneUndoStep)
{
    choose(QStringLiteral("Music"));
    CFTCoreDoc *doc = c->ftView()->ftDocument();
    auto layer = [doc] { return doc->GetComponents(0, false, false); };
    // Nothing selected: a click inserts the picture ("Insert").
    const size_t before = layer().size();
    catalog->selectCell(0);
    Q_EMIT catalog->cellActivated(0);
    lumora::test::drainEvents();
    ASSERT_EQ(layer().size(), before + 1);
    auto *picture = dynamic_cast<CFTPicture *>(layer().back());
    ASSERT_TRUE(picture);
    EXPECT_EQ(c->undoManager()->undoActionName(), QStringLiteral("Insert"));

    // A shape beside it, both grouped; with the group selected, a click on another picture
    // replaces the picture inside the group, as one undo step named "Replace".
    const CDDImageRef first = picture->objectImage();
    c->replaceBasicShapeWithName(QStringLiteral("Circle"));
    lumora::test::drainEvents();
    CCObjectCommands::of(c)->selectAll();
    CCObjectCommands::of(c)->groupSelection();
    lumora::test::drainEvents();
    auto *group = dynamic_cast<CFTGroup *>(layer().back());
    ASSERT_TRUE(group);
    auto pictureInGroup = [group]() -> CFTPicture * {
        for (CFTComponent *child : group->getComponents())
            if (auto *p = dynamic_cast<CFTPicture *>(child))
                return p;
        return nullptr;
    };
    const int steps = c->undoManager()->undoCount();
    Q_EMIT catalog->cellActivated(1);
    lumora::test::drainEvents();
    ASSERT_TRUE(pictureInGroup());
    EXPECT_NE(pictureInGroup()->objectImage(), first);
    EXPECT_EQ(c->undoManager()->undoActionName(), QStringLiteral("Replace"));
    EXPECT_EQ(c->undoManager()->undoCount(), steps + 1);
    c->undoManager()->undo();
    lumora::test::drainEvents();
    ASSERT_TRUE(pictureInGroup());
    EXPECT_EQ(pictureInGroup()->objectImage(), first);
}

TEST_F(ClipArtBrowserTest, ScreenshotOfTheBrowser)
{
    c->window()->resize(1000, 700);
    choose(QStringLiteral("Transportation"));
    ASSERT_TRUE(loadAll());
    lumora::test::drainEvents();
    const QImage shot = browser->grab().toImage();
    const QString path = lumora::test::saveArtifact(shot, QStringLiteral("clipart-browser.png"));
    ASSERT_FALSE(shot.isNull()) << path.toStdString();
    // The first cell is "Bicycle", a green picture; its caption is drawn below it.
    ASSERT_EQ(catalog->cellAt(0)->imageHint(), QStringLiteral("Bicycle"));
    const QRectF frame = catalog->cellFrame(0);
    const QPoint centre =
        catalog->mapTo(browser, CCPictCell::pictureRect(frame).center().toPoint()) * shot.devicePixelRatio();
    const QColor picture = shot.pixelColor(centre);
    EXPECT_GT(picture.green(), picture.red() + 60) << picture.name().toStdString();
    EXPECT_GT(picture.green(), picture.blue() + 60) << picture.name().toStdString();
    // The pop-up shows the category above the grid.
    EXPECT_EQ(browser->categoryPopupButton()->currentText(), QStringLiteral("Transportation"));
    EXPECT_LT(browser->categoryPopupButton()->mapTo(browser, QPoint(0, 0)).y(), catalog->mapTo(browser, QPoint(0, 0)).y());
}
