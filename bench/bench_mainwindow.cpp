// The document window's canvas over a page of 1,000 filled shapes: a full redraw of the canvas
// (background, surface with its shadow, the page through the view engine, veil, selection,
// fold lines and margins) against the view engine's own DrawAll of the same page in the same
// run. The redraw must stay under one frame (16 ms) and within 1.3 times DrawAll.
// Figures are wall times: runs of shapes are drawn on a thread of the global pool.

#include "BenchShapesWindow.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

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
    static Window w;
    return w;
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
void BM_ViewEngineDrawAll(benchmark::State &state)
{
    Window &w = window();
    CCDocView *canvas = w.controller->docView();
    CFTCoreView *view = w.controller->ftView();
    const QRectF page = canvas->pageBounds();
    for (auto _ : state) {
        QPainter painter(&w.image);
        painter.fillRect(w.image.rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(canvas->convertToPoint(1), canvas->convertToPoint(1));
        painter.translate(-page.topLeft());
        view->DrawAll(&painter, page);
    }
}
BENCHMARK(BM_ViewEngineDrawAll)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
