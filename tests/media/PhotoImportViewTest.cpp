// The import pane's photo group: an iPhoto import through the pane shows the chosen pictures
// in the library's grid under the records; the category pull-down shows the library's albums
// and remembers the one chosen per source.
#include "PhotoLibraryFixture.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/CCDDragTextImageView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCSourcePanel.h"
#include "mainwindow/WindowTestSupport.h"
#include "media/photos/CCDImportPhotoView.h"
#include "media/photos/CCPhotosLoader.h"
#include "media/photos/CCLibraryCatalog.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/photos/CCPhotoImportDialog.h"
#include "media/photos/CCPhotoThumbnails.h"
#include "media/library/CCiPhoto.h"
#include "widgets/CCScrollViewWithText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QStringList hints(const CCLibraryCatalog *grid)
{
    QStringList list;
    for (int i = 0; i < grid->imagesCount(); ++i)
        list << grid->cellAt(i).hint;
    return list;
}

QAction *itemTitled(const CCDImportPhotoView &view, const QString &title)
{
    for (QAction *item : view.categoryItems())
        if (item->text().trimmed() == title)
            return item;
    return nullptr;
}

class PhotoImportViewTest : public windowtest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        photofixture::writeIPhotoLibrary(dir.path());
        QSettings().setValue(CCiPhoto::kLibraryPathKey, dir.path());
        CCiPhoto::deleteSharedInstance();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        CCLibraryLoader::waitForDone();
        CCiPhoto::deleteSharedInstance();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PhotoImportViewTest, AnImportThroughThePaneShowsItsPicturesUnderTheRecords)
{
    CCMainWindowController *c = openWindow();
    c->selectSourceTab(QStringLiteral("import"));
    QWidget *page = CCSourcePanel::pages(c)->widget(0);
    auto *pane = page->findChild<CCDCatalogMediaView *>();
    ASSERT_TRUE(pane);
    auto *view = qobject_cast<CCDImportPhotoView *>(pane->photoView());
    ASSERT_TRUE(view);
    EXPECT_EQ(pane->recordsView(QStringLiteral("photo")), view->recordsView());

    // The iPhoto source's dialog: the album "Trip", nothing selected, Import.
    QComboBox *popup = pane->importSourcePopup();
    emit popup->activated(popup->findData(QStringLiteral("photo iPhoto"), Qt::UserRole + 1));
    auto *dialog = qobject_cast<CCPhotoImportDialog *>(pane->dialogForSource(QStringLiteral("photo iPhoto")));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([dialog] { return dialog->isImported() && !dialog->isUpdating(); }));
    QTreeWidget *outline = dialog->albumOutline();
    const QList<QTreeWidgetItem *> trip = outline->findItems(QStringLiteral("Trip"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(trip.size(), 1);
    outline->setCurrentItem(trip.first(), 0, QItemSelectionModel::ClearAndSelect);
    dialog->importButton()->click();
    lumora::test::drainEvents();

    // The records as text above; the pictures in the iPhoto grid below, as "Import Results".
    EXPECT_EQ(pane->identifierOfSelectedMediaView(), QStringLiteral("photo"));
    EXPECT_TRUE(view->recordsView()->hasData()) << view->recordsView()->toPlainText().toStdString();
    EXPECT_TRUE(view->recordsView()->toPlainText().contains(QStringLiteral("Trip"))) << view->recordsView()->toPlainText().toStdString();
    EXPECT_EQ(view->tabView()->currentIndex(), 0);
    EXPECT_EQ(view->photoCategoryPopup()->text(), QStringLiteral("Import Results"));
    EXPECT_EQ(hints(view->iPhotoCatalog()), (QStringList{"Beach day", "Mountain", "Waves"}));
    EXPECT_FALSE(view->scrollViewOf(view->iPhotoCatalog())->drawsEmptyString());
    EXPECT_EQ(QSettings().value("FTRecentiPhotoCategory").toInt(), -1);

    // The thumbnails are drawn in the cells (read on the pool, never in the paint).
    c->window()->resize(1000, 760);
    view->iPhotoCatalog()->grab();
    CCPhotoThumbnails::shared()->waitForDone();
    const QImage shot = view->iPhotoCatalog()->grab().toImage();
    const QPoint centre = (view->iPhotoCatalog()->cellFrame(0).center() - QPointF(0, 6)).toPoint() * shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(centre), QColor(10, 100, 50));
    lumora::test::saveArtifact(c->window()->grab().toImage(), QStringLiteral("photo_import_view.png"));
}

TEST_F(PhotoImportViewTest, TheCategoryPullDownShowsAlbumsAndRemembersTheChoice)
{
    QSettings().setValue("FTImportPicturesLastItemID", "photo iPhoto");
    QSettings().remove("FTRecentiPhotoCategory");
    CCDImportPhotoView view;
    // The library is read off the interface's thread; the pull-down waits for it.
    EXPECT_FALSE(view.photoCategoryPopup()->isEnabled());
    CCLibraryLoader::waitForDone();
    EXPECT_TRUE(view.photoCategoryPopup()->isEnabled());
    // Nothing remembered: "Import Results", and nothing imported yet.
    EXPECT_EQ(view.photoCategoryPopup()->text(), QStringLiteral("Import Results"));
    EXPECT_TRUE(view.scrollViewOf(view.iPhotoCatalog())->drawsEmptyString());
    QStringList titles;
    for (QAction *item : view.categoryItems())
        titles << item->text();
    EXPECT_EQ(titles, (QStringList{"-", "Photos", "Trip", "Home", "Import Results"}));

    view.photoCategoryPopupAction(itemTitled(view, QStringLiteral("Trip")));
    EXPECT_EQ(hints(view.iPhotoCatalog()), (QStringList{"Beach day", "Mountain", "Waves"}));
    const int trip = QSettings().value("FTRecentiPhotoCategory").toInt();
    EXPECT_EQ(view.iPhotoCatalog()->reader()->albumName(trip), QStringLiteral("Trip"));

    struct Case
    {
        int remembered;
        const char *title;
    };
    // A remembered album comes back; one beyond the library's albums falls back to the last.
    const Case cases[] = {{trip, "Trip"}, {99, "Home"}, {-1, "Import Results"}};
    for (const Case &k : cases) {
        QSettings().setValue("FTRecentiPhotoCategory", k.remembered);
        CCDImportPhotoView again;
        EXPECT_EQ(again.photoCategoryPopup()->text(), QString::fromLatin1(k.title)) << k.remembered;
    }

    // An import shown again keeps the album chosen; a new one shows its results.
    view.showImport(QStringLiteral("photo iPhoto"), {}, {QStringLiteral("3"), QStringLiteral("4")}, false);
    EXPECT_EQ(view.photoCategoryPopup()->text(), QStringLiteral("Import Results"));
    QSettings().setValue("FTRecentiPhotoCategory", trip);
    view.showImport(QStringLiteral("photo iPhoto"), {}, {QStringLiteral("3"), QStringLiteral("4")}, false);
    EXPECT_EQ(view.photoCategoryPopup()->text(), QStringLiteral("Trip"));
    view.showImport(QStringLiteral("photo iPhoto"), {}, {QStringLiteral("3"), QStringLiteral("4")}, true);
    EXPECT_EQ(hints(view.iPhotoCatalog()), QStringList{"Kitchen"});
}

// A library of 10,000 events: the category pull-down holds them in pages, every one reachable
// on the screen.
TEST_F(PhotoImportViewTest, TenThousandEventsAreAllReachableInTheCategoryPullDown)
{
    photofixture::writeIPhotoEvents(dir.path(), 10000);
    QSettings().setValue("FTImportPicturesLastItemID", "photo iPhoto");
    QSettings().remove("FTRecentiPhotoCategory");
    CCDImportPhotoView view;
    CCLibraryLoader::waitForDone();
    QStringList events;
    for (const QString &title : photofixture::reachableTitles(view.photoCategoryPopup()->menu()))
        if (title.startsWith(QLatin1String("Event ")))
            events << title;
    ASSERT_EQ(events.size(), 10000);
    EXPECT_EQ(events.last(), QStringLiteral("Event 10000"));
    view.photoCategoryPopupAction(itemTitled(view, QStringLiteral("Event 10000")));
    EXPECT_EQ(view.photoCategoryPopup()->text(), QStringLiteral("Event 10000"));
}

TEST_F(PhotoImportViewTest, TheCustomFolderComesBackAsRememberedWithoutScanningAtStart)
{
    QTemporaryDir pictures;
    for (const char *path : {"a.png", "Sub/b.png", "Sub/Deep/c.png", "Other/d.png"}) {
        QDir().mkpath(QFileInfo(pictures.filePath(path)).absolutePath());
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(pictures.filePath(path)));
    }
    QSettings settings;
    settings.setValue("FTImportPicturesLastItemID", "photo folder");
    settings.setValue("RecentImagesCustomFolder", pictures.path());
    struct Case
    {
        int remembered;
        const char *title;
        int shown; // pictures in the grid
    };
    // -1: "Import Results", the folder not scanned before the pane loads it; a remembered entry
    // shows its own pictures; one beyond the folder entries falls back to the last of them.
    const Case cases[] = {{-1, "Import Results", 0}, {1, nullptr, 1}, {99, nullptr, 0}};
    for (const Case &k : cases) {
        settings.setValue("FTRecentCustomFolderCategory", k.remembered);
        CCDImportPhotoView view;
        const QList<QAction *> items = view.categoryItems();
        ASSERT_EQ(items.size(), 6) << k.remembered; // "-", the folder, three subfolders, "Import Results"
        const QString title = k.title ? QString::fromUtf8(k.title)
                                      : k.remembered == 1 ? QFileInfo(pictures.path()).fileName()
                                                          : items.at(4)->text().trimmed();
        EXPECT_EQ(view.photoCategoryPopup()->text(), title) << k.remembered;
        EXPECT_EQ(view.tabView()->currentIndex(), 2);
        if (k.remembered != 99) {
            EXPECT_EQ(view.customFolderCatalog()->cellCount(), k.shown) << k.remembered;
        }
        EXPECT_EQ(view.customFolderScrollView()->drawsEmptyString(), view.customFolderCatalog()->cellCount() == 0);
    }
    settings.remove("RecentImagesCustomFolder");
    settings.setValue("FTImportPicturesLastItemID", "photo iPhoto");
}
