/*
 * Replaces the geometry of a QTabWidget: the built-in tab bar is hidden, and the caller's strip
 * and the page stack are placed by hand. The event handlers let the base class do its own layout
 * first and then call relayout(), because its result would otherwise stand.
 */
#include "widgets/CCDTabViewWithCustomTabs.h"

#include <QEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include <cmath>

namespace {
// Inset of the pages inside the tab frame.
constexpr int kFrameInset = 7;
}

CCDTabViewWithCustomTabs::CCDTabViewWithCustomTabs(QWidget *parent)
    : QTabWidget(parent)
{
    tabBar()->hide();
}

void CCDTabViewWithCustomTabs::setCustomTabs(QWidget *matrix)
{
    if (m_alreadyInitialized || !matrix)
        return;
    m_alreadyInitialized = true;
    m_customTabs = matrix;
    matrix->setParent(this);
    matrix->adjustSize();
    matrix->move(15, 10);
    matrix->show();
    matrix->raise();
    relayout();
}

// Centres the strip but keeps 10 pixels free on the right. In a view of 300, a strip of 100 goes
// to x = 100; one of 290 would end at 295, so it moves back to x = 0.
QPoint CCDTabViewWithCustomTabs::customTabsOrigin(int viewWidth, int matrixWidth)
{
    int x = int(std::ceil((viewWidth - matrixWidth) * 0.5));
    if (x + matrixWidth > viewWidth - 10)
        x = viewWidth - matrixWidth - 10;
    return QPoint(x, 10);
}

QRect CCDTabViewWithCustomTabs::contentRect() const
{
    const int matrixHeight = m_customTabs ? m_customTabs->height() : 0;
    QRect r = rect().adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
    // moveTop() keeps the height, so it is reduced separately. With a view 300 high and a strip of
    // 20, the top goes from 7 to 32 and the height from 286 to 259.
    r.moveTop(r.top() + 10 + matrixHeight - 5);
    r.setHeight(r.height() - 7 - matrixHeight);
    return r;
}

void CCDTabViewWithCustomTabs::relayout()
{
    if (m_customTabs)
        m_customTabs->move(customTabsOrigin(width(), m_customTabs->width()));
    // QTabWidget holds its pages in a direct child stack; searching direct children only avoids a
    // stack that belongs to a page.
    if (auto *stack = findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly))
        stack->setGeometry(contentRect());
    if (m_customTabs)
        m_customTabs->raise();
}

bool CCDTabViewWithCustomTabs::event(QEvent *event)
{
    const bool handled = QTabWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show || event->type() == QEvent::StyleChange)
        relayout();
    return handled;
}

void CCDTabViewWithCustomTabs::resizeEvent(QResizeEvent *event)
{
    QTabWidget::resizeEvent(event);
    relayout();
}

void CCDTabViewWithCustomTabs::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    tabBar()->hide();
    relayout();
}

void CCDTabViewWithCustomTabs::paintEvent(QPaintEvent *)
{
    // Only the frame below the strip: the strip sits across the frame's top edge.
    const int matrixHeight = m_customTabs ? m_customTabs->height() : 0;
    // A strip 20 high covers y = 10 to 30, so t is its middle, 20, and the frame starts at 27.
    const int t = int(matrixHeight * 0.5 + 10);
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.rect = QRect(0, t + 7, width(), height() - t - 7);
    option.tabBarSize = QSize();
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}
