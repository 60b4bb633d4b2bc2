/*
 * Pure arithmetic for a label burn: radii, speeds, pitches and colours go in, and sectors, frames,
 * turns and grey values come out, with no state kept.
 */
#include "discprint/LFCalculations.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kLabelAreaStart = 0x30000;
}

bool CalcStartSector(double innerMM, double outerMM, unsigned &sector)
{
    if (!(innerMM < outerMM) || innerMM < 22.0 || innerMM > 59.0 || outerMM < 22.0 || outerMM > 59.0)
        return false;
    // 576 is 24 squared, so 24 mm gives exactly 0x30000; a smaller radius makes this negative, and
    // 22 mm starts near sector 120,891.
    const double between = 1000.0 * kPi * (innerMM * innerMM - 576.0) / 0.74 / 5.1584;
    sector = unsigned(std::trunc(between + kLabelAreaStart));
    return true;
}

bool CalcEFMframes(double rev, double enc, unsigned &frames)
{
    if (!(rev > 0.0) || !(enc > 0.0))
        return false;
    // A rev of 4500 with an enc of 45 gives 4410.
    const double v = std::trunc(enc * 441000.0 / rev);
    if (!(v >= 1.0) || v > 4294967295.0)
        return false;
    frames = unsigned(v);
    return true;
}

double CalcFeedStepLength(double resolution, unsigned divider, bool microStep)
{
    return microStep ? resolution / divider : resolution;
}

int CalcTracks(double innerMM, double outerMM, double pitch)
{
    if (!(pitch > 0.0))
        return 0;
    const double v = std::trunc((outerMM - innerMM) / pitch * 1000.0);
    if (!(v > 0.0))
        return 0;
    return v > 2147483647.0 ? 2147483647 : int(v);
}

double CalcGamma(double pitch)
{
    // Pitch 1 gives 1.5 and a pitch near 20.1 reaches 0. A negative pitch yields not a number,
    // which the next test turns into 0.
    double v = (1.5 - 0.5 * std::log(pitch)) * 100.0;
    if (!(v > 0.0))
        v = 0.0;
    if (v > 4294967295.0)
        v = 4294967295.0;
    return std::trunc(v) / 100.0;
}

uint8_t CalcMonoTone(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint8_t(unsigned(0.299 * red + 0.587 * green + 0.114 * blue) & 0xFF);
}

uint8_t GammaCorrection(uint8_t value, double gamma)
{
    // A gamma above 1 darkens: 128 at gamma 2 gives 64.
    return uint8_t(unsigned(std::pow(value / 255.0, gamma) * 255.0) & 0xFF);
}
