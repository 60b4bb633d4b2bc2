/*
 * Applies colour, blur and sharpen settings to a picture and paints random backgrounds from a
 * seed. In apply() one walk over the pixels does the colour steps, then blur and sharpen run over
 * the whole result. Both of these, and the noise background, go through blurred(), which repeats
 * boxPass() along rows and columns. Rows are cast to QRgb pointers, so a picture must be ARGB32
 * before its pixels are touched. No state outlives a call.
 */
#include "media/effects/CIFEffects.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <vector>

namespace CIFEffects {

namespace {

// Rounds to the nearest channel value within 0..255: 119.6 gives 120, -3 gives 0, 300 gives 255.
inline int clamp255(double v)
{
    return v < 0 ? 0 : v > 255 ? 255 : int(v + 0.5);
}

// One pass of a box blur of the radius along rows (horizontal) or columns, on ARGB32.
void boxPass(QImage &image, int radius, bool horizontal)
{
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    // Pixels are overwritten while the window still needs their old values, so the sums read from
    // this copy.
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb *>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        long sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Positions past either end repeat the edge pixel, so the window holds 2 * radius + 1
            // values everywhere. The clamp needs a length of at least 1, which blurred() ensures
            // by returning early on a null image.
            const QRgb p = line[size_t(std::clamp(i, 0, length - 1))];
            sum[0] += sign * qRed(p);
            sum[1] += sign * qGreen(p);
            sum[2] += sign * qBlue(p);
            sum[3] += sign * qAlpha(p);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        const int n = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n));
            // Sliding the window costs one addition and one removal whatever the radius. With
            // radius 1, going from i = 0 to 1 adds pixel 2 and drops position -1, a repeat of
            // pixel 0.
            add(i + radius + 1, 1);
            add(i - radius, -1);
        }
    }
}

QImage blurred(const QImage &source, int radius)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (radius <= 0 || image.isNull())
        return image;
    // Three box passes come close to a Gaussian.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
    return image;
}

} // namespace

QImage apply(const QImage &source, const Adjustments &a, double radiusScale)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || a.isIdentity())
        return image;

    const double brightness = a.brightness * 2.55;
    // Contrast 50 doubles the distance from 128 and 100 triples it; -50 halves it and -100
    // flattens every channel to 128.
    const double contrast = a.contrast >= 0 ? 1.0 + a.contrast / 50.0 : 1.0 + a.contrast / 100.0;
    const double saturation = 1.0 + a.saturation / 100.0;
    // Hue turned as a rotation of the colour about the grey axis (a matrix, so no per-pixel HSV).
    const double angle = a.hue * M_PI / 180.0, c = std::cos(angle), s = std::sin(angle);
    const double third = 1.0 / 3.0, root = std::sqrt(third);
    // Each row sums to 1, so greys stay unchanged. At 120 degrees the rows become (0,0,1), (1,0,0)
    // and (0,1,0), turning pure red into pure green.
    const double m[3][3] = {
        {c + (1 - c) * third, third * (1 - c) - root * s, third * (1 - c) + root * s},
        {third * (1 - c) + root * s, c + third * (1 - c), third * (1 - c) - root * s},
        {third * (1 - c) - root * s, third * (1 - c) + root * s, c + third * (1 - c)},
    };

    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Channels stay unclamped between steps, so an overshoot can come back into range:
            // brightness 40 lifts 200 to 302 and contrast -50 then gives 215, where clamping in
            // between would give about 192.
            double r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            if (a.brightness) {
                r += brightness;
                g += brightness;
                b += brightness;
            }
            if (a.contrast) {
                r = (r - 128) * contrast + 128;
                g = (g - 128) * contrast + 128;
                b = (b - 128) * contrast + 128;
            }
            if (a.saturation) {
                const double l = 0.299 * r + 0.587 * g + 0.114 * b;
                r = l + (r - l) * saturation;
                g = l + (g - l) * saturation;
                b = l + (b - l) * saturation;
            }
            if (a.hue) {
                const double nr = m[0][0] * r + m[0][1] * g + m[0][2] * b;
                const double ng = m[1][0] * r + m[1][1] * g + m[1][2] * b;
                const double nb = m[2][0] * r + m[2][1] * g + m[2][2] * b;
                r = nr, g = ng, b = nb;
            }
            // Grey runs before sepia, so with both set a grey level of 100 ends as (135, 120, 94).
            if (a.grey) {
                const double l = 0.299 * r + 0.587 * g + 0.114 * b;
                r = g = b = l;
            }
            if (a.sepia) {
                // Sepia mixes the channels, so an overshoot in one would spill into the others if
                // it weren't clamped first.
                const double ir = std::clamp(r, 0.0, 255.0), ig = std::clamp(g, 0.0, 255.0), ib = std::clamp(b, 0.0, 255.0);
                r = 0.393 * ir + 0.769 * ig + 0.189 * ib;
                g = 0.349 * ir + 0.686 * ig + 0.168 * ib;
                b = 0.272 * ir + 0.534 * ig + 0.131 * ib;
            }
            row[x] = qRgba(clamp255(r), clamp255(g), clamp255(b), qAlpha(row[x]));
        }
    }

    if (a.blur > 0) {
        // The minimum of 1 keeps a weak blur visible in a small preview: at scale 0.25, blur 10
        // gives radius 3 and blur 1 gives 1.
        const int radius = std::max(1, int(std::lround(a.blur * radiusScale)));
        image = blurred(image, radius);
    }
    if (a.sharpen > 0) {
        // Unsharp mask: the picture plus its difference from a slightly blurred copy.
        const QImage soft = blurred(image, std::max(1, int(std::lround(radiusScale))));
        // Strength 50 adds the difference once, 100 twice. A pixel of 120 whose blurred value is
        // 100 becomes 140 at strength 50.
        const double amount = a.sharpen / 50.0;
        for (int y = 0; y < image.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            const QRgb *low = reinterpret_cast<const QRgb *>(soft.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = row[x], q = low[x];
                row[x] = qRgba(clamp255(qRed(p) + amount * (qRed(p) - qRed(q))),
                               clamp255(qGreen(p) + amount * (qGreen(p) - qGreen(q))),
                               clamp255(qBlue(p) + amount * (qBlue(p) - qBlue(q))), qAlpha(p));
            }
        }
    }
    return image;
}

QImage generate(Pattern pattern, const QSize &size, quint32 seed)
{
    if (size.isEmpty())
        return QImage();
    QRandomGenerator random(seed);
    // The lower limits on saturation and value keep out near-grey and near-black colours. Each
    // draw advances the shared generator, so adding or reordering draws changes the picture a seed
    // gives.
    auto colour = [&random] {
        return QColor::fromHsv(random.bounded(360), 80 + random.bounded(176), 90 + random.bounded(166));
    };
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();

    switch (pattern) {
    case Pattern::Gradient: {
        const QColor from = colour(), to = colour();
        if (random.bounded(2) == 0) {
            const double angle = random.bounded(360) * M_PI / 180.0;
            const QPointF centre(w / 2, h / 2), reach(std::cos(angle) * w / 2, std::sin(angle) * h / 2);
            QLinearGradient gradient(centre - reach, centre + reach);
            gradient.setColorAt(0, from);
            gradient.setColorAt(1, to);
            painter.fillRect(image.rect(), gradient);
        } else {
            QRadialGradient gradient(QPointF(random.bounded(w), random.bounded(h)), std::max(w, h));
            gradient.setColorAt(0, from);
            gradient.setColorAt(1, to);
            painter.fillRect(image.rect(), gradient);
        }
        break;
    }
    case Pattern::Noise: {
        painter.end();
        const QColor base = colour();
        const int spread = 30 + random.bounded(70);
        for (int y = 0; y < size.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // One offset between -spread and spread goes to all three channels, so grains
                // differ in lightness more than in hue.
                const int d = random.bounded(2 * spread + 1) - spread;
                row[x] = qRgb(clamp255(base.red() + d), clamp255(base.green() + d), clamp255(base.blue() + d));
            }
        }
        // A light blur turns single grains into a cloudy texture.
        return blurred(image, 1 + random.bounded(2));
    }
    case Pattern::Stripes: {
        const QColor first = colour(), second = colour();
        painter.fillRect(image.rect(), first);
        const double width = std::max(4.0, std::min(w, h) / (4 + random.bounded(12)));
        const double angle = random.bounded(180);
        painter.translate(w / 2, h / 2);
        painter.rotate(angle);
        // The origin is now the centre, so stripes reaching a full diagonal each way cover the
        // corners at any angle.
        const double reach = std::hypot(w, h);
        for (double x = -reach; x < reach; x += 2 * width)
            painter.fillRect(QRectF(x, -reach, width, 2 * reach), second);
        break;
    }
    case Pattern::Tiles: {
        const int across = 3 + random.bounded(8);
        // Tiles are square, and the last row may be cut: 400 x 300 with 3 across gives tiles of
        // 133.3 and three rows.
        const double tile = std::max(2.0, w / across);
        const QColor first = colour(), second = colour();
        for (int row = 0; row * tile < h; ++row)
            for (int col = 0; col * tile < w; ++col) {
                QColor fill = (row + col) % 2 ? first : second;
                // Factors run from 90 to 114, and lighter() darkens below 100, so tiles of one
                // colour vary both ways.
                fill = fill.lighter(90 + random.bounded(25));
                painter.fillRect(QRectF(col * tile, row * tile, tile, tile), fill);
            }
        break;
    }
    }
    return image;
}

} // namespace CIFEffects
