// Dragging selected components out of a canvas, to another window or another program.

#include "mainwindow/CCCanvasDrag.h"

#include "document/CADocument.h"
#include "document/CCComponentsMimeData.h"
#include "foundation/CDDDrawer.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreView.h"

#include <QCursor>
#include <QDrag>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// Always six decimals and a point, whatever the locale: 12.5 becomes "12.500000".
QByteArray number(double value)
{
    return QString::asprintf("%f", value).toLatin1();
}

// The largest side of a drag image, in device pixels: a page-sized selection at a high zoom
// still starts at once.
constexpr double kMaxImageSide = 1024;

} // namespace

CCCanvasDragMimeData::CCCanvasDragMimeData(const QVariantMap &root, const QPointF &windowStart)
    : m_root(root), m_startX(number(windowStart.x())), m_startY(number(windowStart.y()))
{
}

// Built straight from the root dictionary, so a receiver that takes components does not pay for
// documentData().
FTComponentList CCCanvasDragMimeData::makeComponents() const
{
    FTComponentList list;
    CCDocument::listObjectsWithRoot(m_root, &list);
    return list;
}

// Written on first use and kept: the PDF and both pictures start from the same text, so one drag
// writes it at most once. The flag, not an emptiness test, marks it as done, so an empty result is
// kept too.
const QByteArray &CCCanvasDragMimeData::documentData() const
{
    if (!m_dataWritten) {
        m_data = CCDocument::textOfRoot(m_root);
        m_dataWritten = true;
    }
    return m_data;
}

// Only names the types and produces nothing. Each type listed here needs its branch in
// retrieveData(), so change the two together.
QStringList CCCanvasDragMimeData::formats() const
{
    return {CCCanvasDragTypes::kComponents, CCCanvasDragTypes::kStartX, CCCanvasDragTypes::kStartY,
            QStringLiteral("application/pdf"), QStringLiteral("image/tiff"), QStringLiteral("image/png")};
}

QVariant CCCanvasDragMimeData::retrieveData(const QString &mimeType, QMetaType) const
{
    if (mimeType == CCCanvasDragTypes::kComponents)
        return documentData();
    if (mimeType == CCCanvasDragTypes::kStartX)
        return m_startX;
    if (mimeType == CCCanvasDragTypes::kStartY)
        return m_startY;
    if (mimeType == QLatin1String("application/pdf"))
        return CCComponentsRendering::pdf(documentData());
    if (mimeType == QLatin1String("image/tiff"))
        return CCComponentsRendering::tiff(documentData());
    if (mimeType == QLatin1String("image/png"))
        return CCComponentsRendering::whiteBackedPng(documentData());
    return QVariant();
}

void CCDocView::dragSelectionOut(const QPointF &pressPoint)
{
    CFTCoreView *view = engine();
    if (!view || !m_controller || !m_controller->document())
        return;
    const FTComponentList list = view->getSelComponentsWithDocZOrder();
    if (list.empty())
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the mime data. The press point is mapped to window coordinates
    // because the start types are defined in them.
    drag->setMimeData(new CCCanvasDragMimeData(CCDocument::rootOfComponents(list), mapTo(window(), pressPoint)));

    // The drag image: the components as shown, at 80 % opacity.
    double left = 0, top = 0, right = 0, bottom = 0;
    GetBoundForComponents(&left, &top, &right, &bottom, list, true);
    const QRectF bounds(left, top, right - left, bottom - top);
    const qreal ratio = devicePixelRatioF();
    // Device pixels per page point. At zoom 2 and ratio 2 this is 4; a 600 x 800 selection is then
    // capped to 1024 / 800 = 1.28, which gives a 768 x 1024 image.
    double scale = m_zoom * ratio;
    // A selection without width or height gets no image, which also avoids a division by zero; the
    // drag still starts.
    if (bounds.width() > 0 && bounds.height() > 0) {
        scale = std::min(scale, kMaxImageSide / std::max(bounds.width(), bounds.height()));
        const QSize pixels(std::max(1, int(std::ceil(bounds.width() * scale))),
                           std::max(1, int(std::ceil(bounds.height() * scale))));
        QPixmap image(pixels);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixmap is changed and handed to the
            // drag.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setOpacity(0.8);
            painter.scale(scale, scale);
            // Applied after the scale, so it counts in page points and puts the selection's top
            // left corner at pixel 0, 0.
            painter.translate(-bounds.topLeft());
            CDDDrawer drawer(&painter, scale, false);
            for (CFTComponent *component : list)
                component->Draw(&drawer, false, false, true);
        }
        // Set only after painting: `scale` already contains the ratio, and a painter opened on a
        // pixmap with a ratio would apply it again.
        image.setDevicePixelRatio(ratio);
        drag->setPixmap(image);
        const QPointF under = mapFromGlobal(QCursor::pos());
        // The cursor's distance from the selection's corner, in widget units, shrunk as much as
        // the image was. Without the cap the factor is 1; in the example above it is 1.28 / 2 / 2
        // = 0.32, so 100 units become 32.
        drag->setHotSpot(((under - widgetPointFromPage(bounds.topLeft())) * (scale / ratio / m_zoom)).toPoint());
    }

    dragRunner()(drag);
}
