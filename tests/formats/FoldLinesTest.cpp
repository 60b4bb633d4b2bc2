// Fold lines: conversion of the older description, transposition, and size changes; and the
// document model reading older fold lines through the converter this library installs.

#include "FormatsTestSupport.h"

#include "formats/FTFormats.h"
#include "formats/FTFoldLineCalculations.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDArchiveKeys.h"
#include "model/FTFoldLines.h"

#include <gtest/gtest.h>

namespace {

// Taken from the library so that expected and converted values share one rounding.
constexpr double kMm = kFoldLineMillimetre;

// Type 1 is vertical and 0 horizontal. Size type 1 makes the size a fraction of the area, 0 a
// length in millimetres. Position -1 centres a pair, -2 sets a pair in from both edges, and a
// positive value is a distance in millimetres from one edge.
QVariantMap entry(int type, int sizeType, double size, double position)
{
    return {{"Type", type}, {"Size Type", sizeType}, {"Size", size}, {"Position", position}};
}

// A failed size check leaves this helper but not the calling test, which goes on with its next
// case. It also keeps the loop from reading past the end of a shorter result.
void expectLines(const FTFoldLineList &actual, const FTFoldLineList &expected, const char *where)
{
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x1, expected[i].x1, 1e-4) << where << " line " << i;
        EXPECT_NEAR(actual[i].y1, expected[i].y1, 1e-4) << where << " line " << i;
        EXPECT_NEAR(actual[i].x2, expected[i].x2, 1e-4) << where << " line " << i;
        EXPECT_NEAR(actual[i].y2, expected[i].y2, 1e-4) << where << " line " << i;
    }
}

} // namespace

TEST(FoldLines, OlderEntriesConvert)
{
    struct Case
    {
        const char *name;
        double width, height, li, lhi, ri, rhi, sh, sl;
        int type;
        QVariantList entries;
        FTFoldLineList expected;
    };
    // About 28.35 points. A centred pair on a width of 400 therefore lies at 185.83 and 214.17,
    // half of it to each side of 200.
    const double s10 = 10 * kMm;
    // Edge distances depend on direction: 20 mm is 56.69 points, which puts a horizontal line at
    // 300 - 56.69 = 243.31 but a vertical one at 56.69. They depend on the kind too: size 10 at
    // position 20 gives kind 40 one line at 56.69, and kind 21 two lines, at 343.31 and 371.65. In
    // both, the band runs from 100 to 200, which leaves (300 - 100) / 2 at each end.
    const Case cases[] = {
        {"fraction, vertical", 400, 300, 0, 0, 0, 0, 0, 0, 3, {entry(1, 1, 0.5, 0)}, {{200, 0, 200, 300}}},
        {"fraction, horizontal", 400, 300, 0, 0, 0, 0, 0, 0, 3, {entry(0, 1, 0.25, 0)}, {{0, 75, 400, 75}}},
        {"fraction 0 starts at the origin and is dropped", 400, 300, 0, 0, 0, 0, 0, 0, 3, {entry(0, 1, 0, 0)}, {}},
        {"centred pair, vertical", 400, 300, 0, 0, 0, 0, 0, 0, 3, {entry(1, 0, 10, -1)},
         {{200 - s10 / 2, 0, 200 - s10 / 2, 300}, {200 + s10 / 2, 0, 200 + s10 / 2, 300}}},
        {"centred pair, horizontal", 400, 300, 0, 0, 0, 0, 0, 0, 3, {entry(0, 0, 10, -1)},
         {{0, 150 - s10 / 2, 400, 150 - s10 / 2}, {0, 150 + s10 / 2, 400, 150 + s10 / 2}}},
        {"edge distance, horizontal, measured from the far edge", 400, 300, 0, 0, 0, 0, 0, 0, 3,
         {entry(0, 0, 0, 20)}, {{0, 300 - 20 * kMm, 400, 300 - 20 * kMm}}},
        {"edge distance, vertical", 400, 300, 0, 0, 0, 0, 0, 0, 3, {entry(1, 0, 0, 20)},
         {{20 * kMm, 0, 20 * kMm, 300}}},
        {"pair in from both edges, right indents, then a full-width line", 400, 300, 0, 0, 100, 80, 0, 30, 21,
         {entry(0, 0, 10, -2), entry(0, 1, 0.5, 0)},
         {{30, s10, 130, s10}, {30, 300 - s10, 130, 300 - s10}, {0, 150, 400, 150}}},
        {"pair in from both edges, left indents", 400, 300, 50, 200, 0, 0, 100, 20, 20, {entry(1, 0, 10, -2)},
         {{s10, 50, s10, 250}, {400 - s10, 100, 400 - s10, 200}}},
        {"left indents do not count for the envelope", 400, 300, 50, 200, 0, 0, 0, 20, 40, {entry(0, 0, 10, -2)},
         {{0, s10, 400, s10}, {0, 300 - s10, 400, 300 - s10}}},
        {"vertical in the centre band of the envelope", 400, 300, 0, 0, 0, 100, 0, 0, 40, {entry(1, 0, 10, 20)},
         {{20 * kMm, 100, 20 * kMm, 200}}},
        {"vertical pair in the centre band of a tab insert", 400, 300, 0, 0, 0, 100, 0, 0, 21, {entry(1, 0, 10, 20)},
         {{400 - 20 * kMm, 100, 400 - 20 * kMm, 200}, {400 - 20 * kMm + s10, 100, 400 - 20 * kMm + s10, 200}}},
    };
    for (const Case &c : cases) {
        const FTFoldLineList lines = CalculateFoldLinesCoordinatesFromOldFoldLines(
            0, 0, c.width, c.height, c.li, c.lhi, c.ri, c.rhi, c.sh, c.sl, c.type, c.entries);
        expectLines(lines, c.expected, c.name);
    }
}

TEST(FoldLines, TranspositionAndSizeChanges)
{
    const FTFoldLineList lines{{10, 0, 10, 100}, {0, 20, 200, 20}, {0, 80, 200, 80}};
    // Kinds that keep their lines unturned answer none.
    for (int kind : {7, 20, 21, 23, 24, 40})
        EXPECT_TRUE(rotateFoldLines(kind, lines).empty()) << kind;
    // Turning swaps x and y at both ends, so 10, 0, 10, 100 becomes 0, 10, 100, 10. The lines keep
    // their order.
    expectLines(rotateFoldLines(3, lines), {{0, 10, 100, 10}, {20, 0, 20, 200}, {80, 0, 80, 200}}, "rotate kind 3");

    const FTFoldLineList horizontal{{0, 10, 200, 10}, {0, 50, 200, 50}, {0, 90, 200, 90}};
    // The last argument is the growth, not the new height: 50 becomes 70, while the lines at 10
    // and 90 stay.
    expectLines(calculateNewFoldLinesHeigth(5, horizontal, 20), {{0, 10, 200, 10}, {0, 70, 200, 70}, {0, 90, 200, 90}},
                "tray insert: only the second line moves");
    // Half of 20 moves the horizontals from 20 and 80 to 30 and 90; the vertical takes the full 20
    // and ends at 120.
    expectLines(calculateNewFoldLinesHeigth(6, lines, 20), {{10, 0, 10, 120}, {0, 30, 200, 30}, {0, 90, 200, 90}},
                "booklet: lines move by half, verticals lengthen");
    expectLines(calculateNewFoldLinesWidth(6, lines, 20), {{20, 0, 20, 100}, {0, 20, 220, 20}, {0, 80, 220, 80}},
                "booklet, width");
    // The second line takes the whole growth, 140 + 8 = 148, so its distance from the right edge
    // is kept.
    expectLines(calculateNewFoldLinesWidth(5, {{10, 0, 10, 100}, {140, 0, 140, 100}}, 8),
                {{10, 0, 10, 100}, {148, 0, 148, 100}}, "tray insert, width");
}

// A design element of an older document stores its fold lines in the older form; with this
// library's converter installed they read as fold lines and the reading is clean.
TEST(FoldLines, OlderDocumentsReadThroughTheInstalledConverter)
{
    // Clearing the converter returns the one in place, which is kept to be put back later.
    // Starting from none shows that the registration below installs it.
    const FTOldFoldLinesCalculator previous = FTSetOldFoldLinesCalculator(nullptr);
    FTRegisterFormats();
    CFTCoreDoc doc;
    // Writing a fresh document yields a root map that can be read back, so just the older fold
    // entry has to be added.
    CDDArchive out(true, kPackageInMemory);
    doc.Serialize(out);
    QVariantMap root = out.Dettach();
    // The numbers are stored as strings here: a vertical fold at half the width.
    const QVariantMap fold{{QStringLiteral("key_PredefFoldSize"), QStringLiteral("0.5")},
                           {QStringLiteral("key_PredefFoldType"), QStringLiteral("1")},
                           {QStringLiteral("key_PredefFoldSizeType"), QStringLiteral("1")}};
    root.insert(QString::fromLatin1(key_FoldLinesArray),
                QVariantMap{{QString::fromLatin1(key_FoldLineLeft), QVariantList{fold}}});
    CFTCoreDoc back;
    CDDArchive in(false, kPackageInMemory);
    in.Attach(root);
    back.Serialize(in);
    // Restored before the checks, because a failing ASSERT leaves the test at once and the
    // converter would stay installed for later tests.
    FTSetOldFoldLinesCalculator(previous);
    EXPECT_TRUE(back.readReport().isClean()) << back.readReport().messages.join(u'\n').toStdString();
    ASSERT_EQ(back.getFoldLines().size(), 1u);
    EXPECT_NEAR(back.getFoldLines()[0].x1, back.getDocumentSizeX(0, false) / 2, 1e-3);
}
