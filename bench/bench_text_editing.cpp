// In-place editing: one keystroke in the editor of a 5,000-line text that flows through ten
// linked boxes, with the relayout it causes and the caret placed again.

#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/editor/CCTextEditView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace {

void BM_KeystrokeInLinkedBoxesOf5000Lines(benchmark::State &state)
{
    QTextDocument doc;
    CCText::prepareStorage(&doc);
    QTextCursor c(&doc);
    for (int i = 0; i < 5000; ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(QStringLiteral("%1\tTitle of track number %1 from the long player\tArtist %2").arg(i + 1).arg(i % 7));
    }
    CCLayoutManager lm;
    lm.setTextStorage(&doc);
    std::vector<std::unique_ptr<CCTextContainer>> boxes;
    for (int i = 0; i < 10; ++i) {
        boxes.push_back(std::make_unique<CCTextContainer>(QSizeF(400, 20000)));
        lm.addTextContainer(boxes.back().get());
    }
    lm.ensureLayout();
    // Typing in the middle of a line of the fifth box.
    const int at = doc.findBlockByNumber(2500).position() + 10;
    CCTextContainer *box = lm.textContainerForGlyphAtIndex(at);
    CCTextEditView view;
    view.resize(400, 20000);
    view.setTextContainer(box);
    view.setSelection({at, 0});
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    bool typed = false;
    for (auto _ : state) {
        // One keystroke (typing, then taking it back), the relayout and the caret.
        QApplication::sendEvent(&view, typed ? &backspace : &letter);
        typed = !typed;
        benchmark::DoNotOptimize(lm.numberOfLines());
        benchmark::DoNotOptimize(lm.caretRectForCharacterIndex(view.caretPosition(), box));
    }
    state.counters["lines"] = lm.numberOfLines();
    state.counters["fits"] = lm.enoughContainers();
}
BENCHMARK(BM_KeystrokeInLinkedBoxesOf5000Lines)->Unit(benchmark::kMicrosecond);

} // namespace
