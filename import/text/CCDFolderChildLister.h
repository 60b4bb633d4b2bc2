#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CCDDirectoryItem;

// Lists the child folders of folders of the folder import on a thread of its own, so that
// opening a big folder in the tree never holds up the window. The children of each folder are
// made in order and kept by their folder on the owner's thread as they come; `childrenAdded`
// then tells which folder has new ones. `stop` drops what is waiting, ends the listing under
// way at its next entry and returns once the thread is idle; so does destruction. Stop before
// the folders given here go away.
class CCDFolderChildLister : public QObject
{
    Q_OBJECT
public:
    explicit CCDFolderChildLister(QObject *parent = nullptr);
    ~CCDFolderChildLister() override;

    // Makes the children of `folder` that are not made yet, after the folders already waiting.
    void list(CCDDirectoryItem *folder);
    void stop();
    // Whether folders are waiting, being listed, or have children not yet handed over.
    bool isListing() const;

Q_SIGNALS:
    void childrenAdded(CCDDirectoryItem *folder);

private:
    struct Made
    {
        quint64 generation;
        CCDDirectoryItem *folder;
        int index;
        std::unique_ptr<CCDDirectoryItem> child;
    };
    void handOver();

    QThreadPool m_pool;
    std::atomic<quint64> m_generation{0};
    std::atomic<int> m_jobs{0};
    mutable std::mutex m_mutex;
    std::vector<Made> m_made; // children made and not yet handed over
};
