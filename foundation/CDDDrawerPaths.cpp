// Outlines of the basic and smart shapes. Every outline is built unrotated and unflipped in
// its box; the figure transform places it when it is drawn or hit-tested.

#include "foundation/CDDDrawer.h"
#include "foundation/CDDDrawer_p.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

using lumora::drawing::appendArc;
using lumora::drawing::rotated;

namespace {

// Joins the points in order and closes the outline. The first point needs moveTo, because a fresh
// QPainterPath would otherwise start its line at the origin. Lists that repeat their first point
// at the end keep the same shape.
QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    p.closeSubpath();
    return p;
}

// Maps an outline built in an h-by-h frame onto the box.
QPainterPath mapFrame(const QPainterPath &p, double sx, double x, double y)
{
    // Scales x by sx, keeps y, then moves to the box: with h = 40 and sx = 2.5, frame x = 40 lands
    // 100 units right of x.
    QTransform t(sx, 0, 0, 1, x, y);
    QPainterPath out = t.map(p);
    // The moon, cloud and callout are built with Qt's default odd-even rule, so winding is set
    // here.
    out.setFillRule(Qt::WindingFill);
    return out;
}

} // namespace

QPainterPath CDDDrawer::PathRect(double x, double y, double w, double h) const
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    p.addRect(QRectF(x, y, w, h));
    return p;
}

// An open diagonal from one corner to the opposite one; it is not closed.
QPainterPath CDDDrawer::PathLine(double x, double y, double w, double h) const
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    p.moveTo(x, y);
    p.lineTo(x + w, y + h);
    return p;
}

QPainterPath CDDDrawer::PathCircle(double x, double y, double w, double h, double hole) const
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    p.addEllipse(QRectF(x, y, w, h));
    if (hole != 0) {
        // A hole of 1 would coincide with the outer ellipse, so it is held at 0.995 to leave a
        // thin ring.
        const double q = hole == 1 ? 0.995 : hole;
        // Both ellipses run the same way round, so the winding rule would fill the hole; odd-even
        // cuts it out. With w = 100 and hole = 0.5 the inner radius across is 25.
        p.setFillRule(Qt::OddEvenFill);
        const QPointF c(x + w / 2, y + h / 2);
        p.addEllipse(c, q * w / 2, q * h / 2);
    }
    return p;
}

QPainterPath CDDDrawer::PathRoundedRectangle(double x, double y, double w, double h, double radius) const
{
    // The radius is a share of half the shorter side: a 100 by 40 box with 0.5 gives 10, and 1
    // turns the short sides into half circles.
    const double R = std::min(w, h) / 2 * radius;
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    // Tangent-arc corners: each corner arc runs from the side before to the side after.
    p.moveTo(x, y + h - R);
    p.lineTo(x, y + R);
    appendArc(p, QPointF(x + R, y + R), R, 180, 270, false);
    p.lineTo(x + w - R, y);
    appendArc(p, QPointF(x + w - R, y + R), R, 270, 360, false);
    p.lineTo(x + w, y + h - R);
    appendArc(p, QPointF(x + w - R, y + h - R), R, 0, 90, false);
    p.lineTo(x + R, y + h);
    appendArc(p, QPointF(x + R, y + h - R), R, 90, 180, false);
    p.closeSubpath();
    return p;
}

// For right-angled shapes, corners 0 to 3 put the right angle at (x, y + h), (x + w, y + h), (x,
// y) and (x + w, y). For the others they put the apex at the middle of the y, y + h, x and x + w
// sides.
QPainterPath CDDDrawer::PathTriangle(double x, double y, double w, double h, int corner, int rightAngled) const
{
    if (rightAngled) {
        switch (corner) {
        case 0: return polygonPath({{x, y}, {x, y + h}, {x + w, y + h}});
        case 1: return polygonPath({{x + w, y}, {x + w, y + h}, {x, y + h}});
        case 2: return polygonPath({{x + w, y}, {x, y + h}, {x, y}});
        case 3: return polygonPath({{x, y}, {x + w, y}, {x + w, y + h}});
        default: break;
        }
    } else {
        switch (corner) {
        case 0: return polygonPath({{x + w / 2, y}, {x, y + h}, {x + w, y + h}});
        case 1: return polygonPath({{x + w / 2, y + h}, {x + w, y}, {x, y}});
        case 2: return polygonPath({{x, y + h / 2}, {x + w, y + h}, {x + w, y}});
        case 3: return polygonPath({{x + w, y + h / 2}, {x, y}, {x, y + h}});
        default: break;
        }
    }
    // An unknown corner gives a triangle without area at the origin, not an empty path.
    return polygonPath({{0, 0}, {0, 0}, {0, 0}});
}

QPainterPath CDDDrawer::PathPolygon(double x, double y, double w, double h, double, int sides) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const int n = sides;
    // The h test also protects the division by h below.
    if (n < 3 || h == 0)
        return path; // fewer than three sides: no outline
    const QPointF C(x + w / 2, y + h / 2);
    const double k = w / h;
    // Corners are computed on a circle of diameter h and stretched sideways to the box width.
    auto stretch = [&](QPointF p) { return QPointF(C.x() + (p.x() - C.x()) * k, p.y()); };
    QPointF P(C.x(), y);
    // Even counts above 4 start half a step on, so a flat side faces y; a hexagon turns by 30
    // degrees. Four sides keep a corner there and make a diamond.
    if (n % 2 == 0 && n > 4) {
        P = rotated(P, C, M_PI / n);
        path.moveTo(stretch(P));
    } else {
        path.moveTo(C.x(), y);
    }
    for (int i = 1; i < n; ++i) {
        // P itself stays unstretched; rotating a stretched point would leave the circle and
        // distort the later corners.
        P = rotated(P, C, 2 * M_PI / n);
        path.lineTo(stretch(P));
    }
    path.closeSubpath();
    return path;
}

// Touches all four sides of the box. A six-sided PathPolygon keeps its corners on an ellipse
// instead, so its flat side lies about 0.067 h inside.
QPainterPath CDDDrawer::PathHexagon(double x, double y, double w, double h) const
{
    return polygonPath({{x + w / 4, y}, {x + 3 * w / 4, y}, {x + w, y + h / 2}, {x + 3 * w / 4, y + h},
                        {x + w / 4, y + h}, {x, y + h / 2}, {x + w / 4, y}});
}

QPainterPath CDDDrawer::PathOctagon(double x, double y, double w, double h) const
{
    return polygonPath({{x + w / 4, y}, {x + 3 * w / 4, y}, {x + w, y + h / 4}, {x + w, y + 3 * h / 4},
                        {x + 3 * w / 4, y + h}, {x + w / 4, y + h}, {x, y + 3 * h / 4}, {x, y + h / 4},
                        {x + w / 4, y}});
}

QPainterPath CDDDrawer::PathCross(double x, double y, double w, double h) const
{
    return polygonPath({{x + w / 4, y}, {x + 3 * w / 4, y}, {x + 3 * w / 4, y + h / 4}, {x + w, y + h / 4},
                        {x + w, y + 3 * h / 4}, {x + 3 * w / 4, y + 3 * h / 4}, {x + 3 * w / 4, y + h},
                        {x + w / 4, y + h}, {x + w / 4, y + 3 * h / 4}, {x, y + 3 * h / 4}, {x, y + h / 4},
                        {x + w / 4, y + h / 4}, {x + w / 4, y}});
}

// The shaft fills the middle half of the height for three quarters of the width, and the head
// takes the last quarter.
QPainterPath CDDDrawer::PathArrow(double x, double y, double w, double h) const
{
    return polygonPath({{x, y + h / 4}, {x + 3 * w / 4, y + h / 4}, {x + 3 * w / 4, y}, {x + w, y + h / 2},
                        {x + 3 * w / 4, y + h}, {x + 3 * w / 4, y + 3 * h / 4}, {x, y + 3 * h / 4}, {x, y + h / 4}});
}

QPainterPath CDDDrawer::PathTwoWayArrow(double x, double y, double w, double h) const
{
    return polygonPath({{x, y + h / 2}, {x + w / 4, y}, {x + w / 4, y + h / 4}, {x + 3 * w / 4, y + h / 4},
                        {x + 3 * w / 4, y}, {x + w, y + h / 2}, {x + 3 * w / 4, y + h},
                        {x + 3 * w / 4, y + 3 * h / 4}, {x + w / 4, y + 3 * h / 4}, {x + w / 4, y + h},
                        {x, y + h / 2}});
}

QPainterPath CDDDrawer::PathTrapezoid(double x, double y, double w, double h, double slant) const
{
    // Inset of each end of the y + h side: w = 100 and slant 0.5 give 25. Slant 0 is a rectangle,
    // and 1 closes that side to a point.
    const double d = slant * w / 2;
    return polygonPath({{x, y}, {x + w, y}, {x + w - d, y + h}, {x + d, y + h}, {x, y}});
}

QPainterPath CDDDrawer::PathMoon(double x, double y, double w, double h, double curvature) const
{
    QPainterPath p;
    appendArc(p, QPointF(h / 2, h / 2), h / 2, 90, 270, false);
    const double q = curvature == 1 ? 0.995 : curvature;
    // Below 0.1 the inner arc is left out, and closing the path with a straight line gives a half
    // disc.
    if (curvature == 1 || q >= 0.1) {
        const float s = float(1 - std::pow(1 - q, 3));
        // R * sin(a) is always h / 2 and the centre is moved by R * cos(a), so the inner arc meets
        // the ends of the outer half circle. Curvature 0.5 gives s = 0.875, R about 0.571 h and a
        // about 61 degrees.
        const float R = float(h / (2 * s));
        const float a = std::asin(s);
        const float cx = R * std::cos(a) + float(h / 2);
        appendArc(p, QPointF(cx, h / 2), R, 180 + a * 180 / M_PI, 180 - a * 180 / M_PI, true);
    }
    p.closeSubpath();
    // The half disc is just h / 2 wide, hence the factor 2 to fill the box. A zero height gives
    // scale 0 instead of a division by zero.
    return mapFrame(p, h != 0 ? 2 * w / h : 0, x, y);
}

QPainterPath CDDDrawer::PathStar(double x, double y, double w, double h, double ratio, int points) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const int n = points;
    if (n < 2 || h == 0)
        return path; // fewer than two points: no outline
    // A zero ratio would collapse all inner corners into the centre, so a tiny radius is kept.
    const double r = ratio == 0 ? 0.005 : ratio;
    const QPointF C(x + w / 2, y + h / 2);
    const double k = w / h;
    auto stretch = [&](QPointF p) { return QPointF(C.x() + (p.x() - C.x()) * k, p.y()); };
    QPointF O(C.x(), y);
    // Inner corners lie half a step between the outer ones: for five points they start at 36
    // degrees, and both sets then advance by 72.
    QPointF I = rotated(QPointF(C.x(), C.y() - r * h / 2), C, M_PI / n);
    path.moveTo(O);
    path.lineTo(stretch(I));
    for (int i = 1; i < n; ++i) {
        O = rotated(O, C, 2 * M_PI / n);
        path.lineTo(stretch(O));
        I = rotated(I, C, 2 * M_PI / n);
        path.lineTo(stretch(I));
    }
    path.closeSubpath();
    return path;
}

QPainterPath CDDDrawer::PathCloud(double x, double y, double w, double h) const
{
    const double c = h / 2, q = h / 4;
    QPainterPath p;
    // 0.8660254 is the cosine of 30 degrees, so P is the 210-degree point of the first arc's
    // circle and the outline starts where that arc does.
    const QPointF P(c - 0.8660254 * q, q / 2);
    p.moveTo(P);
    appendArc(p, QPointF(c, q), q, 210, 330, false);
    const double start = 270 - std::acos((P.y() - h / 2) / h * 0.25);
    appendArc(p, QPointF(3 * h / 4, q), q, start, 30, false);
    p.closeSubpath();
    return mapFrame(p, h != 0 ? w / h : 0, x, y);
}

QPainterPath CDDDrawer::PathCallout(double x, double y, double w, double h) const
{
    QPainterPath p;
    // The arc leaves a gap of 21 degrees, between 125 and 146, and the two lines through (0, h)
    // fill it with the pointed tail.
    appendArc(p, QPointF(h / 2, h / 2), h / 2, 146, 125, false);
    const QPointF first = p.elementAt(0);
    p.lineTo(0, h);
    p.lineTo(first);
    p.closeSubpath();
    return mapFrame(p, h != 0 ? w / h : 0, x, y);
}

QPainterPath CDDDrawer::PathWave(double x, double y, double w, double h) const
{
    // Sets the ends in from the box edge so the curve's crest just about reaches y, although its
    // control points lie outside the box. The bottom edge is the top one turned by 180 degrees
    // about the centre.
    const double a = 0.099 * h;
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    p.moveTo(x, y + a);
    p.cubicTo(x + 0.35 * w, y - 0.245 * h, x + 0.65 * w, y + 0.44 * h, x + w, y + a);
    p.lineTo(x + w, y + h - a);
    p.cubicTo(x + 0.65 * w, y + h + 0.245 * h, x + 0.35 * w, y + h - 0.44 * h, x, y + h - a);
    p.lineTo(x, y + a);
    p.closeSubpath();
    return p;
}

QPainterPath CDDDrawer::PathCircleSector(double x, double y, double w, double h, double inner, double fraction) const
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    const double n = fraction;
    // Keeps 360 / n and w / h from dividing by zero.
    if (n == 0 || h == 0)
        return p; // no slice of nothing
    const double r = std::min(w, h);
    const QPointF S(x + r, y + r);
    const double k = w / h;
    double E, t;
    if (n == 1) {
        // One whole slice: the arc ends a quarter turn on, and so does the inner line.
        E = 180;
        t = -M_PI / 2;
    } else {
        // The fraction is the number of equal slices in a turn: 4 gives E = 180, a quarter that
        // starts at the point (x + r, y).
        E = 270 - 360 / n;
        t = -2 * M_PI / n;
    }
    p.moveTo(x + r, y);
    appendArc(p, S, r, 270, E, true);
    if (inner == 0) {
        p.lineTo(S);
        p.lineTo(x + r, y);
        return p;
    }
    // An inner share of 1 would leave no ring, so it stops just short of the outer radius.
    const double i = inner == 1 ? 0.995 * r : r * inner;
    const QPointF P = rotated(QPointF(x + r, y + r - i), S, t);
    p.lineTo(S.x() + (P.x() - S.x()) * k, P.y());
    // Runs back opposite to the outer arc, so the two arcs enclose a ring segment.
    appendArc(p, S, i, E, 270, false);
    p.lineTo(x + r, y);
    return p;
}

// Either pointer may be null. The radius is written for every kind, but kinds marked keepSides
// leave the side count alone, so callers must set it beforehand. Kind 16 gives 0 and 6; an
// unlisted kind gives 0.5 and 5.
void CDDDrawer::defaultsForShapeKind(int kind, double *curveRadius, double *sideCount)
{
    double radius = 0.5;
    double sides = 5;
    bool keepSides = false;
    switch (kind) {
    case 16: radius = 0; sides = 6; break;
    case 17: radius = 0; keepSides = true; break;
    case 18: radius = 0; sides = 4; break;
    case 19: radius = 0; sides = 5; break;
    case 22: case 27: case 28: case 29: keepSides = true; break;
    case 23: radius = 1.0; keepSides = true; break;
    case 31: sides = 8; break;
    case 32: sides = 32; break;
    case 45: sides = 4; break;
    default: break;
    }
    if (curveRadius)
        *curveRadius = radius;
    if (sideCount && !keepSides)
        *sideCount = sides;
}

// Picks the outline builder for a kind number. The meaning of curveRadius depends on the kind:
// hole size, corner rounding, slant, curvature, inner star ratio or inner slice radius; polygons
// ignore it.
QPainterPath CDDDrawer::PathForShapeKind(int kind, double x, double y, double w, double h, double curveRadius,
                                         double sideCount, int *lineOrientation) const
{
    if (lineOrientation)
        *lineOrientation = (kind >= 36 && kind <= 39) ? kind - 36 : -1;
    // A side count from a damaged document must neither overflow nor make an endless outline.
    const int sides = std::isfinite(sideCount) ? int(std::clamp(sideCount, -1.0, 1000.0)) : 0;
    switch (kind) {
    case 8: return PathTriangle(x, y, w, h, 0, 1);
    case 9: return PathTriangle(x, y, w, h, 3, 1);
    case 10: return PathTriangle(x, y, w, h, 2, 1);
    case 11: return PathTriangle(x, y, w, h, 1, 1);
    case 12: return PathTriangle(x, y, w, h, 2, 0);
    case 13: return PathTriangle(x, y, w, h, 3, 0);
    case 14: return PathTriangle(x, y, w, h, 0, 0);
    case 15: return PathTriangle(x, y, w, h, 1, 0);
    case 16: case 18: case 19: return PathPolygon(x, y, w, h, curveRadius, sides);
    case 17: case 27: return PathCircle(x, y, w, h, curveRadius);
    case 20: return PathHexagon(x, y, w, h);
    case 21: return PathOctagon(x, y, w, h);
    case 22: case 23: return PathRoundedRectangle(x, y, w, h, curveRadius);
    case 24: return PathCross(x, y, w, h);
    case 25: return PathArrow(x, y, w, h);
    case 26: return PathTwoWayArrow(x, y, w, h);
    case 28: return PathTrapezoid(x, y, w, h, curveRadius);
    case 29: return PathMoon(x, y, w, h, curveRadius);
    case 30: case 31: case 32: return PathStar(x, y, w, h, curveRadius, sides);
    case 33: return PathCloud(x, y, w, h);
    case 34: return PathCallout(x, y, w, h);
    case 35: return PathWave(x, y, w, h);
    case 38: case 39: return PathLine(x, y, w, h);
    // Passes the raw count, not the clamped integer, so fractional slices work: 2.5 gives a slice
    // of 144 degrees.
    case 45: return PathCircleSector(x, y, w, h, curveRadius, sideCount);
    default: return PathRect(x, y, w, h);
    }
}
