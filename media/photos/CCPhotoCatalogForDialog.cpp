/*
 * Draws a scrolling grid of thumbnails in one widget and keeps the selection made in it by mouse
 * and keyboard. setEntries fills the grid and sizeToCells makes the widget as large as its rows
 * need; a resize of the scroll area's viewport, seen through the event filter, refits the columns.
 * cellFrame and cellIndexAt turn an index into a place and back, and painting, clicks and the
 * rubber band rest on them and on m_columns. The selection is held as cell indexes, so it lasts no
 * longer than the entries it was made on. Thumbnails are requested while painting, and their
 * arrival brings a repaint.
 */
#include "media/photos/CCPhotoCatalogForDialog.h"

#include "media/photos/CCPhotoThumbnails.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBackground = QColor::fromRgbF(0.85f, 0.85f, 0.85f);
const QColor kRing(245, 204, 67);

} // namespace

CCPhotoCatalogForDialog::CCPhotoCatalogForDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photoCatalog"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    // The slot takes no account of which file arrived and marks the whole grid; paintEvent still
    // draws just the rows exposed.
    connect(CCPhotoThumbnails::shared(), &CCPhotoThumbnails::loaded, this, [this] { update(); });
    sizeToCells();
}

// sizeToCells sets the widget's size, so the area's own resizing is turned off. The area takes
// ownership of the grid. The column count stays as it is here and is refitted when the viewport is
// next resized.
void CCPhotoCatalogForDialog::attachToScrollArea(QScrollArea *area)
{
    m_scrollArea = area;
    area->setWidget(this);
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->installEventFilter(this);
    m_viewportWidth = area->viewport()->width();
    sizeToCells();
}

bool CCPhotoCatalogForDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // Qt reports an old width of -1 for a first resize; taken as 0, it counts as growth.
        resizeWithOldSuperviewSize(resize->size().width(), resize->oldSize().width() < 0 ? 0 : resize->oldSize().width());
    }
    return QWidget::eventFilter(watched, event);
}

// A leftover strip can earn one more column, and the current count keeps growth from removing
// columns and shrinking from adding them. Growing from 650 to 680 with 3 columns: 648 usable gives
// q = 3 and rest = 150, above 55.3, so n = 4, and whole = 664 / 166 = 4 lets it stand. Growing to
// 600, the rest of 70 also asks for 4, but whole = 3 holds it back.
int CCPhotoCatalogForDialog::columnsForWidth(double width, double oldWidth, int currentColumns)
{
    const double usable = width - kLeftMargin;
    const int q = usable > 0 ? int(std::floor(usable / kColumnPitch)) : 0;
    const double rest = usable - kColumnPitch * q;
    const double f = oldWidth >= width ? 2.0 / 3.0 : 1.0 / 3.0;
    int n = (rest > f * kColumnPitch || q == 0) ? q + 1 : q;
    if (oldWidth <= width)
        n = std::max(n, currentColumns);
    else
        n = std::min(n, currentColumns);
    // The grid does not scroll sideways: never more columns than the width shows whole (the
    // margin, the cells and the spacing between them), so the last column is never cut off.
    const int whole = int(std::floor((width - kLeftMargin + kSpacingX) / kColumnPitch));
    n = std::min(n, whole);
    // rows, cellFrame and the rubber band divide by the count, so a width below one cell still
    // gives 1.
    return std::max(1, n);
}

void CCPhotoCatalogForDialog::resizeWithOldSuperviewSize(double width, double oldWidth)
{
    m_viewportWidth = width;
    const int n = columnsForWidth(width, oldWidth, m_columns);
    if (n != m_columns) {
        m_columns = n;
        update();
    }
    // Needed even when the columns stay, since a change of the viewport's height alone also
    // arrives here.
    sizeToCells();
}

int CCPhotoCatalogForDialog::rows() const
{
    // Rounds up: 20 pictures in 3 columns make 22 / 3 = 7 rows, and an empty grid makes 0.
    return int((m_entries.size() + m_columns - 1) / m_columns);
}

void CCPhotoCatalogForDialog::sizeToCells()
{
    const int r = rows();
    const double cellsWidth = m_columns * kCellWidth + (m_columns - 1) * kSpacingX;
    const double cellsHeight = r > 0 ? r * kCellHeight + (r - 1) * kSpacingY : 0;
    const double viewportHeight = m_scrollArea ? m_scrollArea->viewport()->height() : 0;
    // The width follows the enclosing view (the columns are fitted to it), so no sideways
    // scrolling; the cells' own width when they need more.
    const double width = std::max(m_viewportWidth, cellsWidth + kLeftMargin);
    double height = std::max(cellsHeight, viewportHeight);
    // Seven rows take 7 * 168 + 6 * 8 = 1224; in a viewport 500 high the widget becomes 1240,
    // which is where the frame of the last row ends.
    if (cellsHeight > viewportHeight)
        height += kTopMargin;
    resize(int(std::ceil(width)), int(std::ceil(height)));
}

void CCPhotoCatalogForDialog::setEntries(QVector<CCPhotoGridEntry> entries)
{
    // Old indexes mean nothing in the new list, so selection, anchor and band go with it; the
    // signal is sent even if nothing was selected.
    m_entries = std::move(entries);
    m_selection.clear();
    m_anchor = -1;
    m_rubberBand = false;
    m_start = m_current = QPointF();
    sizeToCells();
    update();
    Q_EMIT selectionChanged();
}

QRectF CCPhotoCatalogForDialog::cellFrame(int index) const
{
    // Index 4 in 3 columns is row 1, column 1, so its frame starts at 32 + 166 = 198 across and 16
    // + 176 = 192 down.
    const int row = index / m_columns, column = index % m_columns;
    return QRectF(kLeftMargin + column * kColumnPitch, kTopMargin + row * (kCellHeight + kSpacingY), kCellWidth,
                  kCellHeight);
}

int CCPhotoCatalogForDialog::cellIndexAt(const QPointF &point) const
{
    const double x = point.x() - kLeftMargin, y = point.y() - kTopMargin;
    // int() cuts toward zero, so without this test a point at -0.5, still in the margin, would
    // fall into column or row 0.
    if (x < 0 || y < 0)
        return -1;
    const int column = int(x / kColumnPitch), row = int(y / (kCellHeight + kSpacingY));
    // The spacing belongs to no cell: x = 190 lies 158 past the margin, beyond the 150 of column
    // 0, and gives -1.
    if (column >= m_columns || x - column * kColumnPitch > kCellWidth || y - row * (kCellHeight + kSpacingY) > kCellHeight)
        return -1;
    const int index = row * m_columns + column;
    return index < m_entries.size() ? index : -1;
}

QVector<int> CCPhotoCatalogForDialog::selectedIndexes() const
{
    // A QSet keeps no order, and callers take first() as the topmost selected cell.
    QVector<int> list(m_selection.begin(), m_selection.end());
    std::sort(list.begin(), list.end());
    return list;
}

void CCPhotoCatalogForDialog::selectAll()
{
    m_selection.clear();
    for (int i = 0; i < m_entries.size(); ++i)
        m_selection.insert(i);
    update();
    Q_EMIT selectionChanged();
}

void CCPhotoCatalogForDialog::deselectAllCells()
{
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    update();
    Q_EMIT selectionChanged();
}

void CCPhotoCatalogForDialog::selectCell(int index, bool extend)
{
    // An index outside the grid adds nothing, yet without `extend` the old selection is still
    // cleared.
    if (!extend)
        m_selection.clear();
    if (index >= 0 && index < m_entries.size()) {
        m_selection.insert(index);
        m_anchor = index;
    }
    update();
    Q_EMIT selectionChanged();
}

bool CCPhotoCatalogForDialog::showsThumbnail(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return false;
    // Makes no request of its own; that is left to drawCell, so a cell not yet scrolled into view
    // may answer false.
    return !CCPhotoThumbnails::shared()->thumbnail(m_entries.at(index).thumbPath).isNull();
}

void CCPhotoCatalogForDialog::scrollCellToVisible(int index)
{
    if (m_scrollArea && index >= 0 && index < m_entries.size()) {
        const QRect frame = cellFrame(index).toAlignedRect();
        // ensureVisible takes a point and margins around it; half the frame plus 8 brings in the
        // whole cell with a little space.
        m_scrollArea->ensureVisible(frame.center().x(), frame.center().y(), frame.width() / 2 + 8, frame.height() / 2 + 8);
    }
}

QRectF CCPhotoCatalogForDialog::getSelectionBoxRect() const
{
    if (!m_rubberBand)
        return QRectF();
    // The corners are sorted, so a drag up or to the left gives a positive size too.
    return QRectF(QPointF(std::min(m_start.x(), m_current.x()), std::min(m_start.y(), m_current.y())),
                  QSizeF(std::abs(m_current.x() - m_start.x()), std::abs(m_current.y() - m_start.y())));
}

QRectF CCPhotoCatalogForDialog::pictureRect(const QRectF &frame, const QSizeF &imageSize)
{
    const double areaWidth = frame.width() - 10, areaHeight = frame.height() - 28;
    const double x0 = std::ceil(frame.x() + 5), y0 = frame.y() + 5;
    if (imageSize.isEmpty() || areaWidth <= 0 || areaHeight <= 0)
        return QRectF();
    const double w = imageSize.width(), h = imageSize.height();
    // The tighter side sets the scale. A 280 x 140 picture in a 150 x 168 frame has an area of 140
    // x 140; its ratio 2 exceeds 1, so s = 0.5 and it is drawn 140 x 70, 5 in and 5 + 35 = 40
    // down.
    const double s = w / h > areaWidth / areaHeight ? areaWidth / w : areaHeight / h;
    const double pw = std::floor(w * s), ph = std::floor(h * s);
    return QRectF(x0 + (areaWidth - pw) / 2, y0 + (areaHeight - ph) / 2, pw, ph);
}

void CCPhotoCatalogForDialog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), kBackground);
    if (m_entries.isEmpty())
        return;
    const double pitchY = kCellHeight + kSpacingY;
    // An exposed strip that starts at 400 begins with row int(384 / 176) = 2.
    const int firstRow = std::max(0, int((event->rect().top() - kTopMargin) / pitchY));
    const int lastRow = std::min(rows() - 1, int((event->rect().bottom() - kTopMargin) / pitchY));
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < m_columns; ++column) {
            const int index = row * m_columns + column;
            if (index < m_entries.size())
                drawCell(painter, index);
        }
    const QRectF box = getSelectionBoxRect();
    if (!box.isEmpty()) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.2f);
        painter.fillRect(box, fill);
        painter.setPen(QPen(Qt::white, 0));
        painter.drawRect(box);
    }
}

void CCPhotoCatalogForDialog::drawCell(QPainter &painter, int index)
{
    const CCPhotoGridEntry &entry = m_entries.at(index);
    const QRectF frame = cellFrame(index);
    const QImage thumbnail = CCPhotoThumbnails::shared()->thumbnail(entry.thumbPath);
    // Until the thumbnail is there the cell stays blank, without caption or ring, although it can
    // already be selected.
    if (thumbnail.isNull()) {
        // Asked for here, read on the pool; the cell draws when it arrives.
        CCPhotoThumbnails::shared()->request(entry.thumbPath, frame.size().toSize());
        return;
    }
    const QRectF picture = pictureRect(frame, thumbnail.size());
    // A soft dark border around the picture.
    painter.save();
    painter.setPen(Qt::NoPen);
    // Drawn from the outside in, with alpha 14 at a spread of 5 and 70 at 1; the layers overlap,
    // so the shade deepens toward the picture.
    for (int i = 5; i >= 1; --i) {
        painter.setBrush(QColor(26, 26, 26, 14 * (6 - i)));
        painter.drawRoundedRect(picture.adjusted(-i, -i, i, i), i, i);
    }
    painter.restore();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, thumbnail);

    if (!entry.caption.isEmpty()) {
        QFont font = painter.font();
        font.setPointSizeF(12);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const double areaWidth = frame.width() - 10, x0 = std::ceil(frame.x() + 5);
        const double textWidth = metrics.horizontalAdvance(entry.caption);
        // A caption that fits the 140 points is centred in the frame; a longer one starts 3 points
        // into that area and is elided to the 137 left.
        const double x = areaWidth > textWidth ? frame.x() + (frame.width() - textWidth) / 2 : x0 + 3;
        const QRectF captionRect(x, picture.bottom() + 5, areaWidth - (x - x0), 18);
        painter.setPen(Qt::black);
        painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignTop,
                         metrics.elidedText(entry.caption, Qt::ElideRight, captionRect.width()));
    }
    if (m_selection.contains(index)) {
        const QRectF ring = picture.adjusted(-3, -3, 3, 3);
        const double radius = 0.1 * std::min(ring.width(), ring.height()) / 2;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kRing, 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, radius, radius);
        painter.restore();
    }
}

void CCPhotoCatalogForDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // The selection waits for the release, since the press may still become a rubber band.
    m_pressed = true;
    m_rubberBand = false;
    m_pressPoint = event->position();
}

void CCPhotoCatalogForDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    if (!m_rubberBand) {
        if ((event->position() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
            return;
        // The band starts where the button went down, not where the drag distance was passed, so
        // the pressed cell is one of its ends.
        m_rubberBand = true;
        m_start = m_pressPoint;
    }
    updateRubberBand(event->position());
}

void CCPhotoCatalogForDialog::updateRubberBand(const QPointF &current)
{
    m_current = current;
    const int s = cellIndexAt(m_start), e = cellIndexAt(m_current);
    // While either end lies in a gap or past the last picture, the selection made before stands.
    // In 4 columns a band from cell 1 to cell 6 spans rows 0 to 1 and columns 1 to 2, so it
    // selects 1, 2, 5 and 6.
    if (s >= 0 && e >= 0) {
        // The rectangle of cells between the two ends.
        const int r0 = std::min(s / m_columns, e / m_columns), r1 = std::max(s / m_columns, e / m_columns);
        const int c0 = std::min(s % m_columns, e % m_columns), c1 = std::max(s % m_columns, e % m_columns);
        m_selection.clear();
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (r * m_columns + c < m_entries.size())
                    m_selection.insert(r * m_columns + c);
        // A later Shift-click extends from the cell the band started on.
        m_anchor = s;
        Q_EMIT selectionChanged();
    }
    update();
    if (m_scrollArea)
        m_scrollArea->ensureVisible(int(current.x()), int(current.y()), 0, 20);
}

void CCPhotoCatalogForDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    // The band has selected its cells while moving, so the release just takes the box away.
    if (m_rubberBand) {
        m_rubberBand = false;
        m_start = m_current = QPointF();
        update();
        return;
    }
    const int index = cellIndexAt(event->position());
    if (index < 0) {
        deselectAllCells();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        if (!m_selection.remove(index))
            m_selection.insert(index);
        m_anchor = index;
    } else if ((event->modifiers() & Qt::ShiftModifier) && m_anchor >= 0) {
        // The anchor is not moved, so repeated Shift-clicks measure from the same cell: with
        // anchor 2, a click on 5 selects 2 to 5 and then one on 0 selects 0 to 2.
        m_selection.clear();
        for (int i = std::min(m_anchor, index); i <= std::max(m_anchor, index); ++i)
            m_selection.insert(i);
    } else {
        m_selection = {index};
        m_anchor = index;
    }
    update();
    Q_EMIT selectionChanged();
}

void CCPhotoCatalogForDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // The base class ignores the key, so it goes on to the parents, where the scroll area can act
    // on the arrow keys.
    QWidget::keyPressEvent(event);
}
