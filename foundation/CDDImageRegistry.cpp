/*
 * Maps names to images through two hash tables under one read-write lock: weak entries answer
 * lookups, strong ones keep chosen images alive. An image also stores its own name, so setName
 * changes tables and image together under the write lock, and nameOf takes the read lock.
 * imageOfFile looks the name up, reads the file with no lock held and then registers the result.
 */
#include "foundation/CDDImageRegistry.h"

#include <QHash>
#include <QReadWriteLock>

namespace {

struct Registry
{
    QReadWriteLock lock;
    QHash<QString, std::weak_ptr<CDDImage>> byName;
    QHash<QString, CDDImageRef> kept; // names registered to be kept
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

CDDImageRef CDDImageRegistry::imageNamed(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    Registry &r = registry();
    QReadLocker lock(&r.lock);
    const auto it = r.byName.constFind(name);
    return it == r.byName.constEnd() ? nullptr : it->lock();
}

bool CDDImageRegistry::setName(const CDDImageRef &image, const QString &name, bool keepAlive)
{
    if (!image)
        return false;
    Registry &r = registry();
    QWriteLocker lock(&r.lock);
    if (!name.isEmpty()) {
        const auto it = r.byName.constFind(name);
        if (it != r.byName.constEnd()) {
            const CDDImageRef holder = it->lock();
            // An expired entry does not block the name, and the image that already holds it may
            // register again.
            if (holder && holder != image)
                return false;
        }
    }
    if (!image->m_name.isEmpty()) {
        const auto it = r.byName.find(image->m_name);
        if (it != r.byName.end() && (it->expired() || it->lock() == image))
            r.byName.erase(it);
        // The strong hold ends here even when the name stays the same: registering again without
        // keepAlive leaves only the weak entry.
        const auto kept = r.kept.find(image->m_name);
        if (kept != r.kept.end() && *kept == image)
            r.kept.erase(kept);
    }
    image->m_name = name;
    if (!name.isEmpty()) {
        r.byName.insert(name, image);
        if (keepAlive)
            r.kept.insert(name, image);
    }
    // Forget names whose images are gone, so the table stays small.
    for (auto it = r.byName.begin(); it != r.byName.end();)
        it = it->expired() ? r.byName.erase(it) : std::next(it);
    return true;
}

QString CDDImageRegistry::nameOf(const CDDImage *image)
{
    if (!image)
        return QString();
    Registry &r = registry();
    QReadLocker lock(&r.lock);
    return image->m_name;
}

void CDDImageRegistry::clearName(const CDDImageRef &image)
{
    setName(image, QString());
}

QString CDDImage::name() const
{
    return CDDImageRegistry::nameOf(this);
}

CDDImageRef CDDImageRegistry::imageOfFile(const QString &path, const QString &name, bool keepAlive)
{
    // An empty name finds nothing and registers nothing, so the file is then read on each call.
    if (CDDImageRef known = imageNamed(name))
        return known;
    CDDImageRef image = CDDImage::fromFile(path);
    if (image && !setName(image, name, keepAlive)) {
        // Another thread read the same file meanwhile: share its image.
        if (CDDImageRef known = imageNamed(name))
            return known;
    }
    // Also reached when the other holder let go in between; the image then comes back without
    // having been given the name.
    return image;
}
