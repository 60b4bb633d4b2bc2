// Copying 3,000 text boxes through the document window (Edit > Copy's command), then each format
// a clipboard manager asks for as it asks: the clipboard's data for PDF, TIFF and PNG, answered
// on the window's thread while the window waits. Every request must be answered within 0.5 s (on
// the median of the rounds): right after the copy (BM_ClipboardRequestsAfterCopy), after
// Edit > Cut of the boxes (they left the document; the undo holds them) and after a copied box
// was moved before the reader asked, and after every box was moved once the window had idle
// time. The copy itself may take at most 1.5 times writing the copied components' document data
// alone (what copying must do anyway), measured in the same rounds. The reference, in the same rounds: the same rendering drawn straight from the
// window's own components, with nothing to read back; the ratio says what answering through the
// clipboard adds to the drawing.

#include "BenchFixture.h"
#include "BenchGate.h"
#include "BenchWait.h"
#include "document/CADocument.h"
#include "document/CCComponentsMimeData.h"
#include "document/CCFormatsCatalogs.h"
#include "document/CComponent.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCMainWindowInstall.h"
#include "mainwindow/CCObjectCommands.h"
#include "model/CFTCoreView.h"
#include "model/CFTText.h"
#include "model/FTComponentClasses.h"
#include "platform/UndoManager.h"
#include "startup/process_timing.h"

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct CopiedTexts
{
    CopiedTexts()
    {
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        CCMainWindowInstall::install();
        document = std::make_unique<CADocument>();
        controller = new CCMainWindowController(document.get(), document.get());
        document->addWindowController(controller);
        controller->window()->resize(1000, 800);
        commands = CCObjectCommands::of(controller);
        CFTCoreDoc *element = controller->ftDocument();
        // 3,000 one-line text boxes, 60 across and 50 down.
        for (int i = 0; i < 3000; ++i) {
            auto *text = new CFTText(10 + (i % 60) * 90, 10 + (i / 60) * 24, 80, 20, nullptr, false);
            text->SetString(CDDString(QStringLiteral("Text box %1").arg(i + 1)));
            element->AddObject(text, 0, false, false);
            texts.push_back(text);
        }
        for (CFTComponent *text : texts)
            controller->ftView()->select(text);
    }
    ~CopiedTexts()
    {
        QGuiApplication::clipboard()->clear();
        controller->window()->close();
        document.reset();
    }
    std::unique_ptr<CADocument> document;
    CCMainWindowController *controller = nullptr;
    CCObjectCommands *commands = nullptr;
    FTComponentList texts;
};

CopiedTexts &copiedTexts()
{
    return benchFixture<CopiedTexts>();
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

using Clock = std::chrono::steady_clock;

// One format a clipboard manager asks for: the request through the clipboard's data, and the
// reference, the same rendering drawn from the window's own components.
struct Format
{
    const char *type, *name;
    QByteArray (*reference)(const FTComponentList &);
    std::vector<double> request, drawn, ratios;
};

struct Formats
{
    Format all[3] = {{"application/pdf", "pdf", &CCComponentsRendering::pdf, {}, {}, {}},
                     {"image/tiff", "tiff", &CCComponentsRendering::tiff, {}, {}, {}},
                     {"image/png", "png", &CCComponentsRendering::whiteBackedPng, {}, {}, {}}};
    bool empty = false;

    // Asks the clipboard for every format, as a manager does, each timed against its reference.
    void ask(const FTComponentList &reference)
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        for (Format &f : all) {
            auto start = Clock::now();
            const QByteArray answer = data ? data->data(QLatin1String(f.type)) : QByteArray();
            f.request.push_back(seconds(Clock::now() - start));
            empty = empty || answer.isEmpty();
            start = Clock::now();
            benchmark::DoNotOptimize(f.reference(reference));
            f.drawn.push_back(seconds(Clock::now() - start));
            f.ratios.push_back(f.request.back() / std::max(f.drawn.back(), 1e-9));
        }
    }

    // Reports every format's median request, drawing and ratio; gates the slowest request at
    // 0.5 s. False when a gate failed.
    bool report(benchmark::State &state)
    {
        using lumora::bench::median;
        double slowest = 0;
        std::string slowestName;
        for (Format &f : all) {
            const double request = median(f.request);
            state.counters[std::string(f.name) + "_ms"] = request * 1000;
            state.counters[std::string(f.name) + "_drawn_ms"] = median(f.drawn) * 1000;
            state.counters[std::string(f.name) + "_ratio"] = median(f.ratios);
            std::fprintf(stderr, "%s: request %.1f ms (%.1f to %.1f), drawn %.1f ms, ratio %.2f\n", f.name,
                         request * 1000, *std::min_element(f.request.begin(), f.request.end()) * 1000,
                         *std::max_element(f.request.begin(), f.request.end()) * 1000, median(f.drawn) * 1000,
                         median(f.ratios));
            if (request > slowest) {
                slowest = request;
                slowestName = f.name;
            }
        }
        if (empty) {
            state.SkipWithError("a format asked for was answered with nothing");
            return false;
        }
        return benchGate(state, "slowest_request_ms", slowest * 1000, 500, "a clipboard request (" + slowestName + ") kept the window ms");
    }
};

void selectAll(CopiedTexts &c)
{
    for (CFTComponent *text : c.texts)
        c.controller->ftView()->select(text);
}

void BM_ClipboardRequestsAfterCopy(benchmark::State &state)
{
    CopiedTexts &c = copiedTexts();
    Formats formats;
    std::vector<double> copies, written, copyRatios;
    // The first writing fits each text box to its text: done before the rounds, as the window
    // would have done it long before the copy.
    benchmark::DoNotOptimize(c.document->documentDataForComponents(&c.texts));
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            // The copy's reference: writing the components' document data alone.
            auto start = Clock::now();
            benchmark::DoNotOptimize(c.document->documentDataForComponents(&c.texts));
            written.push_back(seconds(Clock::now() - start));
            start = Clock::now();
            c.commands->copy();
            copies.push_back(seconds(Clock::now() - start));
            copyRatios.push_back(copies.back() / std::max(written.back(), 1e-9));
            formats.ask(c.texts);
        }
    }
    using lumora::bench::median;
    state.counters["copy_ms"] = median(copies) * 1000;
    state.counters["copy_written_ms"] = median(written) * 1000;
    std::fprintf(stderr, "copy: %.1f ms, writing the data alone %.1f ms, ratio %.2f (%.2f to %.2f)\n",
                 median(copies) * 1000, median(written) * 1000, median(copyRatios),
                 *std::min_element(copyRatios.begin(), copyRatios.end()),
                 *std::max_element(copyRatios.begin(), copyRatios.end()));
    if (!benchGate(state, "copy_ratio", median(copyRatios), 1.5, "the copy took times writing its data alone"))
        return;
    formats.report(state);
}
LUMORA_GATED_BENCHMARK(BM_ClipboardRequestsAfterCopy, "copy_ratio", "slowest_request_ms")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Selects the 3,000 text boxes and does `act` as one undo step (a command, and maybe a change
// after it), then asks for every format, then undoes the step for the next round.
void requestsAfterUndoable(benchmark::State &state, const std::function<void(CopiedTexts &)> &act)
{
    CopiedTexts &c = copiedTexts();
    Formats formats;
    UndoManager *undo = c.document->undoManager();
    benchmark::DoNotOptimize(c.document->documentDataForComponents(&c.texts));
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            selectAll(c);
            undo->beginUndoGrouping();
            act(c);
            undo->endUndoGrouping();
            formats.ask(c.texts);
            undo->undo();
        }
    }
    formats.report(state);
}

// Edit > Cut of the 3,000 text boxes: the boxes leave the document (the undo holds them), and
// the clipboard must still answer each format at once with what was cut. Undo puts the boxes
// back for the next round.
void BM_ClipboardRequestsAfterCut(benchmark::State &state)
{
    requestsAfterUndoable(state, [](CopiedTexts &c) { c.commands->cut(); });
}
LUMORA_GATED_BENCHMARK(BM_ClipboardRequestsAfterCut, "slowest_request_ms")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Edit > Copy of the 3,000 text boxes, then one copied box moved in the document before a
// reader asks: the clipboard answers with what was copied, at once. Undo moves it back.
void BM_ClipboardRequestsAfterCopyThenChange(benchmark::State &state)
{
    requestsAfterUndoable(state, [](CopiedTexts &c) {
        c.commands->copy();
        CComponent *first = CComponent::componentWithFTComponent(c.texts.front(), c.document.get());
        c.document->setFrame(first->ftComponent()->GetOriginX() + 5, std::nullopt, std::nullopt, std::nullopt, false,
                             {first}, true);
    });
}
LUMORA_GATED_BENCHMARK(BM_ClipboardRequestsAfterCopyThenChange, "slowest_request_ms")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Edit > Copy of the 3,000 text boxes, then the window idle until the copy's own components are
// read (a slice at a time: the longest the window goes without answering is gated at 100 ms),
// then every box moved before a reader asks: the clipboard answers with what was copied, at
// once, with nothing left to compare or read.
void BM_ClipboardRequestsAfterEveryBoxChanged(benchmark::State &state)
{
    CopiedTexts &c = copiedTexts();
    Formats formats;
    std::vector<double> reading, gaps;
    bool read = true;
    benchmark::DoNotOptimize(c.document->documentDataForComponents(&c.texts));
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            selectAll(c);
            c.commands->copy();
            const auto *data = qobject_cast<const CCComponentsMimeData *>(QGuiApplication::clipboard()->mimeData());
            const auto start = Clock::now();
            MainThreadGaps window;
            read = read && data && benchWaitUntil([data] { return data->copyIsRead(); }, 60000);
            reading.push_back(seconds(Clock::now() - start));
            gaps.push_back(window.longestMs());
            c.document->setOffsetForAllObjects(QPointF(5, 5));
            formats.ask(c.texts);
            c.document->setOffsetForAllObjects(QPointF(-5, -5));
        }
    }
    using lumora::bench::median;
    state.counters["idle_reading_ms"] = median(reading) * 1000;
    std::fprintf(stderr, "the copy read in idle time: %.0f ms (%.0f to %.0f), longest gap %.1f ms (%.1f to %.1f)\n",
                 median(reading) * 1000, *std::min_element(reading.begin(), reading.end()) * 1000,
                 *std::max_element(reading.begin(), reading.end()) * 1000, median(gaps),
                 *std::min_element(gaps.begin(), gaps.end()), *std::max_element(gaps.begin(), gaps.end()));
    if (!read) {
        state.SkipWithError("the copy's own components were not read within a minute of idle time");
        return;
    }
    if (!benchGate(state, "longest_gap_ms", median(gaps), 100, "reading the copy kept the window ms"))
        return;
    formats.report(state);
}
LUMORA_GATED_BENCHMARK(BM_ClipboardRequestsAfterEveryBoxChanged, "longest_gap_ms", "slowest_request_ms")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
