#include "foundation/FTImageRegistry.h"

#include <QHash>
#include <QMutex>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, QImage> images;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

QImage FTImageNamed(const QString &name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.images.value(name);
}

void FTSetImageNamed(const QString &name, const QImage &image)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    if (image.isNull())
        r.images.remove(name);
    else
        r.images.insert(name, image);
}
