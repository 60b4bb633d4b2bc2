/*
 * Checks how notifications reach observers, directly through the center or delayed through a
 * queue. The fixture's handler writes name and value to a log, so most tests compare the log with
 * the expected deliveries and their order. Queued posts and posts from another thread arrive only
 * when events are processed, which is why those tests drain the event loop before looking.
 */
#include "platform/NotificationCenter.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>
#include <memory>

namespace {

class NotificationTest : public ::testing::Test
{
protected:
    // Declared before the queue, which is built with its address and must be destroyed first.
    NotificationCenter center;
    NotificationQueue queue{&center};
    QObject owner;
    QStringList log;

    void observe(const QString &name, const void *sender = nullptr)
    {
        // A post of "X" with v = 1 is logged as "X:1". A null sender or name matches any.
        center.addObserver(&owner, name, sender, [this](const Notification &n) {
            log << n.name + QLatin1Char(':') + n.userInfo.value(QStringLiteral("v")).toString();
        });
    }
};

TEST_F(NotificationTest, ObserversMatchOnNameAndSender)
{
    // Never read; only their addresses serve as senders.
    int a, b;
    observe(QStringLiteral("X"));
    observe(QStringLiteral("Y"), &a);
    observe(QString(), &b);
    center.post(QStringLiteral("X"), &a, {{QStringLiteral("v"), 1}});
    center.post(QStringLiteral("Y"), &b, {{QStringLiteral("v"), 2}}); // wildcard-name observer of b only
    center.post(QStringLiteral("Y"), &a, {{QStringLiteral("v"), 3}});
    EXPECT_EQ(log, (QStringList{"X:1", "Y:2", "Y:3"}));
}

TEST_F(NotificationTest, ObserverGoesAwayWithItsOwner)
{
    auto owner2 = std::make_unique<QObject>();
    int calls = 0;
    center.addObserver(owner2.get(), QStringLiteral("X"), nullptr, [&](const Notification &) { ++calls; });
    center.post(QStringLiteral("X"));
    owner2.reset();
    center.post(QStringLiteral("X"));
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationTest, ObserverMayRemoveItselfWhilePosting)
{
    int calls = 0;
    // Captured by reference, because the token is known only once addObserver has returned. With
    // no owner given, this token is what ends the observation.
    NotificationCenter::Token t = 0;
    t = center.addObserver(nullptr, QStringLiteral("X"), nullptr, [&](const Notification &) {
        ++calls;
        center.removeObserver(t);
    });
    center.post(QStringLiteral("X"));
    center.post(QStringLiteral("X"));
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationTest, QueueStylesAndCoalescing)
{
    int s1, s2;
    observe(QStringLiteral("A"));
    observe(QStringLiteral("B"));
    const auto n = [](const char *name, const void *sender, int v) {
        return Notification{QString::fromLatin1(name), sender, {{QStringLiteral("v"), v}}, {}};
    };
    // Queued first but expected last: the style decides, not the order of arrival.
    queue.enqueue(n("B", &s1, 1), NotificationQueue::PostWhenIdle);
    queue.enqueue(n("A", &s1, 1), NotificationQueue::PostASAP);
    queue.enqueue(n("A", &s1, 2), NotificationQueue::PostASAP); // dropped: A:1 is waiting
    queue.enqueue(n("A", &s2, 3), NotificationQueue::PostASAP); // other sender: kept
    queue.enqueue(n("A", &s1, 4), NotificationQueue::PostASAP, NotificationQueue::NoCoalescing);
    EXPECT_TRUE(log.isEmpty());
    // Five were queued and one was merged away, as coalescing compares name and sender but not the
    // value.
    EXPECT_EQ(queue.pendingCount(), 4);
    lumora::test::drainEvents();
    EXPECT_EQ(log, (QStringList{"A:1", "A:3", "A:4", "B:1"})) << "as-soon-as-possible posts come before idle ones";
}

TEST_F(NotificationTest, PostNowDropsPendingMatches)
{
    observe(QStringLiteral("A"));
    queue.enqueue({QStringLiteral("A"), nullptr, {{QStringLiteral("v"), 1}}, {}}, NotificationQueue::PostASAP);
    // Posts at once and discards the waiting A:1, so the drain below has nothing left to add.
    queue.enqueue({QStringLiteral("A"), nullptr, {{QStringLiteral("v"), 2}}, {}}, NotificationQueue::PostNow);
    lumora::test::drainEvents();
    EXPECT_EQ(log, (QStringList{"A:2"}));
}

TEST_F(NotificationTest, PostFromWorkerThreadArrivesOnOwnerThread)
{
    QThread *seen = nullptr;
    center.addObserver(&owner, QStringLiteral("W"), nullptr, [&](const Notification &) { seen = QThread::currentThread(); });
    std::unique_ptr<QThread> worker(QThread::create([this] { center.post(QStringLiteral("W")); }));
    worker->start();
    // The worker must have finished posting before the drain, or the notification could arrive too
    // late to be seen. The owner was created on the test's thread, so delivery belongs there.
    worker->wait();
    lumora::test::drainEvents();
    EXPECT_EQ(seen, QThread::currentThread());
}

} // namespace
