#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Measures folders one after another on a thread of its own: each folder's size (the bytes of
// every file below it, links not followed) is announced by `sizeMeasured` on the owner's thread
// as soon as it is known. `stop` drops what is still waiting and ends the folder being walked
// at its next entry; so does destruction.
class CCDFolderSizeWalker : public QObject
{
    Q_OBJECT
public:
    explicit CCDFolderSizeWalker(QObject *parent = nullptr);
    ~CCDFolderSizeWalker() override;

    // Adds folders to measure, after those already waiting.
    void measure(const QStringList &paths);
    // Drops the waiting folders and stops the walk under way; returns when the thread is idle.
    void stop();
    // Whether folders are waiting or being measured.
    bool isWalking() const;

Q_SIGNALS:
    void sizeMeasured(const QString &path, qint64 bytes);

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<QString> m_waiting;
    bool m_busy = false;
    bool m_quit = false;
    quint64 m_generation = 0;
    std::thread m_thread;
};
