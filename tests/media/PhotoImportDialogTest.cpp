// The photo import dialogs and their thumbnail grid: the grid's column rules, selection and
// drawing, and the dialogs over fixture iPhoto and Photos libraries (what Import hands over, the
// search, the video mode, a load asked for while the runner is busy).
#include "mainwindow/CCImportLinks.h"
#include "shell/CCDMainPropertiesController.h"
#include "media/photos/CCPhotoCatalogForDialog.h"
#include "media/photos/CCPhotoImportDialog.h"
#include "media/photos/CCPhotoThumbnails.h"
#include "media/library/CCPhotos.h"
#include "media/library/CCiPhoto.h"
#include "PhotoLibraryFixture.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <optional>
#include <thread>

using photofixture::writeImage;
using photofixture::writeIPhotoLibrary;

namespace {

QVector<CCPhotoGridEntry> entries(int count, const QString &thumb = QString())
{
    QVector<CCPhotoGridEntry> list;
    for (int i = 0; i < count; ++i)
        list << CCPhotoGridEntry{QString::number(i), 0, QStringLiteral("Picture %1").arg(i), thumb, {}};
    return list;
}


} // namespace

TEST(PhotoCatalogForDialog, ColumnsFollowTheWidthWithHysteresis)
{
    struct Case
    {
        double from, to;
        int columns, expected;
    };
    const Case cases[] = {
        {530, 560, 3, 3}, // growing: 30 left is not above a third of 166
        {560, 700, 3, 4}, // four columns (32 + 4 x 150 + 3 x 16 = 680) fit
        {560, 600, 3, 3}, // 70 left is above a third, but a fourth column would end at 680, cut off
        {600, 800, 4, 4}, // 104 left is above a third, but a fifth would end at 846
        {700, 690, 4, 4}, // shrinking: 124 left is above two thirds, and four fit
        {700, 650, 4, 3}, // 120 left is above two thirds, but only three fit
        {650, 600, 4, 3}, // 70 is not
        {400, 190, 2, 1}, // narrower than one column
        {300, 1000, 1, 5},
        {1000, 1000, 5, 5}, // the same width counts as growing for the clamp
        {1000, 1200, 5, 7}, // 1200 shows seven whole columns (1178)
    };
    for (const Case &c : cases)
        EXPECT_EQ(CCPhotoCatalogForDialog::columnsForWidth(c.to, c.from, c.columns), c.expected)
            << c.from << " -> " << c.to;
}

TEST(PhotoCatalogForDialog, RowsCellsAndRubberBandSelection)
{
    QScrollArea area;
    area.resize(560, 600);
    CCPhotoCatalogForDialog grid;
    grid.attachToScrollArea(&area);
    area.show();
    grid.resizeWithOldSuperviewSize(530, 0);
    ASSERT_EQ(grid.columns(), 3);
    grid.setEntries(entries(7));
    EXPECT_EQ(grid.rows(), 3); // the last row: one picture, two empty cells
    EXPECT_EQ(grid.cellFrame(4), QRectF(32 + 166, 16 + 176, 150, 168));
    EXPECT_EQ(grid.cellIndexAt(QPointF(32 + 166 + 10, 16 + 10)), 1);
    EXPECT_EQ(grid.cellIndexAt(QPointF(20, 20)), -1);                       // in the margin
    EXPECT_EQ(grid.cellIndexAt(QPointF(32 + 155, 20)), -1);                 // between cells
    EXPECT_EQ(grid.cellIndexAt(grid.cellFrame(8).center()), -1);            // an empty cell

    // A band from the second cell of row 1 to the third of row 2 selects those four cells.
    grid.selectCell(6);
    const QPoint from = grid.cellFrame(1).center().toPoint(), to = grid.cellFrame(5).center().toPoint();
    QTest::mousePress(&grid, Qt::LeftButton, {}, from);
    QTest::mouseMove(&grid, from + QPoint(20, 20));
    QTest::mouseMove(&grid, to);
    EXPECT_FALSE(grid.getSelectionBoxRect().isEmpty());
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, to);
    EXPECT_EQ(grid.selectedIndexes(), (QVector<int>{1, 2, 4, 5}));
    EXPECT_TRUE(grid.getSelectionBoxRect().isEmpty());

    // A click selects one cell; Ctrl toggles; Shift takes the range; a click outside clears.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellFrame(3).center().toPoint());
    EXPECT_EQ(grid.selectedIndexes(), QVector<int>{3});
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::ControlModifier, grid.cellFrame(0).center().toPoint());
    EXPECT_EQ(grid.selectedIndexes(), (QVector<int>{0, 3}));
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::ShiftModifier, grid.cellFrame(2).center().toPoint());
    EXPECT_EQ(grid.selectedIndexes(), (QVector<int>{0, 1, 2}));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(grid.selectedIndexes().isEmpty());
}

TEST(PhotoCatalogForDialog, AWidePictureIsDrawnFittedInItsCell)
{
    // 2:1 in a 150 x 168 cell: a thumbnail of 150 x 75, drawn at 140 x 70.
    EXPECT_EQ(CCPhotoThumbnails::thumbnailSize(QSize(400, 200), QSize(150, 168)), QSize(150, 75));
    EXPECT_EQ(CCPhotoThumbnails::thumbnailSize(QSize(100, 400), QSize(150, 168)), QSize(42, 168));
    const QRectF picture = CCPhotoCatalogForDialog::pictureRect(QRectF(0, 0, 150, 168), QSizeF(150, 75));
    EXPECT_EQ(picture, QRectF(5, 5 + 35, 140, 70));

    QTemporaryDir dir;
    const QString path = dir.filePath("wide.png");
    writeImage(path, QSize(400, 200), QColor(200, 30, 40));
    QScrollArea area;
    area.resize(600, 400);
    CCPhotoCatalogForDialog grid;
    grid.attachToScrollArea(&area);
    grid.setEntries(entries(1, path));
    QImage shot(grid.size(), QImage::Format_ARGB32);
    grid.render(&shot); // asks for the thumbnail; paint never reads the file
    CCPhotoThumbnails::shared()->waitForDone();
    EXPECT_EQ(CCPhotoThumbnails::shared()->thumbnail(path).size(), QSize(150, 75));
    EXPECT_TRUE(grid.showsThumbnail(0));
    grid.render(&shot);
    const QRectF drawn = CCPhotoCatalogForDialog::pictureRect(grid.cellFrame(0), QSizeF(150, 75));
    EXPECT_EQ(drawn.size(), QSizeF(140, 70));
    EXPECT_EQ(QColor(shot.pixel(drawn.center().toPoint())), QColor(200, 30, 40));
    EXPECT_EQ(QColor(shot.pixel(drawn.topLeft().toPoint() + QPoint(2, -12))), QColor(217, 217, 217)); // the grid's white 0.85

    // Selected: the ring lies 3 points outside the picture.
    grid.selectCell(0);
    grid.render(&shot);
    EXPECT_EQ(QColor(shot.pixel(QPoint(int(drawn.center().x()), int(drawn.top()) - 3))), QColor(245, 204, 67));
}

TEST(PhotoCatalogForDialog, TwentyThousandPicturesMakeNoWidgets)
{
    QScrollArea area;
    area.resize(560, 600);
    CCPhotoCatalogForDialog grid;
    grid.attachToScrollArea(&area);
    area.show();
    grid.setEntries(entries(20000));
    EXPECT_EQ(grid.numberOfImages(), 20000);
    EXPECT_LT(area.findChildren<QWidget *>().size(), 20);
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    const int last = grid.cellIndexAt(QPointF(grid.cellFrame(19999).center()));
    EXPECT_EQ(last, 19999);
    grid.selectAll();
    EXPECT_EQ(grid.selectedIndexes().size(), 20000);
}

// ---- The dialogs ---------------------------------------------------------------------------------

namespace {

// Loads the dialog's library and waits for the load to be shown (on whatever runner this
// program has installed, or at once without one).
void load(CCPhotoImportDialog *dialog)
{
    QSignalSpy finished(dialog, &CCPhotoImportDialog::loadFinished);
    dialog->loadDataFromLibrary();
    if (finished.isEmpty())
        finished.wait(10000);
    QCoreApplication::processEvents();
}

QTreeWidgetItem *findAlbum(QTreeWidget *outline, const QString &name)
{
    const QList<QTreeWidgetItem *> found = outline->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

QStringList valuesOf(const QVariantList &records, const QString &key)
{
    QStringList list;
    for (const QVariant &record : records)
        list << record.toMap().value(key).toString();
    return list;
}

class PhotoDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeIPhotoLibrary(m_dir.path());
        QSettings().setValue(CCiPhoto::kLibraryPathKey, m_dir.path());
        QSettings().remove("VoskCurrentiPhotoMediaAlbumIndex");
        QSettings().remove("VoskParentForCurrentiPhotoMediaAlbumId");
    }
    void TearDown() override { QSettings().remove(CCiPhoto::kLibraryPathKey); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PhotoDialogTest, ImportTakesTheSelectionOrEverythingTheGridShows)
{
    std::unique_ptr<CCPhotoImportDialog> dialog(CCPhotoImportDialog::makeForSource("photo iPhoto", nullptr));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->importSourceID(), "photo iPhoto");
    EXPECT_EQ(dialog->tag(), 5);
    dialog->getView(); // the window is made
    load(dialog.get());
    ASSERT_TRUE(dialog->isImported());
    QTreeWidget *outline = dialog->albumOutline();
    EXPECT_TRUE(dialog->importButton()->isEnabled());
    ASSERT_TRUE(findAlbum(outline, "Albums") && findAlbum(outline, "Trip"));
    // The first row is selected after a load; its pictures show.
    EXPECT_EQ(outline->currentItem()->text(0), "Photos");
    EXPECT_EQ(dialog->catalog()->numberOfImages(), 5);

    outline->setCurrentItem(findAlbum(outline, "Trip"), 0, QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(dialog->catalog()->numberOfImages(), 3);
    // Nothing selected: every picture shown.
    EXPECT_EQ(valuesOf(*dialog->getData(), "Title"), (QStringList{"Beach day", "Mountain", "Waves"}));
    EXPECT_EQ(valuesOf(*dialog->getData(), "Album Name"), (QStringList{"Trip", "Trip", "Trip"}));
    const QList<QVariantMap> artworks = *dialog->getArtWorks();
    ASSERT_EQ(artworks.size(), 3);
    EXPECT_EQ(artworks.at(1).value("Image Path"), m_dir.filePath("pics/p2.png"));
    EXPECT_EQ(artworks.at(2).value("Image Path"), "QT_MOVIE_FILE" + m_dir.filePath("pics/p5.png"));

    // A selection whose first cell shows its thumbnail is what is imported.
    QImage shot(dialog->catalog()->size(), QImage::Format_ARGB32);
    dialog->catalog()->render(&shot);
    CCPhotoThumbnails::shared()->waitForDone();
    dialog->catalog()->selectCell(1);
    EXPECT_EQ(dialog->selectedImageKeys(), QStringList{"2"});
    EXPECT_EQ(valuesOf(*dialog->getData(), "Title"), QStringList{"Mountain"});

    // The search keeps captions holding the text, in any case.
    dialog->setFilter("MOUNT");
    outline->setCurrentItem(findAlbum(outline, "Home"), 0, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(dialog->catalog()->numberOfImages(), 0);
    outline->setCurrentItem(findAlbum(outline, "Photos"), 0, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(valuesOf(*dialog->getData(), "Title"), QStringList{"Mountain"});
    dialog->setFilter(QString());
    EXPECT_EQ(dialog->catalog()->numberOfImages(), 5);
    // The picture without a thumbnail keeps its cell and its place.
    EXPECT_EQ(dialog->catalog()->entries().at(3).key, "4");
    EXPECT_TRUE(dialog->catalog()->entries().at(3).thumbPath.isEmpty());

    // Import ends the sheet with 1; the album chosen is remembered for the next fill.
    int code = -1;
    QObject::connect(dialog.get(), &CCDImportDialogController::sheetDidEnd, [&code](int c) { code = c; });
    outline->setCurrentItem(findAlbum(outline, "Home"), 0, QItemSelectionModel::ClearAndSelect);
    dialog->importButton()->click();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(dialog->isLaunched());
    EXPECT_EQ(QSettings().value("VoskParentForCurrentiPhotoMediaAlbumId").toInt(), -3);
}

TEST_F(PhotoDialogTest, TheVideoDialogShowsMoviesInItsOwnMode)
{
    std::unique_ptr<CCPhotoImportDialog> photos(CCPhotoImportDialog::makeForSource("photo iPhoto", nullptr));
    std::unique_ptr<CCPhotoImportDialog> videos(CCPhotoImportDialog::makeForSource("video iPhoto", nullptr));
    EXPECT_EQ(videos->importSourceID(), "video iPhoto");
    load(photos.get());
    load(videos.get());
    // Each dialog keeps its own mode: the photo dialog still shows every picture.
    EXPECT_EQ(photos->catalog()->numberOfImages(), 5);
    EXPECT_EQ(videos->catalog()->numberOfImages(), 1);
    EXPECT_EQ(valuesOf(*videos->getData(), "Name"), QStringList{"Waves"});
    const QList<QVariantMap> movies = *videos->getArtWorks();
    ASSERT_EQ(movies.size(), 1);
    EXPECT_EQ(movies.first().value("name"), "QT_MOVIE_FILE" + m_dir.filePath("pics/p5.png"));
    EXPECT_EQ(movies.first().value("hint"), "Waves");
    EXPECT_EQ(valuesOf(*photos->getData(), "Title").size(), 5);
}

TEST_F(PhotoDialogTest, ALoadAskedForWhileTheRunnerIsBusyRunsWhenItIsFree)
{
    // A runner whose worker is a thread of its own, busy until told otherwise.
    static std::atomic<bool> busy{true};
    static std::atomic<int> launched{0};
    const CCLongWork::Runner *installed = CCLongWork::runner();
    const std::optional<CCLongWork::Runner> previous = installed ? std::optional<CCLongWork::Runner>(*installed) : std::nullopt;
    CCLongWork::setRunner({[] { return busy.load(); },
                           [](QObject *target, const char *method, QWidget *, const QVariant &data, const QString &) {
                               ++launched;
                               busy = true;
                               std::thread([target, method = QByteArray(method), data] {
                                   QMetaObject::invokeMethod(target, method.constData(), Qt::DirectConnection,
                                                             Q_ARG(QVariant, data));
                                   busy = false;
                               }).detach();
                           },
                           [](const QString &) {}, [](quint32) {}, [](quint32) {}, {}});
    std::unique_ptr<CCPhotoImportDialog> dialog(CCPhotoImportDialog::makeForSource("photo iPhoto", nullptr));
    QSignalSpy finished(dialog.get(), &CCPhotoImportDialog::loadFinished);
    dialog->loadDataFromLibrary();
    QTest::qWait(600);
    EXPECT_EQ(launched.load(), 0);
    EXPECT_TRUE(dialog->isUpdating());
    EXPECT_EQ(dialog->albumOutline()->topLevelItemCount(), 0);
    busy = false;
    EXPECT_TRUE(finished.wait(5000));
    EXPECT_EQ(launched.load(), 1);
    EXPECT_FALSE(dialog->isUpdating());
    EXPECT_GT(dialog->albumOutline()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog->catalog()->numberOfImages(), 5);
    // Put back the program's runner; without one, this runner (free from now on) stays.
    if (previous)
        CCLongWork::setRunner(*previous);
}

TEST(PhotosDialog, AFailedListingIsSaidAndLeavesNoAlbums)
{
    qputenv("LUMORA_PHOTOQUILL", PHOTOQUILL_PATH);
    CCPhotos::setExtraArguments({"--library", QDir::temp().filePath("no-such-library/photo.db")});
    std::unique_ptr<CCPhotoImportDialog> dialog(CCPhotoImportDialog::makeForSource("photo photos", nullptr));
    EXPECT_EQ(dialog->importSourceID(), "photo photos");
    dialog->getView();
    load(dialog.get());
    EXPECT_FALSE(dialog->isImported());
    EXPECT_FALSE(dialog->importButton()->isEnabled());
    EXPECT_TRUE(dialog->noteLabel()->text().contains("photoquill")) << qPrintable(dialog->noteLabel()->text());
    CCPhotos::setExtraArguments({});
    qunsetenv("LUMORA_PHOTOQUILL");
}

TEST_F(PhotoDialogTest, PreferencesChooseTheLibraryFolderTheDialogReads)
{
    QSettings().remove(CCiPhoto::kLibraryPathKey);
    CCDMainPropertiesController *preferences = CCDMainPropertiesController::properties();
    preferences->showWindow();
    QLineEdit *field = preferences->photoLibraryField(CCiPhoto::kLibraryPathKey);
    ASSERT_TRUE(field);
    field->setText(m_dir.path());
    emit field->editingFinished();
    EXPECT_EQ(QSettings().value(CCiPhoto::kLibraryPathKey).toString(), m_dir.path());

    std::unique_ptr<CCPhotoImportDialog> dialog(CCPhotoImportDialog::makeForSource("photo iPhoto", nullptr));
    load(dialog.get());
    EXPECT_TRUE(findAlbum(dialog->albumOutline(), "Trip"));
    EXPECT_TRUE(dialog->noteLabel()->isHidden());

    // An emptied field forgets the folder; Update then finds no library and says so.
    field->clear();
    emit field->editingFinished();
    EXPECT_FALSE(QSettings().contains(CCiPhoto::kLibraryPathKey));
    {
        QSignalSpy finished(dialog.get(), &CCPhotoImportDialog::loadFinished);
        dialog->updateButton()->click();
        if (finished.isEmpty())
            finished.wait(10000);
    }
    EXPECT_EQ(dialog->albumOutline()->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->importButton()->isEnabled());
    EXPECT_FALSE(dialog->noteLabel()->text().isEmpty());
    preferences->close();
}
