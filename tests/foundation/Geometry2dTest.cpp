/*
 * Checks the convex hull, the polygon centroid and the scaling of vectors. The hull function works
 * in place: it moves the hull's vertices to the front of the caller's array and returns their
 * count. The tests therefore look at the front part for the hull and at the whole array for lost
 * points.
 */
#include "foundation/Geometry2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool same(Vector2d a, Vector2d b)
{
    return std::fabs(a.x - b.x) < 1e-12 && std::fabs(a.y - b.y) < 1e-12;
}

TEST(Geometry2d, ConvexHull)
{
    struct Case
    {
        const char *what;
        std::vector<Vector2d> points;
        std::vector<Vector2d> hull;
    };
    // Expected hulls start at the point with the largest x, the lowest one on a tie, and run
    // counter-clockwise. For the square, (2, 0) and (2, 2) tie on x, so (2, 0) comes first.
    const Case cases[] = {
        {"square with an inner point", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, {{2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"three on a line", {{0, 0}, {1, 0}, {2, 0}}, {{2, 0}, {0, 0}}},
        {"points on the edges are not vertices",
         {{1, 0}, {0, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},
         {{2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"duplicates", {{0, 0}, {3, 0}, {0, 0}, {0, 3}, {3, 0}}, {{3, 0}, {0, 3}, {0, 0}}},
        {"a single point", {{4, 5}}, {{4, 5}}},
        {"no points", {}, {}},
        {"one point five times", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, {{1, 1}}},
        {"vertical line", {{0, 5}, {0, 0}, {0, 2}}, {{0, 0}, {0, 5}}},
        {"triangle, scrambled", {{1, 1}, {0, 4}, {2, 2}, {-3, 0}, {5, 0}, {1, 3}}, {{5, 0}, {0, 4}, {-3, 0}}},
    };
    for (const Case &c : cases) {
        // A copy, because the call reorders its input and the original is needed for the
        // comparison below.
        std::vector<Vector2d> points = c.points;
        const std::uint32_t h = convexMN(static_cast<std::uint32_t>(points.size()), points.data());
        ASSERT_EQ(h, c.hull.size()) << c.what;
        for (std::uint32_t i = 0; i < h; ++i)
            EXPECT_TRUE(same(points[i], c.hull[i])) << c.what << " vertex " << i;
        // Nothing is lost: the points are only rearranged.
        auto less = [](Vector2d a, Vector2d b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
        std::vector<Vector2d> before = c.points;
        // The order after the hull's vertices is not fixed, so both arrays are sorted before they
        // are compared.
        std::sort(before.begin(), before.end(), less);
        std::sort(points.begin(), points.end(), less);
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(same(points[i], before[i])) << c.what;
    }
}

TEST(Geometry2d, ConvexHullOfACircleIsCounterClockwise)
{
    std::vector<Vector2d> points;
    for (int i = 0; i < 64; ++i) {
        const double a = i * 2 * M_PI / 64;
        points.push_back({std::cos(a) * 10, std::sin(a) * 10});
        points.push_back({std::cos(a) * 3, std::sin(a) * 3}); // inside
    }
    // The points were made counter-clockwise; reversing them ensures that the order checked below
    // comes from the function and not from the input.
    std::reverse(points.begin(), points.end());
    const std::uint32_t h = convexMN(static_cast<std::uint32_t>(points.size()), points.data());
    ASSERT_EQ(h, 64u);
    for (std::uint32_t i = 0; i < h; ++i) {
        const Vector2d a = points[i], b = points[(i + 1) % h], c = points[(i + 2) % h];
        // The cross product of two successive edges is positive only for a left turn; zero would
        // mean a vertex lying on a straight edge. The modulo closes the ring.
        EXPECT_GT((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x), 0) << i;
        EXPECT_NEAR(a.length(), 10, 1e-9);
    }
}

TEST(Geometry2d, Centroid)
{
    const Vector2d square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // Clockwise order makes the signed area negative, which must not move the centroid.
    const Vector2d reversed[] = {{0, 2}, {2, 2}, {2, 0}, {0, 0}};
    const Vector2d triangle[] = {{0, 0}, {3, 0}, {0, 3}};
    const Vector2d collinear[] = {{0, 0}, {1, 1}, {2, 2}};
    Vector2d c;
    ASSERT_TRUE(centerPlg(4, square, c));
    EXPECT_TRUE(same(c, {1, 1}));
    ASSERT_TRUE(centerPlg(4, reversed, c));
    EXPECT_TRUE(same(c, {1, 1}));
    ASSERT_TRUE(centerPlg(3, triangle, c));
    EXPECT_TRUE(same(c, {1, 1}));

    // A marker value: collinear points enclose no area and two points make no polygon, so both
    // calls must fail and leave it alone.
    c = {7, 7};
    EXPECT_FALSE(centerPlg(3, collinear, c));
    EXPECT_FALSE(centerPlg(2, square, c));
    EXPECT_TRUE(same(c, {7, 7})); // untouched
}

TEST(Geometry2d, VectorNorm)
{
    Vector2d v{3, 4};
    // The length is 5, so scaling to 10 doubles both parts. The zero vector below has no direction
    // to scale and must not become NaN.
    v.norm(10);
    EXPECT_TRUE(same(v, {6, 8}));
    Vector2d zero;
    zero.norm(5);
    EXPECT_TRUE(same(zero, {0, 0}));
    EXPECT_TRUE(same(Vector2d{3, 4} / 2, {1.5, 2}));
}

} // namespace
