// Typing in text boxes edited in place in the document window, over a page of 1,000 filled
// shapes: from the key to the painted frame of the window (goal: within 2 ms a key). A
// 5,000-line text either flows through three linked boxes side by side or fills one box; the
// key goes to a line the window shows. The editors are children of the canvas that do not
// paint their whole area, so every key repaints the canvas under the changed line: the shapes
// must not be drawn again for it. Each run types a fixed 300 keys (letters and backspaces in
// turn) and its figure is their mean: one slow first key alone does not decide it.
//
// On a display the same typing is measured against a bare Qt Widgets program (three QTextEdits
// of the boxes' size, the third holding the same 5,000-line text, typed the same way), run beside
// it: batches of keys go in turn to the one and to the other, each key timed to its painted
// frame (startup/painted_frame.h: on X, after the server answered a round trip that followed the
// flush). The gate is the median of the batches' ratios.

#include "BenchGate.h"

#include "BenchFixture.h"
#include "BenchShapesWindow.h"
#include "startup/painted_frame.h"
#include "startup/track_list_text.h"

#include "model/CFTTextExt.h"
#include "text/CCLayoutManager.h"
#include "text/editor/CCTextView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>

#include <algorithm>
#include <numeric>

#include <string>
#include <vector>

namespace {

template<int Boxes>
struct TypingWindow : BenchShapesWindow
{
    TypingWindow() : BenchShapesWindow(11)
    {
        CCTextView::install();
        CFTCoreDoc *element = controller->ftDocument();
        const double W = controller->ftView()->getDocumentSizeX(), H = controller->ftView()->getDocumentSizeY();
        const double width = (W - 40) / 3 - 10;
        for (int i = 0; i < Boxes; ++i) {
            auto *box = new CFTTextExt(20 + i * (width + 10), 20, width, H - 40);
            if (i == 0)
                box->SetString(CDDString(lumora::bench::fiveThousandLines()));
            element->AddObject(box, 0, false, false);
            if (i > 0)
                box->insertIntoChain(boxes.back(), i, nullptr);
            boxes.push_back(box);
        }
        controller->window()->show();
        controller->startTextEditing(boxes.front());
        QApplication::processEvents();
        for (CCTextView *view : controller->docView()->findChildren<CCTextView *>())
            if (view->isVisible())
                editors.push_back(view);
        // A line in the middle of what the last box shows (the disc's hole leaves few lines to
        // each box: a fixed offset could fall past the box, where the key would change no line
        // of it).
        if (!editors.empty()) {
            typing = editors.back();
            CCLayoutManager *lm = boxes.back()->layoutManager();
            const CCTextRange shown = boxes.back()->shownCharacters();
            at = lm ? int(shown.location + shown.length / 2) : 0;
            typing->setFocus();
            typing->setSelection({at, 0});
        }
        QApplication::processEvents();
    }
    std::vector<CFTTextExt *> boxes;
    std::vector<CCTextView *> editors;
    CCTextView *typing = nullptr;
    int at = 0;
};

template<int Boxes>
void keyToPaintedFrame(benchmark::State &state)
{
    TypingWindow<Boxes> &w = benchFixture<TypingWindow<Boxes>>();
    if (!w.typing || int(w.editors.size()) != Boxes) {
        state.SkipWithError("the boxes are not edited in place");
        return;
    }
    // This window's editing is the front one (another benchmark's window may have been).
    w.controller->startTextEditing(w.boxes.front());
    w.typing->setFocus();
    w.typing->setSelection({w.at, 0});
    QApplication::processEvents();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    bool typed = false;
    // The first key after the page was drawn may prepare what later keys draw from.
    QApplication::sendEvent(w.typing, &letter);
    lumora::bench::waitForPaintedFrame();
    QApplication::sendEvent(w.typing, &backspace);
    lumora::bench::waitForPaintedFrame();
    const int paintsBefore = w.typing->paintCount();
    CCLayoutManager *layout = w.boxes.front()->layoutManager();
    const int laidOutBefore = layout ? layout->paragraphsLaidOut() : 0;
    QElapsedTimer clock;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        clock.start();
        QApplication::sendEvent(w.typing, typed ? &backspace : &letter);
        typed = !typed;
        lumora::bench::waitForPaintedFrame(); // the repaint and the flush of the window
        nanoseconds += clock.nsecsElapsed();
    }
    if (typed) {
        QApplication::sendEvent(w.typing, &backspace);
        lumora::bench::waitForPaintedFrame();
    }
    const double perKeyMs = double(nanoseconds) / 1e6 / double(state.iterations());
    state.counters["editor_paints_per_key"] = double(w.typing->paintCount() - paintsBefore) / double(state.iterations());
    if (layout)
        state.counters["paragraphs_laid_out_per_key"] = double(layout->paragraphsLaidOut() - laidOutBefore) / double(state.iterations());
    state.counters["objects"] = double(w.controller->ftDocument()->GetComponents(0, false, false).size());
    benchGate(state, "key_to_frame_ms", perKeyMs, 2, "a key takes, in ms to the painted frame,");
}

void BM_WindowKeyToPaintedFrameThreeLinkedBoxes(benchmark::State &state)
{
    keyToPaintedFrame<3>(state);
}
LUMORA_GATED_BENCHMARK(BM_WindowKeyToPaintedFrameThreeLinkedBoxes, "key_to_frame_ms")->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);

void BM_WindowKeyToPaintedFrameOneBoxOf5000Lines(benchmark::State &state)
{
    keyToPaintedFrame<1>(state);
}
LUMORA_GATED_BENCHMARK(BM_WindowKeyToPaintedFrameOneBoxOf5000Lines, "key_to_frame_ms")->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);

// The bare reference program, started once and typed in on request (its protocol is in
// startup/bare_text_edits_app.cpp).
struct BareTextEdits
{
    BareTextEdits()
    {
#ifdef LUMORA_BARE_TEXT_EDITS_APP_PATH
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(LUMORA_BARE_TEXT_EDITS_APP_PATH), {});
        ready = process.waitForStarted(10000) && readLine() == "ready";
#endif
    }
    ~BareTextEdits()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.write("quit\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    BareTextEdits(const BareTextEdits &) = delete;
    BareTextEdits &operator=(const BareTextEdits &) = delete;

    QByteArray readLine()
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(30000))
                return {};
        return process.readLine().trimmed();
    }
    // Types `keys` keys; answers each one's milliseconds (empty when the program failed).
    std::vector<double> type(int keys, int *frames)
    {
        process.write(QByteArray("keys ") + QByteArray::number(keys) + '\n');
        const QList<QByteArray> words = readLine().split(' ');
        std::vector<double> ms;
        if (words.size() != 3 + keys || words[0] != "frames" || words[2] != "times")
            return ms;
        *frames += words[1].toInt();
        for (int i = 3; i < int(words.size()); ++i)
            ms.push_back(words[i].toDouble() / 1e6);
        return ms;
    }

    QProcess process;
    bool ready = false;
};

double meanOf(const std::vector<double> &v)
{
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

double quantileOf(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void BM_WindowKeyToPaintedFrameAgainstBareTextEdits(benchmark::State &state)
{
    TypingWindow<3> &w = benchFixture<TypingWindow<3>>();
    if (!w.typing || w.editors.size() != 3) {
        state.SkipWithError("the boxes are not edited in place");
        return;
    }
    BareTextEdits &bare = benchFixture<BareTextEdits>();
    if (!bare.ready) {
        state.SkipWithError("the bare reference program did not start");
        return;
    }
    w.controller->startTextEditing(w.boxes.front());
    w.typing->setFocus();
    w.typing->setSelection({w.at, 0});
    lumora::bench::waitForPaintedFrame();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // An even number of keys a batch: each batch leaves the text as it found it.
    constexpr int kKeys = 20;
    const auto typeInLumora = [&] {
        // In front, as the user sees it: raised and active on X, settled (not timed).
        if (lumora::bench::x11Connection()) {
            QWidget *window = w.controller->window();
            window->raise();
            window->activateWindow();
        }
        w.typing->setFocus();
        lumora::bench::waitForPaintedFrame();
        lumora::bench::waitForPaintedFrame();
        std::vector<double> ms;
        QElapsedTimer clock;
        for (int k = 0; k < kKeys; ++k) {
            clock.start();
            QApplication::sendEvent(w.typing, k % 2 ? &backspace : &letter);
            lumora::bench::waitForPaintedFrame();
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        return ms;
    };
    typeInLumora(); // the first keys after the page was drawn prepare what later keys draw from
    int bareFrames = 0;
    bare.type(kKeys, &bareFrames);
    bareFrames = 0;
    const int paintsBefore = w.typing->paintCount();
    std::vector<double> ratios, lumoraKeys, bareKeys;
    int pair = 0;
    for (auto _ : state) {
        // Which side goes first alternates, so neither always follows the other's frames.
        std::vector<double> mine, theirs;
        if (pair++ % 2) {
            theirs = bare.type(kKeys, &bareFrames);
            mine = typeInLumora();
        } else {
            mine = typeInLumora();
            theirs = bare.type(kKeys, &bareFrames);
        }
        if (theirs.empty()) {
            state.SkipWithError("the bare reference program stopped answering");
            return;
        }
        ratios.push_back(meanOf(mine) / meanOf(theirs));
        lumoraKeys.insert(lumoraKeys.end(), mine.begin(), mine.end());
        bareKeys.insert(bareKeys.end(), theirs.begin(), theirs.end());
    }
    const double keys = double(lumoraKeys.size());
    state.counters["lumora_key_ms"] = meanOf(lumoraKeys);
    state.counters["lumora_key_p90_ms"] = quantileOf(lumoraKeys, 0.9);
    state.counters["bare_key_ms"] = meanOf(bareKeys);
    state.counters["bare_key_p90_ms"] = quantileOf(bareKeys, 0.9);
    state.counters["lumora_paints_per_key"] = double(w.typing->paintCount() - paintsBefore) / keys;
    state.counters["bare_paints_per_key"] = double(bareFrames) / keys;
    state.counters["ratio_min"] = quantileOf(ratios, 0);
    state.counters["ratio_max"] = quantileOf(ratios, 1);
    benchGate(state, "ratio", quantileOf(ratios, 0.5), 1.3,
              "a key to its painted frame takes, against three bare QTextEdits typed the same way,");
}
// Each iteration is a pair of batches (20 keys in Lumora's window, 20 in the bare program's).
LUMORA_DISPLAY_GATED_BENCHMARK(BM_WindowKeyToPaintedFrameAgainstBareTextEdits, "ratio")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

} // namespace
