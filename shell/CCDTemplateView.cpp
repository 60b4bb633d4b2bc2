/*
 * Lays template cells out in a grid, draws each one's preview and caption, and turns mouse and
 * keyboard input into a selection. A cell is known by its index in m_cells; row and column are
 * worked out from that index and m_columns, so a new column count moves the cells without touching
 * the list. Painting drives the loading: paintEvent calls previewOf, which renders a missing
 * preview and stores it, and previewRect and the arrow rectangles are null until that image is
 * there. Pictures that arrive later clear the stored image and ask for another paint.
 */
#include "shell/CCDTemplateView.h"

#include "foundation/CCPictureFileReader.h"
#include "shell/CCDTemplateCategories.h"
#include "shell/CCDTemplatePreview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>

#include <cmath>

namespace {

// The step from one cell's left edge to the next is 220 + 32 = 252, and from one row's top to the
// next 238 + 16 = 254.
constexpr int kColumnWidth = CCDTemplateView::kCellWidth + CCDTemplateView::kSpacingX;
constexpr int kRowHeight = CCDTemplateView::kCellHeight + CCDTemplateView::kSpacingY;
constexpr int kArrowWidth = 18, kArrowHeight = 14;
const QColor kSelectionColour = QColor::fromRgbF(0.976471f, 0.803922f, 0.235294f);

// The triangle lies inside `rect`, the rectangle the mouse code tests, so the area that takes a
// click is a little larger than the shape. The painter is left without a pen; what is drawn next
// must set its own.
void drawArrow(QPainter *painter, const QRect &rect, bool next, bool enabled)
{
    QPainterPath path;
    if (next) {
        path.moveTo(rect.left() + 3, rect.top() + 1);
        path.lineTo(rect.right() - 2, rect.center().y());
        path.lineTo(rect.left() + 3, rect.bottom() - 1);
    } else {
        path.moveTo(rect.right() - 3, rect.top() + 1);
        path.lineTo(rect.left() + 2, rect.center().y());
        path.lineTo(rect.right() - 3, rect.bottom() - 1);
    }
    path.closeSubpath();
    painter->setPen(Qt::NoPen);
    painter->setBrush(enabled ? QColor(255, 255, 255, 230) : QColor(120, 120, 120, 160));
    painter->drawPath(path);
}

} // namespace

CCDTemplateView::CCDTemplateView(QWidget *parent) : QWidget(parent)
{
    // Auto fill paints the palette's Window colour, so the black ground needs both this flag and
    // the palette below.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
    relayout();
}

void CCDTemplateView::changeTemplateCategory(const QList<QVariantMap> &entries, const QString &filter)
{
    // Clearing first drops the old selection, and its signal goes out while the grid is still
    // empty.
    clearMatrix();
    for (const QVariantMap &entry : CCDTemplateCategories::filtered(entries, filter)) {
        Cell cell;
        cell.templateRef = entry.value(QStringLiteral("Path")).toString();
        cell.templateName = CCDTemplateCategories::entryName(entry);
        cell.prefferedCategory = entry.value(QStringLiteral("Preffered Category")).toString();
        m_cells << cell;
    }
    relayout();
    update();
}

void CCDTemplateView::clearMatrix()
{
    // Remembered before the reset, so that the signal goes out only if a selection was lost, and
    // then last, when selectedCell already answers null.
    const bool hadSelection = m_selected >= 0;
    m_cells.clear();
    m_selected = -1;
    relayout();
    if (hadSelection)
        Q_EMIT selectionChanged();
}

int CCDTemplateView::numberOfRows() const
{
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, and an empty grid gives 0. The
    // division relies on m_columns never falling below 1.
    return (int(m_cells.size()) + m_columns - 1) / m_columns;
}

void CCDTemplateView::resizeWithOldSuperviewSize(int oldWidth, int newWidth)
{
    // A partly fitting column counts once more than this share of it is visible: over 84 of 252
    // pixels while growing, over 168 otherwise. At width 900 three columns fit and 900 - 32 - 756
    // = 112 pixels remain, so a growing view goes to four columns and a shrinking one to three.
    // The gap between the thresholds keeps small movements from switching the count back and
    // forth.
    const double k = oldWidth < newWidth ? 1.0 / 3.0 : 2.0 / 3.0;
    const int n = std::max(0, (newWidth - kSpacingX) / kColumnWidth);
    const int r = (newWidth - kSpacingX) - kColumnWidth * n;
    int m = (r > kColumnWidth * k || n == 0) ? n + 1 : n;
    if (oldWidth > newWidth)
        m = std::min(m, m_columns);
    else
        m = std::max(m, m_columns);
    if (m != m_columns) {
        m_columns = std::max(1, m);
        relayout();
        update();
    }
}

const CCDTemplateView::Cell *CCDTemplateView::selectedCell() const
{
    return cellAt(m_selected);
}

const CCDTemplateView::Cell *CCDTemplateView::cellAt(int index) const
{
    return index >= 0 && index < m_cells.size() ? &m_cells[index] : nullptr;
}

void CCDTemplateView::selectCell(int row, int column)
{
    // The column is checked here because a column past the end would otherwise name a cell of the
    // next row: row 0, column 3 of three columns is index 3. selectIndex turns down slots behind
    // the last cell.
    if (row < 0 || column < 0 || column >= m_columns)
        return;
    selectIndex(row * m_columns + column);
}

void CCDTemplateView::selectIndex(int index)
{
    // An index of -1 passes and clears the selection. Selecting the same cell again sends no
    // signal.
    if (index >= m_cells.size() || index < -1)
        return;
    if (index == m_selected)
        return;
    m_selected = index;
    update();
    Q_EMIT selectionChanged();
}

QRect CCDTemplateView::cellFrame(int index) const
{
    // With three columns, index 4 is row 1, column 1, so its frame starts at x = 32 + 252 = 284
    // and y = 16 + 254 = 270.
    return QRect(kSpacingX + (index % m_columns) * kColumnWidth, kSpacingY + (index / m_columns) * kRowHeight,
                 kCellWidth, kCellHeight);
}

QRect CCDTemplateView::previewRect(int index) const
{
    const Cell *cell = cellAt(index);
    if (!cell || cell->previews.value(cell->currentDesignElement).isNull())
        return QRect();
    const QSize size = cell->previews.value(cell->currentDesignElement).size();
    const QRect frame = cellFrame(index);
    // The preview fits into 210 x 207, which leaves a margin at the sides and room for the caption
    // below. The tighter side sets the scale: a 400 x 300 image gets 210 / 400 = 0.525 and becomes
    // 210 x 157. It is centred across and stands on the bottom of the area, so captions line up
    // along a row.
    const int A = kCellWidth - 10, B = kCellHeight - 18 - 13;
    const double s = double(size.width()) / size.height() > double(A) / B ? double(A) / size.width()
                                                                            : double(B) / size.height();
    const int fw = int(size.width() * s), fh = int(size.height() * s);
    return QRect(frame.x() + 5 + (A - fw) / 2, frame.y() + (B - fh), fw, fh);
}

QRect CCDTemplateView::designElementButtonRect(int index, int type) const
{
    const QRect preview = previewRect(index);
    if (preview.isNull() || (type != 0 && type != 1))
        return QRect();
    // The arrows lie over the preview near its lower edge, their centres 15 pixels left and right
    // of its middle, and move with the preview's size.
    const int top = preview.bottom() - 10 - kArrowHeight;
    const int x = preview.center().x() - kArrowWidth / 2 + (type == 1 ? 15 : -15);
    return QRect(x, top, kArrowWidth, kArrowHeight);
}

QImage CCDTemplateView::previewOf(int index)
{
    if (index < 0 || index >= m_cells.size())
        return QImage();
    Cell &cell = m_cells[index];
    // A null image means not rendered yet, and value() also gives one for an index past the end of
    // the list. A render that fails stores nothing, so the next paint tries again.
    if (cell.previews.value(cell.currentDesignElement).isNull() && !cell.templateRef.isEmpty()) {
        // A template's photographs are read away from the window's thread: the preview shows
        // their places meanwhile and is made again once they have been read.
        if (!m_pictureReader) {
            m_pictureReader = new CCPictureFileReader(this);
            connect(m_pictureReader, &CCPictureFileReader::picturesArrived, this, [this] {
                for (Cell &waiting : m_cells)
                    if (waiting.waiting) {
                        waiting.waiting = false;
                        if (waiting.currentDesignElement < waiting.previews.size())
                            waiting.previews[waiting.currentDesignElement] = QImage();
                    }
                update();
            });
        }
        // A preview still waiting keeps the template as read, whose pictures take what arrives.
        int count = 0;
        const QImage image = CCDTemplatePreview::documentPreview(
            cell.templateRef, cell.currentDesignElement, &count,
            [reader = m_pictureReader](const QString &ref, CDDImageRef *picture) { return reader->picture(ref, picture); },
            &cell.waiting, &cell.reading);
        cell.countDesignElement = count;
        if (!image.isNull()) {
            // Padding with null images keeps the list position equal to the design element's
            // number.
            while (cell.previews.size() <= cell.currentDesignElement)
                cell.previews << QImage();
            cell.previews[cell.currentDesignElement] = image;
        }
    }
    return cell.previews.value(cell.currentDesignElement);
}

void CCDTemplateView::relayout()
{
    const int rows = std::max(1, numberOfRows());
    const QSize size(kSpacingX + m_columns * kColumnWidth, kSpacingY + rows * kRowHeight);
    setMinimumSize(size);
    updateGeometry();
}

QSize CCDTemplateView::sizeHint() const
{
    return minimumSize();
}

int CCDTemplateView::indexAt(const QPoint &point) const
{
    for (int i = 0; i < m_cells.size(); ++i)
        if (cellFrame(i).contains(point))
            return i;
    return -1;
}

void CCDTemplateView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_cells.size(); ++i) {
        const QRect frame = cellFrame(i);
        // Cells outside the area to repaint are skipped, which is what keeps their templates from
        // being read before they come into view.
        if (!frame.intersects(event->rect()))
            continue;
        // This must come before previewRect, whose size is taken from the stored image.
        const QImage image = previewOf(i);
        if (image.isNull())
            continue;
        const Cell &cell = m_cells[i];
        const QRect preview = previewRect(i);
        painter.drawImage(preview, image);

        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QString caption = painter.fontMetrics().elidedText(cell.templateName, Qt::ElideRight, kCellWidth - 10);
        painter.drawText(QRect(frame.x() + 5, preview.bottom() + 5, kCellWidth - 10, 18), Qt::AlignHCenter | Qt::AlignTop,
                         caption);

        if (i == m_selected) {
            const QRectF ring = QRectF(preview).adjusted(-3.5, -3.5, 3.5, 3.5);
            const double radius = 0.02 * std::min(ring.width(), ring.height()) / 2;
            painter.setPen(QPen(kSelectionColour, 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(ring, radius, radius);
            if (cell.isMultiDesignElements()) {
                drawArrow(&painter, designElementButtonRect(i, 1), true, cell.canChangeDesignElement(true));
                drawArrow(&painter, designElementButtonRect(i, 0), false, cell.canChangeDesignElement(false));
            }
        }
    }
}

void CCDTemplateView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const int index = indexAt(point);
    if (index < 0)
        return;
    // Arrows are drawn on the selected cell alone, so the first press on another cell only selects
    // it. A press on an arrow that cannot step further is used up without effect.
    if (index == m_selected) {
        Cell &cell = m_cells[index];
        for (int type : {1, 0}) {
            if (cell.isMultiDesignElements() && designElementButtonRect(index, type).contains(point)) {
                if (cell.canChangeDesignElement(type == 1)) {
                    cell.currentDesignElement += type == 1 ? 1 : -1;
                    update();
                    Q_EMIT designElementChanged(index);
                }
                return;
            }
        }
        return;
    }
    selectIndex(index);
    QSettings settings;
    // The pair has the form selectCell takes: index 7 in three columns is stored as row 2, column
    // 1.
    settings.setValue(QStringLiteral("CurrentDesignRow"), index / m_columns);
    settings.setValue(QStringLiteral("CurrentDesignColumn"), index % m_columns);
}

void CCDTemplateView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const int index = indexAt(point);
    if (index < 0)
        return;
    // A double click on a design element's arrow is two steps through the design elements, not
    // a choice of the template.
    if (index == m_selected && m_cells[index].isMultiDesignElements())
        for (int type : {1, 0})
            if (designElementButtonRect(index, type).contains(point)) {
                mousePressEvent(event);
                return;
            }
    selectIndex(index);
    Q_EMIT templateActivated();
}

void CCDTemplateView::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -m_columns; break;
    case Qt::Key_Down: step = m_columns; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_selected >= 0)
            Q_EMIT templateActivated();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Without a selection an arrow key picks the first cell. Steps that leave the list are
    // dropped: with 7 cells in three columns, Down from index 5 would reach 8 and does nothing.
    // Left from the start of a row goes to the end of the row above.
    const int next = m_selected < 0 ? 0 : m_selected + step;
    if (next >= 0 && next < m_cells.size())
        selectIndex(next);
}
