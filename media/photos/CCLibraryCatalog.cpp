/*
 * Shows a library's pictures as a grid of captioned tiles and handles clicks and drags on them.
 * Subclasses turn an album into a list of keys; each key is offered to cellForKey, which fills a
 * cell or refuses it, and pathOfCell later finds the full picture for a click or drag. The iPhoto
 * and Aperture grids look their keys up in a reader through one template, while the Photos grid
 * keeps each item's map in its cell.
 */
#include "media/photos/CCLibraryCatalog.h"

#include "mainwindow/CCContentMakers.h"
#include "media/catalog/CCPictCell.h"
#include "media/photos/CCPhotoThumbnails.h"
#include "media/library/CCAperture.h"
#include "media/library/CCLibraryAlbum.h"
#include "media/library/CCiPhoto.h"

#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {

// Marks a path as a movie's: the Photos grid puts it in front in pathOfCell, and clickCell and
// dragData test for it, so the spelling must be the same in all of them.
const QString kMoviePrefix = QStringLiteral("QT_MOVIE_FILE");
const QString kMovie = QStringLiteral("Movie");
// The largest side of the picture a drag carries.
constexpr int kDragSide = 4096;

bool isFile(const QString &path)
{
    // QFileInfo follows links, so a link counts when its target is a file.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

CCLibraryCatalog::CCLibraryCatalog(QWidget *parent) : CCCellGrid(true, parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Which thumbnail arrived is not looked at, so the whole grid is redrawn. With the grid as
    // context object, the connection ends when the grid is destroyed.
    connect(CCPhotoThumbnails::shared(), &CCPhotoThumbnails::loaded, this, [this] { update(); });
    sizeToCells();
}

CCLibraryCatalog::~CCLibraryCatalog() = default;

double CCLibraryCatalog::fitMatrixWithSize(const QSizeF &newSize, const QSizeF &oldSize, bool liveResize)
{
    const int columns = columnsForWidth(newSize.width(), oldSize.width(), liveResize, m_columns);
    if (columns != m_columns) {
        m_columns = columns;
        update();
    }
    // Done even when the column count is unchanged, because the viewport the size depends on may
    // have changed.
    sizeToCells();
    return newSize.width();
}

void CCLibraryCatalog::sizeToCells()
{
    // No spacing follows the last column, so one kSpacing comes off: 3 columns take 3 * kColumn -
    // kSpacing + kShift, rounded up. Rows are counted the same way. In a scroll area the result is
    // at least the viewport's size, so the white background fills it.
    const int cellsWidth = int(std::ceil(m_columns * kColumn - kSpacing + kShift));
    const int width = scrollArea() ? std::max(scrollArea()->viewport()->width(), cellsWidth) : cellsWidth;
    const int r = rows();
    const int height = r > 0 ? int(std::ceil(r * kRow - kSpacing + kShift)) : 0;
    resize(width, std::max(height, scrollArea() ? scrollArea()->viewport()->height() : 0));
}

void CCLibraryCatalog::loadPicturesWithKeys(const QVariantList &keys)
{
    QVector<CCLibraryCell> cells;
    cells.reserve(keys.size());
    for (const QVariant &key : keys) {
        CCLibraryCell cell;
        // A refused key leaves no gap: of keys A, B and C with B refused, C becomes cell 1. Cell
        // indexes are therefore not positions in the key list.
        if (cellForKey(key, cell))
            cells << cell;
    }
    m_cells = std::move(cells);
    // Both indexes point into the old cells; a press kept across the reload could otherwise click
    // a different picture on release.
    m_selected = m_pressed = -1;
    sizeToCells();
    update();
}

void CCLibraryCatalog::loadPicturesWithTextKeys(const std::optional<QStringList> &keys)
{
    QVariantList list;
    // An absent list is treated like an empty one and empties the grid.
    for (const QString &key : keys.value_or(QStringList()))
        list << key;
    loadPicturesWithKeys(list);
}

void CCLibraryCatalog::clearMatrix()
{
    loadPicturesWithKeys(QVariantList());
}

void CCLibraryCatalog::drawCell(QPainter &painter, int index)
{
    const CCLibraryCell &cell = m_cells.at(index);
    const QRectF frame = cellFrame(index);
    drawTile(painter, index);
    const QRectF area = CCPictCell::pictureRect(frame);
    const QImage thumbnail = CCPhotoThumbnails::shared()->thumbnail(cell.thumbPath);
    // Painting never waits for a file: the tile and caption appear without the picture, and each
    // paint asks again until the thumbnail is there.
    if (thumbnail.isNull()) {
        // Asked for here, read on the pool; the grid draws again when it arrives.
        CCPhotoThumbnails::shared()->request(cell.thumbPath, area.size().toSize());
    } else {
        drawPicture(painter, area, thumbnail, false);
    }
    drawCaption(painter, frame, cell.hint);
}

// Builds the drag's contents, or returns null when neither the picture nor its thumbnail can be
// read. The caller takes over the returned object.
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
    // The path goes along even when the image came from the thumbnail, and a movie's path keeps
    // its prefix.
    if (!path.isEmpty())
        data->setData(QLatin1String(CCContentMakers::dataRefMimeType()), path.toUtf8());
    return data;
}

bool CCLibraryCatalog::clickCell(int index)
{
    if (index < 0 || index >= m_cells.size())
        return false;
    const QString path = pathOfCell(index);
    // A cell without a path can still be clicked as long as its thumbnail file exists.
    if (path.isEmpty() && !isFile(m_cells.at(index).thumbPath))
        return false;
    if (opensMovies() && path.startsWith(kMoviePrefix))
        CCContentMakers::openMovie(path.mid(kMoviePrefix.size()));
    // Selected before the signal, so receivers of cellActivated find the new selection in place.
    selectCell(index);
    Q_EMIT cellActivated(index);
    return true;
}

void CCLibraryCatalog::startDrag(int index)
{
    QMimeData *data = dragData(index);
    if (!data)
        return;
    // The picture 196 wide.
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    execDrag(data, picture.isNull() ? picture : picture.scaledToWidth(196, Qt::SmoothTransformation));
}

void CCLibraryCatalog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Taken and cleared before clickCell, whose receivers may load other cells. A release over
    // another cell than the pressed one is no click.
    const int index = m_pressed;
    m_pressed = -1;
    update();
    if (index >= 0 && index == cellIndexAt(event->position()))
        clickCell(index);
}

// ---- iPhoto and Aperture ----------------------------------------------------------------------

template <class Reader>
CCReaderLibraryCatalog<Reader>::CCReaderLibraryCatalog(bool fileWithoutThumbnail, QWidget *parent)
    : CCLibraryCatalog(parent), m_fileWithoutThumbnail(fileWithoutThumbnail)
{
}

template <class Reader>
void CCReaderLibraryCatalog<Reader>::changeAlbum(int index)
{
    // The reader must be there before the load, as cellForKey refuses every key without one.
    if (!m_reader)
        m_reader = defaultReader();
    loadPicturesWithTextKeys(m_reader->imageKeys(index));
}

template <class Reader>
bool CCReaderLibraryCatalog<Reader>::cellForKey(const QVariant &key, CCLibraryCell &cell) const
{
    if (!m_reader)
        return false;
    cell.reference = key.toString();
    cell.thumbPath = m_reader->thumbPathForKey(cell.reference);
    // The flag is true for Aperture and false for iPhoto: without a thumbnail file an Aperture
    // picture falls back to its image file, while an iPhoto picture is left out.
    if (!isFile(cell.thumbPath) && m_fileWithoutThumbnail)
        cell.thumbPath = m_reader->imagePathForKey(cell.reference);
    if (!isFile(cell.thumbPath))
        return false;
    cell.hint = m_reader->captionForKey(cell.reference);
    return true;
}

template <class Reader>
QString CCReaderLibraryCatalog<Reader>::pathOfCell(int index) const
{
    return m_reader && index >= 0 && index < imagesCount() ? m_reader->imagePathForKey(cellAt(index).reference) : QString();
}

// The template's bodies are in this source file, so each reader type used from elsewhere has to be
// instantiated here.
template class CCReaderLibraryCatalog<CCiPhoto>;
template class CCReaderLibraryCatalog<CCAperture>;

CCiPhotoCatalog::CCiPhotoCatalog(QWidget *parent) : CCReaderLibraryCatalog(false, parent)
{
    setObjectName(QStringLiteral("iPhotoCatalog"));
}

std::shared_ptr<CCiPhoto> CCiPhotoCatalog::libraryReader(bool readAgain)
{
    // With no library folder set, the reader is built from an empty map and the shared instance is
    // left alone, even with readAgain.
    if (CCPhotoLibrary::folderFromSetting(CCiPhoto::kLibraryPathKey).isEmpty())
        return CCiPhoto::withParsedFile(QVariantMap(), false);
    if (readAgain)
        CCiPhoto::deleteSharedInstance();
    return CCiPhoto::sharedInstance();
}

CCApertureCatalog::CCApertureCatalog(QWidget *parent) : CCReaderLibraryCatalog(true, parent)
{
    setObjectName(QStringLiteral("apertureCatalog"));
}

std::shared_ptr<CCAperture> CCApertureCatalog::defaultReader() const
{
    return CCAperture::sharedInstance();
}

// ---- Photos ------------------------------------------------------------------------------------

CCPhotosCatalog::CCPhotosCatalog(QWidget *parent) : CCLibraryCatalog(parent)
{
    setObjectName(QStringLiteral("photosCatalog"));
}

void CCPhotosCatalog::changeAlbum(const QVariantMap &album)
{
    // An album without a "KeyList" gives an empty list and so empties the grid.
    loadPicturesWithKeys(album.value(QStringLiteral("KeyList")).toList());
}

bool CCPhotosCatalog::cellForKey(const QVariant &key, CCLibraryCell &cell) const
{
    const QVariantMap item = key.toMap();
    if (item.isEmpty())
        return false;
    cell.item = item;
    cell.reference = item.value(QStringLiteral("ImagePath")).toString();
    cell.hint = item.value(QStringLiteral("Caption")).toString();
    cell.thumbPath = item.value(QStringLiteral("ThumbPath")).toString();
    // A still picture without a thumbnail file falls back to its own file. A movie gets no such
    // fallback, so without a thumbnail file it is left out of the grid.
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
    // Returned before the prefix is added, so a movie without a path still gives an empty string,
    // which clickCell and dragData test for.
    if (path.isEmpty())
        return path;
    const QString resolved = CCPhotoLibrary::resolvedPathForAlias(path);
    return item.value(QStringLiteral("MediaType")).toString() == kMovie ? kMoviePrefix + resolved : resolved;
}
