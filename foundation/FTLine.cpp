/*
 * Builds straight lines in normal form and finds where lines, circles and rectangle sides meet.
 * Both constructors reduce their input to an angle and a distance, and the line's queries work
 * from those two values alone. The circle routines take raw points instead: the rectangle one runs
 * the line one on each side and checks that the hits lie on that side.
 */
#include "foundation/FTLine.h"

#include <cmath>

FTLine::FTLine(FTPoint p1, FTPoint p2)
{
    if (p1.x == p2.x && p1.y == p2.y)
        throw NotAllowEqualPointsException();
    // The line is a·x + b·y + c = 0. Dividing by n, whose sign is opposite to c's, makes the
    // normal a unit vector and keeps the distance from going negative. For (0, 2) and (2, 2): a =
    // 0, b = -2, c = 4, n = -2, so the angle is pi/2 and the distance 2.
    const double a = p2.y - p1.y;
    const double b = p1.x - p2.x;
    const double c = std::fma(p2.x, p1.y, -(p1.x * p2.y));
    const double n = (std::signbit(c) ? 1.0 : -1.0) * std::sqrt(a * a + b * b);
    m_angle = std::atan2(b / n, a / n);
    m_distance = -c / n;
}

FTLine::FTLine(FTPoint point, double direction)
{
    // A vertical line has no finite slope, so it is set directly: x = -3 becomes angle pi,
    // distance 3.
    if (anglesEqual(direction, M_PI / 2)) {
        m_angle = point.x < 0 ? M_PI : 0;
        m_distance = std::fabs(point.x);
        return;
    }
    const double k = std::tan(direction);
    const double c = std::fma(k, point.x, -point.y);
    const double n = (std::signbit(c) ? 1.0 : -1.0) * std::sqrt(std::fma(k, k, 1));
    m_angle = std::atan2(1 / n, -k / n);
    m_distance = -c / n;
}

double FTLine::A() const
{
    return std::cos(m_angle);
}

double FTLine::B() const
{
    return std::sin(m_angle);
}

bool FTLine::pointIsOnLine(FTPoint q) const
{
    return doublesEqual(deviationOfPoint(q), 0);
}

double FTLine::deviationOfPoint(FTPoint q) const
{
    return A() * q.x + B() * q.y - m_distance;
}

bool FTLine::isParallelAxisOx() const
{
    return doublesEqual(A(), 0);
}

bool FTLine::isParallelAxisOy() const
{
    return doublesEqual(B(), 0);
}

double FTLine::xWhenYIsZero() const
{
    if (isParallelAxisOx())
        throw ItIsImpossibleCalculateXException();
    return std::cos(m_angle) * m_distance;
}

double FTLine::yWhenXIsZero() const
{
    if (isParallelAxisOy())
        throw ItIsImpossibleCalculateYException();
    return std::sin(m_angle) * m_distance;
}

double FTLine::delta() const
{
    return isParallelAxisOx() ? yWhenXIsZero() : xWhenYIsZero();
}

bool FTLinesIsParallel(const FTLine &l1, const FTLine &l2)
{
    // Cross product of the unit normals, the sine of the angle between them: opposite normals and
    // coinciding lines count as parallel too.
    return doublesEqual(l1.A() * l2.B(), l1.B() * l2.A());
}

FTPoint FTPointOfSuppressionLines(const FTLine &l1, const FTLine &l2)
{
    if (FTLinesIsParallel(l1, l2))
        throw FTLine::AllowOnlyNotParallelLinesException();
    const double a1 = l1.A(), b1 = l1.B(), p1 = l1.distance();
    const double a2 = l2.A(), b2 = l2.B(), p2 = l2.distance();
    const double det = a1 * b2 - b1 * a2;
    return {std::fma(b2, p1, -(b1 * p2)) / det, std::fma(a1, p2, -(a2 * p1)) / det};
}

bool FTPointLaysOnSegment(FTPoint q, FTPoint a, FTPoint b)
{
    const FTLine line(a, b);
    return line.pointIsOnLine(q) && std::fmin(a.x, b.x) <= q.x && q.x <= std::fmax(a.x, b.x)
        && std::fmin(a.y, b.y) <= q.y && q.y <= std::fmax(a.y, b.y);
}

std::vector<FTPoint> FTPointsOfSuppressionLineAndCircle(FTPoint p1, FTPoint p2, FTPoint centre, double radius)
{
    std::vector<FTPoint> points;
    if (p1.x == p2.x && p1.y == p2.y)
        return points;
    // A horizontal line is solved for x at its fixed y; every other line for y, with
    // x = x1 + k·(y - y1).
    const bool alongX = p1.y == p2.y;
    double a, b, c, k = 0;
    if (alongX) {
        const double e = centre.y - p1.y;
        a = 1;
        b = -2 * centre.x;
        c = std::fma(e, e, std::fma(centre.x, centre.x, -radius * radius));
    } else {
        k = (p2.x - p1.x) / (p2.y - p1.y);
        const double e = std::fma(k, p1.y, centre.x - p1.x);
        a = std::fma(k, k, 1);
        b = -2 * std::fma(k, e, centre.y);
        c = std::fma(e, e, std::fma(centre.y, centre.y, -radius * radius));
    }
    // For (0, 0) to (10, 0), centre (5, 3) and radius 5: e = 3, b = -10, c = 9, d = 64, giving x =
    // 1 and x = 9.
    const double d = std::fma(b, b, -4 * a * c);
    // On horizontal and vertical lines the fixed coordinate comes out exactly as p1's (k is 0 for
    // a vertical one), which the exact range tests in FTPointLaysOnSegment rely on.
    auto pointAt = [&](double t) { return alongX ? FTPoint{t, p1.y} : FTPoint{p1.x + k * (t - p1.y), t}; };
    // A discriminant just below zero still counts as a tangent; otherwise rounding could lose the
    // single point.
    if (doublesEqual(std::fabs(d), 0)) {
        points.push_back(pointAt(-b / (2 * a)));
    } else if (d > 0) {
        const double root = std::sqrt(d);
        points.push_back(pointAt((-b - root) / (2 * a)));
        points.push_back(pointAt((root - b) / (2 * a)));
    }
    return points;
}

std::vector<FTPoint> FTPointsOfSuppressionRectAndItSelfCyrcle(const FTRect &r, double radius)
{
    const FTPoint centre = FTCenterOfRect(r);
    const FTPoint corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    std::vector<FTPoint> result;
    result.reserve(8);
    for (int i = 0; i < 4; ++i) {
        const FTPoint from = corners[i];
        const FTPoint to = corners[(i + 1) % 4];
        const std::vector<FTPoint> side = FTPointsOfSuppressionLineAndCircle(from, to, centre, radius);
        // A side of zero length gives no points, so this return also keeps FTPointLaysOnSegment
        // from raising on equal ends.
        if (side.empty() || side.size() > 2)
            return result;
        for (const FTPoint &p : side) {
            if (!FTPointLaysOnSegment(p, from, to))
                return result;
        }
        // Roots come in increasing x or y, yet the last two sides run backwards, so a pair is
        // ordered by distance from the side's start. With two slots for each side, index / 2 is
        // the side's number.
        if (side.size() == 1) {
            result.push_back(side[0]);
            result.push_back(side[0]);
        } else if (FTDistanceBetweenPoints(from, side[1]) > FTDistanceBetweenPoints(from, side[0])) {
            result.push_back(side[0]);
            result.push_back(side[1]);
        } else {
            result.push_back(side[1]);
            result.push_back(side[0]);
        }
    }
    return result;
}

static int compareDistances(double a, double b)
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

int sortFunctionDistanceCenterRectFromPoint(const QRectF &a, const QRectF &b, const QPointF &point)
{
    const FTPoint p = ftPoint(point);
    return compareDistances(FTDistanceBetweenPoints(ftPoint(FTCenterOfRect(a)), p),
                            FTDistanceBetweenPoints(ftPoint(FTCenterOfRect(b)), p));
}

int sortFunctionDistanceCenterRectFromLine(const QRectF &a, const QRectF &b, const FTLine &line)
{
    // The deviation is signed, so its magnitude ranks both sides of the line alike.
    return compareDistances(std::fabs(line.deviationOfPoint(ftPoint(FTCenterOfRect(a)))),
                            std::fabs(line.deviationOfPoint(ftPoint(FTCenterOfRect(b)))));
}
