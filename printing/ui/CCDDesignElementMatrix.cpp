/*
 * Shows a project's design elements as a grid of preview images and turns mouse gestures on it
 * into either a selection or a drag. Loading fills the image and tool tip lists in step, so one
 * index addresses the preview, the tip, the cell and the element in the document. Painting, hit
 * testing and tool tips share the same cell geometry. A press only remembers its cell; the
 * following move or release decides whether it becomes a drag or a click.
 */
#include "printing/ui/CCDDesignElementMatrix.h"

#include "document/CADocument.h"
#include "model/CFTADocument.h"
#include "printing/CCDDesignElementPreview.h"
#include "printing/ui/CCDPrintingView.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

CCDDesignElementMatrix::CCDDesignElementMatrix(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("designElementMatrix"));
    setCursor(Qt::OpenHandCursor);
    setFixedSize(kColumns * kCellWidth + (kColumns - 1) * kSpacingX + 2 * kMargin, kCellHeight + 2 * kMargin);
}

// Rounds up, so 4 elements give (4 + 2) / 3 = 2 rows; an empty grid still keeps the height of one
// row.
int CCDDesignElementMatrix::rows() const
{
    return std::max(1, (elementCount() + kColumns - 1) / kColumns);
}

// The document pointer is kept for later drags, so it must stay valid until the next load. Null
// empties the grid.
void CCDDesignElementMatrix::loadDesignElements(CADocument *document)
{
    m_document = document;
    m_images.clear();
    m_toolTips.clear();
    const unsigned count = document ? document->designElementsCount() : 0;
    for (unsigned i = 0; i < count; ++i) {
        m_images.append(createPreviewImageWithftDocument(document->designByIndex(i), QSize(kCellWidth, kCellHeight)));
        m_toolTips.append(document->descriptionByDocIndex(i));
    }
    // A selection survives a reload by index, not by element; one past the new end is dropped
    // without a signal.
    if (m_selected >= elementCount())
        m_selected = -1;
    setFixedSize(kColumns * kCellWidth + (kColumns - 1) * kSpacingX + 2 * kMargin,
                 rows() * kCellHeight + (rows() - 1) * kSpacingY + 2 * kMargin);
    update();
}

// Index 4 is row 1, column 1, so its corner is at x = 6 + 105 = 111, y = 6 + 85 = 91.
QRect CCDDesignElementMatrix::cellRect(int index) const
{
    const int row = index / kColumns, column = index % kColumns;
    return QRect(kMargin + column * (kCellWidth + kSpacingX), kMargin + row * (kCellHeight + kSpacingY), kCellWidth,
                 kCellHeight);
}

int CCDDesignElementMatrix::indexAt(QPoint point) const
{
    for (int i = 0; i < elementCount(); ++i)
        if (cellRect(i).contains(point))
            return i;
    return -1;
}

void CCDDesignElementMatrix::selectIndex(int index)
{
    if (index < -1 || index >= elementCount())
        return;
    m_selected = index;
    update();
}

bool CCDDesignElementMatrix::event(QEvent *event)
{
    // Each cell's tool tip describes its element.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = indexAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), m_toolTips.value(index), this, cellRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void CCDDesignElementMatrix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < elementCount(); ++i) {
        const QRect cell = cellRect(i);
        painter.drawImage(cell, m_images.at(i));
        if (i == m_selected) {
            QPainterPath ring;
            // The ring lies in the margin and gaps around the cell, so it doesn't cover the
            // preview.
            const QRectF around = QRectF(cell).adjusted(-2, -2, 2, 2);
            ring.addRoundedRect(around, around.height() * 0.08, around.height() * 0.08);
            painter.setPen(QPen(QColor::fromRgbF(0.27, 0.41, 0.93), 2));
            painter.drawPath(ring);
        }
    }
}

void CCDDesignElementMatrix::mousePressEvent(QMouseEvent *event)
{
    // Any other button clears the remembered cell, so it neither drags nor selects.
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    m_pressPoint = event->position().toPoint();
    if (m_pressed >= 0)
        setCursor(Qt::ClosedHandCursor);
}

void CCDDesignElementMatrix::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || (event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    const int index = m_pressed;
    // Cleared before the drag, whose exec runs its own event loop: a later move or release must
    // not start a second drag or count as a click.
    m_pressed = -1;
    startDrag(index);
    setCursor(Qt::OpenHandCursor);
}

void CCDDesignElementMatrix::mouseReleaseEvent(QMouseEvent *event)
{
    setCursor(Qt::OpenHandCursor);
    const int index = m_pressed;
    m_pressed = -1;
    // A click counts only when released on the cell it began in, and clicking the selected element
    // again emits nothing.
    if (index < 0 || index != indexAt(event->position().toPoint()) || index == m_selected)
        return;
    m_selected = index;
    update();
    Q_EMIT designElementChanged();
}

void CCDDesignElementMatrix::startDrag(int index)
{
    if (!m_document || index < 0 || index >= elementCount())
        return;
    QMimeData *data = CCDPrintingDrag::mimeData(index, -1);
    const QImage page = CADocument::createImageWithftDocument(m_document->designByIndex(unsigned(index)), 0, false,
                                                              QSizeF(), 20, true, true);
    // One transparent pixel is left on each side of the page image.
    QImage picture(page.size() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.drawImage(1, 1, page);
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    drag->exec(Qt::CopyAction);
}
