#include "platform/AheadJob.h"

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Every thread of the global pool kept busy until `open` is released: a job started meanwhile
// stays queued.
struct BusyPool
{
    BusyPool()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start([this] {
                busy.release();
                open.acquire();
            });
        busy.acquire(threads);
    }
    ~BusyPool()
    {
        open.release(threads);
        QThreadPool::globalInstance()->waitForDone();
    }
    int threads = 0;
    QSemaphore busy, open;
};

} // namespace

// A job that ran gives its value; one that threw gives nothing; one still queued when it is
// taken, dropped, replaced or destroyed never runs (its taker makes the value itself).
TEST(AheadJob, GivesWhatItMadeAndNeverRunsOnceTakenOver)
{
    AheadJob<int> made = AheadJob<int>::start([] { return 42; });
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(made.take(), std::optional<int>(42));
    EXPECT_FALSE(made.valid());
    EXPECT_EQ(made.take(), std::nullopt);

    AheadJob<int> failed = AheadJob<int>::start([]() -> int { throw std::runtime_error("no memory"); });
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(failed.take(), std::nullopt);

    std::atomic<int> ran{0};
    const auto counted = [&ran] {
        ++ran;
        return 1;
    };
    {
        BusyPool busy;
        AheadJob<int> taken = AheadJob<int>::start(counted);
        EXPECT_EQ(taken.take(), std::nullopt);
        AheadJob<int> dropped = AheadJob<int>::start(counted);
        dropped.drop();
        AheadJob<int> replaced = AheadJob<int>::start(counted);
        replaced = AheadJob<int>::start(counted);
        replaced.drop();
        AheadJob<int> destroyed = AheadJob<int>::start(counted);
        AheadJob<int> moved = std::move(destroyed);
    }
    EXPECT_EQ(ran.load(), 0);
}
