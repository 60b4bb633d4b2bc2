#pragma once

#include <QColor>

class QPainter;

// The value type through which the model holds a colour: fill, outline, text, gradient,
// shadow and paper colours.
//
// It may hold no colour (an invalid QColor), which draws nothing and stores as no colour.
// Equality is that of QColor: the same colour model and the same components, so a
// colour given in another model (HSV, CMYK, extended RGB) is a different colour. QColor keeps
// 16 bits a component.
class CDDColor
{
public:
    CDDColor(); // opaque white
    CDDColor(float r, float g, float b, float a); // RGB components 0..1
    CDDColor(const QColor &color); // an invalid QColor gives no colour

    QColor getData() const { return m_color; }
    QColor color() const { return m_color; }
    void setData(const QColor &color) { m_color = color; }
    bool isNil() const { return !m_color.isValid(); }

    void setRGBA(float r, float g, float b, float a);
    float getOpacity() const; // 0 for no colour
    void setOpacity(float alpha);

    // As assignment; a null pointer leaves the colour unchanged.
    void copy(const CDDColor *other);

    bool operator==(const CDDColor &other) const { return m_color == other.m_color; }
    bool operator!=(const CDDColor &other) const { return !(*this == other); }

    // Makes the colour the painter's fill brush and stroke colour (keeping the pen's width
    // and dashes). No colour sets no brush and no pen.
    void set(QPainter *painter) const;

private:
    QColor m_color;
};

Q_DECLARE_TYPEINFO(CDDColor, Q_RELOCATABLE_TYPE);
