/*
 * Builds one project, stores it twice in a temporary directory and then, in every iteration, times
 * a read and a rewrite of each copy. One copy goes through the package and archive calls directly,
 * the other through a CADocument, and each pass adds its time to its own sum. Both passes save
 * over the file they read, so each iteration starts from what the one before it saved. Building
 * the project lies outside the timed loop.
 */
#include "document/CADocument.h"
#include "foundation/CDDArchive.h"
#include "foundation/FTDocumentPackage.h"
#include "model/CFTADocument.h"
#include "model/CFTBoxField.h"
#include "model/CFTDocumentController.h"
#include "model/CFTGroup.h"
#include "model/FTComponentClasses.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

// Opening and saving a project of 20 design elements through the document layer, against the
// model's own reading and writing of the same package in the same run: the document's share
// (wrapping, checks, notices) shows as the counter "ratio".

namespace {

// Every 40th component is a group of four boxes side by side, the rest are single boxes. With 200
// components an element gets groups at 0, 40, 80, 120 and 160, and 195 single boxes.
void fill(CFTDocumentController &project, int elements, int components)
{
    for (int e = 0; e < elements; ++e) {
        auto *element = new CFTADocument;
        for (int placed = 0; placed < components; ++placed) {
            if (placed % 40 == 0) {
                FTComponentList children;
                for (int i = 0; i < 4; ++i)
                    children.push_back(new CFTBoxField(i * 25, placed, 20, 10, nullptr));
                element->AddObject(new CFTGroup(children), 0, false, false);
                continue;
            }
            auto *box = new CFTBoxField(placed % 100, placed, 20, 10, nullptr);
            box->SetAngle(placed * 0.01);
            element->AddObject(box, 0, placed % 5 == 0, false);
        }
        project.AddDocument(element);
    }
}

} // namespace

static void BM_DocumentOpenSaveProject(benchmark::State &state)
{
    // Registration comes before any component is built or read back from a package.
    FTRegisterComponentClasses();
    QTemporaryDir dir;
    const QString modelPath = dir.filePath(QStringLiteral("Model.voskdoc"));
    const QString documentPath = dir.filePath(QStringLiteral("Document.voskdoc"));
    {
        auto root = std::make_unique<CFTDocumentController>();
        fill(*root, 20, int(state.range(0)));
        CADocument document(std::move(root));
        document.writeToPath(documentPath, CCDocument::SaveOperation::Save);
        // Both files are written from the same document, so the two timed passes start from the
        // same project.
        document.writeToPath(modelPath, CCDocument::SaveOperation::SaveTo);
    }
    double modelSeconds = 0, documentSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        {
            // The model alone: the package read, the project read, written and saved again.
            QVariantMap root;
            FTDocumentPackage::read(modelPath, &root);
            CFTDocumentController project;
            CDDArchive reading(false, kPackageDocument, modelPath);
            reading.Attach(root);
            project.Serialize(reading);
            // The same Serialize call works in both directions: the archive's first argument is
            // false for reading above and true for writing here.
            CDDArchive writing(true, kPackageDocument, QString());
            project.Serialize(writing);
            FTDocumentPackage::write(modelPath, writing.Dettach(), writing.packageContent());
        }
        // The inner block has closed by now, so destroying the project and the archives counts in
        // the measured time, as it does for the document below.
        modelSeconds += double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        {
            CADocument document;
            document.readFromPath(documentPath);
            document.writeToPath(documentPath, CCDocument::SaveOperation::Save);
        }
        documentSeconds += double(timer.nsecsElapsed()) / 1e9;
    }
    // This is a ratio of sums, not a mean of ratios: 2.0 s of document time over 1.6 s of model
    // time gives 1.25. It stays 0 when no model time was measured.
    state.counters["ratio"] = modelSeconds > 0 ? documentSeconds / modelSeconds : 0;
}
BENCHMARK(BM_DocumentOpenSaveProject)->Arg(200)->Unit(benchmark::kMillisecond);
