/*
 * Moves and resizes rectangles by their corners, with y growing downwards. The CCFrame functions
 * compute on QRectF alone; the others read a widget's geometry, change it and set it back.
 */
#include "widgets/CCViewFrameHelpers.h"

#include <QWidget>

#include <cmath>

// Corners run 0 top left, 1 bottom left, 2 bottom right, 3 top right; other numbers give the
// origin.
QPointF CCFrameCorner(const QRectF &frame, int corner)
{
    switch (corner) {
    case 0: return QPointF(frame.left(), frame.top());
    case 1: return QPointF(frame.left(), frame.bottom());
    case 2: return QPointF(frame.right(), frame.bottom());
    case 3: return QPointF(frame.right(), frame.top());
    default: return QPointF(0, 0);
    }
}

QRectF CCFrameMovedByCorner(const QRectF &frame, int corner, const QRectF &other, int otherCorner)
{
    const QPointF from = CCFrameCorner(frame, corner);
    const QPointF to = CCFrameCorner(other, otherCorner);
    return frame.translated(to - from);
}

// Corners here run 0 bottom left, 1 top left, 2 top right, 3 bottom right, unlike in
// CCFrameCorner. The opposite corner stays fixed.
QRectF CCFrameWithCornerMoved(const QRectF &frame, int corner, double dx, double dy)
{
    QPointF moving;
    QPointF fixed;
    switch (corner) {
    case 0: moving = {frame.left(), frame.bottom()}; fixed = {frame.right(), frame.top()}; break;
    case 1: moving = {frame.left(), frame.top()}; fixed = {frame.right(), frame.bottom()}; break;
    case 2: moving = {frame.right(), frame.top()}; fixed = {frame.left(), frame.bottom()}; break;
    case 3: moving = {frame.right(), frame.bottom()}; fixed = {frame.left(), frame.top()}; break;
    default: moving = {0, 0}; fixed = {0, 0}; break;
    }
    moving += QPointF(dx, dy);
    // Keeps the size positive when a corner passes the fixed one: a 100 by 50 frame at the origin,
    // corner 3 moved by -120, 0, spans x from -20 to 0.
    return QRectF(std::min(moving.x(), fixed.x()), std::min(moving.y(), fixed.y()),
                  std::fabs(moving.x() - fixed.x()), std::fabs(moving.y() - fixed.y()));
}

void moveFrameBy(QWidget *view, int dx, int dy)
{
    view->setGeometry(view->geometry().translated(dx, dy));
}

void resizeFrameBy(QWidget *view, int dx, int dy)
{
    const QRect g = view->geometry();
    view->setGeometry(QRect(g.topLeft(), QSize(g.width() + dx, g.height() + dy)));
}

void moveFrameByCorner(QWidget *view, int corner, const QWidget *other, int otherCorner)
{
    // Geometry is relative to the parent, so the corners meet on screen only if both widgets share
    // one. QRectF puts the right edge at left + width, not one less as QRect does.
    view->setGeometry(CCFrameMovedByCorner(QRectF(view->geometry()), corner, QRectF(other->geometry()), otherCorner).toRect());
}

void moveFrameCorner(QWidget *view, int corner, int dx, int dy)
{
    view->setGeometry(CCFrameWithCornerMoved(QRectF(view->geometry()), corner, dx, dy).toRect());
}
