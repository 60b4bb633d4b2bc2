#pragma once

#include "text/CCTextContainer.h"

// The container of circle text: its one line per ellipse is as long as the perimeter of the
// ellipse shrunk by the line's distance from the top, so a line that does not fit wraps onto a
// smaller ellipse inside.
class CCircleTextContainer : public CCTextContainer
{
public:
    explicit CCircleTextContainer(const QSizeF &size = QSizeF(kHugeSize, kHugeSize));

    double xRadius() const { return _xRadius; }
    double yRadius() const { return _yRadius; }
    // Stores both radii and lays the text out again.
    void setRadius(double xRadius, double yRadius);

    QRectF lineFragmentRectForProposedRect(const QRectF &proposed, QRectF *remaining) const override;

    // Perimeter of the ellipse with radii (a, b) by the engine's numeric integration, as a 32-bit
    // float; 0 when a radius is not positive.
    static float perimeter(double a, double b);
    // The angle reached after `length` along the ellipse (a cos t, b sin t) from `start`.
    static double calculateAngleForArcLength(double start, bool forward, double a, double b, double length);
    // Angle at which a line starts: mode 0 at startAngle, 1 ending there, 2 centred on it.
    static double startAngleOfLine(bool forward, double a, double b, double startAngle, double lineWidth, int mode);
    // Places one glyph of width `glyphWidth` at angle `theta` (advanced past it on return).
    static void calcAngleAndLocation(double *outAngle, QPointF *outPoint, bool forward, const QPointF &centre, double a, double b,
                                     double glyphWidth, double *theta);

private:
    double _xRadius = 200.0;
    double _yRadius = 200.0;
};
