#include "platform/FreshMemory.h"

#include "platform/AddressSanitizer.h"
#include "platform/ThreadPlacement.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace FreshMemory {

HeapEnd reserveHeap(std::size_t bytes)
{
#if defined(LUMORA_ADDRESS_SANITIZER) || !defined(MADV_POPULATE_WRITE)
    // A sanitizer's allocator keeps its own memory; an old kernel has nothing to populate with.
    (void)bytes;
    return {};
#else
    constexpr int kLargestOnHeap = 32 << 20;
    if (bytes == 0 || bytes >= std::size_t(kLargestOnHeap))
        return {};
    if (!mallopt(M_MMAP_THRESHOLD, kLargestOnHeap) || !mallopt(M_TRIM_THRESHOLD, 2 * kLargestOnHeap))
        return {};
    // Taken on this thread, so that it comes from this thread's heap, and given back at once: the
    // memory stays at the heap's end, where the next allocations are carved from.
    void *block = std::malloc(bytes);
    if (!block)
        return {};
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(page - 1);
    std::free(block);
    if (page == 0 || end <= begin)
        return {};
    return {begin, end};
#endif
}

void populate(const HeapEnd &pages)
{
#if defined(MADV_POPULATE_WRITE)
    // Advice only: where the kernel refuses, the pages are faulted in as they are written. It goes
    // in pieces: the process's memory map is taken for one piece at a time, and a thread mapping
    // memory meanwhile (a thread started maps its stack, a library loaded its segments) may get in
    // between pieces rather than wait for the whole (at a launch, while the font worker prepared
    // its heap, the main thread starting the readers' threads waited up to 2.6 ms: 0.44 ms a
    // launch on average, 0.26 ms in pieces).
    constexpr uintptr_t kPiece = uintptr_t(128) << 10;
    for (uintptr_t at = pages.begin; at < pages.end; at += kPiece)
        madvise(reinterpret_cast<void *>(at), std::min(kPiece, pages.end - at), MADV_POPULATE_WRITE);
#else
    (void)pages;
#endif
}

void prepareHeap(std::size_t bytes)
{
    const HeapEnd pages = reserveHeap(bytes);
    if (pages.end <= pages.begin)
        return;
    // Done here, before anything else: in huge pages it takes about a millisecond. Done on a
    // thread of its own while the program starts, in one piece, it held the process's memory map
    // for up to 25 ms, and every thread started and every library and file mapped meanwhile
    // waited for it.
    madvise(reinterpret_cast<void *>(pages.begin), pages.end - pages.begin, MADV_HUGEPAGE);
    populate(pages);
}

std::thread prepareHeapBeside(std::size_t bytes, std::size_t now)
{
    HeapEnd pages = reserveHeap(bytes);
    if (pages.end <= pages.begin)
        return {};
    // The end is taken back to a huge page's edge: past it the pages come one by one, in small
    // pages, each a turn of the thread in the memory map (at a launch, 0.6 ms more of the main
    // thread's than letting them be faulted in as they are written).
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    if (const uintptr_t lastEdge = pages.end & ~(kHugePage - 1); lastEdge > pages.begin + now)
        pages.end = lastEdge;
    madvise(reinterpret_cast<void *>(pages.begin), pages.end - pages.begin, MADV_HUGEPAGE);
    // The caller's next allocations come from the start: that part is there before it goes on,
    // up to a huge page's edge, so that the two threads never clear the same huge page.
    const uintptr_t edge = std::min(pages.end, (pages.begin + now + kHugePage - 1) & ~(kHugePage - 1));
    populate({pages.begin, edge});
    if (edge >= pages.end)
        return {};
    // In pieces (populate()): threads started and libraries mapped meanwhile wait for a piece
    // at most, not for the whole. Off the caller's processor, which it would otherwise share
    // with the caller for its first milliseconds.
    return std::thread(ThreadPlacement::awayFromCaller([rest = HeapEnd{edge, pages.end}] { populate(rest); }));
}

} // namespace FreshMemory
