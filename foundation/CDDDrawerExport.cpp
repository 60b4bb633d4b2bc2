// Drag image and PDF data of components.

#include "foundation/CDDDrawable.h"
#include "foundation/CDDDrawer.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

// Renders components into a bitmap for dragging or into PDF bytes, in both cases by wrapping a
// painter in a temporary drawer and calling each component's Draw. The painter is scaled and
// shifted first, and the drawer is given the same scale. Bad input or a failed device gives a null
// image or an empty array.
QImage CDDDrawer::dragComponentImage(CDDDrawable *component, double zoom)
{
    if (zoom == 0 || !component)
        return QImage();
    const double w = component->GetSizeX(), h = component->GetSizeY();
    // The two extra units are a one-unit margin on each side: 100 by 50 at zoom 2 gives 204 by 104
    // pixels.
    const QSize size(int(float((w + 2) * zoom)), int(float((h + 2) * zoom)));
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(zoom, zoom);
    painter.translate(1, 1);
    CDDDrawer drawer(&painter, zoom, false);
    component->Draw(&drawer, false, false, false);
    painter.end();
    return image;
}

QByteArray CDDDrawer::PDFDataForComponents(const std::vector<CDDDrawable *> *components)
{
    if (!components || components->empty() || !components->front())
        return QByteArray();
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    components->front()->GetDrawRect(&minX, &minY, &maxX, &maxY, false, false);
    const double w = maxX - minX, h = maxY - minY;
    // Written as negations so that NaN sizes are rejected too.
    if (!(w > 0) || !(h > 0))
        return QByteArray();

    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    {
        // Converts points to the writer's 600 dots per inch, so 72 units become 600 dots.
        const double scale = 600.0 / 72.0;
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Lumora"));
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return QByteArray();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        // Set before the shift, so it is in page coordinates. The page takes its size from the
        // first component, and whatever others draw beyond it is cut off.
        painter.setClipRect(QRectF(0, 0, w, h));
        painter.translate(-minX, -minY);
        CDDDrawer drawer(&painter, scale, false);
        for (CDDDrawable *component : *components)
            if (component)
                component->Draw(&drawer, false, false, false);
        if (!painter.end())
            return QByteArray();
    }
    return data;
}
