// Typing in text boxes edited in place in the document window, over a page of 1,000 filled
// shapes: from the key to the painted frame of the window (goal: within 2 ms a key). A
// 5,000-line text either flows through three linked boxes side by side or fills one box; the
// key goes to a line the window shows. The editors are children of the canvas that do not
// paint their whole area, so every key repaints the canvas under the changed line: the shapes
// must not be drawn again for it. Each run types a fixed 300 keys (letters and backspaces in
// turn) and its figure is their mean: one slow first key alone does not decide it.

#include "BenchGate.h"

#include "BenchFixture.h"
#include "BenchShapesWindow.h"

#include "model/CFTTextExt.h"
#include "text/CCLayoutManager.h"
#include "text/editor/CCTextView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <string>
#include <vector>

namespace {

QString fiveThousandLines()
{
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("%1\tTitle of track number %1 from the long player\tArtist %2").arg(i + 1).arg(i % 7);
    return lines.join(QLatin1Char('\n'));
}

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
                box->SetString(CDDString(fiveThousandLines()));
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
    QApplication::processEvents();
    QApplication::sendEvent(w.typing, &backspace);
    QApplication::processEvents();
    const int paintsBefore = w.typing->paintCount();
    CCLayoutManager *layout = w.boxes.front()->layoutManager();
    const int laidOutBefore = layout ? layout->paragraphsLaidOut() : 0;
    QElapsedTimer clock;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        clock.start();
        QApplication::sendEvent(w.typing, typed ? &backspace : &letter);
        typed = !typed;
        QApplication::processEvents(); // the repaint and the flush of the window
        nanoseconds += clock.nsecsElapsed();
    }
    if (typed) {
        QApplication::sendEvent(w.typing, &backspace);
        QApplication::processEvents();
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

} // namespace
