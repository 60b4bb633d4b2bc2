// iPhoto and Aperture libraries of 16,000 albums read into their album trees, against reading
// the same XML file alone (the tolerant reader for iPhoto, the property-list reader for
// Aperture), medians of alternating runs. Goal: within 2x. Half the albums name a parent that
// is no album, the other half hang in chains below folders.
#include "BenchGate.h"

#include "media/library/CCAperture.h"
#include "media/library/CCiPhoto.h"
#include "media/plist/CCSafePropertyList.h"
#include "platform/PropertyList.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kAlbums = 16000;

QByteArray albumsXml(const char *regularType, const char *folderType)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Application Version</key>"
                     "<string>3.6</string><key>Master Image List</key><dict><key>1</key><dict><key>ImagePath</key>"
                     "<string>/nowhere/1.jpg</string></dict></dict><key>List of Albums</key><array>";
    for (int i = 0; i < kAlbums; ++i) {
        // Even albums: a parent that names no album; odd ones: below the album before the last.
        const int parent = i % 2 == 0 ? 1000000 + i : (i > 2 ? 100 + i - 2 : 100);
        xml += "<dict><key>AlbumId</key><integer>" + QByteArray::number(100 + i) +
               "</integer><key>AlbumName</key><string>Album " + QByteArray::number(i) +
               "</string><key>Album Type</key><string>" + (i % 2 ? folderType : regularType) +
               "</string><key>Parent</key><integer>" + QByteArray::number(parent) +
               "</integer><key>KeyList</key><array><string>1</string></array></dict>";
    }
    xml += "</array></dict></plist>\n";
    return xml;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs `read` and `reference` alternately, once per iteration; the ratio of their medians.
void compare(benchmark::State &state, const std::function<int()> &read, const std::function<void()> &reference)
{
    std::vector<double> reads, references;
    int albums = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        reference();
        references.push_back(double(clock.nsecsElapsed()));
        clock.restart();
        albums = read();
        reads.push_back(double(clock.nsecsElapsed()));
    }
    std::sort(reads.begin(), reads.end());
    std::sort(references.begin(), references.end());
    const double readMedian = reads[reads.size() / 2], referenceMedian = references[references.size() / 2];
    const double ratio = readMedian / referenceMedian;
    state.counters["albums"] = albums;
    state.counters["read_ms"] = readMedian / 1e6;
    state.counters["xml_ms"] = referenceMedian / 1e6;
    if (albums < kAlbums)
        state.SkipWithError("the library was not read whole");
    else
        benchGate(state, "ratio", ratio, 2, "reading the album tree takes, in times reading the XML alone,");
}

void BM_IPhotoLibraryOf16000AlbumsVersusXml(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("AlbumData.xml"));
    if (!writeFile(file, albumsXml("Regular", "Folder"))) {
        state.SkipWithError("cannot write the library");
        return;
    }
    compare(
        state, [&] { return CCiPhoto(dir.path(), false).albumsCount(); },
        [&] { benchmark::DoNotOptimize(CCSafePropertyList::initSafeWithContentsOfFile(file)); });
}
LUMORA_GATED_BENCHMARK(BM_IPhotoLibraryOf16000AlbumsVersusXml, "ratio")->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ApertureLibraryOf16000AlbumsVersusXml(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ApertureData.xml"));
    if (!writeFile(file, albumsXml("2", "3"))) {
        state.SkipWithError("cannot write the library");
        return;
    }
    compare(
        state, [&] { return CCAperture(dir.path()).albumsCount(); },
        [&] { benchmark::DoNotOptimize(PropertyList::readFile(file)); });
}
LUMORA_GATED_BENCHMARK(BM_ApertureLibraryOf16000AlbumsVersusXml, "ratio")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
