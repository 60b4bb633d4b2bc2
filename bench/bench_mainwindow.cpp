// The document window's canvas over a page of 1,000 filled shapes: a full redraw of the canvas
// (background, surface with its shadow, the page through the view engine, veil, selection,
// fold lines and margins) against the view engine's own DrawAll of the same page in the same
// run. The redraw must stay under one frame (16 ms) and within 1.1 times DrawAll: the canvas's
// own layers may add a tenth to the page. BM_CanvasFullRedrawVersusDrawAll times both
// alternately and fails above that.
// Figures are wall times: runs of shapes are drawn on a thread of the global pool.

#include "BenchGate.h"

#include "BenchFixture.h"
#include "BenchShapesWindow.h"

#include <benchmark/benchmark.h>

#include "startup/process_timing.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Window : BenchShapesWindow
{
    Window() : BenchShapesWindow(7)
    {
        CFTCoreDoc *element = controller->ftDocument();
        controller->ftView()->selectOnly(element->GetComponents(0, false, false).front());
        controller->setupGeometryForDisplayCurrentPage();
        image = QImage(controller->docView()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    QImage image;
};

Window &window()
{
    return benchFixture<Window>();
}

// The whole paint event of the canvas, as the window system asks for it (runs of shapes are
// drawn on a pool thread, so wall time is what counts).
void BM_CanvasFullRedraw(benchmark::State &state)
{
    Window &w = window();
    CCDocView *canvas = w.controller->docView();
    for (auto _ : state)
        canvas->render(&w.image);
    state.counters["objects"] = double(w.controller->ftDocument()->GetComponents(0, false, false).size());
}
BENCHMARK(BM_CanvasFullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();


// The view engine's own drawing of the same page (with the canvas's draw runner installed).
void drawAll(Window &w)
{
    CCDocView *canvas = w.controller->docView();
    CFTCoreView *view = w.controller->ftView();
    const QRectF page = canvas->pageBounds();
    QPainter painter(&w.image);
    painter.fillRect(w.image.rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(canvas->convertToPoint(1), canvas->convertToPoint(1));
    painter.translate(-page.topLeft());
    view->DrawAll(&painter, page);
}

void BM_ViewEngineDrawAll(benchmark::State &state)
{
    Window &w = window();
    for (auto _ : state)
        drawAll(w);
}
BENCHMARK(BM_ViewEngineDrawAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in turn, each iteration one of each: the median of the iterations' ratios is the figure
// (goal 1.1). On a shared machine the speed of both changes by phases of a tenth of a second or
// so (frames of 3.3 ms and of 5 ms by turns): the two sides of an iteration, drawn within a few
// milliseconds, see the same phase, where the medians of each side taken apart could come from
// different ones (1.23 against a median of 1.06 for the iterations' own ratios).
void BM_CanvasFullRedrawVersusDrawAll(benchmark::State &state)
{
    Window &w = window();
    CCDocView *canvas = w.controller->docView();
    std::vector<double> redraw, page, ratios;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        canvas->render(&w.image);
        redraw.push_back(double(clock.nsecsElapsed()));
        clock.start();
        drawAll(w);
        page.push_back(double(clock.nsecsElapsed()));
        ratios.push_back(redraw.back() / std::max(page.back(), 1.0));
    }
    using lumora::bench::median;
    const double ratio = median(ratios);
    state.counters["redraw_ms"] = median(redraw) / 1e6;
    state.counters["drawall_ms"] = median(page) / 1e6;
    benchGate(state, "ratio", ratio, 1.1, "the canvas redraw takes, in times DrawAll,");
}
LUMORA_GATED_BENCHMARK(BM_CanvasFullRedrawVersusDrawAll, "ratio")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

} // namespace
