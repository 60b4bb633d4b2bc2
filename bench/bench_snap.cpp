// A snap pass over 100 shapes, once side by side and once each in its own level of a chain of
// 100 nested groups, in the same run: nesting must not multiply the cost (the nested pass stays
// within 3 times the flat one; each group used to ask its children twice, doubling the work
// with every level).

#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTGroup.h"
#include "model/FTSnapTable.h"
#include "model/FTViewOwner.h"

#include <benchmark/benchmark.h>

namespace {

class Owner : public FTViewOwner
{
public:
    CFTCoreDoc *ftDocument() override { return document; }
    CFTCoreDoc *document = nullptr;
};

constexpr int kShapes = 100;

// Group i holds shape i and group i + 1; the last group holds the last shape alone.
CFTComponent *nestedChain(int from)
{
    CFTComponent *shape = new CFTComponent(10 + 5 * from, 20 + 7 * from, 8, 6);
    if (from == kShapes - 1)
        return new CFTGroup(FTComponentList{shape});
    return new CFTGroup(FTComponentList{shape, nestedChain(from + 1)});
}

void snapPass(benchmark::State &state, bool nested)
{
    CFTCoreDoc doc;
    doc.SetLabelSizeX(600);
    doc.SetLabelSizeY(800);
    if (nested) {
        doc.AddObject(nestedChain(0), 0, false, false);
    } else {
        for (int i = 0; i < kShapes; ++i)
            doc.AddObject(new CFTComponent(10 + 5 * i, 20 + 7 * i, 8, 6), 0, false, false);
    }
    Owner owner;
    owner.document = &doc;
    CFTCoreView view(&owner);
    const FTSnapTables &tables = FTSnapTables::shared();
    for (auto _ : state) {
        view.FillSnapArrays();
        benchmark::DoNotOptimize(tables.xTo.count());
    }
    state.counters["lines"] = tables.xTo.count() + tables.yTo.count();
}

void BM_SnapPassFlatShapes(benchmark::State &state)
{
    snapPass(state, false);
}

void BM_SnapPassNestedGroups(benchmark::State &state)
{
    snapPass(state, true);
}

} // namespace

BENCHMARK(BM_SnapPassFlatShapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapPassNestedGroups)->Unit(benchmark::kMicrosecond);
