#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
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
    const Notification n{QStringLiteral("FTSelectionOfObjectsChanged"), &owner, {}, {}};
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

// Reading a long array from a binary property list and the same from XML: both grow linearly
// with the number of items (50,000 and 200,000).
static void BM_PropertyListLongArray(benchmark::State &state)
{
    const auto format = state.range(1) ? PropertyList::Format::Binary : PropertyList::Format::Xml;
    QVariantList items;
    for (int i = 0; i < state.range(0); ++i)
        items << qint64(i);
    QByteArray bytes;
    PropertyList::write(items, format, &bytes);
    for (auto _ : state) {
        const auto result = PropertyList::read(bytes);
        benchmark::DoNotOptimize(result.ok);
        if (!result.ok)
            state.SkipWithError("the list does not read");
    }
    state.SetLabel(format == PropertyList::Format::Binary ? "binary" : "XML");
}
BENCHMARK(BM_PropertyListLongArray)->Args({50000, 1})->Args({200000, 1})->Args({200000, 0})->Unit(benchmark::kMillisecond);
