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
#include <optional>

Q_LOGGING_CATEGORY(lcPicture, "lumora.picture")

namespace {

std::atomic<int> g_screenRenders{0};
std::atomic<qint64> g_largestComposite{0};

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

// The part of a composite that is drawn: the whole composite of W × H pixels, or only the
// pixels of `window` (whole pixels, in the composite's pixels) of a composite too large to be
// made whole (a frame of any size in a damaged project, most of it beyond the page).
struct CompositeWindow
{
    double W = 0, H = 0;
    QRectF window; // empty: the whole composite
    bool windowed() const { return !window.isEmpty(); }
};

// The part of a full-composite rectangle inside the window, in the window's pixels.
QRectF inWindow(const CompositeWindow &c, const QRectF &r)
{
    return (r & c.window).translated(-c.window.topLeft());
}

// The part of `source` that lands in `visible`, a part of `target` it is drawn into.
QRectF sourcePart(const QRectF &source, const QRectF &target, const QRectF &visible)
{
    const double kx = source.width() / target.width(), ky = source.height() / target.height();
    return QRectF(source.x() + (visible.x() - target.x()) * kx, source.y() + (visible.y() - target.y()) * ky,
                  visible.width() * kx, visible.height() * ky);
}

// Composites the picture into an image of W × H device pixels that maps onto the frame (or its
// window's part of such an image); the screen cache and the compositing print path share it.
QImage renderComposite(const CDDImage &image, const CDDPictureDrawArgs &a, const QRectF *crop, const QSize &pixels,
                       double s, const CDDImage *maskImage, bool printing, const CompositeWindow &part = {})
{
    const bool windowed = part.windowed();
    const double W = windowed ? part.W : pixels.width(), H = windowed ? part.H : pixels.height();
    const QSize outSize = windowed ? part.window.size().toSize() : pixels;
    QImage out(outSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const qint64 made = qint64(outSize.width()) * outSize.height();
    for (qint64 largest = g_largestComposite.load(); made > largest && !g_largestComposite.compare_exchange_weak(largest, made);) {
    }
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    CDDDrawer drawer(&p, s);
    // The whole composite's rectangle, and where it is drawn in the image.
    const QRectF whole(0, 0, W, H);
    const auto place = [&](const QRectF &r) { return windowed ? inWindow(part, r) : r; };

    // The outline in the image's pixels, as the clip.
    QTransform toPixels;
    if (windowed)
        toPixels.translate(-part.window.x(), -part.window.y());
    toPixels.scale(W / a.frame.width(), H / a.frame.height());
    toPixels.translate(-a.frame.x(), -a.frame.y());
    if (!a.outline.isEmpty()) {
        QPainterPath clip = toPixels.map(a.outline);
        if (windowed) {
            QPainterPath inside;
            inside.addRect(QRectF(QPointF(0, 0), QSizeF(outSize)));
            clip = clip.intersected(inside);
        }
        p.setClipPath(clip);
    }

    const QSizeF source = crop ? crop->size() : image.size();
    const bool canGradient = a.gradient && (a.fillType == 2 || a.fillType == 3) && a.gradientColor1 && a.gradientColor2;
    auto tint = [&](QPainter &painter, const QRectF &r, const QRectF &shown) {
        CDDDrawer d(&painter, s);
        QPainterPath box;
        box.addRect(shown);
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
                tint(tp, r, r);
        }
        // Tiles start at the frame's lower-left corner (in a window, at the same place of the
        // pattern: the phase is taken within one tile, the numbers stay small).
        QBrush brush(tile);
        QTransform bt;
        const double th = tilePixels.height(), tw = tilePixels.width();
        if (windowed)
            bt.translate(std::fmod(-part.window.x(), tw), std::fmod(std::fmod(H, th) - th - part.window.y(), th));
        else
            bt.translate(0, int(H) % tilePixels.height() - tilePixels.height());
        brush.setTransform(bt);
        p.fillRect(place(whole), brush);
    } else {
        QRectF target = whole;
        const bool cover = printing && a.placing == placingCover;
        if (cover || a.filling == fillingFill)
            target = CDDPicture::imageRectForImageOut(source, target);
        else if (a.filling == fillingFit)
            target = CDDPicture::imageRectForImage(source, target);
        if (windowed) {
            // Only the part of the picture that falls in the window, drawn from its own pixels.
            const QRectF visible = target & whole & part.window;
            if (!visible.isEmpty()) {
                const QRectF from = crop ? cropFromTop(*crop, image.height()) : QRectF(QPointF(0, 0), image.size());
                image.draw(&p, visible.translated(-part.window.topLeft()), sourcePart(from, target, visible));
            }
        } else {
            p.save();
            p.setClipRect(target, Qt::IntersectClip);
            drawImageInto(&p, image, target, crop);
            p.restore();
        }
        if (canGradient)
            tint(p, windowed ? whole.translated(-part.window.topLeft()) : whole, place(whole));
        if (a.masked && a.filling == fillingFit)
            maskTarget = CDDPicture::imageRectForImage(source, whole);
    }

    if (a.tinted && a.tint) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(outSize)), *a.tint);
        p.restore();
    }

    const bool useMask = a.masked && maskImage;
    if (useMask || a.opacity < 1) {
        p.save();
        p.setClipping(false);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.setOpacity(std::clamp(a.opacity, 0.0, 1.0));
        if (useMask && windowed) {
            // The mask at a bounded size, only its part in the window drawn.
            const QSize mp = CDDImage::boundedPixels(maskTarget.size());
            const QImage m = mp.isEmpty() ? QImage() : maskImage->rendered(mp);
            const QRectF visible = maskTarget & part.window;
            QRegion outside(QRect(QPoint(0, 0), outSize));
            if (!m.isNull() && !visible.isEmpty()) {
                const QRectF shown = visible.translated(-part.window.topLeft());
                p.drawImage(shown, m, sourcePart(QRectF(QPointF(0, 0), QSizeF(m.size())), maskTarget, visible));
                outside -= QRegion(shown.toAlignedRect());
            }
            p.setOpacity(1);
            for (const QRect &r : outside)
                p.fillRect(r, Qt::transparent);
        } else if (useMask) {
            const QSize mp(std::max(1, int(std::ceil(maskTarget.width()))), std::max(1, int(std::ceil(maskTarget.height()))));
            const QImage m = maskImage->rendered(mp);
            // Outside the mask nothing of the picture stays.
            QRegion outside(0, 0, int(W), int(H));
            outside -= QRegion(maskTarget.toAlignedRect());
            p.drawImage(QRectF(maskTarget.topLeft(), QSizeF(mp)), m);
            p.setOpacity(1);
            for (const QRect &r : outside)
                p.fillRect(r, Qt::transparent);
        } else {
            p.fillRect(place(maskTarget), Qt::white);
        }
        p.restore();
    }
    p.end();
    return out;
}

// The part of a frame an output shows, when the frame's composite would be far larger than
// that part: the window of the composite to make (at `scale` pixels a point, the output's own
// or less for an output larger than the rendering bounds) and the frame's rectangle it covers.
struct VisiblePart
{
    double scale = 1;
    CompositeWindow window; // an empty window: nothing of the frame is seen
    QRectF frameRect;
};

std::optional<VisiblePart> visiblePart(const QPainter &painter, const QTransform &figure, const QRectF &frame, double s)
{
    const QPaintDevice *device = painter.device();
    if (!device || !(s > 0) || !std::isfinite(s))
        return std::nullopt;
    const double fullW = s * frame.width(), fullH = s * frame.height();
    if (!std::isfinite(fullW) || !std::isfinite(fullH))
        return std::nullopt;
    // What the output shows, in the frame's coordinates.
    QRectF shown(0, 0, device->width(), device->height());
    if (painter.hasClipping())
        shown &= painter.combinedTransform().mapRect(painter.clipBoundingRect());
    const QTransform toDevice = figure * painter.combinedTransform();
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    const QRectF visible = fromDevice.mapRect(shown) & frame;
    const double visibleArea = visible.width() * visible.height() * s * s;
    // Frames whose composite is of a usual size, or mostly shown, are made whole (and so are
    // the same whatever part of them is shown).
    constexpr double kWholeUpTo = 4.0 * 1024 * 1024;
    if (fullW * fullH <= std::max(kWholeUpTo, 4 * visibleArea))
        return std::nullopt;
    VisiblePart part;
    part.scale = s;
    if (visibleArea > double(CDDImage::kMaxRenderedPixels))
        part.scale = s * std::sqrt(double(CDDImage::kMaxRenderedPixels) / visibleArea);
    const double k = part.scale;
    part.window.W = k * frame.width();
    part.window.H = k * frame.height();
    if (visible.isEmpty())
        return part;
    // Whole pixels of the composite around what is shown.
    const double left = std::floor((visible.left() - frame.left()) * k), top = std::floor((visible.top() - frame.top()) * k);
    const double right = std::min(std::ceil((visible.right() - frame.left()) * k), part.window.W);
    const double bottom = std::min(std::ceil((visible.bottom() - frame.top()) * k), part.window.H);
    if (!(right > left && bottom > top))
        return part;
    part.window.window = QRectF(left, top, right - left, bottom - top);
    part.frameRect = QRectF(frame.left() + left / k, frame.top() + top / k, (right - left) / k, (bottom - top) / k);
    return part;
}

} // namespace

int CDDPicture::screenRenderCount()
{
    return g_screenRenders.load();
}

qint64 CDDPicture::takeLargestComposite()
{
    return g_largestComposite.exchange(0);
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

    QPainter *p = drawer->painter();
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
    // A frame far larger than what the view shows: the cache holds only the part shown.
    const std::optional<VisiblePart> part = visiblePart(*p, t, f, s);
    differs(m_cachedWindow, part ? part->window.window : QRectF());

    if (m_cacheInvalid || m_cache.isNull()) {
        CDDPictureDrawArgs args = a;
        args.flipX = flipX;
        args.flipY = flipY;
        args.tint = tint;
        const QRectF cropRect = crop;
        if (!part)
            m_cache = renderComposite(*m_image, args, hasCrop ? &cropRect : nullptr, device, s, maskImage, false);
        else if (!part->window.window.isEmpty())
            m_cache = renderComposite(*m_image, args, hasCrop ? &cropRect : nullptr, QSize(), part->scale, maskImage,
                                      false, part->window);
        else
            m_cache = QImage();
        m_cacheInvalid = false;
        ++g_screenRenders;
    }

    p->save();
    p->setTransform(t, true);
    if (part) {
        if (!m_cache.isNull()) {
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawImage(part->frameRect, m_cache);
        }
        p->restore();
        if (m_loading)
            drawer->DrawLoadingText(f.x(), f.y(), f.width(), f.height());
        return;
    }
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
        const std::optional<VisiblePart> part = visiblePart(*p, figure, f, s);
        if (part) {
            // Only what the output shows of a frame far larger than it.
            if (!part->window.window.isEmpty()) {
                const QImage composite = renderComposite(*m_image, a, cropPtr, QSize(), part->scale, maskImage, true,
                                                         part->window);
                p->setTransform(figure, true);
                p->drawImage(part->frameRect, composite);
            }
            p->restore();
            return;
        }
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
