#include "media/catalog/CCCatalogScroller.h"

#include <QStyle>

CCCatalogScroller::CCCatalogScroller(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("catalogScroller"));
    setAttribute(Qt::WA_MacSmallSize);
    // sliderReleased comes only when the knob itself was pressed (and dragged or not).
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        update(); // drawn again in its final state
        if (m_delegate)
            m_delegate(this);
    });
}
