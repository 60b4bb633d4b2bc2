/*
 * Keeps one process-wide clip-art reader behind a mutex and forwards each load to it.
 */
#include "foundation/FTClipArtReader.h"

#include <QMutex>

namespace {

QMutex &readerMutex()
{
    static QMutex mutex;
    return mutex;
}

FTClipArtReader &installedReader()
{
    static FTClipArtReader reader;
    return reader;
}

} // namespace

void FTSetClipArtReader(FTClipArtReader reader)
{
    QMutexLocker lock(&readerMutex());
    installedReader() = std::move(reader);
}

QImage loadHemeraImage(const QString &path)
{
    FTClipArtReader reader;
    {
        // The reader is copied out so that it runs without the lock held.
        QMutexLocker lock(&readerMutex());
        reader = installedReader();
    }
    return reader ? reader(path) : QImage();
}
