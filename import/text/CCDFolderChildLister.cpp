/*
 * Builds the child items of folders on a worker and gives them to their folders in batches on this
 * object's own thread. A job started by list() puts each finished child in m_made under m_mutex;
 * handOver() moves them out, lets the folder adopt them and emits childrenAdded. Each job carries
 * the generation it started with, so one increment in stop() makes it stale.
 */
#include "import/text/CCDFolderChildLister.h"

#include "import/text/CCDDirectoryItem.h"

#include <QPointer>

#include <algorithm>
#include <iterator>

CCDFolderChildLister::CCDFolderChildLister(QObject *parent) : QObject(parent)
{
    // A single thread keeps folders in the order they were given; the timeout of -1 keeps it from
    // expiring between jobs.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

CCDFolderChildLister::~CCDFolderChildLister()
{
    stop();
}

void CCDFolderChildLister::list(CCDDirectoryItem *folder)
{
    if (!folder || folder->childCount() == 0)
        return;
    const quint64 generation = m_generation.load();
    ++m_jobs;
    m_pool.start([this, folder, generation] {
        const auto stopped = [this, generation] { return m_generation.load() != generation; };
        // Only the folder's fixed listing is read here; its kept children belong to the owner's
        // thread, so a child the owner made meanwhile is made again and dropped on handing over.
        for (int i = 0; i < folder->childCount() && !stopped(); ++i) {
            std::unique_ptr<CCDDirectoryItem> child = folder->makeChild(i, stopped);
            if (stopped())
                break;
            bool first = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                first = m_made.empty();
                m_made.push_back(Made{generation, folder, i, std::move(child)});
            }
            // Only the child that ends an empty list posts a call; for later ones handOver() posts
            // itself again while children remain.
            if (first)
                QMetaObject::invokeMethod(this, &CCDFolderChildLister::handOver, Qt::QueuedConnection);
        }
        --m_jobs;
    });
}

void CCDFolderChildLister::handOver()
{
    // A few children a turn of the event loop, so that the rows they bring never hold it up long.
    constexpr size_t kPerTurn = 16;
    std::vector<Made> made;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With 40 children waiting, successive turns take 16, 16 and 8.
        const size_t count = std::min(kPerTurn, m_made.size());
        made.assign(std::make_move_iterator(m_made.begin()), std::make_move_iterator(m_made.begin() + count));
        m_made.erase(m_made.begin(), m_made.begin() + count);
        if (!m_made.empty())
            QMetaObject::invokeMethod(this, &CCDFolderChildLister::handOver, Qt::QueuedConnection);
    }
    QList<CCDDirectoryItem *> added;
    for (Made &one : made) {
        if (one.generation != m_generation.load())
            continue;
        one.folder->adoptChild(one.index, std::move(one.child));
        if (!added.contains(one.folder))
            added << one.folder;
    }
    // A slot may delete this lister, so the loop checks before touching it again.
    const QPointer<CCDFolderChildLister> alive(this);
    for (CCDDirectoryItem *folder : std::as_const(added)) {
        Q_EMIT childrenAdded(folder);
        if (!alive)
            return;
    }
}

void CCDFolderChildLister::stop()
{
    // The increment comes first, or waitForDone() would sit through the whole listing under way.
    // Jobs dropped by clear() never reach their own decrement, hence the reset of m_jobs.
    ++m_generation;
    m_pool.clear();
    m_pool.waitForDone();
    m_jobs = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_made.clear();
}

bool CCDFolderChildLister::isListing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs.load() > 0 || !m_made.empty();
}
