/*
 * Delivers named notifications to registered handlers, either directly through the center or later
 * through a queue. The center filters its observers by name and sender, and calls them in
 * registration order in its own thread. Removal only clears a handler; the entry itself is swept
 * out at the end of a post. The queue holds notifications in two lists, one emptied by a queued
 * call and one by a zero-interval timer, can merge matching ones, and hands each to the center.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>

NotificationCenter *NotificationCenter::defaultCenter()
{
    static NotificationCenter *center = new NotificationCenter(QCoreApplication::instance());
    return center;
}

NotificationCenter::NotificationCenter(QObject *parent)
    : QObject(parent)
{
}

NotificationCenter::Token NotificationCenter::addObserver(QObject *owner, const QString &name,
                                                          const void *sender, Handler handler)
{
    const Token token = m_next++;
    // Whether an owner was given is stored separately, because an owner that has since been
    // destroyed and one that was never given both read as null. Only the former makes the entry
    // dead.
    m_observers.push_back({token, owner, owner != nullptr, name, sender, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    for (auto &o : m_observers)
        if (o.token == token)
            o.handler = nullptr;
}

// An empty name or a null sender matches any; the owner must be equal.
void NotificationCenter::removeObserver(QObject *owner, const QString &name, const void *sender)
{
    for (auto &o : m_observers) {
        if (o.owner == owner && (name.isEmpty() || o.name == name) && (!sender || o.sender == sender))
            o.handler = nullptr;
    }
}

void NotificationCenter::post(const QString &name, const void *sender, const QVariantMap &userInfo)
{
    post(Notification{name, sender, userInfo, QVariant()});
}

void NotificationCenter::post(const Notification &n)
{
    if (QThread::currentThread() != thread()) {
        // The notification is copied into the queued call, so a post from another thread returns
        // before any observer has run.
        QMetaObject::invokeMethod(this, [this, n] { post(n); }, Qt::QueuedConnection);
        return;
    }
    // Observers may add or remove observers while being called: work on the tokens present
    // now and look each up again before calling it.
    std::vector<Token> tokens;
    tokens.reserve(m_observers.size());
    for (const auto &o : m_observers) {
        if (!o.handler || (o.hasOwner && !o.owner))
            continue;
        // An empty name or null sender in the registration acts as a wildcard: an observer of "A"
        // without a sender hears "A" from every sender.
        if (!o.name.isEmpty() && o.name != n.name)
            continue;
        if (o.sender && o.sender != n.sender)
            continue;
        tokens.push_back(o.token);
    }
    for (Token t : tokens) {
        auto it = std::find_if(m_observers.begin(), m_observers.end(),
                               [t](const Observer &o) { return o.token == t; });
        // An earlier handler may have removed this observer, destroyed its owner, or posted again
        // and so swept the entry out. Observers added meanwhile are not in `tokens` and wait for
        // the next post.
        if (it == m_observers.end() || !it->handler || (it->hasOwner && !it->owner))
            continue;
        Handler h = it->handler; // the observer may remove itself while running
        // The iterator must not be used after this call, as the handler can change the list.
        h(n);
    }
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [](const Observer &o) { return !o.handler || (o.hasOwner && !o.owner); }),
                      m_observers.end());
}

NotificationQueue *NotificationQueue::defaultQueue()
{
    static NotificationQueue *queue =
        new NotificationQueue(NotificationCenter::defaultCenter(), QCoreApplication::instance());
    return queue;
}

NotificationQueue::NotificationQueue(NotificationCenter *center, QObject *parent)
    : QObject(parent)
    , m_center(center)
{
}

static bool matches(const Notification &a, const Notification &b, NotificationQueue::CoalescingMask mask)
{
    // An empty mask matches nothing. With both bits set, name and sender must both agree.
    if (!mask)
        return false;
    if ((mask & NotificationQueue::CoalescingOnName) && a.name != b.name)
        return false;
    if ((mask & NotificationQueue::CoalescingOnSender) && a.sender != b.sender)
        return false;
    return true;
}

void NotificationQueue::dequeueMatching(const Notification &n, CoalescingMask mask)
{
    for (auto *list : {&m_asap, &m_idle})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](const Notification &p) { return matches(p, n, mask); }),
                    list->end());
}

void NotificationQueue::enqueue(const Notification &n, PostingStyle style, CoalescingMask mask)
{
    if (mask) {
        if (style == PostNow) {
            // Posting now stands for the waiting matches too.
            dequeueMatching(n, mask);
        } else {
            // A match already waiting keeps its place and its payload; this one is dropped.
            const auto waiting = [&](const std::vector<Notification> &list) {
                return std::any_of(list.begin(), list.end(), [&](const Notification &p) { return matches(p, n, mask); });
            };
            // Both lists are searched, so a notification waiting for idle also absorbs a matching
            // one enqueued as PostASAP, which then goes out at idle time.
            if (waiting(m_asap) || waiting(m_idle))
                return;
        }
    }
    switch (style) {
    case PostNow:
        if (m_center)
            m_center->post(n);
        break;
    case PostASAP:
        m_asap.push_back(n);
        scheduleAsap();
        break;
    case PostWhenIdle:
        m_idle.push_back(n);
        scheduleIdle();
        break;
    }
}

void NotificationQueue::scheduleAsap()
{
    if (m_asapScheduled)
        return;
    m_asapScheduled = true;
    // A queued call runs at the next turn of the event loop, before timers fire.
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the flush, so that an observer enqueuing during it schedules a new call.
        m_asapScheduled = false;
        flush(m_asap);
    }, Qt::QueuedConnection);
}

void NotificationQueue::scheduleIdle()
{
    if (m_idleScheduled)
        return;
    m_idleScheduled = true;
    // A real zero-interval timer fires only once the posted events have been worked off
    // (QTimer::singleShot(0) would be a posted call like PostASAP).
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setSingleShot(true);
        m_idleTimer->setInterval(0);
        connect(m_idleTimer, &QTimer::timeout, this, [this] {
            m_idleScheduled = false;
            flush(m_idle);
        });
    }
    m_idleTimer->start();
}

void NotificationQueue::flush(std::vector<Notification> &list)
{
    std::vector<Notification> pending;
    // Swapping leaves the member list empty while observers run. If the list is [A, B] and A's
    // observer enqueues C in the same style, A and B go out now and C waits for the next flush.
    // Coalescing no longer sees B at that point.
    pending.swap(list);
    for (const auto &n : pending)
        if (m_center)
            m_center->post(n);
}
