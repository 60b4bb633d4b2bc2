#pragma once

#include <QPointF>
#include <QRectF>

class QWidget;

// Moving and resizing views by deltas or by corners, in their parent's coordinates; each
// changes the frame with one geometry change. The rectangle forms do the arithmetic.
//
// Corners of CCFrameCorner / moveFrameByCorner: 0 (min x, min y), 1 (min x, max y),
// 2 (max x, max y), 3 (max x, min y); any other number is the point (0, 0).
// Corners of moveFrameCorner: 0 (min x, max y), 1 (min x, min y), 2 (max x, min y),
// 3 (max x, max y); any other number moves the point (0, 0) against the fixed point (0, 0).

QPointF CCFrameCorner(const QRectF &frame, int corner);
QRectF CCFrameMovedByCorner(const QRectF &frame, int corner, const QRectF &other, int otherCorner);
QRectF CCFrameWithCornerMoved(const QRectF &frame, int corner, double dx, double dy);

void moveFrameBy(QWidget *view, int dx, int dy);
void resizeFrameBy(QWidget *view, int dx, int dy);
void moveFrameByCorner(QWidget *view, int corner, const QWidget *other, int otherCorner);
void moveFrameCorner(QWidget *view, int corner, int dx, int dy);
