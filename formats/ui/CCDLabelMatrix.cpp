/*
 * Lays label shapes out in a grid of fixed cells, starts drags from them, and handles the drops
 * that empty a label position. Loading fills three parallel lists, for shapes, icons and names,
 * and one index addresses them in painting, hit tests and drags. A press records just the cell,
 * and enough movement turns it into a drag. The trash checks the process token and the position
 * index before it hands the removal to its target.
 */
#include "formats/ui/CCDLabelMatrix.h"

#include "formats/ui/CCDFormatsUi.h"
#include "foundation/CCEnvironmentServices.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QToolTip>

CCDLabelMatrix::CCDLabelMatrix(QWidget *parent)
    : QWidget(parent)
{
    if (const QCursor *c = CCEnvironmentServices::cursorFromType(8))
        setCursor(*c);
}

void CCDLabelMatrix::loadLabelsWithDirectPrinting(bool directPrinting)
{
    m_directPrinting = directPrinting;
    QList<CCDDesignElementFormat> source;
    if (directPrinting) {
        if (auto disc = CCDDesignElementFormat::designElementFormat(3))
            source << *disc;
    } else if (const auto *all = CCDDesignElementFormat::sharedDesignElementFormats()) {
        source = *all;
    }
    m_shapes.clear();
    m_icons.clear();
    m_names.clear();
    for (const CCDDesignElementFormat &f : source) {
        const int t = f.getDesignType();
        // The skip comes before the appends, so a left-out shape is missing from the three lists
        // alike and their indexes stay aligned.
        if (t == 41 || t == 42 || t == 43)
            continue;
        m_shapes << f;
        m_icons << CCDDesignElementFormat::createImageForDesignElementFormat(f, QSize(kCellWidth, kIconHeight));
        m_names << CCDDesignElementFormat::designElementUserName(t, f.getID());
    }
    // The old index referred to the previous shapes and could now mean another shape or none.
    m_selected = -1;
    updateGeometry();
    resize(sizeHint());
    update();
}

QString CCDLabelMatrix::shownName(const QString &name)
{
    // A name of 21 characters becomes 18 plus three dots, so the result is never longer than 21.
    return name.size() <= 20 ? name : name.left(18) + QStringLiteral("...");
}

QString CCDLabelMatrix::cellName(int index) const
{
    return index >= 0 && index < m_names.size() ? shownName(m_names.at(index)) : QString();
}

QSize CCDLabelMatrix::sizeHint() const
{
    // An empty palette keeps the height of one row, 80 + 2 * 4 = 88. Four shapes need two rows: 2
    // * 80 + 5 + 8 = 173. The width is 3 * 110 + 2 * 3 + 8 = 344 in either case.
    const int rows = std::max(1, rowCount());
    return QSize(kColumns * kCellWidth + (kColumns - 1) * kSpaceX + 2 * kInset,
                 rows * kCellHeight + (rows - 1) * kSpaceY + 2 * kInset);
}

QRect CCDLabelMatrix::cellRect(int row, int column) const
{
    return QRect(kInset + column * (kCellWidth + kSpaceX), kInset + row * (kCellHeight + kSpaceY), kCellWidth,
                 kCellHeight);
}

int CCDLabelMatrix::cellAt(const QPoint &point) const
{
    // Cells run row by row: index 4 is row 1, column 1, with its corner at (117, 89). Points in
    // the gaps or the margin match no cell.
    for (int i = 0; i < shapeCount(); ++i)
        if (cellRect(i / kColumns, i % kColumns).contains(point))
            return i;
    return -1;
}

QMimeData *CCDLabelMatrix::mimeDataForCell(int index) const
{
    if (index < 0 || index >= shapeCount())
        return nullptr;
    // The caller owns the result; mouseMoveEvent() passes it on to the QDrag.
    auto *data = new QMimeData;
    data->setData(FTLabelDrag::kLabelType, QByteArray::number(m_shapes.at(index).getDesignType()));
    data->setData(FTLabelDrag::kLabelName, m_shapes.at(index).getID().toUtf8());
    FTLabelDrag::markAsOurs(data);
    return data;
}

QImage CCDLabelMatrix::dragImageForCell(int index) const
{
    if (index < 0 || index >= shapeCount())
        return {};
    const QImage icon = CCDDesignElementFormat::createImageForDesignElementFormat(m_shapes.at(index), QSize(150, 150));
    QImage image(icon.width() + 2, icon.height() + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Source mode copies the icon's pixels with their alpha instead of blending them. The offset
    // of 1 leaves the transparent border free on each side.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(1, 1, icon);
    return image;
}

void CCDLabelMatrix::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    p.setFont(font);
    const QFontMetrics fm(font);
    for (int i = 0; i < shapeCount(); ++i) {
        const QRect r = cellRect(i / kColumns, i % kColumns);
        if (i == m_selected)
            p.fillRect(r, palette().color(QPalette::Highlight).lighter(170));
        p.drawImage(QPoint(r.x(), r.y()), m_icons.at(i));
        // The name is already cut by character count; this second cut goes by pixel width, so wide
        // letters stay within the cell too.
        const QString name = fm.elidedText(cellName(i), Qt::ElideRight, r.width());
        const int tw = fm.horizontalAdvance(name);
        // The text is centred, and its baseline sits one descent above the bottom edge so that
        // letters like "g" are not drawn below the cell.
        p.drawText(QPointF(r.x() + (r.width() - tw) / 2.0, r.bottom() - fm.descent()), name);
    }
}

void CCDLabelMatrix::mousePressEvent(QMouseEvent *event)
{
    m_pressed = cellAt(event->position().toPoint());
    m_pressPoint = event->position().toPoint();
    if (m_pressed >= 0) {
        if (const QCursor *c = CCEnvironmentServices::cursorFromType(9))
            setCursor(*c);
    }
}

void CCDLabelMatrix::mouseMoveEvent(QMouseEvent *event)
{
    // A press outside the shapes left -1 here, and small shakes of the hand stay below the
    // platform's drag distance.
    if (m_pressed < 0 || (event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    const int index = m_pressed;
    // Cleared before exec(), which runs its own event loop: the button release can go to the drag
    // instead of mouseReleaseEvent(), and a leftover index would start another drag on the next
    // move.
    m_pressed = -1;
    m_selected = index;
    update();
    // Qt deletes the QDrag after the drag, and the QDrag owns the mime data, so neither is deleted
    // here.
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeDataForCell(index));
    const QImage image = dragImageForCell(index);
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    drag->exec(Qt::CopyAction);
    if (const QCursor *c = CCEnvironmentServices::cursorFromType(8))
        setCursor(*c);
}

void CCDLabelMatrix::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = -1;
    if (const QCursor *c = CCEnvironmentServices::cursorFromType(8))
        setCursor(*c);
}

bool CCDLabelMatrix::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int i = cellAt(help->pos());
        // The tip gives the shape's identifier, not the possibly shortened name of the cell.
        if (i >= 0)
            QToolTip::showText(help->globalPos(), m_shapes.at(i).getID(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

CCDLabelTrashView::CCDLabelTrashView(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
}

int CCDLabelTrashView::validIndex(const QMimeData *data) const
{
    // isOurs() also rejects null data, so it has to come before hasFormat().
    if (!m_target || !FTLabelDrag::isOurs(data) || !data->hasFormat(FTLabelDrag::kContainerIndex))
        return -1;
    // At most nine digits keep the value at 999999999 or less, which fits an int. An empty text or
    // a minus sign does not match, so toInt() cannot fail or turn negative.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,9}$"));
    const QString text = QString::fromUtf8(data->data(FTLabelDrag::kContainerIndex));
    if (!decimal.match(text).hasMatch())
        return -1;
    const int index = text.toInt();
    // With 12 positions, 11 is the last index taken and 12 gives -1.
    return index < m_target->positionCount() ? index : -1;
}

void CCDLabelTrashView::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends the later move and drop events after an accepted enter, so entering has to pass the
    // same test as moving.
    dragMoveEvent(event);
}

void CCDLabelTrashView::dragMoveEvent(QDragMoveEvent *event)
{
    // This tests the drag's origin and format; the index itself is read at the drop.
    if (!FTLabelDrag::isOurs(event->mimeData()) || !event->mimeData()->hasFormat(FTLabelDrag::kContainerIndex)) {
        event->ignore();
        return;
    }
    const int cursorType = qobject_cast<CCDLabelMatrix *>(event->source()) ? 9 : 12;
    if (const QCursor *c = CCEnvironmentServices::cursorFromType(cursorType))
        setCursor(*c);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CCDLabelTrashView::dragLeaveEvent(QDragLeaveEvent *)
{
    if (const QCursor *c = CCEnvironmentServices::cursorFromType(13))
        setCursor(*c);
    update();
}

void CCDLabelTrashView::dropEvent(QDropEvent *event)
{
    const int index = validIndex(event->mimeData());
    if (index < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // An index of 0 or more also proves that m_target is set, since validIndex() returns -1
    // without one.
    if (m_target->isSinglePaper())
        m_target->removeDEFromPlainPaper(index);
    else
        m_target->removeDesignElementFromMap(index);
}
