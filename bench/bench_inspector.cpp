// The inspector while 1,000 selected objects are dragged: one drag step on the canvas (the view
// engine moves every selected object) and the refresh of the shown sheet's bound controls,
// measured on the Geometry and the Fill & Shadow sheets. A step must stay under one frame
// (16 ms); so must the sheet's own refresh.

#include "inspector/AInspectorController.h"
#include "mainwindow/CCMainWindowInstall.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTFilledBasicShape.h"
#include "model/FTComponentClasses.h"
#include "document/CCFormatsCatalogs.h"
#include "shell/CCDocumentController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>

#include <memory>

namespace {

struct Dragged
{
    Dragged()
    {
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        // The document windows and their command modules, as the start-up installs them.
        CCMainWindowInstall::install();
        documents = std::make_unique<CCDocumentController>();
        CADocument *document = documents->openUntitledDocument();
        controller = dynamic_cast<CCMainWindowController *>(document->windowController());
        controller->window()->resize(1000, 800);
        controller->docView()->setDisplayModeFactor(1);
        QApplication::setActiveWindow(controller->window());
        controller->setupGeometryForDisplayCurrentPage();
        CFTCoreDoc *element = controller->ftDocument();
        for (int i = 0; i < 1000; ++i) {
            auto *shape = new CFTFilledBasicShape(10 + (i % 40) * 7, 10 + (i / 40) * 7, 24, 24, nullptr);
            element->AddObject(shape, 0, false, false);
        }
        controller->ftView()->selectAll();
        AInspectorController::install();
        inspector = InspectorController::shared();
        inspector->setVisible(true);
        QCoreApplication::processEvents();
        // Press inside the topmost object: the drag moves the whole selection.
        CFTComponent *first = element->GetComponents(0, false, false).back();
        at = controller->docView()->widgetPointFromPage(
            QPointF(first->GetOriginX() + first->GetSizeX() / 2, first->GetOriginY() + first->GetSizeY() / 2));
        send(QEvent::MouseButtonPress, at);
    }
    ~Dragged()
    {
        send(QEvent::MouseButtonRelease, at);
        controller->setCloseGuard({});
        controller->window()->close();
        QCoreApplication::processEvents();
        documents.reset();
    }
    void send(QEvent::Type type, QPointF where)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, where, controller->docView()->mapToGlobal(where), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(controller->docView(), &event);
    }
    // One step of the drag, back and forth, and the turn of the event loop that follows it.
    void step()
    {
        offset = offset > 0 ? 0 : 1;
        send(QEvent::MouseMove, at + QPointF(offset * 3, offset * 2));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<CCDocumentController> documents;
    CCMainWindowController *controller = nullptr;
    InspectorController *inspector = nullptr;
    QPointF at;
    int offset = 0;
};

Dragged &dragged()
{
    // Kept to the end of the process: the application object goes before static objects.
    static Dragged *d = new Dragged;
    return *d;
}

void BM_InspectorDragStep(benchmark::State &state)
{
    Dragged &d = dragged();
    d.inspector->changeSheet(state.range(0) ? QStringLiteral("graphic") : QStringLiteral("geometry"));
    QCoreApplication::processEvents();

    for (auto _ : state)
        d.step();
    state.counters["selected"] = double(d.controller->ftView()->selection.size());
}
BENCHMARK(BM_InspectorDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sheet's part of a step alone: the engine moves the selection inside a change batch
// (not timed); closing the batch refreshes every bound control once (timed).
void BM_InspectorSheetRefresh(benchmark::State &state)
{
    Dragged &d = dragged();
    d.inspector->changeSheet(state.range(0) ? QStringLiteral("graphic") : QStringLiteral("geometry"));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        auto batch = std::make_unique<KeyValueChangeBatch>();
        d.offset = d.offset > 0 ? 0 : 1;
        d.send(QEvent::MouseMove, d.at + QPointF(d.offset * 3, d.offset * 2));
        state.ResumeTiming();
        batch.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["selected"] = double(d.controller->ftView()->selection.size());
}
BENCHMARK(BM_InspectorSheetRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
