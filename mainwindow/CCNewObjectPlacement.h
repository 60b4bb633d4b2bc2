#pragma once

#include <QRectF>

class CCMainWindowController;

// Where new objects land: on the printable surface of the design element shown.
namespace CCNewObjectPlacement {

// `frame` moved towards the page's centre, as little as needed, until it lies wholly on the
// printable surface of the window's shown design element (unchanged when it does already);
// when it fits nowhere on that way, the place on it where most of it lies on the surface.
QRectF placedOnSurface(CCMainWindowController *controller, const QRectF &frame);

} // namespace CCNewObjectPlacement
