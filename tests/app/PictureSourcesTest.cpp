// The picture sources pane of the running program: Window > Gallery > Pictures shows it in the
// Design pane; its pull-down lists the iPhoto library's albums and a custom folder with its
// subfolders, an entry shows its pictures, and a click on a picture puts it into the design.
// Photos shown before anything read its library has the pane read it, and lists its albums at
// every depth.
#include "common/LumoraAppFixture.h"
#include "ShotwellUserLibrary.h"
#include "common/TestSupport.h"
#include "foundation/CAEnvironment.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCCatalogPictureView.h"
#include "media/designs/CCDCatalogDesignController.h"
#include "media/photos/CCLibraryBrowserView.h"
#include "media/photos/CCLibraryCatalog.h"
#include "media/photos/CCPhotoThumbnails.h"
#include "media/photos/CCPhotosLoader.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/library/CCAperture.h"
#include "media/catalog/CCatalogTabView.h"
#include "media/PhotoLibraryFixture.h"
#include "media/library/CCPhotos.h"
#include "media/library/CCiPhoto.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "platform/UndoManager.h"

#include <functional>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using lumora::test::LumoraAppFixture;

namespace {

class PictureSources : public LumoraAppFixture
{
protected:
    void SetUp() override
    {
        LumoraAppFixture::SetUp();
        ASSERT_TRUE(window);
        photofixture::writeIPhotoLibrary(library.path());
        QSettings().setValue(CCiPhoto::kLibraryPathKey, library.path());
        QSettings().setValue("PictureViewItemId", "iPhoto");
        QSettings().remove("RecentiPhotoCategory");
    }
    void TearDown() override
    {
        CCLibraryLoader::waitForDone();
        QSettings().remove(CCiPhoto::kLibraryPathKey);
        CCiPhoto::deleteSharedInstance();
        LumoraAppFixture::TearDown();
    }
    CCCatalogPictureView *pane()
    {
        CCatalogTabView *panel = CCatalogTabView::of(window);
        return panel && panel->designController() ? panel->designController()->view()->pictureView() : nullptr;
    }
    static QAction *entry(CCCatalogPictureView *view, const QString &source, const QString &title)
    {
        for (QAction *item : view->entriesOf(source))
            if (item->text().trimmed() == title)
                return item;
        return nullptr;
    }
    QTemporaryDir library;
};

} // namespace

TEST_F(PictureSources, GalleryPicturesShowsTheLibraryAndAClickPutsAPictureIn)
{
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Pictures")));
    CCatalogTabView *panel = CCatalogTabView::of(window);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->designSubViewWithIdentifier(), QStringLiteral("pictures"));
    CCCatalogPictureView *view = pane();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isReadingLibrary(); }, 20000));
    EXPECT_FALSE(view->libraryNote()->isVisible());

    // The remembered source, iPhoto: its first album is shown.
    EXPECT_EQ(view->identifierOfSelectedPictureView(), QStringLiteral("iPhoto"));
    QStringList titles;
    for (QAction *item : view->entriesOf(QStringLiteral("iPhoto")))
        titles << item->text().trimmed();
    EXPECT_EQ(titles, (QStringList{"Photos", "Trip", "Home"}));
    EXPECT_EQ(view->importSourcePopup()->text(), QStringLiteral("Photos"));
    EXPECT_EQ(view->iPhotoView()->catalog()->imagesCount(), 4);

    // An album chosen in the pull-down shows its pictures and is remembered.
    QAction *trip = entry(view, QStringLiteral("iPhoto"), QStringLiteral("Trip"));
    ASSERT_TRUE(trip);
    trip->trigger();
    CCLibraryCatalog *grid = view->iPhotoView()->catalog();
    ASSERT_EQ(grid->imagesCount(), 3);
    EXPECT_EQ(view->importSourcePopup()->text(), QStringLiteral("Trip"));
    EXPECT_TRUE(view->checkedEntry() == trip);
    EXPECT_EQ(view->iPhotoView()->pictCatalog()->reader()->albumName(QSettings().value("RecentiPhotoCategory").toInt()),
              QStringLiteral("Trip"));
    EXPECT_EQ(CAEnvironment::pictureViewItemId(), QStringLiteral("iPhoto"));

    // The pane as the user sees it: the thumbnails drawn in the grid.
    window->window()->resize(1100, 760);
    grid->grab();
    CCPhotoThumbnails::shared()->waitForDone();
    lumora::test::drainEvents();
    const QImage shot = grid->grab().toImage();
    const QPoint centre = (grid->cellFrame(1).center() - QPointF(0, 6)).toPoint() * shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(centre), QColor(20, 100, 50));
    lumora::test::saveArtifact(window->window()->grab().toImage(), QStringLiteral("picture-sources-pane.png"));

    // A click on "Mountain" with nothing selected inserts it as one undo step.
    window->ftView()->deselectAll();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(1).center().toPoint());
    ASSERT_EQ(window->ftView()->selection.size(), size_t(1));
    auto *picture = dynamic_cast<CFTPicture *>(window->ftView()->selection.front());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->objectImage()->name(), "PREFIX_FILE" + library.filePath("pics/p2.png"));
    EXPECT_EQ(window->undoManager()->undoActionName(), QStringLiteral("Insert"));
}

TEST_F(PictureSources, ACustomFolderListsItsSubfoldersAndShowsTheirPictures)
{
    QTemporaryDir folder;
    photofixture::writeImage(folder.filePath("b.png"), QSize(20, 20), Qt::red);
    photofixture::writeImage(folder.filePath("Trips/a.png"), QSize(20, 20), Qt::blue);
    photofixture::writeImage(folder.filePath("Trips/Sea/c.png"), QSize(20, 20), Qt::green);
    {
        QFile text(folder.filePath("notes.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        QFile clip(folder.filePath("shape.HPI"));
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Pictures")));
    CCCatalogPictureView *view = pane();
    ASSERT_TRUE(view);
    view->setCustomFolder(folder.path());
    QStringList titles;
    for (QAction *item : view->entriesOf(QStringLiteral("custom")))
        titles << item->text();
    EXPECT_EQ(titles, (QStringList{QFileInfo(folder.path()).fileName(), "    Trips", "        Sea"}));
    EXPECT_EQ(view->identifierOfSelectedPictureView(), QStringLiteral("custom"));
    EXPECT_EQ(QSettings().value("RecentCustomFolderPath").toString(), QFileInfo(folder.path()).absoluteFilePath());

    struct Case
    {
        bool recursively;
        QStringList hints;
    };
    // Its own pictures in listing order (an "hpi" file counts, a text file does not), or every
    // picture below it by relative path, ignoring case.
    const Case cases[] = {{false, {"b", "shape"}}, {true, {"b", "shape", "a", "c"}}};
    for (const Case &k : cases) {
        QSettings().setValue("OpenRecursivelyFolders", k.recursively);
        QStringList hints;
        for (const QVariant &item : CCCatalogPictureView::picturesOfFolder(folder.path(), k.recursively))
            hints << item.toMap().value("hint").toString();
        if (!k.recursively)
            hints.sort();
        EXPECT_EQ(hints, k.hints) << k.recursively;
    }
    QSettings().setValue("OpenRecursivelyFolders", false);
    entry(view, QStringLiteral("custom"), QStringLiteral("Trips"))->trigger();
    EXPECT_EQ(view->customFolderView()->catalog()->imagesCount(), 1);
    EXPECT_EQ(QSettings().value("RecentCustomFolderCategoty").toInt(), 1);
}

TEST_F(PictureSources, PhotosShownFirstReadsTheLibraryAndShowsTheRememberedAlbum)
{
    ASSERT_NO_FATAL_FAILURE(lumora::test::writeShotwellLibrary());
    QSettings().setValue("PictureViewItemId", "photos");
    QSettings().setValue("RecentPhotosCategory", "Favorites");
    ASSERT_FALSE(CCPhotos::isLoaded());

    ASSERT_TRUE(trigger(item("Window", "Gallery", "Pictures")));
    CCCatalogPictureView *view = pane();
    ASSERT_TRUE(view);
    // Photoquill runs off the interface's thread; the pull-down waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CCPhotos::isLoaded() && !CCPhotosLoader::isLoading(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->importSourcePopup()->isEnabled(); }, 5000));

    QStringList titles;
    for (QAction *item : view->entriesOf(QStringLiteral("photos")))
        titles << item->text().trimmed();
    for (const char *album : {"Photos", "Favorites"})
        EXPECT_TRUE(titles.contains(album)) << album << " in " << qPrintable(titles.join(", "));
    // Every album of the library's tree, at any depth, as the photo dialogs' outline lists them
    // (tags nested three deep included).
    QStringList tree;
    std::function<void(const QVariantList &)> walk = [&](const QVariantList &albums) {
        for (const QVariant &value : albums) {
            const QVariantMap album = value.toMap();
            tree << album.value(QStringLiteral("AlbumName")).toString();
            walk(album.value(QStringLiteral("Folders")).toList());
        }
    };
    walk(CCPhotos::sharedInstance()->rootAlbums());
    ASSERT_TRUE(tree.contains(QStringLiteral("School"))) << qPrintable(tree.join(", "));
    for (const QString &album : tree)
        EXPECT_TRUE(titles.contains(album)) << qPrintable(album) << " in " << qPrintable(titles.join(", "));
    EXPECT_EQ(view->identifierOfSelectedPictureView(), QStringLiteral("photos"));
    EXPECT_EQ(view->importSourcePopup()->text(), QStringLiteral("Favorites"));
    EXPECT_GT(view->photosView()->imagesCount(), 0);
    EXPECT_TRUE(view->importSourcePopup()->toolTip().isEmpty());
}

// An iPhoto library of 10,000 events: the pull-down's "Events" holds them in pages, so that
// every event can be reached on the screen and chosen.
TEST_F(PictureSources, TenThousandEventsAreAllReachableInTheirPages)
{
    photofixture::writeIPhotoEvents(library.path(), 10000);
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Pictures")));
    CCCatalogPictureView *view = pane();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isReadingLibrary(); }, 60000));
    QStringList events;
    for (const QString &title : photofixture::reachableTitles(view->sourceMenu()))
        if (title.startsWith(QLatin1String("Event ")))
            events << title;
    ASSERT_EQ(events.size(), 10000);
    EXPECT_EQ(events.first(), QStringLiteral("Event 1"));
    EXPECT_EQ(events.last(), QStringLiteral("Event 10000"));
    // The last event, deep in its pages, is chosen like any other.
    QAction *last = entry(view, QStringLiteral("iPhoto"), QStringLiteral("Event 10000"));
    ASSERT_TRUE(last);
    last->trigger();
    EXPECT_EQ(view->importSourcePopup()->text(), QStringLiteral("Event 10000"));
}

// A large iPhoto library is read off the interface's thread: the window's event loop turns all
// the while, a busy row with Cancel shows what is read, and the albums come when the read ends.
// Cancel gives the pane back at once; a damaged library file is named in a note.
TEST_F(PictureSources, ALargeLibraryIsReadWhileTheWindowGoesOnAndCanBeCancelled)
{
    // 60,000 pictures in the library, in two albums besides the library's own.
    {
        QFile file(library.filePath(QStringLiteral("AlbumData.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const int count = 60000;
        QByteArray xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Master Image List</key><dict>";
        for (int i = 1; i <= count; ++i)
            xml += "<key>" + QByteArray::number(i) + "</key><dict><key>ImagePath</key><string>" + library.path().toUtf8() +
                   "/pics/p" + QByteArray::number(i) + ".jpg</string><key>Caption</key><string>Picture " +
                   QByteArray::number(i) + "</string><key>MediaType</key><string>Image</string></dict>";
        auto keys = [](int from, int to) {
            QByteArray list = "<key>KeyList</key><array>";
            for (int i = from; i <= to; ++i)
                list += "<string>" + QByteArray::number(i) + "</string>";
            return list + "</array>";
        };
        xml += "</dict><key>List of Albums</key><array>"
               "<dict><key>AlbumId</key><integer>1</integer><key>AlbumName</key><string>Library</string><key>Master</key><true/>" +
               keys(1, count) +
               "</dict><dict><key>AlbumId</key><integer>7</integer><key>AlbumName</key><string>Summer</string>"
               "<key>Album Type</key><string>Regular</string>" + keys(1, count / 2) +
               "</dict><dict><key>AlbumId</key><integer>8</integer><key>AlbumName</key><string>Winter</string>"
               "<key>Album Type</key><string>Regular</string>" + keys(count / 2 + 1, count) + "</dict></array></dict></plist>\n";
        ASSERT_EQ(file.write(xml), xml.size());
    }

    // The event loop's turns while the library is read.
    int turns = 0;
    bool sawReading = false;
    QTimer ticker;
    ticker.setInterval(1);
    QPointer<CCCatalogPictureView> watched;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (watched && watched->isReadingLibrary()) {
            ++turns;
            sawReading = sawReading || (watched->readingBox()->isVisible() && watched->cancelReadingButton()->isEnabled());
        }
    });
    ticker.start();
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Pictures")));
    CCCatalogPictureView *view = pane();
    ASSERT_TRUE(view);
    watched = view;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isReadingLibrary(); }, 60000));
    ticker.stop();
    EXPECT_GT(turns, 0) << "the window stood still while the library was read";
    EXPECT_TRUE(sawReading) << "no busy row with Cancel while reading";
    EXPECT_FALSE(view->readingBox()->isVisible());
    EXPECT_FALSE(view->libraryNote()->isVisible()) << view->libraryNote()->text().toStdString();
    QStringList titles;
    for (QAction *item : view->entriesOf(QStringLiteral("iPhoto")))
        titles << item->text().trimmed();
    EXPECT_EQ(titles, (QStringList{"Photos", "Summer", "Winter"}));
    const auto reader = view->iPhotoView()->pictCatalog()->reader();
    int winter = -1;
    for (int i = 0; i < reader->albumsCount(); ++i)
        if (reader->albumName(i) == QLatin1String("Winter"))
            winter = i;
    ASSERT_GE(winter, 0);
    EXPECT_EQ(reader->imageKeys(winter).value_or(QStringList()).size(), 30000);

    // Reload reads it again; Cancel gives the pane back at once and keeps nothing half read.
    QSignalSpy ended(view, &CCCatalogPictureView::libraryReadEnded);
    QTest::mouseClick(view->updateSourceButton(), Qt::LeftButton);
    ASSERT_TRUE(view->isReadingLibrary());
    ASSERT_TRUE(view->readingBox()->isVisible());
    EXPECT_FALSE(view->updateSourceButton()->isEnabled());
    QTest::mouseClick(view->cancelReadingButton(), Qt::LeftButton);
    EXPECT_FALSE(view->isReadingLibrary());
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(view->readingBox()->isVisible());
    EXPECT_TRUE(view->updateSourceButton()->isEnabled());
    EXPECT_TRUE(view->libraryNote()->text().contains(QStringLiteral("cancelled"))) << view->libraryNote()->text().toStdString();
    EXPECT_TRUE(view->entriesOf(QStringLiteral("iPhoto")).isEmpty());
    CCLibraryLoader::waitForDone();
    EXPECT_TRUE(view->entriesOf(QStringLiteral("iPhoto")).isEmpty()) << "a cancelled read is dropped";

    // A damaged library file: the note names it, the pane stays usable.
    {
        QFile file(library.filePath(QStringLiteral("AlbumData.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("this is no property list \x01\x02");
    }
    QTest::mouseClick(view->updateSourceButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isReadingLibrary(); }, 20000));
    EXPECT_TRUE(view->libraryNote()->isVisible());
    EXPECT_TRUE(view->libraryNote()->text().contains(QStringLiteral("damaged"))) << view->libraryNote()->text().toStdString();
    EXPECT_TRUE(view->libraryNote()->text().contains(library.filePath(QStringLiteral("AlbumData.xml"))));
    EXPECT_TRUE(view->entriesOf(QStringLiteral("iPhoto")).isEmpty());
    EXPECT_TRUE(view->updateSourceButton()->isEnabled());
}
