// Vertical text: laying out a 500-line track list in columns (shaping included), drawing one
// box of it again, and the layout after typing one character.

#include "text/CCTextAttributes.h"
#include "text/CCVerticalTextFrame.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

// Each line mixes Japanese text with Latin words and digits, so a column holds several scripts.
// For i = 10 the numbers are 11, 1 (10 % 9) and the time 5:20.
std::unique_ptr<QTextDocument> verticalTrackList(int lines)
{
    auto doc = std::make_unique<QTextDocument>();
    CCText::prepareStorage(doc.get());
    QTextCursor c(doc.get());
    QTextCharFormat f;
    QFont font(QStringLiteral("IPAexGothic"));
    font.setPointSizeF(9);
    f.setFont(font);
    f.setProperty(CCTextProperty::VerticalForms, true);
    c.setBlockCharFormat(f);
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            c.insertBlock(QTextBlockFormat(), f);
        c.insertText(QStringLiteral("%1、夏の録音「港の灯り」第%2番 Harbour Lights ー %3:%4").arg(i + 1).arg(i % 9).arg(3 + i % 4).arg(10 + i % 50), f);
    }
    return doc;
}

void BM_VerticalTrackListLayout(benchmark::State &state)
{
    auto doc = verticalTrackList(500);
    for (auto _ : state) {
        // Created anew in each pass, so nothing from an earlier layout is reused. The frame is 400
        // high, which bounds the columns, and 100,000 wide, which leaves 200 for each of the 500
        // lines.
        CCVerticalTextFrame layouter(doc.get());
        benchmark::DoNotOptimize(layouter.frame(QRectF(0, 0, 100000, 400)).lines.size());
    }
}
BENCHMARK(BM_VerticalTrackListLayout)->Unit(benchmark::kMillisecond);

void BM_VerticalBoxRedraw(benchmark::State &state)
{
    auto doc = verticalTrackList(500);
    CCVerticalTextFrame layouter(doc.get());
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing the image and asking the kept layouter for its frame are timed along with the
        // drawing. The painter ends with each pass, before the next fill.
        image.fill(Qt::white);
        QPainter p(&image);
        CCVerticalTextFrame::draw(&p, layouter.frame(QRectF(0, 0, 400, 400)), false);
    }
}
BENCHMARK(BM_VerticalBoxRedraw)->Unit(benchmark::kMillisecond);

// The typed characters are not taken back, so the text grows by one in each pass. The edit is at
// the end of the text, while the frame asked for starts at its beginning.
void BM_VerticalLayoutAfterTyping(benchmark::State &state)
{
    auto doc = verticalTrackList(500);
    CCVerticalTextFrame layouter(doc.get());
    layouter.frame(QRectF(0, 0, 400, 400));
    QTextCursor c(doc.get());
    c.movePosition(QTextCursor::End);
    for (auto _ : state) {
        c.insertText(QStringLiteral("x"));
        benchmark::DoNotOptimize(layouter.frame(QRectF(0, 0, 400, 400)).lines.size());
    }
}
BENCHMARK(BM_VerticalLayoutAfterTyping)->Unit(benchmark::kMillisecond);

} // namespace
