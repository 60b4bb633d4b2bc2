// Filling the picture holders of a design from an import: 200 replaceable pictures on a page,
// 50 JPEG pictures of 1200 x 900. The pass (decoding on a worker, each holder filled on the
// main thread, one undo step) is measured against decoding the same 50 pictures alone, in the
// same iteration, with the document window shown. The decoding alone does what the pass's readers
// must: the same number of threads decode every picture and the pictures are kept until all are
// read (the pass keeps them in the holders), so both pay for the memory the pictures fill.
// Counters: "ratio" (the median of the iterations' own ratios, the pass over the decoding alone
// just before it, at most 1.3: both decode on several threads, and the machine's speed for that
// changes by phases; the ratio of the two sides' medians ran from 0.74 to 1.42 in six runs, the
// median of the pairs' from 0.92 to 1.10 in eight), "stall_ms", the longest time the main
// thread's event loop went without turning
// during the pass (at most 50), and "redraw_ms", one redraw of the canvas over the filled page
// (the canvas draws every picture from its full-size image), and "idle_stall_ms", the longest
// gap of an idle event loop over half a second (the machine's own noise), and "cold_ms", a
// redraw that composites all 200 pictures afresh.

#include "BenchGate.h"

#include "BenchFixture.h"
#include "BenchWait.h"
#include "document/CADocument.h"
#include "mainwindow/CCMainWindowInstall.h"
#include "document/CCFormatsCatalogs.h"
#include "foundation/CDDImage.h"
#include "import/core/CCImportInstall.h"
#include "model/CFTTextExt.h"
#include "mainwindow/CCDataHolderCommands.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCImportLinks.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTPicture.h"
#include "model/FTComponentClasses.h"
#include "platform/UndoManager.h"
#include "startup/process_timing.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace {

struct Source : CCImportSource
{
    QList<QVariantMap> pictures;
    QVariantList records;
    std::optional<QList<QVariantMap>> getArtWorks() const override { return pictures; }
    std::optional<QVariantList> getData() const override { return records; }
};

struct Holders
{
    Holders()
    {
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        std::mt19937 random(11);
        for (int i = 0; i < 50; ++i) {
            QImage image(1200, 900, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    line[x] = qRgb((x + i * 5) & 255, (y * 2) & 255, int(random() & 63));
            }
            const QString path = folder.filePath(QStringLiteral("p%1.jpg").arg(i));
            image.save(path, "JPEG", 85);
            paths << path;
            source.pictures << QVariantMap{{QStringLiteral("Image Path"), path}};
        }
        // The document windows and their command modules, as the start-up installs them.
        CCMainWindowInstall::install();
        document = std::make_unique<CADocument>();
        controller = new CCMainWindowController(document.get(), document.get());
        controller->window()->resize(1000, 800);
        controller->showWindow();
        CFTCoreDoc *element = controller->ftDocument();
        for (int i = 0; i < 200; ++i) {
            auto *picture = new CFTPicture();
            picture->SetOrigin(5 + (i % 20) * 14, 5 + (i / 20) * 14);
            picture->SetSize(12, 9);
            picture->setReplaceable(true);
            element->AddObject(picture, 0, false, false);
        }
        controller->setupGeometryForDisplayCurrentPage();
        // The window's first showing (its first paint of the empty holders, the fonts of its
        // panels) is over before anything is measured: it is no part of a fill.
        QCoreApplication::processEvents();
        controller->docView()->repaint();
        QCoreApplication::processEvents();
    }
    ~Holders()
    {
        controller->window()->close();
        document.reset();
    }
    QTemporaryDir folder;
    QStringList paths;
    Source source;
    std::unique_ptr<CADocument> document;
    CCMainWindowController *controller = nullptr;
};

Holders &holders()
{
    return benchFixture<Holders>();
}

void BM_FillPictureHolders(benchmark::State &state)
{
    Holders &h = holders();
    CCDataHolderCommands *commands = CCDataHolderCommands::of(h.controller);
    std::vector<double> passes, decodings, ratios;
    double worstStall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            std::vector<std::shared_ptr<CDDImage>> pictures(size_t(h.paths.size()));
            QThreadPool readers;
            readers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
            for (int i = 0; i < h.paths.size(); ++i)
                readers.start([&pictures, &h, i] { pictures[size_t(i)] = CDDImage::fromFile(h.paths.at(i)); });
            readers.waitForDone();
            benchmark::DoNotOptimize(pictures.data());
            decodings.push_back(clock.nsecsElapsed() / 1e9);
        }

        // The main thread's turns during the pass: the longest gap is the worst stall.
        MainThreadGaps gaps;
        clock.restart();
        commands->rearrangeImageDataHolders(h.source);
        const double pass = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(pass);
        passes.push_back(pass);
        ratios.push_back(pass / std::max(decodings.back(), 1e-9));
        worstStall = std::max(worstStall, gaps.longestMs());
        h.controller->undoManager()->removeAllActions();
        QCoreApplication::processEvents();
    }
    // The machine's own noise: the longest gap of an idle event loop over the same time.
    {
        QEventLoop idle;
        QTimer::singleShot(500, &idle, &QEventLoop::quit);
        MainThreadGaps gaps;
        idle.exec();
        state.counters["idle_stall_ms"] = gaps.longestMs();
    }
    // The same redraw with every picture's screen composite to be made again.
    {
        for (CFTComponent *comp : h.controller->ftDocument()->GetComponents(0, false, false))
            if (auto *p = dynamic_cast<CFTPicture *>(comp))
                p->setDataWithoutChangingBounds(p->objectImage(), true);
        QElapsedTimer cold;
        cold.start();
        h.controller->docView()->repaint();
        state.counters["cold_ms"] = cold.nsecsElapsed() / 1e6;
    }
    // One redraw of the canvas over the filled page, for comparison with the stall.
    QElapsedTimer redraw;
    redraw.start();
    h.controller->docView()->repaint();
    const double ratio = lumora::bench::median(ratios);
    state.counters["redraw_ms"] = redraw.nsecsElapsed() / 1e6;
    // The goals are the gates: a pass slower than 1.3 times the decoding alone, or a main thread
    // held over 50 ms, fails.
    benchGate(state, "ratio", ratio, 1.3, "the pass takes, in times the decoding alone,");
    benchGate(state, "stall_ms", worstStall, 50, "the main thread was held, in ms,");
}
LUMORA_GATED_BENCHMARK(BM_FillPictureHolders, "ratio", "stall_ms")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);


// Filling a track list from a data file: the most records the text-file dialog hands over
// (10,000 rows of number, name, artist and time) into one text holder of a shown document
// window, its sample in a paragraph style of its own and its columns fitted to the records (the
// list styled as the sample, its stops set, the text put in with its undo step), against
// formatting the same records into the list's text alone, in the same iteration. "ratio" is the
// median of the iterations' own ratios (goal: at most 40). Each run of the list styled, each
// distinct cell laid out once for each measure of the columns (20,000 of the 30,000), and the
// text copied into the box come to some 16 times the formatting, under 1 s here; when every run
// walked every paragraph of the list again, the fill took 820 to 1,080 times the formatting, a
// minute for these rows. "undo_ratio" is the slower of Undo and Redo that follow, against the
// same formatting (goal: at most 3); with the list coded and read back for each, and copied
// twice where once served, they took 8 to 11 times it.
struct TrackListHolder
{
    TrackListHolder()
    {
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        CCMainWindowInstall::install();
        CCImportInstall::install();
        source.records << QStringList{QStringLiteral("Name"), QStringLiteral("Artist"), QStringLiteral("Total Time")};
        for (int i = 1; i <= 10000; ++i)
            source.records << QVariantMap{{QStringLiteral("Name"), QStringLiteral("Song %1%2").arg(i).arg(i % 7 ? "" : " (live)")},
                                          {QStringLiteral("Artist"), QStringLiteral("Band %1").arg(i % 13)},
                                          {QStringLiteral("Total Time"), QStringLiteral("%1:%2").arg(i % 9).arg(i % 60, 2, 10, QLatin1Char('0'))}};
        document = std::make_unique<CADocument>();
        controller = new CCMainWindowController(document.get(), document.get());
        controller->window()->resize(1000, 800);
        controller->showWindow();
        holder = new CFTTextExt(20, 20, 400, 300);
        holder->SetString(CDDString("1\tSample\tArtist\t3:00"));
        holder->block().SetAlignment(kTextAlignmentLeft);
        holder->SetFormatString(CDDString(format));
        holder->SetDelimeterString(CDDString("\n"));
        holder->setNeedAutoAdjustTabstops(true);
        controller->ftDocument()->AddObject(holder, 0, false, false);
        sample.reset(holder->GetAttributedString().release());
        controller->setupGeometryForDisplayCurrentPage();
        QCoreApplication::processEvents();
        controller->docView()->repaint();
        QCoreApplication::processEvents();
    }
    ~TrackListHolder()
    {
        controller->window()->close();
        document.reset();
    }
    const QString format = QStringLiteral("#NO\t#SN\t#SA\t#SD");
    Source source;
    std::unique_ptr<CADocument> document;
    CCMainWindowController *controller = nullptr;
    CFTTextExt *holder = nullptr;
    std::unique_ptr<QTextDocument> sample;
};

void BM_FillTrackListHolder(benchmark::State &state)
{
    TrackListHolder &h = benchFixture<TrackListHolder>();
    CCDataHolderCommands *commands = CCDataHolderCommands::of(h.controller);
    const CCImportLinks::RecordFormatter &formatter = CCImportLinks::recordFormatter();
    std::vector<double> ratios, passes, undoRatios;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(formatter.formatList(h.source.records, h.format, QStringLiteral("\n"))->characterCount());
        const double formatted = clock.nsecsElapsed() / 1e9;
        clock.restart();
        commands->rearrangeTextualDataHolders(h.source);
        const double pass = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(pass);
        passes.push_back(pass);
        ratios.push_back(pass / std::max(formatted, 1e-9));
        if (h.holder->GetAttributedString()->blockCount() != 10000) {
            state.SkipWithError("the holder does not show every record");
            return;
        }
        // The next iteration fills the sample again, as a user's next import would.
        UndoManager *undo = h.controller->undoManager();
        clock.restart();
        undo->undo();
        const double undone = clock.nsecsElapsed() / 1e9;
        clock.restart();
        undo->redo();
        const double redone = clock.nsecsElapsed() / 1e9;
        undoRatios.push_back(std::max(undone, redone) / std::max(formatted, 1e-9));
        undo->undo();
        undo->removeAllActions();
        QCoreApplication::processEvents();
    }
    if (!benchGate(state, "ratio", lumora::bench::median(ratios), 40, "filling the list takes, in times formatting it,",
                   " (the fill " + std::to_string(lumora::bench::median(passes)) + " s)"))
        return;
    benchGate(state, "undo_ratio", lumora::bench::median(undoRatios), 3, "undoing or redoing the fill takes, in times formatting the list,");
}
LUMORA_GATED_BENCHMARK(BM_FillTrackListHolder, "ratio", "undo_ratio")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
