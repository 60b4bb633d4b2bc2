// Format > Align and Format > Distribute as the user chooses them: the assembled program (started
// as main() starts it, in private folders, with its inspector beside the window), File > New, 1,000
// shapes selected, then the item clicked in its shown menu and the time taken until the window
// has painted what the command changed (the notices it queued handled, the frame flushed and, on
// an X server, in the server's hands).
//
// BM_AlignDistributeThroughTheMenus times Align > Left Edges, then Distribute > Spacing Vertically,
// each from its click, against the same moves made on the model and one full repaint of the
// canvas for each, flushed alike, in the same round: "ratio" is the median of the rounds' own
// ratios (goal: at most 2.5; the program also keeps the undo step, refreshes the inspector's
// figures for the 1,000 objects and repaints the rulers and the menu bar: 2.1 to 2.3 on a machine
// that was building meanwhile). "align_ms" and "distribute_ms" are the two commands' medians.
//
// An align that finds every object already in line changes nothing and should cost next to
// nothing: "noop_ratio" times Align > Left Edges on the aligned shapes, from the click until the
// menu is gone and all it queued is handled, against the full repaint alone (goal: at most 0.5;
// "noop_ms" its median). It took 1.3 to 2 times the repaint on X: the align nudged every object
// by the last bit of its arithmetic (an undo step, the inspector and the canvas for nothing),
// and the canvas drew itself whole each time the menu took the keyboard and gave it back.

#include "BenchArrangeMoves.h"
#include "tests/common/TestSupport.h"
#include "BenchFixture.h"
#include "BenchGate.h"
#include "BenchXServer.h"

#include "app/LumoraProgram.h"
#include "document/CADocument.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"
#include "startup/process_timing.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Runs the event loop until `done` holds or `ms` have passed.
bool turnUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

bool anyMenuShown()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu *>(top) && top->isVisible())
            return true;
    return false;
}

// The program as main() starts it, in folders of its own, with one untitled document of 1,000
// selected shapes.
struct ProgramWithShapes
{
    ProgramWithShapes()
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const QString folder = home.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            saved.emplace_back(name, qgetenv(name));
            qputenv(name, folder.toLocal8Bit());
        }
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(QStringLiteral("XDG_CONFIG_HOME")));
        if (qEnvironmentVariableIsEmpty("LUMORA_RESOURCE_DIR"))
            qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_BUILD_SHARE));
        static const char *const arguments[] = {"lumora", "--no-assistant"};
        LumoraProgram::Options options = LumoraProgram::optionsFromArguments(2, arguments);
        options.checkForUpdates = false;
        LumoraProgram::prepareApplication(*qApp);
        documents = LumoraProgram::start(options);
        turnUntil([] { return false; }, 300);
        CCMainMenuBar *bar = CCMainMenuBar::shared();
        bar->validateForDisplay();
        if (QAction *fileNew = bar->itemAt({QStringLiteral("File"), QStringLiteral("New")}))
            fileNew->trigger();
        turnUntil([this] { return documents && !documents->documents().isEmpty(); });
        if (!documents || documents->documents().isEmpty())
            return;
        controller = dynamic_cast<CCMainWindowController *>(documents->documents().last()->windowController());
        if (!controller)
            return;
        turnUntil([this] {
            const QWindow *handle = controller->window()->windowHandle();
            return handle && handle->isExposed();
        });
        CFTCoreDoc *element = controller->ftDocument();
        for (int i = 0; i < 1000; ++i) {
            CFTComponent *shape = FTViewCreation::makeForTool(i % 2 ? kToolRectangle : kToolCircle, element);
            if (!shape)
                break;
            element->AddObject(shape, 0, false, false);
            shapes.push_back(shape);
        }
        scatter();
        // Edit > Select All, as the user selects them.
        bar->validateForDisplay();
        if (QAction *all = bar->itemAt({QStringLiteral("Edit"), QStringLiteral("Select All")}))
            all->trigger();
        turnUntil([] { return false; }, 300);
    }
    ~ProgramWithShapes()
    {
        if (documents) {
            CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    top->close();
            turnUntil([] { return false; }, 300);
            LumoraProgram::finish();
        }
        for (const auto &[name, value] : saved)
            qputenv(name, value);
    }
    bool ready() const { return controller && shapes.size() == 1000 && controller->ftView()->selection.size() == 1000; }
    void scatter() { scatterShapes(shapes, 5); }
    QTemporaryDir home;
    std::vector<std::pair<const char *, QByteArray>> saved;
    CCDocumentController *documents = nullptr;
    CCMainWindowController *controller = nullptr;
    FTComponentList shapes;
};

// Opens Format > `submenu` through the window's menu bar as the mouse does, then clicks `item`
// in it: answers the click's time, or a default time point when the item was not shown enabled.
std::chrono::steady_clock::time_point chooseThroughTheMenu(ProgramWithShapes &p, const QString &submenu, const QString &item)
{
    QMenuBar *menuBar = p.controller->window()->findChild<QMenuBar *>();
    QAction *format = CCMainMenuBar::shared()->itemAt({QStringLiteral("Format")});
    QAction *sub = CCMainMenuBar::shared()->itemAt({QStringLiteral("Format"), submenu});
    QAction *chosen = CCMainMenuBar::shared()->itemAt({QStringLiteral("Format"), submenu, item});
    if (!menuBar || !format || !format->menu() || !sub || !sub->menu() || !chosen)
        return {};
    menuBar->setActiveAction(format);
    if (!turnUntil([&] { return format->menu()->isVisible(); }))
        return {};
    format->menu()->setActiveAction(sub);
    QMenu *shown = sub->menu();
    if (!turnUntil([&] { return shown->isVisible() && shown->windowHandle() && shown->windowHandle()->isExposed(); }))
        return {};
    benchXSync();
    if (!chosen->isEnabled())
        return {};
    const QPoint at = shown->actionGeometry(chosen).center();
    QMouseEvent move(QEvent::MouseMove, at, shown->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(shown, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, shown->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown, &press);
    const auto start = std::chrono::steady_clock::now();
    QMouseEvent release(QEvent::MouseButtonRelease, at, shown->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(shown, &release);
    return start;
}

// Waits until the menus are gone, every notice is handled and (with `paints` set) the canvas
// has painted more than that many times; then hands the flushed frame to the server.
bool settle(const lumora::test::PaintCount &counter, int paints)
{

    if (!turnUntil([&] {
            return !anyMenuShown() && NotificationQueue::defaultQueue()->pendingCount() == 0
                   && (paints < 0 || counter.count > paints);
        }))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    benchXSync();
    return true;
}

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AlignDistributeThroughTheMenus(benchmark::State &state)
{
    ProgramWithShapes &p = benchFixture<ProgramWithShapes>();
    if (!p.ready()) {
        state.SkipWithError("the program did not open a window of 1,000 selected shapes");
        return;
    }
    CCDocView *canvas = p.controller->docView();
    UndoManager *undo = p.controller->undoManager();
    lumora::test::PaintCount counter;
    canvas->installEventFilter(&counter);
    const QString align = QStringLiteral("Align"), left = QStringLiteral("Left Edges");
    const QString distribute = QStringLiteral("Distribute"), spacing = QStringLiteral("Spacing Vertically");
    std::vector<double> aligns, distributes, noops, reference, redraws, ratios, noopRatios;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            p.scatter();
            canvas->update();
            settle(counter, counter.count);
            // Align, then distribute, each from its click to its painted frame.
            Clock::time_point start = chooseThroughTheMenu(p, align, left);
            if (start == Clock::time_point() || !settle(counter, counter.count)) {
                state.SkipWithError("Format > Align > Left Edges did not repaint the canvas");
                return;
            }
            aligns.push_back(since(start));
            start = chooseThroughTheMenu(p, distribute, spacing);
            if (start == Clock::time_point() || !settle(counter, counter.count)) {
                state.SkipWithError("Format > Distribute > Spacing Vertically did not repaint the canvas");
                return;
            }
            distributes.push_back(since(start));
            // Again Align > Left Edges: everything is in line already.
            start = chooseThroughTheMenu(p, align, left);
            if (start == Clock::time_point() || !settle(counter, -1)) {
                state.SkipWithError("Format > Align > Left Edges did not end");
                return;
            }
            noops.push_back(since(start));
            undo->removeAllActions();
            // The reference: the same moves on the model and one full repaint, flushed alike.
            p.scatter();
            start = Clock::now();
            benchmark::DoNotOptimize(alignLeftAndDistributeOnModel(p.shapes));
            canvas->repaint();
            benchXSync();
            reference.push_back(since(start));
            start = Clock::now();
            canvas->repaint();
            benchXSync();
            redraws.push_back(since(start));
            ratios.push_back((aligns.back() + distributes.back()) / std::max(reference.back() + redraws.back(), 1e-9));
            noopRatios.push_back(noops.back() / std::max(redraws.back(), 1e-9));
        }
    }
    using lumora::bench::median;
    state.counters["align_ms"] = median(aligns) * 1000;
    state.counters["distribute_ms"] = median(distributes) * 1000;
    state.counters["noop_ms"] = median(noops) * 1000;
    state.counters["redraw_ms"] = median(redraws) * 1000;
    if (!benchGate(state, "ratio", median(ratios), 2.5,
                   "aligning and distributing through the menus, to the painted frame, takes, in times the model's "
                   "moves and two full redraws,"))
        return;
    benchGate(state, "noop_ratio", median(noopRatios), 0.5,
              "an align that moves nothing, through the menu, takes, in times one full redraw,");
}
LUMORA_DISPLAY_GATED_BENCHMARK(BM_AlignDistributeThroughTheMenus, "ratio", "noop_ratio")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
