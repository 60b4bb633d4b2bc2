#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextExtContainer.h"
#include "text/CCTextStorage.h"

#include "TextTestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPalette>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using namespace lumora::test;

namespace {

// A storage with `paragraphs` in DejaVu Sans 12.
std::unique_ptr<QTextDocument> storage(const QStringList &paragraphs)
{
    auto doc = std::make_unique<QTextDocument>();
    CCText::prepareStorage(doc.get());
    QTextCursor c(doc.get());
    const QTextCharFormat f = fontFormat(QStringLiteral("DejaVu Sans"), 12);
    c.setBlockCharFormat(f);
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            c.insertBlock(QTextBlockFormat(), f);
        c.insertText(paragraphs[i], f);
    }
    return doc;
}

struct Chain
{
    std::unique_ptr<QTextDocument> doc;
    CCLayoutManager lm;
    std::vector<std::unique_ptr<CCTextContainer>> boxes;

    Chain(const QStringList &paragraphs, int boxCount, QSizeF size) : doc(storage(paragraphs))
    {
        lm.setTextStorage(doc.get());
        for (int i = 0; i < boxCount; ++i) {
            boxes.push_back(std::make_unique<CCTextContainer>(size));
            lm.addTextContainer(boxes.back().get());
        }
    }
};

// Remembers the index the layout manager gives it.
class NumberedContainer : public CCTextContainer
{
public:
    using CCTextContainer::CCTextContainer;
    void setIndex(int i) override { index = i; }
    int index = -1;
};

} // namespace

TEST(LayoutManager, LinesFollowEachOtherInOneContainerWithDesignMetrics)
{
    Chain chain({QStringLiteral("One"), QStringLiteral("Two two"), QString()}, 1, QSizeF(200, 1000));
    const auto &lines = chain.lm.lineFragments();
    ASSERT_EQ(lines.size(), 3u);
    // DejaVu Sans 12 at 72 dpi: ascent 11.14, descent 2.83, line height rounded up to 14.
    EXPECT_EQ(lines[0].rect, QRectF(0, 0, 200, 14));
    EXPECT_EQ(lines[1].rect, QRectF(0, 14, 200, 14));
    EXPECT_EQ(lines[2].rect, QRectF(0, 28, 200, 14)); // an empty last paragraph still has a line
    EXPECT_NEAR(lines[0].baseline, 11.14, 0.01);
    EXPECT_EQ(lines[0].characters, (CCTextRange{0, 4})); // "One" and its paragraph break
    EXPECT_EQ(lines[1].characters, (CCTextRange{4, 8}));
    EXPECT_EQ(lines[2].characters, (CCTextRange{12, 0}));
    // Widths come from the font's design advances, so they are the same on every device.
    EXPECT_NEAR(lines[0].used.width(), 24.406, 0.001); // 9.44 + 7.59 + 7.38
    EXPECT_EQ(chain.lm.glyphRangeForTextContainer(chain.boxes[0].get()), (CCTextRange{0, 12}));
    EXPECT_TRUE(chain.lm.enoughContainers());
}

TEST(LayoutManager, OverflowFlagFollowsTheTextAndRedrawsOncePerChange)
{
    // Three boxes of two lines each; seven paragraphs need four boxes.
    Chain chain({"a", "b", "c", "d", "e", "f", "g"}, 3, QSizeF(100, 28));
    QSignalSpy redraws(&chain.lm, &CCLayoutManager::needsDisplay);
    EXPECT_FALSE(chain.lm.enoughContainers());
    EXPECT_EQ(redraws.size(), 1);
    EXPECT_EQ(chain.lm.glyphRangeForTextContainer(chain.boxes[2].get()), (CCTextRange{8, 4}));

    chain.lm.invalidateLayout();
    EXPECT_FALSE(chain.lm.enoughContainers());
    EXPECT_EQ(redraws.size(), 1) << "a layout without a change redraws nothing";

    QTextCursor c(chain.doc.get());
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText(); // six paragraphs fit
    EXPECT_TRUE(chain.lm.enoughContainers());
    EXPECT_EQ(redraws.size(), 2);
}

TEST(LayoutManager, ContainersAreRenumberedFromTheChangeOn)
{
    CCLayoutManager lm;
    std::vector<std::unique_ptr<NumberedContainer>> c;
    for (int i = 0; i < 4; ++i)
        c.push_back(std::make_unique<NumberedContainer>(QSizeF(100, 100)));
    for (int i = 0; i < 3; ++i)
        lm.addTextContainer(c[i].get());
    c[0]->index = 42; // only renumbered containers change
    lm.insertTextContainer(c[3].get(), 1);
    EXPECT_EQ(c[0]->index, 42);
    EXPECT_EQ(c[3]->index, 1);
    EXPECT_EQ(c[1]->index, 2);
    EXPECT_EQ(c[2]->index, 3);
    lm.removeTextContainerAtIndex(0);
    EXPECT_EQ(c[3]->index, 0);
    EXPECT_EQ(c[1]->index, 1);
    EXPECT_EQ(c[2]->index, 2);
    EXPECT_EQ(c[0]->layoutManager(), nullptr);
    // A container that is destroyed leaves its chain.
    c[1].reset();
    EXPECT_EQ(lm.textContainers().size(), 2);
    EXPECT_EQ(c[2]->index, 1);
}

TEST(LayoutManager, TypingAtTheEndLaysOutOnlyTheLastParagraphAgain)
{
    QStringList tracks;
    for (int i = 0; i < 50; ++i)
        tracks << QStringLiteral("%1\tTrack number %1\t3:%2").arg(i + 1).arg(10 + i);
    Chain chain(tracks, 3, QSizeF(300, 300));
    const auto before = chain.lm.lineFragments();
    QTextCursor c(chain.doc.get());
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("x"));
    const auto after = chain.lm.lineFragments();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i + 1 < after.size(); ++i) {
        EXPECT_EQ(after[i].rect, before[i].rect);
        EXPECT_EQ(after[i].characters, before[i].characters);
    }
    EXPECT_GT(after.back().used.width(), before.back().used.width());

    // Typing at the start moves everything after it, across the containers.
    QTextCursor start(chain.doc.get());
    start.insertText(QStringLiteral("Very long inserted words that wrap the first line "));
    const auto &moved = chain.lm.lineFragments();
    EXPECT_GT(moved.size(), after.size());
    EXPECT_EQ(moved.back().characters.end(), CCText::length(chain.doc.get()));
}

TEST(LayoutManager, ParagraphSpacingAfterDoesNotNarrowTheLineButAddsToItsHeight)
{
    // A container that narrows lines reaching below y = 20.
    class Stepped : public CCTextContainer
    {
    public:
        using CCTextContainer::CCTextContainer;
        QRectF lineFragmentRectForProposedRect(const QRectF &p, QRectF *rem) const override
        {
            QRectF r = CCTextContainer::lineFragmentRectForProposedRect(p, rem);
            if (!r.isEmpty() && r.bottom() > 20)
                r.setWidth(50);
            return r;
        }
    };
    auto doc = storage({QStringLiteral("Spaced"), QStringLiteral("Next")});
    QTextBlockFormat spaced;
    spaced.setBottomMargin(12);
    QTextCursor(doc->begin()).setBlockFormat(spaced);
    CCLayoutManager lm;
    lm.setTextStorage(doc.get());
    Stepped box(QSizeF(200, 200));
    lm.addTextContainer(&box);
    const auto &lines = lm.lineFragments();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rect, QRectF(0, 0, 200, 26)); // as wide as without the spacing, 14 + 12 high
    EXPECT_EQ(lines[0].used.height(), 26);
    EXPECT_EQ(lines[1].rect, QRectF(0, 26, 50, 14));
}

TEST(LayoutManager, HighlightedFieldIsPaintedPerLineFragment)
{
    auto doc = storage({QString()});
    QTextCursor c(doc.get());
    QTextCharFormat f = fontFormat(QStringLiteral("DejaVu Sans"), 12);
    QTextCharFormat tagged = f;
    CCText::setTextTag(tagged, CCTextTagAttribute(6));
    c.insertText(QStringLiteral("ab "), f);
    c.insertText(QStringLiteral("Long title that wraps"), tagged);
    c.insertText(QStringLiteral(" cd "), f);
    c.insertText(QStringLiteral("Again"), tagged);
    CCLayoutManager lm;
    lm.setTextStorage(doc.get());
    CCTextContainer box(QSizeF(90, 1000));
    lm.addTextContainer(&box);
    QSignalSpy redraws(&lm, &CCLayoutManager::needsDisplay);
    lm.setHighlightedDataField(6);
    lm.setHighlightedDataField(6);
    EXPECT_EQ(redraws.size(), 1);

    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    lm.drawGlyphsForGlyphRange(&p, {0, CCText::length(doc.get())}, &box, QPointF(0, 0));
    p.end();
    const QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);
    // Each line's highlight covers only the field's glyphs on that line.
    int linesWithHighlight = 0;
    for (const CCLineFragment &line : lm.lineFragments()) {
        bool any = false;
        for (int x = 0; x < 90 && !any; ++x)
            any = image.pixelColor(x, int(line.rect.bottom()) - 1) == highlight;
        linesWithHighlight += any;
    }
    EXPECT_GE(linesWithHighlight, 3);
    // "ab " before the field stays white at the bottom of the first line.
    EXPECT_NE(image.pixelColor(2, 13), highlight);
}

TEST(LayoutManager, AnEditInTheMiddleTakesOverTheParagraphsAfterItOnceTheyStartWhereTheyDid)
{
    QStringList tracks;
    for (int i = 0; i < 60; ++i)
        tracks << QStringLiteral("%1\tTrack number %1\t3:%2").arg(i + 1).arg(10 + i);
    Chain chain(tracks, 3, QSizeF(300, 300));
    const std::vector<CCLineFragment> before = chain.lm.lineFragments();
    const int work = chain.lm.paragraphsLaidOut();

    // A character that does not change the line count: only its own paragraph is laid out.
    QTextCursor c(chain.doc->findBlockByNumber(20));
    c.insertText(QStringLiteral("x"));
    const std::vector<CCLineFragment> after = chain.lm.lineFragments();
    EXPECT_EQ(chain.lm.paragraphsLaidOut() - work, 1);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].rect, before[i].rect);
        const int shift = before[i].characters.location > chain.doc->findBlockByNumber(20).position() ? 1 : 0;
        EXPECT_EQ(after[i].characters.location, before[i].characters.location + shift) << i;
        EXPECT_EQ(after[i].block, before[i].block);
    }

    // A new paragraph moves everything after it down: each one is laid out again, and the result
    // is what a fresh layout gives.
    c.insertBlock();
    const std::vector<CCLineFragment> moved = chain.lm.lineFragments();
    Chain fresh(QStringList(), 3, QSizeF(300, 300));
    fresh.lm.setTextStorage(chain.doc.get());
    const auto &expected = fresh.lm.lineFragments();
    ASSERT_EQ(moved.size(), expected.size());
    for (size_t i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(moved[i].rect, expected[i].rect);
        EXPECT_EQ(moved[i].characters, expected[i].characters);
        EXPECT_EQ(moved[i].block, expected[i].block);
    }

    // Joining two paragraphs: the tail is taken over again with fewer paragraphs before it.
    const int beforeJoin = chain.lm.paragraphsLaidOut();
    QTextCursor join(chain.doc->findBlockByNumber(30));
    join.deletePreviousChar();
    const std::vector<CCLineFragment> joined = chain.lm.lineFragments();
    EXPECT_LT(chain.lm.paragraphsLaidOut() - beforeJoin, 30);
    fresh.lm.invalidateLayout();
    const auto &expectedJoin = fresh.lm.lineFragments();
    ASSERT_EQ(joined.size(), expectedJoin.size());
    for (size_t i = 0; i < joined.size(); ++i) {
        EXPECT_EQ(joined[i].rect, expectedJoin[i].rect) << i;
        EXPECT_EQ(joined[i].characters, expectedJoin[i].characters) << i;
        EXPECT_EQ(joined[i].block, expectedJoin[i].block) << i;
    }
}

// A container that holds the last reference to its storage may leave the chain: the layout
// manager, which that storage owns, must not be destroyed while it is still removing it.
TEST(LayoutManagerLifetime, RemovingTheContainerThatKeepsTheStorageAlive)
{
    QSharedPointer<CCTextStorage> held;
    auto container = std::make_unique<CCTextExtContainer>(QSizeF(100, 100));
    container->setStorageKeeper([&held](QTextDocument *storage) {
        held = storage ? CCTextStorage::sharedStorage(storage) : QSharedPointer<CCTextStorage>();
    });
    {
        const QSharedPointer<CCTextStorage> storage = CCTextStorage::create();
        storage->setPlainText(QStringLiteral("Track 1"));
        storage->layoutManager()->insertTextContainer(container.get(), 0);
    }
    ASSERT_TRUE(held);
    QPointer<QTextDocument> watch(held.data());
    CCLayoutManager *lm = held->layoutManager();
    lm->removeTextContainerAtIndex(0);
    EXPECT_EQ(container->layoutManager(), nullptr);
    EXPECT_TRUE(watch.isNull()) << "the storage goes once its last holder lets go";
}

// A paragraph far longer than its boxes show (a long text pasted without a line break) shows
// the same lines as a paragraph of only its beginning, and showing them does not cost shaping
// the whole paragraph. Where the lines go on past the part shaped first, they go on as one
// paragraph does, to its end.
TEST(LayoutManager, AVeryLongParagraphShowsTheLinesOfItsBeginningWithoutShapingItAll)
{
    struct Case
    {
        const char *name;
        QString word;
    };
    for (const Case &c : {Case{"words", QStringLiteral("summer tape track ")},
                          Case{"right to left", QStringLiteral("مرحبا بالعالم ")},
                          Case{"no spaces", QStringLiteral("夏天的音乐日本語のテキスト")},
                          Case{"one long word", QStringLiteral("supercalifragilistic")}}) {
        SCOPED_TRACE(c.name);
        QString paragraph;
        while (paragraph.size() < 100000)
            paragraph += c.word;
        const QString beginning = paragraph.left(20000);
        ASSERT_LT(beginning.size(), CCLayoutManager::kLongParagraph);

        // Two small boxes: both texts run past them.
        Chain whole({paragraph}, 2, QSizeF(200, 300));
        Chain begun({beginning}, 2, QSizeF(200, 300));
        const std::vector<CCLineFragment> &lines = whole.lm.lineFragments();
        const std::vector<CCLineFragment> &expected = begun.lm.lineFragments();
        ASSERT_GT(lines.size(), 10u);
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].characters, expected[i].characters) << i;
            EXPECT_EQ(lines[i].rect, expected[i].rect) << i;
        }
        EXPECT_FALSE(whole.lm.enoughContainers());
        EXPECT_LT(whole.lm.charactersShaped(), 20000);

        // One box tall enough for all of it: every character is laid out, line after line, and
        // the lines of the beginning are those of the beginning alone.
        Chain tall({paragraph}, 1, QSizeF(300, 200000));
        Chain tallBegun({beginning}, 1, QSizeF(300, 200000));
        const std::vector<CCLineFragment> &all = tall.lm.lineFragments();
        ASSERT_FALSE(all.empty());
        EXPECT_TRUE(tall.lm.enoughContainers());
        EXPECT_EQ(all.front().characters.location, 0);
        for (size_t i = 1; i < all.size(); ++i)
            ASSERT_EQ(all[i].characters.location, all[i - 1].characters.end()) << i;
        EXPECT_EQ(all.back().characters.end(), paragraph.size());
        const std::vector<CCLineFragment> &allBegun = tallBegun.lm.lineFragments();
        for (size_t i = 0; i + 1 < allBegun.size(); ++i)
            EXPECT_EQ(all[i].characters, allBegun[i].characters) << i;
    }
}
