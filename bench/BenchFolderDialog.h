#pragma once

// The folder import's dialog as its benchmarks use it: shown at 900 × 600, a folder listed in it,
// the first showing settled.
#include "BenchWait.h"

#include "import/text/CCDFinderImportDialog.h"

#include <benchmark/benchmark.h>

#include <QDialog>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>

// Shows `dialog` and lists `folder` in it; false (the run failed with the reason) when either did
// not happen.
inline bool benchShowFolderDialog(CCDFinderImportDialog &dialog, const QString &folder, benchmark::State &state)
{
    QDialog *window = dialog.window();
    window->resize(900, 600);
    window->show();
    if (!benchWaitUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 5000)) {
        state.SkipWithError("the dialog was not shown");
        return false;
    }
    dialog.listFolder(folder);
    if (!dialog.folderOutlineView()->topLevelItem(0)) {
        state.SkipWithError("the folder was not listed");
        return false;
    }
    benchWaitUntil([] { return false; }, 50); // the first showing settles
    return true;
}

// The longest gap of the main thread's event loop left idle for 300 ms: on a machine busy with
// other work the loop waits for its turn whatever the dialog does.
inline double benchIdleStallMs()
{
    MainThreadGaps idle;
    benchWaitUntil([] { return false; }, 300);
    return idle.longestMs();
}
