// The clip-art browser's grid: the first screen of a 2,000-picture category (goal: within 100 ms
// of choosing it) and the longest main-thread turn while its thumbnails fill in (goal: 16 ms);
// the keyword search over 10,000 indexed pictures, through the search helper kept running,
// its answers read from the event loop as the pane reads them, against swish-e's library
// searching the same index in this process (goal: within 2x).
#include "BenchGate.h"

#include "media/catalog/CCPictCatalog.h"
#include "media/catalog/CCPictImageCache.h"
#include "foundation/FTUtilities.h"
#include "media/clipart/CCSwishIndexer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio> // before swish-e.h, which names FILE
#include <vector>

#include <swish-e.h>

namespace {

// A library folder of `count` pictures with their thumbnails (copies of one JPEG each).
struct GridLibrary
{
    QTemporaryDir dir;
    QString images, thumbnails;
    QVariantList records;
    explicit GridLibrary(int count)
    {
        images = dir.filePath(QStringLiteral("Images"));
        thumbnails = dir.filePath(QStringLiteral("Thumbnails"));
        QDir().mkpath(images);
        QDir().mkpath(thumbnails);
        QImage thumb(100, 75, QImage::Format_RGB32);
        thumb.fill(Qt::white);
        QPainter(&thumb).fillRect(10, 10, 80, 55, QColor(200, 40, 40));
        thumb.save(thumbnails + QStringLiteral("/p0.jpg"), "JPEG");
        QFile::copy(thumbnails + QStringLiteral("/p0.jpg"), images + QStringLiteral("/p0.jpg"));
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            if (i > 0) {
                QFile::copy(thumbnails + QStringLiteral("/p0.jpg"), thumbnails + QLatin1Char('/') + name);
                QFile::copy(thumbnails + QStringLiteral("/p0.jpg"), images + QLatin1Char('/') + name);
            }
            records.append(QVariantMap {{QStringLiteral("name"), name}, {QStringLiteral("hint"), QStringLiteral("Picture %1").arg(i)}});
        }
    }
};

void BM_ClipArtGridFirstScreenOf2000(benchmark::State &state)
{
    static GridLibrary library(2000);
    QScrollArea area;
    area.resize(260, 600);
    auto *catalog = new CCPictCatalog;
    catalog->setClipArtFolders(library.images, library.thumbnails);
    catalog->attachToScrollArea(&area);
    area.show();
    // The first showing (window, fonts) is not part of choosing a category.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        area.viewport()->repaint();
    }
    double longestTurn = 0, firstScreen = 0;
    int turns = 0, slowTurns = 0;
    for (auto _ : state) {
        CCPictImageCache::clear();
        catalog->clearMatrix();
        QElapsedTimer clock;
        clock.start();
        catalog->changeBySearch(library.records, library.images);
        area.viewport()->repaint();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        firstScreen = std::max(firstScreen, clock.nsecsElapsed() / 1e6);
        // The visible cells fill in: each main-thread turn (events and a redraw) is timed.
        const int fullRows = int(area.viewport()->height() / (CCPictCatalog::kCellHeight + CCPictCatalog::kSpacing));
        const int visible = std::min(catalog->imagesCount(), catalog->columns() * fullRows);
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 10000) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            area.viewport()->repaint();
            const double ms = turn.nsecsElapsed() / 1e6;
            longestTurn = std::max(longestTurn, ms);
            ++turns;
            slowTurns += ms > 16 ? 1 : 0;
            bool all = true;
            for (int i = 0; i < visible && all; ++i)
                all = !catalog->cellAt(i)->displayImage().isNull();
            if (all)
                break;
        }
        CCPictCell::waitForLoaders(10000);
    }
    state.counters["longest_turn_ms"] = longestTurn;
    state.counters["turns"] = turns;
    state.counters["turns_over_16ms"] = slowTurns;
    // The worst of the iterations: each one is a user choosing a category.
    benchGate(state, "first_screen_ms", firstScreen, 100, "the first screen of the category took, in ms,");
    benchGate(state, "longest_turn_ms", longestTurn, 16,
              "the longest main-thread turn while the thumbnails filled in took, in ms,");
}
LUMORA_GATED_BENCHMARK(BM_ClipArtGridFirstScreenOf2000, "first_screen_ms", "longest_turn_ms")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// An index of 10,000 pictures made by the swish-e program.
struct SearchIndex
{
    QTemporaryDir dir;
    QString path;
    SearchIndex()
    {
        static const char *words[] = {"red", "car", "blue", "tree", "music", "note", "disc", "film", "cat", "dog",
                                      "star", "frame", "photo", "bus", "apple", "flower", "house", "boat", "bird", "sun"};
        QByteArray stream;
        for (int i = 0; i < 10000; ++i) {
            const QByteArray text = QByteArray(words[i % 20]) + ' ' + words[(i / 20) % 20] + ' ' + words[(i / 400) % 20] +
                                    " picture" + QByteArray::number(i);
            stream += "Path-Name: p" + QByteArray::number(i) + (i % 3 ? ".svg" : ".hpi") + ",Picture " +
                      QByteArray::number(i) + "\nContent-Length: " + QByteArray::number(text.size()) +
                      "\nDocument-Type: TXT*\n\n" + text;
        }
        path = dir.filePath(QStringLiteral("clipart.idx"));
        QFile input(dir.filePath(QStringLiteral("input"))), conf(dir.filePath(QStringLiteral("conf")));
        input.open(QIODevice::WriteOnly);
        input.write(stream);
        input.close();
        conf.open(QIODevice::WriteOnly);
        conf.write("IndexFile " + path.toUtf8() + "\nDefaultContents TXT*\n");
        conf.close();
        QProcess swish;
        swish.setStandardInputFile(input.fileName());
        swish.start(QStringLiteral("swish-e"), {QStringLiteral("-c"), conf.fileName(), QStringLiteral("-S"),
                                                QStringLiteral("prog"), QStringLiteral("-i"), QStringLiteral("stdin"),
                                                QStringLiteral("-v"), QStringLiteral("0")});
        swish.waitForFinished(120000);
    }
};

void BM_ClipArtKeywordSearch10000(benchmark::State &state)
{
    static SearchIndex index;
    auto indexer = CCSwishIndexer::open(index.path);
    if (!indexer) {
        state.SkipWithError("no index");
        return;
    }
    int hits = 0;
    for (auto _ : state) {
        hits = int(indexer->pathsForKeywords(QStringLiteral("red car")).size());
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_ClipArtKeywordSearch10000)->Unit(benchmark::kMillisecond);

// The reference: the same two passes by swish-e's library in this process, each hit's
// "swishdocpath" read and made into the same record, each pass sorted the same way.
QVariantList librarySearch(SW_HANDLE handle, const QString &query)
{
    QVariantList all;
    for (const QString &pass : {query, CCSwishIndexer::tokenizeQuery(query)}) {
        QByteArray words = pass.toLatin1();
        SW_RESULTS results = SwishQuery(handle, words.data());
        QVariantList records;
        if (results && !SwishError(handle)) {
            records.reserve(std::min(SwishHits(results), 1000));
            while (SW_RESULT result = SwishNextResult(results)) {
                char name[] = "swishdocpath";
                const QStringList fields = QString::fromUtf8(SwishResultPropertyStr(result, name)).split(QLatin1Char(','));
                const QString file = QFileInfo(fields.first()).fileName();
                records.append(QVariantMap {{QStringLiteral("name"), file},
                                            {QStringLiteral("hint"), fields.size() > 1 ? fields.at(1) : file}});
            }
        }
        if (results)
            Free_Results_Object(results);
        std::stable_sort(records.begin(), records.end(), [](const QVariant &a, const QVariant &b) {
            return compareFileDescriptors(a.toMap(), b.toMap()) < 0;
        });
        all += records;
    }
    return all;
}

// The pane's search: both queries asked of the helper, their answers read from the event loop.
QVariantList paneSearch(CCSwishIndexer &indexer, const QString &query)
{
    QObject context;
    QVariantList hits;
    bool answered = false;
    indexer.searchKeywords(query, &context, [&](const QVariantList &records) {
        hits = records;
        answered = true;
    });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return hits;
}

// The pane's search (the helper kept running, as the pane keeps it, its answers read from the
// event loop) against the library's own query loop in this process; medians of 100 alternating
// runs. Goal: within 2x.
void BM_ClipArtKeywordSearch10000VersusSwishLibrary(benchmark::State &state)
{
    static SearchIndex index;
    auto indexer = CCSwishIndexer::open(index.path);
    QByteArray quoted = '"' + index.path.toLatin1() + '"';
    SW_HANDLE handle = SwishInit(quoted.data());
    if (!indexer || !handle || SwishError(handle)) {
        if (handle)
            SwishClose(handle);
        state.SkipWithError("no index");
        return;
    }
    // Also the blocking search of the same helper, for comparison (what the pane did before it
    // read the answers from the event loop).
    std::vector<double> helper, library, blocking;
    int hits = 0;
    // Both warmed once, untimed: the helper's first query reads the index into a process just
    // started, where the pane's helper has long been running.
    if (paneSearch(*indexer, QStringLiteral("red car")) != librarySearch(handle, QStringLiteral("red car"))) {
        SwishClose(handle);
        state.SkipWithError("the helper's hits differ from the library's");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QVariantList helped = paneSearch(*indexer, QStringLiteral("red car"));
        helper.push_back(double(clock.nsecsElapsed()));
        clock.restart();
        const QVariantList reference = librarySearch(handle, QStringLiteral("red car"));
        library.push_back(double(clock.nsecsElapsed()));
        clock.restart();
        const QVariantList waited = indexer->pathsForKeywords(QStringLiteral("red car"));
        blocking.push_back(double(clock.nsecsElapsed()));
        if (helped != reference || waited != reference) {
            state.SkipWithError("the helper's hits differ from the library's");
            break;
        }
        hits = int(helped.size());
    }
    SwishClose(handle);
    if (helper.empty())
        return;
    std::sort(helper.begin(), helper.end());
    std::sort(library.begin(), library.end());
    std::sort(blocking.begin(), blocking.end());
    const double helperMedian = helper[helper.size() / 2], libraryMedian = library[library.size() / 2];
    const double ratio = helperMedian / libraryMedian;
    state.counters["hits"] = hits;
    state.counters["helper_us"] = helperMedian / 1000;
    state.counters["library_us"] = libraryMedian / 1000;
    state.counters["blocking_us"] = blocking[blocking.size() / 2] / 1000;
    state.counters["ratio"] = ratio;
    benchGate(state, "ratio", ratio, 2, "the keyword search through the helper takes, in times swish-e's library in-process,",
              QStringLiteral(": %1 us against %2 us").arg(helperMedian / 1000, 0, 'f', 0).arg(libraryMedian / 1000, 0, 'f', 0).toStdString());
}
// A fixed count: a run of one iteration, by which the library estimates a count, would judge
// the goal on a single pair of searches.
LUMORA_GATED_BENCHMARK(BM_ClipArtKeywordSearch10000VersusSwishLibrary, "ratio")->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
