// Two-colour gradient fills of outlines and of pictures.
//
// The linear gradient runs along an axis through the box centre cut into four bands; the
// radial gradient grows from a point near the centre. Both become Qt gradient brushes, so
// PDF and print output keep them as vector shadings.

#include "foundation/CDDDrawer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

// Turns two colours and a few shape numbers into Qt gradient brushes, then paints them in one of
// two ways. Figures fill and stroke their path under the figure transform, so the gradient turns
// and flips with the shape. Pictures fill the whole box over pixels already painted, and the
// caller's path is mirrored in place. Both routes share the same two brush builders, which work in
// the coordinates of the unrotated box.
QBrush CDDDrawer::linearGradientBrush(double x, double y, double w, double h, double a, double o, double g,
                                      const QColor &first, const QColor &second)
{
    // The angle is a fraction of a full turn: a = 0 makes the axis point towards greater y, and a
    // = 0.25 towards lesser x.
    const float theta = float(2 * M_PI * a);
    const QPointF u(-std::sin(theta), std::cos(theta));
    const QPointF C(x + w / 2, y + h / 2);
    // The box's extent along the axis, so the end colours fall on its outermost corners. A 100 by
    // 40 box gives 40 at a = 0 and 100 at a = 0.25.
    const float L = float(std::fabs(w * std::sin(theta)) + std::fabs(h * std::cos(theta)));
    if (L <= 0)
        return QBrush(first);
    const QPointF P0 = C - (L / 2) * u;
    const QPointF P4 = C + (L / 2) * u;
    const double p = o / 100.0;
    // Share of each half given to its inner band when g is positive, or its outer band when
    // negative; it reaches 1 at 110 either way.
    const double k = std::min(1.0, std::fabs(g) / 110.0);
    // The four lengths add up to 1. With o = 50 and g = 0 they are 0.5, 0, 0, 0.5: first to second
    // and back. With g = 55 each is 0.25, which leaves a plateau of the second colour in the
    // middle; g = -55 puts plateaus of the first colour at both ends.
    double D[4];
    if (g >= 0) {
        D[0] = (1 - p) * (1 - k);
        D[1] = (1 - p) * k;
        D[2] = p * k;
        D[3] = p * (1 - k);
    } else {
        D[0] = (1 - p) * k;
        D[1] = (1 - p) * (1 - k);
        D[2] = p * (1 - k);
        D[3] = p * k;
    }
    // Colours at the start and end of each band, walking from P0 to P4.
    const QColor cs[4][2] = {
        {first, g >= 0 ? second : first},
        {g >= 0 ? second : first, second},
        {second, g >= 0 ? second : first},
        {g >= 0 ? second : first, first},
    };
    QLinearGradient grad(P0, P4);
    QGradientStops stops;
    double t = 0;
    for (int i = 0; i < 4; ++i) {
        // An o outside 0 to 100 makes some lengths negative; they count as empty bands and are
        // skipped.
        const double len = std::max(0.0, D[i]);
        if (len <= 1e-9)
            continue;
        const double t1 = std::min(1.0, t + len);
        // A band that starts where the last one ended reuses that stop, so no two stops share a
        // position there.
        if (stops.isEmpty() || stops.last().first < t)
            stops.append({t, cs[i][0]});
        else
            stops.last().second = cs[i][0];
        stops.append({t1, cs[i][1]});
        t = t1;
    }
    // Reached when o or g is NaN: every length then becomes 0 and no band adds a stop.
    if (stops.isEmpty())
        return QBrush(second);
    // Consecutive stops on one position would be dropped by Qt; nudge them apart.
    for (int i = 1; i < stops.size(); ++i)
        if (stops[i].first <= stops[i - 1].first)
            stops[i].first = std::min(1.0, stops[i - 1].first + 1e-6);
    grad.setStops(stops);
    grad.setSpread(QGradient::PadSpread);
    return QBrush(grad);
}

// The centre moves from the box centre by M * o / 140, towards lesser y at a = 0. With a longer
// side of 100, o = 70 shifts it by 50 and r = 0.7 gives a radius of 100. Beyond the radius the
// second colour continues.
QBrush CDDDrawer::radialGradientBrush(double x, double y, double w, double h, double a, double o, double r,
                                      const QColor &first, const QColor &second)
{
    const float theta = float(2 * M_PI * a);
    const float M = float(std::max(w, h));
    const float d = float(M * o / 70.0);
    const float R = float(M * r / 0.7);
    const QPointF C(x + w / 2, y + h / 2);
    const QPointF S = C + (d / 2) * QPointF(std::sin(theta), -std::cos(theta));
    // Without a radius there is no room for the first colour, so the fill is plain.
    if (R <= 0)
        return QBrush(second);
    QRadialGradient grad(S, R);
    grad.setColorAt(0, first);
    grad.setColorAt(1, second);
    grad.setSpread(QGradient::PadSpread);
    return QBrush(grad);
}

namespace {

// Fills before stroking, so the inner half of the outline stays visible. The transform is set
// before both, which makes the brush follow the shape.
void strokeAndFillGradient(QPainter *painter, const QPainterPath &path, const QTransform &figure,
                           const CDDColor *strokeColor, const CDDPen *pen, const QBrush *brush)
{
    painter->save();
    painter->setTransform(figure, true);
    if (brush)
        painter->fillPath(path, *brush);
    if (strokeColor && !strokeColor->isNil())
        painter->strokePath(path, CDDDrawer::makePen(strokeColor->color(), pen));
    painter->restore();
}

void compositeInImage(QPainter *painter, QPainterPath &path, double x, double y, double w, double h, bool flipX,
                      bool flipY, signed char flipAlways, const QBrush &brush)
{
    painter->save();
    QTransform t;
    // flipAlways and flipY together still give one vertical mirror; they do not cancel out.
    const bool flipV = flipAlways || flipY;
    t.scale(flipX ? -1 : 1, flipV ? -1 : 1);
    // The shift acts before the negation, mirroring about the box's middle: with y = 10 and h =
    // 20, a point at 10 goes to 30 and one at 30 to 10.
    if (flipV)
        t.translate(0, -(2 * y + h));
    if (flipX)
        t.translate(-(2 * x + w), 0);
    painter->setTransform(t, true);
    // Hands the mirrored outline back to the caller. It does not bound the fill below, which
    // covers the box wherever there is alpha.
    path = t.map(path);
    // The gradient lies only where something opaque is drawn already.
    painter->setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter->fillRect(QRectF(x, y, w, h), brush);
    painter->restore();
}

} // namespace

void CDDDrawer::StrokeAndFillGradientLinearFigure(const QPainterPath &path, double x, double y, double w, double h,
                                                  double angle, const CDDColor *strokeColor, const CDDPen *pen,
                                                  bool flipX, bool flipY, double a, double o, double g,
                                                  const CDDColor *firstColor, const CDDColor *secondColor) const
{
    if (!m_painter || path.isEmpty())
        return;
    QBrush brush;
    // Both colours must be present and not nil; otherwise a null brush is passed and just the
    // outline is stroked.
    const bool fill = firstColor && secondColor && !firstColor->isNil() && !secondColor->isNil();
    if (fill)
        brush = linearGradientBrush(x, y, w, h, a, o, g, firstColor->color(), secondColor->color());
    strokeAndFillGradient(m_painter, path, figureTransform(x, y, w, h, angle, flipX, flipY), strokeColor, pen,
                          fill ? &brush : nullptr);
}

void CDDDrawer::StrokeAndFillGradientRadialFigure(const QPainterPath &path, double x, double y, double w, double h,
                                                  double angle, const CDDColor *strokeColor, const CDDPen *pen,
                                                  bool flipX, bool flipY, double a, double o, double r,
                                                  const CDDColor *firstColor, const CDDColor *secondColor) const
{
    if (!m_painter || path.isEmpty())
        return;
    QBrush brush;
    const bool fill = firstColor && secondColor && !firstColor->isNil() && !secondColor->isNil();
    if (fill)
        brush = radialGradientBrush(x, y, w, h, a, o, r, firstColor->color(), secondColor->color());
    strokeAndFillGradient(m_painter, path, figureTransform(x, y, w, h, angle, flipX, flipY), strokeColor, pen,
                          fill ? &brush : nullptr);
}

// The unnamed angle is ignored, so no rotation is applied here. If a colour is missing it returns
// early and leaves the path unmirrored.
void CDDDrawer::FillGradientLinearFigureInImage(QPainterPath &path, double x, double y, double w, double h, double,
                                                bool flipX, bool flipY, double a, double o, double g,
                                                const CDDColor *firstColor, const CDDColor *secondColor,
                                                signed char flipAlways) const
{
    if (!m_painter || !firstColor || !secondColor || firstColor->isNil() || secondColor->isNil())
        return;
    compositeInImage(m_painter, path, x, y, w, h, flipX, flipY, flipAlways,
                     linearGradientBrush(x, y, w, h, a, o, g, firstColor->color(), secondColor->color()));
}

void CDDDrawer::FillGradientRadialFigureInImage(QPainterPath &path, double x, double y, double w, double h, double,
                                                bool flipX, bool flipY, double a, double o, double r,
                                                const CDDColor *firstColor, const CDDColor *secondColor,
                                                signed char flipAlways) const
{
    // As in the linear version, leaving here also leaves the caller's path unchanged.
    if (!m_painter || !firstColor || !secondColor || firstColor->isNil() || secondColor->isNil())
        return;
    compositeInImage(m_painter, path, x, y, w, h, flipX, flipY, flipAlways,
                     radialGradientBrush(x, y, w, h, a, o, r, firstColor->color(), secondColor->color()));
}
