/*
 * Measures, compares, transforms and fits points, sizes and rectangles, and decides whether points
 * and segments meet. The functions keep no state and need no call order, as a result depends on
 * the arguments alone. Larger ones build on smaller ones: the fitting functions choose between the
 * two proportional resizes, and the arc test relies on the angle comparison. Zero divisors are not
 * caught beforehand, so infinities and NaN reach the comparisons and decide which branch is taken.
 */
#include "foundation/FTGeometry.h"
#include "foundation/FTUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

FTRect FTMakeRectByCenterAndIncludeRect(FTPoint centre, const FTRect &r)
{
    const FTPoint corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    // The farthest corner is the farthest along both axes, so doubling its offsets covers the
    // other three. With centre (0, 0) and r = (1, 2, 3, 4) it is (4, 6), which gives an 8 by 12
    // result with its origin at (-4, -6).
    FTPoint far = corners[0];
    double farDistance = FTDistanceBetweenPoints(centre, far);
    for (int i = 1; i < 4; ++i) {
        const double d = FTDistanceBetweenPoints(centre, corners[i]);
        if (d > farDistance) {
            farDistance = d;
            far = corners[i];
        }
    }
    const FTSize size{2 * std::fabs(centre.x - far.x), 2 * std::fabs(centre.y - far.y)};
    return FTMakeRectByCenterAndSize(centre, size);
}

QRectF FTMakeRectByCenterAndIncludeRect(QPointF centre, const QRectF &r)
{
    return nsRect(FTMakeRectByCenterAndIncludeRect(ftPoint(centre), ftRect(r)));
}

double FTDistanceBetweenPoints(FTPoint p, FTPoint q)
{
    // hypot does not overflow or underflow in the intermediate squares, as a plain square root of
    // their sum can.
    return std::hypot(q.x - p.x, q.y - p.y);
}

double FTAngleOfVector(FTPoint p, FTPoint q)
{
    return std::atan2(q.y - p.y, q.x - p.x);
}

FTPoint convertPoint(FTPolarPoint p)
{
    return {p.radius * std::cos(p.angle), p.radius * std::sin(p.angle)};
}

FTPolarPoint convertPoint(FTPoint p)
{
    return {std::atan2(p.y, p.x), std::sqrt(p.x * p.x + p.y * p.y)};
}

bool doublesEqual(double a, double b)
{
    // The floor of 1.0 makes the tolerance an absolute 1e-8 for small values; above that it grows
    // with them, so 1e6 allows 0.01. A NaN equals nothing, not even itself.
    const double scale = std::max({std::fabs(a), std::fabs(b), 1.0});
    return std::fabs(a - b) <= 1e-8 * scale;
}

bool anglesEqual(double a, double b)
{
    const double na = FTNormalizeMathAngle(a);
    const double nb = FTNormalizeMathAngle(b);
    // There is no floor here, unlike in doublesEqual: close to zero the tolerance shrinks with the
    // angles, so 0 and 1e-13 differ while 0 and 0 are equal.
    return std::fabs(na - nb) <= 1e-12 * std::max(std::fabs(na), std::fabs(nb));
}

bool FTCounterClockwiseAngels(double a, double b, double c)
{
    if (anglesEqual(a, b) || anglesEqual(a, c) || anglesEqual(b, c))
        throw FTCounterClockwiseAngelsTwoAngleEqualsException();
    const double twoPi = 2 * M_PI;
    const double na = FTNormalizeMathAngle(a);
    double nb = FTNormalizeMathAngle(b);
    double nc = FTNormalizeMathAngle(c);
    // Angles that come before a are lifted by a whole turn, so that the order around the circle
    // becomes a plain numeric order starting at a. For a = 3pi/2, b = 0, c = pi/2 this gives 3pi/2
    // < 2pi < 5pi/2, and b is inside.
    if (na > nb)
        nb += twoPi;
    // Equal angles have already thrown, so this catches a NaN, which fails every ordering.
    if (!(nb > na))
        return false;
    if (nc < na)
        nc += twoPi;
    return nc > nb;
}

FTPoint FTRotatePoint(FTPoint p, double angle, FTPoint centre)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    // The offset from the centre is turned and then moved back; fma rounds one product and the sum
    // together. A quarter turn takes (1, 0) about the origin to (0, 1), up to rounding.
    return {std::fma(dx, c, -(dy * s)) + centre.x, std::fma(dx, s, dy * c) + centre.y};
}

FTPoint FTScalePoint(FTPoint p, double sx, double sy, FTPoint centre)
{
    return {std::fma(p.x - centre.x, sx, centre.x), std::fma(p.y - centre.y, sy, centre.y)};
}

QTransform FTRotationTransform(double angle, FTPoint centre)
{
    QTransform t;
    // QTransform applies the operation added last to a point first, so these calls read backwards:
    // centre to the origin, turn, then back. Swapping the two translations would turn about the
    // wrong point.
    t.translate(centre.x, centre.y);
    t.rotateRadians(angle);
    t.translate(-centre.x, -centre.y);
    return t;
}

FTSize FTProportionalResizeWidthBy(FTSize size, double width)
{
    return {width, width / size.width * size.height};
}

FTSize FTProportionalResizeHeightBy(FTSize size, double height)
{
    return {height / size.height * size.width, height};
}

FTSize FTFit(FTSize size, FTSize bounds)
{
    const FTSize r = FTProportionalResizeWidthBy(size, bounds.width);
    // Filling the width is kept only if the height then stays below the bounds. For bounds of 100
    // by 100, 200 by 100 becomes 100 by 50, while 100 by 200 would stay 200 high and so becomes 50
    // by 100. A zero width with a positive height makes r.height infinite and falls to the height
    // branch.
    return bounds.height > r.height ? r : FTProportionalResizeHeightBy(size, bounds.height);
}

FTSize FTFitOut(FTSize size, FTSize bounds)
{
    const FTSize r = FTProportionalResizeWidthBy(size, bounds.width);
    // The opposite test to FTFit: 200 by 100 over 100 by 100 would be only 50 high, so the height
    // decides and the result is 200 by 100.
    return r.height > bounds.height ? r : FTProportionalResizeHeightBy(size, bounds.height);
}

FTSize FTFitReduceOnly(FTSize size, FTSize bounds)
{
    if (bounds.width > size.width && bounds.height > size.height)
        return size;
    return FTFit(size, bounds);
}

QSizeF fit(const QSizeF &size, const QSizeF &bounds)
{
    const qreal h = bounds.width() / size.width() * size.height();
    if (bounds.height() > h)
        return QSizeF(bounds.width(), h);
    return QSizeF(size.width() * (bounds.height() / size.height()), bounds.height());
}

QSizeF fitOut(const QSizeF &size, const QSizeF &bounds)
{
    const qreal h = bounds.width() / size.width() * size.height();
    if (h > bounds.height())
        return QSizeF(bounds.width(), h);
    return QSizeF(size.width() * (bounds.height() / size.height()), bounds.height());
}

FTPoint FTGetOperDotPoint(int kind, const FTRect &r, double angle)
{
    double x = r.x;
    double y = r.y;
    switch (kind) {
    case 6:
        y = r.y + r.height / 2;
        break;
    case 7:
        y = r.y + r.height;
        break;
    case 9:
        x = r.x + r.width / 2;
        break;
    case 11:
        x = r.x + r.width / 2;
        y = r.y + r.height;
        break;
    case 13:
        x = r.x + r.width;
        break;
    case 14:
        x = r.x + r.width;
        y = r.y + r.height / 2;
        break;
    case 15:
        x = r.x + r.width;
        y = r.y + r.height;
        break;
    default:
        break;
    }
    // The handle is placed on the unturned frame first and then turned about the frame's centre.
    // Skipping a zero angle leaves the coordinates free of rounding from the rotation.
    if (angle != 0)
        rotatePoint(&x, &y, angle, r.x + r.width / 2, r.y + r.height / 2);
    return {x, y};
}

bool IsPointInRect(double px, double py, double x1, double y1, double x2, double y2, double tolerance)
{
    // The distance below is measured to the endless line, so this box, grown by the tolerance, is
    // what keeps out points beyond the ends. Taking min and max allows the ends in either order.
    if (px < std::min(x1, x2) - tolerance || py < std::min(y1, y2) - tolerance || px > std::max(x1, x2) + tolerance
        || py > std::max(y1, y2) + tolerance)
        return false;
    const double cross = (y1 - py) * (x2 - x1) - (x1 - px) * (y2 - y1);
    if (std::isnan(cross))
        return false;
    // The cross product counts as a whole number; far outside any page it is held at the
    // largest 32-bit magnitude rather than overflowing.
    const double limit = std::numeric_limits<qint32>::max();
    const double magnitude = std::min(std::fabs(std::trunc(cross)), limit);
    // The cross product divided by the length is the distance from the line: for (0, 0)-(3, 4) and
    // the point (2, 0) it is 8 / 5 = 1.6. A zero length gives 0 / 0, and the comparison with NaN
    // is false.
    const double length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    return tolerance >= magnitude / length;
}

// Whether (x, y) lies on the segment from a to b, which is not vertical; exact comparisons.
static bool onNonVerticalSegment(double x, double y, double ax, double ay, double bx, double by)
{
    const double s = (x - ax) / (bx - ax);
    return s >= 0 && s <= 1 && y == s * (by - ay) + ay;
}

bool IsLinesIntersected(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    const double d1 = (x2 - x1) * (y4 - y3);
    const double d2 = (y2 - y1) * (x4 - x3);
    // Equal products mean parallel segments, including those shrunk to a point; they must be
    // handled here because the general formula divides by d2 - d1.
    if (d1 == d2) {
        if (x4 != x3) {
            // t places the first end of AB along CD by x alone. Once it falls within CD's span,
            // its y settles the answer, since a parallel line that misses there misses everywhere.
            const double t = (x1 - x3) / (x4 - x3);
            if (t >= 0 && t <= 1)
                return y1 == t * (y4 - y3) + y3;
            const double t2 = (x2 - x3) / (x4 - x3);
            if (t2 >= 0 && t2 <= 1)
                return y2 == t2 * (y4 - y3) + y3;
            // Neither end of AB lies within CD: they still overlap when AB holds CD.
            return x2 != x1 && onNonVerticalSegment(x3, y3, x1, y1, x2, y2);
        }
        // CD is vertical (or a single point) and AB parallel to it.
        if (x1 == x2) {
            return x1 == x3 && std::max(std::min(y1, y2), std::min(y3, y4)) <= std::min(std::max(y1, y2), std::max(y3, y4));
        }
        // AB is not vertical, so CD is the single point (x3, y3).
        return onNonVerticalSegment(x3, y3, x1, y1, x2, y2);
    }
    // t is the crossing's position along CD, 0 at (x3, y3) and 1 at (x4, y4). For (0, 0)-(4, 4)
    // and (0, 4)-(4, 0), t = 16 / 32 = 0.5, and s below is also 0.5, so they meet.
    const double t = ((y3 - y1) * (x2 - x1) - (y2 - y1) * (x3 - x1)) / (d2 - d1);
    if (t < 0 || t > 1)
        return false;
    // A vertical AB has no x extent to divide by, so the crossing's y is compared with its ends,
    // in either order.
    if (x2 == x1) {
        const double y = y4 * t + y3 * (1 - t);
        return (y1 <= y && y <= y2) || (y2 <= y && y <= y1);
    }
    const double s = (t * (x4 - x3) + x3 - x1) / (x2 - x1);
    return s >= 0 && s <= 1;
}
