// The music import. A folder of 2,000 tagged MP3 files (made once into the build tree, beside
// the benchmark program) is scanned as the audio-files dialog scans it; each iteration also
// runs TagLib's own FileRef loop over the same files (tags and audio properties), and the
// counter "ratio" is the scan over that loop (the goal is at most 1.5). A music library's XML
// file of 50 MB is read as the music-library dialog reads it (playlists, tracks, the audio and
// video split); "ratio" is that over a bare QXmlStreamReader pass over the same file (the goal
// is at most 2).

#include "BenchGate.h"

#include "import/music/CCDAudioTags.h"
#include "import/music/CCDMusicFolderItem.h"
#include "import/music/CCDMusicLibrary.h"
#include "tests/import/AudioFixtures.h"
#include "tests/import/MusicLibraryFixture.h"

#include <benchmark/benchmark.h>

#include "startup/process_timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

QString benchData(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data/") + name;
    QDir().mkpath(dir);
    return dir;
}

// 2,000 files in 20 album folders, written once.
QString musicFolder()
{
    static const QString folder = [] {
        using namespace audiofixture;
        const QString root = benchData(QStringLiteral("music2000"));
        const QString done = root + QStringLiteral("/.complete");
        if (QFile::exists(done))
            return root;
        const QByteArray cover = picture(300, 300, "JPG");
        const QByteArray audio = mpegFrames(200);
        for (int i = 0; i < 2000; ++i) {
            const QString album = root + QStringLiteral("/Album %1").arg(i / 100);
            QDir().mkpath(album);
            Frames frames{{"TIT2", latin1Text("Track " + QByteArray::number(i))},
                          {"TPE1", latin1Text("Artist " + QByteArray::number(i % 37))},
                          {"TALB", latin1Text("Album " + QByteArray::number(i / 100))},
                          {"TRCK", latin1Text(QByteArray::number(i % 100 + 1) + "/100")},
                          {"TCON", latin1Text("(17)")},
                          {"TYER", latin1Text("1999")}};
            if (i % 100 == 0)
                frames << std::pair<QByteArray, QByteArray>("APIC", apicBody(cover));
            write(album + QStringLiteral("/%1.mp3").arg(i, 4, 10, QLatin1Char('0')), id3v2(3, frames) + audio);
        }
        write(done, "yes");
        return root;
    }();
    return folder;
}

// Times `work` and, outside the measured time, `baseline` in every iteration; "ratio" is the
// median of the iterations' own ratios (each pair runs back to back, in the same state of the
// machine and of the process: after many other benchmarks in the same process a single slow
// iteration of either side moved a ratio of sums by half), "first" the first iteration's alone
// (the one that finds no memory freed by an earlier run) and "worst" the highest. A ratio above
// `goal` fails the benchmark.
template <typename Work, typename Baseline>
void againstBaseline(benchmark::State &state, double goal, Work work, Baseline baseline)
{
    std::vector<double> ratios;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        work();
        const double workTime = double(clock.nsecsElapsed());
        state.PauseTiming();
        clock.restart();
        baseline();
        const double baseTime = double(clock.nsecsElapsed());
        state.ResumeTiming();
        if (baseTime > 0)
            ratios.push_back(workTime / baseTime);
    }
    if (ratios.empty())
        return;
    const double ratio = lumora::bench::median(ratios);
    state.counters["ratio"] = ratio;
    state.counters["first"] = ratios.front();
    state.counters["worst"] = *std::max_element(ratios.begin(), ratios.end());
    benchGate(state, "ratio", ratio, goal, "the ratio");
}

qint64 fileRefLoop(const QString &root)
{
    qint64 seconds = 0;
    QDirIterator it(root, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const TagLib::FileRef file(QFile::encodeName(it.next()).constData(), true);
        if (!file.isNull() && file.tag()) {
            benchmark::DoNotOptimize(file.tag()->title().size() + file.tag()->artist().size());
            if (file.audioProperties())
                seconds += file.audioProperties()->lengthInSeconds();
        }
    }
    return seconds;
}

void BM_AudioFolderScan(benchmark::State &state)
{
    const QString root = musicFolder();
    // Without the audio and video module (a program copied away from the lib/lumora folder it was
    // built beside) no tag can be read: nothing to measure.
    if (!hasTagValues(getDictFromID3Tag(root + QStringLiteral("/Album 0/0000.mp3"), false))) {
        state.SkipWithError("the tags of the first file cannot be read: is the audio and video module (lumora-av.so) missing?");
        return;
    }
    qsizetype found = 0;
    againstBaseline(
        state, 1.5,
        [&] {
            const CCDMusicFolderItem tree(QStringLiteral("music"), root);
            found = tree.getSharedMusicFolderFiles().size();
        },
        [&] { benchmark::DoNotOptimize(fileRefLoop(root)); });
    state.counters["files"] = double(found);
}
LUMORA_GATED_BENCHMARK(BM_AudioFolderScan, "ratio")->Unit(benchmark::kMillisecond)->Iterations(5);

// About 50 MB: 100,000 tracks, their library, and 20 playlists of 5,000.
QString libraryFile()
{
    static const QString path = [] {
        const QString file = benchData(QStringLiteral("library")) + QStringLiteral("/Library.xml");
        if (QFileInfo(file).size() > (40 << 20))
            return file;
        QList<musiclibrary::Track> tracks;
        QList<int> all;
        const QString extra = QStringLiteral(
            "\t\t\t<key>Album</key><string>Some Album Title</string>\n\t\t\t<key>Genre</key><string>Rock</string>\n"
            "\t\t\t<key>Kind</key><string>MPEG audio file</string>\n\t\t\t<key>Year</key><integer>1999</integer>\n"
            "\t\t\t<key>Date Added</key><date>2012-03-04T05:06:07Z</date>\n"
            "\t\t\t<key>Persistent ID</key><string>0123456789ABCDEF</string>\n"
            "\t\t\t<key>Track Type</key><string>File</string>\n"
            "\t\t\t<key>Location</key><string>file:///home/user/Music/Some%20Artist/Some%20Album/Track.mp3</string>\n");
        for (int i = 1; i <= 100000; ++i) {
            tracks << musiclibrary::Track{i, QStringLiteral("Track %1").arg(i), QStringLiteral("Artist %1").arg(i % 500), 200000 + i, extra};
            all << i;
        }
        QList<musiclibrary::Playlist> playlists{{QStringLiteral("Library"), QStringLiteral("Master"), QStringLiteral("M"), QString(), all}};
        for (int p = 0; p < 20; ++p)
            playlists << musiclibrary::Playlist{QStringLiteral("List %1").arg(p), QString(), QStringLiteral("P%1").arg(p), QString(), all.mid(p * 5000, 5000)};
        audiofixture::write(file, musiclibrary::library(tracks, playlists));
        return file;
    }();
    return path;
}

qint64 barePass(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    qint64 elements = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    return elements;
}

void BM_MusicLibraryRead(benchmark::State &state)
{
    const QString path = libraryFile();
    qsizetype tracks = 0;
    againstBaseline(
        state, 2.0,
        [&] {
            std::optional<CCDMusicLibrary> library = readMusicLibraryFile(path);
            const CCDMusicLibraryModel model = buildMusicLibraryModel(std::move(*library));
            tracks = model.audioList.isEmpty() ? 0 : model.audioList.first().size();
        },
        [&] { benchmark::DoNotOptimize(barePass(path)); });
    state.counters["MB"] = double(QFileInfo(path).size()) / (1 << 20);
    state.counters["tracks"] = double(tracks);
}
LUMORA_GATED_BENCHMARK(BM_MusicLibraryRead, "ratio")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
