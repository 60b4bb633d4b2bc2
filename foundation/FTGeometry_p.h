#pragma once

// Angle normalisation and in-place rotation used by the geometry files until the shared small
// utilities provide them.

#include <cmath>

namespace ftgeometry {

// The angle brought into [0, 2pi) by whole turns; -0 becomes +0.
inline double normalizeAngle(double angle)
{
    const double twoPi = 2 * M_PI;
    if (angle >= 0 && angle < twoPi)
        return angle + 0.0;
    double turns = std::fmod(angle / twoPi, 1.0);
    if (turns < 0)
        turns += 1;
    const double r = turns * twoPi;
    return r >= twoPi ? 0.0 : r;
}

inline void rotateInPlace(double *x, double *y, double angle, double cx, double cy)
{
    if (!x || !y)
        return;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = *x - cx;
    const double dy = *y - cy;
    *x = cx + c * dx - s * dy;
    *y = cy + s * dx + c * dy;
}

} // namespace ftgeometry
