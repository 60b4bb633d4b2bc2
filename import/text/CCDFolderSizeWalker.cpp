/*
 * Runs one worker thread that takes folder paths from a queue and measures them in turn. m_mutex
 * guards the queue, the flags and the generation, and is released during a walk, whose callback
 * takes it to see whether to give up. m_wake tells the worker of new work or quitting, m_idle
 * tells stop() that a walk has ended.
 */
#include "import/text/CCDFolderSizeWalker.h"

#include "import/text/CCDDirectoryItem.h"

CCDFolderSizeWalker::CCDFolderSizeWalker(QObject *parent) : QObject(parent) {}

CCDFolderSizeWalker::~CCDFolderSizeWalker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_waiting.clear();
        ++m_generation;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CCDFolderSizeWalker::measure(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.insert(m_waiting.end(), paths.cbegin(), paths.cend());
        // The thread starts with the first request and outlives stop(), so later requests reuse
        // it.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
}

void CCDFolderSizeWalker::stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Emptying the queue first leaves the worker nothing to pick up next; the wait releases the
    // mutex, which the walk needs to notice the new generation.
    m_waiting.clear();
    ++m_generation;
    m_idle.wait(lock, [this] { return !m_busy; });
}

bool CCDFolderSizeWalker::isWalking() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_busy || !m_waiting.empty();
}

void CCDFolderSizeWalker::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_waiting.empty(); });
        if (m_quit)
            break;
        const QString path = m_waiting.front();
        m_waiting.pop_front();
        const quint64 generation = m_generation;
        m_busy = true;
        lock.unlock();
        const qint64 bytes = CCDSizeForFolder(path, [this, generation] {
            std::lock_guard<std::mutex> check(m_mutex);
            return m_quit || m_generation != generation;
        });
        lock.lock();
        // A size measured to its end is announced, unless a stop came meanwhile.
        if (!m_quit && m_generation == generation)
            Q_EMIT sizeMeasured(path, bytes);
        m_busy = false;
        m_idle.notify_all();
    }
    m_busy = false;
    m_idle.notify_all();
}
