#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

// The zoom steps of a document window and the arithmetic of zooming and fitting. Percentages
// are nominal: 100 shows a page point as one point of the display at its real density.
namespace CCZoom {

inline constexpr float kSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400, 600, 800, 1000, 1400};
inline constexpr int kStepCount = int(sizeof(kSteps) / sizeof(kSteps[0]));

// Fit modes of a window.
inline constexpr int kFitNone = -1;
inline constexpr int kFitPage = 0;
inline constexpr int kFitWidth = 1;
inline constexpr int kFitHeight = 2;

// The next step from `percent` (which includes the display factor): the smallest step more
// than one percent above it (1400 when none), or the largest more than one percent below (25).
float boundaryTo(float percent, float displayFactor, bool stepUp);

// The percentage a zoom pop-up item's title asks for: its leading whole number, at least 20,
// and exactly 100 when it lies less than 20 away from 100.
int percentFromTitle(const QString &title);

// The zoom scale a fit mode gives for a page of w x h points in a content area (window units);
// 20 units stay free on every side. Zero when nothing fits.
double fitScale(int mode, const QSizeF &content, double w, double h);

// Where the canvas lies for the current page: the zoom kept in the view engine, the zoom the
// canvas uses (lowered by at most 0.001 against rounding), the page rectangle shown (page
// points, origin on a half pixel) and the canvas size in window units.
struct PageGeometry
{
    double zoom = 1;
    double effectiveZoom = 1;
    QRectF bounds;
    QSizeF frameSize;
};

// The canvas geometry for a page of w x h points whose objects cover `objects` (may be
// empty), in a content area of `content` window units at `zoom`, with a fit mode.
PageGeometry pageGeometry(double w, double h, const QRectF &objects, const QSizeF &content, double zoom, int fitMode);

} // namespace CCZoom
