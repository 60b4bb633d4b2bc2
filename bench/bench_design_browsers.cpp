// The design browsers. "first_screen_ms": a collage catalog of 200 entries (copies of a shipped
// collage), shown 240 × 600, until every cell of its first screen holds its preview, from a
// warm preview cache (goal: at most 100). The collage drop: a collage of 50 components placed on
// the page (read, fitted, inserted as one undo step) against pasting the same 50 components
// (read from their document data and inserted), in the same run; "ratio" is drop over paste
// (goal: at most 2).

#include "BenchGate.h"

#include "BenchShapesWindow.h"
#include "BenchWait.h"

#include "document/CCDocument.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironment.h"
#include "mainwindow/CCObjectCommands.h"
#include "media/catalog/CADocumentCatalog.h"
#include "media/designs/CCDesignLibrary.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTFilledBasicShape.h"
#include "model/FTComponentClasses.h"
#include "platform/UndoManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

namespace {

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString &file : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(file), QDir(to).filePath(file)))
            return false;
    return true;
}

struct UserCollages
{
    QTemporaryDir dir;
    QVariantList entries;

    UserCollages()
    {
        const QString shipped = CAEnvironment::collagesPath() + QStringLiteral("/Grid_Nine.voskdoc");
        for (int i = 0; i < 200; ++i) {
            const QString name = QStringLiteral("collage%1.voskdoc").arg(i, 3, 10, QLatin1Char('0'));
            copyFolder(shipped, dir.filePath(name));
            entries << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("hint"), QString()}};
        }
    }
};

bool firstScreenShown(const CADocumentCatalog &catalog)
{
    const QRect visible(0, 0, catalog.width(), 600);
    for (int i = 0; i < catalog.imagesCount(); ++i) {
        if (!catalog.cellFrame(i).intersects(visible))
            break;
        const CADocumentCell *cell = catalog.cellAt(i / catalog.numberOfColumns(), i % catalog.numberOfColumns());
        if (!cell->isImageLoaded)
            return false;
    }
    return true;
}

void BM_CollageBrowserFirstScreen(benchmark::State &state)
{
    // The collages' pictures read as in the program (their previews are made from them).
    FTRegisterComponentClasses();
    UserCollages collages;
    {
        // Warm the preview cache once.
        CADocumentCatalog warm(CADocumentCatalog::Content::Collages);
        warm.changeBySearch(collages.entries, collages.dir.path());
        warm.loadAllPreviews();
        if (!benchWaitUntil([&] { return warm.allPreviewsSettled(); }, 600000)) {
            state.SkipWithError("the previews were not made");
            return;
        }
    }
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        CADocumentCatalog catalog(CADocumentCatalog::Content::Collages);
        catalog.changeBySearch(collages.entries, collages.dir.path());
        catalog.fitMatrixWithSize(QSizeF(240, 600), QSizeF(154, 600), false);
        catalog.resize(catalog.sizeHint().width(), catalog.sizeHint().height());
        catalog.show();
        if (!benchWaitUntil([&] { return firstScreenShown(catalog); }, 10000)) {
            state.SkipWithError("the first screen did not fill");
            return;
        }
        worst = std::max(worst, double(clock.nsecsElapsed()) / 1e6);
    }
    benchGate(state, "first_screen_ms", worst, 100, "the worst first screen took, in ms,");
}
LUMORA_GATED_BENCHMARK(BM_CollageBrowserFirstScreen, "first_screen_ms")->Unit(benchmark::kMillisecond)->Iterations(10);

// A collage of 50 shapes on one jewel-case cover.
QString writeFiftyComponentCollage(const QString &folder)
{
    auto root = std::make_unique<CFTDocumentController>();
    CADocument project(std::move(root));
    auto *element = new CFTADocument();
    project.addDesignElement(element);
    project.setCurrentDesignElementIndex(0);
    for (int i = 0; i < 50; ++i) {
        auto *shape = new CFTFilledBasicShape(10 + (i % 10) * 30, 10 + (i / 10) * 30, 25, 25, nullptr);
        shape->SetFilled(true);
        element->AddObject(shape, 0, false, false);
    }
    const QString path = QDir(folder).filePath(QStringLiteral("fifty.voskdoc"));
    project.writeToPath(path, CCDocument::SaveOperation::Autosave);
    return path;
}

void BM_CollageDropAgainstPaste(benchmark::State &state)
{
    QSettings().setValue(QStringLiteral("FTShowCollageDialogAtStartUp"), false);
    QTemporaryDir dir;
    const QString collage = writeFiftyComponentCollage(dir.path());
    BenchShapesWindow window(7, 0);
    CCMainWindowController *controller = window.controller;
    // The same 50 components as document data, for the paste.
    QByteArray data;
    {
        CADocument reread;
        reread.readFromPath(collage);
        FTComponentList list = reread.currentElement()->GetComponents(0, false, false);
        data = reread.documentDataForComponents(&list);
    }
    double drop = 0, paste = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        CCDesignLibrary::replaceCollage(controller, collage, true);
        drop += double(clock.nsecsElapsed());
        clock.restart();
        CCObjectCommands::of(controller)->makeNewObjectsWithData(data, 0, 0);
        paste += double(clock.nsecsElapsed());
        state.PauseTiming();
        controller->undoManager()->removeAllActions();
        controller->ftDocument()->GetComponentsPtr(0, false, false)->clear();
        controller->ftView()->deselectAll();
        state.ResumeTiming();
    }
    state.counters["drop_ms"] = drop / 1e6 / double(state.iterations());
    state.counters["paste_ms"] = paste / 1e6 / double(state.iterations());
    benchGate(state, "ratio", paste > 0 ? drop / paste : 0, 2, "the drop takes, in times the paste,");
    QSettings().remove(QStringLiteral("FTShowCollageDialogAtStartUp"));
}
LUMORA_GATED_BENCHMARK(BM_CollageDropAgainstPaste, "ratio")->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
