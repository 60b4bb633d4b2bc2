/*
 * Keeps a colour in one QColor whose invalid state means no colour: the opacity methods and the
 * painter setup test for it first, and components given as floats are clamped to 0..1 before they
 * reach QColor.
 */
#include "foundation/CDDColor.h"

#include <QPainter>

#include <algorithm>

namespace {

float clamp01(float v)
{
    // NaN becomes 0 rather than reaching QColor, which rejects out-of-range values.
    return v > 0.f ? std::min(v, 1.f) : 0.f;
}

} // namespace

CDDColor::CDDColor()
    : m_color(Qt::white)
{ }

CDDColor::CDDColor(float r, float g, float b, float a)
{
    setRGBA(r, g, b, a);
}

CDDColor::CDDColor(const QColor &color)
    : m_color(color)
{ }

void CDDColor::setRGBA(float r, float g, float b, float a)
{
    m_color = QColor::fromRgbF(clamp01(r), clamp01(g), clamp01(b), clamp01(a));
}

float CDDColor::getOpacity() const
{
    return m_color.isValid() ? m_color.alphaF() : 0.f;
}

void CDDColor::setOpacity(float alpha)
{
    if (m_color.isValid())
        m_color.setAlphaF(clamp01(alpha));
}

void CDDColor::copy(const CDDColor *other)
{
    if (other)
        m_color = other->m_color;
}

void CDDColor::set(QPainter *painter) const
{
    if (!painter)
        return;
    if (!m_color.isValid()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(Qt::NoPen);
        return;
    }
    painter->setBrush(m_color);
    // QPainter gives its pen out read-only, so a copy is recoloured and set back with its other
    // settings intact.
    QPen pen = painter->pen();
    pen.setColor(m_color);
    painter->setPen(pen);
}
