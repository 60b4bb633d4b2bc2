#pragma once

#include <utility>

// Linux starts a new thread on the processor of the thread that starts it, and until the load is
// balanced (a few milliseconds in the virtual machines measured) the two take turns there while
// the other processors idle: at a launch the main thread waited 2 to 6 ms so, runnable, for the
// helpers it had just started. A helper started for the main thread's sake moves to another of
// its processors as it begins; its own set of processors is then put back as it was.
namespace ThreadPlacement {

// The processor the calling thread runs on; -1 where the system does not tell.
int currentProcessor();

// Called first thing on a helper with its starter's processor (currentProcessor() there): moves
// the calling thread off that processor when it runs there and may run elsewhere. Nothing
// happens otherwise.
void leave(int starterProcessor);

// `job` for a thread started now, or a pool's thread it may start now: it leaves the caller's
// processor before it runs.
template<class Job>
auto awayFromCaller(Job job)
{
    return [processor = currentProcessor(), job = std::move(job)]() mutable {
        leave(processor);
        return job();
    };
}

} // namespace ThreadPlacement
