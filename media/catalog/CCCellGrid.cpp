#include "media/catalog/CCCellGrid.h"

#include "media/catalog/CCCatalogScroller.h"
#include "media/catalog/CCPictCell.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

CCCellGrid::CCCellGrid(bool liveViewportResize, QWidget *parent)
    : QWidget(parent), m_liveViewportResize(liveViewportResize)
{
}

void CCCellGrid::attachToScrollArea(QScrollArea *area)
{
    m_scrollArea = area;
    if (!area)
        return;
    area->setWidget(this);
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller = new CCCatalogScroller(area);
    area->setVerticalScrollBar(m_scroller);
    m_scroller->setDelegate([this](CCCatalogScroller *) { scrollerKnobReleased(); });
    area->viewport()->installEventFilter(this);
    fitMatrixWithSize(area->viewport()->size(), QSizeF(0, 0), false);
}

bool CCCellGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize) {
        auto *resize = static_cast<QResizeEvent *>(event);
        fitMatrixWithSize(resize->size(), resize->oldSize().isValid() ? QSizeF(resize->oldSize()) : QSizeF(0, 0),
                          m_liveViewportResize);
    }
    return QWidget::eventFilter(watched, event);
}

int CCCellGrid::columnsForWidth(double newWidth, double oldWidth, bool liveResize, int currentColumns)
{
    const double f = oldWidth >= newWidth ? 0.4 : 0.5;
    int columns = int(newWidth / kColumn);
    const double leftover = newWidth - columns * kColumn;
    if (leftover > f * kColumn || columns == 0)
        ++columns;
    if (liveResize)
        columns = newWidth > oldWidth ? std::max(columns, currentColumns) : std::min(columns, currentColumns);
    // The column added for the leftover (or kept by a live resize) is taken only when it fits
    // whole: n columns end at n x 77 - 3 + 2.5 points, and a narrower view would cut the last
    // one off (the grid never scrolls sideways).
    const int fitting = int(std::floor((newWidth + kSpacing - kShift) / kColumn));
    return std::max(1, std::min(columns, fitting));
}

int CCCellGrid::rows() const
{
    return m_columns > 0 ? (gridCellCount() + m_columns - 1) / m_columns : 0;
}

QRectF CCCellGrid::cellFrame(int index) const
{
    const int row = index / m_columns, column = index % m_columns;
    return QRectF(column * kColumn + kShift, row * kRow + kShift, kCellWidth, kCellHeight);
}

int CCCellGrid::cellIndexAt(const QPointF &point) const
{
    const QPointF p = point - QPointF(kShift, kShift);
    if (p.x() < 0 || p.y() < 0)
        return -1;
    const int column = int(p.x() / kColumn), row = int(p.y() / kRow);
    if (column >= m_columns || p.x() - column * kColumn > kCellWidth || p.y() - row * kRow > kCellHeight)
        return -1;
    const int index = row * m_columns + column;
    return index < gridCellCount() ? index : -1;
}

void CCCellGrid::selectCell(int index)
{
    m_selected = index >= 0 && index < gridCellCount() ? index : -1;
    update();
}

void CCCellGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    const int count = gridCellCount();
    const int firstRow = std::max(0, int((exposed.top() - kShift) / kRow));
    const int lastRow = std::min(rows() - 1, int((exposed.bottom() - kShift) / kRow));
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < m_columns; ++column) {
            const int index = row * m_columns + column;
            if (index < count)
                drawCell(painter, index);
        }
}

namespace {

const QColor kTileColor(238, 238, 238), kSelectedTileColor(180, 200, 235), kTileEdgeColor(205, 205, 205);

void paintTile(QPainter &painter, const QRectF &tile, bool selected)
{
    QPainterPath path;
    path.addRoundedRect(tile, 5, 5);
    painter.fillPath(path, selected ? kSelectedTileColor : kTileColor);
    painter.setPen(kTileEdgeColor);
    painter.drawPath(path);
}

// A tile drawn once for each state and screen resolution: every tile of a grid is the same rounded
// rectangle, which costs its path filled and stroked with antialiasing each time it is drawn. The
// picture reaches a pixel past the tile on each side, where the edge's antialiasing falls.
const QImage &tileImage(const QSizeF &size, bool selected, int scale)
{
    struct Drawn
    {
        QImage image;
        QSizeF size;
        int scale = 0;
    };
    static Drawn drawn[2];
    Drawn &d = drawn[selected ? 1 : 0];
    if (d.scale != scale || d.size != size) {
        d.image = QImage(int(std::ceil(size.width())) * scale + 2 * scale, int(std::ceil(size.height())) * scale + 2 * scale,
                         QImage::Format_ARGB32_Premultiplied);
        d.image.setDevicePixelRatio(scale);
        d.image.fill(Qt::transparent);
        QPainter painter(&d.image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintTile(painter, QRectF(QPointF(1, 1), size), selected);
        d.size = size;
        d.scale = scale;
    }
    return d.image;
}

} // namespace

void CCCellGrid::drawTile(QPainter &painter, int index) const
{
    const QRectF tile = cellFrame(index).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool selected = index == m_selected || index == m_pressed;
    // The picture drawn ahead is copied where the tile's corner falls on a whole device pixel at a
    // whole scale (always, at the grid's own positions, on screens of scale 1 or 2); elsewhere the
    // tile is drawn.
    const QTransform &device = painter.deviceTransform();
    const QPointF corner = device.map(tile.topLeft() - QPointF(1, 1));
    const double scale = device.m11();
    if (device.type() <= QTransform::TxScale && scale == device.m22() && scale >= 1 && scale <= 4
        && scale == std::round(scale) && corner.x() == std::round(corner.x()) && corner.y() == std::round(corner.y())
        && painter.testRenderHint(QPainter::Antialiasing)) {
        painter.drawImage(tile.topLeft() - QPointF(1, 1), tileImage(tile.size(), selected, int(scale)));
        return;
    }
    painter.save();
    paintTile(painter, tile, selected);
    painter.restore();
}

void CCCellGrid::drawPicture(QPainter &painter, const QRectF &area, const QImage &picture, bool shrinkOnly)
{
    QSizeF size = picture.size();
    if (!shrinkOnly || size.width() > area.width() || size.height() > area.height())
        size = CCPictCell::imageRectForImage(size, area).size();
    painter.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
}

void CCCellGrid::drawCaption(QPainter &painter, const QRectF &frame, const QString &hint)
{
    if (hint.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const QRectF line = CCPictCell::captionRect(frame);
    painter.setPen(QColor(40, 40, 40));
    // Laid out once: the layout that measures a caption draws it where it fits, centred (measuring
    // it apart and drawing it as text would lay it out twice).
    QTextLayout layout(hint, painter.font(), painter.device());
    // Its shaped glyphs are kept to be drawn (without, drawing shapes the line again).
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine text = layout.createLine();
    text.setLineWidth(std::numeric_limits<int>::max() / 256);
    layout.endLayout();
    const double width = text.horizontalAdvance();
    if (width < line.width()) {
        painter.save();
        painter.setClipRect(line, Qt::IntersectClip);
        text.draw(&painter, QPointF(line.x() + (line.width() - width) / 2,
                                    line.y() + (line.height() - (text.ascent() + text.descent())) / 2));
        painter.restore();
        return;
    }
    const QRectF shortened = line.adjusted(3, 0, 0, 0);
    painter.drawText(shortened, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(hint, Qt::ElideRight, shortened.width()));
}

void CCCellGrid::execDrag(QMimeData *data, const QImage &shown)
{
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (!shown.isNull()) {
        QImage faded(shown.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.5);
        p.drawImage(0, 0, shown);
        p.end();
        drag->setPixmap(QPixmap::fromImage(faded));
        drag->setHotSpot(QPoint(faded.width() / 2, faded.height() / 2));
    }
    drag->exec(Qt::CopyAction);
}

void CCCellGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = cellIndexAt(event->position());
    m_pressPoint = event->position();
    update();
}

void CCCellGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    const int index = m_pressed;
    m_pressed = -1;
    update();
    startDrag(index);
}
