/*
 * Turns a component's outline into the obstacle for text flow. The constructor transforms the path
 * once; another transformPath() call would work on the already transformed path.
 */
#include "foundation/CDDWrappingPath.h"

#include <QTransform>

CDDWrappingPath::CDDWrappingPath(const QPainterPath &path, textWrap type, double inset, double angle, bool flipX,
                                 bool flipY)
    : m_path(path)
    , m_wrapType(type)
    , m_inset(inset)
    , m_angle(angle)
{
    transformPath(flipX, flipY);
}

void CDDWrappingPath::transformPath(bool flipX, bool flipY)
{
    const QRectF b = m_path.boundingRect();
    const float cx = float(b.x() + b.width() / 2), cy = float(b.y() + b.height() / 2);
    QTransform t;
    // The last operation added acts first on the points: mirror, grow, then rotate.
    t.translate(cx, cy);
    if (m_angle != 0)
        t.rotateRadians(m_angle);
    // Width 100 with inset 10 gives 1.2, so 120, or 10 more on each side. A zero extent keeps
    // scale 1 to avoid dividing by zero.
    const double sx = b.width() != 0 ? 1 + 2 * m_inset / b.width() : 1;
    const double sy = b.height() != 0 ? 1 + 2 * m_inset / b.height() : 1;
    t.scale(sx, sy);
    t.translate(-cx, -cy);
    t.scale(flipX ? -1 : 1, flipY ? -1 : 1);
    if (flipY)
        t.translate(0, -(2 * b.y() + b.height()));
    if (flipX)
        t.translate(-(2 * b.x() + b.width()), 0);
    const Qt::FillRule rule = m_path.fillRule();
    m_path = t.map(m_path);
    m_path.setFillRule(rule);
}
