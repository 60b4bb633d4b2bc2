/*
 * Times turning a document model into an in-memory dictionary tree and building the model back
 * from it. Both benchmarks build their project before the timed loop through makeProject, which
 * also registers the box class. The writing one then times write alone, while the reading one
 * calls write once and loads that same tree in each iteration.
 */
#include "foundation/CDDArchive.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTGroup.h"
#include "model/FTComponentFactory.h"

#include <benchmark/benchmark.h>

// Reading and writing a project of 20 design elements with 200 components each (a tenth of
// them in groups of four), through the archive's dictionaries.

namespace {

class BenchBox : public CFTComponent
{
public:
    BenchBox(double x = 0, double y = 0) : CFTComponent(x, y, 20, 10) {}
    // Must stay equal to the number registered in registerBox, which ties it to the factory for
    // this class.
    int getClassID() const override { return 19; }
    bool canFill() const override { return true; }
    bool canStrok() const override { return true; }
};

void registerBox()
{
    FTRegisterComponentClass(19, [](const CFTComponent *) -> CFTComponent * { return new BenchBox; });
}

// The caller owns the returned project; both benchmarks hold it in a unique_ptr.
CFTDocumentController *makeProject(int elements, int components)
{
    registerBox();
    auto *project = new CFTDocumentController;
    for (int e = 0; e < elements; ++e) {
        auto *element = new CFTADocument;
        element->addPage(2, 0, 0);
        int placed = 0;
        while (placed < components) {
            // With 200 components, groups start at placed 0, 40, 80, 120 and 160: 5 groups of 4
            // make 20 children, a tenth. The second test keeps a group from overshooting the
            // requested count.
            if (placed % 40 == 0 && placed + 4 <= components) {
                FTComponentList children;
                for (int i = 0; i < 4; ++i)
                    children.push_back(new BenchBox(i * 25, placed));
                element->AddObject(new CFTGroup(children), 0, false, false);
                placed += 4;
                continue;
            }
            auto *box = new BenchBox(placed % 100, placed);
            box->SetFilled(true);
            const CDDColor colour(0.5f, 0.25f, 1, 1);
            box->SetFillColor(&colour);
            box->SetStroked(placed % 3 == 0);
            box->SetAngle(placed * 0.01);
            element->AddObject(box, placed % 2, placed % 5 == 0, false);
            ++placed;
        }
        project->AddDocument(element);
    }
    return project;
}

QVariantMap write(CFTDocumentController &project)
{
    CDDArchive archive(true, kPackageInMemory);
    project.Serialize(archive);
    return archive.Dettach();
}

} // namespace

static void BM_ModelWriteProject(benchmark::State &state)
{
    std::unique_ptr<CFTDocumentController> project(makeProject(20, int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(write(*project));
}
BENCHMARK(BM_ModelWriteProject)->Arg(200)->Unit(benchmark::kMillisecond);

static void BM_ModelReadProject(benchmark::State &state)
{
    std::unique_ptr<CFTDocumentController> project(makeProject(20, int(state.range(0))));
    const QVariantMap root = write(*project);
    for (auto _ : state) {
        // A fresh controller each time, so its construction and destruction are timed along with
        // the reading.
        CFTDocumentController back;
        CDDArchive archive(false, kPackageInMemory);
        archive.Attach(root);
        back.Serialize(archive);
        benchmark::DoNotOptimize(back.documents.size());
    }
}
BENCHMARK(BM_ModelReadProject)->Arg(200)->Unit(benchmark::kMillisecond);
