/*
 * Holds pictures in a hash for lookup and their names in a linked list for order of use, in one
 * process-wide object behind one mutex. Reading a picture moves its name to the front, and storing
 * one puts it there, then drops from the back. Hash, list and byte total must change together
 * under the lock.
 */
#include "media/catalog/CCPictImageCache.h"

#include <QHash>
#include <QMutex>

#include <list>

namespace CCPictImageCache {

namespace {

struct Cache
{
    QMutex mutex;
    std::list<QString> order; // most recently used first
    struct Entry
    {
        QImage image;
        std::list<QString>::iterator position;
    };
    QHash<QString, Entry> entries;
    qint64 held = 0;
    qint64 budget = qint64(96) * 1024 * 1024;

    void drop(QHash<QString, Entry>::iterator it)
    {
        held -= it->image.sizeInBytes();
        order.erase(it->position);
        entries.erase(it);
    }
    // The most recently used picture (the front) always stays.
    void trim()
    {
        // With a budget of 100, pictures of 60 and 30 plus a new 50 make 140; the 60, if oldest,
        // goes and 80 remain.
        while (held > budget && order.size() > 1)
            drop(entries.find(order.back()));
    }
};

Cache &cache()
{
    static Cache c;
    return c;
}

} // namespace

QImage image(const QString &name)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    const auto it = c.entries.find(name);
    if (it == c.entries.end())
        return {};
    // Splicing moves the node without invalidating iterators, so the entry's stored position stays
    // right.
    c.order.splice(c.order.begin(), c.order, it->position);
    return it->image;
}

bool contains(const QString &name)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    return c.entries.contains(name);
}

void insert(const QString &name, const QImage &image)
{
    if (name.isEmpty())
        return;
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    const auto it = c.entries.find(name);
    // Dropping the old entry first takes its bytes off the total and keeps the name in the list
    // only once.
    if (it != c.entries.end())
        c.drop(it);
    if (image.isNull())
        return;
    c.order.push_front(name);
    c.entries.insert(name, {image, c.order.begin()});
    c.held += image.sizeInBytes();
    c.trim();
}

void remove(const QString &name)
{
    insert(name, QImage());
}

void clear()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.entries.clear();
    c.order.clear();
    c.held = 0;
}

qint64 budget()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    return c.budget;
}

void setBudget(qint64 bytes)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.budget = std::max<qint64>(0, bytes);
    c.trim();
}

qint64 bytesHeld()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    return c.held;
}

} // namespace CCPictImageCache
