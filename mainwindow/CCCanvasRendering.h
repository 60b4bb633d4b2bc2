#pragma once

#include <functional>

// Runs a part of the page's drawing on a thread of the global thread pool while the caller
// waits; the view engine hands it long runs of components that draw with the painter only
// (CFTCoreView::setDrawRunner; the canvas installs it).
//
// Qt's raster engine splits every fill of more than a few dozen spans over the global thread
// pool, unless it already runs in one of that pool's threads; for a page of many small
// antialiased shapes, waking and waiting for those threads costs several times the drawing
// itself. Run from a pool thread, the same drawing is done in place.
//
// The job runs while the calling thread is blocked: it may use the caller's painter and read the
// model, and must do nothing else (no widgets, pixmaps, text objects or notifications). An
// exception thrown by the job is thrown again in the caller.
namespace CCCanvasRendering {

void run(const std::function<void()> &job);
// Makes the view engines draw through `run` (once, when the first canvas is made).
void install();

} // namespace CCCanvasRendering
