/*
 * Shows a photo library's pictures as a scrolling grid of captioned tiles that can be clicked or
 * dragged out. A subclass's changeAlbum turns an album into keys, loadPicturesWithKeys has its
 * cellForKey make the cells, and its pathOfCell later finds the full picture for a click or drag.
 * Cells are addressed by their position in m_cells, which together with m_columns decides frames,
 * hit tests and the rows painted. Thumbnails come from a shared store that loads them in the
 * background, so painting asks for a missing one and goes on. A press stays in m_pressed until it
 * becomes a click or a drag.
 */
#include "media/CCLibraryCatalog.h"

#include "mainwindow/CCContentMakers.h"
#include "media/CCCatalogScroller.h"
#include "media/CCPictCatalog.h"
#include "media/CCPictCell.h"
#include "media/CCPhotoThumbnails.h"
#include "media/library/CCAperture.h"
#include "media/library/CCLibraryAlbum.h"
#include "media/library/CCiPhoto.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {

const QString kMoviePrefix = QStringLiteral("QT_MOVIE_FILE");
const QString kMovie = QStringLiteral("Movie");
// The pitch from one cell's left edge to the next, gap included; layout, hit testing and painting
// must share it to agree.
constexpr double kColumn = CCLibraryCatalog::kCellWidth + CCLibraryCatalog::kSpacing;
constexpr double kRow = CCLibraryCatalog::kCellHeight + CCLibraryCatalog::kSpacing;
// The largest side of the picture a drag carries.
constexpr int kDragSide = 4096;

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

CCLibraryCatalog::CCLibraryCatalog(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    connect(CCPhotoThumbnails::shared(), &CCPhotoThumbnails::loaded, this, [this] { update(); });
    sizeToCells();
}

CCLibraryCatalog::~CCLibraryCatalog() = default;

void CCLibraryCatalog::attachToScrollArea(QScrollArea *area)
{
    m_scrollArea = area;
    if (!area)
        return;
    // The scroll area takes ownership of the grid here. It must not resize the grid itself,
    // because sizeToCells sets the size from the cell count.
    area->setWidget(this);
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller = new CCCatalogScroller(area);
    area->setVerticalScrollBar(m_scroller);
    m_scroller->setDelegate([this](CCCatalogScroller *) { update(); });
    area->viewport()->installEventFilter(this);
    // There is no earlier size yet, so the old size is passed as zero and the call does not count
    // as a live resize.
    fitMatrixWithSize(area->viewport()->size(), QSizeF(0, 0), false);
}

bool CCLibraryCatalog::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize) {
        auto *resize = static_cast<QResizeEvent *>(event);
        // A first resize event carries an invalid old size, which is passed on as zero. The event
        // then continues to the base class, so the viewport still gets it.
        fitMatrixWithSize(resize->size(), resize->oldSize().isValid() ? QSizeF(resize->oldSize()) : QSizeF(0, 0), true);
    }
    return QWidget::eventFilter(watched, event);
}

double CCLibraryCatalog::fitMatrixWithSize(const QSizeF &newSize, const QSizeF &oldSize, bool liveResize)
{
    const int columns = CCPictCatalog::columnsForWidth(newSize.width(), oldSize.width(), liveResize, m_columns);
    if (columns != m_columns) {
        m_columns = columns;
        update();
    }
    // Needed even when the column count stays the same, since the grid's size also depends on the
    // viewport's.
    sizeToCells();
    return newSize.width();
}

int CCLibraryCatalog::rows() const
{
    // Rounds up, so a partly filled last row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3
    // rows, and no cells give 0. m_columns must be at least 1.
    return int((m_cells.size() + m_columns - 1) / m_columns);
}

void CCLibraryCatalog::sizeToCells()
{
    // The last column has no gap after it, so one spacing comes off; the height below does the
    // same for the last row.
    const int cellsWidth = int(std::ceil(m_columns * kColumn - kSpacing + kShift));
    const int width = m_scrollArea ? std::max(m_scrollArea->viewport()->width(), cellsWidth) : cellsWidth;
    const int r = rows();
    const int height = r > 0 ? int(std::ceil(r * kRow - kSpacing + kShift)) : 0;
    // Fills at least the viewport, so the white background also covers the space beside and below
    // a few cells.
    resize(width, std::max(height, m_scrollArea ? m_scrollArea->viewport()->height() : 0));
}

void CCLibraryCatalog::loadPicturesWithKeys(const QVariantList &keys)
{
    QVector<CCLibraryCell> cells;
    cells.reserve(keys.size());
    for (const QVariant &key : keys) {
        CCLibraryCell cell;
        // A key that yields no cell is dropped, so a cell's index can differ from its key's
        // position in the list.
        if (cellForKey(key, cell))
            cells << cell;
    }
    m_cells = std::move(cells);
    // Both are indexes into the replaced list and would point at other pictures now.
    m_selected = m_pressed = -1;
    sizeToCells();
    update();
}

void CCLibraryCatalog::clearMatrix()
{
    loadPicturesWithKeys({});
}

QRectF CCLibraryCatalog::cellFrame(int index) const
{
    // Cells run row by row: with 3 columns, index 7 is row 2, column 1.
    const int row = index / m_columns, column = index % m_columns;
    return QRectF(column * kColumn + kShift, row * kRow + kShift, kCellWidth, kCellHeight);
}

int CCLibraryCatalog::cellIndexAt(const QPointF &point) const
{
    const QPointF p = point - QPointF(kShift, kShift);
    // Tested before the division, because int() cuts towards zero and a point just left of or
    // above the grid would count as column or row 0.
    if (p.x() < 0 || p.y() < 0)
        return -1;
    const int column = int(p.x() / kColumn), row = int(p.y() / kRow);
    // The remainder past the cell's own width or height lies in the gap between cells, which
    // belongs to none.
    if (column >= m_columns || p.x() - column * kColumn > kCellWidth || p.y() - row * kRow > kCellHeight)
        return -1;
    const int index = row * m_columns + column;
    // The empty places after the last cell of a partly filled row have an index beyond the list.
    return index < m_cells.size() ? index : -1;
}

void CCLibraryCatalog::selectCell(int index)
{
    m_selected = index >= 0 && index < m_cells.size() ? index : -1;
    update();
}

void CCLibraryCatalog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    // Paints just the rows that the exposed area touches. With no cells the last row is -1 and the
    // loop does not run.
    const int firstRow = std::max(0, int((exposed.top() - kShift) / kRow));
    const int lastRow = std::min(rows() - 1, int((exposed.bottom() - kShift) / kRow));
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < m_columns; ++column) {
            const int index = row * m_columns + column;
            if (index < m_cells.size())
                drawCell(painter, index);
        }
}

void CCLibraryCatalog::drawCell(QPainter &painter, int index)
{
    const CCLibraryCell &cell = m_cells.at(index);
    const QRectF frame = cellFrame(index);
    QPainterPath tile;
    // Half a pixel in on each side puts the one-pixel outline on pixel centres, so it stays sharp
    // with antialiasing.
    tile.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    const bool selected = index == m_selected || index == m_pressed;
    painter.fillPath(tile, selected ? QColor(180, 200, 235) : QColor(238, 238, 238));
    painter.setPen(QColor(205, 205, 205));
    painter.drawPath(tile);

    const QRectF area = CCPictCell::pictureRect(frame);
    const QImage thumbnail = CCPhotoThumbnails::shared()->thumbnail(cell.thumbPath);
    if (thumbnail.isNull()) {
        // Asked for here, read on the pool; the grid draws again when it arrives.
        CCPhotoThumbnails::shared()->request(cell.thumbPath, area.size().toSize());
    } else {
        const QSizeF size = CCPictCell::imageRectForImage(thumbnail.size(), area).size();
        painter.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), thumbnail);
    }
    if (!cell.hint.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const QRectF line = CCPictCell::captionRect(frame);
        const double width = metrics.horizontalAdvance(cell.hint);
        QRectF text = line;
        text.setLeft(width < line.width() ? line.x() + (line.width() - width) / 2 : line.x() + 3);
        painter.setPen(QColor(40, 40, 40));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(cell.hint, Qt::ElideRight, text.width()));
    }
}

// The caller owns the result. Null means that neither the picture nor the thumbnail could be read,
// and startDrag then does nothing.
QMimeData *CCLibraryCatalog::dragData(int index) const
{
    if (index < 0 || index >= m_cells.size())
        return nullptr;
    const QString path = pathOfCell(index);
    const bool movie = path.startsWith(kMoviePrefix);
    // The picture itself, or when its file gives none (a movie, a missing master) the thumbnail.
    QImage picture = movie || path.isEmpty() ? QImage() : CCPictCell::thumbnailOfFile(path, kDragSide);
    if (picture.isNull())
        picture = CCPictCell::thumbnailOfFile(m_cells.at(index).thumbPath, kDragSide);
    if (picture.isNull())
        return nullptr;
    auto *data = new QMimeData;
    data->setImageData(picture);
    // For a movie this keeps the QT_MOVIE_FILE prefix, so the receiver can tell it from a
    // picture's path.
    if (!path.isEmpty())
        data->setData(QLatin1String(CCContentMakers::dataRefMimeType()), path.toUtf8());
    return data;
}

bool CCLibraryCatalog::clickCell(int index)
{
    if (index < 0 || index >= m_cells.size())
        return false;
    const QString path = pathOfCell(index);
    // Refused when there is neither a path nor a thumbnail file: nothing is selected and no signal
    // goes out.
    if (path.isEmpty() && !isFile(m_cells.at(index).thumbPath))
        return false;
    // The prefix is cut off, as openMovie is given the bare path. The movie's cell is still
    // selected and reported below.
    if (opensMovies() && path.startsWith(kMoviePrefix))
        CCContentMakers::openMovie(path.mid(kMoviePrefix.size()));
    selectCell(index);
    Q_EMIT cellActivated(index);
    return true;
}

void CCLibraryCatalog::startDrag(int index)
{
    QMimeData *data = dragData(index);
    if (!data)
        return;
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data, so it is not deleted here.
    drag->setMimeData(data);
    if (!picture.isNull()) {
        // Half opacity, 196 wide, held by its middle.
        const QImage shown = picture.scaledToWidth(196, Qt::SmoothTransformation);
        QImage faded(shown.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.5);
        p.drawImage(0, 0, shown);
        // The painter must let go of the image before it is turned into a pixmap.
        p.end();
        drag->setPixmap(QPixmap::fromImage(faded));
        drag->setHotSpot(QPoint(faded.width() / 2, faded.height() / 2));
    }
    drag->exec(Qt::CopyAction);
}

void CCLibraryCatalog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press in a gap gives -1, which the move and release handlers take as no press.
    m_pressed = cellIndexAt(event->position());
    m_pressPoint = event->position();
    update();
}

void CCLibraryCatalog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    // Below the system's drag distance the press is kept, so a slightly shaky click still counts
    // as a click.
    if ((event->position() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    const int index = m_pressed;
    // Cleared before the drag, which runs its own event loop in exec; otherwise the cell would
    // stay highlighted and a later move or release could act on the same press again.
    m_pressed = -1;
    update();
    startDrag(index);
}

void CCLibraryCatalog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int index = m_pressed;
    m_pressed = -1;
    update();
    // Letting go over another cell or a gap cancels the click. After a drag the index is already
    // -1.
    if (index >= 0 && index == cellIndexAt(event->position()))
        clickCell(index);
}

// ---- iPhoto ------------------------------------------------------------------------------------

CCiPhotoCatalog::CCiPhotoCatalog(QWidget *parent) : CCLibraryCatalog(parent)
{
    setObjectName(QStringLiteral("iPhotoCatalog"));
}

std::shared_ptr<CCiPhoto> CCiPhotoCatalog::libraryReader(bool readAgain)
{
    // Without a library folder in the settings, the reader is built on an empty map instead of the
    // shared instance.
    if (CCPhotoLibrary::folderFromSetting(CCiPhoto::kLibraryPathKey).isEmpty())
        return CCiPhoto::withParsedFile(QVariantMap(), false);
    if (readAgain)
        CCiPhoto::deleteSharedInstance();
    return CCiPhoto::sharedInstance();
}

void CCiPhotoCatalog::changeAlbum(int index)
{
    // The reader must be set before the keys are loaded, because cellForKey refuses every key
    // without one. An album without keys leaves the grid empty.
    if (!m_reader)
        m_reader = libraryReader();
    QVariantList keys;
    for (const QString &key : m_reader->imageKeys(index).value_or(QStringList()))
        keys << key;
    loadPicturesWithKeys(keys);
}

bool CCiPhotoCatalog::cellForKey(const QVariant &key, CCLibraryCell &cell) const
{
    if (!m_reader)
        return false;
    cell.reference = key.toString();
    cell.thumbPath = m_reader->thumbPathForKey(cell.reference);
    // A picture whose thumbnail file is missing gets no cell here; the full picture is not tried
    // in its place.
    if (!isFile(cell.thumbPath))
        return false;
    cell.hint = m_reader->captionForKey(cell.reference);
    return true;
}

QString CCiPhotoCatalog::pathOfCell(int index) const
{
    return m_reader && index >= 0 && index < imagesCount() ? m_reader->imagePathForKey(cellAt(index).reference) : QString();
}

// ---- Aperture ----------------------------------------------------------------------------------

CCApertureCatalog::CCApertureCatalog(QWidget *parent) : CCLibraryCatalog(parent)
{
    setObjectName(QStringLiteral("apertureCatalog"));
}

void CCApertureCatalog::changeAlbum(int index)
{
    if (!m_reader)
        m_reader = CCAperture::sharedInstance();
    QVariantList keys;
    for (const QString &key : m_reader->imageKeys(index).value_or(QStringList()))
        keys << key;
    loadPicturesWithKeys(keys);
}

bool CCApertureCatalog::cellForKey(const QVariant &key, CCLibraryCell &cell) const
{
    if (!m_reader)
        return false;
    cell.reference = key.toString();
    cell.thumbPath = m_reader->thumbPathForKey(cell.reference);
    // Falls back to the full picture when the thumbnail file is missing, and the key is dropped if
    // that is no file either.
    if (!isFile(cell.thumbPath))
        cell.thumbPath = m_reader->imagePathForKey(cell.reference);
    if (!isFile(cell.thumbPath))
        return false;
    cell.hint = m_reader->captionForKey(cell.reference);
    return true;
}

QString CCApertureCatalog::pathOfCell(int index) const
{
    return m_reader && index >= 0 && index < imagesCount() ? m_reader->imagePathForKey(cellAt(index).reference) : QString();
}

// ---- Photos ------------------------------------------------------------------------------------

CCPhotosCatalog::CCPhotosCatalog(QWidget *parent) : CCLibraryCatalog(parent)
{
    setObjectName(QStringLiteral("photosCatalog"));
}

// No reader is involved: the album's KeyList holds whole item maps, and these serve as the keys.
void CCPhotosCatalog::changeAlbum(const QVariantMap &album)
{
    loadPicturesWithKeys(album.value(QStringLiteral("KeyList")).toList());
}

bool CCPhotosCatalog::cellForKey(const QVariant &key, CCLibraryCell &cell) const
{
    const QVariantMap item = key.toMap();
    if (item.isEmpty())
        return false;
    // The whole map is kept because pathOfCell needs its MediaType later.
    cell.item = item;
    cell.reference = item.value(QStringLiteral("ImagePath")).toString();
    cell.hint = item.value(QStringLiteral("Caption")).toString();
    cell.thumbPath = item.value(QStringLiteral("ThumbPath")).toString();
    // A movie gets no such fallback, since its own file is not a still picture to draw; without a
    // thumbnail file it is left out.
    if (!isFile(cell.thumbPath) && item.value(QStringLiteral("MediaType")).toString() != kMovie)
        cell.thumbPath = CCPhotoLibrary::resolvedPathForAlias(cell.reference);
    return isFile(cell.thumbPath);
}

QString CCPhotosCatalog::pathOfCell(int index) const
{
    if (index < 0 || index >= imagesCount())
        return QString();
    const QVariantMap &item = cellAt(index).item;
    const QString path = item.value(QStringLiteral("ImagePath")).toString();
    // Returned without the movie prefix, so that the isEmpty tests in dragData and clickCell hold
    // for movies too.
    if (path.isEmpty())
        return path;
    const QString resolved = CCPhotoLibrary::resolvedPathForAlias(path);
    // The prefix marks movies for dragData and clickCell: /a/b.mov becomes QT_MOVIE_FILE/a/b.mov.
    return item.value(QStringLiteral("MediaType")).toString() == kMovie ? kMoviePrefix + resolved : resolved;
}
