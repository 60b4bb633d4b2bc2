#include "document/CADocument.h"
#include "document/CComponent.h"
#include "model/CFTBoxField.h"
#include "model/CFTADocument.h"
#include "model/FTComponentClasses.h"
#include "platform/UndoManager.h"
#include "widgets/IArrayController.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

// One write of "hasShadow" to 1,000 selected wrappers through the selection controller, with
// its Undo, against a bare loop of the same model setters and undo registrations in the same
// run: the wrappers' share (reading the old value, conversions, notices, naming) shows as the
// counter "ratio".
static void BM_WrapperWriteToSelection(benchmark::State &state)
{
    FTRegisterComponentClasses();
    CCInstallDocumentLinks();
    CADocument document;
    UndoManager *undo = document.undoManager();
    QList<KeyValueObject *> wrappers;
    std::vector<CFTComponent *> boxes;
    for (int i = 0; i < state.range(0); ++i) {
        auto *box = new CFTBoxField(i % 100 * 3, i / 100 * 3, 2, 2, nullptr);
        document.ftDocument()->AddObject(box, 0, false, false);
        boxes.push_back(box);
        wrappers << CComponent::componentWithFTComponent(box, &document);
    }
    IArrayController controller;
    controller.setUndoManager(undo);
    controller.setContentAndSelection(wrappers);
    const QString path = QStringLiteral("selectedObjects.hasShadow");

    double wrapperSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        controller.setValueForKeyPath(true, path);
        undo->undo();
        wrapperSeconds += double(timer.nsecsElapsed()) / 1e9;

        timer.restart();
        undo->beginUndoGrouping();
        for (CFTComponent *box : boxes) {
            box->SetHasShadow(true);
            undo->registerUndo(box, [box] { box->SetHasShadow(false); });
        }
        undo->endUndoGrouping();
        undo->undo();
        bareSeconds += double(timer.nsecsElapsed()) / 1e9;
    }
    state.counters["ratio"] = bareSeconds > 0 ? wrapperSeconds / bareSeconds : 0;
}
BENCHMARK(BM_WrapperWriteToSelection)->Arg(1000)->Unit(benchmark::kMillisecond);
