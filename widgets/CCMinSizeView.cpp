/*
 * Keeps the requested size in m_width and m_height apart from the widget's real size, which has a
 * minimum of 80 by 50. A request from setFrameSize() or a layout ends in placeBoxes(), which sizes
 * and centres both boxes.
 */
#include "widgets/CCMinSizeView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

CCMinSizeView::CCMinSizeView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(80, 50);
}

void CCMinSizeView::setFrame(const QRect &frame)
{
    m_width = frame.width();
    m_height = frame.height();
    move(frame.topLeft());
    setFrameSize(frame.size());
}

QSize CCMinSizeView::boxSize(const QSize &requested)
{
    // Nine tenths of the request, within limits: 200 by 100 gives 180 by 90, and 100 by 40 gives
    // 120 by 50.
    const int w = std::clamp(requested.width() * 9 / 10, 120, 250);
    const int h = std::clamp(requested.height() * 9 / 10, 50, 200);
    return QSize(w, h);
}

void CCMinSizeView::setFrameSize(const QSize &size)
{
    m_width = size.width();
    m_height = size.height();
    // Stops a resizeEvent() sent during resize() from replacing the request with the enlarged
    // size: 40 by 30 stays recorded although the widget becomes 80 by 50.
    m_settingSize = true;
    resize(std::max(m_width, 80), std::max(m_height, 50));
    m_settingSize = false;
    placeBoxes();
}

void CCMinSizeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_settingSize)
        return;
    // Sized by a layout: that is the requested size.
    m_width = event->size().width();
    m_height = event->size().height();
    placeBoxes();
}

void CCMinSizeView::placeBoxes()
{
    const QSize box = boxSize(QSize(m_width, m_height));
    const int width = std::max(m_width, 80);
    for (QWidget *b : {m_controlsBox.data(), m_popupsBox.data()}) {
        if (!b)
            continue;
        b->resize(box);
        // A box wider than the view overhangs both sides: 120 in 80 gives x = -20. Its y is left
        // alone.
        b->move(int(std::ceil((width - box.width()) * 0.5)), b->y());
    }
}

void CCMinSizeView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_drawSeparator)
        painter.fillRect(QRect(0, 0, width(), 1), separatorColor());
    // After the separator: where the two meet, the background wins.
    if (m_drawBackground)
        painter.fillRect(event->rect(), panelBackground());
}
