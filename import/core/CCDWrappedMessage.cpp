/*
 * Lays a message out once, in the constructor, into centred lines whose total height is kept.
 * placeIn() uses that height to find the message's rectangle in an area, and draw() paints the
 * finished layout at a given point.
 */
#include "import/core/CCDWrappedMessage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

CCDWrappedMessage::CCDWrappedMessage(const QString &text, const QFont &font, qreal width)
    : m_width(std::max<qreal>(1, width))
{
    QString shown = text;
    // QTextLayout handles a single paragraph, in which a line separator forces the break.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.setText(shown);
    m_layout.setFont(font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    const qreal leading = std::max<qreal>(0, QFontMetricsF(font).leading());
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(m_width);
        line.setPosition(QPointF(0, m_height));
        m_height += line.height() + leading;
    }
    m_layout.endLayout();
    // The loop adds leading after the last line too, which is taken off again here.
    m_height = std::max<qreal>(0, m_height - leading);
}

QRectF CCDWrappedMessage::placeIn(const QRectF &area) const
{
    qreal top = area.top() + area.height() / 2 - 10;
    // In an area from 0 to 100, a message 80 high moves up from 40 to 20, and one 120 high starts
    // at 0 and overruns the bottom.
    top = std::max(area.top(), std::min(top, area.bottom() - m_height));
    return QRectF(area.left() + (area.width() - m_width) / 2, top, m_width, m_height);
}

void CCDWrappedMessage::draw(QPainter *painter, const QPointF &topLeft) const
{
    m_layout.draw(painter, topLeft);
}
