// Selecting, sorting and searching a flat folder of 20,000 files in the folder import's sheet.
// The folder is listed in a shown Folder dialog; then, as a user does, its row in the tree is
// selected again, the column heads are clicked (size twice, date, kind, name), and a search is
// typed key by key and taken back, each action given to the event loop as a mouse or key event
// with a pause after it. "stall_ms" is the longest time the main thread's event loop went without
// turning over all these actions, the worst of the iterations (the goal is at most 50 ms, as for
// opening a big folder in the tree: BM_SortAndSearchAFlatFolder fails above it). "refill_ms" is
// the reference, the same 20,000 rows put into a table cell by cell as the sheet did before
// (each action then held the window that long, 200 to 270 ms). "idle_stall_ms" is the longest
// gap of the same loop left idle for 300 ms just before: on a machine busy with other work the
// loop waits for its turn whatever the dialog does.

#include "BenchFixture.h"
#include "BenchFolderDialog.h"
#include "BenchGate.h"
#include "BenchWait.h"

#include "import/text/CCDFinderImportDialog.h"
#include "import/text/CCDFolderFilesModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

constexpr int kFiles = 20000;

struct FlatFolder
{
    QTemporaryDir dir;
    QString root;

    FlatFolder()
    {
        root = dir.filePath(QStringLiteral("flat"));
        QDir().mkpath(root);
        const char *const suffixes[] = {".jpg", ".pdf", ".txt", ".png"};
        for (int i = 0; i < kFiles; ++i) {
            QFile file(QStringLiteral("%1/IMG_%2%3")
                           .arg(root)
                           .arg(i * 7 % kFiles, 5, 10, QLatin1Char('0'))
                           .arg(QLatin1String(suffixes[i % 4])));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(i % 700, 'x'));
        }
    }
};

void click(QWidget *widget, const QPoint &at)
{
    const QPointF local(at), global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void key(QWidget *widget, int code, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// The reference: the rows the sheet shows put into a table widget cell by cell.
double refillMs(const CCDFolderFilesModel *model)
{
    QTableWidget table(0, CCDFolderFilesModel::ColumnCount);
    QElapsedTimer clock;
    clock.start();
    table.setRowCount(model->rowCount());
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < CCDFolderFilesModel::ColumnCount; ++column)
            table.setItem(row, column, new QTableWidgetItem(model->index(row, column).data().toString()));
    return clock.nsecsElapsed() / 1e6;
}

void BM_SortAndSearchAFlatFolder(benchmark::State &state)
{
    const FlatFolder &flat = benchFixture<FlatFolder>();
    double worstStall = 0, idleStall = 0, refill = 0;
    for (auto _ : state) {
        CCDFinderImportDialog dialog;
        if (!benchShowFolderDialog(dialog, flat.root, state))
            return;
        QTreeWidget *tree = dialog.folderOutlineView();
        QTableView *table = dialog.filesTableView();
        if (table->model()->rowCount() != kFiles) {
            state.SkipWithError("the folder was not listed whole");
            return;
        }
        idleStall = std::max(idleStall, benchIdleStallMs());

        QHeaderView *header = table->horizontalHeader();
        const auto headAt = [header](int column) {
            return QPoint(
                header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        };
        QList<std::function<void()>> actions;
        actions << [tree] { tree->clearSelection(); }
                << [tree] { click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).center()); };
        for (int column : {3, 3, 2, 4, 1})
            actions << [header, headAt, column] { click(header->viewport(), headAt(column)); };
        QLineEdit *search = dialog.searchField();
        actions << [search] { search->setFocus(); };
        for (const QChar letter : QStringLiteral("img_1"))
            actions << [search, letter] {
                key(search, letter == QLatin1Char('_') ? int(Qt::Key_Underscore) : int(letter.toUpper().unicode()),
                    QString(letter));
            };
        for (int i = 0; i < 5; ++i)
            actions << [search] { key(search, Qt::Key_Backspace); };

        QElapsedTimer clock;
        clock.start();
        MainThreadGaps gaps;
        for (const std::function<void()> &action : actions) {
            QTimer::singleShot(0, action);
            benchWaitUntil([] { return false; }, 20);
        }
        const double stall = gaps.longestMs();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (table->model()->rowCount() != kFiles) {
            state.SkipWithError("the table did not come back to the whole folder");
            return;
        }
        worstStall = std::max(worstStall, stall);
        refill = std::max(refill, refillMs(dialog.filesModel()));
        dialog.window()->hide();
        dialog.sizeWalker()->stop();
    }
    state.counters["idle_stall_ms"] = idleStall;
    state.counters["refill_ms"] = refill;
    benchGate(state, "stall_ms", worstStall, 50,
        "the window's longest stall over selection, sorting and search, in ms,",
        " (idle, the loop waited up to " + benchGateNumber(idleStall) + " ms)");
}
LUMORA_GATED_BENCHMARK(BM_SortAndSearchAFlatFolder, "stall_ms")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
