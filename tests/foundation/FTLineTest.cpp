/*
 * Checks lines kept in normal form, as the angle of the normal and a distance from the origin, and
 * the functions built on them. The early tests fix that form and what is read from it; the later
 * ones cover crossings of lines, circles and rectangle sides, then the ordering of rectangles by
 * distance. Inputs without a single answer, such as equal points or parallel lines, must throw,
 * while a circle that is missed gives an empty list.
 */
#include "foundation/FTLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = M_PI;

// The label is needed because a failure is reported at the lines inside this helper, not at the
// calling test.
void expectPoint(FTPoint actual, FTPoint expected, const char *what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

// A line satisfies x * cos(angle) + y * sin(angle) = distance. For (0, 2) and (2, 0) the angle is
// pi/4 and the distance 2 * sin(pi/4) = sqrt(2), whichever point comes first. Left of the origin
// the normal turns to pi, so that the distance stays positive.
TEST(FTLine, NormalForm)
{
    struct Case
    {
        FTLine line;
        double angle, distance;
        const char *what;
    };
    const Case cases[] = {
        {FTLine({0, 1}, {1, 1}), pi / 2, 1, "horizontal"},
        {FTLine({2, 0}, {2, 5}), 0, 2, "vertical"},
        {FTLine({-2, 5}, {-2, 0}), pi, 2, "vertical left of the origin"},
        {FTLine({0, 0}, {1, 1}), 3 * pi / 4, 0, "through the origin"},
        {FTLine({0, 2}, {2, 0}), pi / 4, std::sqrt(2.0), "diagonal"},
        {FTLine({2, 0}, {0, 2}), pi / 4, std::sqrt(2.0), "diagonal, other way"},
        {FTLine({3, 4}, pi / 2), 0, 3, "direction pi/2"},
        {FTLine({-3, 4}, pi / 2), pi, 3, "direction pi/2 left of the origin"},
        {FTLine({0, 1}, 0.0), pi / 2, 1, "direction 0"},
        {FTLine({0, 2}, -pi / 4), pi / 4, std::sqrt(2.0), "direction -pi/4"},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(c.line.angle(), c.angle, 1e-12) << c.what;
        EXPECT_NEAR(c.line.distance(), c.distance, 1e-12) << c.what;
        // The tolerance above would let a tiny negative distance pass, so the sign is checked
        // separately.
        EXPECT_GE(c.line.distance(), 0) << c.what;
    }
    EXPECT_THROW(FTLine({1, 2}, {1, 2}), FTLine::NotAllowEqualPointsException);
}

TEST(FTLine, AxesAndIntercepts)
{
    const FTLine horizontal({0, 1}, {1, 1});
    EXPECT_TRUE(horizontal.isParallelAxisOx());
    EXPECT_FALSE(horizontal.isParallelAxisOy());
    // delta is the signed place where an axis-parallel line cuts the other axis. For x = -2 it is
    // -2, although distance() is 2.
    EXPECT_DOUBLE_EQ(horizontal.delta(), 1);
    EXPECT_THROW(horizontal.xWhenYIsZero(), FTLine::ItIsImpossibleCalculateXException);

    const FTLine vertical({2, 0}, {2, 5});
    EXPECT_TRUE(vertical.isParallelAxisOy());
    EXPECT_DOUBLE_EQ(vertical.delta(), 2);
    EXPECT_THROW(vertical.yWhenXIsZero(), FTLine::ItIsImpossibleCalculateYException);
    EXPECT_NEAR(FTLine({-2, 5}, {-2, 0}).delta(), -2, 1e-12);

    // The foot of the perpendicular, not the axis intercept.
    EXPECT_NEAR(FTLine({0, 2}, {2, 0}).xWhenYIsZero(), 1, 1e-12);

    const FTLine diagonal({0, 2}, {2, 0});
    EXPECT_TRUE(diagonal.pointIsOnLine({1, 1}));
    EXPECT_FALSE(diagonal.pointIsOnLine({1, 1.001}));
    // The deviation is signed: the origin gives 0 - sqrt(2), so its side of the line is negative.
    EXPECT_NEAR(diagonal.deviationOfPoint({0, 0}), -std::sqrt(2.0), 1e-12);
}

TEST(FTLine, LineIntersections)
{
    expectPoint(FTPointOfSuppressionLines(FTLine({2, 0}, {2, 5}), FTLine({0, 1}, {1, 1})), {2, 1}, "axes");
    expectPoint(FTPointOfSuppressionLines(FTLine({0, 0}, {1, 1}), FTLine({0, 2}, {2, 0})), {1, 1}, "diagonals");
    // Both lines have a normal along the y axis, so there is no single crossing to return.
    EXPECT_THROW(FTPointOfSuppressionLines(FTLine({0, 1}, {1, 1}), FTLine({0, 3}, {-1, 3})),
                 FTLine::AllowOnlyNotParallelLinesException);

    // (3, 3) is on the same line but past the end of the segment, so both conditions matter.
    EXPECT_TRUE(FTPointLaysOnSegment({1, 1}, {0, 0}, {2, 2}));
    EXPECT_FALSE(FTPointLaysOnSegment({3, 3}, {0, 0}, {2, 2}));
    EXPECT_THROW(FTPointLaysOnSegment({0, 0}, {1, 1}, {1, 1}), FTLine::NotAllowEqualPointsException);
}

TEST(FTLine, LineAndCircle)
{
    struct Case
    {
        FTPoint p1, p2;
        std::vector<FTPoint> expected;
    };
    // The circle is the unit circle about the origin. Equal points give an empty list here, where
    // the FTLine constructor throws.
    const Case cases[] = {
        {{-5, 0}, {5, 0}, {{-1, 0}, {1, 0}}},
        {{5, 0}, {-5, 0}, {{-1, 0}, {1, 0}}}, // ordered along the parameter, not the given points
        {{0, -5}, {0, 5}, {{0, -1}, {0, 1}}},
        {{-5, 1}, {5, 1}, {{0, 1}}},          // tangent
        {{-5, 2}, {5, 2}, {}},
        {{-1, -1}, {1, 1}, {{-std::sqrt(0.5), -std::sqrt(0.5)}, {std::sqrt(0.5), std::sqrt(0.5)}}},
        {{1, 1}, {1, 1}, {}},
    };
    for (const Case &c : cases) {
        const std::vector<FTPoint> points = FTPointsOfSuppressionLineAndCircle(c.p1, c.p2, {0, 0}, 1);
        // The count must match before the loop indexes the expected points, so this check ends the
        // test on failure.
        ASSERT_EQ(points.size(), c.expected.size()) << c.p1.x << "," << c.p1.y;
        for (std::size_t i = 0; i < points.size(); ++i)
            expectPoint(points[i], c.expected[i], "line and circle");
    }
}

TEST(FTLine, RectangleAndItsOwnCircle)
{
    const FTRect r{0, 0, 10, 10};
    // The centre (5, 5) is 5 from each side, so a circle of radius 6 cuts a side at sqrt(36 - 25)
    // = sqrt(11) either way from its middle. The points come in pairs, going round the sides y =
    // 0, x = 10, y = 10, x = 0.
    const double s = std::sqrt(11.0);
    const std::vector<FTPoint> eight = FTPointsOfSuppressionRectAndItSelfCyrcle(r, 6);
    const FTPoint expected[8] = {{5 - s, 0}, {5 + s, 0},  {10, 5 - s}, {10, 5 + s},
                                 {5 + s, 10}, {5 - s, 10}, {0, 5 + s},  {0, 5 - s}};
    ASSERT_EQ(eight.size(), 8u);
    for (int i = 0; i < 8; ++i)
        expectPoint(eight[i], expected[i], "radius 6");

    // At radius 5 the circle only touches the sides. Each touching point is given twice, which
    // keeps the count at 8 and explains the index i / 2.
    const std::vector<FTPoint> tangent = FTPointsOfSuppressionRectAndItSelfCyrcle(r, 5);
    const FTPoint midpoints[4] = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    ASSERT_EQ(tangent.size(), 8u);
    for (int i = 0; i < 8; ++i)
        expectPoint(tangent[i], midpoints[i / 2], "radius 5");

    // Radius 4 does not reach the sides, and 8 is more than the half diagonal of about 7.07, so
    // the whole rectangle lies inside the circle.
    EXPECT_TRUE(FTPointsOfSuppressionRectAndItSelfCyrcle(r, 4).empty());
    EXPECT_TRUE(FTPointsOfSuppressionRectAndItSelfCyrcle(r, 8).empty());
}

TEST(FTLine, SortRectanglesByDistance)
{
    std::vector<QRectF> rects{QRectF(20, 0, 2, 2), QRectF(-1, -1, 2, 2), QRectF(5, 5, 2, 2)};
    // The function returns a negative, zero or positive number, while std::sort needs a strict
    // "less than", hence the comparison with 0.
    std::sort(rects.begin(), rects.end(), [](const QRectF &a, const QRectF &b) {
        return sortFunctionDistanceCenterRectFromPoint(a, b, QPointF(0, 0)) < 0;
    });
    EXPECT_EQ(rects.front(), QRectF(-1, -1, 2, 2));
    EXPECT_EQ(rects.back(), QRectF(20, 0, 2, 2));

    const FTLine vertical({10, 0}, {10, 1});
    // Only the perpendicular distance counts: the centre (9, 101) is 1 from the line x = 10 and
    // (1, 1) is 9 from it, however far along they lie.
    EXPECT_EQ(sortFunctionDistanceCenterRectFromLine(QRectF(8, 100, 2, 2), QRectF(0, 0, 2, 2), vertical), -1);
    EXPECT_EQ(sortFunctionDistanceCenterRectFromLine(QRectF(0, 0, 2, 2), QRectF(8, 100, 2, 2), vertical), 1);
    // Both centres 1 from the line, on either side.
    EXPECT_EQ(sortFunctionDistanceCenterRectFromLine(QRectF(8, 0, 2, 2), QRectF(10, 50, 2, 2), vertical), 0);
}

} // namespace
