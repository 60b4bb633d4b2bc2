#include "QuickLookGenerator/CCDDocumentGenerator.h"

#include "QuickLookGenerator/CCDDocumentReading.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDDrawer_p.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTDocumentController.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The element kinds whose surface is a ring on the disc rather than the element's outline.
struct RingKind
{
    int type;
    double outerDiameter;
    double holeDiameter;
    bool outerSurface;
};
constexpr RingKind kRingKinds[] = {
    {25, 333, 134.9291, false}, // "LightScribeFull"
    {26, 207, 142.0157, true},  // "LightScribeContent"
    {27, 207, 178.0157, true},  // "LightScribeTitle"
};

constexpr int kTypeSlimCaseInsert = 7;
constexpr int kTypeCDDVDEnvelope = 40;
// The super-jewel-box inside and outside inserts (CD and DVD) and the disc envelope: their
// four fold lines give the polygon's fold positions.
constexpr int kFourFoldTypes[] = {20, 21, 23, 24, kTypeCDDVDEnvelope};

constexpr double kEpsilon = 0.001;
// The page every request draws into, in points.
constexpr double kPreviewSide = 400;

const RingKind *ringKind(int type)
{
    for (const RingKind &kind : kRingKinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

bool small(double v)
{
    return std::fabs(v) < kEpsilon;
}

bool notSmall(double v)
{
    return std::fabs(v) > kEpsilon;
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF &p : points) {
        if (path.elementCount() == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// A tangent arc the way a path is rounded at a corner: from the current point towards
// `corner`, turning with radius `r` towards `next`; a line to the corner where no arc fits.
void appendArcFromPoint(QPainterPath &path, QPointF corner, QPointF next, double r)
{
    const QPointF from = path.currentPosition();
    const QPointF a = from - corner, b = next - corner;
    const double la = std::hypot(a.x(), a.y()), lb = std::hypot(b.x(), b.y());
    if (r <= 0 || la <= 0 || lb <= 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF u = a / la, v = b / lb;
    const double theta = std::acos(std::clamp(u.x() * v.x() + u.y() * v.y(), -1.0, 1.0));
    if (std::sin(theta) < 1e-9) {
        path.lineTo(corner);
        return;
    }
    const double reach = r / std::tan(theta / 2);
    const QPointF t1 = corner + u * reach, t2 = corner + v * reach;
    QPointF bisector = u + v;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (r / std::sin(theta / 2));
    path.lineTo(t1);
    // Qt's angles run counter-clockwise on a y-down device.
    const auto angle = [&](QPointF p) { return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180 / M_PI; };
    const double start = angle(t1);
    double sweep = angle(t2) - start;
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), start, sweep);
}

// The outline from the fold lines, indents and skews; none when the values fit no shape.
std::optional<QPainterPath> foldedOutline(const QRectF &rect, const CFTCoreDoc &element)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const double Li = element.GetLeftIndent(), LH = element.GetLeftHeightIndent();
    const double Ri = element.GetRightIndent(), RH = element.GetRightHeightIndent();
    const double SH = element.GetSkewHeight(), SL = element.GetSkewLength();
    const int type = element.getDocumentType();
    const std::vector<_foldLine> &folds = element.getFoldLines();

    double V0 = 0, V1 = 0, Hb = 0, Hc = 0;
    const bool fourFolds = std::find(std::begin(kFourFoldTypes), std::end(kFourFoldTypes), type)
        != std::end(kFourFoldTypes);
    if (fourFolds && folds.size() == 4) {
        V0 = x + folds[0].x1;
        V1 = x + folds[1].x1;
        Hb = y + folds[2].y1;
        Hc = y + folds[3].y1;
    } else if (type == kTypeSlimCaseInsert && folds.size() == 2) {
        V0 = x + folds[0].x1;
        V1 = x + folds[1].x1;
    }

    const double yl = y + (h - RH) / 2, yh = y + (h + RH) / 2;
    const double sl = y + (h - SH) / 2, sh = y + (h + SH) / 2;
    if (small(SH) && small(SL) && small(Hb))
        return polygon({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
    if (small(Hb))
        return polygon({{x + w, y + h}, {x + w, y}, {x + w - Ri, y}, {V0 + SL, yl}, {V0, yl}, {x, sl}, {x, sh},
                        {V0, yh}, {V0 + SL, yh}, {x + w - Ri, y + h}, {x + w, y + h}});
    if (notSmall(Li) && notSmall(LH) && type != kTypeCDDVDEnvelope) {
        const double X2 = x + w - Li - SL, X3 = x + w - SL;
        return polygon({{x, y + (h - LH) / 2}, {X2, y + (h - LH) / 2}, {X2, y}, {X3, y}, {X3, Hb}, {V1, Hb},
                        {V1, sl}, {x + w, sl}, {x + w, sh}, {V1, sh}, {V1, Hc}, {X3, Hc}, {X3, y + h}, {X2, y + h},
                        {X2, y + (h + LH) / 2}, {x, y + (h + LH) / 2}});
    }
    if (notSmall(Ri) && notSmall(RH) && type == kTypeCDDVDEnvelope) {
        const double K = x + SL;
        return polygon({{K + Li, y}, {K + Ri - Li, y}, {K + Ri, yl}, {x + w, yl}, {x + w, yh}, {K + Ri, yh},
                        {K + Ri - Li, y + h}, {K + Li, y + h}, {K, yh}, {x, yh - LH}, {x, yl + LH}, {K, yl}});
    }
    if (notSmall(Ri) && notSmall(RH)) {
        const double X1 = x + SL, X2 = X1 + Ri;
        return polygon({{X1, y}, {X2, y}, {X2, yl}, {x + w, yl}, {x + w, yh}, {X2, yh}, {X2, y + h}, {X1, y + h},
                        {X1, Hc}, {V0, Hc}, {V0, sh}, {x, sh}, {x, sl}, {V0, sl}, {V0, Hb}, {X1, Hb}});
    }
    return std::nullopt;
}

QPainterPath circle(QPointF centre, double diameter)
{
    QPainterPath path;
    path.addEllipse(centre, diameter / 2, diameter / 2);
    return path;
}

// Device pixels per point under the painter's current transform: what pictures and effects
// are rendered at. PDF output gets print resolution.
double deviceScale(const QPainter *painter)
{
    const double scale = std::sqrt(std::fabs(painter->deviceTransform().determinant()));
    const bool pdf = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Pdf;
    return std::max(pdf ? scale * 300.0 / 72.0 : scale, 0.01);
}

// Adds the dashes of `line` to `path` as open pieces: `on` long, `off` apart, the first at the
// line's start (the last may be shorter). A line too long for that many pieces (only damaged
// data gives one) is added whole.
void addDashes(QPainterPath *path, const QLineF &line, double on, double off)
{
    const double length = line.length();
    if (!std::isfinite(length) || !std::isfinite(line.x1()) || !std::isfinite(line.y1()))
        return;
    if (length / (on + off) > 100000) {
        path->moveTo(line.p1());
        path->lineTo(line.p2());
        return;
    }
    for (double from = 0; from < length; from += on + off) {
        path->moveTo(line.pointAt(from / length));
        path->lineTo(line.pointAt(std::min(from + on, length) / length));
    }
}

} // namespace

CCDDocumentGenerator::CCDDocumentGenerator(const QString &packagePath, const std::function<void()> &beforeModel)
{
    m_project = CCDReadDocumentPackage(packagePath, &m_error, beforeModel);
}

CCDDocumentGenerator::~CCDDocumentGenerator() = default;

int CCDDocumentGenerator::documentsCount() const
{
    return m_project ? int(m_project->documents.size()) : 0;
}

std::optional<QPainterPath> CCDDocumentGenerator::documentSurfacePathForRect(const QRectF &pageRect,
                                                                             const CFTCoreDoc &element,
                                                                             double innerBleed)
{
    const QRectF rect = pageRect.adjusted(innerBleed, innerBleed, -innerBleed, -innerBleed);
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return std::nullopt;
    const FTLayoutRecord &shape = element.getLayout();
    const QPointF centre = rect.center();

    if (shape.ellipse) {
        QPainterPath oval;
        oval.addEllipse(rect);
        return oval;
    }

    std::optional<QPainterPath> outline;
    const double r = shape.cornerRadius;
    if (r > kEpsilon) {
        QPainterPath rounded;
        rounded.moveTo(x, y + r);
        appendArcFromPoint(rounded, {x, y + h}, {x + w, y + h}, r);
        appendArcFromPoint(rounded, {x + w, y + h}, {x + w, y}, r);
        appendArcFromPoint(rounded, {x + w, y}, {x, y}, r);
        appendArcFromPoint(rounded, {x, y}, {x, y + h}, r);
        rounded.closeSubpath();
        outline = rounded;
    } else if (shape.outerDiameter != 0) {
        // A circle as wide as the page, cut by two chords where the page is less tall (the
        // business-card disc); a full circle on a square page.
        const double m = std::min(w, h);
        const double rho = std::max(w / 2, m / 2);
        const double alpha = std::asin(std::min(1.0, (m / 2) / rho)) * 180 / M_PI;
        QPainterPath disc;
        lumora::drawing::appendArc(disc, centre, rho, -alpha, alpha, false);
        lumora::drawing::appendArc(disc, centre, rho, 180 - alpha, 180 + alpha, false);
        disc.closeSubpath();
        outline = disc;
    } else {
        outline = foldedOutline(rect, element);
    }
    const double holeRadius = shape.innerDiameter / 2 + innerBleed;
    if (outline && holeRadius > kEpsilon && std::isfinite(holeRadius))
        outline->addPath(circle(centre, 2 * holeRadius));
    return outline;
}

void CCDDocumentGenerator::drawInContext(QPainter *painter, int designElementIndex, const QRectF &rect) const
{
    if (!painter || !m_project || designElementIndex < 0 || designElementIndex >= documentsCount())
        return;
    CFTCoreDoc *element = m_project->documents[size_t(designElementIndex)];
    const double W = float(element->getDocumentSizeX(0, false));
    const double H = float(element->getDocumentSizeY(0, false));
    const QRectF page(0, 0, W, H);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, Qt::black);
    if (!(W > 0 && H > 0) || !std::isfinite(W) || !std::isfinite(H)) {
        painter->restore();
        return;
    }

    std::optional<QPainterPath> outline, surface;
    if (const RingKind *ring = ringKind(element->getDocumentType())) {
        QPainterPath ringPath = circle(page.center(), ring->outerDiameter);
        ringPath.addPath(circle(page.center(), ring->holeDiameter));
        outline = ringPath;
        if (ring->outerSurface)
            surface = documentSurfacePathForRect(page, *element, 0);
    } else {
        outline = documentSurfacePathForRect(page, *element, 0);
    }

    const double rw = rect.width(), rh = rect.height();
    double s;
    if (W < kPreviewSide && H < kPreviewSide)
        s = std::min(rw, rh) / kPreviewSide;
    else
        s = W / H > rw / rh ? rw / W : rh / H;
    const QTransform scaling = QTransform::fromScale(s, s);
    if (outline)
        *outline = scaling.map(*outline);
    if (surface)
        *surface = scaling.map(*surface);

    // Centred across and 2 points above the bottom edge, by the bounds of what is drawn (the
    // outer surface where there is one); the page itself where no outline results.
    const QRectF bounds = surface ? surface->boundingRect()
        : outline                 ? outline->boundingRect()
                                  : scaling.mapRect(page);
    painter->translate(rect.x() + (rw - bounds.width()) / 2 - bounds.x(),
                       rect.y() + rh - 2 - bounds.height() - bounds.y());

    if (surface) {
        const QColor dark = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.7f);
        surface->setFillRule(Qt::OddEvenFill);
        painter->fillPath(*surface, dark);
        painter->strokePath(*surface, QPen(dark, 1));
    }
    if (outline) {
        outline->setFillRule(Qt::OddEvenFill);
        element->getPaperColor().set(painter);
        if (painter->brush().style() != Qt::NoBrush)
            painter->fillPath(*outline, painter->brush());
        painter->setClipPath(*outline, Qt::IntersectClip);
    } else {
        painter->setClipRect(bounds, Qt::IntersectClip);
    }

    painter->scale(s, s);
    {
        CDDDrawer drawer(painter, deviceScale(painter), false);
        element->DrawComponents(element->GetComponents(0, true, false), &drawer, false);
        element->DrawComponents(element->GetComponents(0, false, false), &drawer, false);
    }

    // Fold lines: 0.5 points wide, dashed 6 on and 4 off in page points, half-transparent
    // black. The dashes are laid out here as pieces of a solid line: a device's own dashing
    // counts in pen widths or in device pixels (thin lines), which gives other lengths on a
    // PDF page and on a small thumbnail.
    QPen fold(QColor::fromRgbF(0, 0, 0, 0.5f), 0.5);
    fold.setCapStyle(Qt::FlatCap);
    painter->setPen(fold);
    painter->setBrush(Qt::NoBrush);
    QPainterPath dashes;
    for (const _foldLine &line : element->getFoldLines())
        addDashes(&dashes, QLineF(line.x1, line.y1, line.x2, line.y2), 6, 4);
    // Nothing for an element without fold lines: the PDF writer would close and fill an empty
    // stroke outline, which readers take for a damaged page ("closepath" with no current point).
    if (!dashes.isEmpty())
        painter->drawPath(dashes);
    painter->restore();
}
