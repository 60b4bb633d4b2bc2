#pragma once

// A small library of plane computational geometry on its own vector type: the convex hull of
// a point set and the area centroid of a polygon.

#include <cmath>
#include <cstdint>

struct Vector2d
{
    double x = 0;
    double y = 0;

    double length() const { return std::sqrt(x * x + y * y); }
    // Scales the vector to the length d; a zero vector stays unchanged.
    Vector2d &norm(double d)
    {
        const double l = length();
        if (l > 0) {
            x *= d / l;
            y *= d / l;
        }
        return *this;
    }
};

inline Vector2d operator+(Vector2d a, Vector2d b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2d operator-(Vector2d a, Vector2d b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2d operator*(Vector2d a, double d) { return {a.x * d, a.y * d}; }
inline Vector2d operator/(Vector2d a, double d) { return {a.x / d, a.y / d}; }
inline double operator*(Vector2d a, Vector2d b) { return a.x * b.x + a.y * b.y; } // dot product

// Rearranges the n points so that the first h of them are the vertices of their convex hull,
// counter-clockwise in y-up coordinates (clockwise on the flipped canvas), starting at the
// lowest point (of equal ones the one with the greatest x); answers h. Points on a hull edge
// between two vertices are not vertices. The other points follow in no particular order.
// Gift wrapping, O(n·h).
std::uint32_t convexMN(std::uint32_t n, Vector2d *points);

// The area centroid of the closed polygon of n vertices (either orientation). False, with the
// centre untouched, for fewer than three vertices or no area.
bool centerPlg(std::uint32_t n, const Vector2d *polygon, Vector2d &centre);
