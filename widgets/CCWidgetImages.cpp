/*
 * Draws named SVG pictures from the application's resources, into a painter or into a bitmap, and
 * builds the text alignment icons from plain lines. Lookups by name go through one cache of parsed
 * renderers that lives as long as the process. A name without a usable picture gives an empty
 * size, a null image or no drawing at all, so callers need no check of their own.
 */
#include "widgets/CCWidgetImages.h"

#include <QFile>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace {

QSvgRenderer *renderer(const QString &name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return found->get();
    const QString path = QStringLiteral(":/resources/widgets/%1.svg").arg(name);
    std::shared_ptr<QSvgRenderer> loaded;
    if (QFile::exists(path)) {
        loaded = std::make_shared<QSvgRenderer>(path);
        if (!loaded->isValid())
            loaded.reset();
    }
    // A missing or invalid picture is cached as null too, so its file is looked for just once. The
    // cache keeps ownership of what is returned.
    cache.insert(name, loaded);
    return loaded.get();
}

} // namespace

QSizeF CCWidgetImageSize(const QString &name)
{
    QSvgRenderer *svg = renderer(name);
    return svg ? QSizeF(svg->viewBoxF().size()) : QSizeF();
}

bool CCWidgetImageExists(const QString &name)
{
    return renderer(name) != nullptr;
}

void CCDrawWidgetImage(QPainter &painter, const QString &name, const QRectF &target)
{
    if (QSvgRenderer *svg = renderer(name))
        svg->render(&painter, target);
}

void CCDrawWidgetImage(QPainter &painter, const QString &name, const QRectF &target, const QRectF &source)
{
    QSvgRenderer *svg = renderer(name);
    if (!svg || target.isEmpty() || source.isEmpty())
        return;
    const QSizeF size = svg->viewBoxF().size();
    const double sx = target.width() / source.width();
    const double sy = target.height() / source.height();
    // Places the whole picture so that `source` lands on `target`; the clip hides the rest. Source
    // (10, 0, 20, 20) into target (0, 0, 40, 40) scales by 2 and puts the picture's origin at
    // (-20, 0).
    const QRectF whole(target.x() - source.x() * sx, target.y() - source.y() * sy, size.width() * sx, size.height() * sy);
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    svg->render(&painter, whole);
    painter.restore();
}

QImage CCWidgetImage(const QString &name, qreal devicePixelRatio)
{
    QSvgRenderer *svg = renderer(name);
    if (!svg)
        return QImage();
    const QSizeF size = svg->viewBoxF().size();
    // Rounded up so that no part of a pixel is cut off: 10.5 points at ratio 1.5 take 16 pixels.
    QImage image(int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Set before the painter opens, so that it works in points and `size` needs no scaling below.
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    svg->render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

QIcon CCTextAlignmentIcon(int which)
{
    QPixmap pm(22, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(60, 60, 60), 1.4));
    const int widths[] = {16, 10, 14, 8};
    for (int i = 0; i < 4; ++i) {
        const int w = which == 3 ? 16 : widths[i];
        // Lines lie between x 3 and 19: one of width 10 starts at 3, 6 or 9.
        const int x = which == 0 || which == 3 ? 3 : which == 1 ? 11 - w / 2 : 19 - w;
        p.drawLine(x, 3 + 3 * i, x + w, 3 + 3 * i);
    }
    return QIcon(pm);
}
