/*
 * Keeps the state of one picture cell and loads its thumbnail on a small shared thread pool. The
 * prefix of the cell's reference string decides where the picture comes from. startLoader takes
 * one of a limited number of slots and runs load, which reads without holding the cell's mutex and
 * then puts the thumbnail into the shared cache. displayImage fetches it from there, and if the
 * cache has dropped it, marks the cell as not loaded so that a later paint starts over. The cell's
 * mutex guards its texts and image; a separate lock guards the slot counts.
 */
#include "media/catalog/CCPictCell.h"

#include "foundation/CDDImage.h"
#include "import/video/CCDVideoProbe.h"
#include "media/catalog/CCPictImageCache.h"
#include "media/clipart/CCClipArtFile.h"
#include "platform/ThreadPlacement.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPictCell, "lumora.media.cells")

namespace {

const QString kPrefixFile = QStringLiteral("PREFIX_FILE");
const QString kPrefixMovie = QStringLiteral("QT_MOVIE_FILE");
const QString kPrefixUrl = QStringLiteral("PREFIX_URL");
const QString kPlaceholder = QStringLiteral("border_dash");
const QString kCustomThumbnail = QStringLiteral("CustomThumnail");
constexpr int kThumbnailSide = 100;
constexpr int kMaxSourceSide = 16384;

// The lock covers the counts as well as the setting and clearing of a cell's m_loading, so flag
// and count change together.
struct Loaders
{
    QMutex lock;
    int running = 0;
    int peak = 0;
    QThreadPool *pool = nullptr;
};

Loaders &loaders()
{
    // Never destroyed: loaders still running when the program ends must find it.
    static Loaders *l = [] {
        auto *made = new Loaders;
        made->pool = new QThreadPool;
        made->pool->setMaxThreadCount(CCPictCell::kMaxLoaders);
        // Threads idle for 5 seconds end and are made again when needed.
        made->pool->setExpiryTimeout(5000);
        return made;
    }();
    return *l;
}

// Shrinks but does not enlarge: with a side of 100, 300 x 150 becomes 100 x 50 while 80 x 60 is
// returned as it is.
QImage scaledToSide(const QImage &image, int side)
{
    if (image.isNull() || (image.width() <= side && image.height() <= side))
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Painted onto a QImage, which Qt allows outside the main thread; load calls this from a pool
// thread.
QImage movieUnreadable()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 90, 90));
    QPainter p(&image);
    p.setPen(QPen(QColor(220, 60, 60), 4));
    p.drawLine(20, 10, 44, 38);
    p.drawLine(44, 10, 20, 38);
    return image;
}

} // namespace

// Goes by the text alone and touches no file. The test for web results also takes in the longer
// "PREFIX_URL_NEED_LOAD" and "PREFIX_URL_LOADED". Whatever has no known prefix counts as a
// clip-art name, so a new kind of reference needs its test above the last line.
CCPictCell::Kind CCPictCell::referenceKind(const QString &reference)
{
    if (reference.isEmpty())
        return Kind::None;
    if (reference == kPlaceholder)
        return Kind::Placeholder;
    if (reference.startsWith(kPrefixUrl))
        return Kind::WebResult;
    if (reference.startsWith(kPrefixFile))
        return Kind::File;
    if (reference.startsWith(kPrefixMovie))
        return Kind::Movie;
    return Kind::ClipArt;
}

// "PREFIX_FILE/pics/cat.png" gives "/pics/cat.png". Clip-art names give an empty path, since they
// mean something just together with the clip-art folder.
QString CCPictCell::pathOfReference(const QString &reference)
{
    switch (referenceKind(reference)) {
    case Kind::File:
        return reference.mid(kPrefixFile.size());
    case Kind::Movie:
        return reference.mid(kPrefixMovie.size());
    default:
        return {};
    }
}

QString CCPictCell::webAddressOfReference(const QString &reference, QString *site)
{
    // Cleared before the first return, so the caller does not keep an older page address when the
    // reference does not fit.
    if (site)
        site->clear();
    // One reading for the three forms: the prefix is the first blank-separated field.
    if (referenceKind(reference) != Kind::WebResult)
        return {};
    const QStringList fields = reference.split(QLatin1Char(' '));
    const QString prefix = fields.value(0);
    // Stricter than referenceKind, which looks at the beginning alone: a first field such as
    // "PREFIX_URLS" is refused here.
    if (prefix != QLatin1String("PREFIX_URL_NEED_LOAD") && prefix != QLatin1String("PREFIX_URL_LOADED") &&
        prefix != kPrefixUrl)
        return {};
    if (site && fields.size() > 2)
        *site = fields.at(2);
    // value() answers an empty string where the field is missing, so a bare prefix does no harm.
    return fields.value(1);
}

// Chooses between a bare name, a bare size, hint and name, and hint, name and size. An invalid
// pixel size means that the source's size is unknown, as when a clip-art thumbnail was read in
// place of the picture; the size line is then left out, unless fullSize asks for the image's own
// size.
QString CCPictCell::toolTipText(int format, const QString &hint, const QString &reference, const QSize &pixels,
                                const QSize &imageSize, bool fullSize)
{
    const QString path = pathOfReference(reference).isEmpty() ? reference : pathOfReference(reference);
    const QString last = QFileInfo(path).fileName();
    const auto size = [](const QSize &s) { return QStringLiteral("%1x%2 pixels").arg(s.width()).arg(s.height()); };
    if (format == 1)
        return QFileInfo(last).completeBaseName();
    if (hint.isEmpty())
        return size(imageSize);
    if (fullSize)
        return QStringLiteral("%1\n%2\n").arg(hint, last) + size(pixels.isValid() ? pixels : imageSize);
    if (pixels.isValid())
        return QStringLiteral("%1\n%2\n").arg(hint, last) + size(pixels);
    return QStringLiteral("%1\n%2").arg(hint, last);
}

// Drops what was derived from the former reference, so the next paint loads anew. Null, unlike
// merely empty, also clears the fixed image and the hint; with another reference a fixed image
// stays and goes on being shown.
void CCPictCell::setImageReference(const QString &reference)
{
    QMutexLocker lock(&m_mutex);
    m_imageRef = reference;
    m_toolTip.clear();
    m_pixels = QSize();
    if (reference.isNull()) {
        m_fixedImage = QImage();
        m_imageHint.clear();
    }
    m_loaded = false;
}

QString CCPictCell::imageRef() const
{
    QMutexLocker lock(&m_mutex);
    return m_imageRef;
}

void CCPictCell::setImageHint(const QString &hint)
{
    QMutexLocker lock(&m_mutex);
    m_imageHint = hint;
}

QString CCPictCell::imageHint() const
{
    QMutexLocker lock(&m_mutex);
    return m_imageHint;
}

void CCPictCell::setItemDictionary(const QVariantMap &item)
{
    QMutexLocker lock(&m_mutex);
    m_item = item;
}

QVariantMap CCPictCell::itemDictionary() const
{
    QMutexLocker lock(&m_mutex);
    return m_item;
}

// A fixed image is shown ahead of the cache. Setting a null one takes it away and lets the cell
// load by its reference again.
void CCPictCell::setFixedImage(const QImage &image)
{
    QMutexLocker lock(&m_mutex);
    m_fixedImage = image;
    m_loaded = !image.isNull();
}

QString CCPictCell::toolTip() const
{
    QMutexLocker lock(&m_mutex);
    return m_toolTip;
}

void CCPictCell::setToolTipText(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_toolTip = text;
}

QSize CCPictCell::sourcePixelSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_pixels;
}

// Reads the reference without locking, so the caller must hold m_mutex, as displayImage and load
// do.
QString CCPictCell::cacheName() const
{
    // The thumbnail of a file is kept apart from the file's full picture.
    return referenceKind(m_imageRef) == Kind::File ? m_imageRef + kCustomThumbnail : m_imageRef;
}

// Does not load by itself: a null image tells the caller that a loader is needed.
QImage CCPictCell::displayImage() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_fixedImage.isNull())
        return m_fixedImage;
    if (!m_loaded)
        return {};
    const QImage image = CCPictImageCache::image(cacheName());
    if (image.isNull())
        m_loaded = false; // dropped by the budget: load again
    return image;
}

// True if a loader was started. False covers a cell with nothing to load, one already loaded or
// loading, and a full set of slots; the caller may simply ask again later.
bool CCPictCell::startLoader(const std::shared_ptr<CCPictCell> &cell, const LoadContext &context,
                             std::function<void()> done)
{
    if (!cell)
        return false;
    const Kind kind = referenceKind(cell->imageRef());
    // Web results get their thumbnail from the grid and pending cells have no picture yet, so
    // there is no file to read for them.
    if (kind == Kind::None || kind == Kind::Placeholder || kind == Kind::WebResult)
        return false;
    if (cell->m_loaded && !cell->displayImage().isNull())
        return false;
    Loaders &l = loaders();
    {
        // Testing and taking the slot happen under one lock; otherwise two callers could both see
        // the last free slot.
        QMutexLocker lock(&l.lock);
        if (cell->m_loading || l.running >= kMaxLoaders)
            return false;
        cell->m_loading = true;
        l.peak = std::max(l.peak, ++l.running);
    }
    // The task holds the cell by shared pointer and the context by value, so it can finish even if
    // the grid has been refilled or destroyed meanwhile.
    l.pool->start(ThreadPlacement::awayFromCaller([cell, context, done = std::move(done)] {
        cell->load(context);
        {
            Loaders &l = loaders();
            QMutexLocker lock(&l.lock);
            cell->m_loading = false;
            --l.running;
        }
        // Called after the slot is given back and outside the lock, so a repaint it brings about
        // can start the next loader.
        if (done)
            done();
    }));
    return true;
}

// Limits the threads, not the slots: with 1 thread, up to kMaxLoaders tasks still count as running
// while they wait in the pool.
void CCPictCell::setLoaderThreads(int threads)
{
    loaders().pool->setMaxThreadCount(std::clamp(threads, 1, kMaxLoaders));
}

int CCPictCell::loaderThreads()
{
    return loaders().pool->maxThreadCount();
}

int CCPictCell::loadersRunning()
{
    Loaders &l = loaders();
    QMutexLocker lock(&l.lock);
    return l.running;
}

int CCPictCell::loadersPeak()
{
    Loaders &l = loaders();
    QMutexLocker lock(&l.lock);
    return l.peak;
}

void CCPictCell::resetLoadersPeak()
{
    Loaders &l = loaders();
    QMutexLocker lock(&l.lock);
    // Starts from the loaders now running instead of 0, since they belong to the new measurement
    // too.
    l.peak = l.running;
}

// Polls every 2 milliseconds and gives up after the timeout. A slot is given back before the
// task's callback is called, so callbacks may still be under way when this answers true;
// endLoaders waits for whole tasks.
bool CCPictCell::waitForLoaders(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (loadersRunning() > 0) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

void CCPictCell::endLoaders()
{
    // Loaders start only on the main thread, which is here: none starts while this waits.
    loaders().pool->waitForDone();
}

// Judged by the suffix alone. SVG is not among these and goes through the image reader in
// thumbnailOfFile.
bool CCPictCell::isPageFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("pdf") || suffix == QLatin1String("eps") || suffix == QLatin1String("ps") ||
           suffix == QLatin1String("epsi") || suffix == QLatin1String("epsf");
}

// Fits the page into the box with its proportions kept, enlarging small pages as well: 612 x 792
// points in a 100 x 100 box come to about 77 x 100 pixels. What it reports through points is the
// page size in points, which callers then treat as the pixel size.
QImage CCPictCell::pageThumbnail(const QString &path, const QSize &box, QSize *points)
{
    const CDDImageRef page = CDDImage::fromFile(path);
    if (!page || !page->isVector() || !(page->width() > 0) || !(page->height() > 0) || box.isEmpty())
        return {};
    const QSize target = CDDImage::boundedPixels(page->size().scaled(QSizeF(box), Qt::KeepAspectRatio));
    if (target.isEmpty())
        return {};
    QImage image(target, QImage::Format_RGB32);
    // A page may leave its background unpainted, and this format has no transparency, so paper
    // white goes in first.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QPoint(0, 0), page->rendered(target));
    }
    if (points)
        *points = page->size().toSize();
    return image;
}

// The longest side of the result is at most `side`. `pixels` receives the size before scaling, so
// the tool tip can tell it although a small image was decoded.
QImage CCPictCell::thumbnailOfFile(const QString &path, int side, QSize *pixels)
{
    if (isPageFile(path))
        return pageThumbnail(path, QSize(side, side), pixels);
    // Read by the format its name gives, where that format reads it: guessing the format makes
    // the reader load and ask every image plugin.
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    // The suffix did not fit the content. The file name is set again and the format cleared, so
    // that the reader starts over and looks at the content.
    if (!reader.canRead()) {
        reader.setFileName(path);
        reader.setFormat(QByteArray());
        reader.setAutoDetectImageFormat(true);
    }
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        // Decided from the size the reader reports before decoding, so an oversized picture does
        // not take up the memory for its pixels.
        if (size.width() > kMaxSourceSide || size.height() > kMaxSourceSide)
            return {};
        if (pixels)
            *pixels = size;
        // Asking the reader for the small size lets formats that can do so decode less. A 5000 x
        // 10 strip at side 100 would come to 100 x 0, which expandedTo raises to 100 x 1.
        if (size.width() > side || size.height() > side)
            reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return {};
    // Some formats do not tell their size before they are read; it is then taken from the decoded
    // image, which the last line still has to shrink.
    if (pixels && !size.isValid())
        *pixels = image.size();
    return scaledToSide(image, side);
}

// Runs on a pool thread with a copy of the reference. Reading takes place without the mutex, so
// painting is not held up, and the result is stored at the end if the reference is still the same.
void CCPictCell::load(const LoadContext &context)
{
    const QString reference = imageRef();
    QImage image;
    QSize pixels;
    bool fullSize = false; // a clip-art file with a mask, read whole
    switch (referenceKind(reference)) {
    case Kind::File: {
        const QString path = pathOfReference(reference);
        if (QFileInfo(path).suffix().compare(QLatin1String("hpi"), Qt::CaseInsensitive) == 0) {
            image = CCClipArtFile::read(path);
            // Noted before scaling, since afterwards just the thumbnail's size would be left.
            pixels = image.size();
            image = scaledToSide(image, kThumbnailSide);
        } else {
            image = thumbnailOfFile(path, kThumbnailSide, &pixels);
        }
        break;
    }
    case Kind::ClipArt: {
        const QFileInfo name(reference);
        // The thumbnail mirrors the picture's subfolder under a .jpg name: "Animals/cat.png" looks
        // for "Animals/cat.jpg". A bare "cat.png" has the path ".", which is left out, and looks
        // for "cat.jpg".
        const QString thumbnail = context.thumbnailFolder + QLatin1Char('/') +
                                  (name.path() == QLatin1String(".") ? QString() : name.path() + QLatin1Char('/')) +
                                  name.completeBaseName() + QStringLiteral(".jpg");
        const QString full = context.clipArtFolder + QLatin1Char('/') + reference;
        // The ready thumbnail is preferred to the picture itself. Its own size is not passed on as
        // the pixel size, because it would not be the picture's.
        if (QFileInfo(thumbnail).isFile()) {
            image = thumbnailOfFile(thumbnail, kThumbnailSide);
        } else if (QFileInfo(full).isFile()) {
            if (name.suffix().compare(QLatin1String("hpi"), Qt::CaseInsensitive) == 0) {
                fullSize = true;
                image = CCClipArtFile::read(full);
                pixels = image.size();
                image = scaledToSide(image, kThumbnailSide);
            } else {
                image = thumbnailOfFile(full, kThumbnailSide, &pixels);
            }
        }
        break;
    }
    case Kind::Movie: {
        const CCDVideoInfo info = CCDVideoProbe::probe(pathOfReference(reference), true,
                                                       QSize(kThumbnailSide, kThumbnailSide));
        if (info.poster.isNull()) {
            // Never tried again: the reference becomes empty.
            QMutexLocker lock(&m_mutex);
            if (m_imageRef == reference) {
                // Empty but not null. The kind becomes None, so startLoader refuses the cell, a
                // click on it does nothing and getImages leaves it out, while the fixed image
                // keeps the crossed picture on show.
                m_imageRef = QString(QLatin1String(""));
                m_fixedImage = movieUnreadable();
                m_loaded = true;
            }
            return;
        }
        image = info.poster;
        pixels = info.size;
        break;
    }
    default:
        return;
    }
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        qCWarning(lcPictCell).noquote() << QStringLiteral("No ClipArt image reference '%1' found").arg(reference);
        return;
    }

    QMutexLocker lock(&m_mutex);
    if (m_imageRef != reference)
        return; // the cell was given another picture meanwhile
    // Cached before m_loaded is set, all under the mutex that displayImage takes too, so no paint
    // sees the flag without the picture having been stored.
    CCPictImageCache::insert(cacheName(), image);
    m_pixels = pixels;
    if (context.allowToolTips)
        m_toolTip = toolTipText(context.toolTipFormat, m_imageHint, reference, pixels, image.size(), fullSize);
    m_loaded = true;
}

// Leaves 5 at the top and sides and 18 below for the caption: a 100 x 100 frame at the origin
// gives a picture area from 5 to 82 in height, with the caption starting at 85. Rounding x up puts
// the left edge on a whole pixel when the frame lies at a fraction.
QRectF CCPictCell::pictureRect(const QRectF &frame)
{
    return QRectF(std::ceil(frame.x() + 5), frame.y() + 5, frame.width() - 10, frame.height() - 23);
}

QRectF CCPictCell::captionRect(const QRectF &frame)
{
    return QRectF(frame.x(), frame.y() + frame.height() - 15, frame.width(), 15);
}

// The side that reaches the container's edge first sets the scale: 200 x 100 in 50 x 50 gives 50 x
// 25, and 100 x 200 gives 25 x 50. Small images are enlarged, and the result sits in the top left
// corner, not in the middle. An empty image or container gives an empty rectangle, which also
// avoids dividing by zero.
QRectF CCPictCell::imageRectForImage(const QSizeF &image, const QRectF &container)
{
    if (image.isEmpty() || container.isEmpty())
        return QRectF(container.topLeft(), QSizeF());
    if (image.width() / image.height() > container.width() / container.height())
        return QRectF(container.topLeft(),
                      QSizeF(container.width(), image.height() * container.width() / image.width()));
    return QRectF(container.topLeft(), QSizeF(image.width() * container.height() / image.height(), container.height()));
}
