/*
 * Pure arithmetic for zoom steps, fitting and canvas geometry, with no state kept between calls.
 * pageGeometry is the main path: it takes its zoom from fitScale when a fit mode is set, adds
 * margins in page points and snaps the origin through halfPixel.
 */
#include "mainwindow/CCZoomSteps.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace CCZoom {

// The value is truncated first, then a step must differ by more than 1: from 100 up gives 125, but
// 99.5 becomes 99 and also gives 125, because 100 is not above 99 + 1.
float boundaryTo(float percent, float displayFactor, bool stepUp)
{
    const float v = displayFactor > 0 ? percent / displayFactor : percent;
    const long whole = long(v);
    float answer = stepUp ? kSteps[kStepCount - 1] : kSteps[0];
    for (float s : kSteps) {
        const long step = long(s);
        if (stepUp && step > whole + 1 && step < long(answer))
            answer = s;
        if (!stepUp && step < whole - 1 && step > long(answer))
            answer = s;
    }
    return answer;
}

int percentFromTitle(const QString &title)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch match = leading.match(title);
    // Nine digits at most keep the number within an int. Then "95%" becomes 100, "80%" stays 80,
    // and a title without a leading number becomes 20.
    int value = match.hasMatch() ? match.captured(1).left(9).toInt() : 0;
    value = std::max(value, 20);
    if (std::abs(value - 100) < 20)
        value = 100;
    return value;
}

double fitScale(int mode, const QSizeF &content, double w, double h)
{
    if (w <= 0 || h <= 0)
        return 0;
    const double availW = content.width() - 40, availH = content.height() - 40;
    double width = 0;
    switch (mode) {
    case kFitWidth:
        width = availW;
        break;
    case kFitHeight:
        width = w * availH / h;
        break;
    default:
        // The tighter side decides: a 600 x 800 page in 640 x 640 has 600 x 600 free; full width
        // would need a height of 800, so the width becomes 450 and the scale 0.75.
        width = (availW / w * h < availH) ? availW : w * availH / h;
        break;
    }
    return width > 0 ? width / w : 0;
}

// Snaps away from zero on the negative side: at zoom 2, 10.3 gives 10.25 and -10.3 gives -10.75.
static double halfPixel(double c, double z)
{
    return c >= 0 ? (std::floor(c * z) + 0.5) / z : (std::floor(c * z) - 0.5) / z;
}

PageGeometry pageGeometry(double w, double h, const QRectF &objects, const QSizeF &content, double zoom, int fitMode)
{
    PageGeometry g;
    if (fitMode != kFitNone) {
        const double fitted = fitScale(fitMode, content, w, h);
        if (fitted > 0)
            zoom = fitted;
    }
    // Written as a negation so that NaN is caught too.
    if (!(zoom > 0))
        zoom = 0.01;
    g.zoom = zoom;

    // The page and whatever lies off it, centred on the page centre.
    QRectF united(0, 0, w, h);
    if (objects.isValid() && !objects.isEmpty())
        united = united.united(objects);
    const double cx = w / 2, cy = h / 2;
    // The larger reach is used on both sides to keep the page centred: a page 100 wide with
    // objects up to 150 is shown from -50 to 150.
    const double halfW = std::max(cx - united.left(), united.right() - cx);
    const double halfH = std::max(cy - united.top(), united.bottom() - cy);
    QRectF r(cx - halfW, cy - halfH, 2 * halfW, 2 * halfH);

    const double mx = std::max(std::max((content.width() - r.width() * zoom) / 2, 0.0), 20.0);
    const double my = std::max(std::max((content.height() - r.height() * zoom) / 2, 0.0), 20.0);
    r.adjust(-mx / zoom, -my / zoom, mx / zoom, my / zoom);

    double ex = std::max((r.width() * zoom - content.width()) / zoom, 0.0);
    double ey = std::max((r.height() * zoom - content.height()) / zoom, 0.0);
    // A larger excess is real overflow and leaves the zoom alone; only a rounding excess lowers
    // it.
    if (ex > 0.001)
        ex = 0;
    if (ey > 0.001)
        ey = 0;
    const double z = zoom - std::max(ex, ey);
    g.effectiveZoom = z;
    g.frameSize = QSizeF(r.width() * z, r.height() * z);
    g.bounds = QRectF(QPointF(halfPixel(r.x(), z), halfPixel(r.y(), z)), r.size());
    return g;
}

} // namespace CCZoom
