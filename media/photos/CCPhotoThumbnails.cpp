/*
 * Decodes pictures into small images on a thread pool and keeps them in a cache keyed by path. A
 * request marks its path as pending and starts a worker, which posts the image back to the
 * object's own thread. There take() stores it and emits loaded, after which thumbnail() finds it.
 * The mutex guards the cache and the pending set, which all instances share.
 */
#include "media/photos/CCPhotoThumbnails.h"

#include <QCache>
#include <QCoreApplication>
#include <QImageReader>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <cmath>

namespace {

// Thumbnails by path, weighed in kilobytes: 256 MB.
QMutex s_mutex;
QCache<QString, QImage> s_cache(256 * 1024);
QSet<QString> s_pending;

} // namespace

CCPhotoThumbnails::CCPhotoThumbnails(QObject *parent) : QObject(parent), m_pool(new QThreadPool(this))
{
    m_pool->setMaxThreadCount(kMaxThreads);
}

CCPhotoThumbnails *CCPhotoThumbnails::shared()
{
    static QPointer<CCPhotoThumbnails> instance;
    if (!instance)
        instance = new CCPhotoThumbnails(QCoreApplication::instance());
    return instance;
}

QImage CCPhotoThumbnails::thumbnail(const QString &path) const
{
    QMutexLocker lock(&s_mutex);
    const QImage *image = s_cache.object(path);
    // Copied while the lock is held, since the cache owns the pointer and a later insert may evict
    // it.
    return image ? *image : QImage();
}

QSize CCPhotoThumbnails::thumbnailSize(const QSize &pictureSize, const QSize &box)
{
    if (pictureSize.isEmpty() || box.isEmpty())
        return QSize();
    const double aspect = double(pictureSize.width()) / pictureSize.height();
    // A box wider in proportion than the picture limits the height: 100x200 in 160x160 gives
    // 80x160, while 200x100 gives 160x80.
    if (double(box.width()) / box.height() > aspect)
        return QSize(std::max(1, int(aspect * box.height())), box.height());
    return QSize(box.width(), std::max(1, int(box.width() / aspect)));
}

void CCPhotoThumbnails::request(const QString &path, const QSize &box)
{
    if (path.isEmpty())
        return;
    {
        QMutexLocker lock(&s_mutex);
        if (s_cache.contains(path) || s_pending.contains(path))
            return;
        s_pending.insert(path);
    }
    QPointer<CCPhotoThumbnails> self(this);
    m_pool->start([self, path, box] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage image;
        const QSize size = thumbnailSize(reader.size(), box);
        // Pictures whose header tells no size, or absurd ones, are not read.
        if (size.isValid() && qint64(reader.size().width()) * reader.size().height() <= qint64(32768) * 32768) {
            reader.setScaledSize(size);
            image = reader.read();
        }
        if (self)
            QMetaObject::invokeMethod(self, [self, path, image] { if (self) self->take(path, image); },
                                      Qt::QueuedConnection);
    });
}

void CCPhotoThumbnails::take(const QString &path, const QImage &image)
{
    {
        QMutexLocker lock(&s_mutex);
        s_pending.remove(path);
        // A failed read is neither cached nor announced; with its pending mark gone, a later
        // request tries again.
        if (image.isNull())
            return;
        // The cost is at least 1, so that images under a kilobyte still count towards the limit.
        s_cache.insert(path, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    }
    Q_EMIT loaded(path);
}

void CCPhotoThumbnails::waitForDone()
{
    m_pool->waitForDone();
    // The workers' results are queued calls, so they are delivered here without waiting for the
    // event loop.
    QCoreApplication::sendPostedEvents(this);
}
