#pragma once

// Geometry of whole components: moving, turning and resizing a selection by its corners, the
// repair that keeps a turned component rectangular when it is stretched along the page's axes,
// the bounds and the centre of gravity of a selection.
//
// The computations work on plain frames (FTOldObjectsGeometry). The operations on components
// are templates over any component type that answers GetOriginX(), GetOriginY(), GetSizeX(),
// GetSizeY(), GetAngle(), SetOrigin(x, y), SetSize(w, h) and SetAngle(a); a component list is
// any range of such components or of pointers to them.

#include "foundation/FTGeometry.h"

#include <QPolygonF>

#include <vector>

// A component's frame before rotation and its rotation about the frame's centre.
struct FTOldObjectsGeometry
{
    FTRect rect;
    double angle = 0;
};

// The corners of a turned frame: P0 the origin corner, P1 along the width, P2 opposite, P3
// along the height.
struct FTNewObjectsGeometry
{
    FTPoint points[4];

    QPolygonF toPolygonF() const;
};

FTNewObjectsGeometry FTNewFromOldObjectsGeometry(const FTOldObjectsGeometry &old);
// The inverse of FTNewFromOldObjectsGeometry. Raises
// FTCounterClockwiseAngelsTwoAngleEqualsException for corners too degenerate to tell their
// turn (two of the directions from P0 to P1, P2 and P3 coincide).
FTOldObjectsGeometry FTOldFromNewObjectsGeometry(const FTNewObjectsGeometry &corners);
// The same, answering false (and leaving `old` alone) where the conversion raises.
bool FTTryOldFromNewObjectsGeometry(const FTNewObjectsGeometry &corners, FTOldObjectsGeometry &old);
// The figure transform: maps the unturned frame onto the turned one.
QTransform FTTransformOfGeometry(const FTOldObjectsGeometry &old);

FTRect FTOutliningRect(const FTNewObjectsGeometry &corners);
bool isParallelogram(const FTNewObjectsGeometry &corners);
bool isRectangle(const FTNewObjectsGeometry &corners);

// Four corner indices (0 to 7) into the box's circle points and a relative radius; empty when
// the corners are not a rectangle or cannot be placed.
std::vector<double> FTSchemaOfLayoutRect(const FTNewObjectsGeometry &corners);
// Four corners, or none when the schema or the parallelogram does not fit.
std::vector<FTPoint> FTApplySchemaToObject(const std::vector<double> &schema, const FTNewObjectsGeometry &corners);

// The frame after scaling by sx, sy about the centre; false (the component is then not to be
// resized) when the result would be too thin, not a parallelogram or not repairable.
bool FTGetNewObjectGeometry(const FTOldObjectsGeometry &frame, double sx, double sy, FTPoint centre,
                            FTOldObjectsGeometry &result);

// The same on lists of frames, changed in place. The turning and moving ones answer false and
// leave every frame alone when a turned frame cannot be converted back (degenerate frames far
// outside any page); scaling answers false when any frame refuses.
bool FTRotateFrames(std::vector<FTOldObjectsGeometry> &frames, double angle, FTPoint centre);
bool FTTranslateFrames(std::vector<FTOldObjectsGeometry> &frames, double dx, double dy);
bool FTScaleFrames(std::vector<FTOldObjectsGeometry> &frames, double sx, double sy, FTPoint centre);
// Bounding box of the turned corners of every frame. An empty list answers the origin
// (DBL_MAX, DBL_MAX) and a width and height of minus infinity.
FTRect FTBoundsOfFrames(const std::vector<FTOldObjectsGeometry> &frames);
// Area centroid of the convex hull of all corners; false and (0, 0) when it has no area.
bool FTCenterOfGravityOfFrames(const std::vector<FTOldObjectsGeometry> &frames, FTPoint &centre);

// Bounding box of r turned by the angle about its centre; r itself for whole multiples of pi.
QRectF outliningRect(const QRectF &r, double angle);

// ---- Operations on components ----

namespace ftgeometry::detail {
template <class T> T &component(T *c) { return *c; }
template <class T> T &component(T &c) { return c; }

template <class Component> FTOldObjectsGeometry frameOf(const Component &c)
{
    return {{c.GetOriginX(), c.GetOriginY(), c.GetSizeX(), c.GetSizeY()}, c.GetAngle()};
}

template <class List> std::vector<FTOldObjectsGeometry> framesOf(const List &components)
{
    std::vector<FTOldObjectsGeometry> frames;
    for (const auto &c : components)
        frames.push_back(frameOf(component(c)));
    return frames;
}
} // namespace ftgeometry::detail

template <class Component> FTRect FTBoundsOfComponent(const Component &c)
{
    return ftgeometry::detail::frameOf(ftgeometry::detail::component(c)).rect;
}

template <class List> FTRect FTBoundsOfComponents(const List &components)
{
    return FTBoundsOfFrames(ftgeometry::detail::framesOf(components));
}

// Sets the frame and then the angle, each only when it differs from the component's own.
template <class Component> void FTSetGeomForComp(const FTOldObjectsGeometry &old, Component &&target)
{
    auto &c = ftgeometry::detail::component(target);
    const FTRect own{c.GetOriginX(), c.GetOriginY(), c.GetSizeX(), c.GetSizeY()};
    if (!rectsEqual(own, old.rect)) {
        c.SetOrigin(old.rect.x, old.rect.y);
        c.SetSize(old.rect.width, old.rect.height);
    }
    if (!anglesEqual(c.GetAngle(), old.angle))
        c.SetAngle(old.angle);
}

template <class Component>
bool FTGetNewObjectGeometry(const Component &c, double sx, double sy, FTPoint centre, FTOldObjectsGeometry &result)
{
    return FTGetNewObjectGeometry(ftgeometry::detail::frameOf(ftgeometry::detail::component(c)), sx, sy, centre,
                                  result);
}

namespace ftgeometry::detail {
template <class List> void applyFrames(List &components, const std::vector<FTOldObjectsGeometry> &frames)
{
    std::size_t i = 0;
    for (auto &&c : components)
        FTSetGeomForComp(frames[i++], component(c));
}
} // namespace ftgeometry::detail

template <class List> bool FTRotatePointsOfComponents(List &&components, double angle, FTPoint centre)
{
    std::vector<FTOldObjectsGeometry> frames = ftgeometry::detail::framesOf(components);
    if (!FTRotateFrames(frames, angle, centre))
        return false;
    ftgeometry::detail::applyFrames(components, frames);
    return true;
}

template <class List> bool FTTranslatePointsOfComponents(List &&components, double dx, double dy)
{
    std::vector<FTOldObjectsGeometry> frames = ftgeometry::detail::framesOf(components);
    if (!FTTranslateFrames(frames, dx, dy))
        return false;
    ftgeometry::detail::applyFrames(components, frames);
    return true;
}

// Changes no component unless every one of them can be scaled.
template <class List> bool FTScalePointsOfComponents(List &&components, double sx, double sy, FTPoint centre)
{
    std::vector<FTOldObjectsGeometry> frames = ftgeometry::detail::framesOf(components);
    if (!FTScaleFrames(frames, sx, sy, centre))
        return false;
    ftgeometry::detail::applyFrames(components, frames);
    return true;
}

template <class List> bool FTCenterOfGravity(const List &components, FTPoint &centre)
{
    return FTCenterOfGravityOfFrames(ftgeometry::detail::framesOf(components), centre);
}
