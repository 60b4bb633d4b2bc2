/*
 * Turns the model's figures, lines and separators into strokes and fills on a borrowed QPainter. A
 * figure's outline comes in unrotated, and figureTransform adds its mirroring and rotation to
 * whatever transform the painter already has. Each drawing method brackets its work in save and
 * restore, so nothing leaks into the next component. Line and separator ends are snapped to the
 * device grid before rotation, and makePen supplies the pen for every stroke.
 */
#include "foundation/CDDDrawer.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

CDDDrawer::CDDDrawer(bool viewDrawer)
    : viewDrawer(viewDrawer)
{
    paragraphStyle.setAlignment(Qt::AlignLeft);
    paragraphStyle.setWrapMode(QTextOption::NoWrap);
}

CDDDrawer::CDDDrawer(QPainter *painter, double scale, bool viewDrawer)
    : CDDDrawer(viewDrawer)
{
    this->scale = scale;
    m_painter = painter;
}

CDDDrawer::~CDDDrawer() = default;

bool CDDDrawer::isDrawingToScreen() const
{
    if (!m_painter || !m_painter->device())
        return false;
    // Painting on a QImage, a printer or a PDF writer answers false.
    const int type = m_painter->device()->devType();
    return type == QInternal::Widget || type == QInternal::Pixmap || type == QInternal::OpenGL;
}

QTransform CDDDrawer::figureTransform(double x, double y, double w, double h, double angle, bool flipX, bool flipY)
{
    // QTransform applies the operation added last to a point first, so the code reads backwards:
    // shift, mirror, then rotate about the centre. With x 10 and w 20 a horizontal flip shifts by
    // -40 and negates, taking 12 to -28 and then to 28.
    QTransform t;
    if (angle != 0) {
        const float cx = float(x + w / 2), cy = float(y + h / 2);
        t.translate(cx, cy);
        t.rotateRadians(angle);
        t.translate(-cx, -cy);
    }
    t.scale(flipX ? -1 : 1, flipY ? -1 : 1);
    if (flipY)
        t.translate(0, float(-(2 * y + h)));
    if (flipX)
        t.translate(float(-(2 * x + w)), 0);
    return t;
}

QPen CDDDrawer::makePen(const QColor &color, const CDDPen *pen)
{
    QPen p(color);
    p.setWidthF(1.0);
    p.setJoinStyle(Qt::MiterJoin);
    // A miter of 25 line widths; Qt counts the miter from the join point, half of that length.
    p.setMiterLimit(12.5);
    p.setCapStyle(Qt::FlatCap);
    // Applied last, so the pen's own settings win over the defaults above, which a null pen keeps.
    if (pen)
        pen->set(p);
    return p;
}

namespace {

// A colour that paints: given and not empty.
const QColor *paint(const CDDColor *c)
{
    // One value per thread backs the returned pointer, and the next call overwrites it: copy the
    // colour at once, as the callers here do.
    static thread_local QColor value;
    if (!c || c->isNil())
        return nullptr;
    value = c->color();
    return &value;
}

} // namespace

void CDDDrawer::StrokeAndFillFigure(const QPainterPath &path, double x, double y, double w, double h, double angle,
                                    const CDDColor *strokeColor, const CDDPen *pen, const CDDColor *fillColor,
                                    bool flipX, bool flipY) const
{
    const bool fill = fillColor && !fillColor->isNil(), stroke = strokeColor && !strokeColor->isNil();
    if (!m_painter || path.isEmpty() || (!fill && !stroke))
        return;
    m_painter->save();
    m_painter->setTransform(figureTransform(x, y, w, h, angle, flipX, flipY), true);
    // The fill goes first, since the stroke is centred on the outline and its inner half would
    // otherwise be covered.
    if (fill)
        m_painter->fillPath(path, fillColor->color());
    if (stroke)
        m_painter->strokePath(path, makePen(strokeColor->color(), pen));
    m_painter->restore();
}

void CDDDrawer::StrokeLine(double x1, double y1, double x2, double y2, const CDDColor *color, const CDDPen *pen,
                           double angle) const
{
    if (!m_painter)
        return;
    m_painter->save();
    // Null sizes snap just the point. The rotation below turns about the midpoint of the snapped
    // ends.
    SnapRect(&x1, &y1, nullptr, nullptr);
    SnapRect(&x2, &y2, nullptr, nullptr);
    if (angle != 0) {
        const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
        QTransform t;
        t.translate(mx, my);
        t.rotateRadians(angle);
        t.translate(-mx, -my);
        m_painter->setTransform(t, true);
    }
    QPainterPath p;
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
    // The current colour when none is given is black, as on a fresh context.
    m_painter->strokePath(p, makePen(paint(color) ? *paint(color) : QColor(Qt::black), pen));
    m_painter->restore();
}

void CDDDrawer::DrawSeparator(double x, double y, double w, double h, double angle, int orientation,
                              const CDDColor *color, const CDDPen *pen, bool flipX, bool flipY) const
{
    if (!m_painter)
        return;
    float x1, y1, x2, y2;
    const float fx = float(x), fy = float(y), fw = float(w), fh = float(h);
    // 0 is the horizontal middle line, 1 the vertical one, 2 and 3 the diagonals; other values
    // draw nothing. A box at (10, 20) sized 100 by 40 gives for 0 a line from (10, 40) to (110,
    // 40).
    switch (orientation) {
    case 0: x1 = fx; y1 = fy + fh / 2; x2 = fx + fw; y2 = fy + fh / 2; break;
    case 1: x1 = fx + fw / 2; y1 = fy; x2 = fx + fw / 2; y2 = fy + fh; break;
    case 2: x1 = fx; y1 = fy; x2 = fx + fw; y2 = fy + fh; break;
    case 3: x1 = fx + fw; y1 = fy; x2 = fx; y2 = fy + fh; break;
    default: return;
    }
    SnapRect(&x1, &y1, nullptr, nullptr);
    SnapRect(&x2, &y2, nullptr, nullptr);
    m_painter->save();
    m_painter->setTransform(figureTransform(x, y, w, h, angle, flipX, flipY), true);
    QPainterPath p;
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
    m_painter->strokePath(p, makePen(paint(color) ? *paint(color) : QColor(Qt::black), pen));
    m_painter->restore();
}

void CDDDrawer::SnapRect(double *x, double *y, double *w, double *h) const
{
    // Results are multiples of 1/scale, so scale must not be zero. The half is added in points:
    // 10.3 becomes 10 at scale 1, and floor(21.6) / 2 = 10.5 at scale 2.
    const double s = scale;
    if (x)
        *x = std::floor((*x + 0.5) * s) / s;
    if (y)
        *y = std::floor((*y + 0.5) * s) / s;
    // x is already snapped here, and the width runs from it to the snapped far edge: at scale 1, x
    // 10.4 and w 5.4 give 10 and 15 - 10 = 5. Without x the width stays as it is.
    if (x && w)
        *w = std::floor((*x + *w + 0.5) * s) / s - *x;
    if (y && h)
        *h = std::floor((*y + *h + 0.5) * s) / s - *y;
}

void CDDDrawer::SnapRect(float *x, float *y, float *w, float *h) const
{
    double dx = x ? *x : 0, dy = y ? *y : 0, dw = w ? *w : 0, dh = h ? *h : 0;
    // Null pointers are passed on as null, so the double version skips the same values.
    SnapRect(x ? &dx : nullptr, y ? &dy : nullptr, w ? &dw : nullptr, h ? &dh : nullptr);
    if (x)
        *x = float(dx);
    if (y)
        *y = float(dy);
    if (w)
        *w = float(dw);
    if (h)
        *h = float(dh);
}
