#pragma once

#include <cmath>

namespace lumora::detail {

constexpr double kPi = 3.141592653589793;

// An angle in radians brought into [0, 2 pi).
inline double normalizeMathAngle(double a)
{
    const double full = 2.0 * kPi;
    double r = std::fmod(a, full);
    if (r < 0.0)
        r += full;
    if (r >= full)
        r = 0.0;
    return r;
}

} // namespace lumora::detail
