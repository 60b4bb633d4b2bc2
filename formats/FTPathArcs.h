#pragma once

#include <QPainterPath>
#include <QPointF>

// Arcs in the convention the format outlines are written in: angles in degrees measured
// anticlockwise from the x axis with y pointing up, so a point of the arc is
// centre + r·(cos θ, sin θ). The arc is joined to the current point by a straight line, as a
// path's arc operation does; a path without a current subpath starts at the arc's first point.
void FTAppendArc(QPainterPath &path, const QPointF &centre, double radius, double startDegrees, double endDegrees,
                 bool clockwise);

// The corner of a rounded rectangle: an arc of `radius` tangent to the edges from `from` to
// `corner` and from `corner` to `to` (the path's arc-from-point-to-point operation).
void FTAppendArcFromPoint(QPainterPath &path, const QPointF &corner, const QPointF &to, double radius);
