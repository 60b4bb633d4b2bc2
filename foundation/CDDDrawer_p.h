#pragma once

#include "foundation/FTUtilities.h"

#include <QPainterPath>
#include <QPointF>

#include <cmath>

namespace lumora::drawing {

// Appends a circular arc the way the design's paths are written: angles in degrees measured
// from +x towards +y of the page (y grows downward, so growing angles turn clockwise on
// screen); `clockwise` false walks from `startDeg` to `endDeg` with growing angles. A line
// joins the current point to the arc's start; an empty path starts at the arc's start.
inline void appendArc(QPainterPath &path, QPointF c, double r, double startDeg, double endDeg, bool clockwise)
{
    double sweep;
    if (!clockwise) {
        sweep = std::fmod(endDeg - startDeg, 360.0);
        if (sweep < 0)
            sweep += 360.0;
    } else {
        sweep = std::fmod(startDeg - endDeg, 360.0);
        if (sweep < 0)
            sweep += 360.0;
        sweep = -sweep;
    }
    const double a0 = startDeg * M_PI / 180.0;
    const QPointF start(c.x() + r * std::cos(a0), c.y() + r * std::sin(a0));
    if (path.elementCount() == 0)
        path.moveTo(start);
    else
        path.lineTo(start);
    if (r <= 0)
        return;
    // Qt measures angles counter-clockwise on a y-down device: the mirror of ours.
    path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -startDeg, -sweep);
}

// `p` turned about `c` by `t` radians (rotatePoint of the small utilities).
inline QPointF rotated(QPointF p, QPointF c, double t)
{
    double x = p.x(), y = p.y();
    rotatePoint(&x, &y, t, c.x(), c.y());
    return QPointF(x, y);
}

} // namespace lumora::drawing
