// The library browsers: the grids of the iPhoto, Aperture and Photos albums (which pictures take
// a cell, what a click and a drag do, a drop of what they carry on the canvas) and the album
// chooser of the browser views.
#include "PhotoLibraryFixture.h"
#include "common/VideoClips.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/WindowTestSupport.h"
#include "media/catalog/CCPictCell.h"
#include "media/photos/CCLibraryBrowserView.h"
#include "media/photos/CCLibraryCatalog.h"
#include "media/movies/CCMovieFrameCapture.h"
#include "media/photos/CCPhotoThumbnails.h"
#include "media/photos/CCPhotosLoader.h"
#include "media/library/CCiPhoto.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kDataRef = QString::fromLatin1(CCContentMakers::dataRefMimeType());

int albumIndex(const CCiPhoto &reader, const QString &name)
{
    for (int i = 0; i < reader.albumsCount(); ++i)
        if (reader.albumName(i) == name)
            return i;
    return -1;
}

QStringList hints(const CCLibraryCatalog &grid)
{
    QStringList list;
    for (int i = 0; i < grid.imagesCount(); ++i)
        list << grid.cellAt(i).hint;
    return list;
}

// The program's movie frame capture, to which its start-up hands the movies picked in the
// catalogues or dropped on the canvas.
CCMovieFrameCapture *frameCapture()
{
    return CCMovieFrameCapture::sharedMovieFrameCapture();
}

class LibraryBrowsersTest : public windowtest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        photofixture::writeIPhotoLibrary(dir.path());
        // The library's movie is a real clip (read by its content, whatever its name).
        ASSERT_TRUE(lumora::test::writeVideoClip(path("pics/clip.avi"), "mpeg4", 10));
        ASSERT_TRUE(QFile::remove(path("pics/p5.png")) && QFile::rename(path("pics/clip.avi"), path("pics/p5.png")));
        // No movie from an earlier test.
        frameCapture()->setMovieReference(QString());
        reader = std::make_shared<CCiPhoto>(dir.path(), false);
        ASSERT_TRUE(reader->hasLibrary());
        QSettings().setValue(CCiPhoto::kLibraryPathKey, dir.path());
    }
    void TearDown() override
    {
        frameCapture()->close();
        WindowTest::TearDown();
        CCLibraryLoader::waitForDone();
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    std::shared_ptr<CCiPhoto> reader;
};

} // namespace

TEST_F(LibraryBrowsersTest, AnAlbumShowsThePicturesThatHaveAThumbnail)
{
    CCiPhotoCatalog grid;
    grid.setReader(reader);
    struct Case
    {
        const char *album;
        QStringList captions;
    };
    // "Garden" has no thumbnail file: it takes no cell and is not counted.
    const Case cases[] = {
        {"Trip", {"Beach day", "Mountain", "Waves"}},
        {"Home", {"Kitchen"}},
        {"Photos", {"Beach day", "Mountain", "Kitchen", "Waves"}},
    };
    for (const Case &c : cases) {
        grid.changeAlbum(albumIndex(*reader, QString::fromLatin1(c.album)));
        EXPECT_EQ(hints(grid), c.captions) << c.album;
        EXPECT_EQ(grid.imagesCount(), c.captions.size()) << c.album;
    }
    grid.changeAlbum(99);
    EXPECT_EQ(grid.imagesCount(), 0);

    // The picture matrix's columns: 308 points give 4, 300 only 3 (a fourth would end at 307.5),
    // 260 give 3; 4 pictures in 3 columns, 2 rows.
    grid.changeAlbum(albumIndex(*reader, QStringLiteral("Photos")));
    grid.fitMatrixWithSize(QSizeF(308, 200), QSizeF(0, 0), false);
    EXPECT_EQ(grid.columns(), 4);
    grid.fitMatrixWithSize(QSizeF(300, 200), QSizeF(0, 0), false);
    EXPECT_EQ(grid.columns(), 3);
    grid.fitMatrixWithSize(QSizeF(260, 200), QSizeF(300, 200), false);
    EXPECT_EQ(grid.columns(), 3);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cellIndexAt(grid.cellFrame(3).center()), 3);
    EXPECT_EQ(grid.cellIndexAt(grid.cellFrame(2).bottomRight() + QPointF(1.5, 1.5)), -1);
}

TEST_F(LibraryBrowsersTest, APhotosAlbumDrawsPicturesWithoutThumbnailFromTheirFile)
{
    // Items as Photoquill lists them: one with a thumbnail, one without, a movie without.
    const QVariantMap album{{"AlbumName", "Events"},
                            {"KeyList", QVariantList{
                                            QVariantMap{{"ImagePath", path("pics/p1.png")}, {"ThumbPath", path("thumbs/p1.png")},
                                                        {"Caption", "Beach day"}, {"MediaType", "Image"}},
                                            QVariantMap{{"ImagePath", path("pics/p4.png")}, {"Caption", "Garden"}},
                                            QVariantMap{{"ImagePath", path("pics/p5.png")}, {"MediaType", "Movie"}},
                                            QVariantMap{{"ImagePath", path("pics/p5.png")}, {"ThumbPath", path("thumbs/p5.png")},
                                                        {"MediaType", "Movie"}},
                                        }}};
    CCPhotosCatalog grid;
    grid.changeAlbum(album);
    ASSERT_EQ(grid.imagesCount(), 3);
    EXPECT_EQ(grid.cellAt(1).thumbPath, path("pics/p4.png"));
    EXPECT_EQ(grid.pathOfCell(0), path("pics/p1.png"));
    EXPECT_EQ(grid.pathOfCell(2), "QT_MOVIE_FILE" + path("pics/p5.png"));
    EXPECT_EQ(grid.cellAt(2).hint, QString());
}

// The cells as drawn: each tile in its grey (the selected one highlighted), each caption under its
// picture, centred where it fits, else shortened from 3 points in, never past its cell.
TEST_F(LibraryBrowsersTest, ACellDrawsItsTileAndItsCaptionCentredOrShortened)
{
    const QStringList captions{QStringLiteral("Sea"), QStringLiteral("Été à Kyōto 京都"),
                               QStringLiteral("The whole family on the beach at Saint-Malo, August")};
    QVariantList items;
    for (const QString &caption : captions)
        items << QVariantMap{{"ImagePath", path("pics/p1.png")}, {"ThumbPath", path("thumbs/p1.png")}, {"Caption", caption},
                             {"MediaType", "Image"}};
    CCPhotosCatalog grid;
    grid.changeAlbum(QVariantMap{{"AlbumName", "Holidays"}, {"KeyList", items}});
    grid.fitMatrixWithSize(QSizeF(240, 200), QSizeF(0, 0), false);
    grid.resize(240, 200);
    ASSERT_EQ(grid.columns(), 3);
    grid.selectCell(1);
    for (const qreal scale : {1.0, 2.0}) {
        QImage shot(QSize(240, 200) * scale, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(scale);
        shot.fill(Qt::white);
        grid.render(&shot);
        const auto at = [&](QPointF p) { return shot.pixelColor((p * scale).toPoint()); };
        for (int i = 0; i < captions.size(); ++i) {
            const QRectF frame = grid.cellFrame(i);
            // The tile, inside its rounded edge, and white between the cells.
            EXPECT_EQ(at(frame.topLeft() + QPointF(2, 30)), i == 1 ? QColor(180, 200, 235) : QColor(238, 238, 238))
                << i << " at scale " << scale;
            EXPECT_EQ(at(QPointF(frame.right() + 1.5, frame.center().y())), QColor(Qt::white)) << i;
            // The caption's ink: the columns of its line darker than the tile.
            const QRectF line = CCPictCell::captionRect(frame);
            int first = -1, last = -1;
            for (int x = int(line.left() * scale); x < int(line.right() * scale); ++x)
                for (int y = int(line.top() * scale); y < int(line.bottom() * scale); ++y)
                    if (shot.pixelColor(x, y).lightness() < 150) {
                        first = first < 0 ? x : first;
                        last = x;
                        break;
                    }
            ASSERT_GE(first, 0) << "no caption drawn in cell " << i << " at scale " << scale;
            const double left = first / scale - line.left(), right = line.right() - (last + 1) / scale;
            if (i < 2) {
                EXPECT_NEAR(left, right, 1.5) << i << " at scale " << scale;
            } else {
                EXPECT_GE(left, 3 - 1 / scale) << "shortened from 3 points in";
                EXPECT_GE(right, 0.0) << "within its cell";
                EXPECT_LT(right, 12.0) << "the line is used to its end";
            }
        }
    }
}

TEST_F(LibraryBrowsersTest, AClickOpensAMovieInTheFrameCaptureAndSelects)
{
    CCiPhotoCatalog grid;
    grid.setReader(reader);
    grid.changeAlbum(albumIndex(*reader, QStringLiteral("Trip")));
    grid.resize(300, 200);
    QSignalSpy activated(&grid, &CCLibraryCatalog::cellActivated);

    // A picture: selected and the action sent, no movie.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellFrame(1).center().toPoint());
    EXPECT_EQ(grid.selectedIndex(), 1);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(frameCapture()->hasMovie());

    // The movie: the frame capture gets its file, then the cell is selected.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellFrame(2).center().toPoint());
    EXPECT_TRUE(frameCapture()->hasMovie());
    EXPECT_EQ(frameCapture()->sourcePath(), path("pics/p5.png"));
    EXPECT_TRUE(frameCapture()->isVisible());
    EXPECT_EQ(grid.selectedIndex(), 2);
    EXPECT_EQ(activated.size(), 2);

    // A click between the cells selects nothing.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(activated.size(), 2);
}

TEST_F(LibraryBrowsersTest, ADragCarriesThePictureAndItsPathThatTheCanvasTakes)
{
    CCiPhotoCatalog grid;
    grid.setReader(reader);
    grid.changeAlbum(albumIndex(*reader, QStringLiteral("Trip")));

    std::unique_ptr<QMimeData> photo(grid.dragData(0));
    ASSERT_TRUE(photo);
    EXPECT_EQ(QString::fromUtf8(photo->data(kDataRef)), path("pics/p1.png"));
    EXPECT_EQ(qvariant_cast<QImage>(photo->imageData()).size(), QSize(40, 30));
    // Never the type that the canvas reads as the number of a record field.
    EXPECT_FALSE(photo->hasFormat(QStringLiteral("DataRef")));

    std::unique_ptr<QMimeData> movie(grid.dragData(2));
    ASSERT_TRUE(movie);
    EXPECT_EQ(QString::fromUtf8(movie->data(kDataRef)), "QT_MOVIE_FILE" + path("pics/p5.png"));
    EXPECT_TRUE(movie->hasImage()); // its thumbnail

    // Dropped on the canvas: the picture becomes a picture of the design; the movie goes to the
    // frame capture and inserts nothing.
    CCMainWindowController *c = openWindow();
    CCContentMakers *makers = CCContentMakers::of(c);
    ASSERT_TRUE(makers);
    c->ftView()->deselectAll();
    ASSERT_TRUE(makers->makeNewImageFromPasteboard(photo.get(), QPointF(100, 100), nullptr, nullptr, false, true));
    ASSERT_EQ(c->ftView()->selection.size(), size_t(1));
    auto *picture = dynamic_cast<CFTPicture *>(c->ftView()->selection.front());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->objectImage()->name(), "PREFIX_FILE" + path("pics/p1.png"));
    c->ftView()->deselectAll();
    EXPECT_TRUE(makers->makeNewImageFromPasteboard(movie.get(), QPointF(100, 100), nullptr, nullptr, false, true));
    EXPECT_TRUE(frameCapture()->hasMovie());
    EXPECT_EQ(frameCapture()->sourcePath(), path("pics/p5.png"));
    EXPECT_TRUE(frameCapture()->isVisible());
    EXPECT_TRUE(c->ftView()->selection.empty());
}

TEST_F(LibraryBrowsersTest, TheAlbumChooserIsFilledOnceAndShowsTheRememberedAlbum)
{
    CCiPhoto::setSharedInstance(reader);
    struct Case
    {
        QVariant remembered;
        int item;
    };
    // Absent: the first album (item 1, after the placeholder); beyond the list: the last.
    const Case cases[] = {{QVariant(), 1}, {3, 3}, {40, reader->albumsCount()}};
    for (const Case &c : cases) {
        if (c.remembered.isValid())
            QSettings().setValue("RecentiPhotoCategory", c.remembered);
        else
            QSettings().remove("RecentiPhotoCategory");
        CCiPhotoBrowserView browser;
        ASSERT_TRUE(browser.loadPictures());
        EXPECT_FALSE(browser.loadPictures());
        QComboBox *chooser = browser.categoryPopup();
        ASSERT_EQ(chooser->count(), reader->albumsCount() + 1);
        EXPECT_EQ(chooser->itemText(0), "-");
        EXPECT_EQ(chooser->itemText(1), "Photos");
        EXPECT_EQ(chooser->currentIndex(), c.item) << c.remembered.toInt();
        EXPECT_FALSE(browser.scrollView()->isHidden());
        EXPECT_TRUE(browser.progress()->isHidden());
    }

    // Choosing an album shows its pictures and remembers it.
    CCiPhotoBrowserView browser;
    browser.loadPictures();
    const int trip = albumIndex(*reader, QStringLiteral("Trip"));
    emit browser.categoryPopup()->activated(trip + 1);
    EXPECT_EQ(browser.catalog()->imagesCount(), 3);
    EXPECT_EQ(QSettings().value("RecentiPhotoCategory").toInt(), trip + 1);
    CCiPhoto::deleteSharedInstance();
}
