// Long lists of albums on a laptop screen (1366 × 768): an iPhoto library of 10,000 events, a
// Photos (Shotwell) library of 10,000 events (its Moments), an Aperture library of 10,000
// albums and a custom folder of 10,000 subfolders. In the picture sources pane's pull-down and in
// the import pane's category pull-down every entry can be reached (no menu is larger than the
// screen), and the first, a middle and the last entry are chosen with the mouse through the
// menus as a user chooses them. The tests run in a process of their own whose offscreen screen
// has that size (tests/app/CMakeLists.txt); in the other test processes they are skipped.

#include "ShotwellUserLibrary.h"
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "foundation/CAEnvironment.h"
#include "import/core/CCDCatalogMediaView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/PhotoLibraryFixture.h"
#include "media/catalog/CCCatalogPictureView.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/catalog/CCatalogTabView.h"
#include "media/designs/CCDCatalogDesignController.h"
#include "media/library/CCAperture.h"
#include "media/library/CCPhotos.h"
#include "media/library/CCiPhoto.h"
#include "media/photos/CCDImportPhotoView.h"
#include "media/photos/CCLibraryBrowserView.h"
#include "media/photos/CCLibraryCatalog.h"
#include "media/photos/CCPhotosLoader.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <ostream>

using lumora::test::LumoraAppFixture;

namespace {

constexpr int kEntries = 10000;

enum class Source { IPhoto, Photos, Aperture, Folder };

struct Case
{
    Source source;
    const char *name;
    const char *paneSource; // the picture sources pane's identifier
    const char *importSource; // the import pane's source
    QString (*title)(int); // the title of entry i (1 … kEntries)
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

QString iPhotoEvent(int i)
{
    return QStringLiteral("Event %1").arg(i);
}
QString shotwellEvent(int i)
{
    return QStringLiteral("Fête de l’été à Zürich, n° %1").arg(i);
}
QString apertureAlbum(int i)
{
    return QStringLiteral("Åland – Reise nach Skandinavien mit der ganzen Familie im Sommer, Fotos von Ingrid, Sven und "
                          "Großmutter %1")
        .arg(i);
}
QString subfolder(int i)
{
    return QStringLiteral("Année %1 — Ørsted").arg(i);
}

const Case kCases[] = {
    { Source::IPhoto, "IPhoto", "iPhoto", "photo iPhoto", iPhotoEvent },
    { Source::Photos, "Photos", "photos", "photo photos", shotwellEvent },
    { Source::Aperture, "Aperture", "aperture", "photo aperture", apertureAlbum },
    { Source::Folder, "CustomFolder", "custom", "photo folder", subfolder },
};

// The entries chosen through the menus: the first, one in the middle, the last.
const int kChosen[] = { 1, kEntries / 2, kEntries };

// Where the fixture libraries and folders go: a memory file system when there is one (a disk
// mounted with online discard takes many seconds to remove 10,000 folders).
QString fixtureFolderTemplate()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    return (memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath())
        + QStringLiteral("/lumora-long-lists-XXXXXX");
}

// The items to click from `menu` down to `target`: the submenus' items that lead to it, then it.
QList<QAction *> pathTo(QMenu *menu, QAction *target)
{
    for (QAction *item : menu->actions()) {
        if (item == target)
            return { item };
        if (item->menu())
            if (const QList<QAction *> rest = pathTo(item->menu(), target); !rest.isEmpty())
                return QList<QAction *> { item } + rest;
    }
    return {};
}

// Opens the button's menu with a click, as a user does, and clicks through the menus to the
// entry titled `title` (one of `entries`): each submenu's item opens its menu, the entry is
// chosen. Every menu shown must lie on the screen with the item clicked in it; the button then
// shows the entry's title.
void chooseWithTheMouse(QToolButton *button, const QList<QAction *> &entries, const QString &title)
{
    QAction *entry = nullptr;
    for (QAction *candidate : entries)
        if (candidate->text().trimmed() == title)
            entry = candidate;
    const QList<QAction *> path = entry ? pathTo(button->menu(), entry) : QList<QAction *>();
    ASSERT_FALSE(path.isEmpty()) << "no entry in the menus";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList problems;
    int step = 0;
    QDeadlineTimer deadline(10000);
    QTimer clicker;
    clicker.setInterval(5);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (deadline.hasExpired()) {
            problems
                << QStringLiteral("stuck before \"%1\"").arg(path.value(step) ? path.value(step)->text() : QString());
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            clicker.stop();
            return;
        }
        if (!shown || step >= path.size() || !shown->actions().contains(path.at(step)))
            return; // the next menu has not opened yet
        const QRect item = shown->actionGeometry(path.at(step));
        if (!screen.contains(shown->geometry())
            || !screen.contains(QRect(shown->mapToGlobal(item.topLeft()), item.size())))
            problems << QStringLiteral("the menu \"%1\" of %2 items lies at %3,%4 %5 × %6, off the %7 × %8 screen")
                            .arg(shown->title())
                            .arg(shown->actions().size())
                            .arg(shown->x())
                            .arg(shown->y())
                            .arg(shown->width())
                            .arg(shown->height())
                            .arg(screen.width())
                            .arg(screen.height());
        QTest::mouseMove(shown, item.center());
        QTest::mouseClick(shown, Qt::LeftButton, {}, item.center());
        ++step;
    });
    clicker.start();
    // The click opens the menu and returns once the menu has closed.
    QTest::mouseClick(button, Qt::LeftButton);
    clicker.stop();
    if (step < path.size() && problems.isEmpty())
        problems << QStringLiteral("the menus closed before \"%1\"").arg(path.at(step)->text());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_EQ(button->text(), title);
}

class LongAlbumLists : public LumoraAppFixture, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LUMORA_TEST_SCREEN"))
            GTEST_SKIP() << "runs on its laptop screen only (LongAlbumLists.OnALaptopScreen)";
        LumoraAppFixture::SetUp();
        ASSERT_TRUE(window);
        // The panes are made when first shown, and read what is set here.
        QSettings settings;
        for (const char *key : { "RecentiPhotoCategory", "RecentApertureCategory", "RecentPhotosCategory",
                 "RecentCustomFolderCategoty", "RecentCustomFolderPath", "FTRecentiPhotoCategory",
                 "FTRecentApertureCategory", "FTRecentPhotosCategory", "FTRecentCustomFolderCategory",
                 "RecentImagesCustomFolder", "FTiPhotoLibraryPath", "FTApertureLibraryPath" })
            settings.remove(QLatin1String(key));
        settings.setValue("OpenRecursivelyFolders", false);
        const Case &c = GetParam();
        switch (c.source) {
        case Source::IPhoto:
            ASSERT_NO_FATAL_FAILURE(photofixture::writeIPhotoEvents(library.path(), kEntries));
            settings.setValue(CCiPhoto::kLibraryPathKey, library.path());
            break;
        case Source::Photos:
            ASSERT_NO_FATAL_FAILURE(
                lumora::test::writeShotwellEvents(kEntries, c.title, { 1, kEntries / 2, kEntries }));
            break;
        case Source::Aperture:
            ASSERT_NO_FATAL_FAILURE(photofixture::writeApertureAlbums(library.path(), kEntries, c.title));
            settings.setValue(CCAperture::kLibraryPathKey, library.path());
            break;
        case Source::Folder:
            for (int i = 1; i <= kEntries; ++i)
                ASSERT_TRUE(QDir(library.path()).mkdir(c.title(i)));
            for (int i : kChosen)
                ASSERT_NO_FATAL_FAILURE(
                    photofixture::writeImage(library.filePath(c.title(i) + "/picture.png"), QSize(20, 20), Qt::red));
            settings.setValue("RecentCustomFolderPath", library.path());
            settings.setValue("RecentImagesCustomFolder", library.path());
            break;
        }
        settings.setValue("PictureViewItemId", QLatin1String(c.paneSource));
        settings.setValue("FTImportPicturesLastItemID", QLatin1String(c.importSource));
    }
    void TearDown() override
    {
        CCLibraryLoader::waitForDone();
        CCPhotosLoader::waitForDone();
        LumoraAppFixture::TearDown();
        CCiPhoto::deleteSharedInstance();
        CCAperture::deleteSharedInstance();
        CCPhotos::deleteSharedInstance();
        QSettings().remove(CCiPhoto::kLibraryPathKey);
        QSettings().remove(CCAperture::kLibraryPathKey);
    }

    // The titles of a source's entries as the menus show them, every menu checked against the
    // screen; they must be the library's entries, all of them, in order.
    void expectEveryEntryReachable(QMenu *menu)
    {
        QStringList expected;
        for (int i = 1; i <= kEntries; ++i)
            expected << GetParam().title(i);
        const QSet<QString> entries(expected.begin(), expected.end());
        QStringList reached;
        for (const QString &title : photofixture::reachableTitles(menu))
            if (entries.contains(title))
                reached << title;
        EXPECT_EQ(reached.size(), kEntries);
        EXPECT_TRUE(reached == expected) << "reached first " << reached.value(0).toStdString() << ", last "
                                         << reached.value(reached.size() - 1).toStdString();
    }

    CCCatalogPictureView *picturesPane()
    {
        CCatalogTabView *panel = CCatalogTabView::of(window);
        return panel && panel->designController() ? panel->designController()->view()->pictureView() : nullptr;
    }

    QTemporaryDir library { fixtureFolderTemplate() };
};

} // namespace

TEST_P(LongAlbumLists, EveryEntryIsReachableAndChosenThroughTheMenusOfBothPanes)
{
    const Case &c = GetParam();

    // The picture sources pane (Window > Gallery > Pictures), on the source remembered.
    ASSERT_TRUE(trigger(item("Window", "Gallery", "Pictures")));
    CCCatalogPictureView *pictures = picturesPane();
    ASSERT_TRUE(pictures);
    const QString source = QLatin1String(c.paneSource);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !pictures->isReadingLibrary() && !CCPhotosLoader::isLoading()
                && pictures->importSourcePopup()->isEnabled();
        },
        60000));
    expectEveryEntryReachable(pictures->sourceMenu());
    for (int i : kChosen) {
        SCOPED_TRACE(c.title(i).toStdString());
        chooseWithTheMouse(pictures->importSourcePopup(), pictures->entriesOf(source), c.title(i));
        EXPECT_EQ(pictures->identifierOfSelectedPictureView(), source);
        EXPECT_TRUE(pictures->checkedEntry() && pictures->checkedEntry()->text().trimmed() == c.title(i));
        // The entry's one picture is shown.
        const int shown = c.source == Source::IPhoto ? pictures->iPhotoView()->catalog()->imagesCount()
            : c.source == Source::Aperture           ? pictures->apertureView()->catalog()->imagesCount()
            : c.source == Source::Photos             ? pictures->photosView()->imagesCount()
                                                     : pictures->customFolderView()->catalog()->imagesCount();
        EXPECT_EQ(shown, 1);
    }

    // The import pane's photo group, on the source it showed last.
    CAEnvironment::setMediaViewItemId(QStringLiteral("photo"));
    window->selectSourceTab(QStringLiteral("import"));
    CCatalogTabView *panel = CCatalogTabView::of(window);
    ASSERT_TRUE(panel && panel->importMediaController());
    auto *photos = qobject_cast<CCDImportPhotoView *>(panel->importMediaController()->view()->photoView());
    ASSERT_TRUE(photos);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return photos->isVisible() && photos->photoCategoryPopup()->isEnabled(); }, 60000));
    expectEveryEntryReachable(photos->photoCategoryPopup()->menu());
    for (int i : kChosen) {
        SCOPED_TRACE(c.title(i).toStdString());
        chooseWithTheMouse(photos->photoCategoryPopup(), photos->categoryItems(), c.title(i));
        const int shown = c.source == Source::Folder ? photos->customFolderCatalog()->imagesCount()
                                                     : photos->currentCatalog()->imagesCount();
        EXPECT_EQ(shown, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EachSource, LongAlbumLists, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
