/*
 * A checkable button that draws a picture centred in its area and rings it while checked.
 * imageRect() is the one source of the picture's position, and both the picture and the ring in
 * paintEvent() follow it.
 */
#include "widgets/CCImageCell.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPainterPath>

CCImageCell::CCImageCell(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
}

void CCImageCell::setImage(const QImage &image)
{
    m_image = image;
    update();
}

QRectF CCImageCell::imageRect() const
{
    // The ring lies 2 pixels outside the picture with a pen 3 wide, so it reaches 3.5 pixels out
    // and fits in this margin of 4.
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (m_image.isNull() || area.isEmpty())
        return area;
    QSizeF size = m_image.deviceIndependentSize();
    size.scale(area.size(), Qt::KeepAspectRatio);
    // Pictures shrink but are not enlarged. In a 56 by 56 area, 112 by 56 becomes 56 by 28, while
    // 20 by 10 keeps its size. The proportions are kept, so comparing widths is enough.
    if (size.width() > m_image.deviceIndependentSize().width())
        size = m_image.deviceIndependentSize();
    return QRectF(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                  size.width(), size.height());
}

void CCImageCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = imageRect();
    if (!m_image.isNull())
        painter.drawImage(r, m_image);
    if (isChecked()) {
        painter.save();
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.85);
        painter.setPen(QPen(ring, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 2, 2);
        painter.restore();
    }
}

void CCImageCell::nextCheckState()
{
    // Only a cell with a picture can be chosen, and a click never unchooses it; in a matrix the
    // group unchooses the previous cell through here.
    if (isChecked()) {
        if (group())
            setChecked(false);
    } else if (!m_image.isNull()) {
        setChecked(true);
    }
}
