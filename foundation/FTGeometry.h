#pragma once

// Plane geometry of the model: points, sizes and rectangles in points (1/72 inch), angles in
// radians counter-clockwise in a y-up plane (on the flipped canvas a positive angle turns
// clockwise on screen), with the tolerant comparisons, transforms, fitting and handle points
// that picking, drawing and dragging use.
//
// The window system's values are Qt's QPointF, QSizeF and QRectF; conversions both ways are
// exact and cost nothing.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

struct FTPoint
{
    double x = 0;
    double y = 0;

    QPointF toPointF() const { return QPointF(x, y); }
};

struct FTSize
{
    double width = 0;
    double height = 0;

    QSizeF toSizeF() const { return QSizeF(width, height); }
};

// x, y is the origin: the corner with the smallest coordinates of a normal rectangle.
struct FTRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    FTPoint origin() const { return {x, y}; }
    FTSize size() const { return {width, height}; }
    // Keeps negative sizes as they are (QRectF does not normalise either).
    QRectF toRectF() const { return QRectF(x, y, width, height); }
};

struct FTPolarPoint
{
    double angle = 0;
    double radius = 0;
};

// Raised by FTCounterClockwiseAngels when two of its angles are equal.
struct FTCounterClockwiseAngelsTwoAngleEqualsException
{
};

// Construction and measures.
inline FTPoint FTMakePoint(double x, double y) { return {x, y}; }
inline FTSize FTMakeSize(double width, double height) { return {width, height}; }
inline FTRect FTMakeRect(double x, double y, double width, double height) { return {x, y, width, height}; }
inline double FTMinX(const FTRect &r) { return r.x; }
inline double FTMinY(const FTRect &r) { return r.y; }
inline double FTMaxX(const FTRect &r) { return r.x + r.width; }
inline double FTMaxY(const FTRect &r) { return r.y + r.height; }
inline double FTMidX(const FTRect &r) { return r.x + r.width / 2; }
inline double FTMidY(const FTRect &r) { return r.y + r.height / 2; }
inline double FTWidth(const FTRect &r) { return r.width; }
inline double FTHeight(const FTRect &r) { return r.height; }
inline FTPoint FTCenterOfRect(const FTRect &r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
inline QPointF FTCenterOfRect(const QRectF &r) { return QPointF(r.x() + r.width() / 2, r.y() + r.height() / 2); }
inline FTRect FTMakeRectByCenterAndSize(FTPoint c, FTSize s)
{
    return {c.x - s.width / 2, c.y - s.height / 2, s.width, s.height};
}
// The smallest rectangle centred on `centre` that contains r.
FTRect FTMakeRectByCenterAndIncludeRect(FTPoint centre, const FTRect &r);
QRectF FTMakeRectByCenterAndIncludeRect(QPointF centre, const QRectF &r);
inline double FTSizeRatio(FTSize s) { return s.width / s.height; }
double FTDistanceBetweenPoints(FTPoint p, FTPoint q);
// atan2 of q - p, in (-pi, pi].
double FTAngleOfVector(FTPoint p, FTPoint q);

// Conversions to and from the window system's values.
inline QPointF nsPoint(FTPoint p) { return p.toPointF(); }
inline QSizeF nsSize(FTSize s) { return s.toSizeF(); }
inline QRectF nsRect(const FTRect &r) { return r.toRectF(); }
inline FTPoint ftPoint(const QPointF &p) { return {p.x(), p.y()}; }
inline FTSize ftSize(const QSizeF &s) { return {s.width(), s.height()}; }
inline FTRect ftRect(const QRectF &r) { return {r.x(), r.y(), r.width(), r.height()}; }
inline FTRect sRect(const QRectF &r) { return ftRect(r); }
FTPoint convertPoint(FTPolarPoint p);
FTPolarPoint convertPoint(FTPoint p);

// Tolerant comparisons.
// |a - b| <= 1e-8 * max(|a|, |b|, 1).
bool doublesEqual(double a, double b);
// Both normalised into [0, 2pi), then relatively equal to 1e-12. Angles just below 2pi and just
// above 0 are not equal.
bool anglesEqual(double a, double b);
inline bool pointsEqual(FTPoint a, FTPoint b) { return doublesEqual(a.x, b.x) && doublesEqual(a.y, b.y); }
inline bool sizesEqual(FTSize a, FTSize b)
{
    return doublesEqual(a.width, b.width) && doublesEqual(a.height, b.height);
}
inline bool rectsEqual(const FTRect &a, const FTRect &b)
{
    return pointsEqual(a.origin(), b.origin()) && sizesEqual(a.size(), b.size());
}
// Whether b lies strictly inside the arc that runs counter-clockwise from a to c.
// Raises FTCounterClockwiseAngelsTwoAngleEqualsException when two of the angles are equal.
bool FTCounterClockwiseAngels(double a, double b, double c);

// Transforms.
FTPoint FTRotatePoint(FTPoint p, double angle, FTPoint centre);
FTPoint FTScalePoint(FTPoint p, double sx, double sy, FTPoint centre);
inline FTPoint FTTranslatePoint(FTPoint p, double dx, double dy) { return {p.x + dx, p.y + dy}; }
// The QTransform that turns points as FTRotatePoint does (up to rounding).
QTransform FTRotationTransform(double angle, FTPoint centre);
inline FTPoint FTMapPoint(const QTransform &t, FTPoint p) { return ftPoint(t.map(p.toPointF())); }

// Sizing. Zero widths and heights follow the floating-point rules.
FTSize FTProportionalResizeWidthBy(FTSize size, double width);
FTSize FTProportionalResizeHeightBy(FTSize size, double height);
// Scaled proportionally to fit inside the bounds.
FTSize FTFit(FTSize size, FTSize bounds);
// Scaled proportionally to cover the bounds.
FTSize FTFitOut(FTSize size, FTSize bounds);
// The size itself when it is strictly smaller than the bounds both ways, otherwise FTFit.
FTSize FTFitReduceOnly(FTSize size, FTSize bounds);
QSizeF fit(const QSizeF &size, const QSizeF &bounds);
QSizeF fitOut(const QSizeF &size, const QSizeF &bounds);

// The point of a handle kind on the frame r, turned by the angle about r's centre:
// 6 left middle, 7 (x, maxY), 9 bottom middle, 11 (midX, maxY), 13 (maxX, y), 14 right middle,
// 15 (maxX, maxY); every other kind the origin corner.
FTPoint FTGetOperDotPoint(int kind, const FTRect &r, double angle);

// Whether (px, py) lies within the tolerance of the segment (x1, y1)-(x2, y2). A segment of
// zero length never matches.
bool IsPointInRect(double px, double py, double x1, double y1, double x2, double y2, double tolerance);
// Whether the segment (x1, y1)-(x2, y2) meets the segment (x3, y3)-(x4, y4).
bool IsLinesIntersected(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
