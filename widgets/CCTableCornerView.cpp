/*
 * Paints a strip of 17 grey rows from a fixed table and places it above a table's vertical scroll
 * bar.
 */
#include "widgets/CCTableCornerView.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <array>

CCTableCornerView::CCTableCornerView(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(17);
}

int CCTableCornerView::rowGrey(int row)
{
    static constexpr std::array<int, 17> greys{255, 255, 255, 253, 247, 242, 236, 231, 224, 229, 234, 239, 245, 252, 255, 255, 179};
    // -1 marks a row outside the strip; paintEvent stays within 0 to 16.
    return row >= 0 && row < 17 ? greys[size_t(row)] : -1;
}

CCTableCornerView *CCTableCornerView::install(QAbstractScrollArea *table)
{
    auto *corner = new CCTableCornerView;
    // The scroll area becomes the corner's parent and deletes it.
    table->addScrollBarWidget(corner, Qt::AlignTop);
    // Scroll bar widgets show only along with their bar, so the bar stays on even when all rows
    // fit.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return corner;
}

void CCTableCornerView::paintEvent(QPaintEvent *event)
{
    // Rows from the top of the rectangle being drawn, whatever its height.
    const QRect r = event->rect();
    QPainter painter(this);
    for (int k = 0; k < 17; ++k) {
        const int g = rowGrey(k);
        painter.fillRect(QRect(r.x(), r.y() + k, r.width(), 1), QColor(g, g, g));
    }
}
