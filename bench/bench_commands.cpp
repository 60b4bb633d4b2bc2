// Align Left and Distribute Spacing of 1,000 selected shapes through the document window's
// commands (each move through its wrapper with undo; each command refreshes the selection
// controllers) against the same moves applied to the model alone, in the same run. The window's
// commands must stay within 2 times the model's moves (BM_AlignDistributeWindowVersusModel fails
// above that): the median of the rounds' own ratios, each round one of each within a millisecond
// or two, in the same phase of a shared machine's speed (the ratio of the two sides' medians, which
// may come from different phases, went from 1.80 alone to 1.99 after the other benchmarks). That
// window is never shown, so nothing is repainted there.
// What the user waits for is the command and the repaint it causes: in a shown window,
// BM_AlignDistributeRepaintedVersusModelAndRedraw times the two commands up to the window's
// repaint (the notices they queued handled, the frame flushed) against the model's moves plus
// one full repaint of the same canvas, flushed alike, each round one of each (goal: at most
// 1.5), offscreen and on an X server, where each side ends when the server has the frame.

#include "BenchArrangeMoves.h"
#include "tests/common/TestSupport.h"
#include "BenchFixture.h"
#include "BenchGate.h"
#include "BenchWait.h"
#include "BenchXServer.h"

#include "document/CADocument.h"
#include "mainwindow/CCMainWindowInstall.h"
#include "document/CCFormatsCatalogs.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreView.h"
#include "model/FTComponentClasses.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "startup/process_timing.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Arranged
{
    explicit Arranged(bool shown = false)
    {
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        // The document windows and their command modules, as the start-up installs them.
        CCMainWindowInstall::install();
        document = std::make_unique<CADocument>();
        controller = new CCMainWindowController(document.get(), document.get());
        // The document knows its window, as when it opens one: each command repaints the canvas
        // and refreshes the selection as it does for the user.
        document->addWindowController(controller);
        controller->window()->resize(1000, 800);
        commands = CCObjectCommands::of(controller);
        CFTCoreDoc *element = controller->ftDocument();
        for (int i = 0; i < 1000; ++i) {
            CFTComponent *shape = FTViewCreation::makeForTool(kToolRectangle, element);
            if (!shape)
                break;
            element->AddObject(shape, 0, false, false);
            shapes.push_back(shape);
        }
        scatter();
        for (CFTComponent *shape : shapes)
            controller->ftView()->select(shape);
        if (shown) {
            controller->window()->show();
            benchWaitUntil([this] {
                const QWindow *handle = controller->window()->windowHandle();
                return handle && handle->isExposed();
            }, 5000);
            // The first showing (fonts, the page's caches) is not part of a command.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
    }
    ~Arranged()
    {
        controller->window()->close();
        document.reset();
    }
    void scatter() { scatterShapes(shapes, 11); }
    std::unique_ptr<CADocument> document;
    CCMainWindowController *controller = nullptr;
    CCObjectCommands *commands = nullptr;
    FTComponentList shapes;
};

Arranged &arranged()
{
    return benchFixture<Arranged>();
}

struct ShownArranged : Arranged
{
    ShownArranged() : Arranged(true) {}
};

// Align Left, then Distribute Spacing vertically, through the window's commands in one undo group
// (each command refreshes the window's selection itself).
void alignDistributeWindow(Arranged &a)
{
    UndoManager *undo = a.controller->undoManager();
    undo->beginUndoGrouping();
    a.commands->align(CCObjectCommands::Align::Left);
    a.commands->distribute(CCObjectCommands::Distribute::SpacingV);
    undo->endUndoGrouping();
}

// The same moves on the model alone.
double alignDistributeModel(Arranged &a)
{
    return alignLeftAndDistributeOnModel(a.shapes);
}

void BM_AlignDistributeWindow(benchmark::State &state)
{
    Arranged &a = arranged();
    UndoManager *undo = a.controller->undoManager();
    for (auto _ : state) {
        state.PauseTiming();
        a.scatter();
        state.ResumeTiming();
        alignDistributeWindow(a);
        state.PauseTiming();
        undo->removeAllActions();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AlignDistributeWindow)->Unit(benchmark::kMillisecond);

void BM_AlignDistributeModel(benchmark::State &state)
{
    Arranged &a = arranged();
    for (auto _ : state) {
        state.PauseTiming();
        a.scatter();
        state.ResumeTiming();
        benchmark::DoNotOptimize(alignDistributeModel(a));
    }
}
BENCHMARK(BM_AlignDistributeModel)->Unit(benchmark::kMillisecond);

// Both, alternately, on the same scattered shapes: the ratio of the medians is the goal's measure.
void BM_AlignDistributeWindowVersusModel(benchmark::State &state)
{
    Arranged &a = arranged();
    UndoManager *undo = a.controller->undoManager();
    std::vector<double> window, model, ratios;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (int round = 0; round < 10; ++round) {
            a.scatter();
            auto start = Clock::now();
            alignDistributeWindow(a);
            window.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            undo->removeAllActions();
            a.scatter();
            start = Clock::now();
            benchmark::DoNotOptimize(alignDistributeModel(a));
            model.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            ratios.push_back(window.back() / std::max(model.back(), 1e-9));
        }
    }
    using lumora::bench::median;
    const double ratio = median(ratios);
    state.counters["window_ms"] = median(window) * 1000;
    state.counters["model_ms"] = median(model) * 1000;
    benchGate(state, "ratio", ratio, 2.0, "aligning and distributing through the window takes, in times the model's moves,");
}
LUMORA_GATED_BENCHMARK(BM_AlignDistributeWindowVersusModel, "ratio")->Iterations(3)->Unit(benchmark::kMillisecond);

// Lets the window handle what is pending (the notices the commands queued, the posted events,
// the repaint) until the canvas has painted more than `paints` times and nothing is left queued,
// then, on an X server, waits for the server to have the flushed frame. Answers whether the
// canvas painted.
bool settle(const lumora::test::PaintCount &counter, int paints)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (counter.count > paints && NotificationQueue::defaultQueue()->pendingCount() == 0)
            break;
        if (clock.elapsed() > 5000)
            return false;
    }
    benchXSync();
    return true;
}

// In a shown window: both commands up to the repaint they cause (the notices they queued
// handled, the canvas painted, the frame flushed and, on an X server, in the server's hands),
// against the model's moves and one full repaint of the same canvas flushed the same way,
// alternately.
void BM_AlignDistributeRepaintedVersusModelAndRedraw(benchmark::State &state)
{
    ShownArranged &a = benchFixture<ShownArranged>();
    UndoManager *undo = a.controller->undoManager();
    CCDocView *canvas = a.controller->docView();
    lumora::test::PaintCount counter;
    canvas->installEventFilter(&counter);
    std::vector<double> window, reference, ratios;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (int round = 0; round < 10; ++round) {
            a.scatter();
            canvas->update();
            settle(counter, counter.count);
            int paints = counter.count;
            auto start = Clock::now();
            alignDistributeWindow(a);
            if (!settle(counter, paints)) {
                state.SkipWithError("the canvas did not repaint after the commands");
                return;
            }
            window.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            undo->removeAllActions();
            a.scatter();
            paints = counter.count;
            start = Clock::now();
            benchmark::DoNotOptimize(alignDistributeModel(a));
            canvas->repaint();
            benchXSync();
            reference.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            if (counter.count == paints) {
                state.SkipWithError("the canvas did not repaint for the reference");
                return;
            }
            ratios.push_back(window.back() / std::max(reference.back(), 1e-9));
        }
    }
    using lumora::bench::median;
    state.counters["window_ms"] = median(window) * 1000;
    state.counters["reference_ms"] = median(reference) * 1000;
    benchGate(state, "ratio", median(ratios), 1.5,
              "aligning and distributing with the repaint takes, in times the model's moves and one full redraw,");
}
LUMORA_DISPLAY_GATED_BENCHMARK(BM_AlignDistributeRepaintedVersusModelAndRedraw, "ratio")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
