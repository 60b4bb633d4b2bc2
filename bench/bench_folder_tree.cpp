// Opening a big folder in the folder import's tree. A folder of 300 sub-folders of 100 small
// pictures each is listed in a shown Folder dialog, and its row is opened: the sub-folders are
// listed (every entry's dates and kind, and the entries of each sub-folder's sub-folders) on a
// worker while the rows come in. "stall_ms" is the longest time the main thread's event loop
// went without turning from the opening until the last row was in, the worst of the iterations
// (the goal is at most 50 ms: BM_OpenBigFolderInTheTree fails above it; listing on the main
// thread held the window 1.3 to 1.9 s). "ratio" is the time until every row was in over the
// time a bare thread takes to list the same 300 sub-folders (the median of the iterations).
// "idle_stall_ms" is the longest gap of the same loop left idle for 300 ms just before: on a
// machine busy with other work the loop waits for its turn whatever the dialog does.

#include "BenchFixture.h"
#include "BenchFolderDialog.h"
#include "BenchGate.h"
#include "BenchWait.h"

#include "import/text/CCDDirectoryItem.h"
#include "import/text/CCDFinderImportDialog.h"

#include <benchmark/benchmark.h>

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kFolders = 300;
constexpr int kPictures = 100;

struct BigTree
{
    QTemporaryDir dir;
    QString root;

    BigTree()
    {
        root = dir.filePath(QStringLiteral("big"));
        const QByteArray bytes(600, 'p');
        for (int d = 0; d < kFolders; ++d) {
            const QString folder = QStringLiteral("%1/d%2").arg(root).arg(d, 3, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            for (int p = 0; p < kPictures; ++p) {
                QFile file(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(p, 4, 10, QLatin1Char('0')));
                if (file.open(QIODevice::WriteOnly))
                    file.write(bytes);
            }
        }
    }
};

// The reference: the same 300 sub-folders listed by a bare thread, nothing shown.
double listOnAThreadSeconds(const QString &root)
{
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&root] {
        CCDListingContext context;
        CCDDirectoryItem folder(QStringLiteral("big"), root, context);
        for (int i = 0; i < folder.childCount(); ++i) {
            std::unique_ptr<CCDDirectoryItem> child = folder.makeChild(i);
            benchmark::DoNotOptimize(child);
        }
    });
    worker.join();
    return clock.nsecsElapsed() / 1e9;
}

void BM_OpenBigFolderInTheTree(benchmark::State &state)
{
    const BigTree &tree = benchFixture<BigTree>();
    double worstStall = 0, idleStall = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        CCDFinderImportDialog dialog;
        if (!benchShowFolderDialog(dialog, tree.root, state))
            return;
        QTreeWidgetItem *root = dialog.folderOutlineView()->topLevelItem(0);
        // The same loop with nothing to do: what the machine alone costs it.
        idleStall = std::max(idleStall, benchIdleStallMs());

        MainThreadGaps gaps;
        QElapsedTimer clock;
        clock.start();
        root->setExpanded(true);
        const bool all = benchWaitUntil([&] { return root->childCount() == kFolders; }, 60000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double stall = gaps.longestMs();
        state.SetIterationTime(seconds);
        if (!all) {
            state.SkipWithError("the rows did not all come in");
            return;
        }
        worstStall = std::max(worstStall, stall);
        ratios.push_back(seconds / listOnAThreadSeconds(tree.root));
        dialog.window()->hide();
        dialog.sizeWalker()->stop();
    }
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios.empty() ? 0 : ratios.at(ratios.size() / 2);
    state.counters["idle_stall_ms"] = idleStall;
    state.counters["ratio"] = ratio;
    benchGate(state, "stall_ms", worstStall, 50, "the window's longest stall while the rows came in, in ms,",
              " (idle, the loop waited up to " + benchGateNumber(idleStall) + " ms)");
}
LUMORA_GATED_BENCHMARK(BM_OpenBigFolderInTheTree, "stall_ms")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
