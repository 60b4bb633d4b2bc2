// Drawing a picture into its frame: on screen through a cache rendered at device resolution,
// in print and export directly into the output (vector pictures stay vectors), through an
// image of device resolution only when tint, mask, gradient or transparency need compositing.

#include "foundation/CDDPicture.h"

#include <algorithm>
#include <cmath>

#include <QLoggingCategory>
#include <QPainter>

#include <atomic>
#include <cmath>

Q_LOGGING_CATEGORY(lcPicture, "lumora.picture")

namespace {

std::atomic<int> g_screenRenders{0};

QSizeF tileSize(double tileScale, const QSizeF &source)
{
    if (source.height() <= 0 || source.width() <= 0 || tileScale <= 0)
        return QSizeF();
    const float a = float(source.width() / source.height());
    const float tw = std::sqrt(float(tileScale) * a);
    return QSizeF(tw, tw / a);
}

// The crop rectangle measured from the image's top edge.
QRectF cropFromTop(const QRectF &crop, double imageHeight)
{
    return QRectF(crop.x(), imageHeight - crop.y() - crop.height(), crop.width(), crop.height());
}

// Draws the whole image so that `crop` (or the whole image) fills `target`.
void drawImageInto(QPainter *p, const CDDImage &image, const QRectF &target, const QRectF *crop)
{
    if (!crop || crop->width() <= 0 || crop->height() <= 0) {
        image.draw(p, target);
        return;
    }
    image.draw(p, target, cropFromTop(*crop, image.height()));
}

// The device pixels of a composite covering w × h pixels of the output: at least one a side,
// and within the rendering bounds however large the frame (a damaged document can declare a
// picture of any size, and converting such a double to int is undefined). Empty when the
// size is not finite.
QSize compositePixels(double w, double h)
{
    return CDDImage::boundedPixels(QSizeF(std::max(w, 1.0), std::max(h, 1.0)));
}

// Composites the picture into an image of W × H device pixels that maps onto the frame; the
// screen cache and the compositing print path share it.
QImage renderComposite(const CDDImage &image, const CDDPictureDrawArgs &a, const QRectF *crop, const QSize &pixels,
                       double s, const CDDImage *maskImage, bool printing)
{
    const int W = pixels.width(), H = pixels.height();
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    CDDDrawer drawer(&p, s);

    // The outline in the image's pixels, as the clip.
    QTransform toPixels;
    toPixels.scale(W / a.frame.width(), H / a.frame.height());
    toPixels.translate(-a.frame.x(), -a.frame.y());
    if (!a.outline.isEmpty())
        p.setClipPath(toPixels.map(a.outline));

    const QSizeF source = crop ? crop->size() : image.size();
    const bool canGradient = a.gradient && (a.fillType == 2 || a.fillType == 3) && a.gradientColor1 && a.gradientColor2;
    auto tint = [&](QPainter &painter, const QRectF &r) {
        CDDDrawer d(&painter, s);
        QPainterPath box;
        box.addRect(r);
        const CDDColor c1(*a.gradientColor1), c2(*a.gradientColor2);
        // The image is y-down like the page: no extra vertical flip.
        if (a.fillType == 2)
            d.FillGradientLinearFigureInImage(box, r.x(), r.y(), r.width(), r.height(), a.angle, a.flipX, a.flipY,
                                              a.gradientAngle, a.gradientOffset, a.gradientWidth, &c1, &c2, 0);
        else
            d.FillGradientRadialFigureInImage(box, r.x(), r.y(), r.width(), r.height(), a.angle, a.flipX, a.flipY,
                                              a.gradientAngle, a.gradientOffset, a.gradientRadius, &c1, &c2, 0);
    };

    QRectF maskTarget(0, 0, W, H);
    if (a.placing == placingTiled) {
        const QSizeF t = tileSize(a.tileScale, source);
        // A tile scale from a damaged document can ask for tiles of any size: keep the tile's
        // raster within bounds (it is repeated by a brush, so a small one costs nothing more).
        const auto tileExtent = [](double v) { return std::isfinite(v) ? int(std::clamp(std::ceil(v), 1.0, 16384.0)) : 1; };
        const QSize tilePixels(tileExtent(t.width() * s), tileExtent(t.height() * s));
        QImage tile(tilePixels, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        {
            QPainter tp(&tile);
            tp.setRenderHint(QPainter::SmoothPixmapTransform);
            tp.setRenderHint(QPainter::Antialiasing);
            const QRectF r(0, 0, tilePixels.width(), tilePixels.height());
            drawImageInto(&tp, image, r, crop);
            if (canGradient)
                tint(tp, r);
        }
        // Tiles start at the frame's lower-left corner.
        QBrush brush(tile);
        QTransform bt;
        bt.translate(0, H % tilePixels.height() - tilePixels.height());
        brush.setTransform(bt);
        p.fillRect(QRectF(0, 0, W, H), brush);
    } else {
        QRectF target(0, 0, W, H);
        const bool cover = printing && a.placing == placingCover;
        if (cover || a.filling == fillingFill)
            target = CDDPicture::imageRectForImageOut(source, target);
        else if (a.filling == fillingFit)
            target = CDDPicture::imageRectForImage(source, target);
        p.save();
        p.setClipRect(target, Qt::IntersectClip);
        drawImageInto(&p, image, target, crop);
        p.restore();
        if (canGradient)
            tint(p, QRectF(0, 0, W, H));
        if (a.masked && a.filling == fillingFit)
            maskTarget = CDDPicture::imageRectForImage(source, QRectF(0, 0, W, H));
    }

    if (a.tinted && a.tint) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(QRectF(0, 0, W, H), *a.tint);
        p.restore();
    }

    const bool useMask = a.masked && maskImage;
    if (useMask || a.opacity < 1) {
        p.save();
        p.setClipping(false);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.setOpacity(std::clamp(a.opacity, 0.0, 1.0));
        if (useMask) {
            const QSize mp(std::max(1, int(std::ceil(maskTarget.width()))), std::max(1, int(std::ceil(maskTarget.height()))));
            const QImage m = maskImage->rendered(mp);
            // Outside the mask nothing of the picture stays.
            QRegion outside(0, 0, W, H);
            outside -= QRegion(maskTarget.toAlignedRect());
            p.drawImage(QRectF(maskTarget.topLeft(), QSizeF(mp)), m);
            p.setOpacity(1);
            for (const QRect &r : outside)
                p.fillRect(r, Qt::transparent);
        } else {
            p.fillRect(maskTarget, Qt::white);
        }
        p.restore();
    }
    p.end();
    return out;
}

} // namespace

int CDDPicture::screenRenderCount()
{
    return g_screenRenders.load();
}

QRectF CDDPicture::imageRectForImage(const QSizeF &size, const QRectF &rect)
{
    if (size.height() <= 0 || rect.height() <= 0 || size.width() <= 0)
        return rect;
    const double ri = size.width() / size.height(), rr = rect.width() / rect.height();
    if (ri > rr) {
        const float h = float(rect.width() * size.height() / size.width());
        return QRectF(rect.x(), float(rect.y() + (rect.height() - h) * 0.5), rect.width(), h);
    }
    const float w = float(ri * rect.height());
    return QRectF(float(rect.x() + (rect.width() - w) * 0.5), rect.y(), w, rect.height());
}

QRectF CDDPicture::imageRectForImageOut(const QSizeF &size, const QRectF &rect)
{
    if (size.height() <= 0 || rect.height() <= 0 || size.width() <= 0)
        return rect;
    const double ri = size.width() / size.height(), rr = rect.width() / rect.height();
    if (ri > rr) {
        const float w = float(ri * rect.height());
        return QRectF(float(rect.x() + (rect.width() - w) * 0.5), rect.y(), w, rect.height());
    }
    const float h = float(rect.width() * size.height() / size.width());
    return QRectF(rect.x(), float(rect.y() + (rect.height() - h) * 0.5), rect.width(), h);
}

bool CDDPicture::prepareImage()
{
    if (!m_image && !m_dataRef.isEmpty()) {
        m_image = getDataFromRef(m_dataRef);
        m_cacheInvalid = true;
    }
    return m_image != nullptr;
}

void CDDPicture::draw(const CDDPictureDrawArgs &args)
{
    if (args.frame.width() < 0 || args.frame.height() < 0) {
        qCWarning(lcPicture).noquote()
            << QStringLiteral("Negative size of the '%1' image. Can't draw the image.").arg(m_dataRef);
        return;
    }
    const CDDDrawer *drawer = args.drawer;
    if (!drawer || !drawer->painter())
        return;
    if (drawer->viewDrawer || drawer->shadowPass || drawer->isDrawingToScreen())
        drawScreen(args);
    else
        drawPrinter(args);

    if (args.framePen) {
        QPainter *p = drawer->painter();
        p->save();
        const QRectF &f = args.frame;
        if (args.angle != 0) {
            QTransform t;
            t.translate(f.center().x(), f.center().y());
            t.rotateRadians(args.angle);
            t.translate(-f.center().x(), -f.center().y());
            p->setTransform(t, true);
        }
        QPainterPath path;
        path.addRect(f);
        p->strokePath(path, CDDDrawer::makePen(args.frameColor.value_or(QColor(Qt::black)), &*args.framePen));
        p->restore();
    }
}

void CDDPicture::drawScreen(const CDDPictureDrawArgs &a)
{
    if (!prepareImage() || a.frame.isEmpty())
        return;
    const CDDDrawer *drawer = a.drawer;
    const double s = drawer->scale;
    const QSize device = compositePixels(s * a.frame.width(), s * a.frame.height());
    if (device.isEmpty())
        return;

    const CDDImage *maskImage = (a.masked && a.mask && a.mask->m_image) ? a.mask->m_image.get() : nullptr;
    const std::optional<QColor> tint = a.tinted ? a.tint : std::nullopt;
    auto differs = [this](auto &cached, const auto &value) {
        if (cached == value)
            return;
        cached = value;
        m_cacheInvalid = true;
    };
    // The mask by identity; an image gone since counts as changed.
    const CDDImageRef maskRef = maskImage ? a.mask->m_image : nullptr;
    if (m_cachedMaskNone != (maskRef == nullptr) || (maskRef && m_cachedMask.lock() != maskRef)) {
        m_cachedMask = maskRef;
        m_cachedMaskNone = maskRef == nullptr;
        m_cacheInvalid = true;
    }
    differs(m_cachedFilled, a.gradient);
    differs(m_cachedTinted, a.tinted);
    differs(m_cachedTint, tint);
    differs(m_cachedOpacity, a.opacity);
    differs(m_cachedShapeKind, a.shapeKind);
    differs(m_cachedFillingMode, a.filling);
    // A drawer that keeps picture caches draws the cache it has at any size.
    if (!(drawer->keepPictureCache && !m_cache.isNull()))
        differs(m_cachedDeviceSize, device);
    differs(m_cachedPlacing, a.placing);
    differs(m_cachedTileScale, a.tileScale);
    const bool flipX = drawer->shadowPass ? false : a.flipX;
    const bool flipY = drawer->shadowPass ? false : a.flipY;
    differs(m_cachedFlipX, flipX);
    differs(m_cachedFlipY, flipY);

    if (m_cacheInvalid || m_cache.isNull()) {
        CDDPictureDrawArgs args = a;
        args.flipX = flipX;
        args.flipY = flipY;
        args.tint = tint;
        const QRectF cropRect = crop;
        m_cache = renderComposite(*m_image, args, hasCrop ? &cropRect : nullptr, device, s, maskImage, false);
        m_cacheInvalid = false;
        ++g_screenRenders;
    }

    QPainter *p = drawer->painter();
    p->save();
    const QRectF &f = a.frame;
    QTransform t;
    if (a.angle != 0) {
        t.translate(f.center().x(), f.center().y());
        t.rotateRadians(a.angle);
        t.translate(-f.center().x(), -f.center().y());
    }
    if (flipY) {
        t.scale(1, -1);
        t.translate(0, -(2 * f.y() + f.height()));
    }
    if (flipX) {
        t.scale(-1, 1);
        t.translate(-(2 * f.x() + f.width()), 0);
    }
    p->setTransform(t, true);
    // The cache lands on whole device pixels when the view is not turned.
    double ox = f.x(), oy = f.y();
    const bool upright = a.angle == 0 && !flipX && !flipY;
    if (upright) {
        ox = std::round(ox * s) / s;
        oy = std::round(oy * s) / s;
    }
    // Upright, the cache lands pixel for pixel: a plain copy, no filtering.
    p->setRenderHint(QPainter::SmoothPixmapTransform, !upright);
    // A cache made smaller than the frame's pixels (bounded, or kept from another size) is
    // stretched over the frame.
    const bool whole = m_cache.size() == device && device.width() == std::ceil(s * f.width())
                       && device.height() == std::ceil(s * f.height());
    const QRectF destination = whole ? QRectF(ox, oy, device.width() / s, device.height() / s)
                                     : QRectF(ox, oy, f.width(), f.height());
    if (!whole)
        p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->drawImage(destination, m_cache);
    p->restore();

    if (m_loading)
        drawer->DrawLoadingText(f.x(), f.y(), f.width(), f.height());
}

void CDDPicture::drawPrinter(const CDDPictureDrawArgs &a)
{
    if (!prepareImage() || a.frame.isEmpty())
        return;
    const CDDDrawer *drawer = a.drawer;
    QPainter *p = drawer->painter();
    const double s = drawer->scale;
    // The screen cache's record of tint and mask stays as it is: it describes the cache.
    const CDDImage *maskImage = (a.masked && a.mask && a.mask->m_image) ? a.mask->m_image.get() : nullptr;
    const bool compositing = (a.tinted && a.tint) || maskImage || a.gradient || a.opacity < 1;
    const QRectF &f = a.frame;
    const QRectF cropRect = crop;
    const QRectF *cropPtr = hasCrop ? &cropRect : nullptr;
    const QTransform figure = CDDDrawer::figureTransform(f.x(), f.y(), f.width(), f.height(), a.angle, a.flipX, a.flipY);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!a.outline.isEmpty())
        p->setClipPath(figure.map(a.outline), Qt::IntersectClip);

    if (compositing) {
        const QSize device = compositePixels(s * f.width(), s * f.height());
        if (device.isEmpty()) {
            p->restore();
            return;
        }
        const QImage composite = renderComposite(*m_image, a, cropPtr, device, s, maskImage, true);
        p->setTransform(figure, true);
        p->drawImage(f, composite);
        p->restore();
        return;
    }

    p->setTransform(figure, true);
    const QSizeF source = cropPtr ? cropPtr->size() : m_image->size();
    if (a.placing == placingTiled) {
        const QSizeF t = tileSize(a.tileScale, source);
        if (t.isEmpty()) {
            p->restore();
            return;
        }
        double tw = std::ceil(t.width()), th = std::ceil(t.height());
        // At most 500 by 500 tiles: a damaged tile scale must not make printing endless.
        tw = std::max(tw, f.width() / 500);
        th = std::max(th, f.height() / 500);
        if (!(tw > 0 && th > 0) || !std::isfinite(tw) || !std::isfinite(th)) {
            p->restore();
            return;
        }
        p->setClipRect(f, Qt::IntersectClip);
        // Columns from the left edge, rows upward from the bottom edge.
        for (double i = 0; i * tw < f.width(); ++i)
            for (double j = 0; j * th < f.height(); ++j)
                drawImageInto(p, *m_image, QRectF(f.x() + i * tw, f.bottom() - (j + 1) * th, tw, th), cropPtr);
    } else {
        QRectF target = f;
        if (a.placing == placingCover || a.filling == fillingFill)
            target = imageRectForImageOut(source, f);
        else if (a.filling == fillingFit)
            target = imageRectForImage(source, f);
        p->setClipRect(target, Qt::IntersectClip);
        drawImageInto(p, *m_image, target, cropPtr);
    }
    p->restore();
}
