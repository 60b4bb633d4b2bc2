/*
 * Shows pictures as a grid of cells, loads their thumbnails in the background as cells get
 * painted, and turns a cell into drag or clipboard data. Filling swaps in a new cell list padded
 * with empty cells to whole rows, so the count of pictures is kept apart from the size of the
 * list. Painting asks a cell for its image; if there is none it starts a loader, which posts a
 * repaint to the main thread when it ends. Web results need prepareMatrixWithSender first, then
 * dynamicAddImage per result, then clearLoadingCells or trimPendingCells to drop what stayed
 * pending. Copy and drag both go through dragData.
 */
#include "media/catalog/CCPictCatalog.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTImageRegistry.h"
#include "media/catalog/CCCatalogScroller.h"
#include "media/catalog/CCPictImageCache.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QScrollArea>
#include <QThread>
#include <QToolTip>
#include <QUrl>

#include <cmath>

namespace {

const QString kPrefixFile = QStringLiteral("PREFIX_FILE");
const QString kPrefixMovie = QStringLiteral("QT_MOVIE_FILE");
const QString kFullSize = QStringLiteral("FULLSIZE_");
const QString kPlaceholder = QStringLiteral("border_dash");

// Compares whole path parts, so "BasicShapes/arrow.svg" matches and "MyBasicShapes/arrow.svg" does
// not.
bool isSmartShape(const QString &reference)
{
    return reference.split(QLatin1Char('/')).contains(QLatin1String("BasicShapes"));
}

// Counts up until the registry has no image under the name, so an image registered earlier is not
// replaced: "cat" gives "FULLSIZE_cat", then "FULLSIZE_cat1", then "FULLSIZE_cat2".
QString freeFullSizeName(const QString &name)
{
    QString candidate = kFullSize + name;
    for (int j = 1; !FTImageNamed(candidate).isNull(); ++j)
        candidate = kFullSize + name + QString::number(j);
    return candidate;
}

} // namespace

namespace {

// A vector picture file (SVG, PDF, EPS or PS) also travels as PDF, so that it stays a vector
// picture wherever it is pasted or dropped. A name that climbs out of its folder gives nothing.
void addPdfForm(QMimeData *data, const QString &path)
{
    static const QStringList vectorSuffixes {QStringLiteral("svg"), QStringLiteral("svgz"), QStringLiteral("pdf"),
                                             QStringLiteral("eps"), QStringLiteral("epsf"), QStringLiteral("ps")};
    const QFileInfo info(path);
    // These checks need no more than the path and a file lookup, so they come before the file is
    // opened and parsed.
    if (path.split(QLatin1Char('/')).contains(QLatin1String("..")) || !info.isFile() ||
        !vectorSuffixes.contains(info.suffix().toLower()))
        return;
    const CDDImageRef image = CDDImage::fromFile(path);
    // Written as "not greater than zero" so that a NaN size is turned away as well as zero and
    // negative ones.
    if (!image || !image->isVector() || !(image->width() > 0) || !(image->height() > 0))
        return;
    QByteArray pdf = image->fileData();
    // A PDF whose bytes begin with the PDF header travels unchanged; other vector kinds are
    // redrawn below.
    if (image->kind() != CDDImage::Pdf || !pdf.startsWith("%PDF")) {
        // Drawn as vectors onto one page of the picture's size in points.
        pdf.clear();
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so a 200 x 100 point picture drawn
        // into a 200 x 100 rectangle fills its page exactly.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(image->size(), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return;
        image->draw(&painter, QRectF(QPointF(0, 0), image->size()));
        // Ending the painter makes the writer finish the document; the bytes in pdf are complete
        // from here on, not before.
        painter.end();
    }
    if (!pdf.isEmpty())
        data->setData(QStringLiteral("application/pdf"), pdf);
}

} // namespace

CCPictCatalog::CCPictCatalog(QWidget *parent)
    : CCCellGrid(false, parent)
{
    setObjectName(QStringLiteral("pictCatalog"));
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_context.frame = QSize(int(kCellWidth), int(kCellHeight));
}

CCPictCatalog::~CCPictCatalog()
{
    *m_alive = false;
}

// Rounds up to whole rows: 10 pictures in 4 columns take 3 rows and 12 cells, in 5 columns 2 rows
// and 10 cells. Growing the vector adds null pointers, which the loop replaces with empty cells,
// because getImages and clearLoadingCells use the cells without a null check.
double CCPictCatalog::fitMatrixWithSize(const QSizeF &newSize, const QSizeF &oldSize, bool liveResize)
{
    const int columns = columnsForWidth(newSize.width(), oldSize.width(), liveResize, m_columns);
    if (columns != m_columns) {
        // The cells keep their order: only the grid's shape changes.
        m_columns = columns;
        const int rows = (m_count + columns - 1) / columns;
        m_cells.resize(size_t(std::max(rows * columns, m_count)));
        for (auto &cell : m_cells)
            if (!cell)
                cell = std::make_shared<CCPictCell>();
    }
    // Runs even when the column count stays the same, since the widget's width also follows the
    // viewport.
    sizeToCells();
    return newSize.width();
}

// Must follow each change of the cells or columns, as the scroll range comes from the widget's
// size. The widget is at least as wide as the viewport; outside a scroll area it takes the width
// of its columns.
void CCPictCatalog::sizeToCells()
{
    // The cells' extent (the last column has no spacing after it) and the 2.5 shift.
    const int columnsWidth = int(std::ceil(m_columns * kColumn - kSpacing + kShift));
    const int width = scrollArea() ? scrollArea()->viewport()->width() : columnsWidth;
    // Without rows this leaves 2 * kShift - kSpacing, and the clamp in the resize keeps that from
    // going below zero.
    const int height = int(std::ceil(rows() * kRow - kSpacing + 2 * kShift));
    resize(std::max(width, columnsWidth), std::max(height, 0));
    update();
}

// Null for an index outside the grid, including the -1 that stands for no selection, so callers
// test the result instead of the index.
std::shared_ptr<CCPictCell> CCPictCatalog::cellAt(int index) const
{
    return index >= 0 && index < int(m_cells.size()) ? m_cells[size_t(index)] : nullptr;
}

// Applies to cells filled or drawn afterwards. Loaders already started work on their own copy of
// the context and keep the former folders.
void CCPictCatalog::setClipArtFolders(const QString &images, const QString &thumbnails)
{
    m_context.clipArtFolder = images;
    m_context.thumbnailFolder = thumbnails;
}

void CCPictCatalog::changeBySearch(const QVariantList &items, const QString &folder)
{
    // A blocking queued call to one's own thread would deadlock, hence the test. From another
    // thread the caller waits until the main thread has run fill, so it must not hold a lock the
    // main thread needs meanwhile.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, items, folder] { fill(items, folder); }, Qt::BlockingQueuedConnection);
        return;
    }
    fill(items, folder);
}

// Builds the new list aside and swaps it in at the end. What kind of reference an item gets here
// decides later how its cell loads, drags and is listed by getImages.
void CCPictCatalog::fill(const QVariantList &items, const QString &folder)
{
    // Format 1 makes the loader's tool tips show just the shape's name, without hint or pixel
    // size.
    m_toolTipFormat = folder.split(QLatin1Char('/')).contains(QLatin1String("BasicShapes")) ? 1 : 0;
    m_context.toolTipFormat = m_toolTipFormat;
    const QString base = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    const bool clipArtFolder = !folder.isEmpty() && QFileInfo(folder).absoluteFilePath() ==
                                                        QFileInfo(m_context.clipArtFolder).absoluteFilePath();
    std::vector<std::shared_ptr<CCPictCell>> cells;
    cells.reserve(size_t(items.size()));
    for (const QVariant &value : items) {
        const QVariantMap item = value.toMap();
        QString name = item.value(QStringLiteral("name")).toString();
        auto cell = std::make_shared<CCPictCell>();
        const QVariant given = item.value(QStringLiteral("image"));
        // An item that brings its own image needs no file, so the existence check is left out. The
        // image is registered under a free name, by which the cell then refers to it. The
        // reference is set before the image, because setting a reference marks the cell as not
        // loaded.
        if (given.isValid() && !given.value<QImage>().isNull()) {
            const QImage image = given.value<QImage>();
            const QString registered = freeFullSizeName(name);
            FTSetImageNamed(registered, image);
            cell->setImageReference(registered);
            cell->setFixedImage(image);
        } else {
            const bool movie = name.startsWith(kPrefixMovie);
            // A movie name holds its full path after the prefix, so the folder is not put in front
            // of it.
            const QString path = movie ? name.mid(kPrefixMovie.size()) : base + name;
            if (path.isEmpty() || !QFileInfo::exists(path))
                continue;
            if (movie)
                cell->setImageReference(name);
            else if (clipArtFolder)
                cell->setImageReference(name);
            else
                cell->setImageReference(kPrefixFile + QFileInfo(path).absoluteFilePath());
        }
        const QString hint = item.value(QStringLiteral("hint")).toString();
        // Without a hint the caption is the file name less its last suffix: "pets/cat.big.png"
        // gives "cat.big".
        cell->setImageHint(hint.isEmpty() ? QFileInfo(name).completeBaseName() : hint);
        cells.push_back(std::move(cell));
    }
    // Counted before the padding: 7 pictures in 3 columns give a count of 7 and 9 cells.
    m_count = int(cells.size());
    const int rows = (m_count + m_columns - 1) / m_columns;
    while (int(cells.size()) < rows * m_columns)
        cells.push_back(std::make_shared<CCPictCell>());
    m_cells = std::move(cells);
    m_webImages.clear();
    // The old index would now point at a different picture.
    m_selected = -1;
    sizeToCells();
}

void CCPictCatalog::clearMatrix()
{
    m_cells.clear();
    m_webImages.clear();
    m_count = 0;
    m_selected = -1;
    sizeToCells();
}

// Pads to whole rows like fill: 64 pending cells in 5 columns make 13 rows and 65 cells, the last
// one empty and not pending.
void CCPictCatalog::prepareMatrixWithSender()
{
    m_count = kPendingWebCells;
    const int rows = (kPendingWebCells + m_columns - 1) / m_columns;
    std::vector<std::shared_ptr<CCPictCell>> cells;
    cells.reserve(size_t(rows * m_columns));
    for (int i = 0; i < rows * m_columns; ++i) {
        auto cell = std::make_shared<CCPictCell>();
        if (i < kPendingWebCells)
            cell->setImageReference(kPlaceholder);
        cells.push_back(std::move(cell));
    }
    m_cells = std::move(cells);
    m_webImages.clear();
    m_selected = -1;
    sizeToCells();
}

// Results may come in any order, since each one carries its position. The cell there is replaced
// by a new one, whether it was pending, empty or already filled.
void CCPictCatalog::dynamicAddImage(int position, const QImage &thumbnail, const QString &imageUrl,
                                    const QString &webSite, const QString &content, const QString &title)
{
    if (position < 0)
        return;
    // Blanks separate the three fields, and webAddressOfReference splits at them again, so the
    // addresses themselves must not contain one.
    const QString name = QStringLiteral("PREFIX_URL_NEED_LOAD ") + imageUrl + QLatin1Char(' ') + webSite;
    // A picture already registered under this name is used again, and the new thumbnail is then
    // not needed.
    CDDImageRef image = CDDImageRegistry::imageNamed(name);
    if (!image && !thumbnail.isNull()) {
        image = CDDImage::fromImage(thumbnail);
        CDDImageRegistry::setName(image, name);
    }
    // Grows the grid for a result beyond its end: position 70 with 64 cells in 4 columns gives 18
    // rows, 72 cells and a count of 71, the cells skipped on the way staying empty.
    if (position >= int(m_cells.size())) {
        const int rows = (position + 1 + m_columns - 1) / m_columns;
        while (int(m_cells.size()) < rows * m_columns)
            m_cells.push_back(std::make_shared<CCPictCell>());
        m_count = std::max(m_count, position + 1);
    }
    auto cell = std::make_shared<CCPictCell>();
    cell->setImageReference(name);
    cell->setImageHint(content);
    if (image) {
        cell->setFixedImage(image->image());
        // Held here because dragData looks the name up in the registry again when the cell is
        // dragged.
        m_webImages.push_back(image);
    }
    // Takes the path part of the address first, so a query after the file name does not end up in
    // the tip.
    const QString last = QFileInfo(QUrl(CCPictCell::webAddressOfReference(name)).path()).fileName();
    // Passing the three texts in one call replaces the markers together; a "%2" inside the content
    // is not taken for a marker.
    cell->setToolTipText(QStringLiteral("%1\n%2\n%3").arg(content, title, last));
    m_cells[size_t(position)] = std::move(cell);
    sizeToCells();
}

// Looks for the first row with a pending cell and cuts the grid after it, along with results that
// had already arrived further down. With 4 columns and results 0 to 5 in place, row 1 has cells 6
// and 7 emptied, 8 cells remain and the count becomes 6.
void CCPictCatalog::clearLoadingCells()
{
    for (int row = 0; row < rows(); ++row) {
        bool pending = false;
        for (int column = 0; column < m_columns; ++column) {
            const auto &cell = m_cells[size_t(row * m_columns + column)];
            if (CCPictCell::referenceKind(cell->imageRef()) == CCPictCell::Kind::Placeholder) {
                pending = true;
                cell->setImageReference(QString());
            }
        }
        if (pending) {
            m_cells.resize(size_t((row + 1) * m_columns));
            m_count = std::min(m_count, (row + 1) * m_columns);
            int filled = 0;
            for (const auto &cell : m_cells)
                if (!cell->imageRef().isEmpty())
                    ++filled;
            m_count = filled;
            break;
        }
    }
    sizeToCells();
}

// For a count of 6 in 4 columns, 2 rows remain and cells 6 and 7 are replaced if still pending; a
// cell there with another reference is left alone. The count is first clamped to the cells
// present, and 0 empties the grid.
void CCPictCatalog::trimPendingCells(int count)
{
    count = std::clamp(count, 0, int(m_cells.size()));
    const int rows = (count + m_columns - 1) / m_columns;
    m_cells.resize(size_t(rows * m_columns));
    for (int i = count; i < int(m_cells.size()); ++i)
        if (CCPictCell::referenceKind(m_cells[size_t(i)]->imageRef()) == CCPictCell::Kind::Placeholder)
            m_cells[size_t(i)] = std::make_shared<CCPictCell>();
    m_count = count;
    sizeToCells();
}

// Leaves out cells with an empty reference, so padding does not show up. Clip-art names, web names
// and movie names with their prefix are passed on as they are.
QVariantList CCPictCatalog::getImages() const
{
    QVariantList images;
    for (const auto &cell : m_cells) {
        QString reference = cell->imageRef();
        if (reference.isEmpty())
            continue;
        if (reference.startsWith(kPrefixFile))
            reference = reference.mid(kPrefixFile.size());
        images.append(QVariantMap {{QStringLiteral("Image Path"), reference}});
    }
    return images;
}

// Loaders are started from painting, so a repaint is enough to load the visible cells passed over
// during the drag.
void CCPictCatalog::stopTrackingScrollerKnob()
{
    update();
}

// Painting drives the loading: the first paint of a cell finds no image and starts its loader, and
// the repaint after that finds the thumbnail in the cache.
void CCPictCatalog::drawCell(QPainter &painter, int index)
{
    const std::shared_ptr<CCPictCell> cell = cellAt(index);
    if (!cell)
        return;
    const QString reference = cell->imageRef();
    QImage image = cell->displayImage();
    const CCPictCell::Kind kind = CCPictCell::referenceKind(reference);
    // A null reference without an image, as clearLoadingCells leaves behind, means a blank place:
    // not even the tile is drawn.
    if (image.isNull() && reference.isNull())
        return;
    const QRectF frame = cellFrame(index);

    // Loaders start only on the main thread, from here; the scroller's state is read here too.
    const bool knobDragged = scroller() && scroller()->isSliderDown();
    // When the loaders are all busy, startLoader refuses and nothing is queued. A loader that ends
    // asks for a repaint, which comes through here again for the cells still waiting.
    if (image.isNull() && !cell->isImageLoading() && (!knobDragged || m_allowLoadWhileScroll)) {
        std::weak_ptr<bool> alive = m_alive;
        QPointer<CCPictCatalog> self(this);
        // The callback runs on a pool thread, where the widget must not be touched. It posts to
        // the application object, and the test whether the grid still exists is made on the main
        // thread, so the grid cannot go away between test and update.
        CCPictCell::startLoader(cell, m_context, [alive, self] {
            QMetaObject::invokeMethod(
                qApp, [alive, self] {
                    if (!alive.expired() && self)
                        self->update();
                },
                Qt::QueuedConnection);
        });
    }

    drawTile(painter, index);

    const QRectF area = CCPictCell::pictureRect(frame);
    if (kind == CCPictCell::Kind::Placeholder) {
        painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
        painter.drawRect(area.adjusted(6, 6, -6, -6));
    } else if (!image.isNull()) {
        drawPicture(painter, area, image, true);
    }
    if (!cell->fullImageExist()) {
        // The picture's file is gone: a red cross over the picture.
        painter.setPen(QPen(QColor(210, 30, 30), 3));
        const QRectF mark(area.center() - QPointF(10, 10), QSizeF(20, 20));
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.topRight(), mark.bottomLeft());
    }
    drawCaption(painter, frame, cell->imageHint());
}

// Tool tips come from the cell's text, which is empty until its thumbnail has loaded or a web
// result has set it. The event counts as handled even then, and a tip still showing from another
// cell is hidden.
bool CCPictCatalog::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_allowToolTips) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::shared_ptr<CCPictCell> cell = cellAt(cellIndexAt(help->pos()));
        const QString tip = cell ? cell->toolTip() : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    // Copy belongs to the grid while it has the focus, not to the window's Edit menu.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy) &&
        m_selected >= 0) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void CCPictCatalog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && m_selected >= 0) {
        copyCell(m_selected);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CCPictCatalog::copyCell(int index) const
{
    QMimeData *data = dragData(index);
    if (!data)
        return false;
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    return true;
}

// A click counts when button down and up fall on the same cell. The pressed index is cleared
// first, so each way out ends the press.
void CCPictCatalog::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = m_pressed;
    m_pressed = -1;
    if (event->button() != Qt::LeftButton || index < 0 || index != cellIndexAt(event->position())) {
        update();
        return;
    }
    const std::shared_ptr<CCPictCell> cell = cellAt(index);
    const CCPictCell::Kind kind = cell ? CCPictCell::referenceKind(cell->imageRef()) : CCPictCell::Kind::None;
    // Empty and still pending cells have nothing to insert, so they are neither selected nor
    // reported.
    if (kind == CCPictCell::Kind::None || kind == CCPictCell::Kind::Placeholder) {
        update();
        return;
    }
    // Selected before the signal, so a slot that asks for the selection gets this cell.
    selectCell(index);
    Q_EMIT cellActivated(index);
}

// The caller owns the result. Null means that the cell has nothing to give: no such cell, no
// picture, a missing file, or a smart shape without a maker.
QMimeData *CCPictCatalog::dragData(int index) const
{
    const std::shared_ptr<CCPictCell> cell = cellAt(index);
    if (!cell)
        return nullptr;
    const QString reference = cell->imageRef();
    // Tested ahead of the kinds, because a shape's reference may look like any clip-art name or
    // file.
    if (isSmartShape(reference))
        return m_shapeDragMaker ? m_shapeDragMaker(cell) : nullptr;
    auto *data = new QMimeData;
    QImage picture;
    switch (CCPictCell::referenceKind(reference)) {
    // Images registered by fill arrive here too, as "FULLSIZE_" is not a prefix that referenceKind
    // tells apart.
    case CCPictCell::Kind::ClipArt: {
        const QString name = reference;
        picture = CCEnvironment::loadFullSizedImage(name);
        if (m_context.byReference)
            data->setData(QStringLiteral("application/x-lumora-named-image"), name.toUtf8());
        const QString folder = m_context.clipArtFolder.isEmpty() ? CCEnvironment::clipArtPath() : m_context.clipArtFolder;
        addPdfForm(data, folder + QLatin1Char('/') + name);
        break;
    }
    case CCPictCell::Kind::File: {
        const QString path = CCPictCell::pathOfReference(reference);
        // Read anew from the file instead of using the small thumbnail, with 4096 as the longest
        // side: 8000 x 6000 goes out as 4096 x 3072.
        picture = CCPictCell::thumbnailOfFile(path, 4096);
        if (m_context.byReference)
            data->setData(QStringLiteral("application/x-lumora-dataref"), path.toUtf8());
        addPdfForm(data, path);
        break;
    }
    case CCPictCell::Kind::WebResult:
        // The placeholder by its name: the design downloads the full picture.
        picture = cell->displayImage();
        // The name is passed on just while the registry knows it; otherwise the receiver gets the
        // thumbnail alone.
        if (m_context.byReference && CDDImageRegistry::imageNamed(reference))
            data->setData(QStringLiteral("application/x-lumora-named-image"), reference.toUtf8());
        break;
    default:
        picture = cell->displayImage();
        break;
    }
    // If the full picture could not be read, the thumbnail on show goes instead.
    if (picture.isNull())
        picture = cell->displayImage();
    if (picture.isNull() || !cell->fullImageExist()) {
        // Nobody else holds the data yet, so giving up has to free it.
        delete data;
        return nullptr;
    }
    data->setImageData(picture);
    return data;
}

// A result from dragData implies that the cell exists, so the cell is not tested again.
void CCPictCatalog::startDrag(int index)
{
    QMimeData *data = dragData(index);
    if (!data)
        return;
    const std::shared_ptr<CCPictCell> cell = cellAt(index);
    QImage shown = cell->displayImage();
    // What a shape-drag maker returns need not contain an image; the cell's own picture is then
    // shown under the pointer.
    if (data->hasImage()) {
        const QImage full = qvariant_cast<QImage>(data->imageData());
        const CCPictCell::Kind kind = CCPictCell::referenceKind(cell->imageRef());
        // Files and registered images have a larger picture at hand, shown 196 pixels wide: 4096 x
        // 3072 becomes 196 x 147. Other cells drag their thumbnail.
        if (!full.isNull() && (kind == CCPictCell::Kind::File || cell->imageRef().startsWith(kFullSize)))
            shown = full.scaledToWidth(196, Qt::SmoothTransformation);
    }
    execDrag(data, shown);
}
