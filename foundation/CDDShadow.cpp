/*
 * Draws a component's drop shadow from a cached image. The draw method renders the component
 * upright into an offscreen silhouette, blurs its alpha, tints the result with the shadow colour
 * and then places it with offset, rotation and flips. Because placement happens at output, moving
 * or turning the component reuses the cache, while changes of size, scale, colours, stroke or
 * opacity rebuild it. The offset is held both as x/y and as angle/distance, and the setters keep
 * the two forms in step.
 */
#include "foundation/CDDShadow.h"

#include "foundation/CDDDrawable.h"
#include "foundation/CDDDrawer.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

// Counts silhouette rebuilds over all shadows; a draw served from the cache leaves it unchanged.
std::atomic<int> g_shadowRenders{0};

CDDColor defaultShadowColor()
{
    return CDDColor(0.5f, 0.5f, 0.5f, 1.0f);
}

// One pass of a running box average over a line of `n` values spaced `stride` apart.
void boxLine(uchar *data, int n, int stride, int radius, std::vector<int> &buf)
{
    if (radius <= 0 || n <= 1)
        return;
    // The line is averaged in place, so the originals are copied first; otherwise values leaving
    // the window would already be overwritten.
    buf.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        buf[size_t(i)] = data[i * stride];
    const int window = 2 * radius + 1;
    long sum = 0;
    // Positions outside the line count as zero but the divisor stays the full window, so alpha
    // fades out at the edges. With radius 1, the values 0, 90, 0 become 30, 30, 30.
    for (int i = -radius; i <= radius; ++i)
        sum += (i >= 0 && i < n) ? buf[size_t(i)] : 0;
    for (int i = 0; i < n; ++i) {
        data[i * stride] = uchar((sum + window / 2) / window);
        // Sliding the sum by one value out and one in keeps the cost per pixel independent of the
        // radius.
        const int out = i - radius, in = i + radius + 1;
        if (out >= 0)
            sum -= buf[size_t(out)];
        if (in < n)
            sum += buf[size_t(in)];
    }
}

} // namespace

CDDShadow::CDDShadow()
    : m_color(defaultShadowColor())
    , m_angle(-M_PI / 4)
    , m_distance(std::hypot(10.0, 10.0))
{
}

CDDShadow::CDDShadow(double offsetX, double offsetY, double blurRadius, const CDDColor *colour)
    : m_color(colour ? *colour : defaultShadowColor())
    , m_angle(0)
    , m_distance(0)
{
    // Fills the offset and derives distance and angle from it; for a zero offset both stay at 0.
    setShadowOffset(offsetX, offsetY);
    m_blur = float(blurRadius);
}

CDDShadow::CDDShadow(const CDDShadow &other)
{
    copy(&other);
}

CDDShadow &CDDShadow::operator=(const CDDShadow &other)
{
    copy(&other);
    return *this;
}

CDDShadow::~CDDShadow() = default;

void CDDShadow::copy(const CDDShadow *other)
{
    // The null and self check also covers self-assignment through operator=. The cached image is
    // not copied, so the target renders its own on the next draw.
    if (!other || other == this)
        return;
    m_offsetX = other->m_offsetX;
    m_offsetY = other->m_offsetY;
    m_blur = other->m_blur;
    m_color = other->m_color;
    m_angle = other->m_angle;
    m_distance = other->m_distance;
    m_cacheValid = false;
}

// Takes x/y as the master and derives the polar form: (3, 4) gives distance 5 and angle about
// 0.927. Differences up to 1e-7 leave the distance alone, so rounding in setAngle does not make it
// drift. At distance 0 the old angle is kept, since a zero vector has no direction.
void CDDShadow::setShadowOffset(double dx, double dy)
{
    const double radius = std::hypot(dx, dy);
    if (std::fabs(radius - m_distance) > 1e-7)
        m_distance = radius;
    if (m_distance != 0)
        m_angle = std::atan2(dy, dx);
    m_offsetX = float(dx);
    m_offsetY = float(dy);
}

void CDDShadow::setAngle(const double &angle)
{
    m_angle = angle;
    setShadowOffset(m_distance * std::cos(angle), m_distance * std::sin(angle));
    // setShadowOffset rederives the angle with atan2, which wraps it to -pi..pi; this puts back
    // the exact value given, such as 3*pi/2.
    m_angle = angle;
}

void CDDShadow::setDistance(const double &distance)
{
    m_distance = distance;
    const double angle = m_angle;
    setShadowOffset(distance * std::cos(angle), distance * std::sin(angle));
    m_angle = angle;
}

void CDDShadow::setShadowBlurRadius(double radius)
{
    m_blur = float(radius);
    m_cacheValid = false;
}

void CDDShadow::setShadowColor(const CDDColor *colour)
{
    m_color = colour ? *colour : defaultShadowColor();
    m_cacheValid = false;
}

// Up to scale 2 the scale is used as is. Above that, the excess shrinks linearly with blur and is
// gone at radius 20, as a soft image needs fewer pixels: scale 4 with blur 10 gives 2 + 10 * 2 /
// 20 = 3.
double CDDShadow::renderScale(double s, double blurRadius)
{
    const double s2 = std::min(s, 2.0);
    const double b = std::clamp(blurRadius, 0.0, 20.0);
    return s2 + (20 - b) * (s - s2) / 20;
}

int CDDShadow::renderCount()
{
    return g_shadowRenders.load();
}

void CDDShadow::blurAlpha(QImage &image, double sigma)
{
    if (sigma <= 0.25 || image.isNull())
        return;
    // Three box passes approach a Gaussian; the box width that matches sigma.
    const int radius = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    // Only alpha survives from here on; draw() supplies the colour afterwards.
    QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    const int w = alpha.width(), h = alpha.height();
    std::vector<int> buf;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxLine(alpha.scanLine(y), w, 1, radius, buf);
        const int stride = int(alpha.bytesPerLine());
        for (int x = 0; x < w; ++x)
            boxLine(alpha.bits() + x, h, stride, radius, buf);
    }
    image = alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void CDDShadow::draw(CDDDrawable *component, const CDDDrawer *drawer)
{
    if (!component || !drawer || !drawer->painter())
        return;
    const double s = drawer->scale;
    const double k = renderScale(s, m_blur);
    const double ox = component->GetOriginX(), oy = component->GetOriginY();
    const double w = component->GetSizeX(), h = component->GetSizeY();
    const double sw = component->GetStrokeWidth();
    const double r = m_blur;
    // Margin for the stroke on each side, on top of the blur radius. Width 100, blur 10 and stroke
    // 1 give a box of 100 + 20 + 4 = 124.
    const double m = 2 * sw;
    const float bw = float(w + 2 * r + 2 * m), bh = float(h + 2 * r + 2 * m);
    const int pw = std::max(1, int(std::ceil(k * bw))), ph = std::max(1, int(std::ceil(k * bh)));

    const bool pictureLike = component->isPictureComponent()
        || (component->getClassID() == 19 && component->GetFillingType() == 1);
    const double opacity = pictureLike ? component->GetImageOpacity() : 1.0;
    const CDDColor *fillColour = component->GetFillColor();
    const CDDColor *outlineColour = component->GetStrokeColor();
    // The colours are compared by value: a colour object reused with a new value changes the
    // silhouette too.
    const QColor fillValue = fillColour ? fillColour->color() : QColor();
    const QColor outlineValue = outlineColour ? outlineColour->color() : QColor();
    // Null stands for both a missing and an invalid colour; the pointers refer to the local copies
    // above.
    const QColor *fill = fillValue.isValid() ? &fillValue : nullptr;
    const QColor *outline = outlineValue.isValid() ? &outlineValue : nullptr;

    // With directShadow set, the existing cache is drawn without checking whether it still
    // matches.
    if (!drawer->directShadow) {
        // Scales are compared in whole hundredths, so 1.501 and 1.509 share an image. Blur radius
        // and shadow colour are absent because their setters clear m_cacheValid.
        const bool same = m_cacheValid && !m_cache.isNull() && int(k * 100) == int(m_params.res * 100)
            && w == m_params.sizeX && h == m_params.sizeY && bool(fill) == m_params.hasFill
            && (!fill || fill->rgba() == m_params.fill) && bool(outline) == m_params.hasOutline
            && (!outline || outline->rgba() == m_params.outline) && double(float(sw)) == m_params.outlineWidth
            && opacity == m_params.opacity;
        if (!same) {
            m_params.res = k;
            m_params.sizeX = w;
            m_params.sizeY = h;
            m_params.angle = component->GetAngle();
            m_params.hasFill = fill;
            m_params.fill = fill ? fill->rgba() : 0;
            m_params.hasOutline = outline;
            m_params.outline = outline ? outline->rgba() : 0;
            m_params.outlineWidth = double(float(sw));
            m_params.opacity = opacity;

            QImage silhouette(pw, ph, QImage::Format_ARGB32_Premultiplied);
            silhouette.fill(Qt::transparent);
            {
                QPainter p(&silhouette);
                p.setRenderHint(QPainter::Antialiasing);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.scale(k, k);
                // Moves the component's origin to (r + m, r + m), leaving room for blur and stroke
                // on all sides.
                p.translate(-ox + r + m, -oy + r + m);
                // The silhouette is drawn upright; rotation and flips are applied on output.
                const double angle = component->GetAngle();
                const bool fx = component->IsFlipX(), fy = component->IsFlipY();
                component->SetAngle(0);
                component->setFlipX(false);
                component->setFlipY(false);
                component->removeTextShadow();
                // The drawer is borrowed for the offscreen pass; its painter and scale must be
                // restored, because the output below paints through the same drawer.
                CDDDrawer &d = const_cast<CDDDrawer &>(*drawer);
                QPainter *outer = d.painter();
                const double outerScale = d.scale;
                d.setPainter(&p);
                d.scale = k;
                d.shadowPass = true;
                component->Draw(&d, false, false, false);
                d.shadowPass = false;
                d.scale = outerScale;
                d.setPainter(outer);
                component->SetAngle(angle);
                component->setFlipX(fx);
                component->setFlipY(fy);
            }
            // The blur radius is a length on the page: in the cache's pixels it grows with k.
            blurAlpha(silhouette, k * r / 2);
            QColor colour = m_color.color();
            colour.setAlphaF(std::clamp(colour.alphaF() * opacity, 0.0, 1.0));
            {
                QPainter p(&silhouette);
                // SourceIn keeps the blurred alpha and replaces the colour, so the result is the
                // flat shadow colour scaled by coverage.
                p.setCompositionMode(QPainter::CompositionMode_SourceIn);
                p.fillRect(silhouette.rect(), colour);
            }
            m_cache = silhouette;
            m_cacheValid = true;
            ++g_shadowRenders;
        }
    }
    if (m_cache.isNull())
        return;

    // Output: the box shifted by the offset (a positive offset height points up the page).
    const float x0 = float(ox + m_offsetX - r - m), y0 = float(oy - m_offsetY - r - m);
    // The pixel size was rounded up, so the page size is taken back from it to avoid squeezing the
    // image: 37.5 pixels at scale 1.5 became 38, or 25.33 units instead of 25.
    const double boxW = m_cache.width() / m_params.res, boxH = m_cache.height() / m_params.res;
    QPainter *painter = drawer->painter();
    painter->save();
    const double angle = component->GetAngle();
    QTransform t;
    if (angle != 0) {
        // Rotates about the centre of the already shifted box, so the offset direction does not
        // turn with the component.
        t.translate(x0 + bw / 2, y0 + bh / 2);
        t.rotateRadians(angle);
        t.translate(-(x0 + bw / 2), -(y0 + bh / 2));
    }
    if (component->IsFlipX()) {
        t.scale(-1, 1);
        // Together with the scale this maps x to 2 * x0 + bw - x, a mirror about the box centre.
        // QTransform applies later calls to points first, so flips act before the rotation.
        t.translate(-(2 * x0 + bw), 0);
    }
    if (component->IsFlipY()) {
        t.scale(1, -1);
        t.translate(0, -(2 * y0 + bh));
    }
    // Combines with the painter's current transform instead of replacing it, so the page's own
    // scale and position still apply.
    painter->setTransform(t, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(x0, y0, boxW, boxH), m_cache);
    painter->restore();
}
