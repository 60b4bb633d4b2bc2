// The photo import dialog's first screen. "first_screen_ms": an iPhoto library of 20,000
// photos is read into the dialog (not timed); then, from choosing an album of all 20,000 photos
// in the outline until every cell of the grid's first screen (820 x 540 dialog) shows its
// thumbnail, read on the thumbnail pool from files not read before (goal: at most 100).

#include "BenchGate.h"

#include "BenchWait.h"
#include "media/photos/CCPhotoCatalogForDialog.h"
#include "media/photos/CCPhotoImportDialog.h"
#include "media/photos/CCPhotoThumbnails.h"
#include "media/library/CCiPhoto.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

constexpr int kPhotos = 20000;
constexpr int kAlbums = 3;     // one per iteration: each starts with pictures of its own
constexpr int kOwnThumbs = 64; // more than a first screen holds

// Thumbnails: picture i < kAlbums * kOwnThumbs has its own file; the others share those files.
bool writeLibrary(const QString &root)
{
    QDir().mkpath(root + QStringLiteral("/t"));
    for (int i = 0; i < kAlbums * kOwnThumbs; ++i) {
        QImage thumb(240, 180, QImage::Format_RGB32);
        thumb.fill(QColor::fromHsv((i * 7) % 360, 160, 200));
        if (!thumb.save(root + QStringLiteral("/t/%1.jpg").arg(i), "JPG", 80))
            return false;
    }
    QByteArray xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Master Image List</key><dict>";
    for (int i = 0; i < kPhotos; ++i) {
        const QByteArray thumb = (root + QStringLiteral("/t/%1.jpg").arg(i % (kAlbums * kOwnThumbs))).toUtf8();
        xml += "<key>" + QByteArray::number(i) + "</key><dict><key>ImagePath</key><string>" + thumb
            + "</string><key>ThumbPath</key><string>" + thumb + "</string><key>Caption</key><string>P"
            + QByteArray::number(i) + "</string></dict>";
    }
    xml += "</dict><key>List of Albums</key><array>";
    for (int a = 0; a < kAlbums; ++a) {
        xml += "<dict><key>AlbumId</key><integer>" + QByteArray::number(10 + a) + "</integer><key>AlbumName</key><string>Big"
            + QByteArray::number(a) + "</string><key>Album Type</key><string>Regular</string><key>KeyList</key><array>";
        // The album's own pictures first, then all the others.
        for (int k = 0; k < kPhotos; ++k) {
            const int key = k < kOwnThumbs ? a * kOwnThumbs + k : (k < (a + 1) * kOwnThumbs ? k - kOwnThumbs : k);
            xml += "<string>" + QByteArray::number(key) + "</string>";
        }
        xml += "</array></dict>";
    }
    xml += "</array></dict></plist>\n";
    QFile file(root + QStringLiteral("/AlbumData.xml"));
    return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size();
}

bool firstScreenShown(const CCPhotoCatalogForDialog &grid)
{
    const int height = grid.scrollArea() ? grid.scrollArea()->viewport()->height() : 0;
    if (grid.numberOfImages() == 0 || height <= 0)
        return false;
    for (int i = 0; i < grid.numberOfImages() && grid.cellFrame(i).top() < height; ++i)
        if (!grid.showsThumbnail(i))
            return false;
    return true;
}

void BM_PhotoDialogFirstScreen(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!writeLibrary(dir.path())) {
        state.SkipWithError("the library could not be written");
        return;
    }
    const QVariant before = QSettings().value(CCiPhoto::kLibraryPathKey);
    QSettings().setValue(CCiPhoto::kLibraryPathKey, dir.path());
    CCPhotoImportDialog dialog(CCPhotoImportDialog::Library::IPhoto, false);
    bool finished = false;
    QObject::connect(&dialog, &CCPhotoImportDialog::loadFinished, [&finished] { finished = true; });
    dialog.beginSheetModalForWindow(nullptr);
    if (!benchWaitUntil([&] { return finished; }, 120000)) {
        state.SkipWithError("the library was not read");
        return;
    }
    dialog.window()->resize(820, 540);
    QTreeWidget *outline = dialog.albumOutline();
    double worst = 0;
    int album = 0;
    for (auto _ : state) {
        const QList<QTreeWidgetItem *> found =
            outline->findItems(QStringLiteral("Big%1").arg(album++), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty() || album > kAlbums) {
            state.SkipWithError("no album left whose thumbnails were not read");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        outline->setCurrentItem(found.first(), 0, QItemSelectionModel::ClearAndSelect);
        if (!benchWaitUntil([&] { return firstScreenShown(*dialog.catalog()); }, 10000)) {
            state.SkipWithError("the first screen did not fill");
            break;
        }
        worst = std::max(worst, double(clock.nsecsElapsed()) / 1e6);
    }
    if (!state.error_occurred())
        benchGate(state, "first_screen_ms", worst, 100, "the worst first screen took, in ms,");
    state.counters["pictures"] = double(dialog.catalog()->numberOfImages());
    dialog.window()->hide();
    QSettings().setValue(CCiPhoto::kLibraryPathKey, before);
}
LUMORA_GATED_BENCHMARK(BM_PhotoDialogFirstScreen, "first_screen_ms")->Unit(benchmark::kMillisecond)->Iterations(kAlbums);

} // namespace
