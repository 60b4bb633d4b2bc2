#pragma once

#include "foundation/CDDWrappingPath.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>

class CCTextExtContainer;
class QTextDocument;

// How text passes an object (`textWrap`, stored in every wrapping path).
enum : textWrap {
    textWrapLeft = 0,       // text runs to the left of the object (it limits a line's right end)
    textWrapRight = 1,      // text runs to the right of it (it limits a line's left end)
    textWrapAboveBelow = 2, // text only above and below it
    textWrapNone = 3,       // no wrapping: never an obstacle
    textWrapInward = 4,     // on the side towards the box's middle, decided per box
    textWrapAny = 5,        // only as a query filter: every type
};

// One obstacle: an object's wrapping outline in unrotated document coordinates, its wrap type,
// and a key that names the object (the same object answers the same key in every query).
struct CCWrapObstacle
{
    QPainterPath path;
    textWrap wrapType = textWrapNone;
    quintptr key = 0;

    // The obstacle of a component's wrapping path (the path object is its key).
    static CCWrapObstacle fromWrappingPath(const CDDWrappingPath *w)
    {
        return w ? CCWrapObstacle{w->getPath(), w->getWrapType(), quintptr(w)} : CCWrapObstacle{};
    }
};

// The core document's obstacle query, as the text containers of linked boxes use it.
class CCTextObstacleSource
{
public:
    virtual ~CCTextObstacleSource() = default;
    // The obstacles above the box of `container` in its layer (and the document's own wrap
    // outlines, such as disc margins) whose outline bounds meet `rect` moved by the offsets and
    // rotated by `angle` about (centreX, centreY); wrap type 3 never, and only type `filter`
    // unless it is 5. See CCTextObstacleQuery for the rectangle and the filter.
    virtual QList<CCWrapObstacle> GetIntersectPathForRect(const QRectF &rect, double offsetX, double offsetY, double centreX,
                                                          double centreY, double angle, const CCTextExtContainer *container,
                                                          textWrap filter) const = 0;
};

// The box that owns a container (the extended text box): its frame and its document.
class CCTextContainerOwner
{
public:
    virtual ~CCTextContainerOwner() = default;
    virtual double GetOriginX() const = 0;
    virtual double GetOriginY() const = 0;
    virtual double GetSizeX() const = 0;
    virtual double GetSizeY() const = 0;
    virtual double GetAngle() const = 0;
    // The core document's obstacles; none when the document cannot be reached.
    virtual const CCTextObstacleSource *obstacleSource() const = 0;
    // The container moved to another layout manager: the owner keeps that text alive.
    virtual void setTextStorageForOwning(QTextDocument *) {}
    // In-place editing of the box (the view engine's start of editing for this box).
    virtual bool isEditing() const { return false; }
    virtual void startEditText(void *) {}
    // The spelling pass over this box is done: the document goes on with its next text
    // (posts "FTNextStepForCheckSpelling" for the box to its document window controller).
    virtual void postNextStepForCheckSpelling() {}
};

// The shared part of every implementation of the obstacle query.
namespace CCTextObstacleQuery {
// `rect` moved by the offsets, its corners turned by `angle` about the centre, bounding box.
QRectF queryBox(const QRectF &rect, double offsetX, double offsetY, double centreX, double centreY, double angle);
// Whether an obstacle belongs in the answer for `box` and `filter`.
bool accepts(const CCWrapObstacle &o, const QRectF &box, textWrap filter);
// Filters `candidates` (top-most first) for a query.
QList<CCWrapObstacle> filter(const QList<CCWrapObstacle> &candidates, const QRectF &rect, double offsetX, double offsetY,
                             double centreX, double centreY, double angle, textWrap filter);
} // namespace CCTextObstacleQuery
