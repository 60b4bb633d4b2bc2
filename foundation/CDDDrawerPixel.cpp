// Hit test of outlines, the arcs of disc layouts and lines aligned to the device pixel grid.

#include "foundation/CDDDrawer.h"
#include "foundation/CDDDrawer_p.h"

#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>
#include <cmath>

using lumora::drawing::appendArc;

// The disc paths are built from one shared arc whose ends lie level above and below the centre, so
// the outline code takes the arc's end and mirrors it about the centre line to find its start.
// Stroking works in layers: a rectangle becomes four axis lines, each snapped to device pixels
// through the drawer's scale and then stroked as a plain line. Snapping divides by that scale, so
// it must not be zero.
Q_LOGGING_CATEGORY(lcDrawer, "lumora.drawer")

bool CDDDrawer::IsPointInPath(const QPainterPath &path, double px, double py, double x, double y, double w,
                              double h, bool flipX, bool flipY) const
{
    if (path.isEmpty())
        return false;
    if (!flipX && !flipY)
        return path.contains(QPointF(px, py));
    // Qt applies the later translate to points first, so x becomes 2 * x + w - px, a mirror about
    // the box's centre: with x 10 and w 20, 12 lands on 28.
    QTransform t;
    t.scale(flipX ? -1 : 1, flipY ? -1 : 1);
    if (flipY)
        t.translate(0, -(2 * y + h));
    if (flipX)
        t.translate(-(2 * x + w), 0);
    QPainterPath mapped = t.map(path);
    mapped.setFillRule(path.fillRule());
    return mapped.contains(QPointF(px, py));
}

namespace {

// The arc of the disc outlines; answers the arc's end point.
QPointF discArc(QPainterPath &p, double cx, double cy, double w, double h, double radius, bool left)
{
    const double half = std::min(w, h) / 2;
    // The radius never drops below half the shorter side, so the ends sit at cy ± half: half 50
    // and radius 100 give 30 degrees either way, radius 50 a half circle.
    const double R = std::max(half, radius);
    const double a = R > 0 ? std::asin(std::min(1.0, half / R)) * 180 / M_PI : 0;
    const double base = left ? 180 : 0;
    appendArc(p, QPointF(cx, cy), R, base - a, base + a, false);
    return p.currentPosition();
}

} // namespace

QPainterPath CDDDrawer::PathArcWithCentre(double cx, double cy, double w, double h, double radius, bool left, bool,
                                          const QRectF &rect) const
{
    // The outline starts where the arc starts: the fill rule is set at the end, as setting it on an
    // empty path would put a first point at the page's origin that the outline would run from.
    QPainterPath p;
    const QPointF E = discArc(p, cx, cy, w, h, radius, left);
    // For the left side the arc ends at the top, for the right at the bottom; each branch below
    // therefore walks round its half of the rectangle from that end, enclosing what lies outside
    // the arc.
    p.lineTo(cx, E.y());
    if (left) {
        p.lineTo(cx, rect.y());
        p.lineTo(rect.x(), rect.y());
        p.lineTo(rect.x(), rect.y() + rect.height());
        p.lineTo(cx, rect.y() + rect.height());
    } else {
        p.lineTo(cx, rect.y() + rect.height());
        p.lineTo(rect.x() + rect.width(), rect.y() + rect.height());
        p.lineTo(rect.x() + rect.width(), rect.y());
        p.lineTo(cx, rect.y());
    }
    p.lineTo(cx, 2 * cy - E.y());
    p.closeSubpath();
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath CDDDrawer::PathJustArcWithCentre(double cx, double cy, double w, double h, double radius, bool left) const
{
    QPainterPath p;
    const QPointF E = discArc(p, cx, cy, w, h, radius, left);
    p.lineTo(cx, E.y());
    // A new subpath from the arc's start keeps the two stubs apart, so no edge is stroked between
    // them along cx.
    p.moveTo(E.x(), 2 * cy - E.y());
    p.lineTo(cx, 2 * cy - E.y());
    p.closeSubpath();
    p.setFillRule(Qt::WindingFill);
    return p;
}

QRectF CDDDrawer::peAdjusting(const QRectF &rect) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        qCWarning(lcDrawer, "peAdjust: the width or height of Rectangle is 0 or negative");
    const double s = scale;
    // Edges grow outward to whole device pixels: at scale 2, x 1.3 and width 2 span 2.6 to 6.6,
    // widen to 2 to 7, and return as 1.25 and 2.5.
    const double x0 = std::floor(rect.x() * s), y0 = std::floor(rect.y() * s);
    const double x1 = std::ceil((rect.x() + rect.width()) * s), y1 = std::ceil((rect.y() + rect.height()) * s);
    return QRectF(float((x0 + 0.5) / s), float((y0 + 0.5) / s), float((x1 - x0) / s), float((y1 - y0) / s));
}

void CDDDrawer::adjustPositionAndWidth(float &position, float &width) const
{
    const float s = float(scale);
    width = std::fabs(width * s);
    position = position * s;
    if (width > 1)
        width = std::round(width);
    // Hairlines and odd widths get a whole device coordinate, even widths a half one: at scale 2,
    // position 3.3 becomes 3.5 for width 1.5 but 3.25 for width 1.
    if (width < 1) {
        position = std::floor(position) + 1.0f;
    } else {
        position = std::floor(position) + 0.5f;
        if (int(width) % 2 == 1)
            position += 0.5f;
    }
    position /= s;
    width /= s;
}

void CDDDrawer::drawLine(const QPointF &from, const QPointF &to, float width, const QColor &color) const
{
    if (!m_painter)
        return;
    m_painter->save();
    QPainterPath p;
    p.moveTo(from);
    p.lineTo(to);
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter->strokePath(p, pen);
    m_painter->restore();
}

void CDDDrawer::peAxisLine(int axis, float start, float startWidth, float startFactor, float end, float endWidth,
                           float endFactor, float position, float width, const QColor &color) const
{
    if (axis != 0 && axis != 1) {
        qCWarning(lcDrawer, "%i is unhandled value of type axis", axis);
        return;
    }
    // Each end is snapped with the width of the line it meets, so the factor times the snapped
    // width reaches exactly that line's edge.
    adjustPositionAndWidth(start, startWidth);
    adjustPositionAndWidth(end, endWidth);
    adjustPositionAndWidth(position, width);
    // The aligned values put pixel centres on whole device coordinates; Qt's pixels have their
    // edges there, so the line moves back by half a device pixel.
    const float half = float(0.5 / scale);
    const float s = start + startFactor * startWidth - half;
    const float e = end + endFactor * endWidth - half;
    position -= half;
    if (axis == 0)
        drawLine(QPointF(s, position), QPointF(e, position), width, color);
    else
        drawLine(QPointF(position, s), QPointF(position, e), width, color);
}

void CDDDrawer::peStrokRect(const QRectF &r, float lw, const QColor &color) const
{
    const float x = float(r.x()), y = float(r.y()), w = float(r.width()), h = float(r.height());
    // Each side starts at the outer edge of one corner and stops at the inner edge of the next, so
    // translucent colours don't double there.
    peAxisLine(0, x, lw, -0.5f, x + w, lw, -0.5f, y, lw, color);
    peAxisLine(1, y, lw, -0.5f, y + h, lw, -0.5f, x + w, lw, color);
    peAxisLine(0, x + w, lw, 0.5f, x, lw, 0.5f, y + h, lw, color);
    peAxisLine(1, y + h, lw, 0.5f, y, lw, 0.5f, x, lw, color);
}
