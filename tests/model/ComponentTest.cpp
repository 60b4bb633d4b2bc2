/*
 * Checks the frame, style, text wrap and handle behaviour of single components, with TestBox as
 * the concrete component and a bare CFTComponent for the base defaults. A test builds its
 * components on the stack, drives a setter or a static helper, and compares getters, recorded
 * notices or output arguments. Tests of notices create the FakeLinks first, then look up the
 * wrapper observer by the component's address. The snapping test changes static preferences and
 * sets them back at its end.
 */
#include "ModelTestSupport.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDWrappingPath.h"

#include <cmath>

using namespace modeltest;

TEST(Component, NegativeWidthTogglesFlipAndMovesOrigin)
{
    FakeLinks links;
    TestBox box(100, 0, 10, 5);
    FakeObserver &wrapper = links.wrappers[&box];
    // Drops whatever was recorded so far, so the list compared below holds just the notices of
    // SetSize.
    wrapper.events.clear();

    // The box spans -10 from x 100, so the frame becomes 90 to 100: origin 90, width 10, flip on.
    box.SetSize(-10, 5);
    EXPECT_TRUE(box.IsFlipX());
    EXPECT_DOUBLE_EQ(box.GetOriginX(), 90);
    EXPECT_DOUBLE_EQ(box.GetSizeX(), 10);
    // The width is unchanged: only the origin moved, so no size notices.
    EXPECT_EQ(wrapper.events, QStringList({"will originX", "will originY", "did originX", "did originY"}));

    // A second negative width toggles the flip back off, and the origin moves by the width once
    // more: 90 - 10 = 80.
    box.SetSize(-10, 5);
    EXPECT_FALSE(box.IsFlipX());
    EXPECT_DOUBLE_EQ(box.GetOriginX(), 80);
    EXPECT_GE(box.GetSizeX(), 0);
}

TEST(Component, FrameSettersAnnounceToTheWrapper)
{
    FakeLinks links;
    TestBox box(0, 0, 10, 10);
    FakeObserver &wrapper = links.wrappers[&box];
    wrapper.events.clear();
    box.SetSize(10, 10);
    EXPECT_TRUE(wrapper.events.isEmpty()) << "same size: no notices";
    box.SetOrigin(0, 0);
    EXPECT_EQ(wrapper.events.size(), 4) << "same origin: notices all the same";
    wrapper.events.clear();
    // Just the width differs, yet sizeX and sizeY are both announced, with the two "will" notices
    // before the two "did" ones.
    box.SetSize(20, 10);
    EXPECT_EQ(wrapper.events, QStringList({"will sizeX", "will sizeY", "did sizeX", "did sizeY"}));
    wrapper.events.clear();
    // The repeated call changes nothing, so one pair of notices is expected for the two calls.
    box.setEditing(true);
    box.setEditing(true);
    EXPECT_EQ(wrapper.events, QStringList({"will editing", "did editing"}));
}

TEST(Component, SetAngleWrapsIntoMinusPiPi)
{
    const struct
    {
        // The range is closed at both ends: pi and -pi stay as given, and 3 pi and -3 pi keep
        // their sign. 1.5 pi loses one full turn: 1.5 pi - 2 pi = -0.5 pi.
        double in, out;
    } cases[] = {{3 * M_PI, M_PI}, {-3 * M_PI, -M_PI}, {4 * M_PI, 0}, {1.5 * M_PI, -0.5 * M_PI},
                 {M_PI, M_PI},     {-M_PI, -M_PI},     {0.25, 0.25}};
    for (const auto &c : cases) {
        TestBox box;
        box.SetAngle(c.in);
        EXPECT_NEAR(box.GetAngle(), c.out, 1e-12) << c.in;
    }
}

TEST(Component, FillColourMirrorsIntoFirstGradientColourKeepingOpacity)
{
    TestBox box;
    // Half opaque here against a fully opaque fill below, so the result shows which alpha
    // survives.
    const CDDColor halfBlue(0, 0, 1, 0.5f);
    box.SetFirstGradientFillColor(&halfBlue);
    const CDDColor red(1, 0, 0, 1);
    box.SetFillColor(&red);
    EXPECT_EQ(box.GetFillColor()->getData(), QColor::fromRgbF(1, 0, 0, 1));
    const QColor first = box.GetFirstGradientFillColor()->getData();
    EXPECT_FLOAT_EQ(first.redF(), 1);
    EXPECT_FLOAT_EQ(first.blueF(), 0);
    // QColor keeps its channels as 16-bit integers, so 0.5 comes back slightly off and needs a
    // tolerance.
    EXPECT_NEAR(first.alphaF(), 0.5, 1e-4);
}

TEST(Component, StrokeSettersTurnStrokingOn)
{
    TestBox a, b, c;
    const CDDColor green(0, 1, 0, 1);
    // Each setter gets a box of its own, since on a shared box one working setter would hide
    // another that leaves stroking off.
    a.SetStrokeColor(&green);
    b.SetLineWidth(3);
    c.SetLineStyle(2);
    EXPECT_TRUE(a.IsStroked() && b.IsStroked() && c.IsStroked());
    b.SetStroked(false);
    EXPECT_FALSE(b.IsStroked());
    EXPECT_FLOAT_EQ(b.GetStrokeWidth(), 3);
}

TEST(Component, BaseDefaults)
{
    // The base class itself, so that no override in a derived class can change the answers.
    CFTComponent base(0, 0, 1, 1);
    EXPECT_DOUBLE_EQ(base.GetGradientRadius(), 0.5);
    EXPECT_FALSE(base.canRotate() || base.canFill() || base.canStrok() || base.CanHaveShadow() || base.canSetText()
                 || base.canSetImage() || base.canSetShape() || base.canFlipX());
    EXPECT_EQ(base.getClassID(), 0);
    EXPECT_EQ(base.GetWrapType(), kTextWrapNone);
    EXPECT_EQ(base.GetStrokeColor()->getData(), QColor::fromRgbF(0, 0, 0, 1));
}

TEST(Component, WrapObstacleIsCachedUntilTheFrameChanges)
{
    TestBox box(0, 0, 10, 10);
    box.SetWrapType(0);
    CDDWrappingPath *first = box.GetPathForTextWrap().front();
    EXPECT_EQ(box.GetPathForTextWrap().front(), first);
    EXPECT_TRUE(box.isLastPathValid());
    box.SetOrigin(5, 5);
    // Moving the frame marks the cached path as invalid, and the next GetPathForTextWrap call
    // gives one at the new origin. That path is judged by its bounds, because a new object may
    // land at the old address.
    EXPECT_FALSE(box.isLastPathValid());
    CDDWrappingPath *second = box.GetPathForTextWrap().front();
    EXPECT_NEAR(second->getPath().boundingRect().x(), 5, 1e-6);
}

// --- handles and hit testing -----------------------------------------------------------------

TEST(ComponentHandles, PickDotTieBreaksAndCentre)
{
    // Width 6, tol 4.5: the middle x + 3 is nearer than tol to the left edge, which wins.
    EXPECT_EQ(CFTComponent::PickDot(3, 0, 4.5, 0, 0, 6, 100), 5);
    EXPECT_EQ(CFTComponent::PickDot(50, 50, 4.5, 0, 0, 100, 100), 0) << "the centre is never a handle";
    EXPECT_EQ(CFTComponent::PickDot(100, 100, 4.5, 0, 0, 100, 100), 15);
    // The expected numbers fit column * 4 + row, both counted from 1: (50, 0) is column 2, row 1,
    // so 9, and (0, 50) is column 1, row 2, so 6.
    EXPECT_EQ(CFTComponent::PickDot(50, 0, 4.5, 0, 0, 100, 100), 9);
    EXPECT_EQ(CFTComponent::PickDot(0, 50, 4.5, 0, 0, 100, 100), 6);
}

TEST(ComponentHandles, DraggingPastTheOppositeEdgeMirrorsTheHandle)
{
    int dot = 13;
    double x = 0, y = 0, w = 10, h = 10;
    // Dot 13 sits on the right edge. Moved by -15 that edge goes from 10 to -5, past the left edge
    // at 0, so the frame becomes -5 to 0 and the dot, passed by reference, changes to its
    // counterpart on the left.
    CFTComponent::ChangeBoundWithDot(dot, -15, 0, x, y, w, h, true);
    EXPECT_EQ(dot, 5);
    EXPECT_DOUBLE_EQ(x, -5);
    EXPECT_DOUBLE_EQ(w, 5);

    dot = 9;
    x = 0, y = 0, w = 10, h = 10;
    // Dot 9 is the middle of the edge at y 0, so dx is ignored. The opposite edge stays at 10,
    // which turns a dy of 2 into y 2 and height 8.
    CFTComponent::ChangeBoundWithDot(dot, 3, 2, x, y, w, h, true);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(w, 10);
    EXPECT_DOUBLE_EQ(y, 2);
    EXPECT_DOUBLE_EQ(h, 8);
}

TEST(ComponentHandles, PickMeAnswersOnTheFrameOnly)
{
    TestBox box(0, 0, 100, 100);
    bool flag = false;
    actionType action = kActionNone;
    EXPECT_EQ(box.PickMe(50, 50, flag, 4.5, action, 0), nullptr);
    // This point is 2 away from the left edge, within the tolerance of 4.5. The point at x 110
    // below is 10 beyond the right edge and misses.
    EXPECT_EQ(box.PickMe(2, 50, flag, 4.5, action, 0), &box);
    EXPECT_EQ(action, kActionOnFrame);
    EXPECT_EQ(box.PickMe(110, 50, flag, 4.5, action, 0), nullptr);
}

TEST(ComponentHandles, RubberBandIntersection)
{
    TestBox box(10, 10, 20, 20);
    EXPECT_FALSE(box.isIntersectRect(10, 10, 30, 30)) << "coinciding rectangles do not intersect";
    EXPECT_TRUE(box.isIntersectRect(15, 15, 20, 20)) << "inside an unrotated frame";
    EXPECT_TRUE(box.isIntersectRect(0, 0, 15, 15));
    EXPECT_FALSE(box.isIntersectRect(40, 40, 50, 50));
    // Turning by 0.3 moves the corner at (10, 10) to about (13.4, 7.5), so the last rectangle
    // still crosses the outline.
    box.SetAngle(0.3);
    EXPECT_FALSE(box.isIntersectRect(15, 15, 20, 20)) << "inside a rotated frame";
    EXPECT_TRUE(box.isIntersectRect(0, 0, 15, 15));
}

TEST(ComponentHandles, SnapValuesFollowThePreferences)
{
    // The preferences are static and shared with other tests, so their values are remembered here
    // and set back at the end.
    const bool edges = CCEnvironment::edgeComponentsSnapping();
    const bool centres = CCEnvironment::centerComponentsSnapping();
    TestBox box(10, 20, 30, 40);
    float out[3] = {};
    // A null array is allowed: the call still answers with a count.
    EXPECT_EQ(box.getXSnapArrayFrom(nullptr), 2);
    CCEnvironment::setEdgeComponentsSnapping(false);
    CCEnvironment::setCenterComponentsSnapping(true);
    EXPECT_EQ(box.getXSnapArrayFrom(out), 1);
    EXPECT_FLOAT_EQ(out[0], 25);
    CCEnvironment::setCenterComponentsSnapping(false);
    EXPECT_EQ(box.getXSnapArrayFrom(out), 0);
    CCEnvironment::setEdgeComponentsSnapping(true);
    CCEnvironment::setCenterComponentsSnapping(true);
    EXPECT_EQ(box.getYSnapArrayFrom(out), 3);
    // Edges come before the centre: 20, then 20 + 40 = 60, then 20 + 40 / 2 = 40. With both
    // preferences on, the three slots of the array are all used.
    EXPECT_FLOAT_EQ(out[0], 20);
    EXPECT_FLOAT_EQ(out[1], 60);
    EXPECT_FLOAT_EQ(out[2], 40);
    CCEnvironment::setEdgeComponentsSnapping(edges);
    CCEnvironment::setCenterComponentsSnapping(centres);
}

TEST(ComponentHandles, QuarterTurnSwapsResizeCursors)
{
    TestBox box(0, 0, 40, 20);
    box.SetAngle(M_PI / 2);
    SRect rects[4];
    // ASSERT rather than EXPECT, because the checks below read both rectangles.
    ASSERT_EQ(box.getCursorRectsByType(0, rects, 2, 0), 2);
    // Type 1 (top and bottom middles) turned into place: (20, 0) and (20, 20) about (20, 10)
    // become (30, 10) and (10, 10).
    EXPECT_NEAR(rects[0].x + rects[0].width / 2, 30, 1e-9);
    EXPECT_NEAR(rects[0].y + rects[0].height / 2, 10, 1e-9);
    EXPECT_NEAR(rects[1].x + rects[1].width / 2, 10, 1e-9);
    EXPECT_EQ(CFTComponent::getCursorRectsByType(0, rects, 2, 0, 0, 0, 0, 0, 0), 0) << "no frame, no rectangles";
}

TEST(ComponentHandles, BoundsOfAnEmptyList)
{
    double l = 0, t = 0, r = 0, b = 0;
    // With nothing to measure the starting extremes remain, so left ends up greater than right. A
    // caller has to expect that before using the result as a frame.
    GetBoundForComponents(&l, &t, &r, &b, {}, false);
    EXPECT_EQ(l, 1000000);
    EXPECT_EQ(r, -1000000);
}

TEST(ComponentHandles, ResizeWithAZeroSizedSelectionOnlyMoves)
{
    TestBox line(0, 0, 10, 0);
    // The old group frame is 0 high, so a height ratio would be 0 / 0. The finite checks catch a
    // NaN or infinity that spreads from there into size or origin.
    line.ResizeWithGroupSize(0, 0, 10, 0, 5, 5, 20, 0);
    EXPECT_TRUE(std::isfinite(line.GetSizeX()) && std::isfinite(line.GetOriginX()));
    EXPECT_NEAR(line.GetOriginX(), 5, 1e-9);
    EXPECT_NEAR(line.GetOriginY(), 5, 1e-9);
}
