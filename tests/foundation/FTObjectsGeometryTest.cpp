/*
 * Checks the conversion between a frame (rectangle plus angle about its centre) and its four
 * corners, and the selection operations built on it. Moving, turning and scaling go from frames to
 * corners and back, then set the components through their setters. The rule tested throughout is
 * all or nothing: if one component cannot be converted back, none is changed and the call returns
 * false. FakeComponent stands in for a real component and counts setter calls, so the tests can
 * tell an untouched component from one set to equal values.
 */
#include "foundation/FTObjectsGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr double pi = M_PI;

// The frame operations a component offers, counting the calls of its setters.
struct FakeComponent
{
    // The fields are public so that a test can place a frame and read it back without going
    // through the counted setters.
    double x = 0, y = 0, w = 0, h = 0, angle = 0;
    int originSets = 0, sizeSets = 0, angleSets = 0;

    double GetOriginX() const { return x; }
    double GetOriginY() const { return y; }
    double GetSizeX() const { return w; }
    double GetSizeY() const { return h; }
    double GetAngle() const { return angle; }
    void SetOrigin(double nx, double ny)
    {
        x = nx;
        y = ny;
        ++originSets;
    }
    void SetSize(double nw, double nh)
    {
        w = nw;
        h = nh;
        ++sizeSets;
    }
    void SetAngle(double a)
    {
        angle = a;
        ++angleSets;
    }
};

// Fills the fields directly, so the counters still stand at 0 when the tested function gets the
// component.
FakeComponent component(double x, double y, double w, double h, double angle = 0)
{
    FakeComponent c;
    c.x = x, c.y = y, c.w = w, c.h = h, c.angle = angle;
    return c;
}

void expectFrame(const FTOldObjectsGeometry &actual, const FTOldObjectsGeometry &expected, const std::string &what)
{
    EXPECT_NEAR(actual.rect.x, expected.rect.x, 1e-9) << what;
    EXPECT_NEAR(actual.rect.y, expected.rect.y, 1e-9) << what;
    EXPECT_NEAR(actual.rect.width, expected.rect.width, 1e-9) << what;
    EXPECT_NEAR(actual.rect.height, expected.rect.height, 1e-9) << what;
    // Two checks are joined because each misses a case. anglesEqual accepts angles a full turn
    // apart, but it is purely relative and would refuse 1e-17 against 0; the plain difference
    // accepts that.
    EXPECT_TRUE(anglesEqual(actual.angle, expected.angle) || std::fabs(actual.angle - expected.angle) < 1e-9)
        << what << ": angle " << actual.angle << " expected " << expected.angle;
}

TEST(FTObjectsGeometry, CornersAndBackRoundTrip)
{
    // The corners start at the frame's origin and go along the width first. This order belongs to
    // the form: the angle and the sizes are read back from it.
    const FTNewObjectsGeometry plain = FTNewFromOldObjectsGeometry({{0, 0, 10, 20}, 0});
    const FTPoint expectedPlain[4] = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pointsEqual(plain.points[i], expectedPlain[i])) << i;

    const FTNewObjectsGeometry turned = FTNewFromOldObjectsGeometry({{0, 0, 10, 20}, pi / 2});
    // The second corner (10, 0) is (5, -10) from the centre; a quarter turn makes that (10, 5),
    // which gives (15, 15).
    const FTPoint expectedTurned[4] = {{15, 5}, {15, 15}, {-5, 15}, {-5, 5}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pointsEqual(turned.points[i], expectedTurned[i])) << i;

    // The drawing layer's figure transform puts the corners in the same places.
    const QPolygonF mapped = FTTransformOfGeometry({{0, 0, 10, 20}, pi / 2}).map(QPolygonF(QRectF(0, 0, 10, 20)));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pointsEqual(ftPoint(mapped[i]), expectedTurned[i])) << i;

    // The list includes angles beyond pi and frames with only a width or only a height. One side
    // of some length is enough to recover the angle.
    const FTOldObjectsGeometry frames[] = {
        {{0, 0, 10, 20}, 0},   {{0, 0, 10, 20}, pi / 2}, {{3, -4, 7, 2}, 0.3},
        {{3, -4, 7, 2}, 5.5},  {{0, 0, 0, 10}, 0.7},     {{0, 0, 10, 0}, 1.2},
        {{-50, 20, 1, 300}, pi - 0.01},
    };
    for (const FTOldObjectsGeometry &frame : frames)
        expectFrame(FTOldFromNewObjectsGeometry(FTNewFromOldObjectsGeometry(frame)), frame,
                    "angle " + std::to_string(frame.angle));

    // A frame of no size has the angle 0.
    const FTOldObjectsGeometry point = FTOldFromNewObjectsGeometry(FTNewFromOldObjectsGeometry({{4, 4, 0, 0}, 1}));
    expectFrame(point, {{4, 4, 0, 0}, 0}, "point");
}

// A frame turned by 1 radian whose origin corner lands on (0, 0), far too thin for the directions
// of its corners to be told apart (1e7 long, 1e-6 high).
FTOldObjectsGeometry sliverFrame()
{
    // Seen from the origin corner, the two far corners are only about 1e-6 / 1e7 = 1e-13 radians
    // apart, too little for the angle comparison.
    const double w = 1e7, h = 1e-6, a = 1;
    // Turning (w / 2, h / 2) about (0, 0) gives the centre the frame needs for its origin corner
    // to land there. The unturned rectangle is then laid around that centre.
    const FTPoint centre = FTRotatePoint({w / 2, h / 2}, a, {0, 0});
    return {{centre.x - w / 2, centre.y - h / 2, w, h}, a};
}

TEST(FTObjectsGeometry, DegenerateCornersAreRefusedNotFatal)
{
    const FTOldObjectsGeometry frame = sliverFrame();
    const FTNewObjectsGeometry sliver = FTNewFromOldObjectsGeometry(frame);
    EXPECT_THROW(FTOldFromNewObjectsGeometry(sliver), FTCounterClockwiseAngelsTwoAngleEqualsException);
    // The old frame is filled beforehand to show that a refused conversion leaves the caller's
    // value alone.
    FTOldObjectsGeometry old{{1, 2, 3, 4}, 0.5};
    EXPECT_FALSE(FTTryOldFromNewObjectsGeometry(sliver, old));
    EXPECT_EQ(old.rect.width, 3);

    // Moving, turning or scaling a selection that holds it changes nothing, and the caller is told.
    std::vector<FakeComponent> selection{component(0, 0, 10, 10),
                                         component(frame.rect.x, frame.rect.y, frame.rect.width, frame.rect.height, 1)};
    EXPECT_FALSE(FTRotatePointsOfComponents(selection, 0.5, {0, 0}));
    EXPECT_FALSE(FTTranslatePointsOfComponents(selection, 1, 1));
    EXPECT_FALSE(FTScalePointsOfComponents(selection, 1.5, 1.5, {0, 0}));
    // The sound component comes first in the selection, so a loop that set frames as it went would
    // already have changed it before reaching the sliver.
    EXPECT_EQ(selection[0].originSets + selection[0].sizeSets + selection[0].angleSets, 0);
}

TEST(FTObjectsGeometry, ShapeTests)
{
    const FTNewObjectsGeometry rect = FTNewFromOldObjectsGeometry({{0, 0, 10, 20}, 0.4});
    EXPECT_TRUE(isParallelogram(rect));
    EXPECT_TRUE(isRectangle(rect));
    // Opposite sides match, but the sides (10, 0) and (5, 10) are not at right angles, their dot
    // product being 50.
    const FTNewObjectsGeometry slanted{{{0, 0}, {10, 0}, {15, 10}, {5, 10}}};
    EXPECT_TRUE(isParallelogram(slanted));
    EXPECT_FALSE(isRectangle(slanted));
    // The side from (0, 0) to (10, 0) faces one that runs by (12, 2), so opposite sides differ.
    const FTNewObjectsGeometry kite{{{0, 0}, {10, 0}, {12, 12}, {0, 10}}};
    EXPECT_FALSE(isParallelogram(kite));
    EXPECT_TRUE(rectsEqual(FTOutliningRect(slanted), {0, 0, 15, 10}));
}

TEST(FTObjectsGeometry, SetGeometrySetsOnlyWhatChanged)
{
    FakeComponent c = component(1, 2, 3, 4, 0.5);
    FTSetGeomForComp(FTOldObjectsGeometry{{1, 2, 3, 4}, 0.5}, c);
    EXPECT_EQ(c.originSets + c.sizeSets + c.angleSets, 0);
    // An angle a full turn further is the same position, so the setter must not be called.
    FTSetGeomForComp(FTOldObjectsGeometry{{1, 2, 3, 4}, 0.5 + 2 * pi}, c);
    EXPECT_EQ(c.angleSets, 0);
    // Only the height differs, yet origin and size are both set: the rectangle is handled as one
    // unit, apart from the angle. This call also passes a pointer, where the ones above pass a
    // reference.
    FTSetGeomForComp(FTOldObjectsGeometry{{1, 2, 3, 5}, 0.5}, &c);
    EXPECT_EQ(c.originSets, 1);
    EXPECT_EQ(c.sizeSets, 1);
    EXPECT_EQ(c.angleSets, 0);
    EXPECT_EQ(c.h, 5);
}

TEST(FTObjectsGeometry, MoveAndTurnSelection)
{
    FakeComponent a = component(0, 0, 10, 20);
    FakeComponent b = component(100, 100, 10, 10, 0.25);
    std::vector<FakeComponent *> selection{&a, &b};
    ASSERT_TRUE(FTTranslatePointsOfComponents(selection, 5, -5));
    expectFrame({{a.x, a.y, a.w, a.h}, a.angle}, {{5, -5, 10, 20}, 0}, "moved a");
    expectFrame({{b.x, b.y, b.w, b.h}, b.angle}, {{105, 95, 10, 10}, 0.25}, "moved b");

    FakeComponent c = component(0, 0, 10, 20);
    std::vector<FakeComponent *> one{&c};
    // Turning about the component's own centre leaves its rectangle in place and changes only the
    // angle.
    ASSERT_TRUE(FTRotatePointsOfComponents(one, pi / 2, {5, 10}));
    expectFrame({{c.x, c.y, c.w, c.h}, c.angle}, {{0, 0, 10, 20}, pi / 2}, "turned about its centre");
    ASSERT_TRUE(FTRotatePointsOfComponents(one, pi / 2, {0, 0}));
    // Turned again about the origin: the centre (5, 10) goes to (-10, 5).
    expectFrame({{c.x, c.y, c.w, c.h}, c.angle}, {{-15, -5, 10, 20}, pi}, "turned about the origin");
}

TEST(FTObjectsGeometry, ScaleSelection)
{
    // Unturned components scale along both axes.
    FakeComponent a = component(0, 0, 10, 10);
    FakeComponent b = component(20, 0, 10, 20);
    std::vector<FakeComponent *> selection{&a, &b};
    ASSERT_TRUE(FTScalePointsOfComponents(selection, 2, 0.5, {0, 0}));
    // Position and size both scale from the origin: x 20 * 2 = 40, width 10 * 2 = 20, height 20 *
    // 0.5 = 10.
    expectFrame({{b.x, b.y, b.w, b.h}, b.angle}, {{40, 0, 20, 10}, 0}, "scaled b");

    // One component too thin after scaling: nothing changes, also before it in the list.
    FakeComponent c = component(0, 0, 100, 10);
    FakeComponent d = component(0, 0, 10, 10);
    std::vector<FakeComponent *> mixed{&c, &d};
    // The widths would become 0.05 for c and 0.005 for d.
    EXPECT_FALSE(FTScalePointsOfComponents(mixed, 0.0005, 1, {0, 0}));
    EXPECT_EQ(c.sizeSets + d.sizeSets + c.originSets + d.originSets, 0);

    // Mirroring: the frame comes back with a negative size (the component's flip) and covers
    // the mirrored corners.
    FTOldObjectsGeometry mirrored;
    ASSERT_TRUE(FTGetNewObjectGeometry(FTOldObjectsGeometry{{0, 0, 10, 20}, 0.3}, -1, 1, {0, 0}, mirrored));
    const FTNewObjectsGeometry expected = FTNewFromOldObjectsGeometry({{0, 0, 10, 20}, 0.3});
    const FTNewObjectsGeometry actual = FTNewFromOldObjectsGeometry(mirrored);
    // Mirroring reverses the direction in which the corners run, so each mirrored corner is looked
    // for among all four instead of at its own index.
    for (const FTPoint &p : expected.points) {
        const FTPoint m{-p.x, p.y};
        EXPECT_TRUE(std::any_of(std::begin(actual.points), std::end(actual.points),
                                [&](FTPoint q) { return pointsEqual(q, m); }))
            << m.x << "," << m.y;
    }

    // A line (zero height) is always accepted.
    FTOldObjectsGeometry line;
    // The length shrinks to 0.001, shorter than the width refused above, and is still accepted
    // because the height is zero.
    EXPECT_TRUE(FTGetNewObjectGeometry(component(0, 0, 10, 0), 0.0001, 1, {0, 0}, line));
}

TEST(FTObjectsGeometry, StretchedTurnedRectangleStaysRectangular)
{
    // A turned frame stretched along the page: the result is a rectangle again, touching the
    // stretched box, in every quadrant.
    for (double angle : {pi / 6, 2 * pi / 3, -pi / 6, 5 * pi / 4, 1.0}) {
        for (const FTSize stretch : {FTSize{2, 1}, FTSize{1, 0.5}, FTSize{1.3, 1.7}}) {
            // Scaling the corners alone would slant a turned rectangle, so the result has to be
            // fitted back into a rectangle. At pi/6 the 40 x 20 frame has a box of about 44.64 x
            // 37.32; stretched by 2 and 1, the new box must be about 89.28 x 37.32 around the same
            // centre.
            const FTOldObjectsGeometry turned{{0, 0, 40, 20}, angle};
            const FTRect box = FTOutliningRect(FTNewFromOldObjectsGeometry(turned));
            const FTPoint centre = FTCenterOfRect(box);
            FTOldObjectsGeometry result;
            ASSERT_TRUE(FTGetNewObjectGeometry(turned, stretch.width, stretch.height, centre, result)) << angle;
            const FTNewObjectsGeometry corners = FTNewFromOldObjectsGeometry(result);
            EXPECT_TRUE(isRectangle(corners)) << angle;
            const FTRect newBox = FTOutliningRect(corners);
            EXPECT_NEAR(newBox.width, box.width * stretch.width, 1e-6) << angle;
            EXPECT_NEAR(newBox.height, box.height * stretch.height, 1e-6) << angle;
            EXPECT_NEAR(FTMidX(newBox), centre.x, 1e-6) << angle;
            EXPECT_NEAR(FTMidY(newBox), centre.y, 1e-6) << angle;
        }
    }
    const FTOldObjectsGeometry frame{{0, 0, 40, 20}, pi / 6};

    // The schema of a rectangle finds each corner among the box's circle points.
    const std::vector<double> schema = FTSchemaOfLayoutRect(FTNewFromOldObjectsGeometry(frame));
    ASSERT_EQ(schema.size(), 5u);
    // Applying it to its own corners gives them back.
    const std::vector<FTPoint> same = FTApplySchemaToObject(schema, FTNewFromOldObjectsGeometry(frame));
    ASSERT_EQ(same.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pointsEqual(same[i], FTNewFromOldObjectsGeometry(frame).points[i])) << i;
    // Without usable input both functions return an empty list instead of throwing: a slanted
    // shape has no schema, and a schema of three values cannot be applied.
    EXPECT_TRUE(FTSchemaOfLayoutRect({{{0, 0}, {10, 0}, {15, 10}, {5, 10}}}).empty());
    EXPECT_TRUE(FTApplySchemaToObject({1, 2, 3}, FTNewFromOldObjectsGeometry(frame)).empty());
}

TEST(FTObjectsGeometry, BoundsAndCentreOfGravity)
{
    std::vector<FakeComponent> two{component(0, 0, 10, 10), component(20, 0, 10, 10)};
    EXPECT_TRUE(rectsEqual(FTBoundsOfComponents(two), {0, 0, 30, 10}));
    EXPECT_TRUE(rectsEqual(FTBoundsOfComponent(two[1]), {20, 0, 10, 10}));
    FTPoint centre{9, 9};
    ASSERT_TRUE(FTCenterOfGravity(two, centre));
    // Two equal frames with centres (5, 5) and (25, 5) balance midway between them.
    EXPECT_TRUE(pointsEqual(centre, {15, 5}));

    // With no components the limits keep their starting extremes, and -DBL_MAX - DBL_MAX overflows
    // to minus infinity. A caller must check for an empty selection before using such bounds.
    const FTRect empty = FTBoundsOfComponents(std::vector<FakeComponent>{});
    EXPECT_EQ(empty.x, DBL_MAX);
    EXPECT_EQ(empty.width, -std::numeric_limits<double>::infinity());

    // The preset (9, 9) shows that a false result still overwrites the output with (0, 0), unlike
    // FTTryOldFromNewObjectsGeometry. Components without size give no centre, just like an empty
    // selection.
    centre = {9, 9};
    EXPECT_FALSE(FTCenterOfGravity(std::vector<FakeComponent>{component(3, 3, 0, 0)}, centre));
    EXPECT_TRUE(pointsEqual(centre, {0, 0}));
    centre = {9, 9};
    EXPECT_FALSE(FTCenterOfGravity(std::vector<FakeComponent>{}, centre));
    EXPECT_TRUE(pointsEqual(centre, {0, 0}));
}

TEST(FTObjectsGeometry, OutliningRectOfTurnedRect)
{
    // A half turn about its centre maps the rectangle onto itself, so the same rectangle is
    // expected as for the angle 0.
    EXPECT_EQ(outliningRect(QRectF(0, 0, 10, 20), pi), QRectF(0, 0, 10, 20));
    EXPECT_EQ(outliningRect(QRectF(0, 0, 10, 20), 0), QRectF(0, 0, 10, 20));
    const QRectF turned = outliningRect(QRectF(0, 0, 10, 20), pi / 2);
    // A quarter turn swaps the sides around the centre (5, 10): 5 - 20 / 2 = -5 and 10 - 10 / 2 =
    // 5.
    EXPECT_TRUE(rectsEqual(ftRect(turned), {-5, 5, 20, 10}));
}

} // namespace
