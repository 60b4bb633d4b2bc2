#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

// A named announcement with an optional sender and payload. Some announcements carry a value
// as their object (a number, a name) instead of a sender that observers filter on: it travels
// in `object`, and observers registered for every sender receive it.
struct Notification
{
    QString name;
    const void *sender = nullptr;
    QVariantMap userInfo;
    QVariant object;
};

// The process-wide notification centre: observers register for a name and optionally one
// sender; posting calls every matching observer synchronously, in registration order.
//
// An observer is owned by a QObject: it is removed when that object is destroyed, so a
// window or panel never has to remember to unregister. Posting from another thread is
// forwarded to the centre's thread.
class QTimer;

class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;
    using Token = quint64;

    static NotificationCenter *defaultCenter();

    explicit NotificationCenter(QObject *parent = nullptr);

    // `name` empty: every name; `sender` null: every sender.
    Token addObserver(QObject *owner, const QString &name, const void *sender, Handler handler);
    void removeObserver(Token token);
    void removeObserver(QObject *owner, const QString &name = QString(), const void *sender = nullptr);

    void post(const Notification &notification);
    void post(const QString &name, const void *sender = nullptr, const QVariantMap &userInfo = {});

private:
    struct Observer
    {
        Token token;
        QPointer<QObject> owner;
        bool hasOwner;
        QString name;
        const void *sender;
        Handler handler;
    };
    std::vector<Observer> m_observers;
    Token m_next = 1;
};

// Deferred, coalescing posting on top of a centre.
//
// PostNow posts at once (dropping waiting matches, which it stands for); PostASAP posts when
// control returns to the event loop; PostWhenIdle posts once the event loop has nothing else
// to do. With coalescing, a notification matching one already waiting (by name and/or
// sender) is dropped, so a burst of model changes reaches observers once, with the first
// one's payload.
class NotificationQueue : public QObject
{
    Q_OBJECT
public:
    enum PostingStyle { PostWhenIdle, PostASAP, PostNow };
    enum Coalescing { NoCoalescing = 0, CoalescingOnName = 1, CoalescingOnSender = 2 };
    Q_DECLARE_FLAGS(CoalescingMask, Coalescing)

    static NotificationQueue *defaultQueue();

    explicit NotificationQueue(NotificationCenter *center, QObject *parent = nullptr);

    void enqueue(const Notification &notification, PostingStyle style,
                 CoalescingMask mask = CoalescingMask(CoalescingOnName) | CoalescingOnSender);
    // Removes pending notifications matching `notification` under `mask`.
    void dequeueMatching(const Notification &notification, CoalescingMask mask);
    int pendingCount() const { return static_cast<int>(m_asap.size() + m_idle.size()); }

private:
    void flush(std::vector<Notification> &list);
    void scheduleAsap();
    void scheduleIdle();

    QPointer<NotificationCenter> m_center;
    std::vector<Notification> m_asap;
    std::vector<Notification> m_idle;
    bool m_asapScheduled = false;
    bool m_idleScheduled = false;
    QTimer *m_idleTimer = nullptr;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationQueue::CoalescingMask)
