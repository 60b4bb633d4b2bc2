// The import of delimited text files. A CSV of 100,000 rows and 5 columns is read, its rows
// taken as the text-file dialog hands them to the pane (a record table sharing the reader's
// text), all of them formatted into the pane's tagged text (the plain text and its tagged runs)
// and shown in a records view, up to its first drawing (the view has drawn records before, and
// is emptied as the pane empties it when it hands a long list to the runner); each iteration
// also reads the same file with QFile::readAll and a plain split at line ends and commas, and
// the counter "ratio" is the import over that baseline, the median of five iterations (the goal
// is at most 2: BM_ImportCsvToTaggedText fails above it). "first" and "worst" are the first
// iteration's and the worst one's, and the counters "read" to "draw" tell where the worst one's
// time went. The first import writes some 20 MB the process has never touched, where on a
// virtual machine that pages for its guests each fresh page costs several microseconds on its
// first use; the baseline's memory is fresh too when it runs first in its process, but not after
// other benchmarks: the median compares the two in like memory, and the first stays in sight.
// The formatting alone is BM_FormatCsvRecords (from the rows) and BM_FormatCsvRecordMaps (from
// the same records as maps, the form every other source hands over), each with its "ratio"
// against the same baseline; the start of a drag of those records out of the records view (the
// dragged box's text, data and picture) is timed in BM_TaggedTextToDocument against building the
// text (at most 3 times), and the records' drop on a text holder in BM_TaggedTextPouredIntoAHolder.
// Reading alone is measured for 1 MB and 100 MB files ("ratio" against the same baseline), and
// the text-file dialog's read on the long-work runner is watched from the main thread:
// "stall_ms" is the longest time its event loop went without turning while the worker read
// (at most 50). BM_TextFileImportToPane times the whole of the user's path, from the shown
// dialog's read to the records drawn in the pane, against the same baseline (at most 2).

#include "BenchGate.h"

#include "import/core/CATextTags.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/core/CCImportMimeTypes.h"
#include "import/text/CCDDelimitedText.h"
#include "import/text/CCDTextFileImportDialog.h"
#include "document/CADocument.h"
#include "document/CCComponentsDragData.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCImportLinks.h"
#include "model/CFTDocumentController.h"
#include "model/CFTTextExt.h"
#include "model/FTComponentClasses.h"
#include "shell/CCApplicationShell.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextStorage.h"

#include <benchmark/benchmark.h>

#include "startup/process_timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QDialog>
#include <QDrag>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

struct CsvFiles
{
    QTemporaryDir dir;
    QString rows100k, oneMB, hundredMB;

    CsvFiles()
    {
        rows100k = write(QStringLiteral("rows.csv"), 100000);
        oneMB = writeSize(QStringLiteral("1mb.csv"), 1 << 20);
        hundredMB = writeSize(QStringLiteral("100mb.csv"), 100 << 20);
    }
    static QByteArray line(int i)
    {
        return "Track " + QByteArray::number(i) + ",Artist " + QByteArray::number(i % 97) + ",\"Album, " +
               QByteArray::number(i % 13) + "\"," + QByteArray::number(i % 600) + ",Genre\n";
    }
    QString write(const QString &name, int rows)
    {
        QByteArray bytes = "Name,Artist,Album,Time,Genre\n";
        for (int i = 0; i < rows; ++i)
            bytes += line(i);
        return save(name, bytes);
    }
    QString writeSize(const QString &name, int size)
    {
        QByteArray bytes = "Name,Artist,Album,Time,Genre\n";
        for (int i = 0; bytes.size() < size; ++i)
            bytes += line(i);
        return save(name, bytes);
    }
    QString save(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

CsvFiles &files()
{
    static CsvFiles f;
    return f;
}

// The baseline: the file's bytes, as text, split at line ends and commas.
size_t plainSplit(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    size_t fields = 0;
    for (const QStringView line : QStringView(text).split(u'\n'))
        fields += size_t(line.split(u',').size());
    return fields;
}

std::unique_ptr<CCDDelimitedText> readCsv(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return std::make_unique<CCDDelimitedText>(f.readAll());
}

// The baseline's time in seconds.
double baselineSeconds(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    benchmark::DoNotOptimize(plainSplit(path));
    return clock.nsecsElapsed() / 1e9;
}

void BM_ImportCsvToTaggedText(benchmark::State &state)
{
    const QString path = files().rows100k;
    std::vector<double> ratios;
    double worst = 0;
    bool everyRecord = true;
    CCDDragTextImageView view;
    view.resize(420, 320);
    QImage drawn(view.size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The pane's view has drawn records before (its fonts are loaded), as in the program.
        CCDTaggedText some;
        some.text = QStringLiteral("1\tTrack\tArtist");
        view.setTaggedText(std::move(some), QStringLiteral("#NO\t#AF"), QStringLiteral("\n"));
        view.render(&drawn);
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(plainSplit(path));
        const double baseline = clock.nsecsElapsed() / 1e9;

        clock.restart();
        const std::unique_ptr<CCDDelimitedText> reader = readCsv(path);
        const qint64 read = clock.nsecsElapsed();
        // The rows as the text-file dialog hands them to the pane.
        const CCDRecordTable rows = reader->recordTable();
        const qint64 listed = clock.nsecsElapsed();
        // The pane empties the view as it hands a long list to the runner for formatting.
        view.setTaggedText(CCDTaggedText(), QStringLiteral("#NO\t#AF"), QStringLiteral("\n"));
        const qint64 emptied = clock.nsecsElapsed();
        std::optional<CCDCatalogMediaView::TaggedText> text =
            CCDCatalogMediaView::formatTaggedText(rows, QStringLiteral("#NO\t#AF"), QStringLiteral("\n"));
        const qint64 formatted = clock.nsecsElapsed();
        // The view takes the text and draws the records in sight.
        view.setTaggedText(std::move(*text), QStringLiteral("#NO\t#AF"), QStringLiteral("\n"));
        const qint64 taken = clock.nsecsElapsed();
        view.render(&drawn);
        const double import = clock.nsecsElapsed() / 1e9;
        everyRecord = everyRecord && rows.rowCount() == 100000 && view.taggedLineCount() == rows.rowCount()
            && view.verticalScrollBar()->maximum() > 0;
        state.SetIterationTime(import);
        state.counters["records"] = double(rows.rowCount());
        ratios.push_back(import / baseline);
        if (ratios.size() == 1)
            state.counters["first"] = ratios.front();
        if (import / baseline < worst)
            continue;
        // Where the worst iteration's time went, in times the baseline.
        worst = import / baseline;
        state.counters["read"] = read / 1e9 / baseline;
        state.counters["rows"] = (listed - read) / 1e9 / baseline;
        state.counters["format"] = (formatted - emptied) / 1e9 / baseline;
        state.counters["view"] = (taken - formatted + emptied - listed) / 1e9 / baseline;
        state.counters["draw"] = (import - taken / 1e9) / baseline;
    }
    const double median = lumora::bench::median(ratios);
    state.counters["ratio"] = median;
    state.counters["worst"] = worst;
    if (!everyRecord) {
        state.SkipWithError("the records view does not hold every record");
    } else {
        benchGate(state, "ratio", median, 2.0, "showing the records takes, in times reading and splitting the file,",
                  "; worst run " + std::to_string(worst) + ": read " + std::to_string(state.counters["read"]) + ", rows "
                      + std::to_string(state.counters["rows"]) + ", format " + std::to_string(state.counters["format"])
                      + ", view " + std::to_string(state.counters["view"]) + ", first drawing "
                      + std::to_string(state.counters["draw"]));
    }
}
LUMORA_GATED_BENCHMARK(BM_ImportCsvToTaggedText, "ratio")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Formats `records` into tagged text as the pane does, per iteration; "ratio" is the worst
// time over reading and splitting the file.
template<typename Records>
void timeFormatting(benchmark::State &state, const Records &records)
{
    double worst = 0;
    for (auto _ : state) {
        const double baseline = baselineSeconds(files().rows100k);
        QElapsedTimer clock;
        clock.start();
        const std::optional<CCDCatalogMediaView::TaggedText> text =
            CCDCatalogMediaView::formatTaggedText(records, QStringLiteral("#NO\t#AF"), QStringLiteral("\n"));
        benchmark::DoNotOptimize(text->runs.size());
        const double made = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(made);
        worst = std::max(worst, made / baseline);
    }
    state.counters["ratio"] = worst;
}

// The formatting alone: all rows of the same file into tagged text, as the pane formats a data
// file.
void BM_FormatCsvRecords(benchmark::State &state)
{
    const std::unique_ptr<CCDDelimitedText> reader = readCsv(files().rows100k);
    timeFormatting(state, reader->recordTable());
}
BENCHMARK(BM_FormatCsvRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The same records as maps (names first, then a map per row, as every other source hands its
// records over), formatted into the same tagged text.
void BM_FormatCsvRecordMaps(benchmark::State &state)
{
    const std::unique_ptr<CCDDelimitedText> reader = readCsv(files().rows100k);
    timeFormatting(state, reader->recordTable().toList());
}
BENCHMARK(BM_FormatCsvRecordMaps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The records formatted into tagged text and shown in `view`: answers the formatting's seconds.
double showRecords(CCDDragTextImageView &view, const CCDRecordTable &records, const QString &format,
                   const QString &delimiter)
{
    QElapsedTimer clock;
    clock.start();
    std::optional<CCDCatalogMediaView::TaggedText> text = CCDCatalogMediaView::formatTaggedText(records, format, delimiter);
    const double built = clock.nsecsElapsed() / 1e9;
    view.setTaggedText(std::move(*text), format, delimiter);
    return built;
}

// Turns the event loop until the rest of `text` has come: answers the seconds that took, and
// keeps the longest turn in `longestMs`.
double letTheRestCome(CCTextStorage *text, double *longestMs)
{
    QElapsedTimer clock;
    clock.start();
    while (text && text->hasTextToCome()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        *longestMs = std::max(*longestMs, turn.nsecsElapsed() / 1e6);
    }
    return clock.nsecsElapsed() / 1e9;
}

// A drag of the records view showing the same file's records, as a press and move starts it (the
// drag with its picture: the box's first lines in the drag's font, their columns as wide as the
// whole text makes them; the box and its data are made when asked), against building the tagged
// text from the same records in the same iteration: "ratio" is the median of the iterations' own
// ratios (goal: at most 3). The view already shows the records when the user presses (setting
// them is not timed). "drop" is the drop's share that follows in the same iteration: the box
// made as a canvas of the program takes it and laid out as far as it shows (seconds), and
// "drop_ratio" its median against the same text, with the same goal. The rest of the text then
// comes into the box while the event loop turns: "fill_s" is how long until the box holds all
// of it, and "fill_stall_ms" the longest turn of the loop meanwhile, the longest the window
// would not answer (at most 100, the tenth of a second past which a user sees a wait: the turns
// that add a part take some 10 ms, but the few in which the document's text outgrows its buffer
// wait for the allocator to copy it into fresh memory, up to 80 ms here). "data_s" is
// the box's document data written as another program would ask for it, once (the first
// iteration), and "data_mb" its size.
void BM_TaggedTextToDocument(benchmark::State &state)
{
    FTRegisterComponentClasses();
    const std::unique_ptr<CCDDelimitedText> reader = readCsv(files().rows100k);
    const CCDRecordTable records = reader->recordTable();
    const QString format = QStringLiteral("#NO\t#AF"), delimiter = QStringLiteral("\n");
    CADocument owner(std::make_unique<CFTDocumentController>());
    CCDDragTextImageView view;
    view.resize(400, 300);
    view.setComponentWriter([&owner](CFTTextExt *component) {
        const FTComponentList list{component};
        return owner.documentDataForComponents(&list);
    });
    std::vector<double> ratios, drops, dropSeconds;
    double data = 0, dataBytes = 0, fillSeconds = 0, fillStall = 0;
    for (auto _ : state) {
        const double built = showRecords(view, records, format, delimiter);
        QElapsedTimer clock;
        clock.start();
        const std::unique_ptr<QDrag> drag(view.createDrag(QPoint(10, 10)));
        benchmark::DoNotOptimize(drag->pixmap().size());
        const double made = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(made);
        ratios.push_back(made / std::max(built, 1e-9));
        state.PauseTiming();
        clock.restart();
        const auto *dragged = qobject_cast<const CCComponentsDragData *>(drag->mimeData());
        const FTComponentList box = dragged ? dragged->makeComponents() : FTComponentList();
        auto *textBox = box.empty() ? nullptr : dynamic_cast<CFTTextExt *>(box.front());
        const CCTextRange shown = textBox ? textBox->shownCharacters() : CCTextRange();
        benchmark::DoNotOptimize(shown.length);
        drops.push_back(clock.nsecsElapsed() / 1e9 / std::max(built, 1e-9));
        dropSeconds.push_back(clock.nsecsElapsed() / 1e9);
        state.counters["drop"] = dropSeconds.back();
        // The rest of the text, while the event loop turns.
        auto *storage = textBox ? qobject_cast<CCTextStorage *>(textBox->block().shownStorage()) : nullptr;
        fillSeconds = std::max(fillSeconds, letTheRestCome(storage, &fillStall));
        if (!textBox || textBox->chainText().size() < records.rowCount())
            state.SkipWithError("the dropped box does not hold the records");
        for (CFTComponent *c : box)
            delete c;
        if (data == 0) {
            clock.restart();
            dataBytes = double(drag->mimeData()->data(CCImportMimeTypes::kComponents).size());
            data = clock.nsecsElapsed() / 1e9;
        }
        state.ResumeTiming();
    }
    state.counters["data_s"] = data;
    state.counters["data_mb"] = dataBytes / (1024 * 1024);
    state.counters["fill_s"] = fillSeconds;
    state.counters["fill_stall_ms"] = fillStall;
    if (!benchGate(state, "ratio", lumora::bench::median(ratios), 3, "the drag takes, in times building its text,"))
        return;
    if (!benchGate(state, "drop_ratio", lumora::bench::median(drops), 3, "the drop takes, in times building the text,",
                   " (the drop " + std::to_string(lumora::bench::median(dropSeconds)) + " s)"))
        return;
    benchGate(state, "fill_stall_ms", fillStall, 100, "while the rest of the text comes, the longest turn of the event loop takes (ms)",
              " (all of it in " + std::to_string(fillSeconds) + " s)");
}
LUMORA_GATED_BENCHMARK(BM_TaggedTextToDocument, "ratio", "drop_ratio", "fill_stall_ms")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same drag dropped on a text holder whose fields have a look of their own (the artist's in
// bold) and whose columns are set from the cells: the text is poured into the holder in its look,
// the lines it shows at once. "drop_ratio" is the holder taking the text and laid out as far as
// it shows, against building the same text in the same iteration (median of the iterations'
// ratios, at most 3; "drop" the drop in seconds). The rest then comes while the event loop
// turns, each part's cells measured as laid out: "fill_stall_ms" is the longest turn meanwhile
// (at most 100, as for a box of its own) and "fill_s" how long until all has come.
void BM_TaggedTextPouredIntoAHolder(benchmark::State &state)
{
    FTRegisterComponentClasses();
    const std::unique_ptr<CCDDelimitedText> reader = readCsv(files().rows100k);
    const CCDRecordTable records = reader->recordTable();
    const QString format = QStringLiteral("#NO\t#AF"), delimiter = QStringLiteral("\n");
    CCDDragTextImageView view;
    view.resize(400, 300);
    CFTTextExt holder(0, 0, 300, 400);
    {
        QTextDocument own;
        QTextCursor cursor(&own);
        QTextCharFormat number, artist;
        CCText::setTextTag(number, CCTextTagAttribute(CATextTags::textTagAttributeFromFormatSpecifier(QStringLiteral("NO"))));
        CCText::setTextTag(artist, CCTextTagAttribute(CATextTags::textTagAttributeFromFormatSpecifier(QStringLiteral("AF"))));
        artist.setFontWeight(QFont::Bold);
        cursor.insertText(QStringLiteral("7"), number);
        cursor.insertText(QStringLiteral("\t"), QTextCharFormat());
        cursor.insertText(QStringLiteral("Artist"), artist);
        holder.SetAttributedString(own);
        holder.SetFormatString(CDDString(format));
        holder.SetDelimeterString(CDDString(delimiter));
        holder.setNeedAutoAdjustTabstops(true);
    }
    const CCTextLook look = holder.block().textLook();
    const QTextDocument emptied;
    std::vector<double> drops, dropSeconds;
    double fillSeconds = 0, fillStall = 0;
    for (auto _ : state) {
        const double built = showRecords(view, records, format, delimiter);
        QElapsedTimer clock;
        const std::unique_ptr<QMimeData> data(view.createDragData());
        const auto *dragged = qobject_cast<const CCComponentsDragData *>(data.get());
        holder.SetAttributedString(emptied);
        auto *into = qobject_cast<CCTextStorage *>(holder.block().textStorage());
        if (!dragged || !into || !dragged->canPourInto(look)) {
            state.SkipWithError("the holder cannot take the records");
            return;
        }
        clock.restart();
        dragged->pourInto(into, look, true, holder.GetSizeY());
        benchmark::DoNotOptimize(holder.shownCharacters().length);
        const double dropped = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(dropped);
        drops.push_back(dropped / std::max(built, 1e-9));
        dropSeconds.push_back(dropped);
        state.PauseTiming();
        fillSeconds = std::max(fillSeconds, letTheRestCome(into, &fillStall));
        if (holder.chainText().size() < records.rowCount())
            state.SkipWithError("the holder does not hold the records");
        holder.SetAttributedString(emptied);
        state.ResumeTiming();
    }
    state.counters["drop"] = lumora::bench::median(dropSeconds);
    state.counters["fill_s"] = fillSeconds;
    if (!benchGate(state, "drop_ratio", lumora::bench::median(drops), 3, "the drop on a holder takes, in times building the text,",
                   " (the drop " + std::to_string(lumora::bench::median(dropSeconds)) + " s)"))
        return;
    benchGate(state, "fill_stall_ms", fillStall, 100,
              "while the rest comes into the holder, the longest turn of the event loop takes (ms)",
              " (all of it in " + std::to_string(fillSeconds) + " s)");
}
LUMORA_GATED_BENCHMARK(BM_TaggedTextPouredIntoAHolder, "drop_ratio", "fill_stall_ms")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadCsv(benchmark::State &state)
{
    const QString path = state.range(0) == 1 ? files().oneMB : files().hundredMB;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(plainSplit(path));
        const double baseline = clock.nsecsElapsed() / 1e9;
        clock.restart();
        benchmark::DoNotOptimize(readCsv(path)->recordsCount());
        const double read = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(read);
        worst = std::max(worst, read / baseline);
    }
    state.counters["ratio"] = worst;
}
BENCHMARK(BM_ReadCsv)->Arg(1)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The longest gap between turns of the main thread's event loop while the worker reads.
void BM_TextFileDialogStaysResponsive(benchmark::State &state)
{
    CCApplicationShell::installLongWorkRunner();
    // The file is written before the clock starts (alone, this is the first benchmark to ask).
    const QString path = files().rows100k;
    double worst = 0;
    for (auto _ : state) {
        CCDTextFileImportDialog dialog;
        // Its window is made as it opens, before a file is chosen.
        dialog.window();
        bool loaded = false;
        QObject::connect(&dialog, &CCDTextFileImportDialog::fileLoaded, [&] { loaded = true; });
        QElapsedTimer clock;
        QTimer beat;
        qint64 last = 0, longest = 0;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        beat.start();
        dialog.loadFile(path);
        // Until the worker is done (the table is then filled on the main thread).
        const CCLongWork::Runner *runner = CCLongWork::runner();
        while (runner && !loaded)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        beat.stop();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        worst = std::max(worst, longest / 1e6);
        QCoreApplication::processEvents();
    }
    benchGate(state, "stall_ms", worst, 50, "the window went without turning, in ms,");
}
LUMORA_GATED_BENCHMARK(BM_TextFileDialogStaysResponsive, "stall_ms")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

QPushButton *buttonTitled(QWidget *window, const QString &title)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->text() == title)
            return button;
    return nullptr;
}

// The user's path: the Text File dialog shown, the file read on the long-work runner, Import All,
// until the records the dialog hands over (its first kMaxRows) are in the pane's records view and
// drawn, against reading and splitting the same file in the same iteration; "ratio" is the median
// of the iterations' own ratios (goal: at most 2). The pane keeps its dialog, as the program does.
void BM_TextFileImportToPane(benchmark::State &state)
{
    CCApplicationShell::installLongWorkRunner();
    const QString path = files().rows100k;
    CCDCatalogMediaView pane;
    pane.resize(420, 520);
    pane.show();
    auto *dialog = new CCDTextFileImportDialog;
    pane.takeImportDialog(dialog); // the pane owns it from here, as when its source is chosen
    dialog->window()->show();
    QCoreApplication::processEvents();
    bool loaded = false, imported = false;
    QObject::connect(dialog, &CCDTextFileImportDialog::fileLoaded, [&] { loaded = true; });
    QObject::connect(&pane, &CCDCatalogMediaView::importFinished, [&] { imported = true; });
    CCDDragTextImageView *records = pane.recordsView(QStringLiteral("data"));
    constexpr int kHanded = std::min(100000, CCDTextFileImportDialog::kMaxRows);
    std::vector<double> ratios;
    bool everyRecord = records != nullptr;
    for (auto _ : state) {
        if (!everyRecord)
            break;
        const double baseline = baselineSeconds(path);
        loaded = imported = false;
        QElapsedTimer clock;
        clock.start();
        dialog->loadFile(path);
        while (!loaded && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        dialog->window()->show(); // Change File leaves the dialog up; Import All hides it
        buttonTitled(dialog->window(), FTLocalizedString("Import All", "vosk"))->click();
        while ((!imported || CCLongWork::runner()->isRunning() || records->taggedLineCount() < kHanded)
               && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        records->viewport()->repaint();
        const double import = clock.nsecsElapsed() / 1e9;
        everyRecord = everyRecord && records->taggedLineCount() == kHanded;
        state.SetIterationTime(import);
        ratios.push_back(import / baseline);
    }
    if (!everyRecord)
        state.SkipWithError("the records view does not hold every record the dialog hands over");
    else
        benchGate(state, "ratio", lumora::bench::median(ratios), 2.0,
                  "the text file's records reach the pane, in times reading and splitting the file,");
}
LUMORA_GATED_BENCHMARK(BM_TextFileImportToPane, "ratio")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
