// Snap lines: the nearest-line rule, the bounded tables, what the engine collects before a drag
// step, and snapping during a move.

#include "ViewTestSupport.h"

#include "foundation/CCEnvironment.h"
#include "model/FTSnapTable.h"

using namespace viewtest;

namespace {

// A source that announces one number of values and writes another.
class Liar : public CFTSnapObject
{
public:
    // A Liar(2, 3, 7) announces two values but writes three: 7, 8 and 9. The other three array
    // getters forward to getXSnapArrayFrom, so it behaves alike on both axes and in both
    // directions.
    Liar(int announced, int written, float value = 1)
        : announced(announced)
        , written(written)
        , value(value)
    {
    }
    int getXSnapArrayFrom(float *out) const override
    {
        // Sources are asked in two steps: a null pointer asks for the count, and a buffer is then
        // filled. The second call returns what was really written, which may differ from the
        // announcement.
        if (!out)
            return announced;
        for (int i = 0; i < written; ++i)
            out[i] = value + i;
        return written;
    }
    int getYSnapArrayFrom(float *out) const override { return getXSnapArrayFrom(out); }
    int getXSnapArrayTo(float *out) const override { return getXSnapArrayFrom(out); }
    int getYSnapArrayTo(float *out) const override { return getXSnapArrayFrom(out); }
    float getMinSnapXFrom() const override { return 0; }
    float getMaxSnapXFrom() const override { return 0; }
    float getMinSnapYFrom() const override { return 0; }
    float getMaxSnapYFrom() const override { return 0; }
    float getMinSnapXTo() const override { return 0; }
    float getMaxSnapXTo() const override { return 0; }
    float getMinSnapYTo() const override { return 0; }
    float getMaxSnapYTo() const override { return 0; }

    int announced, written;
    float value;
};

FTSnapAxis axisOf(std::initializer_list<float> values, const CFTSnapObject *owner = nullptr)
{
    FTSnapAxis axis;
    // Values go in one by one and keep their order, which matters because ties between equally
    // near targets are decided by position.
    for (float v : values)
        axis.addValues(owner, &v, 1);
    return axis;
}

} // namespace

TEST(Snap, NearestLineIsStrictAndAnExactHitCountsAsNone)
{
    struct Case
    {
        const char *what;
        // Refers to the arrays made by the braces, which live as long as cases does. A Case must
        // not be copied out of this test.
        std::initializer_list<float> targets;
        float value, distance, expected;
    };
    // The result is target minus value, the shift that puts the value on the line: 10 - 6 = 4 and
    // 10 - 13 = -3. At 5.5 the gap is 4.5, which is not below the limit of 4.5, so nothing snaps.
    // A gap of zero is passed over, so from 10 the target 11 wins with 1. A result of 0 therefore
    // means no shift in every case.
    const Case cases[] = {
        {"exactly the distance away", {10}, 5.5f, 4.5f, 0},
        {"just inside the distance", {10}, 6, 4.5f, 4},
        {"from the other side", {10}, 13, 4.5f, -3},
        {"exact hit, another target 1 point away", {10, 11}, 10, 4.5f, 1},
        {"exact hit after the other target", {11, 10}, 10, 4.5f, 1},
        {"equal distances: the first wins", {12, 8}, 10, 4.5f, 2},
        {"equal distances, other order", {8, 12}, 10, 4.5f, -2},
        {"the nearer of two", {14, 11}, 10, 4.5f, 1},
        {"no distance", {10}, 9, 0, 0},
        {"negative distance", {10}, 9, -1, 0},
        {"no targets", {}, 9, 4.5f, 0},
    };
    for (const Case &c : cases) {
        const FTSnapAxis axis = axisOf(c.targets);
        EXPECT_FLOAT_EQ(CFTCoreView::getSnap(c.value, axis, c.distance, nullptr), c.expected) << c.what;
    }
}

TEST(Snap, ReportsTheSourceOfTheChosenValue)
{
    Liar a(2, 2, 10), b(2, 2, 20); // a: 10, 11; b: 20, 21
    FTSnapAxis axis;
    axis.add(&a, true, false);
    axis.add(&b, true, false);
    CFTSnapObject *target = nullptr;
    EXPECT_FLOAT_EQ(CFTCoreView::getSnap(19, axis, 4.5f, &target), 1);
    EXPECT_EQ(target, &b);
    // From 12 the nearest value is 11, the second one of a, so the source is found from the
    // position of the value and not from the order of the sources.
    EXPECT_FLOAT_EQ(CFTCoreView::getSnap(12, axis, 4.5f, &target), -1);
    EXPECT_EQ(target, &a);
}

TEST(Snap, TablesAreBoundedWhateverSourcesAnnounceOrWrite)
{
    FTSnapAxis axis;
    Liar big(600, 600);
    EXPECT_EQ(axis.add(&big, true, false), 0) << "more than the table holds is skipped";

    // The announced count decides whether a source is taken at all. The table holds 511 values:
    // 500 + 20 = 520 is too many and the whole source is skipped, while 500 + 11 = 511 fits
    // exactly.
    Liar filler(500, 500), tooMany(20, 20), small(11, 11);
    EXPECT_EQ(axis.add(&filler, true, false), 500);
    EXPECT_EQ(axis.add(&tooMany, true, false), 0);
    EXPECT_EQ(axis.add(&small, true, false), 11) << "a smaller source after a skipped one still fits";
    EXPECT_EQ(axis.count(), FTSnapAxis::kMaxValues);
    Liar one(1, 1);
    EXPECT_EQ(axis.add(&one, true, false), 0) << "a full axis takes nothing more";
    // Only filler and small are listed; a skipped source leaves no owner entry.
    EXPECT_EQ(axis.owners().size(), 2u);

    // A source that announces fewer values than it writes never writes past the table.
    FTSnapAxis nearlyFull;
    Liar fill(509, 509);
    nearlyFull.add(&fill, true, false);
    Liar liar(2, 5, 1000);
    // With 509 values in, the announced 2 fit, and 3 of the 5 written are cut off. The last used
    // index is 510, so 511 has no owner.
    EXPECT_EQ(nearlyFull.add(&liar, true, false), 2);
    EXPECT_EQ(nearlyFull.count(), FTSnapAxis::kMaxValues);
    EXPECT_EQ(nearlyFull.ownerOf(510), &liar);
    EXPECT_EQ(nearlyFull.ownerOf(511), nullptr);

    // Values written beyond the announced count are kept while there is room (a component
    // announces its two edges and writes its centre too).
    FTSnapAxis roomy;
    Liar centre(2, 3, 7);
    EXPECT_EQ(roomy.add(&centre, true, false), 3);

    // At most 256 sources per axis: the others are left out, not written past the owner table.
    FTSnapAxis owners;
    // The axis hands back pointers to its sources, so they must outlive it or at least the checks
    // below.
    std::vector<std::unique_ptr<Liar>> many;
    for (int i = 0; i < 300; ++i) {
        many.push_back(std::make_unique<Liar>(1, 1, float(i)));
        owners.add(many.back().get(), true, false);
    }
    EXPECT_EQ(int(owners.owners().size()), FTSnapAxis::kMaxOwners);
    EXPECT_EQ(owners.count(), FTSnapAxis::kMaxOwners);
    // One value per source makes value index and source index equal. Source 255 is the last of the
    // 256 taken, and the 44 after it are left out.
    EXPECT_EQ(owners.ownerOf(255), many[255].get());
}

class SnapView : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Both switches are static settings, so they are set before every test here. With edges on
        // and centres off a component gives two values per axis, and the exact lists below depend
        // on that.
        CCEnvironment::setEdgeComponentsSnapping(true);
        CCEnvironment::setCenterComponentsSnapping(false);
    }

    std::vector<float> values(const FTSnapAxis &axis) { return {axis.values(), axis.values() + axis.count()}; }
};

TEST_F(SnapView, CollectsPageEdgesFoldLinesComponentsAndShownGuidelines)
{
    // The first line is vertical and gives x 200, the second is horizontal and gives y 150. The
    // slanted third one gives no target on either axis.
    doc.setFoldLines({{200, 0, 200, 300}, {0, 150, 400, 150}, {0, 0, 50, 50}});
    TestBox *moving = addBox(10, 20, 30, 40);
    addBox(100, 110, 20, 10);
    CFTLayoutGuideline *vertical = addGuide(kGuidelineVertical, 77);
    addGuide(kGuidelineHorizontal, 88);
    view.select(moving);

    view.FillSnapArrays();
    const FTSnapTables &t = FTSnapTables::shared();
    EXPECT_EQ(values(t.xFrom), (std::vector<float>{10, 40}));
    EXPECT_EQ(values(t.yFrom), (std::vector<float>{20, 60}));
    // The order is the other component's edges, the page edges, the fold line, then the guideline.
    // The selected box is missing, since it would otherwise snap to itself.
    EXPECT_EQ(values(t.xTo), (std::vector<float>{100, 120, 0, 400, 200, 77}));
    EXPECT_EQ(values(t.yTo), (std::vector<float>{110, 120, 0, 300, 150, 88}));
    // Index 3 is the right page edge at 400, and the view itself is the source of page edges.
    EXPECT_EQ(t.xTo.ownerOf(3), &view);

    owner.showGuides = false;
    view.FillSnapArrays();
    EXPECT_EQ(values(t.xTo), (std::vector<float>{100, 120, 0, 400, 200})) << "hidden guidelines are no targets";

    owner.showGuides = true;
    view.operLayoutGuideline = vertical;
    view.FillSnapArrays();
    EXPECT_EQ(values(t.xTo), (std::vector<float>{100, 120, 0, 400, 200})) << "a dragged guideline is no target";
}

TEST_F(SnapView, AMoveSnapsToGuidelinesOnlyWhileTheyAreShown)
{
    addGuide(kGuidelineVertical, 100);
    doc.setFoldLines({{200, 0, 200, 300}});
    TestBox *box = addBox(50, 50, 20, 20);
    view.select(box);
    box->StartOperation(2, &view, 0, 0);

    struct Case
    {
        const char *what;
        bool guides;
        double dx;
        double expectedX;
        unsigned flags;
    };
    // The box spans x 50 to 70. Moving by 28 brings its right edge to 98, and the guideline at 100
    // pulls the origin to 80. Moving by -47 brings the left edge to 3 and then to the page edge at
    // 0. Moving by 127 brings the right edge to 197 and then to the fold line at 200, so the
    // origin is 180.
    const Case cases[] = {
        {"right edge onto the guideline", true, 28, 80, kViewSnapHintsChanged},
        {"guides hidden: no snap", false, 28, 78, 0},
        {"guides hidden: the left edge onto the page edge", false, -47, 0, kViewSnapHintsChanged},
        {"guides hidden: onto the fold line", false, 127, 180, kViewSnapHintsChanged},
    };
    for (const Case &c : cases) {
        box->SetOrigin(50, 50);
        owner.showGuides = c.guides;
        // Starting at 9 shows whether MoveSelected really writes both outputs, also when nothing
        // snaps.
        double sx = 9, sy = 9;
        EXPECT_EQ(view.MoveSelected(c.dx, 0, 0, &sx, &sy), c.flags) << c.what;
        EXPECT_DOUBLE_EQ(box->GetOriginX(), c.expectedX) << c.what;
        // The output is only the correction added to the requested step: 80 - 50 - 28 = 2 in the
        // first case, 0 without a snap.
        EXPECT_DOUBLE_EQ(sx, c.expectedX - 50 - c.dx) << c.what;
        EXPECT_EQ(sy, 0) << c.what;
        EXPECT_EQ(view.snapHintShown[0][0], c.flags != 0) << c.what;
    }

    // With Command down nothing snaps and the hint goes.
    box->SetOrigin(50, 50);
    owner.showGuides = true;
    // The last case left its hint visible. This move clears [0][0] and keeps the earlier state in
    // [0][1], although the returned flags are 0. Null outputs are accepted.
    EXPECT_EQ(view.MoveSelected(28, 0, kCommand, nullptr, nullptr), 0u);
    EXPECT_DOUBLE_EQ(box->GetOriginX(), 78);
    EXPECT_FALSE(view.snapHintShown[0][0]);
    EXPECT_TRUE(view.snapHintShown[0][1]) << "the canvas redraws a hint that was visible";
}

TEST_F(SnapView, HintLineSpansTheTargetAndTheMovingComponent)
{
    addBox(100, 10, 20, 20);
    TestBox *box = addBox(60, 200, 20, 30);
    view.select(box);
    view.MoveSelected(0, 0, 0, nullptr, nullptr);
    EXPECT_FALSE(view.snapHintShown[0][0]);
    // The right edge goes from 80 to 98, 2 short of the other box's left edge at 100. The step of
    // 0 before it left a gap of 20, too wide to snap.
    EXPECT_EQ(view.MoveSelected(18, 0, 0, nullptr, nullptr), kViewSnapHintsChanged);
    EXPECT_DOUBLE_EQ(box->GetOriginX(), 80); // its right edge on the other's left edge
    EXPECT_TRUE(view.snapHintShown[0][0]);
    // The first entry is the position of the line, the other two are its ends: from 10, the top of
    // the target, to 230, the bottom of the moving box (200 + 30).
    EXPECT_FLOAT_EQ(view.snapHintLines[0][0], 100);
    EXPECT_FLOAT_EQ(view.snapHintLines[0][1], 10);
    EXPECT_FLOAT_EQ(view.snapHintLines[0][2], 230);
}

TEST_F(SnapView, ResizeStepsOfTwiceTheToleranceDoNotSnap)
{
    addGuide(kGuidelineVertical, 100);
    TestBox *box = addBox(50, 50, 40, 40);
    view.select(box);
    view.operObject = box;
    view.pickedDot = 14;
    // 8 points: within 2t (9) and lands 2 points short of the guideline: snaps.
    EXPECT_EQ(view.MoveOperObjectDot(8, 0, 0, nullptr, nullptr), kViewSnapHintsChanged);
    EXPECT_DOUBLE_EQ(box->GetSizeX(), 50);
    box->SetSize(40, 40);
    box->SetOrigin(50, 50);
    view.pickedDot = 14;
    // 9 points from 89: lands 1 point short but the step is too large to snap.
    box->SetSize(39, 40);
    // The step equals 2t and is not below it, so the size becomes 39 + 9 = 48 and is not pulled to
    // 50.
    EXPECT_EQ(view.MoveOperObjectDot(9, 0, 0, nullptr, nullptr), 0u);
    EXPECT_DOUBLE_EQ(box->GetSizeX(), 48);
}
