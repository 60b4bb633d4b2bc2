// Outlines of design elements, their preview icons, and formats sized from labels.

#include "formats/CCDDesignElementFormat.h"

#include "formats/CCDLabelFormat.h"
#include "formats/FTPathArcs.h"
#include "foundation/CDDShadow.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

// Builds the outline of a design element as a path, paints a preview icon from it, and derives a
// format from a label and a template. The outline draws on two sources: corner radius, disc width,
// hole and ellipse flag come from the label, while indents, skews and folds come from the format.
// The icon code therefore makes a label from the format first, then scales the path and paints
// shadow, shape and folds in that order. Lengths within 0.001 of zero count as absent.
bool nearZero(double v)
{
    return std::abs(v) < 0.001;
}

bool present(double v)
{
    return v > 0.001;
}

bool isFourFoldKind(int type)
{
    switch (type) {
    case kDocTypeSJBoxInsideInsert:
    case kDocTypeSJBoxOutsideInsert:
    case kDocTypeDVDSJBoxInsideInsert:
    case kDocTypeDVDSJBoxOutsideInsert:
    case kDocTypeCDDVDEnvelope:
        return true;
    default:
        return false;
    }
}

void polygon(QPainterPath &path, std::initializer_list<QPointF> points)
{
    bool first = true;
    for (const QPointF &p : points) {
        const QPointF q(float(p.x()), float(p.y()));
        if (first)
            path.moveTo(q);
        else
            path.lineTo(q);
        first = false;
    }
    path.closeSubpath();
}

// The move to angle 0 starts a subpath of its own where the arc begins. Under the odd-even rule, a
// circle inside another shape becomes a hole in it.
void circle(QPainterPath &path, const QPointF &centre, double radius)
{
    path.moveTo(centre.x() + radius, centre.y());
    FTAppendArc(path, centre, radius, 0, 360, false);
    path.closeSubpath();
}

} // namespace

std::optional<QPainterPath> CCDDesignElementFormat::designSurfacePathForRect(const QRectF &rect,
                                                                             const CCDDesignElementFormat &format,
                                                                             const CCDLabelFormat &label, double k,
                                                                             double b)
{
    const double X = float(rect.x()), Y = float(rect.y()), W = float(rect.width()), H = float(rect.height());
    const _SDesignElementFormat &f = format.m_format;
    double values[9] = {k * label.cornerRadius(), k * label.width(), k * label.holeDiameter(), k * f.leftIndent,
                        k * f.leftHeightIndent, k * f.rightIndent, k * f.rightHeightIndent, k * f.skewHeight,
                        k * f.skewLength};
    // At any scale but 1 these lengths lose their fraction: an indent of 10.3 at k = 2 becomes 20,
    // not 20.6. Fold positions are scaled later and keep theirs.
    if (k != 1)
        for (double &v : values)
            v = std::trunc(v);
    const double r = values[0], d = values[1], h = values[2];
    const double li = values[3], lhi = values[4], ri = values[5], rhi = values[6], sh = values[7], sl = values[8];

    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (label.isEllipse()) {
        path.addEllipse(QRectF(X, Y, W, H));
        return path;
    }
    if (present(r)) {
        // The radius is held to half the shorter side so that neighbouring corners cannot overlap:
        // 20 in a 30 by 100 rectangle becomes 15.
        const double rr = qMin(r, qMin(W, H) / 2);
        path.moveTo(X, Y + rr);
        FTAppendArcFromPoint(path, QPointF(X, Y + H), QPointF(X + W, Y + H), rr);
        FTAppendArcFromPoint(path, QPointF(X + W, Y + H), QPointF(X + W, Y), rr);
        FTAppendArcFromPoint(path, QPointF(X + W, Y), QPointF(X, Y), rr);
        FTAppendArcFromPoint(path, QPointF(X, Y), QPointF(X, Y + H), rr);
        path.closeSubpath();
    } else if (!format.isRectangular()) {
        const QPointF o(X + W / 2, Y + H / 2);
        const double m = qMin(W, H) / 2;
        // The label's width sets the disc's size, and the rectangle may cut it. With d = 240 in a
        // 240 by 160 rectangle, m is 80, R is 120 and alpha about 41.8 degrees, so the side arcs
        // end 80 above and below the centre. When m equals R, alpha is 90 and the arcs make a full
        // circle.
        const double R = qMax(m, d / 2);
        if (R > 0) {
            const double alpha = float(qRadiansToDegrees(std::asin(qMin(1.0, m / R))));
            FTAppendArc(path, o, R, -alpha, alpha, false);
            FTAppendArc(path, o, R, 180 - alpha, 180 + alpha, false);
            path.closeSubpath();
        }
    } else {
        // Fold positions relative to the rectangle, so that the outline in (X, Y, W, H) is the
        // one in (0, 0, W, H) moved by (X, Y).
        double p0 = 0, p1 = 0, q2 = 0, q3 = 0;
        const FTFoldLineList &lines = f.foldLines;
        // The size test guards the indexing. With another number of lines the positions stay 0,
        // and q2 = 0 then leads to one of the first two shapes below.
        if (isFourFoldKind(f.type) && lines.size() == 4) {
            p0 = k * lines[0].x1;
            p1 = k * lines[1].x1;
            q2 = k * lines[2].y1;
            q3 = k * lines[3].y1;
        } else if (f.type == kDocTypeSlimCaseInsert && lines.size() == 2) {
            p0 = k * lines[0].x1;
            p1 = k * lines[1].x1;
        }
        const double P0 = X + p0, P1 = X + p1, Q2 = Y + q2, Q3 = Y + q3;
        // Without skews and with q2 at zero the element is a plain rectangle, whatever its indents
        // are.
        if (nearZero(sh) && nearZero(sl) && nearZero(q2)) {
            path.addRect(QRectF(X, Y, W, H));
            path.closeSubpath();
        } else if (nearZero(q2)) {
            // A strip ri + b wide keeps the full height at the right. From it the shape slopes to
            // a centred band rhi high, then to the left edge. With Y = 0, H = 100 and rhi = 60,
            // the band runs from 20 to 80 before the bleed.
            const double m1 = Y + (H - rhi) / 2, m2 = Y + (H + rhi) / 2;
            polygon(path, {{X + W, Y + H}, {X + W, Y}, {X + W - ri - b, Y}, {P0 + sl + b, m1 - b}, {P0 + b, m1 - b},
                           {X, Y + (H - sh) / 2 - b / 2}, {X, Y + (H + sh) / 2 + b / 2}, {P0 + b, m2 + b},
                           {P0 + sl + b, m2 + b}, {X + W - ri - b, Y + H}, {X + W, Y + H}});
        } else if (present(li) && present(lhi) && f.type != kDocTypeCDDVDEnvelope) {
            // The full-height panel lies between e and X + W - sl, so it is li + 2b wide. One tab,
            // lhi + 2b high, reaches the left edge; another, sh + 2b high, reaches the right. The
            // envelope is excluded because its li and lhi are bevels, not panel and tab sizes.
            const double e = X + W - li - sl - 2 * b;
            const double t1 = Y + (H - lhi) / 2 - b, t2 = Y + (H + lhi) / 2 + b;
            const double u1 = Y + (H - sh) / 2 - b, u2 = Y + (H + sh) / 2 + b;
            polygon(path, {{X, t1}, {e, t1}, {e, Y}, {X + W - sl, Y}, {X + W - sl, Q2}, {P1 + 2 * b, Q2},
                           {P1 + 2 * b, u1}, {X + W, u1}, {X + W, u2}, {P1 + 2 * b, u2}, {P1 + 2 * b, Q3 + 2 * b},
                           {X + W - sl, Q3 + 2 * b}, {X + W - sl, Y + H}, {e, Y + H}, {e, t2}, {X, t2}, {X, t1}});
        } else if (present(ri) && present(rhi)) {
            const double z1 = Y + (H - rhi) / 2 - b, z2 = Y + (H + rhi) / 2 + b;
            if (f.type == kDocTypeCDDVDEnvelope) {
                // Here li slants the corners of the top and bottom flaps, and lhi those of the
                // left flap. With z1 = 20, z2 = 80 and lhi = 5, the left edge runs from 25 to 75.
                polygon(path, {{X + sl + li, Y}, {X + sl + ri - li + 2 * b, Y}, {X + sl + ri + 2 * b, z1}, {X + W, z1},
                               {X + W, z2}, {X + sl + ri + 2 * b, z2}, {X + sl + ri - li + 2 * b, Y + H},
                               {X + sl + li, Y + H}, {X + sl, z2}, {X, z2 - lhi}, {X, z1 + lhi}, {X + sl, z1},
                               {X + sl + li, Y}});
            } else {
                const double w1 = Y + (H - sh) / 2 - b, w2 = Y + (H + sh) / 2 + b;
                const double g = X + sl + ri + 2 * b;
                polygon(path, {{X + sl, Y}, {g, Y}, {g, z1}, {X + W, z1}, {X + W, z2}, {g, z2}, {g, Y + H},
                               {X + sl, Y + H}, {X + sl, Q3 + 2 * b}, {P0, Q3 + 2 * b}, {P0, w2}, {X, w2}, {X, w1},
                               {P0, w1}, {P0, Q2}, {X + sl, Q2}, {X + sl, Y}});
            }
        } else {
            return std::nullopt;
        }
    }
    // The hole's radius is single precision, and so is the threshold it must pass.
    const float rho = float(h / 2 - b);
    // The bleed comes off the radius: a hole of 36 with b = 1 is drawn with radius 17. If nothing
    // is left, the shape stays without a hole.
    if (rho > 0.001f)
        circle(path, QPointF(X + W / 2, Y + H / 2), rho);
    return path;
}

QImage CCDDesignElementFormat::createImageForDesignElementFormat(const CCDDesignElementFormat &format,
                                                                 const QSize &frameSize)
{
    const double w = format.getWidth(), h = format.getHeight();
    const double fw = frameSize.width(), fh = frameSize.height();
    double s;
    // Formats under 335 both ways share one scale, so their icons keep their relative sizes: a
    // frame of 67 by 67 gives 0.2, then 0.18 with the margin. Larger ones are fitted by the side
    // that limits them.
    if (w < 335 && h < 335)
        s = qMin(fw, fh) / 335;
    else
        s = (h > 0 && w / h > fw / fh) ? fw / w : fh / h;
    const double scale = 0.9 * s;

    QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (image.isNull())
        return image;

    const CCDLabelFormat label = CCDLabelFormat::labelFormatWithDesignElementFormat(format, false);
    const QRectF box(0, 0, w, h);
    std::optional<QPainterPath> outline;
    std::optional<QPainterPath> backdrop;
    const int type = format.getDesignType();
    if (type == kDocTypeLightScribeFull || type == kDocTypeLightScribeContent || type == kDocTypeLightScribeTitle) {
        const double outer = type == kDocTypeLightScribeFull ? 333 : 207;
        const double hole = type == kDocTypeLightScribeFull      ? 134.92914
                            : type == kDocTypeLightScribeContent ? 142.01575
                                                                 : 178.01575;
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        circle(ring, QPointF(w / 2, h / 2), outer / 2);
        circle(ring, QPointF(w / 2, h / 2), hole / 2);
        outline = ring;
        if (type != kDocTypeLightScribeFull)
            backdrop = designSurfacePathForRect(box, format, label, 1, 0);
    } else {
        outline = designSurfacePathForRect(box, format, label, 1, 0);
    }
    if (!outline)
        return image;

    const QTransform scaling = QTransform::fromScale(scale, scale);
    const QPainterPath shape = scaling.map(*outline);
    const QPainterPath back = backdrop ? scaling.map(*backdrop) : QPainterPath();
    // A backdrop, when there is one, sets the bounds, so ring and backdrop move by the same shift.
    // Bounds 60 wide in a frame of 100 are shifted by 20.
    const QRectF bounds = backdrop ? back.boundingRect() : shape.boundingRect();
    const QPointF shift((fw - bounds.width()) / 2, (fh - bounds.height()) / 2);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(shift);
    if (backdrop) {
        painter.setPen(QPen(QColor(128, 128, 128), 0.5));
        painter.setBrush(QColor(232, 232, 232));
        painter.drawPath(back);
    }

    // The soft shadow: the outline's silhouette blurred, one pixel below.
    QImage silhouette(frameSize, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter p(&silhouette);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(shift + QPointF(0, 1));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.8f));
        p.drawPath(shape);
    }
    CDDShadow::blurAlpha(silhouette, 2.0);
    painter.save();
    // The silhouette already contains the shift, so it is drawn without the painter's transform.
    // The restore brings the shift back for the shape.
    painter.resetTransform();
    painter.drawImage(0, 0, silhouette);
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(shape);

    const FTFoldLineList lines = format.getFoldLines();
    if (!lines.empty()) {
        // The clip must be set before the scale call: shape is already scaled, while the fold
        // lines are still in the format's points.
        painter.setClipPath(shape);
        painter.scale(scale, scale);
        QPen pen(QColor(0, 0, 0, 128));
        pen.setWidthF(2);
        pen.setDashPattern({3, 2}); // 6 on, 4 off
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        for (const _foldLine &l : lines)
            painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    }
    painter.end();
    return image;
}

std::optional<CCDDesignElementFormat>
CCDDesignElementFormat::designElementFormatWithLabelFormat(const CCDLabelFormat *label,
                                                           const CCDDesignElementFormat *templ)
{
    if (!label || !templ)
        return std::nullopt;
    FTFoldLineList lines = label->foldLines().empty() ? templ->getFoldLines() : label->foldLines();
    // The result takes the template's orientation: a 340 by 680 label with a 680 by 340 template
    // has its sides swapped to 680 by 340. A square counts as not wide.
    const bool turned = (label->width() > label->height()) != (templ->getWidth() > templ->getHeight());
    if (turned && !FTKeepsFoldLinesUnturned(label->labelType()))
        lines = ::rotateFoldLines(label->labelType(), lines);
    CCDDesignElementFormat f;
    _SDesignElementFormat &r = f.m_format;
    const _SDesignElementFormat &t = templ->m_format;
    f.m_id = designElementUserName(label->labelType(), label->name());
    r.type = label->labelType();
    r.width = turned ? label->height() : label->width();
    r.height = turned ? label->width() : label->height();
    r.outerDiameter = label->holeDiameter() != 0 ? qMax(label->width(), label->height()) : 0;
    r.cornerRadius = label->cornerRadius();
    r.innerDiameterSmall = r.innerDiameterLarge = label->holeDiameter();
    r.units = t.units;
    r.foldLines = lines;
    // Indents and skews are taken from the template unscaled, even when the label has another
    // size.
    r.leftIndent = t.leftIndent;
    r.leftHeightIndent = t.leftHeightIndent;
    r.rightIndent = t.rightIndent;
    r.rightHeightIndent = t.rightHeightIndent;
    r.skewHeight = t.skewHeight;
    r.skewLength = t.skewLength;
    r.horizontal = t.horizontal;
    r.ellipse = label->isEllipse();
    return f;
}
