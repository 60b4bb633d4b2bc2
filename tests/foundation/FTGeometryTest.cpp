/*
 * Checks the basic geometry helpers against hand-worked values: tolerant comparison, angle order,
 * rotation and scaling, Qt conversions, fitting, handle points and segment tests. Where a function
 * has many edge cases, a table of inputs and expected answers is run through one loop, and the
 * streamed text names the failing row. The tests share only the constant pi, so they can run in
 * any order.
 */
#include "foundation/FTGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double pi = M_PI;

TEST(FTGeometry, ToleranceComparisons)
{
    // The flags are the expected answers of doublesEqual and anglesEqual for the same pair;
    // several rows need the two to disagree.
    struct Case
    {
        double a, b;
        bool doubles, angles;
    };
    const Case cases[] = {
        {0, 5e-9, true, false},              // absolute floor of 1e-8; angles are purely relative
        {1000, 1000.00002, false, false},    // limit there is 1e-5
        {2 * pi, 0, false, true},            // 2pi normalises to 0
        {-pi / 2, 3 * pi / 2, false, true},
        {2 * pi - 1e-9, 1e-9, false, false}, // either side of 0
        {-0.0, 0.0, true, true},
        {5 * pi, pi, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(doublesEqual(c.a, c.b), c.doubles) << c.a << " " << c.b;
        EXPECT_EQ(anglesEqual(c.a, c.b), c.angles) << c.a << " " << c.b;
    }
    // Each rectangle value is compared with a tolerance: 1e-9 passes under the absolute floor,
    // while 0.001 on a height of 20 is far above the relative limit.
    EXPECT_TRUE(rectsEqual({0, 0, 10, 20}, {1e-9, 0, 10, 20 + 1e-9}));
    EXPECT_FALSE(rectsEqual({0, 0, 10, 20}, {0, 0, 10, 20.001}));
}

// The answer is true when, going from the first angle in the direction of growing angles, the
// second is met before the third. From 3pi/2, 0.1 comes after about 1.67 and 1 after about 2.57,
// so that order holds. From 1, the angle 2 comes after 1 but 0.5 only after about 5.78, so that
// one fails.
TEST(FTGeometry, CounterClockwiseAngles)
{
    EXPECT_TRUE(FTCounterClockwiseAngels(-pi / 8, 0, pi / 8));
    EXPECT_FALSE(FTCounterClockwiseAngels(pi / 8, 0, -pi / 8));
    EXPECT_TRUE(FTCounterClockwiseAngels(3 * pi / 2, 0.1, 1)); // arc across 0
    EXPECT_FALSE(FTCounterClockwiseAngels(1, 0.5, 2));
    // Two equal angles have no order, so the call throws. Equality is judged after normalising,
    // which is why 0 and 2pi clash as well.
    EXPECT_THROW(FTCounterClockwiseAngels(0, 0, 1), FTCounterClockwiseAngelsTwoAngleEqualsException);
    EXPECT_THROW(FTCounterClockwiseAngels(0, 1, 2 * pi), FTCounterClockwiseAngelsTwoAngleEqualsException);
}

TEST(FTGeometry, RotateScaleAndTransform)
{
    const FTPoint centre{5, 10};
    // The offset from the centre is (-5, -10); a quarter turn makes it (10, -5), which lands on
    // (15, 5). cos(pi / 2) is not exactly 0 in doubles, hence the tolerance below.
    const FTPoint p = FTRotatePoint({0, 0}, pi / 2, centre);
    EXPECT_NEAR(p.x, 15, 1e-12);
    EXPECT_NEAR(p.y, 5, 1e-12);
    // The QTransform for the drawing layer turns the same way.
    for (double angle : {0.3, pi / 2, -2.0}) {
        const FTPoint a = FTRotatePoint({3, -7}, angle, centre);
        const FTPoint b = FTMapPoint(FTRotationTransform(angle, centre), {3, -7});
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
    }
    // Distances from the fixed point are scaled per axis: 5 + (10 - 5) * 2 = 15 and 0 + (10 - 0) *
    // 0.5 = 5.
    const FTPoint s = FTScalePoint({10, 10}, 2, 0.5, {5, 0});
    EXPECT_DOUBLE_EQ(s.x, 15);
    EXPECT_DOUBLE_EQ(s.y, 5);
    // convertPoint is overloaded for both directions, so the argument type chooses which
    // conversion runs.
    const FTPolarPoint polar = convertPoint(FTPoint{0, 2});
    EXPECT_DOUBLE_EQ(polar.angle, pi / 2);
    EXPECT_DOUBLE_EQ(polar.radius, 2);
    EXPECT_TRUE(pointsEqual(convertPoint(polar), {0, 2}));
}

TEST(FTGeometry, RectanglesAndQtConversions)
{
    const FTRect r{1, 2, -3, 4}; // negative sizes survive the round trip
    EXPECT_EQ(nsRect(r), QRectF(1, 2, -3, 4));
    const FTRect back = ftRect(nsRect(r));
    EXPECT_EQ(back.width, -3);
    EXPECT_EQ(ftPoint(QPointF(1.5, -2)).y, -2);
    EXPECT_EQ(nsSize({3, 4}), QSizeF(3, 4));

    // The farthest corner from the centre decides the size.
    const FTRect inc = FTMakeRectByCenterAndIncludeRect(FTPoint{0, 0}, FTRect{1, -2, 3, 1});
    // The rectangle spans x 1 to 4 and y -2 to -1, so the half sizes are 4 and 2, and the result
    // reaches that far on both sides of the centre.
    EXPECT_TRUE(rectsEqual(inc, {-4, -2, 8, 4}));
    EXPECT_EQ(FTMakeRectByCenterAndIncludeRect(QPointF(0, 0), QRectF(1, -2, 3, 1)), QRectF(-4, -2, 8, 4));
    EXPECT_EQ(FTCenterOfRect(QRectF(0, 0, 10, 20)), QPointF(5, 10));
}

TEST(FTGeometry, Fitting)
{
    struct Case
    {
        FTSize (*fn)(FTSize, FTSize);
        FTSize size, bounds, expected;
    };
    // For 200 x 100 in 50 x 50 the side ratios are 0.25 and 0.5. FTFit takes the smaller and gives
    // 50 x 25; FTFitOut takes the larger and gives 100 x 50, covering the bounds. FTFitReduceOnly
    // never enlarges, so 20 x 10 stays as it is.
    const Case cases[] = {
        {FTFit, {200, 100}, {50, 50}, {50, 25}},
        {FTFit, {100, 200}, {50, 50}, {25, 50}},
        {FTFitOut, {200, 100}, {50, 50}, {100, 50}},
        {FTFitOut, {100, 200}, {50, 50}, {50, 100}},
        {FTFitReduceOnly, {20, 10}, {50, 50}, {20, 10}},
        {FTFitReduceOnly, {20, 10}, {20, 50}, {20, 10}}, // not strictly smaller: through FTFit
        {FTFitReduceOnly, {200, 100}, {50, 50}, {50, 25}},
    };
    for (const Case &c : cases) {
        const FTSize r = c.fn(c.size, c.bounds);
        EXPECT_TRUE(sizesEqual(r, c.expected)) << r.width << "x" << r.height;
    }
    EXPECT_EQ(fit(QSizeF(200, 100), QSizeF(50, 50)), QSizeF(50, 25));
    EXPECT_EQ(fitOut(QSizeF(200, 100), QSizeF(50, 50)), QSizeF(100, 50));
}

TEST(FTGeometry, HandlePoints)
{
    const FTRect r{0, 0, 10, 20};
    struct Case
    {
        int kind;
        FTPoint expected;
    };
    const Case cases[] = {{6, {0, 10}}, {7, {0, 20}},  {9, {5, 0}},  {11, {5, 20}}, {13, {10, 0}},
                          {14, {10, 10}}, {15, {10, 20}}, {10, {0, 0}}, {5, {0, 0}},   {16, {0, 0}}};
    for (const Case &c : cases)
        EXPECT_TRUE(pointsEqual(FTGetOperDotPoint(c.kind, r, 0), c.expected)) << c.kind;
    // A half turn about the centre (5, 10) carries the corner (10, 20) to (0, 0).
    const FTPoint turned = FTGetOperDotPoint(15, r, pi);
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 0, 1e-12);
}

TEST(FTGeometry, PointNearSegment)
{
    struct Case
    {
        double px, py, x1, y1, x2, y2, tolerance;
        bool expected;
    };
    // With the point 1e6 off the line the cross product is 1e8 * 1e6 = 1e14, while a 32-bit
    // integer ends near 2.1e9. Held there, it still exceeds the segment length of about 1.4e8, so
    // the point is refused.
    const double huge = 1e8; // cross products around 1e14
    const Case cases[] = {
        {5, 1, 0, 0, 10, 0, 1, true},
        {5, 1.5, 0, 0, 10, 0, 1, false},
        {11.5, 0, 0, 0, 10, 0, 1, false},       // outside the grown box
        {50, 51.415, 0, 0, 100, 100, 1, true},  // cross product -141.5 taken as 141
        {3, 3, 3, 3, 3, 3, 1, false},           // zero-length segment never matches
        // Beyond the 32-bit range: the cross product is held at its largest magnitude, not
        // wrapped to a negative number that would match every point.
        {huge / 2, huge / 2 + 1e6, 0, 0, huge, huge, 1, false},
        {huge / 2, huge / 2, 0, 0, huge, huge, 1, true},
        {std::nan(""), 0, 0, 0, 10, 0, 1, false},
    };
    // The answer concerns the segment from (x1, y1) to (x2, y2), not a filled rectangle.
    for (const Case &c : cases)
        EXPECT_EQ(IsPointInRect(c.px, c.py, c.x1, c.y1, c.x2, c.y2, c.tolerance), c.expected)
            << c.px << "," << c.py;
}

TEST(FTGeometry, SegmentsIntersect)
{
    struct Case
    {
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool expected;
        const char *what;
    };
    // AB is the first pair of points and CD the second. In the "outside the segments" row the
    // lines meet at (10, 10), which is an end of AB but short of CD, whose x starts at 11, so both
    // segments have to be checked. Vertical segments get their own rows because they have no
    // finite slope.
    const Case cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, true, "crossing"},
        {0, 0, 10, 0, 5, 0, 20, 0, true, "collinear overlap through the far end"},
        {0, 0, 10, 0, 0, 1, 10, 1, false, "parallel apart"},
        {0, 0, 20, 0, 5, 0, 10, 0, true, "AB holds CD"},
        {0, 0, 4, 0, 5, 0, 10, 0, false, "collinear apart"},
        {0, 0, 10, 10, 20, 0, 11, 9, false, "lines cross outside the segments"},
        {5, -5, 5, 5, 0, 0, 10, 0, true, "vertical AB crossing"},
        {5, 1, 5, 5, 0, 0, 10, 0, false, "vertical AB above"},
        {0, 0, 0, 10, 0, 5, 0, 20, true, "vertical overlap"},
        {0, 0, 0, 10, 0, -5, 0, 20, true, "vertical, CD holds AB"},
        {0, 0, 0, 10, 0, 11, 0, 20, false, "vertical, apart along y"},
        {0, 0, 0, 10, 1, 0, 1, 10, false, "vertical, side by side"},
        {0, 0, 10, 0, 4, 0, 4, 0, true, "CD a point on AB"},
        {0, 0, 10, 0, 4, 1, 4, 1, false, "CD a point off AB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsLinesIntersected(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.expected) << c.what;
}

} // namespace
