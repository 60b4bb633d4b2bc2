#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextTabStops.h"

#include "TextTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>

using namespace lumora::test;

namespace {

std::unique_ptr<QTextDocument> table(const QString &text, const QTextBlockFormat &style = QTextBlockFormat())
{
    auto doc = std::make_unique<QTextDocument>();
    CCText::prepareStorage(doc.get());
    QTextCursor c(doc.get());
    c.setBlockFormat(style);
    const QTextCharFormat f = fontFormat(QStringLiteral("DejaVu Sans"), 12);
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            c.insertBlock(style, f);
        c.insertText(lines[i], f);
    }
    return doc;
}

QList<qreal> stops(const QTextDocument &doc, int block = 0)
{
    QList<qreal> out;
    for (const QTextOption::Tab &t : doc.findBlockByNumber(block).blockFormat().tabPositions())
        out.append(t.position);
    return out;
}

// Cells measure what the table says, by their text.
double pinnedWidth(const QTextDocument *s, int from, int to)
{
    static const QHash<QString, double> widths = {{"a\t", 40}, {"bb\t", 60}, {"c\t", 30}, {"d\t", 20}, {"e\t", 10}};
    return widths.value(CCText::plainText(s).mid(from, to - from), 5);
}

} // namespace

TEST(TabStops, StopsJustPastTheWidestCellOfEachColumn)
{
    auto doc = table(QStringLiteral("a\tc\tx\nbb\td\ty"));
    adjustTabstopsForString(doc.get(), pinnedWidth);
    EXPECT_EQ(stops(*doc, 0), (QList<qreal>{61, 92})); // 60 + 1, then 61 + 30 + 1
    EXPECT_EQ(stops(*doc, 1), (QList<qreal>{61, 92}));
}

TEST(TabStops, ColumnsLineUpWithRealFonts)
{
    auto doc = table(QStringLiteral("1\tShort\t3:10\n12\tA much longer title\t12:01\n3\tMid title\t0:59"));
    adjustTabstopsForString(doc.get());
    const QList<qreal> s = stops(*doc);
    ASSERT_EQ(s.size(), 2);
    CCLayoutManager lm;
    lm.setTextStorage(doc.get());
    CCTextContainer box(QSizeF(1000, 1000));
    lm.addTextContainer(&box);
    // The second and third cell of every line start at the computed stops.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int firstTab = b.text().indexOf(u'\t'), secondTab = b.text().indexOf(u'\t', firstTab + 1);
        EXPECT_DOUBLE_EQ(lm.locationForGlyphAtIndex(b.position() + firstTab + 1).x(), s[0]);
        EXPECT_DOUBLE_EQ(lm.locationForGlyphAtIndex(b.position() + secondTab + 1).x(), s[1]);
    }
}

TEST(TabStops, WhatTheLastLineDecidesAndWhatStays)
{
    // No tab: the paragraph style stays as it was.
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setTabPositions({QTextOption::Tab(300, QTextOption::LeftTab)});
    auto plain = table(QStringLiteral("no tabs here"), centred);
    adjustTabstopsForString(plain.get(), pinnedWidth);
    EXPECT_EQ(plain->begin().blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(stops(*plain), (QList<qreal>{300}));

    // The last line has one tab-ended cell: one stop.
    auto shortLast = table(QStringLiteral("a\tc\tx\nbb\ty"));
    adjustTabstopsForString(shortLast.get(), pinnedWidth);
    EXPECT_EQ(stops(*shortLast), (QList<qreal>{61}));

    // Old stops: those before the first computed one go, one exactly at a computed place stays
    // after the new one, those beyond the last stay.
    QTextBlockFormat old;
    old.setAlignment(Qt::AlignRight);
    old.setTabPositions({QTextOption::Tab(20, QTextOption::LeftTab), QTextOption::Tab(61, QTextOption::RightTab),
                         QTextOption::Tab(70, QTextOption::LeftTab), QTextOption::Tab(200, QTextOption::LeftTab)});
    auto withOld = table(QStringLiteral("a\tc\tx\nbb\td\ty"), old);
    adjustTabstopsForString(withOld.get(), pinnedWidth);
    EXPECT_EQ(stops(*withOld), (QList<qreal>{61, 61, 92, 200}));
    EXPECT_EQ(withOld->begin().blockFormat().tabPositions()[1].type, QTextOption::RightTab);
    EXPECT_EQ(withOld->lastBlock().blockFormat().alignment(), Qt::AlignRight);

    // At most 100 columns count.
    QString wide;
    for (int i = 0; i < 120; ++i)
        wide += QStringLiteral("e\t");
    auto many = table(wide);
    adjustTabstopsForString(many.get(), pinnedWidth);
    ASSERT_EQ(stops(*many).size(), 100);
    EXPECT_EQ(stops(*many).last(), 1100);
}

TEST(TabStops, DefaultArrangementOnlyResetsTheStops)
{
    QTextBlockFormat style;
    style.setAlignment(Qt::AlignRight);
    style.setBottomMargin(5);
    style.setTabPositions({QTextOption::Tab(61, QTextOption::LeftTab)});
    auto doc = table(QStringLiteral("a\tb\nc\td"), style);
    defaultTabstopsForString(doc.get());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        EXPECT_TRUE(b.blockFormat().tabPositions().isEmpty());
        EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignRight);
        EXPECT_EQ(b.blockFormat().bottomMargin(), 5);
    }
}

// Cells measured together reach the stops they reach measured one by one, in words that kern,
// join or carry marks, in other scripts, and empty.
TEST(TabStops, CellsMeasuredTogetherReachWhereEachReachesAlone)
{
    const QStringList cells{QStringLiteral("Track 12"), QStringLiteral("AVATAR Wave"), QStringLiteral("office affine"),
                            QStringLiteral("Café crème"), QStringLiteral("e\u0301te\u0301"), QStringLiteral("東京の夜"),
                            QStringLiteral("مرحبا بالعالم"), QStringLiteral("A much longer cell than any default stop"),
                            QString(), QStringLiteral("  spaces  ")};
    for (const double size : {8.0, 12.0}) {
        auto doc = std::make_unique<QTextDocument>();
        CCText::prepareStorage(doc.get());
        QTextCursor c(doc.get());
        const QTextCharFormat f = fontFormat(QStringLiteral("DejaVu Sans"), size);
        std::vector<QStringView> views;
        std::vector<std::pair<int, int>> ranges;
        for (const QString &cell : cells) {
            if (!ranges.empty())
                c.insertBlock(QTextBlockFormat(), f);
            const int from = c.position();
            c.insertText(cell + QLatin1Char('\t'), f);
            ranges.emplace_back(from, c.position());
            views.push_back(cell);
        }
        const std::vector<qreal> together = measureTabCells(views, f.font().resolve(doc->defaultFont()));
        ASSERT_EQ(together.size(), size_t(cells.size()));
        for (size_t k = 0; k < size_t(cells.size()); ++k)
            EXPECT_NEAR(together[k], measureTabCell(doc.get(), ranges[k].first, ranges[k].second), 1e-6)
                << qPrintable(cells[int(k)]) << " at " << size;
    }
}

// Columns set again over the paragraphs' own style (a long list's first estimate, then its cells
// as laid out) leave the stops a single setting of the second columns leaves: none of the first.
TEST(TabStops, ColumnsSetAgainOverTheirStyleKeepNoEarlierStops)
{
    QTextBlockFormat style;
    style.setTabPositions({QTextOption::Tab(500, QTextOption::LeftTab)});
    const auto once = table(QStringLiteral("a\tbb\tc\nd\te\tf"), style);
    setTabstopsForColumnReach(once.get(), {56, 84}, style);
    const auto twice = table(QStringLiteral("a\tbb\tc\nd\te\tf"), style);
    setTabstopsForColumnReach(twice.get(), {112, 140, 168}, style);
    setTabstopsForColumnReach(twice.get(), {56, 84}, style);
    EXPECT_EQ(stops(*once), (QList<qreal>{57, 142, 500}));
    for (int block : {0, 1})
        EXPECT_EQ(stops(*twice, block), stops(*once, block));
}

namespace {

// A list laid out in a box `width` points wide (its lines' room that less the line padding on
// both sides), its columns fitted to the box as a fill fits them.
struct FittedList
{
    std::unique_ptr<QTextDocument> doc;
    CCLayoutManager layout;
    CCTextContainer box;

    FittedList(const QString &text, qreal width) : doc(table(text)), box(QSizeF(width, 1000))
    {
        layout.setTextStorage(doc.get());
        layout.addTextContainer(&box);
        adjustTabstopsForString(doc.get());
        fitTabstopsToWidth(doc.get(), narrowestLineRoom(&layout));
    }
    // The lines of paragraph `block`.
    QList<CCLineFragment> lines(int block)
    {
        QList<CCLineFragment> out;
        for (const CCLineFragment &f : layout.lineFragments())
            if (f.block == block)
                out << f;
        return out;
    }
    // Where character `cell` of paragraph `block`'s cells starts (the cell after `cell` tabs).
    int cellStart(int block, int cell) const
    {
        const QTextBlock b = doc->findBlockByNumber(block);
        int at = 0;
        for (int k = 0; k < cell; ++k)
            at = int(b.text().indexOf(u'\t', at)) + 1;
        return b.position() + at;
    }
};

} // namespace

// A list whose longest title would push its times past the box: the columns keep within the
// box, the long title wraps under its own start with its time on its last line, flush right
// with the other times, and the other tracks keep one line each.
TEST(TabStops, ColumnsFitTheBoxAndALongCellWrapsWithinItsColumn)
{
    FittedList list(QStringLiteral("1\tIce\t2:54\n2\tThe Last Ferry Home Tonight Again and Again\t12:05\n3\tSalt\t3:31"), 222);
    ASSERT_TRUE(list.layout.enoughContainers());
    const qreal titleX = list.layout.insertionPointX(list.cellStart(0, 1));
    const qreal timeEnd = list.layout.insertionPointX(list.doc->findBlockByNumber(0).length() - 1, true);
    EXPECT_EQ(list.lines(0).size(), 1);
    EXPECT_EQ(list.lines(2).size(), 1);
    const QList<CCLineFragment> wrapped = list.lines(1);
    ASSERT_GE(wrapped.size(), 2);
    const int time = list.cellStart(1, 2);
    EXPECT_EQ(list.layout.lineFragmentForGlyphAtIndex(time)->characters, wrapped.last().characters);
    for (int block : {0, 1, 2}) {
        const QTextBlock b = list.doc->findBlockByNumber(block);
        EXPECT_DOUBLE_EQ(list.layout.insertionPointX(list.cellStart(block, 1)), titleX);
        EXPECT_NEAR(list.layout.insertionPointX(b.position() + b.length() - 1, true), timeEnd, 0.02) << "times flush right";
        for (const CCLineFragment &f : list.lines(block))
            EXPECT_LE(f.used.right(), 222.0);
    }
    const qreal timesLeft = list.layout.insertionPointX(time);
    for (int l = 0; l < wrapped.size(); ++l) {
        if (l > 0) {
            EXPECT_DOUBLE_EQ(list.layout.insertionPointX(wrapped[l].characters.location), titleX) << "under the title's start";
        }
        if (l + 1 < wrapped.size()) {
            EXPECT_LT(wrapped[l].used.right(), timesLeft) << "the title keeps out of the times' column";
        }
    }

    // Stored and read back, the list is laid out alike.
    QString error;
    const QByteArray stored = CCTextStorageCoding::encode(*list.doc, &error);
    ASSERT_FALSE(stored.isEmpty()) << qPrintable(error);
    QTextDocument again;
    CCText::prepareStorage(&again);
    ASSERT_TRUE(CCTextStorageCoding::decode(stored, &again, &error)) << qPrintable(error);
    CCLayoutManager againLayout;
    againLayout.setTextStorage(&again);
    CCTextContainer againBox(QSizeF(222, 1000));
    againLayout.addTextContainer(&againBox);
    ASSERT_EQ(againLayout.lineFragments().size(), list.layout.lineFragments().size());
    for (size_t k = 0; k < list.layout.lineFragments().size(); ++k) {
        EXPECT_EQ(againLayout.lineFragments()[k].characters, list.layout.lineFragments()[k].characters);
        EXPECT_EQ(againLayout.lineFragments()[k].used, list.layout.lineFragments()[k].used);
    }

    // The Columns and Default arrangements set the columns as they always did: no wrapping, the
    // lines starting where the first does.
    for (auto arrange : {+[](QTextDocument *d) { adjustTabstopsForString(d); }, +[](QTextDocument *d) { defaultTabstopsForString(d); }}) {
        FittedList again(QStringLiteral("1\tIce\t2:54\n2\tThe Last Ferry Home Tonight Again and Again\t12:05"), 222);
        arrange(again.doc.get());
        for (QTextBlock b = again.doc->begin(); b.isValid(); b = b.next()) {
            EXPECT_FALSE(b.blockFormat().hasProperty(CCTextProperty::ColumnsWrapAt));
            EXPECT_EQ(b.blockFormat().leftMargin(), 0);
            EXPECT_EQ(b.blockFormat().textIndent(), 0);
        }
    }
}

// The text after the last tab is the widest (a list of numbered titles): the columns before it
// keep their places and a long title wraps under its own start. A list that fits keeps the
// columns a Columns arrangement sets.
TEST(TabStops, ALongLastCellWrapsUnderItsStartAndAFittingListStaysAsArranged)
{
    FittedList titles(QStringLiteral("1\tArrival\n2\tA title far too long for one line of this narrow box\n3\tGoodbyes"), 150);
    const qreal titleX = titles.layout.insertionPointX(titles.cellStart(0, 1));
    const QList<CCLineFragment> wrapped = titles.lines(1);
    ASSERT_GE(wrapped.size(), 2);
    EXPECT_DOUBLE_EQ(titles.layout.insertionPointX(titles.cellStart(1, 1)), titleX);
    for (int l = 1; l < wrapped.size(); ++l)
        EXPECT_DOUBLE_EQ(titles.layout.insertionPointX(wrapped[l].characters.location), titleX);
    EXPECT_EQ(titles.lines(0).size(), 1);
    EXPECT_EQ(titles.lines(2).size(), 1);

    const QString fits = QStringLiteral("1\tIce\t2:54\n2\tThe Last Ferry Home\t12:05");
    FittedList wide(fits, 1000);
    auto arranged = table(fits);
    adjustTabstopsForString(arranged.get());
    EXPECT_TRUE(CCText::sameFormat(wide.doc->begin().blockFormat(), arranged->begin().blockFormat()));
}
