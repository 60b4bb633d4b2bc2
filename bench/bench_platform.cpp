#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

#include <benchmark/benchmark.h>

#include <QObject>

// Posting a coalesced model notification, as the view engine does on every mouse move.
static void BM_NotificationCoalescedPost(benchmark::State &state)
{
    NotificationCenter center;
    NotificationQueue queue(&center);
    QObject owner;
    int received = 0;
    for (int i = 0; i < 20; ++i)
        center.addObserver(&owner, QStringLiteral("Observer%1").arg(i), nullptr, [&](const Notification &) { ++received; });
    const Notification n{QStringLiteral("FTSelectionOfObjectsChanged"), &owner, {}};
    for (auto _ : state)
        queue.enqueue(n, NotificationQueue::PostASAP);
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_NotificationCoalescedPost);

// Registering the inverse of one edit inside an explicit group.
static void BM_UndoRegister(benchmark::State &state)
{
    UndoManager undo;
    undo.setLevelsOfUndo(100);
    int value = 0;
    for (auto _ : state) {
        undo.beginUndoGrouping();
        undo.registerUndo(&value, [&value] { --value; });
        undo.endUndoGrouping();
        ++value;
    }
}
BENCHMARK(BM_UndoRegister);
