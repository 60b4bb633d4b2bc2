/*
 * Shows documents or picture files as a grid and makes their previews only when they are needed.
 * The first paint of a cell sends its path to a loader with two worker threads, whose answer comes
 * back to the main thread as a queued call that names the path, not the index. That answer either
 * settles the cells waiting for the path or asks for a render on the main thread. The flags
 * isLoading and isImageLoaded decide which answers still count. Cells lie row by row, with empty
 * ones filling up the last row. A click reports the cell's path and a drag carries it.
 */
#include "media/catalog/CADocumentCatalog.h"

#include "document/CADocument.h"
#include "foundation/CDDArchiveKeys.h"
#include "mainwindow/CCDocView.h"
#include "media/designs/CADesignPreviews.h"
#include "media/catalog/CCPictCell.h"
#include "mainwindow/CCMainWindowController.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <deque>

// The previews of one catalog: files read and scaled on worker threads; a saved document whose
// cached preview is missing or older than the document is rendered on the main thread between
// events (the document model belongs to the main thread), which fills the cache for next time.
class CADocumentPreviewLoader
{
public:
    explicit CADocumentPreviewLoader(CADocumentCatalog *catalog) : m_catalog(catalog) { m_pool.setMaxThreadCount(2); }
    // Jobs not yet started are dropped and running ones waited for, because the jobs hold a raw
    // pointer to the catalog and must not outlive it.
    ~CADocumentPreviewLoader()
    {
        m_pool.clear();
        m_pool.waitForDone();
    }

    void request(const QString &reference, CADocumentCatalog::Content content, bool drawFrame);
    void queueRender(const QString &reference, bool drawFrame)
    {
        // At most one timer is pending, however many documents are queued; renderNext() sets the
        // next one itself.
        m_renderQueue.emplace_back(reference, drawFrame);
        if (!m_renderScheduled) {
            m_renderScheduled = true;
            QTimer::singleShot(0, m_catalog, [this] { renderNext(); });
        }
    }
    // Jobs already running still deliver their answer, and the catalog sorts it out by path and
    // isLoading. A pending timer is left alone too: it finds the queue empty, or serves what was
    // queued since.
    void cancelAll()
    {
        m_pool.clear();
        m_renderQueue.clear();
    }

private:
    void renderNext();

    CADocumentCatalog *m_catalog;
    QThreadPool m_pool;
    std::deque<std::pair<QString, bool>> m_renderQueue;
    bool m_renderScheduled = false;
};

namespace {

// These margins match the picture area in paintEvent(). Of the 23 pixels taken from the height, 5
// lie above the picture, 15 belong to the caption and 3 separate the two.
constexpr int kPictureWidth = CADocumentCatalog::kCellWidth - 10;
constexpr int kPictureHeight = CADocumentCatalog::kCellHeight - 23;

// The newest of a package and its "doc.thread": a list rewritten in place counts.
QDateTime documentDate(const QString &path)
{
    const QFileInfo info(path);
    QDateTime date = info.lastModified();
    // Rewriting a file inside a folder need not change the folder's own date, so the list's date
    // is compared as well.
    if (info.isDir()) {
        const QFileInfo list(QDir(path).filePath(QStringLiteral("doc.thread")));
        if (list.exists() && list.lastModified() > date)
            date = list.lastModified();
    }
    return date;
}

QImage scaledPicture(const QString &path)
{
    // PDF and EPS pictures (a "gen###.pdf" the collection's add button writes among them) are
    // drawn through the PDF module.
    if (CCPictCell::isPageFile(path))
        return CCPictCell::pageThumbnail(path, QSize(kPictureWidth, kPictureHeight) * 2);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked for before decoding, so the reader can scale while it reads to twice the
    // cell's picture area. When the format does not tell its size, the picture is read in full and
    // scaled at painting.
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 0 && size.height() > 0)
        reader.setScaledSize(size.scaled(QSize(kPictureWidth, kPictureHeight) * 2, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

void CADocumentPreviewLoader::request(const QString &reference, CADocumentCatalog::Content content, bool drawFrame)
{
    CADocumentCatalog *catalog = m_catalog;
    // Plain pictures have neither a page number nor a cache. A file that cannot be read gives a
    // null image, which still settles the cell.
    if (content == CADocumentCatalog::Content::Pictures) {
        m_pool.start([catalog, reference] {
            const QImage image = scaledPicture(reference);
            // The catalog is a widget and belongs to the main thread, so the worker only queues a
            // call. The slot is found by its name in a string: renaming it or changing its
            // arguments breaks this at run time, not at compile time.
            QMetaObject::invokeMethod(catalog, "previewArrivedFromLoader", Qt::QueuedConnection,
                                      Q_ARG(QString, reference), Q_ARG(QImage, image), Q_ARG(bool, false));
        });
        return;
    }
    // Worked out here: the cache's folder comes from the bundle's information.
    const QString cacheFolder = CADocument::previewCacheFolder(QFileInfo(reference).absolutePath());
    const QString shippedFolder = CADesignPreviews::folderFor(QFileInfo(reference).absolutePath());
    const QString fileName = QFileInfo(reference).fileName();
    m_pool.start([catalog, reference, cacheFolder, shippedFolder, fileName, drawFrame] {
        const QString listPath =
            QFileInfo(reference).isDir() ? QDir(reference).filePath(QStringLiteral("doc.thread")) : reference;
        const PropertyList::ReadResult read = PropertyList::readFile(listPath);
        // The index of the page last worked on picks the preview. It stays 0 when the list cannot
        // be read or has no such entry.
        int index = 0;
        if (read.ok && read.value.typeId() == QMetaType::QVariantMap)
            index = read.value.toMap().value(QLatin1String(key_CDCurrentPageNumber)).toInt();
        // The preview shipped with the program's own material first, then the user's cache.
        QImage image = CADesignPreviews::shippedPreview(shippedFolder, reference, index, drawFrame);
        if (!image.isNull()) {
            QMetaObject::invokeMethod(catalog, "previewArrivedFromLoader", Qt::QueuedConnection,
                                      Q_ARG(QString, reference), Q_ARG(QImage, image), Q_ARG(bool, false));
            return;
        }
        // The page index is part of the file name: document "Menu" at index 2 looks for "Menu
        // Preview 2.png". A cache file with the same date as the document still counts as fresh.
        const QFileInfo cached(QDir(cacheFolder).filePath(QStringLiteral("%1 Preview %2.png").arg(fileName).arg(index)));
        if (cached.exists() && cached.lastModified() >= documentDate(reference))
            image.load(cached.filePath(), "png");
        // Missing or stale: rendered on the main thread.
        const bool render = image.isNull() && read.ok;
        if (render && cached.exists())
            QFile::remove(cached.filePath());
        QMetaObject::invokeMethod(catalog, "previewArrivedFromLoader", Qt::QueuedConnection,
                                  Q_ARG(QString, reference), Q_ARG(QImage, image), Q_ARG(bool, render));
    });
}

void CADocumentPreviewLoader::renderNext()
{
    // Cleared before anything else, so that a render queued while this one runs can set a timer of
    // its own. The test at the end then avoids a second one.
    m_renderScheduled = false;
    if (m_renderQueue.empty())
        return;
    // A copy and not a reference, because the front entry is removed on the next line.
    const auto [reference, drawFrame] = m_renderQueue.front();
    m_renderQueue.pop_front();
    int index = 0;
    const QVariantList previews = CADocument::documentPreviewWithPath(reference, &index, false, drawFrame);
    QImage image;
    // The index is held inside the list: with three previews, an index of 5 takes the last one, at
    // 2. Without previews the image stays null.
    if (!previews.isEmpty())
        image = previews.value(std::clamp(index, 0, int(previews.size()) - 1))
                    .toMap()
                    .value(QStringLiteral("Document Preview"))
                    .value<QImage>();
    // Passing false makes this the final answer, so a failed render is not queued again.
    m_catalog->previewArrivedFromLoader(reference, image, false);
    // One document a turn: the window stays responsive while a folder of new entries renders.
    if (!m_renderQueue.empty() && !m_renderScheduled) {
        m_renderScheduled = true;
        QTimer::singleShot(0, m_catalog, [this] { renderNext(); });
    }
}

// ---- The cells -------------------------------------------------------------------------------

void CADocumentCell::setImageReference(const QString &reference)
{
    imageReference = reference;
    if (reference.isEmpty())
        image = QImage();
    isImageLoaded = false;
    isLoading = false;
}

// ---- The catalog -----------------------------------------------------------------------------

QString CADocumentCatalog::collageMimeType()
{
    return CADocView::collageMimeType();
}

QString CADocumentCatalog::backgroundMimeType()
{
    return CADocView::backgroundMimeType();
}

CADocumentCatalog::CADocumentCatalog(Content content, QWidget *parent)
    : QWidget(parent), m_content(content), m_loader(std::make_shared<CADocumentPreviewLoader>(this))
{
    setObjectName(QStringLiteral("documentCatalog"));
    renewRows(1, 2);
    sizeToCells();
}

CADocumentCatalog::~CADocumentCatalog()
{
    // The loader goes first, while the catalog is still whole, because its destructor waits for
    // the jobs that use the catalog.
    m_loader.reset();
}

void CADocumentCatalog::renewRows(int rows, int columns)
{
    // At least one column is kept, since cellFrame() and the row counts divide by it.
    m_rows = std::max(0, rows);
    m_columns = std::max(1, columns);
    m_cells.resize(size_t(m_rows) * size_t(m_columns));
}

void CADocumentCatalog::sizeToCells()
{
    const QSize size(int(std::ceil(m_columns * kColumnWidth + 2.5)), int(std::ceil(m_rows * (kCellHeight + kSpacing) + 2.5)));
    setMinimumHeight(size.height());
    // The height follows the rows exactly, while the width never drops below what the widget
    // already has.
    resize(std::max(width(), size.width()), size.height());
    updateGeometry();
}

QSize CADocumentCatalog::sizeHint() const
{
    return QSize(int(std::ceil(m_columns * kColumnWidth + 2.5)), int(std::ceil(m_rows * (kCellHeight + kSpacing) + 2.5)));
}

// Replaces all cells but keeps the column count. A given folder overrides the entry's own root,
// and with neither the name is used as the path. Old preview requests are cancelled first, as
// their cells go away.
void CADocumentCatalog::changeBySearch(const QVariantList &entries, const QString &folder)
{
    if (m_loader)
        m_loader->cancelAll();
    const int n = int(entries.size()), c = m_columns;
    std::vector<CADocumentCell> cells;
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        const QString name = entry.value(QStringLiteral("name")).toString();
        const QString root = folder.isEmpty() ? entry.value(QStringLiteral("root")).toString() : folder;
        const QString path = root.isEmpty() ? name : QDir(root).filePath(name);
        if (name.isEmpty() || !QFileInfo::exists(path))
            continue; // skipped: the cells close up
        CADocumentCell cell;
        cell.setImageReference(path);
        cell.drawFrame = isBackground();
        QString hint = entry.value(QStringLiteral("hint")).toString();
        if (hint.isEmpty())
            hint = QFileInfo(name).completeBaseName();
        cell.imageHint = hint;
        cells.push_back(std::move(cell));
    }
    Q_UNUSED(n);
    m_countImages = int(cells.size());
    // Rounds up to full rows: 7 pictures in 3 columns give (7 + 2) / 3 = 3 rows, so the cells are
    // then padded to 9.
    m_rows = (m_countImages + c - 1) / c;
    m_cells = std::move(cells);
    m_cells.resize(size_t(m_rows) * size_t(c));
    // The selection is kept by index and not by path, so after a change it may stand on another
    // picture.
    if (m_selected >= m_countImages)
        m_selected = -1;
    sizeToCells();
    update();
}

void CADocumentCatalog::clearMatrix()
{
    if (m_loader)
        m_loader->cancelAll();
    m_cells.clear();
    m_rows = 0;
    m_countImages = 0;
    m_selected = -1;
    sizeToCells();
    update();
}

const CADocumentCell *CADocumentCatalog::cellAt(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return nullptr;
    // Points into the cell vector, so it is valid only until the cells are next changed. An empty
    // padding cell is returned like any other.
    return &m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
}

void CADocumentCatalog::setSelectedIndex(int index)
{
    m_selected = index >= 0 && index < m_countImages ? index : -1;
    update();
}

// Chooses the column count for a new width and moves the cells into the new shape; the previews
// already loaded move along.
double CADocumentCatalog::fitMatrixWithSize(const QSizeF &size, const QSizeF &oldSize, bool liveResize)
{
    const double W = size.width(), W0 = oldSize.width();
    // The share of a column that must be left over before one more is added. For columns 100 wide
    // and a width of 250, growing from 200 stays at 2 because 50 is not more than 50, while
    // shrinking from 300 gives 3 because 50 is more than 40.
    const double factor = W0 >= W ? 0.4 : 0.5;
    int columns = int(std::floor(std::max(0.0, W) / kColumnWidth));
    const double remainder = W - double(kColumnWidth) * columns;
    if (remainder > factor * kColumnWidth || columns == 0)
        ++columns;
    // During a live resize the count may only move with the drag: never up while shrinking, never
    // down otherwise. This stops the two factors from making the grid jump back and forth.
    if (liveResize) {
        if (W0 > W)
            columns = std::min(columns, m_columns);
        else
            columns = std::max(columns, m_columns);
    }
    if (columns != m_columns) {
        // The filled cells keep their order in the new shape.
        std::vector<CADocumentCell> filled(m_cells.begin(), m_cells.begin() + std::min<size_t>(m_cells.size(), size_t(m_countImages)));
        m_columns = columns;
        m_rows = (m_countImages + columns - 1) / columns;
        filled.resize(size_t(m_rows) * size_t(m_columns));
        m_cells = std::move(filled);
    }
    sizeToCells();
    update();
    return W;
}

QRect CADocumentCatalog::cellFrame(int index) const
{
    // Only negative indexes are refused here. An index past the last picture still gets a frame,
    // so callers keep to m_countImages.
    if (index < 0 || m_columns <= 0)
        return QRect();
    const int row = index / m_columns, column = index % m_columns;
    return QRect(int(2.5 + column * kColumnWidth), int(2.5 + row * (kCellHeight + kSpacing)), kCellWidth, kCellHeight);
}

int CADocumentCatalog::indexAt(const QPoint &point) const
{
    // Looks at filled cells only, so the gaps between cells and the padding in the last row give
    // -1.
    for (int i = 0; i < m_countImages; ++i)
        if (cellFrame(i).contains(point))
            return i;
    return -1;
}

// Called on every paint, so it must cost nothing once a cell is loaded or waiting. The index must
// be that of an existing cell.
void CADocumentCatalog::requestPreview(int index)
{
    CADocumentCell &cell = m_cells[size_t(index)];
    if (cell.isImageLoaded || cell.isLoading || cell.imageReference.isEmpty() || !m_loader)
        return;
    // Set before the request, because an answer is accepted only by cells marked as loading.
    cell.isLoading = true;
    m_loader->request(cell.imageReference, m_content, cell.drawFrame);
}

void CADocumentCatalog::loadAllPreviews()
{
    for (int i = 0; i < m_countImages; ++i)
        requestPreview(i);
}

bool CADocumentCatalog::allPreviewsSettled() const
{
    // Failed previews count as settled, and an empty catalog is settled at once.
    for (int i = 0; i < m_countImages; ++i)
        if (!m_cells[size_t(i)].isImageLoaded)
            return false;
    return true;
}

void CADocumentCatalog::previewArrivedFromLoader(const QString &reference, const QImage &image, bool render)
{
    if (render) {
        // The frame setting comes from the first cell still waiting for this path. If there is
        // none, because the folder has changed meanwhile, the render is dropped. The cell stays
        // marked as loading until the render is done.
        for (int i = 0; i < m_countImages; ++i) {
            const CADocumentCell &cell = m_cells[size_t(i)];
            if (cell.imageReference == reference && cell.isLoading) {
                m_loader->queueRender(reference, cell.drawFrame);
                return;
            }
        }
        return;
    }
    previewArrived(reference, image);
}

void CADocumentCatalog::previewArrived(const QString &reference, const QImage &image)
{
    // Goes through all cells because the same path may occur more than once; one answer settles
    // every cell waiting for it. A late answer for a cell already settled is ignored.
    for (int i = 0; i < m_countImages; ++i) {
        CADocumentCell &cell = m_cells[size_t(i)];
        if (cell.imageReference != reference || !cell.isLoading)
            continue;
        cell.isLoading = false;
        // Set for a null image too, or each paint would ask for the same failing preview again.
        cell.isImageLoaded = true; // a preview that cannot be made leaves the caption and backdrop
        cell.image = image;
        update(cellFrame(i));
        Q_EMIT previewLoaded(i);
    }
}

void CADocumentCatalog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    font.setPointSizeF(10);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (int i = 0; i < m_countImages; ++i) {
        const QRect r = cellFrame(i);
        if (!r.intersects(event->rect()))
            continue;
        CADocumentCell &cell = m_cells[size_t(i)];
        requestPreview(i); // first drawn: asked for, never made here
        // The backdrop, and the selection.
        painter.setPen(QColor(200, 200, 200));
        painter.setBrush(i == m_selected || i == m_pressed ? palette().highlight() : QBrush(QColor(246, 246, 246)));
        painter.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        const QRect picture(r.x() + 5, r.y() + 5, r.width() - 10, r.height() - 23);
        if (!cell.image.isNull()) {
            const QSize fitted = cell.image.size().scaled(picture.size(), Qt::KeepAspectRatio);
            const QRect target(picture.x() + (picture.width() - fitted.width()) / 2,
                               picture.y() + (picture.height() - fitted.height()) / 2, fitted.width(), fitted.height());
            painter.drawImage(target, cell.image);
        }
        // The caption, centred when it fits, else from the left and cut at the tail.
        const QRect caption(r.x(), r.y() + r.height() - 15, r.width(), 15);
        const QString text = metrics.elidedText(cell.imageHint, Qt::ElideRight, caption.width() - 3);
        painter.setPen(i == m_selected ? palette().highlightedText().color() : palette().text().color());
        const int textWidth = metrics.horizontalAdvance(text);
        if (r.width() > textWidth)
            painter.drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter, text);
        else
            painter.drawText(caption.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

// The new object belongs to the caller. The two document kinds carry the path as UTF-8 under their
// own types, while pictures go as file URLs that other programs understand too.
QMimeData *CADocumentCatalog::dragDataForCell(int index) const
{
    if (index < 0 || index >= m_countImages)
        return nullptr;
    const CADocumentCell &cell = m_cells[size_t(index)];
    if (cell.imageReference.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    switch (m_content) {
    case Content::Collages: data->setData(collageMimeType(), cell.imageReference.toUtf8()); break;
    case Content::Backgrounds: data->setData(backgroundMimeType(), cell.imageReference.toUtf8()); break;
    case Content::Pictures: data->setUrls({QUrl::fromLocalFile(cell.imageReference)}); break;
    }
    return data;
}

void CADocumentCatalog::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    m_pressPoint = event->position().toPoint();
    update();
}

void CADocumentCatalog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint moved = event->position().toPoint() - m_pressPoint;
    // Horizontal and vertical distance are added: a move of 2 and 1 is still a click, while 2 and
    // 2 starts a drag.
    if (moved.manhattanLength() < 4)
        return;
    const int index = m_pressed;
    // Cleared before the drag, so that the release after it does not count as a click. This also
    // holds when the cell turns out not to be draggable.
    m_pressed = -1;
    update();
    const CADocumentCell &cell = m_cells[size_t(index)];
    if (cell.image.isNull() && m_content != Content::Pictures)
        return; // a cell without a picture does not drag
    QMimeData *data = dragDataForCell(index);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (!cell.image.isNull()) {
        QImage faded(cell.image.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.5);
        painter.drawImage(0, 0, cell.image);
        painter.end();
        // Limits each side to 128 without enlarging: 400 by 200 becomes 128 by 64, while 100 by 50
        // stays as it is.
        const QPixmap pixmap = QPixmap::fromImage(faded.scaled(faded.size().boundedTo(QSize(128, 128)), Qt::KeepAspectRatio));
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    }
    drag->exec(Qt::CopyAction);
}

void CADocumentCatalog::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = m_pressed;
    m_pressed = -1;
    // A click counts only when the button is released over the cell where it was pressed; moving
    // off it first cancels the click.
    if (index >= 0 && index == indexAt(event->position().toPoint())) {
        m_selected = index;
        Q_EMIT cellActivated(m_cells[size_t(index)].imageReference);
    }
    update();
}
