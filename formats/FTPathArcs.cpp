#include "formats/FTPathArcs.h"

#include <QLineF>
#include <QtMath>

#include <cmath>

void FTAppendArc(QPainterPath &path, const QPointF &centre, double radius, double startDegrees, double endDegrees,
                 bool clockwise)
{
    double sweep = endDegrees - startDegrees;
    if (clockwise) {
        while (sweep > 0)
            sweep -= 360;
    } else {
        while (sweep < 0)
            sweep += 360;
    }
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // A fresh path (which may hold Qt's implicit move to the origin) or a subpath that has
    // only been moved to starts at the arc's first point instead of being joined to it.
    if (path.elementCount() == 0 || path.elementAt(path.elementCount() - 1).type == QPainterPath::MoveToElement)
        path.arcMoveTo(box, -startDegrees);
    // QPainterPath measures angles with y pointing down: negate them to keep y up.
    path.arcTo(box, -startDegrees, -sweep);
}

void FTAppendArcFromPoint(QPainterPath &path, const QPointF &corner, const QPointF &to, double radius)
{
    const QPointF from = path.currentPosition();
    const QLineF in(corner, from), out(corner, to);
    if (radius <= 0 || in.length() == 0 || out.length() == 0) {
        path.lineTo(corner);
        return;
    }
    // The angle between the two edges at the corner; the tangent points lie `t` from it.
    const double angle = qDegreesToRadians(in.angleTo(out));
    const double half = std::abs(std::remainder(angle, 2 * M_PI)) / 2;
    if (half < 1e-9 || half > M_PI / 2 - 1e-9) {
        path.lineTo(corner); // the edges run back on themselves or straight on: no corner to round
        return;
    }
    const double t = radius / std::tan(half);
    const QPointF p1 = corner + (from - corner) * (t / in.length());
    const QPointF p2 = corner + (to - corner) * (t / out.length());
    const QPointF bisector = ((p1 - corner) / t + (p2 - corner) / t);
    const double bl = std::hypot(bisector.x(), bisector.y());
    const double d = radius / std::sin(half);
    const QPointF centre = corner + bisector * (d / bl);
    path.lineTo(p1);
    const double a1 = qRadiansToDegrees(std::atan2(p1.y() - centre.y(), p1.x() - centre.x()));
    const double a2 = qRadiansToDegrees(std::atan2(p2.y() - centre.y(), p2.x() - centre.x()));
    // The short way round from p1 to p2.
    double sweep = a2 - a1;
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    FTAppendArc(path, centre, radius, a1, a1 + sweep, sweep < 0);
}
