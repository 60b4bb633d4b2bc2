/*
 * Tests how a printing sheet spreads a project's designs over the labels of a paper or over plain
 * paper, and how it pages and paints them. A test fills a small project, describes the paper,
 * builds a sheet from both through the fixture, then checks the assignment map, computed
 * rectangles or pixels of a drawn page. Remembered choices and the custom bleed reach the sheet
 * through QSettings, so they are stored before the sheet is built or its bleed is assigned anew.
 * Lengths are in points, measured from the sheet's top left corner.
 */
#include "PrintingSheetTestSupport.h"
#include "PrintingTestSupport.h"

#include "printing/CCDPrintingSheet.h"

#include <QPainter>

using namespace sheettest;

namespace {

// 210 by 297 mm at 72 points an inch.
const QSizeF kA4(595.28, 841.89);

class PrintingSheetTest : public printingtest::PrintingTest
{
protected:
    void SetUp() override
    {
        printingtest::PrintingTest::SetUp();
        // startProgram() sets this variable only when it is empty; here the source tree's
        // resources replace a value from the environment too.
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        doc = emptyProject();
    }
    // A null paper goes with plain = true. The sheet gets bare pointers to the project and the
    // paper, so a test keeps both alive while it uses the sheet.
    std::unique_ptr<CCDPrintingSheet> makeSheet(const CCDPaperFormat *paper, QSizeF size, bool plain = false,
                                                int side = 0, QVariantMap settings = {})
    {
        return std::make_unique<CCDPrintingSheet>(nullptr, doc.get(), settings, paper, size, false, plain, 300, 1,
                                                  side);
    }
    // The position in the list is the label's position on the page; -1 stands for a label without
    // a design.
    static QList<int> elements(const CCDPrintingPage &page)
    {
        QList<int> out;
        for (const auto &c : page)
            out << c.designElementIndex;
        return out;
    }
    std::unique_ptr<CADocument> doc;
};

TEST_F(PrintingSheetTest, TwoDiscDesignsFillTheFirstTwoLabelsOfASixDiscSheet)
{
    // The cover between the discs is passed over without using up a label: element 2 lands on
    // label 1, and the cover itself is reported as -1, not on the paper.
    addElement(doc.get(), kDocTypeDisc, 331.65, 331.65);
    addElement(doc.get(), kDocTypeCover, 340, 340);
    addElement(doc.get(), kDocTypeDisc, 331.65, 331.65);
    const CCDPaperFormat paper = sixDiscSheet();
    auto sheet = makeSheet(&paper, QSizeF(720, 1080));
    EXPECT_EQ(elements(sheet->designElementsMap()), (QList<int>{0, 2, -1, -1, -1, -1}));
    EXPECT_TRUE(sheet->notEmpty());
    EXPECT_EQ(sheet->isDesignElementOnPaper(0), 0);
    EXPECT_EQ(sheet->isDesignElementOnPaper(1), -1);
    // Each element page is rendered once.
    EXPECT_EQ(sheet->renderCount(), 2);
}

TEST_F(PrintingSheetTest, SizeRuleAllowsOneFifthOfTheLabel)
{
    // On a 100 by 50 label a side may fall short by 20 and 10 points: 79 misses by 21 and 39.9 by
    // 10.1, while 81 by 41 passes. 50 by 100 passes because the design may be turned.
    struct Case
    {
        double w, h;
        bool fits;
    } cases[] = {{81, 41, true}, {79, 50, false}, {100, 50, true}, {50, 100, true}, {81, 39.9, false}};
    for (const Case &c : cases) {
        doc = emptyProject();
        addElement(doc.get(), kDocTypeLabel, c.w, c.h);
        CCDPaperFormat paper;
        paper.setId(QStringLiteral("One"));
        paper.addLabel(label(kDocTypeLabel, 10, 10, 100, 50));
        auto sheet = makeSheet(&paper, QSizeF(200, 200));
        EXPECT_EQ(sheet->designElementsMap().first().designElementIndex, c.fits ? 0 : -1) << c.w << "x" << c.h;
    }
}

TEST_F(PrintingSheetTest, RememberedChoiceSkipsIndicesOutsideTheProject)
{
    addElement(doc.get(), kDocTypeDisc, 331.65, 331.65);
    addElement(doc.get(), kDocTypeDisc, 331.65, 331.65);
    const CCDPaperFormat paper = sixDiscSheet();
    QSettings settings;
    // The stored indexes count only for the paper they were saved with, so the name has to match
    // this paper's id.
    settings.setValue(QStringLiteral("FTLastPaperName"), paper.idString());
    // 2 is the element count: as out of range as -1 and 99.
    settings.setValue(QStringLiteral("FTLastDesignElementsIndexes"), QVariantList{1, 2, -1, 99, 0});
    // Positions are kept: a refused index leaves its own label empty instead of pulling the next
    // one forward, so element 0 stays on label 4. The list is one entry short, which leaves label
    // 5 empty.
    auto sheet = makeSheet(&paper, QSizeF(720, 1080));
    EXPECT_EQ(elements(sheet->designElementsMap()), (QList<int>{1, -1, -1, -1, 0, -1}));

    // Nothing valid stored: the assignment rule runs.
    settings.setValue(QStringLiteral("FTLastDesignElementsIndexes"), QVariantList{2, 7});
    sheet = makeSheet(&paper, QSizeF(720, 1080));
    EXPECT_EQ(elements(sheet->designElementsMap()), (QList<int>{0, 1, -1, -1, -1, -1}));

    // The label comes first, then the element. Only this call takes effect on the map 0, 1, -1,
    // -1, -1, -1, so the saved list gains a 1 at position 3.
    sheet->addDesignElementIntoMap(3, 1);
    sheet->addDesignElementIntoMap(4, 2);  // not an element: refused
    sheet->addDesignElementIntoMap(9, 0);  // no such label
    sheet->saveLastPaperPreferences();
    EXPECT_EQ(settings.value(QStringLiteral("FTLastDesignElementsIndexes")).toList(),
              (QVariantList{0, 1, -1, 1, -1, -1}));
}

TEST_F(PrintingSheetTest, PicturesAreKeptPerElementAndPage)
{
    // Element 12 page 0 and element 1 page 20 must be two pictures.
    for (int i = 0; i < 13; ++i)
        addElement(doc.get(), 41, 340, 340, i == 1 ? 21 : 1);
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Booklet"));
    auto first = label(41, 0, 0, 340, 340);
    first.setColumns(2), first.setRows(1);
    auto second = first;
    second.setX(340);
    paper.addLabel(first), paper.addLabel(second);
    QSettings().setValue(QStringLiteral("FTLastPaperName"), paper.idString());
    // Without a stored choice the assignment would begin with the first elements and never reach
    // element 12.
    QSettings().setValue(QStringLiteral("FTLastDesignElementsIndexes"), QVariantList{12, 12});
    auto sheet = makeSheet(&paper, QSizeF(680, 340));
    EXPECT_TRUE(sheet->hasCachedPicture(12, 0));
    EXPECT_FALSE(sheet->hasCachedPicture(1, 20));
}

TEST_F(PrintingSheetTest, PlainA4StacksTwoDiscsRefusesAThirdAndTurnsAWideElement)
{
    // Two discs take 680 of the 841.89 points in height; a third would need 1020.
    addElement(doc.get(), kDocTypeDisc, 340, 340);
    addElement(doc.get(), kDocTypeLabel, 700, 300);
    auto sheet = makeSheet(nullptr, kA4, true);
    ASSERT_EQ(sheet->designElementsMap().size(), 1);
    EXPECT_DOUBLE_EQ(sheet->bleeds(), 18);
    // The second argument is the position to be replaced; -1 asks for an additional place.
    ASSERT_TRUE(sheet->canAddDesignElementIntoPlainPaper(0, -1));
    sheet->addDEOnPlainPaper(0);
    const CCDPrintingPage page = sheet->designElementsMap();
    ASSERT_EQ(page.size(), 2);
    // Centred across: (595.28 - 340) / 2 = 127.64. Down the page the two discs and a gap of 28.35
    // points (10 mm) are centred as one block: (841.89 - 680 - 28.35) / 2 = 66.77, and the second
    // starts at 66.77 + 340 + 28.35 = 435.12.
    EXPECT_NEAR(page[0].paperLabel.x(), 127.64, 0.01);
    EXPECT_NEAR(page[0].paperLabel.y(), 66.77, 0.01);
    EXPECT_NEAR(page[1].paperLabel.x(), 127.64, 0.01);
    EXPECT_NEAR(page[1].paperLabel.y(), 435.12, 0.01);
    EXPECT_FALSE(sheet->canAddDesignElementIntoPlainPaper(0, -1));
    // The single element may be replaced by a larger one that fits alone.
    sheet->removeDEFromPlainPaper(1);
    // At 700 points wide the label design exceeds the page width of 595.28, so it only fits turned
    // to 300 by 700. Beside a remaining disc it would need 1040 points in height, hence the
    // removal first.
    EXPECT_TRUE(sheet->canAddDesignElementIntoPlainPaper(1, 0));
    sheet->replaceDEOnPlainPaper(0, 1);
    const CCDLabelFormat turned = sheet->designElementsMap().first().paperLabel;
    EXPECT_FLOAT_EQ(turned.width(), 300);
    EXPECT_FLOAT_EQ(turned.height(), 700);
    // (595.28 - 300) / 2, centred by the turned width.
    EXPECT_NEAR(turned.x(), 147.64, 0.01);
    EXPECT_TRUE(sheet->isTurnedOnPlainPaper(0));
    // Indices outside the project change nothing.
    sheet->replaceDEOnPlainPaper(0, 5);
    sheet->addDEOnPlainPaper(-1);
    EXPECT_EQ(elements(sheet->designElementsMap()), QList<int>{1});
}

TEST_F(PrintingSheetTest, PlainPaperRebuildOnALaterPageStartsAtPageOne)
{
    addElement(doc.get(), kDocTypeDisc, 340, 340);
    auto sheet = makeSheet(nullptr, kA4, true);
    // The copies give the single design a page 3 to stand on before the map is rebuilt.
    sheet->setCopies(3);
    sheet->setCurPage(3);
    sheet->renewDesignElementsMap();
    EXPECT_EQ(sheet->curPage(), 1);
    EXPECT_EQ(elements(sheet->designElementsMap()), QList<int>{0});
}

TEST_F(PrintingSheetTest, BleedIsHalfTheNarrowestGapOrTheStoredOne)
{
    CCDPaperFormat paper;
    // The gaps are 20 points across and 8.5 down; half of the smaller is 4.25. The label added
    // later at x 220 touches the one ending there, which brings the bleed to 0. With a single
    // label there is no gap to halve and the result is 9.
    paper.addLabel(label(0, 0, 0, 100, 50));
    paper.addLabel(label(0, 120, 0, 100, 50));
    paper.addLabel(label(0, 0, 58.5, 100, 50));
    EXPECT_DOUBLE_EQ(CCDPrintingSheet::calculateBleedSizeWithPaperFormat(&paper), 4.25);
    paper.addLabel(label(0, 220, 0, 100, 50));
    EXPECT_DOUBLE_EQ(CCDPrintingSheet::calculateBleedSizeWithPaperFormat(&paper), 0);
    CCDPaperFormat one;
    one.addLabel(label(0, 0, 0, 100, 50));
    EXPECT_DOUBLE_EQ(CCDPrintingSheet::calculateBleedSizeWithPaperFormat(&one), 9);

    QSettings().setValue(QStringLiteral("FTCustomBleeds"), 5.0);
    auto sheet = makeSheet(&one, QSizeF(200, 200));
    EXPECT_DOUBLE_EQ(sheet->bleeds(), 5);
    // Printing straight onto a disc has no bleed, even with 5 still stored as the custom value.
    one.setDirectToDisc(true);
    sheet->assignBleedsSizeWithPaperFormat(&one);
    EXPECT_DOUBLE_EQ(sheet->bleeds(), 0);
}

TEST_F(PrintingSheetTest, EightPageBookletOnTwoLabelsIsImposed)
{
    addElement(doc.get(), kDocTypeCDMultipageBooklet, 340, 340, 8);
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Booklet sheet"));
    auto first = label(kDocTypeCDMultipageBooklet, 0, 0, 340, 340);
    first.setColumns(2), first.setRows(1);
    auto second = first;
    second.setX(340);
    paper.addLabel(first), paper.addLabel(second);
    // Lists the booklet pages on the left and right label for each sheet page, counted from 1.
    // Every call builds a new sheet, so no page state carries over.
    auto pages = [&](int side, bool reverse) {
        auto sheet = makeSheet(&paper, QSizeF(680, 340), false, side, {{QStringLiteral("ReverseOrder"), reverse}});
        QStringList out;
        for (int p = 1; p <= sheet->pageCount(); ++p) {
            sheet->setCurPage(p);
            const CCDPrintingPage labels = sheet->designElementsMap();
            out << QStringLiteral("%1|%2").arg(labels[0].designElementSide + 1).arg(labels[1].designElementSide + 1);
        }
        return out.join(QLatin1Char(' '));
    };
    // The two numbers of a pair add up to 9, as in a folded eight-page booklet. Page 7 is on the
    // same label as 8 and page 2 on the same label as 1, since the labels themselves are mirrored
    // on a back. A front pass takes the first and third of these pages, a back pass the second and
    // fourth; ReverseOrder changes the order of the back pass alone.
    EXPECT_EQ(pages(CCDPrintingSheet::Duplex, true), QStringLiteral("8|1 7|2 6|3 5|4"));
    EXPECT_EQ(pages(CCDPrintingSheet::FrontPass, true), QStringLiteral("8|1 6|3"));
    EXPECT_EQ(pages(CCDPrintingSheet::BackPass, false), QStringLiteral("7|2 5|4"));
    EXPECT_EQ(pages(CCDPrintingSheet::BackPass, true), QStringLiteral("5|4 7|2"));
}

TEST_F(PrintingSheetTest, CountersRunOnAcrossCopiesAlsoWhenALaterPageIsShownFirst)
{
    addElement(doc.get(), kDocTypeLabel, 100, 50);
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Four"));
    for (int i = 0; i < 4; ++i)
        paper.addLabel(label(kDocTypeLabel, 10, 10 + i * 60, 100, 50));
    QSettings().setValue(QStringLiteral("FTLastPaperName"), paper.idString());
    QSettings().setValue(QStringLiteral("FTLastDesignElementsIndexes"), QVariantList{0, 0, 0, 0});
    auto sheet = makeSheet(&paper, QSizeF(200, 300));
    sheet->setCopies(3);
    sheet->setCurPage(3); // page 2 is not built yet
    QList<int> numbers;
    for (int k = 0; k < 4; ++k)
        numbers << sheet->counterNumber(3, k);
    // Two earlier copies of four labels come first, so page 3 starts at 2 * 4 + 1 = 9, although
    // page 2 has not been visited.
    EXPECT_EQ(numbers, (QList<int>{9, 10, 11, 12}));
    EXPECT_EQ(sheet->pageCount(), 3);
    // Copies raise the page count but not the page range.
    EXPECT_EQ(sheet->pageRange(), qMakePair(1, 1));
    numbers.clear();
    for (int p = 1; p <= 3; ++p)
        for (int k = 0; k < 4; ++k)
            numbers << sheet->counterNumber(p, k);
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(PrintingSheetTest, PictureRectangleInItsLabel)
{
    // Without bleed the expected rectangles below are the bare label geometry.
    QSettings().setValue(QStringLiteral("FTCustomBleeds"), 0.0);
    CCDPaperFormat paper;
    paper.addLabel(label(kDocTypeLabel, 0, 0, 100, 50));
    auto sheet = makeSheet(&paper, QSizeF(200, 200));
    ASSERT_DOUBLE_EQ(sheet->bleeds(), 0);
    struct Case
    {
        QSizeF image, container;
        bool sameKind;
        QRectF want;
    } cases[] = {
        {{100.5, 50.5}, {100, 50}, true, {0, 0, 100, 50}},  // within a point: exactly the label
        {{200, 90}, {100, 50}, true, {0, 0, 100, 50}},      // same kind, reduced: stretched
        {{200, 200}, {100, 50}, false, {25, 0, 50, 50}},    // another kind: fitted and centred
        {{40, 20}, {100, 50}, true, {30, 15, 40, 20}},      // smaller: centred, not enlarged
        {{50, 100}, {100, 50}, true, {0, 0, 50, 100}},      // portrait on landscape: turned target
    };
    for (const Case &c : cases)
        EXPECT_EQ(sheet->imageRectForImage(c.image, c.container, 0, c.sameKind ? 0 : 4), c.want)
            << c.image.width() << "x" << c.image.height();
    QSettings().setValue(QStringLiteral("FTCustomBleeds"), 4.0);
    // The sheet keeps the bleed it has until it is assigned again, so storing 4 alone would not be
    // enough.
    sheet->assignBleedsSizeWithPaperFormat(&paper);
    // Pictures carry the bleed; the rectangle grows by it on every side.
    EXPECT_EQ(sheet->imageRectForImage({108, 58}, {100, 50}, 0, 0), QRectF(-4, -4, 108, 58));
}

// Dark pixels of a preview drawn at 4 pixels a point.
QImage preview(CCDPrintingSheet *sheet)
{
    // A new QImage has undefined contents, so the light paper the tests look for has to be painted
    // by drawPage().
    QImage image((sheet->printRect().size() * 4).toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.scale(4, 4);
    sheet->drawPage(&painter, false);
    return image;
}

bool darkAt(const QImage &image, QPointF pt)
{
    // The factor must match the scale in preview(), and the point must lie on the sheet, because
    // there is no pixel to read outside the image.
    const QColor c = image.pixelColor((pt * 4).toPoint());
    return c.lightness() < 128;
}

TEST_F(PrintingSheetTest, CutMarksSurroundFilledLabelsOnly)
{
    addElement(doc.get(), kDocTypeLabel, 100, 50);
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Two"));
    paper.addLabel(label(kDocTypeLabel, 50, 50, 100, 50));
    paper.addLabel(label(kDocTypeLabel, 50, 200, 100, 50));
    auto sheet = makeSheet(&paper, QSizeF(200, 300), false, 0, {{QStringLiteral("CutLines"), true}});
    const QImage image = preview(sheet.get());
    // Eight marks around label 0: 2 mm off each corner, 20 points long.
    const double o = 5.669291 + 10;
    // A mark runs from 5.67 to 25.67 points off its corner. These points are the middles, 15.67
    // off: the first is at x 34.33.
    const QPointF marks[] = {{50 - o, 50}, {50, 50 - o}, {150 + o, 50}, {150, 50 - o},
                             {50 - o, 100}, {50, 100 + o}, {150 + o, 100}, {150, 100 + o}};
    for (QPointF p : marks)
        EXPECT_TRUE(darkAt(image, p)) << p.x() << "," << p.y();
    EXPECT_FALSE(darkAt(image, {50 - 3, 50})); // the 2 mm gap
    EXPECT_FALSE(darkAt(image, {50 - 27, 50})); // past the 20 points
    // The second label lies 150 points below the first, so the same points moved down would show
    // its marks.
    for (QPointF p : marks)
        EXPECT_FALSE(darkAt(image, p + QPointF(0, 150))) << "empty label";
}

TEST_F(PrintingSheetTest, DuplexBacksMirrorTheLabelsAcrossTheSheet)
{
    auto *e = addElement(doc.get(), kDocTypeLabel, 100, 50);
    printingtest::addFilled(e, QRectF(0, 0, 100, 50), Qt::black);
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Left"));
    paper.addLabel(label(kDocTypeLabel, 10, 10, 100, 50));
    auto sheet = makeSheet(&paper, QSizeF(300, 100), false, CCDPrintingSheet::Duplex);
    // In duplex the second page is a back, and the second copy makes sure there is one.
    sheet->setCopies(2);
    QImage front = preview(sheet.get());
    EXPECT_TRUE(darkAt(front, {20, 30}));
    EXPECT_FALSE(darkAt(front, {280, 30}));
    sheet->setCurPage(2);
    QImage back = preview(sheet.get());
    // The label covers x 10 to 110 on a sheet 300 wide, so on the back it covers 190 to 290.
    EXPECT_FALSE(darkAt(back, {20, 30}));
    EXPECT_TRUE(darkAt(back, {280, 30}));
}

TEST_F(PrintingSheetTest, MirroredPicturesAndTurnedBacks)
{
    // A mark in the design's top left corner.
    auto *e = addElement(doc.get(), kDocTypeLabel, 100, 50);
    printingtest::addFilled(e, QRectF(0, 0, 10, 10), Qt::black);
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Mirror"));
    paper.addLabel(label(kDocTypeLabel, 20, 20, 100, 50));
    auto sheet = makeSheet(&paper, QSizeF(300, 200));
    EXPECT_TRUE(darkAt(preview(sheet.get()), {25, 25}));
    sheet->setMirrorImage(true);
    QImage mirrored = preview(sheet.get());
    EXPECT_FALSE(darkAt(mirrored, {25, 25}));
    // The picture is flipped inside its label, which stays at x 20 to 120: the mark moves from
    // 20..30 to 110..120.
    EXPECT_TRUE(darkAt(mirrored, {115, 25}));

    // The same landscape design on a portrait label: a quarter turn clockwise on the front (the
    // top left corner goes to the top right), anticlockwise on a back pass (to the bottom left).
    doc = emptyProject();
    e = addElement(doc.get(), kDocTypeLabel, 100, 50);
    printingtest::addFilled(e, QRectF(0, 0, 10, 10), Qt::black);
    CCDPaperFormat upright;
    upright.setId(QStringLiteral("Upright"));
    upright.addLabel(label(kDocTypeLabel, 20, 20, 50, 100));
    // With 20 points free on both sides of the label, mirroring across the sheet leaves it in
    // place, and the direction of the turn is the only difference between front and back.
    sheet = makeSheet(&upright, QSizeF(90, 140));
    QImage front = preview(sheet.get());
    EXPECT_TRUE(darkAt(front, {65, 25}));
    EXPECT_FALSE(darkAt(front, {25, 25}));
    sheet = makeSheet(&upright, QSizeF(90, 140), false, CCDPrintingSheet::BackPass);
    QImage back = preview(sheet.get());
    EXPECT_TRUE(darkAt(back, {25, 115})); // the label itself lies mirrored across the sheet: x 20..70 stays
}

TEST_F(PrintingSheetTest, BookletMarksOnFrontPagesOnly)
{
    addElement(doc.get(), kDocTypeCDMultipageBooklet, 100, 100, 8);
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Booklet marks"));
    auto first = label(kDocTypeCDMultipageBooklet, 50, 50, 100, 100);
    first.setColumns(2), first.setRows(1);
    auto second = first;
    second.setX(150);
    paper.addLabel(first), paper.addLabel(second);
    auto sheet = makeSheet(&paper, QSizeF(300, 200), false, CCDPrintingSheet::Duplex,
                           {{QStringLiteral("CutLines"), true}});
    const double o = 5.669291 + 10;
    QImage page1 = preview(sheet.get());
    // Label 0: both top corners and the horizontal marks of its bottom corners.
    EXPECT_TRUE(darkAt(page1, {50 - o, 50}));
    EXPECT_TRUE(darkAt(page1, {50, 50 - o}));
    EXPECT_TRUE(darkAt(page1, {50 - o, 150}));
    // Label 1: the four of its bottom corners; none at its top.
    EXPECT_TRUE(darkAt(page1, {250, 150 + o}));
    EXPECT_TRUE(darkAt(page1, {250 + o, 150}));
    EXPECT_FALSE(darkAt(page1, {250, 50 - o}));
    sheet->setCurPage(2);
    QImage page2 = preview(sheet.get());
    // The pair of labels spans x 50 to 250 on a sheet 300 wide, so its outline is in the same
    // place on the back.
    EXPECT_FALSE(darkAt(page2, {50 - o, 50}));
    EXPECT_FALSE(darkAt(page2, {250, 150 + o}));
}

} // namespace
