/*
 * Looks up the dash pattern of a style number in a fixed table and applies it, with the scaled
 * width, to a pen or a path stroker. Both set methods go through dashPattern, whose empty answer
 * stands for a solid line.
 */
#include "foundation/CDDPen.h"

#include <QPainterPathStroker>
#include <QPen>

namespace {

// Dash patterns of styles 1 to 23 (index 0 unused), in pen widths; 0 ends a pattern.
const qreal kPatterns[24][7] = {
    { 0 },
    { 4, 2, 0 },
    { 1, 4, 0 },
    { 7, 3, 1, 3, 0 },
    { 7, 3, 0 },
    { 1, 2, 0 },
    { 4, 6, 1, 3, 0 },
    { 4, 6, 1, 3, 1, 3, 0 },
    { 7, 3, 7, 3, 1, 3, 0 },
    { 16, 3, 4, 3, 0 },
    { 16, 3, 4, 3, 4, 3, 0 },
    { 4, 2, 1, 2, 0 },
    { 4, 2, 1, 2, 1, 2, 0 },
    { 4, 2, 4, 2, 1, 2, 0 },
    { 11, 2, 1, 2, 0 },
    { 11, 2, 1, 2, 1, 2, 0 },
    { 14, 6, 0 },
    { 1, 8, 0 },
    { 14, 6, 1, 6, 0 },
    { 14, 6, 1, 6, 1, 6, 0 },
    { 14, 6, 14, 6, 1, 6, 0 },
    { 33, 6, 6, 6, 0 },
    { 33, 6, 6, 6, 6, 6, 0 },
    { 2, 1, 0 },
};

} // namespace

QList<qreal> CDDPen::dashPattern(int style)
{
    QList<qreal> pattern;
    if (style < 1 || style > 23)
        return pattern;
    for (qreal v : kPatterns[style]) {
        if (v == 0)
            break;
        // Style 3 gives 7, 3, 1, 3: at a width of 2 points that is 14 on, 6 off, 2 on, 6 off.
        pattern.append(v);
    }
    return pattern;
}

void CDDPen::set(QPen &pen, double scale) const
{
    const QList<qreal> pattern = dashPattern(style);
    if (pattern.isEmpty()) {
        // Only a custom pattern, such as an earlier dashed style left, is undone; another style,
        // such as Qt::NoPen, stays.
        if (pen.style() == Qt::CustomDashLine)
            pen.setStyle(Qt::SolidLine);
    } else {
        pen.setDashPattern(pattern);
        pen.setDashOffset(0);
    }
    pen.setWidthF(width * scale);
}

void CDDPen::set(QPainterPathStroker &stroker, double scale) const
{
    const QList<qreal> pattern = dashPattern(style);
    if (pattern.isEmpty())
        stroker.setDashPattern(Qt::SolidLine);
    else
        stroker.setDashPattern(pattern);
    stroker.setDashOffset(0);
    stroker.setWidth(width * scale);
}
