/*
 * Finds the convex hull of a set of points and the centroid of a polygon. convexMN() reorders the
 * caller's array so that the hull's corners stand first, in ring order, and returns their number.
 * centerPlg() only reads its array and needs the corners in ring order, so it can take that
 * leading part directly.
 */
#include "foundation/Geometry2d.h"

#include <cmath>
#include <utility>

std::uint32_t convexMN(std::uint32_t n, Vector2d *points)
{
    if (n < 2)
        return n;
    // The start: lowest y, of those the greatest x; the earliest of identical points.
    std::uint32_t start = 0;
    for (std::uint32_t i = 1; i < n; ++i) {
        const Vector2d &p = points[i];
        const Vector2d &best = points[start];
        if (p.y < best.y || (p.y == best.y && p.x > best.x))
            start = i;
    }
    std::swap(points[0], points[start]);

    // Each step takes the point that turns least from the current direction: the largest
    // signed squared cosine c·|c|/|v|², of points in one direction the farthest.
    Vector2d d{1, 0};
    for (std::uint32_t k = 0;; ++k) {
        const Vector2d p = points[k];
        double bestScore = -2;
        double bestLength = 0;
        // From the second corner on, the start is the candidate to beat; if no point does, winner
        // stays 0 and the ring is closed. In the first step -2 lies below every possible score.
        if (k > 0) {
            const Vector2d v = points[0] - p;
            const double l = v * v;
            const double c = d * v;
            bestScore = std::fabs(c) / l * c;
            bestLength = l;
        }
        std::uint32_t winner = 0;
        for (std::uint32_t j = k + 1; j < n; ++j) {
            const Vector2d v = points[j] - p;
            const double l = v * v;
            // A point coinciding with p has no direction and would divide by zero.
            if (!(l > 0))
                continue;
            const double c = d * v;
            // Squaring with the sign kept avoids a square root. From direction (1, 0), the offset
            // (1, 1) scores 0.5 and (0, 1) scores 0, so (1, 1) wins.
            const double s = std::fabs(c) / l * c;
            if (s > bestScore || (s == bestScore && l > bestLength)) {
                bestScore = s;
                bestLength = l;
                winner = j;
            }
        }
        if (winner == 0)
            return k + 1;
        std::swap(points[k + 1], points[winner]);
        d = points[k + 1] - p;
    }
}

bool centerPlg(std::uint32_t n, const Vector2d *polygon, Vector2d &centre)
{
    if (n < 3)
        return false;
    double area2 = 0;
    double cx = 0;
    double cy = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Vector2d &pi = polygon[i];
        const Vector2d &pj = polygon[i == 0 ? n - 1 : i - 1];
        // Twice the signed area of the triangle formed with the origin. The sign cancels in the
        // final division, so either direction of travel works. The unit square sums to area2 = 2
        // and cx = cy = 3, giving 3 / 6 = 0.5.
        const double cross = pj.x * pi.y - pj.y * pi.x;
        area2 += cross;
        cx += (pj.x + pi.x) * cross;
        cy += (pi.y + pj.y) * cross;
    }
    // Corners on one line enclose no area; centre is then left as it was.
    if (area2 == 0)
        return false;
    centre = Vector2d{cx, cy} / (3 * area2);
    return true;
}
