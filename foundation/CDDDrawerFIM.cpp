// The postal Facing Identification Mark, drawn as strokes so it stays a vector in PDF output.

#include "foundation/CDDDrawer.h"

#include <QPainter>

void CDDDrawer::DrawFIMBarcode(double x, double y, FIMType type) const
{
    // Nine positions, the first the highest bit: A 110010011, B 101101101, C 110101011,
    // D 111010111.
    static const unsigned kPatterns[] = {0x193, 0x16D, 0x1AB, 0x1D7};
    if (!m_painter || type < kFIMTypeA || type > kFIMTypeD)
        return;
    const unsigned pattern = kPatterns[type];
    m_painter->save();
    QPen pen(Qt::black, 2.25);
    pen.setCapStyle(Qt::FlatCap);
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    for (int i = 0; i < 9; ++i) {
        if (pattern & (1u << (8 - i))) {
            const double bx = x + 4.5 * i;
            m_painter->drawLine(QPointF(bx, y), QPointF(bx, y - 45));
        }
    }
    m_painter->restore();
}
