#include "platform/FontConfigAhead.h"

#include "platform/FreshMemory.h"
#include "platform/RuntimeLibrary.h"
#include "platform/ThreadPlacement.h"

#include <fontconfig/fontconfig.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace FontConfigAhead {

namespace {

struct FontConfigApi
{
    decltype(&FcInit) init = nullptr;
};

const FontConfigApi *fontConfigApi()
{
    static FontConfigApi api;
    static const RuntimeLibrary library("libfontconfig.so.1", {RuntimeLibrary::symbol("FcInit", api.init)});
    return library.isAvailable() ? &api : nullptr;
}

struct Reading
{
    std::mutex lock;
    std::condition_variable done;
    bool started = false;
    bool finished = false;
};

Reading &reading()
{
    // Never destroyed: the thread may still be reading while the program ends.
    static Reading *const r = new Reading;
    return *r;
}

} // namespace

void start()
{
    Reading &r = reading();
    {
        const std::lock_guard<std::mutex> guard(r.lock);
        if (r.started)
            return;
        r.started = true;
    }
    std::thread(ThreadPlacement::awayFromCaller([&r] {
        // The reading allocates some 400 KB in small pieces: this thread's heap is taken at once
        // first, not grown a page at a time while the main thread prepares its own.
        FreshMemory::prepareHeap(std::size_t(512) << 10);
        if (const FontConfigApi *api = fontConfigApi())
            api->init();
        const std::lock_guard<std::mutex> guard(r.lock);
        r.finished = true;
        r.done.notify_all();
    })).detach();
}

void wait()
{
    Reading &r = reading();
    std::unique_lock<std::mutex> guard(r.lock);
    r.done.wait(guard, [&r] { return !r.started || r.finished; });
}

} // namespace FontConfigAhead
