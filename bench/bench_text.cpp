// Text layout: a 500-line track list in one box, the same through ten linked boxes around two
// obstacles, and the relayout after typing one character at the end.

#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextExtContainer.h"

#include <benchmark/benchmark.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace {

// Builds the text the benchmarks below share: one block for each line, with number, title, artist
// and time set apart by tabs. The content depends on the index alone, so every run lays out the
// same text. For i = 8 the line has number 9, "Artist 1" (8 % 7) and the time 3:18 (3 + 8 % 4, 10
// + 8 % 50).
std::unique_ptr<QTextDocument> trackList(int lines)
{
    auto doc = std::make_unique<QTextDocument>();
    CCText::prepareStorage(doc.get());
    QTextCursor c(doc.get());
    QTextCharFormat f;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    f.setFont(font);
    c.setBlockCharFormat(f);
    // Copied after the font is set, so the title keeps the font and differs from the rest of its
    // line by the tag alone.
    QTextCharFormat title = f;
    CCText::setTextTag(title, CCTextTagAttribute(6));
    for (int i = 0; i < lines; ++i) {
        // A new document already holds one empty block, which takes the first line. Inserting a
        // block for it too would leave an empty line on top.
        if (i > 0)
            c.insertBlock(QTextBlockFormat(), f);
        c.insertText(QStringLiteral("%1\t").arg(i + 1), f);
        c.insertText(QStringLiteral("Title of track number %1 from the long player").arg(i + 1), title);
        c.insertText(QStringLiteral("\tArtist %1\t%2:%3").arg(i % 7).arg(3 + i % 4).arg(10 + i % 50), f);
    }
    return doc;
}

// Plays both parts a box needs: the owner that gives the page's geometry, and the source of the
// obstacles, which a box reaches through obstacleSource().
class Page : public CCTextObstacleSource, public CCTextContainerOwner
{
public:
    QList<CCWrapObstacle> obstacles;
    Page()
    {
        QPainterPath a, b;
        a.addEllipse(QRectF(150, 100, 120, 120));
        b.addRect(QRectF(-20, 300, 140, 80));
        // On the 400 by 700 page the ellipse covers x 150 to 270 and y 100 to 220. The rectangle
        // starts 20 left of the page edge and reaches x 120, between y 300 and 380.
        obstacles = {{a, textWrapInward, 1}, {b, textWrapRight, 2}};
    }
    QList<CCWrapObstacle> GetIntersectPathForRect(const QRectF &rect, double ox, double oy, double cx, double cy, double angle,
                                                  const CCTextExtContainer *, textWrap filter) const override
    {
        return CCTextObstacleQuery::filter(obstacles, rect, ox, oy, cx, cy, angle, filter);
    }
    double GetOriginX() const override { return 0; }
    double GetOriginY() const override { return 0; }
    double GetSizeX() const override { return 400; }
    double GetSizeY() const override { return 700; }
    double GetAngle() const override { return 0; }
    const CCTextObstacleSource *obstacleSource() const override { return this; }
};

void BM_TrackListInOneBox(benchmark::State &state)
{
    auto doc = trackList(500);
    CCLayoutManager lm;
    lm.setTextStorage(doc.get());
    CCTextContainer box(QSizeF(400, 1000000));
    box.setLineFragmentPadding(1);
    lm.addTextContainer(&box);
    for (auto _ : state) {
        // Drops the finished layout, so that each pass lays out all 500 lines again instead of
        // counting the lines of the pass before.
        lm.invalidateLayout();
        benchmark::DoNotOptimize(lm.numberOfLines());
    }
    state.counters["lines"] = lm.numberOfLines();
}
BENCHMARK(BM_TrackListInOneBox)->Unit(benchmark::kMillisecond);

void BM_TrackListInTenBoxesAroundTwoObstacles(benchmark::State &state)
{
    auto doc = trackList(500);
    CCLayoutManager lm;
    lm.setTextStorage(doc.get());
    Page page;
    // The manager is given plain pointers, so each box is allocated on its own: its address stays
    // the same while the vector grows.
    std::vector<std::unique_ptr<CCTextExtContainer>> boxes;
    for (int i = 0; i < 10; ++i) {
        boxes.push_back(std::make_unique<CCTextExtContainer>());
        boxes.back()->setOwner(&page);
        boxes.back()->setBounds(QRectF(0, 0, 400, 700)); // every box on the same spot of its page
        lm.addTextContainer(boxes.back().get());
    }
    for (auto _ : state) {
        lm.invalidateLayout();
        benchmark::DoNotOptimize(lm.numberOfLines());
    }
    state.counters["lines"] = lm.numberOfLines();
    state.counters["fits"] = lm.enoughContainers();
}
BENCHMARK(BM_TrackListInTenBoxesAroundTwoObstacles)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterTypingAtTheEnd(benchmark::State &state)
{
    auto doc = trackList(500);
    CCLayoutManager lm;
    lm.setTextStorage(doc.get());
    CCTextContainer box(QSizeF(400, 1000000));
    lm.addTextContainer(&box);
    // The first full layout is done here, outside the timed loop, which then measures only what a
    // keystroke costs.
    lm.ensureLayout();
    QTextCursor c(doc.get());
    bool typed = false;
    for (auto _ : state) {
        // One keystroke (typing, then taking it back) and the relayout it causes.
        c.movePosition(QTextCursor::End);
        if (typed)
            c.deletePreviousChar();
        else
            c.insertText(QStringLiteral("x"));
        // Insertions and deletions alternate, so the text is never more than one character longer
        // than at the start, however many passes run. The reported time is the mean of both.
        typed = !typed;
        benchmark::DoNotOptimize(lm.numberOfLines());
    }
}
BENCHMARK(BM_RelayoutAfterTypingAtTheEnd)->Unit(benchmark::kMicrosecond);

void BM_RelayoutAfterTypingInTheMiddle(benchmark::State &state)
{
    auto doc = trackList(500);
    CCLayoutManager lm;
    lm.setTextStorage(doc.get());
    CCTextContainer box(QSizeF(400, 1000000));
    lm.addTextContainer(&box);
    lm.ensureLayout();
    // Blocks count from 0, so this is the line numbered 251, with 249 more lines after the edit.
    // The cursor is placed once: it moves past the inserted x, which is then the character that
    // deletePreviousChar() takes back.
    QTextCursor c(doc->findBlockByNumber(250));
    c.movePosition(QTextCursor::EndOfBlock);
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            c.deletePreviousChar();
        else
            c.insertText(QStringLiteral("x"));
        typed = !typed;
        benchmark::DoNotOptimize(lm.numberOfLines());
    }
}
BENCHMARK(BM_RelayoutAfterTypingInTheMiddle)->Unit(benchmark::kMicrosecond);

} // namespace
