// The canvas's mouse over a page of 1,000 shapes: one drag step of a selected shape through the
// canvas (the move event, the view engine's step with snapping against every other shape, the
// redraw request) must stay within 2 ms; rebuilding the cursor areas for 20 guides and 50
// selected shapes within 1 ms.

#include "BenchFixture.h"
#include "BenchShapesWindow.h"

#include "model/CFTLayoutGuideline.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>


namespace {

struct MouseWindow : BenchShapesWindow
{
    MouseWindow() : BenchShapesWindow(11)
    {
        const double H = controller->ftView()->getDocumentSizeY();
        for (int i = 0; i < 20; ++i)
            controller->ftView()->AddLayoutGuideline(
                new CFTLayoutGuideline(i % 2 ? kGuidelineVertical : kGuidelineHorizontal, 10 + i * (H - 20) / 20));
        controller->setShowLayoutElements(true);
        controller->window()->show();
        QApplication::processEvents();
        controller->setupGeometryForDisplayCurrentPage();
    }
    void send(QEvent::Type type, const QPointF &page, Qt::MouseButtons buttons)
    {
        CCDocView *canvas = controller->docView();
        const QPointF at = canvas->widgetPointFromPage(page);
        QMouseEvent e(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }
};

MouseWindow &mouseWindow()
{
    return benchFixture<MouseWindow>();
}

void BM_CanvasDragStepWithSnapping(benchmark::State &state)
{
    MouseWindow &w = mouseWindow();
    CFTCoreView *view = w.controller->ftView();
    CFTComponent *shape = view->GetCurrentComponents().front();
    const QRectF frame = shape->GetNSBoundRect();
    view->selectOnly(shape);
    const QPointF start = frame.center();
    w.send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        // Back and forth by a few points: every step moves the shape and snaps.
        const double dx = 3.0 + (i++ % 7) * 5;
        w.send(QEvent::MouseMove, start + QPointF(dx, dx / 2), Qt::LeftButton);
    }
    state.counters["moved"] = shape->GetNSBoundRect() != frame || view->selection.front()->GetNSBoundRect() != frame;
    w.send(QEvent::MouseButtonRelease, start, Qt::NoButton);
    w.controller->undoManager()->removeAllActions();
    shape->SetOrigin(frame.x(), frame.y());
    state.counters["objects"] = double(view->GetCurrentComponents().size());
}
BENCHMARK(BM_CanvasDragStepWithSnapping)->Unit(benchmark::kMicrosecond);

void BM_CanvasCursorAreas(benchmark::State &state)
{
    MouseWindow &w = mouseWindow();
    CFTCoreView *view = w.controller->ftView();
    view->deselectAll();
    const FTComponentList &all = view->GetCurrentComponents();
    for (size_t i = 0; i < 50 && i < all.size(); ++i)
        view->select(all[i * 7 % all.size()]);
    CCDocView *canvas = w.controller->docView();
    for (auto _ : state)
        canvas->rebuildCursorAreas();
    state.counters["areas"] = canvas->cursorAreaCount();
    state.counters["guides"] = double(view->GetLayoutGuidelines().size());
    state.counters["selected"] = double(view->selection.size());
    view->deselectAll();
}
BENCHMARK(BM_CanvasCursorAreas)->Unit(benchmark::kMicrosecond);

} // namespace
