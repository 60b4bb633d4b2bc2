// The document window's canvas over a page of 1,000 filled shapes: a full redraw of the canvas
// (background, surface with its shadow, the page through the view engine, veil, selection,
// fold lines and margins) against the view engine's own DrawAll of the same page in the same
// run. The redraw must stay under one frame (16 ms) and within 1.3 times DrawAll.
// Figures are wall times: the canvas draws on a thread of the global pool.

#include "document/CADocument.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCDocView.h"
#include "document/CCFormatsCatalogs.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreView.h"
#include "model/FTComponentClasses.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <random>

namespace {

struct Window
{
    Window()
    {
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        document = std::make_unique<CADocument>();
        controller = new CCMainWindowController(document.get(), document.get());
        controller->window()->resize(1000, 800);
        controller->docView()->setDisplayModeFactor(1);
        controller->setupGeometryForDisplayCurrentPage();
        CFTCoreDoc *element = controller->ftDocument();
        const double W = controller->ftView()->getDocumentSizeX(), H = controller->ftView()->getDocumentSizeY();
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0, W - 30), y(0, H - 30), size(4, 30);
        for (int i = 0; i < 1000; ++i) {
            CFTComponent *shape = FTViewCreation::makeForTool(i % 2 ? kToolRectangle : kToolCircle, element);
            if (!shape)
                break;
            shape->SetOrigin(x(random), y(random));
            shape->SetSize(size(random), size(random));
            element->AddObject(shape, 0, false, false);
        }
        controller->ftView()->selectOnly(element->GetComponents(0, false, false).front());
        controller->setupGeometryForDisplayCurrentPage();
        image = QImage(controller->docView()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~Window()
    {
        controller->window()->close();
        document.reset();
    }
    std::unique_ptr<CADocument> document;
    CCMainWindowController *controller = nullptr;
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
