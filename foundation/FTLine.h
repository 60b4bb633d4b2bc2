#pragma once

// A straight line in normal form, x·cos(phi) + y·sin(phi) = p with p >= 0, and the
// intersections the groups and components need.

#include "foundation/FTGeometry.h"

#include <vector>

class FTLine
{
public:
    struct NotAllowEqualPointsException
    {
    };
    struct AllowOnlyNotParallelLinesException
    {
    };
    struct ItIsImpossibleCalculateXException
    {
    };
    struct ItIsImpossibleCalculateYException
    {
    };

    // The line through two points; raises NotAllowEqualPointsException when they are equal.
    FTLine(FTPoint p1, FTPoint p2);
    // The line through a point in a direction (radians).
    FTLine(FTPoint point, double direction);

    double angle() const { return m_angle; }
    double distance() const { return m_distance; }
    double A() const;
    double B() const;

    bool pointIsOnLine(FTPoint q) const;
    // The signed distance of q from the line.
    double deviationOfPoint(FTPoint q) const;
    bool isParallelAxisOx() const; // horizontal
    bool isParallelAxisOy() const; // vertical
    // cos(phi)·p and sin(phi)·p: the foot of the perpendicular from the origin, which for lines
    // parallel to an axis is the line's coordinate. Raise for a line parallel to the axis asked.
    double xWhenYIsZero() const;
    double yWhenXIsZero() const;
    // The y of a horizontal line, otherwise xWhenYIsZero().
    double delta() const;

private:
    double m_angle = 0;
    double m_distance = 0;
};

bool FTLinesIsParallel(const FTLine &l1, const FTLine &l2);
// Raises FTLine::AllowOnlyNotParallelLinesException for parallel lines.
FTPoint FTPointOfSuppressionLines(const FTLine &l1, const FTLine &l2);
// Whether q lies on the segment a-b (raises FTLine::NotAllowEqualPointsException when a = b).
bool FTPointLaysOnSegment(FTPoint q, FTPoint a, FTPoint b);
// The 0, 1 or 2 points where the line through p1 and p2 meets the circle, in increasing order
// along the line's parameter.
std::vector<FTPoint> FTPointsOfSuppressionLineAndCircle(FTPoint p1, FTPoint p2, FTPoint centre, double radius);
// The points where r's sides meet the circle of the radius about r's centre: two per side (a
// tangent point twice), side by side from the origin corner, nearer the side's start first;
// fewer than eight when a side misses the circle.
std::vector<FTPoint> FTPointsOfSuppressionRectAndItSelfCyrcle(const FTRect &r, double radius);

// Comparisons for sorting candidate rectangles (ascending): -1 when a's centre is nearer than
// b's, 1 when farther, 0 when equal. Distance from a point, or from a line.
int sortFunctionDistanceCenterRectFromPoint(const QRectF &a, const QRectF &b, const QPointF &point);
int sortFunctionDistanceCenterRectFromLine(const QRectF &a, const QRectF &b, const FTLine &line);
