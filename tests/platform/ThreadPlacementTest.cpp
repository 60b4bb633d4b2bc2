// A helper that begins on the processor of the thread that started it moves to another one it may
// run on, and keeps the processors it was given; one that may run only there stays.

#include "platform/ThreadPlacement.h"

#include <sched.h>

#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

cpu_set_t processorsOfCaller()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return set;
}

bool sameSet(const cpu_set_t &a, const cpu_set_t &b)
{
    return CPU_EQUAL(&a, &b);
}

// Runs `body` on a thread of its own, which may change its processors freely.
template<class Body>
void onThreadOfItsOwn(Body body)
{
    std::thread(body).join();
}

// Puts the calling thread on `processor` (it moves there at once) and gives it `processors` back:
// it then runs on `processor` and may run on any of `processors`.
bool placeOn(int processor, const cpu_set_t &processors)
{
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(processor, &only);
    return sched_setaffinity(0, sizeof only, &only) == 0 && sched_getcpu() == processor
        && sched_setaffinity(0, sizeof processors, &processors) == 0;
}

} // namespace

TEST(ThreadPlacement, AHelperOnItsStartersProcessorMovesToAnotherAndKeepsItsProcessors)
{
    const cpu_set_t processors = processorsOfCaller();
    if (CPU_COUNT(&processors) < 2)
        GTEST_SKIP() << "one processor only";
    onThreadOfItsOwn([&] {
        const int starter = ThreadPlacement::currentProcessor();
        ASSERT_GE(starter, 0);
        // A busy machine may move the thread back before it looks: it looks a few times.
        bool moved = false;
        for (int attempt = 0; attempt < 5 && !moved; ++attempt) {
            ASSERT_TRUE(placeOn(starter, processors));
            ThreadPlacement::leave(starter);
            moved = ThreadPlacement::currentProcessor() != starter;
            EXPECT_TRUE(sameSet(processorsOfCaller(), processors));
        }
        EXPECT_TRUE(moved);
    });
}

TEST(ThreadPlacement, AHelperThatMayRunOnlyThereOrRunsElsewhereStaysAsItIs)
{
    onThreadOfItsOwn([] {
        const int here = ThreadPlacement::currentProcessor();
        ASSERT_GE(here, 0);
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(here, &only);
        ASSERT_EQ(sched_setaffinity(0, sizeof only, &only), 0);
        ThreadPlacement::leave(here);
        EXPECT_EQ(ThreadPlacement::currentProcessor(), here);
        EXPECT_TRUE(sameSet(processorsOfCaller(), only));
        // Another processor's helper, and a processor the system did not tell.
        ThreadPlacement::leave(here + 1);
        ThreadPlacement::leave(-1);
        EXPECT_EQ(ThreadPlacement::currentProcessor(), here);
        EXPECT_TRUE(sameSet(processorsOfCaller(), only));
    });
}

TEST(ThreadPlacement, AJobStartedAwayRunsWholeOnItsThread)
{
    auto owned = std::make_unique<int>(42);
    std::future<int> value = std::async(
        std::launch::async, ThreadPlacement::awayFromCaller([owned = std::move(owned)] { return *owned; }));
    EXPECT_EQ(value.get(), 42);
}
