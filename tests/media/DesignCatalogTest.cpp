// The document catalog (fill, columns, previews from the worker, drags), the design browsers'
// folders and validation, the library entry names, the fitting of collages and backgrounds,
// and the collage tip.
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CDDImage.h"
#include "media/designs/CADesignPreviews.h"
#include "media/catalog/CADocumentCatalog.h"
#include "media/designs/CCDCollageAlertController.h"
#include "media/designs/CCDDesignBrowsers.h"
#include "media/designs/CCDDesignMaker.h"
#include "media/designs/CCDesignLibrary.h"
#include "model/CFTFilledBasicShape.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Keeps the event loop running while it waits, so that results from the preview worker can reach
// the widgets; a plain sleep would hold them back. The condition is asked once more at the end, so
// one that comes true right at the deadline still counts.
bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Creates the folders above the file too, so a path such as "Broken.voskdoc/doc.thread" makes the
// package as well. An existing file is overwritten. A failed ASSERT here leaves only this helper,
// and the calling test goes on.
void touch(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Builds the list that changeBySearch() takes. The empty hint makes a cell show the entry's name
// instead of a caption.
QVariantList namedEntries(const QStringList &names)
{
    QVariantList entries;
    for (const QString &name : names)
        entries << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("hint"), QString()}};
    return entries;
}

// The shipped collages and backgrounds, from the build tree's resources (only those hold the
// previews the build makes; a window test before may have named the source tree's).
QString shipped(const QString &folder, const QString &name)
{
    // The variable is set on each call, before the resource path is asked for. Some tests call
    // this with empty names and ignore the result, just to switch to these resources.
    qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_BUILD_SHARE));
    return QDir(CCEnvironment::resourcePath()).filePath(folder + QLatin1Char('/') + name + QStringLiteral(".voskdoc"));
}

// A copy of a document package (its files).
void copyPackage(const QString &from, const QString &to)
{
    // Only the files directly in the package are copied. QFile::copy() never overwrites, so the
    // target must not hold files of the same names yet.
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QString &file : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file));
}

} // namespace

// Each search replaces what the catalog held: entries whose file is missing are dropped, the rest
// fill the rows from the left, and the number of rows follows from the count.
TEST(DocumentCatalog, FillsRowsOfItsColumnsAndSkipsMissingFiles)
{
    QTemporaryDir dir;
    QStringList names;
    for (int i = 1; i <= 7; ++i) {
        names << QStringLiteral("entry%1.voskdoc").arg(i);
        touch(dir.filePath(names.last()));
    }
    CADocumentCatalog catalog(CADocumentCatalog::Content::Collages);
    // The row and column numbers below all assume two columns, so the test stops here if the
    // default differs.
    ASSERT_EQ(catalog.numberOfColumns(), 2);
    catalog.changeBySearch(namedEntries(names), dir.path());
    EXPECT_EQ(catalog.imagesCount(), 7);
    // Seven entries in two columns need four rows, and the last row has one empty cell, checked
    // below by its empty reference.
    EXPECT_EQ(catalog.numberOfRows(), 4);
    EXPECT_EQ(catalog.cellAt(3, 0)->imageHint, QStringLiteral("entry7")); // "" shows the name without extension
    EXPECT_TRUE(catalog.cellAt(3, 1)->imageReference.isEmpty());

    // The third entry disappears from disk but stays in the list passed in, so it is the catalog
    // that has to notice it.
    QFile::remove(dir.filePath(names[2]));
    catalog.changeBySearch(namedEntries(names), dir.path());
    EXPECT_EQ(catalog.imagesCount(), 6);
    EXPECT_EQ(catalog.numberOfRows(), 3);
    // With the third entry gone the fourth moves up to index 2, which is row 1, column 0. Six
    // entries then fill three rows exactly, so cell (2, 1) is taken.
    EXPECT_EQ(catalog.cellAt(1, 0)->imageReference, dir.filePath(names[3])); // the cells close up
    EXPECT_FALSE(catalog.cellAt(2, 1)->imageReference.isEmpty());

    // Entries with their own folder, and a caption given.
    catalog.changeBySearch({QVariantMap{{QStringLiteral("root"), dir.path()}, {QStringLiteral("name"), names[0]},
                                        {QStringLiteral("hint"), QStringLiteral("First")}}});
    // One entry remains of the six before, because a search replaces the contents. No folder was
    // passed this time; the entry's own "root" supplies it.
    EXPECT_EQ(catalog.imagesCount(), 1);
    EXPECT_EQ(catalog.cellAt(0, 0)->imageHint, QStringLiteral("First"));
    catalog.clearMatrix();
    EXPECT_EQ(catalog.imagesCount(), 0);
    EXPECT_EQ(catalog.numberOfRows(), 0);
}

// The column count comes from the new width, and the old width only tells whether the view grows
// or shrinks. During a live resize the count may move in the direction of the resize only.
TEST(DocumentCatalog, FitsItsColumnsToTheWidth)
{
    // The numbers fit a column 77 wide. Of 200, two columns take 154 and leave 46. A further
    // column is added if the rest is more than half a column (38.5) when growing, or more than 0.4
    // of one (30.8) when shrinking. At 320 four columns fit with 12 left over, but the live shrink
    // keeps three. Even a width of 0 leaves one column.
    struct Case { double from, to; bool live; int columnsBefore, columns; } cases[] = {
        {100, 200, false, 2, 3},  // growing: 46 > 38.5
        {300, 200, false, 2, 3},  // shrinking: 46 > 30.8
        {300, 180, false, 2, 2},  // 26 is not above 30.8
        {300, 60, false, 2, 1},   // narrower than a column
        {0, 0, false, 2, 1},
        {330, 320, true, 3, 3},   // a live shrink never adds a column, though the width gives 4
        {100, 150, true, 3, 3},   // a live growth never drops one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        CADocumentCatalog catalog(CADocumentCatalog::Content::Collages);
        // Sets the number of columns the fitting starts from; the live cases depend on it.
        catalog.renewRows(1, c.columnsBefore);
        // The width is handed back as given, not rounded to whole columns.
        EXPECT_EQ(catalog.fitMatrixWithSize(QSizeF(c.to, 100), QSizeF(c.from, 100), c.live), c.to);
        EXPECT_EQ(catalog.numberOfColumns(), c.columns);
    }
}

// Covers the two ways a document leaves or enters the catalog: as drag data holding its path under
// a type of its own, and as a preview that is looked up among the shipped ones first, then in the
// cache, and rendered only if neither has it.
TEST(DocumentCatalog, DragsCarryThePathInTheirOwnTypesAndPreviewsComeFromTheWorker)
{
    const QString collage = shipped(QStringLiteral("collages"), QStringLiteral("Grid_Four"));
    const QString background = shipped(QStringLiteral("backgrounds"), QStringLiteral("Sunburst"));
    ASSERT_TRUE(QFileInfo(collage).isDir()) << collage.toStdString();

    CADocumentCatalog collages(CADocumentCatalog::Content::Collages);
    // A full path as the name works without a folder argument.
    collages.changeBySearch({QVariantMap{{QStringLiteral("name"), collage}, {QStringLiteral("hint"), QString()}}});
    // The caller owns the drag data, so it is held in a unique_ptr. For a cell past the last entry
    // there is none, and the result is null.
    std::unique_ptr<QMimeData> data(collages.dragDataForCell(0));
    ASSERT_TRUE(data);
    EXPECT_EQ(QString::fromUtf8(data->data(CADocumentCatalog::collageMimeType())), collage);
    // A collage and a background are told apart by the type alone, so each must be missing from
    // the other's data.
    EXPECT_FALSE(data->hasFormat(CADocumentCatalog::backgroundMimeType()));
    EXPECT_FALSE(data->hasFormat(QStringLiteral("application/x-lumora-dataref"))); // the canvas's number type
    EXPECT_EQ(collages.dragDataForCell(1), nullptr);

    CADocumentCatalog backgrounds(CADocumentCatalog::Content::Backgrounds);
    backgrounds.changeBySearch({QVariantMap{{QStringLiteral("name"), background}, {QStringLiteral("hint"), QString()}}});
    data.reset(backgrounds.dragDataForCell(0));
    EXPECT_EQ(QString::fromUtf8(data->data(CADocumentCatalog::backgroundMimeType())), background);
    EXPECT_FALSE(data->hasFormat(CADocumentCatalog::collageMimeType()));
    // Backgrounds are drawn with an outline and collages are not. Shipped previews are kept apart
    // by the same choice, which is the last argument of shippedPreview().
    EXPECT_TRUE(backgrounds.cellAt(0, 0)->drawFrame);

    // Previews: asked for when drawn, never made in the paint; a document of our own comes with
    // its preview, which the user's cache never has to hold; a copy elsewhere is rendered once
    // into the cache and read from it the second time.
    QDir(CADocument::previewCacheFolder(QFileInfo(collage).absolutePath())).removeRecursively();
    collages.resize(200, 200);
    // Showing the widget is what asks for the previews here, as they are requested on drawing. The
    // catalogs further down are never shown and call loadAllPreviews() instead.
    collages.show();
    ASSERT_TRUE(waitFor([&] { return collages.allPreviewsSettled(); }));
    EXPECT_FALSE(collages.cellAt(0, 0)->image.isNull());
    // The cache folder was deleted before the widget was shown, so its absence now proves that the
    // preview was not rendered into it.
    EXPECT_FALSE(QDir(CADocument::previewCacheFolder(QFileInfo(collage).absolutePath())).exists());
    EXPECT_EQ(collages.cellAt(0, 0)->image,
              CADesignPreviews::shippedPreview(CADesignPreviews::folderFor(QFileInfo(collage).absolutePath()), collage, 0, false));

    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("Grid_Four.voskdoc"));
    copyPackage(collage, copy);
    // The name in the cache is the package name followed by the index of the element, and the
    // cache folder depends on the folder the package lies in.
    const QString cache = QDir(CADocument::previewCacheFolder(dir.path())).filePath(QStringLiteral("Grid_Four.voskdoc Preview 0.png"));
    QImage rendered;
    // Both rounds use a new catalog, so nothing can be left over in memory. The first has to
    // render and write the cache file, the second finds it there.
    for (bool cached : {false, true}) {
        CADocumentCatalog catalog(CADocumentCatalog::Content::Collages);
        catalog.changeBySearch({QVariantMap{{QStringLiteral("name"), copy}, {QStringLiteral("hint"), QString()}}});
        catalog.loadAllPreviews();
        ASSERT_TRUE(waitFor([&] { return catalog.allPreviewsSettled(); }));
        EXPECT_EQ(QFileInfo::exists(cache), true) << cached;
        if (cached) {
            // On the second round "rendered" still holds the picture of the first, so this
            // compares the cached preview with the freshly rendered one.
            EXPECT_EQ(catalog.cellAt(0, 0)->image.size(), rendered.size());
        }
        rendered = catalog.cellAt(0, 0)->image;
        EXPECT_EQ(rendered.size(), collages.cellAt(0, 0)->image.size()); // drawn as the shipped one
    }
    lumora::test::saveArtifact(collages.grab().toImage(), QStringLiteral("document-catalog.png"));
}

// A shipped preview is tied to its document's present state, to the element and to the way it is
// drawn. If one of these does not match, the lookup gives a null image and the catalog falls back
// to rendering.
TEST(DocumentCatalog, ShippedDesignsCarryPreviewsOfThemselvesAsTheyAreNow)
{
    // Every shipped collage and background has the previews the build made, drawn as its browser
    // draws it (backgrounds with the element's outline).
    for (const auto &[folder, frame] : {std::pair{QStringLiteral("collages"), false}, std::pair{QStringLiteral("backgrounds"), true}}) {
        // The name "x" need not exist, since only the folder part of the path is used.
        const QString root = QFileInfo(shipped(folder, QStringLiteral("x"))).absolutePath();
        const QStringList packages = QDir(root).entryList({QStringLiteral("*.voskdoc")}, QDir::Dirs);
        ASSERT_GE(packages.size(), 12) << folder.toStdString();
        for (const QString &name : packages) {
            const QImage preview = CADesignPreviews::shippedPreview(CADesignPreviews::folderFor(root), QDir(root).filePath(name), 0, frame);
            EXPECT_FALSE(preview.isNull()) << name.toStdString();
            // Limits the longer side, so that wide and tall previews are held to the same bound.
            EXPECT_LE(std::max(preview.width(), preview.height()), 206) << name.toStdString();
        }
    }

    // A preview is used only for the document it was made from, as it was then, and as drawn.
    QTemporaryDir dir;
    // The folder's name matters: folderFor() puts the previews next to it, in "DesignPreviews"
    // under the same name, so the temporary folder has to be laid out like the resources.
    const QString folder = dir.filePath(QStringLiteral("backgrounds"));
    const QString path = folder + QStringLiteral("/Mine.voskdoc");
    copyPackage(shipped(QStringLiteral("backgrounds"), QStringLiteral("Chessboard")), path);
    const QString previews = CADesignPreviews::folderFor(folder);
    EXPECT_EQ(previews, dir.filePath(QStringLiteral("DesignPreviews/backgrounds")));
    QString error;
    ASSERT_TRUE(CADesignPreviews::writePreviews(path, previews, true, &error)) << error.toStdString();
    EXPECT_FALSE(CADesignPreviews::shippedPreview(previews, path, 0, true).isNull());
    // The previews were written with the outline, so asking without it must find nothing rather
    // than a picture that looks different.
    EXPECT_TRUE(CADesignPreviews::shippedPreview(previews, path, 0, false).isNull()); // drawn otherwise
    EXPECT_TRUE(CADesignPreviews::shippedPreview(previews, path, 1, true).isNull()); // no such element
    {
        // The document changed since: its own preview is rendered into the cache instead.
        QFile list(path + QStringLiteral("/doc.thread"));
        // A single added newline is enough to make the preview out of date. The block closes the
        // file before the lookup, so the change is on disk by then.
        ASSERT_TRUE(list.open(QIODevice::Append));
        list.write("\n");
    }
    EXPECT_TRUE(CADesignPreviews::shippedPreview(previews, path, 0, true).isNull());
    CADocumentCatalog catalog(CADocumentCatalog::Content::Backgrounds);
    catalog.changeBySearch({QVariantMap{{QStringLiteral("name"), path}, {QStringLiteral("hint"), QString()}}});
    // The catalog shows an image all the same: with the shipped preview refused, the worker
    // renders the document and leaves the result in the user's cache.
    catalog.loadAllPreviews();
    ASSERT_TRUE(waitFor([&] { return catalog.allPreviewsSettled(); }));
    EXPECT_FALSE(catalog.cellAt(0, 0)->image.isNull());
    EXPECT_TRUE(QFileInfo::exists(QDir(CADocument::previewCacheFolder(folder)).filePath(QStringLiteral("Mine.voskdoc Preview 0.png"))));

    // A document that does not read makes no preview.
    const QString broken = folder + QStringLiteral("/Broken.voskdoc");
    touch(broken + QStringLiteral("/doc.thread"), "not a property list");
    // Text that is not a property list makes the call return false and fill in the error. No
    // exception or null image has to be handled by the caller.
    EXPECT_FALSE(CADesignPreviews::writePreviews(broken, previews, true, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The user's pictures come first and the shipped ones after them, and files that are not pictures
// are left out of both the cells and the count.
TEST(DesignBrowsers, ThePictureCollectionShowsItsShippedPicturesAfterTheUsers)
{
    // Called only to point the resource path at the build tree; the result is not needed.
    shipped(QString(), QString()); // the build tree's resources
    // The user's folder starts out empty, so that the count below is exactly one picture more than
    // the shipped ones.
    QDir(CCEnvironment::generatorsPath()).removeRecursively();
    touch(CCEnvironment::generatorsPath() + QStringLiteral("/notes.txt"));
    QImage mine(8, 8, QImage::Format_RGB32);
    mine.fill(Qt::blue);
    // The extension is in capitals on purpose, to show that the browser does not go by its case.
    ASSERT_TRUE(mine.save(CCEnvironment::generatorsPath() + QStringLiteral("/gen001.PNG")));
    CCDDesignBrowserView browser(CCDDesignBrowserView::Kind::Generators);
    browser.loadPictures(true, false);
    CADocumentCatalog *catalog = browser.catalog();
    const QStringList shippedPictures = QDir(CCEnvironment::predefinedGeneratorsPath()).entryList(QDir::Files);
    ASSERT_GE(shippedPictures.size(), 8);
    ASSERT_EQ(catalog->imagesCount(), 1 + shippedPictures.size()); // the text file is no picture
    EXPECT_EQ(QFileInfo(catalog->cellAt(0, 0)->imageReference).fileName(), QStringLiteral("gen001.PNG"));
    // Each is a picture the design can take, with a preview for its cell.
    for (const QString &name : shippedPictures) {
        const QString path = QDir(CCEnvironment::predefinedGeneratorsPath()).filePath(name);
        const CDDImageRef image = CDDImage::fromFile(path);
        // Being listed is not enough: the picture must also load through the class the design
        // itself uses, and have a size.
        ASSERT_TRUE(image) << name.toStdString();
        EXPECT_GT(image->width(), 0);
        EXPECT_GT(image->height(), 0);
    }
    catalog->loadAllPreviews();
    ASSERT_TRUE(waitFor([&] { return catalog->allPreviewsSettled(); }));
    for (int i = 0; i < catalog->imagesCount(); ++i) {
        // Turns a running index into row and column. With two columns, index 5 is row 2, column 1.
        const CADocumentCell *cell = catalog->cellAt(i / catalog->numberOfColumns(), i % catalog->numberOfColumns());
        EXPECT_FALSE(cell->image.isNull()) << cell->imageReference.toStdString();
    }
    browser.resize(240, 600);
    lumora::test::saveArtifact(browser.grab().toImage(), QStringLiteral("picture-collection.png"));
    // Clears the folder again, so that later tests do not find this picture in it.
    QDir(CCEnvironment::generatorsPath()).removeRecursively();
}

// A cached preview must not outlive the contents it was made from, even when the package keeps its
// name and its folder looks untouched.
TEST(DocumentCatalog, ARewrittenDocumentRendersItsPreviewAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mine.voskdoc"));
    ASSERT_TRUE(QDir().mkpath(path));
    QFile::copy(shipped(QStringLiteral("backgrounds"), QStringLiteral("Chessboard")) + QStringLiteral("/doc.thread"),
                path + QStringLiteral("/doc.thread"));
    for (const QString &file : QDir(shipped(QStringLiteral("backgrounds"), QStringLiteral("Chessboard"))).entryList(QDir::Files))
        QFile::copy(shipped(QStringLiteral("backgrounds"), QStringLiteral("Chessboard")) + QLatin1Char('/') + file,
                    path + QLatin1Char('/') + file);
    // Uses a new catalog for each load, so the image can come only from disk or from a new
    // rendering, not from the cells of the last one.
    auto load = [&] {
        auto catalog = std::make_unique<CADocumentCatalog>(CADocumentCatalog::Content::Backgrounds);
        catalog->changeBySearch({QVariantMap{{QStringLiteral("name"), path}, {QStringLiteral("hint"), QString()}}});
        catalog->loadAllPreviews();
        // EXPECT rather than ASSERT, because a failed ASSERT returns without a value and so cannot
        // be used in a lambda that returns an image.
        EXPECT_TRUE(waitFor([&] { return catalog->allPreviewsSettled(); }));
        return catalog->cellAt(0, 0)->image;
    };
    const QImage first = load();
    ASSERT_FALSE(first.isNull());
    // "doc.thread" rewritten in place with another design (the package folder's own date stays).
    QTest::qWait(1100);
    {
        // The pause above lasts a little over a second, so the new file times differ even where
        // they are kept in whole seconds. Each file is removed before the copy because
        // QFile::copy() does not replace an existing one.
        const QString other = shipped(QStringLiteral("backgrounds"), QStringLiteral("Sunburst"));
        for (const QString &file : QDir(other).entryList(QDir::Files)) {
            QFile::remove(path + QLatin1Char('/') + file);
            QFile::copy(other + QLatin1Char('/') + file, path + QLatin1Char('/') + file);
        }
        // Writing the same bytes back gives the file the present time as its modification date,
        // whatever date the copy gave it. Without the seek to 0 the bytes would be appended after
        // the end that readAll() reached.
        QFile list(path + QStringLiteral("/doc.thread"));
        ASSERT_TRUE(list.open(QIODevice::ReadWrite));
        const QByteArray bytes = list.readAll();
        list.seek(0);
        list.write(bytes);
    }
    const QImage second = load();
    ASSERT_FALSE(second.isNull());
    // Compares the pixels: if the second load had been served the old cache file, the two images
    // would be equal.
    EXPECT_NE(first, second);
}

// loadCount() is the measure throughout: it goes up by one for each real load, so it shows which
// notifications caused one. The validate notification compares names and times first, the reload
// notification always loads.
TEST(DesignBrowsers, LoadUserEntriesFirstAndValidateByNamesAndTimes)
{
    shipped(QString(), QString()); // the build tree's resources
    // The user's backgrounds folder is the application data folder's "backgrounds".
    const QString userBackgrounds = CAEnvironment::backgroundsPath();
    // With the user's folder gone, the first load counts the shipped backgrounds alone, and that
    // number is the base for the later checks.
    QDir(userBackgrounds).removeRecursively();
    CCDDesignBrowserView backgrounds(CCDDesignBrowserView::Kind::Backgrounds);
    backgrounds.resize(240, 400);
    // Making the browser loads nothing; that waits for loadPictures().
    EXPECT_FALSE(backgrounds.isLoaded());
    backgrounds.loadPictures(true, true);
    const int shippedCount = backgrounds.catalog()->imagesCount();
    EXPECT_GE(shippedCount, 16);
    EXPECT_EQ(backgrounds.loadCount(), 1);

    // A user entry comes first; the validate notification reloads only on a change.
    ASSERT_TRUE(QDir().mkpath(userBackgrounds));
    // The user's folder is still empty here, so the numbering begins at 001.
    ASSERT_TRUE(CCDesignLibrary::nextLibraryName(userBackgrounds, QStringLiteral("background")) == QStringLiteral("background001"));
    // The name would sort behind the shipped ones, so finding it in the first cell proves that the
    // user's entries come first and not just that the list is sorted.
    const QString mine = userBackgrounds + QStringLiteral("/zz_mine.voskdoc");
    QDir().mkpath(mine);
    QFile::copy(shipped(QStringLiteral("backgrounds"), QStringLiteral("Linen")) + QStringLiteral("/doc.thread"),
                mine + QStringLiteral("/doc.thread"));
    // The count is read right after the post, so the reload has to be finished when post()
    // returns.
    NotificationCenter::defaultCenter()->post(QStringLiteral("BackgroundsNeedsValidateData Notification"), nullptr);
    EXPECT_EQ(backgrounds.loadCount(), 2);
    EXPECT_EQ(backgrounds.catalog()->imagesCount(), shippedCount + 1);
    EXPECT_EQ(backgrounds.catalog()->cellAt(0, 0)->imageReference, mine);
    EXPECT_EQ(backgrounds.scrollView()->verticalScrollBar()->value(), 0); // the start: the user's own
    // Nothing has changed since the last load, so the second validation leaves the count at 2.
    NotificationCenter::defaultCenter()->post(QStringLiteral("BackgroundsNeedsValidateData Notification"), nullptr);
    EXPECT_EQ(backgrounds.loadCount(), 2);
    // The same count, another file: a replaced entry reloads too.
    QTest::qWait(1100);
    {
        // Changes a file inside the package while names and count stay the same, so only the time
        // can give it away. The block closes the file before the notification is sent.
        QFile list(mine + QStringLiteral("/doc.thread"));
        ASSERT_TRUE(list.open(QIODevice::Append));
        list.write("\n");
    }
    NotificationCenter::defaultCenter()->post(QStringLiteral("BackgroundsNeedsValidateData Notification"), nullptr);
    EXPECT_EQ(backgrounds.loadCount(), 3);
    // Nothing changed on disk this time either, yet the count rises to 4, since this notification
    // does not compare anything.
    NotificationCenter::defaultCenter()->post(QStringLiteral("BackgroundsNeedsReloadData Notification"), nullptr);
    EXPECT_EQ(backgrounds.loadCount(), 4);
    QDir(userBackgrounds).removeRecursively();

    // Collages: the shipped folder, at any depth.
    CCDDesignBrowserView collages(CCDDesignBrowserView::Kind::Collages);
    collages.loadPictures(true, true);
    EXPECT_GE(collages.catalog()->imagesCount(), 12);
    // The collage browser has no add button, so callers must expect null here. The picture browser
    // below does have one.
    EXPECT_EQ(collages.addButton(), nullptr);

    // The picture collection shows pictures whatever the case of their extension, and EPS.
    const QString userPictures = CCEnvironment::generatorsPath();
    QDir(userPictures).removeRecursively();
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QDir().mkpath(userPictures);
    ASSERT_TRUE(red.save(userPictures + QStringLiteral("/gen001.PNG"), "PNG"));
    // One header line is all there is in this file. To be listed, an EPS does not have to contain
    // a drawing.
    touch(userPictures + QStringLiteral("/art.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n");
    touch(userPictures + QStringLiteral("/notes.txt"), "text");
    CCDDesignBrowserView pictures(CCDDesignBrowserView::Kind::Generators);
    pictures.loadPictures(true, true);
    QStringList shown;
    for (int i = 0; i < pictures.catalog()->imagesCount(); ++i)
        shown << QFileInfo(pictures.catalog()->cellAt(i / pictures.catalog()->numberOfColumns(),
                                                       i % pictures.catalog()->numberOfColumns())->imageReference).fileName();
    EXPECT_TRUE(shown.contains(QStringLiteral("gen001.PNG")));
    EXPECT_TRUE(shown.contains(QStringLiteral("art.eps")));
    EXPECT_FALSE(shown.contains(QStringLiteral("notes.txt")));
    // Pictures are dragged as ordinary file URLs, not under a type of their own as the documents
    // are. The position in "shown" is the cell index, because the list was filled in cell order.
    std::unique_ptr<QMimeData> data(pictures.catalog()->dragDataForCell(int(shown.indexOf(QStringLiteral("gen001.PNG")))));
    ASSERT_TRUE(data && data->hasUrls());
    EXPECT_EQ(data->urls().constFirst().toLocalFile(), userPictures + QStringLiteral("/gen001.PNG"));
    // Without a window the add buttons stay off.
    pictures.updateWithCoreView(nullptr);
    EXPECT_FALSE(pictures.addButton()->isEnabled());
    QDir(userPictures).removeRecursively();
}

TEST(DesignBrowsers, ControlsBoxFollowsTheBrowsersSize)
{
    // The box takes nine tenths of the browser, held between 120 and 250 in width and 50 and 200
    // in height. 200 x 100 gives 180 x 90; 100 x 40 would give 90 x 36 and is raised to the
    // minimum; 400 x 400 would give 360 x 360 and is cut to the maximum.
    struct Case { QSize in, out; } cases[] = {{{100, 40}, {120, 50}}, {{200, 100}, {180, 90}}, {{400, 400}, {250, 200}}};
    for (const Case &c : cases)
        EXPECT_EQ(CCDDesignBrowserView::controlsBoxSize(c.in), c.out);
    CCDDesignBrowserView browser(CCDDesignBrowserView::Kind::Backgrounds);
    EXPECT_GE(browser.minimumWidth(), 80);
    EXPECT_GE(browser.minimumHeight(), 50);
}

// The next name is the prefix with the highest number found plus one, padded to three digits. Gaps
// are not filled, as 007 alone is followed by 008.
TEST(DesignLibrary, NextNamesFollowTheHighestNumberedEntry)
{
    // "Gen010.pdf" does not count, because the prefix is matched with its case, so 002 is the
    // highest there. "generic.tif" and "background.voskdoc" begin with the prefix but have no
    // number after it.
    struct Case { QStringList files; const char *prefix; const char *next; } cases[] = {
        {{}, "gen", "gen001"},
        {{"gen001.pdf", "gen002.tif", "Gen010.pdf"}, "gen", "gen003"},
        {{"gen000.pdf", "generic.tif"}, "gen", "gen001"},
        {{"background007.voskdoc", "background.voskdoc"}, "background", "background008"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next);
        QTemporaryDir dir;
        for (const QString &file : c.files)
            touch(dir.filePath(file));
        EXPECT_EQ(CCDesignLibrary::nextLibraryName(dir.path(), QLatin1String(c.prefix)), QLatin1String(c.next));
    }
    // A folder that does not exist is treated like an empty one.
    EXPECT_EQ(CCDesignLibrary::nextLibraryName(QStringLiteral("/nonexistent/folder"), QStringLiteral("gen")),
              QStringLiteral("gen001"));
}

// The source area is passed apart from the components, and one factor and one offset are applied
// to them all, so the parts keep their places relative to each other. One method fits the area
// inside the target, the other covers the target with it.
TEST(DesignLibrary, FittingScalesAsAGroupIntoOrOverTheTarget)
{
    auto shape = [](double x, double y, double w, double h) { return new CFTFilledBasicShape(x, y, w, h, nullptr); };
    // A collage page of 200 x 100 on a 360 x 360 page: scaled by 1.8 and centred.
    std::unique_ptr<CFTComponent> whole(shape(0, 0, 200, 100)), part(shape(100, 50, 50, 25));
    // The factor is the smaller of 360/200 = 1.8 and 360/100 = 3.6, so nothing sticks out. The
    // height becomes 180, and half of the 180 left over moves everything down by 90.
    CCDesignLibrary::setSizeAccordingToRect(QRectF(0, 0, 360, 360), {whole.get(), part.get()}, QRectF(0, 0, 200, 100));
    EXPECT_NEAR(whole->GetOriginX(), 0, 1e-3);
    EXPECT_NEAR(whole->GetOriginY(), 90, 1e-3);
    EXPECT_NEAR(whole->GetSizeX(), 360, 1e-3);
    EXPECT_NEAR(whole->GetSizeY(), 180, 1e-3);
    // The part follows the group and is not centred by itself: x is 100 * 1.8 = 180, y is 50 * 1.8
    // + 90 = 180.
    EXPECT_NEAR(part->GetOriginX(), 180, 1e-3);
    EXPECT_NEAR(part->GetOriginY(), 180, 1e-3);
    EXPECT_NEAR(part->GetSizeX(), 90, 1e-3);
    // Covering: a 400 x 300 picture on a 360 x 360 page becomes 480 x 360 at (-60, 0).
    std::unique_ptr<CFTComponent> cover(shape(0, 0, 400, 300));
    // Here the larger of 360/400 = 0.9 and 360/300 = 1.2 is used, so no part of the page stays
    // bare. The extra width of 120 is split between both sides, which gives x = -60.
    CCDesignLibrary::setSizeAccordingOutRect(QRectF(0, 0, 360, 360), {cover.get()}, QRectF(0, 0, 400, 300));
    EXPECT_NEAR(cover->GetOriginX(), -60, 1e-3);
    EXPECT_NEAR(cover->GetOriginY(), 0, 1e-3);
    EXPECT_NEAR(cover->GetSizeX(), 480, 1e-3);
    EXPECT_NEAR(cover->GetSizeY(), 360, 1e-3);
    // An empty source size changes nothing (no division by zero).
    CCDesignLibrary::setSizeAccordingToRect(QRectF(0, 0, 360, 360), {cover.get()}, QRectF(0, 0, 0, 0));
    // Still the 480 from the step before.
    EXPECT_NEAR(cover->GetSizeX(), 480, 1e-3);
}

// Ties the maker's lists of names to the resources: a name added to a list without its document
// being built fails here.
TEST(DesignLibrary, ShippedStarterContentIsWhatTheMakerWrites)
{
    EXPECT_GE(CCDDesignMaker::collageNames().size(), 12);
    EXPECT_GE(CCDDesignMaker::backgroundNames().size(), 16);
    for (const QString &name : CCDDesignMaker::collageNames())
        EXPECT_TRUE(QFileInfo::exists(shipped(QStringLiteral("collages"), name) + QStringLiteral("/doc.thread"))) << name.toStdString();
    for (const QString &name : CCDDesignMaker::backgroundNames())
        EXPECT_TRUE(QFileInfo::exists(shipped(QStringLiteral("backgrounds"), name) + QStringLiteral("/doc.thread"))) << name.toStdString();
}

TEST(CollageTip, ShowsUntilTurnedOffAndRemembersIt)
{
    // Starts as on a first run, with no stored choice.
    QSettings().remove(QStringLiteral("FTShowCollageDialogAtStartUp"));
    CCDCollageAlertController *tip = CCDCollageAlertController::collageAlert();
    EXPECT_EQ(tip, CCDCollageAlertController::collageAlert());
    // With no stored value the answer is yes, and the next check shows that this default has by
    // then been written to the settings.
    EXPECT_TRUE(tip->showDialogAtStartupCheck());
    EXPECT_TRUE(QSettings().value(QStringLiteral("FTShowCollageDialogAtStartUp")).toBool());
    EXPECT_TRUE(tip->alertTextLabel()->text().startsWith(QStringLiteral("The selected collage will be added")));
    EXPECT_EQ(tip->showDialogAtStartupCheckBox()->text(), QStringLiteral("Don't show next time"));
    // runOn() does not return until the dialog is closed, so the clicks are queued beforehand. The
    // timer fires as soon as the dialog's own event loop runs; without it the test would hang.
    QTimer::singleShot(0, tip, [tip] {
        // Ticking the box means "don't show", the opposite of the stored value, which is why the
        // setting is expected to be false afterwards.
        tip->showDialogAtStartupCheckBox()->click();
        tip->okButton()->click();
    });
    tip->runOn(nullptr);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(tip->showDialogAtStartupCheck());
    EXPECT_FALSE(QSettings().value(QStringLiteral("FTShowCollageDialogAtStartUp")).toBool());
    // Removes the choice again, so that later tests and runs start with the tip turned on.
    QSettings().remove(QStringLiteral("FTShowCollageDialogAtStartUp"));
}
