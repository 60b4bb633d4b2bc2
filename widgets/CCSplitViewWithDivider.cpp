/*
 * Turns a divider width given as a double into QSplitter's whole-pixel handle width.
 */
#include "widgets/CCSplitViewWithDivider.h"

#include <cmath>

CCSplitViewWithDivider::CCSplitViewWithDivider(QWidget *parent)
    : CCSplitViewWithDivider(Qt::Horizontal, parent)
{
}

CCSplitViewWithDivider::CCSplitViewWithDivider(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(0);
}

void CCSplitViewWithDivider::setDividerWidth(double width)
{
    m_dividerWidth = width;
    // Rounds to the nearest pixel, so 1.5 gives 2; a negative width gives a handle of 0.
    setHandleWidth(std::max(0, int(std::lround(width))));
}
