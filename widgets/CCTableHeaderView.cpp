/*
 * Lets QHeaderView paint first, then covers the top pixel row of each visible section in the
 * marked or unmarked colours.
 */
#include "widgets/CCTableHeaderView.h"

#include <QPainter>

CCTableHeaderView::CCTableHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
}

QColor CCTableHeaderView::lineColor(bool marked)
{
    return marked ? QColor(191, 213, 234) : QColor(Qt::white);
}

QColor CCTableHeaderView::endColor(bool marked)
{
    return marked ? QColor(143, 160, 203) : QColor(179, 179, 179);
}

void CCTableHeaderView::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    for (int i = 0; i < count(); ++i) {
        if (isSectionHidden(i))
            continue;
        const int x = sectionViewportPosition(i);
        const int w = sectionSize(i);
        // i is a logical index, so the mark stays with its column when sections are moved; -1
        // matches none.
        const bool marked = i == m_lastClickedColumn;
        // A section at 100 that is 80 wide gets the line on 100 to 178 and the end point on 179.
        painter.fillRect(QRect(x, 0, w - 1, 1), lineColor(marked));
        painter.fillRect(QRect(x + w - 1, 0, 1, 1), endColor(marked));
    }
}
