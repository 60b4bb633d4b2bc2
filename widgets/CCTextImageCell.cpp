/*
 * Draws and measures list rows made of a picture and a caption. Both paint and sizeHint take the
 * picture from decoration() and the font from captionFont(), so a change to either alters the
 * drawing and the measured size together. The parent catalog, when set, can choose the caption's
 * alignment and elision.
 */
#include "widgets/CCTextImageCell.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

namespace {

// Accepts a pixmap, an image or an icon; other types give a null pixmap, which makes paint skip
// the row.
QPixmap decoration(const QModelIndex &index, const QStyleOptionViewItem &option)
{
    const QVariant value = index.data(Qt::DecorationRole);
    switch (value.typeId()) {
    case QMetaType::QPixmap:
        return value.value<QPixmap>();
    case QMetaType::QImage:
        return QPixmap::fromImage(value.value<QImage>());
    case QMetaType::QIcon:
        return value.value<QIcon>().pixmap(option.decorationSize);
    default:
        return QPixmap();
    }
}

} // namespace

CCTextImageCell::CCTextImageCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QFont CCTextImageCell::captionFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

void CCTextImageCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString caption = index.data(Qt::DisplayRole).toString();
    const QPixmap image = decoration(index, option);
    if (caption.isEmpty() || image.isNull())
        return;
    const QRectF frame = option.rect;
    // Device-independent size: a picture 32 pixels wide with a ratio of 2 counts as 16.
    const QSizeF imageSize = image.deviceIndependentSize();
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        // The copy loses its text and icon so that the style paints just the selection panel.
        QStyleOptionViewItem background = option;
        background.text.clear();
        background.icon = QIcon();
        background.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    }
    painter->drawPixmap(QPointF(frame.x() + 5, frame.y() + 1), image);

    Qt::Alignment alignment = Qt::AlignLeft;
    Qt::TextElideMode elide = Qt::ElideMiddle;
    // The defaults are set again on false because the catalog may have written to them before
    // declining.
    if (!m_parentCatalog || !m_parentCatalog->cellCaptionParagraphStyle(&alignment, &elide)) {
        alignment = Qt::AlignLeft;
        elide = Qt::ElideMiddle;
    }
    const double offset = 1;
    // The picture starts 5 in and the text 5 after it: with a 16-wide picture in a 200-wide row at
    // 0, the text starts at 26 and is 174 wide.
    const QRectF text(frame.x() + imageSize.width() + 10, frame.y() + offset, frame.width() - imageSize.width() - 10,
                      frame.height() - offset);
    // Font and pen are restored so that they don't carry over to what the painter draws next.
    painter->save();
    painter->setFont(captionFont());
    painter->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
    const QString shown = QFontMetricsF(captionFont()).elidedText(caption, elide, text.width());
    painter->drawText(text, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    painter->restore();
}

QSize CCTextImageCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QPixmap image = decoration(index, option);
    const QSizeF imageSize = image.isNull() ? QSizeF(16, 16) : image.deviceIndependentSize();
    const int text = QFontMetrics(captionFont()).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    // A 16 by 16 picture and a 60-wide caption give 16 + 10 + 60 + 4 = 90 by 18.
    return QSize(int(imageSize.width()) + 10 + text + 4, std::max(int(imageSize.height()) + 2, 18));
}
