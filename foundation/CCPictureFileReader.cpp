#include "foundation/CCPictureFileReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {

// The readers of every window: a few threads of their own, so that the canvas's drawing, which
// uses the global pool, never waits behind a photograph being decoded.
QThreadPool *readers()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
    }
    return pool;
}

} // namespace

CCPictureFileReader::CCPictureFileReader(QObject *parent) : QObject(parent)
{
}

CCPictureFileReader::~CCPictureFileReader() = default;

bool CCPictureFileReader::picture(const QString &ref, CDDImageRef *image)
{
    *image = nullptr;
    if (m_unread.contains(ref))
        return false;
    if (const auto it = m_read.find(ref); it != m_read.end()) {
        *image = it.value();
        m_taken.insert(ref, it.value());
        m_read.erase(it);
        return true;
    }
    if (const auto it = m_taken.constFind(ref); it != m_taken.cend()) {
        if (CDDImageRef shared = it.value().lock()) {
            *image = shared;
            return true;
        }
        m_taken.remove(ref);
    }
    if (m_reading.contains(ref))
        return true;
    if (!QCoreApplication::instance() || !QFileInfo(ref).isFile() || ref.endsWith(QLatin1String(".hpi"), Qt::CaseInsensitive))
        return false;
    m_reading.insert(ref);
    QPointer<CCPictureFileReader> self(this);
    QThreadPool *pool = readers();
    // The pool lives on this thread and waits for its work when it goes: it carries the answer.
    pool->start([pool, self, ref] {
        CDDImageRef read = CDDImage::fromFile(ref);
        QMetaObject::invokeMethod(
            pool,
            [self, ref, read] {
                if (self)
                    self->read(ref, read);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void CCPictureFileReader::read(const QString &ref, const CDDImageRef &image)
{
    m_reading.remove(ref);
    if (image)
        m_read.insert(ref, image);
    else
        m_unread.insert(ref);
    emit picturesArrived();
}
