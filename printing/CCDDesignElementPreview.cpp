/*
 * Draws a reduced picture of an element's page 0, centred on a transparent image. The painter is
 * scaled once, so shadow, page and fold lines are all given in the element's own units. Without an
 * element or a usable size the image comes back still transparent.
 */
#include "printing/CCDDesignElementPreview.h"

#include "document/CADocument.h"
#include "model/CFTADocument.h"

#include <QPainter>
#include <QPainterPath>

QImage createPreviewImageWithftDocument(CFTADocument *element, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!element || size.isEmpty())
        return image;
    const double X = element->getDocumentSizeX(0, false);
    const double Y = element->getDocumentSizeY(0, false);
    if (X <= 0 || Y <= 0)
        return image;
    const double w = size.width(), h = size.height();
    // Elements smaller than a disc label keep their relative size; larger ones are fitted.
    double s;
    // For a 100 by 100 image, a 200 by 300 element gets 100 / 335 * 0.9 = 0.269 and covers about
    // 54 by 81 pixels; one of 400 by 200 gets 0.225 and covers 90 by 45.
    if (X < 335 && Y < 335)
        s = std::min(w, h) / 335;
    else
        s = X / Y > w / h ? w / X : h / Y;
    s *= 0.9;
    const QSizeF drawn(X * s, Y * s);
    const QPointF origin((w - drawn.width()) / 2, (h - drawn.height()) / 2);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(origin);
    painter.scale(s, s);
    const QPainterPath outline = CADocument::documentSurfacePathForRect(QRectF(0, 0, X, Y), element, 0);
    // A soft shadow under the element.
    painter.save();
    // Under the painter's scale, 1 / s comes to one image pixel.
    painter.translate(0, 1 / s);
    painter.fillPath(outline, QColor(0, 0, 0, 60));
    painter.restore();
    const QImage page = CADocument::createImageWithftDocument(element, 0, false, QSizeF(), 20, true, false);
    painter.save();
    painter.setClipPath(outline);
    painter.drawImage(QRectF(0, 0, X, Y), page);
    painter.restore();
    QPen fold(QColor(0, 0, 0, 128), 3);
    // Dash lengths count in pen widths: at width 3 this draws 5 units and skips 2.
    fold.setDashPattern({5.0 / 3, 2.0 / 3});
    painter.setPen(fold);
    for (const _foldLine &line : element->getFoldLines())
        painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
    return image;
}
