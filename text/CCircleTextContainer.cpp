/*
 * Measures and walks ellipses so that text can run along them. The line-fragment override gives
 * the layout a line as long as the ellipse at that depth; the static functions turn such a line
 * into angles, first a start angle, then one step per glyph with `theta` carried from call to
 * call. Angles are radians of the parameter t in (a cos t, b sin t), with y counted upward and
 * flipped only in the point handed out.
 */
#include "text/CCircleTextContainer.h"

#include <QPointF>

#include <cmath>

namespace {
constexpr double kStep = 0.001;
// No arc walk takes more steps than this (a full turn of a 10 km ellipse at 0.001 rad per step
// is far less); it only stops degenerate input from spinning.
constexpr long kMaxArcSteps = 20'000'000;
} // namespace

CCircleTextContainer::CCircleTextContainer(const QSizeF &size) : CCTextContainer(size) {}

void CCircleTextContainer::setRadius(double xRadius, double yRadius)
{
    if (xRadius == _xRadius && yRadius == _yRadius && containerSize() == QSizeF(kHugeSize, kHugeSize))
        return;
    // The radii go in first, because a new layout reads them in lineFragmentRectForProposedRect().
    _xRadius = xRadius;
    _yRadius = yRadius;
    setContainerSize(QSizeF(kHugeSize, kHugeSize));
    geometryChanged();
}

float CCircleTextContainer::perimeter(double a, double b)
{
    // Written as a negated test so that NaN radii also end here.
    if (!(a > 0) || !(b > 0))
        return 0.0f;
    if (b == a)
        return float(2.0 * M_PI * a);
    double sum = 0;
    double t = 0;
    // The root below equals sqrt(a² sin² t + b² cos² t), the arc length per radian. Half a turn is
    // summed and doubled by symmetry.
    const double k = b * b - a * a;
    while (t < M_PI) {
        const double s = std::sin(t);
        t += kStep;
        sum += std::sqrt(b * b - s * s * k) * kStep;
    }
    return float(2.0 * sum);
}

QRectF CCircleTextContainer::lineFragmentRectForProposedRect(const QRectF &proposed, QRectF *remaining) const
{
    // Filled before the early returns, so the caller gets it even when the line has no room.
    if (remaining)
        *remaining = QRectF(proposed.x(), proposed.y() + proposed.height(), proposed.width(), kHugeSize);
    // With radii 200 and 100, a line at y = 20 is measured on radii 180 and 80.
    const double a = _xRadius - proposed.y();
    const double b = _yRadius - proposed.y();
    // A line so far down that its ellipse has shrunk to nothing has no room.
    if (!(a > 0) || !(b > 0) || proposed.height() <= 0)
        return QRectF();
    const float width = perimeter(a, b);
    if (!(width > 0))
        return QRectF();
    return QRectF(proposed.x(), proposed.y(), double(width), proposed.height());
}

double CCircleTextContainer::calculateAngleForArcLength(double start, bool forward, double a, double b, double length)
{
    if (a == b) {
        if (!(a > 0))
            return start;
        return forward ? start + length / a : start - length / a;
    }
    if (!(a > 0) || !(b > 0))
        return start;
    double x = start;
    double sum = 0;
    const double k = b * b - a * a;
    // Ends on the first step that reaches `length`, so it overshoots by less than one step.
    for (long steps = 0; sum < length && steps < kMaxArcSteps; ++steps) {
        const double s = std::sin(x);
        sum += std::sqrt(qMax(0.0, b * b - s * s * k)) * kStep;
        x += forward ? kStep : -kStep;
    }
    return x;
}

double CCircleTextContainer::startAngleOfLine(bool forward, double a, double b, double startAngle, double lineWidth, int mode)
{
    switch (mode) {
    case 1:
        return calculateAngleForArcLength(startAngle, forward, a, b, lineWidth);
    case 2:
        return calculateAngleForArcLength(startAngle, forward, a, b, lineWidth / 2);
    default:
        return startAngle;
    }
}

void CCircleTextContainer::calcAngleAndLocation(double *outAngle, QPointF *outPoint, bool forward, const QPointF &centre,
                                                double a, double b, double glyphWidth, double *theta)
{
    const double t = *theta;
    // A short probe chord gives the local length per radian. On a circle of radius 200 it is about
    // 0.628, so a glyph 10 wide turns by about 0.05 rad.
    const double delta = M_PI / 1000.0;
    const double cx = a * std::cos(t + delta) - a * std::cos(t);
    const double cy = b * std::sin(t + delta) - b * std::sin(t);
    const double chord = std::sqrt(cx * cx + cy * cy);
    const double dTheta = chord > 0 ? delta * (glyphWidth / chord) : 0.0;

    *outPoint = QPointF(double(float(centre.x() + a * std::cos(t))), double(float(centre.y() - b * std::sin(t))));

    const double first = forward ? t : t - dTheta;
    const double second = forward ? t + dTheta : t;
    double ex = a * std::cos(second) - a * std::cos(first);
    double ey = b * std::sin(second) - b * std::sin(first);
    double len = std::sqrt(ex * ex + ey * ey);
    if (!(len > 0)) {
        // A glyph of no width: the tangent of the ellipse itself.
        ex = -a * std::sin(t);
        ey = b * std::cos(t);
        len = std::sqrt(ex * ex + ey * ey);
    }
    // acos yields only 0 to pi; the sign of ey supplies the other half turn.
    double angle = len > 0 ? std::acos(qBound(-1.0, ex / len, 1.0)) : 0.0;
    if (ey > 0)
        angle = -angle;
    *outAngle = angle;
    *theta = forward ? t + dTheta : t - dTheta;
}
