// In-place editing: one keystroke in the editor of a 5,000-line text that flows through ten
// linked boxes, with the relayout it causes and the caret placed again; and from the key to the
// painted frame with three linked boxes on screen.

#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/editor/CCTextEditView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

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

// A 5,000-line text through three linked boxes side by side, each with its editor view, in a
// window's scroll area that shows the top of all three. One keystroke in the third box, then
// the window is painted: the time from the key to the painted frame (goal: within 2 ms). Only
// the third box's changed line is drawn; the other boxes are not repainted.
void BM_KeyToPaintedFrameInThreeBoxesOf5000Lines(benchmark::State &state)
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
    // Each box holds about a third of the lines.
    const int lineHeight = qCeil(lm.defaultLineHeightForFont(CCText::layoutFont(doc.defaultFont())));
    const QSizeF boxSize(640, qreal(lineHeight) * 2300);
    std::vector<std::unique_ptr<CCTextContainer>> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(std::make_unique<CCTextContainer>(boxSize));
        lm.addTextContainer(boxes.back().get());
    }
    lm.ensureLayout();

    QScrollArea window;
    window.resize(1980, 800);
    auto *canvas = new QWidget;
    canvas->resize(1960, int(boxSize.height()));
    std::vector<CCTextEditView *> views;
    for (int i = 0; i < 3; ++i) {
        auto *view = new CCTextEditView(canvas);
        view->setGeometry(i * 660, 0, int(boxSize.width()), int(boxSize.height()));
        view->setTextContainer(boxes[size_t(i)].get());
        views.push_back(view);
    }
    window.setWidget(canvas);
    window.show();
    QApplication::processEvents();
    CCTextEditView *third = views.back();
    // Typing in a line of the third box that the window shows.
    const int at = lm.glyphRangeForTextContainer(boxes.back().get()).location + 200;
    third->setFocus();
    third->setSelection({at, 0});
    QApplication::processEvents();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    bool typed = false;
    const int paintsBefore = views.front()->paintCount();
    const int linesBefore = third->linesDrawn(), thirdPaintsBefore = third->paintCount();
    for (auto _ : state) {
        QApplication::sendEvent(third, typed ? &backspace : &letter);
        typed = !typed;
        QApplication::processEvents(); // the repaint and the flush of the window
    }
    const int thirdPaints = qMax(1, third->paintCount() - thirdPaintsBefore);
    state.counters["lines"] = lm.numberOfLines();
    state.counters["fits"] = lm.enoughContainers();
    state.counters["first_box_paints"] = views.front()->paintCount() - paintsBefore;
    state.counters["lines_drawn_per_paint"] = double(third->linesDrawn() - linesBefore) / thirdPaints;
}
BENCHMARK(BM_KeyToPaintedFrameInThreeBoxesOf5000Lines)->Unit(benchmark::kMicrosecond);

} // namespace
