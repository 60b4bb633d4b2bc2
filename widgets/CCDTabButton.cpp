/*
 * Keeps one flag for which of two tabs is active and paints the picture that matches it. Clicks
 * and setEditBackground() both change the flag and schedule a repaint, but only a click that
 * changes the flag emits the signal.
 */
#include "widgets/CCDTabButton.h"

#include "widgets/CCWidgetImages.h"

#include <QMouseEvent>
#include <QPainter>

CCDTabButton::CCDTabButton(QWidget *parent)
    : QWidget(parent)
{
    setGeometry(QRect(QPoint(0, 0), CCWidgetImageSize(QStringLiteral("tab_foreground")).toSize()));
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize CCDTabButton::sizeHint() const
{
    return CCWidgetImageSize(QStringLiteral("tab_foreground")).toSize();
}

void CCDTabButton::setEditBackground(bool flag)
{
    m_foreground = !flag;
    update();
}

void CCDTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    CCDrawWidgetImage(painter, m_foreground ? QStringLiteral("tab_foreground") : QStringLiteral("tab_background"), QRectF(rect()));
}

void CCDTabButton::mousePressEvent(QMouseEvent *event)
{
    const double x = event->position().x();
    const double w = width();
    // The outer 7 pixels on the left and 26 on the right are dead; at a width of 200 the tabs meet
    // at x = 90.
    if (x > 7 && x < w - 26) {
        const bool foreground = x < w * 0.5 - 10;
        if (foreground != m_foreground) {
            m_foreground = foreground;
            emit editBackButton(this);
        }
    }
    update();
}
