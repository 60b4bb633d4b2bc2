#pragma once

#include <QList>
#include <QtGlobal>

class QPainterPathStroker;
class QPen;

// How an outline is stroked: a line width in points and one of 24 dash styles (`lineStyle`:
// 0 solid, 1-23 dashed). A plain value; owners read and write the fields directly.
class CDDPen
{
public:
    CDDPen() = default;
    CDDPen(double width, int style)
        : width(width)
        , style(style)
    { }

    double width = 1.0;
    int style = 0;

    // The dash pattern of the style (on, off, ...) in units of the pen width; empty (solid)
    // for style 0 and for styles outside 1-23.
    static QList<qreal> dashPattern(int style);

    // Applies the dash pattern and then the width to a pen. QPen measures dashes in pen
    // widths, the unit the patterns are given in; `scale` multiplies the width (device
    // pixels per point when the painter is not scaled itself). A solid style keeps the pen's
    // own solid line style.
    void set(QPen &pen, double scale = 1.0) const;
    // The same for a stroker that turns an outline into a fillable shape.
    void set(QPainterPathStroker &stroker, double scale = 1.0) const;

    bool operator==(const CDDPen &other) const { return width == other.width && style == other.style; }
    bool operator!=(const CDDPen &other) const { return !(*this == other); }
};

Q_DECLARE_TYPEINFO(CDDPen, Q_RELOCATABLE_TYPE);
