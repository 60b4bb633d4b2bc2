#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QPainter;

// A message laid out to fit a width: centred, wrapped between words (inside a word only where
// the word alone is wider than the width), its line breaks kept.
class CCDWrappedMessage
{
public:
    CCDWrappedMessage(const QString &text, const QFont &font, qreal width);

    // Where the message stands in a box `area` wide and high: from half its height less 10, and
    // higher up where that would run past its bottom (never above its top).
    QRectF placeIn(const QRectF &area) const;
    void draw(QPainter *painter, const QPointF &topLeft) const;

private:
    QTextLayout m_layout;
    qreal m_width = 0;
    qreal m_height = 0;
};
