#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

// Fresh memory costs each page a fault on the thread that first writes it: a program that writes
// megabytes at once (the windows' backing stores, the canvas's pictures, decoded pictures) pays
// for thousands of faults, each slow in a virtual machine. prepareHeap() takes the first `bytes`
// of the calling thread's heap from the system and faults them in ahead, a piece of 128 KB per
// call to the kernel (in huge pages where the kernel gives them); the thread's allocations are
// then carved from memory already there.
// Called first thing in main() it prepares the main heap (Lumora's main() uses
// prepareHeapBeside() below); first thing in a worker's job, the heap
// of that thread (glibc gives each thread one of its own), where a worker that allocates much at
// once (filling the font database) would fault in its pages one by one while the main thread
// waits for it.
//
// Allocations up to 32 MB are made on the heap rather than mapped one by one, and up to 64 MB of
// freed memory at its end stay with the process: what glibc's own adaptive thresholds settle on
// once a program frees large blocks.
namespace FreshMemory {

void prepareHeap(std::size_t bytes);

// prepareHeap() for a thread that has much else to do at once (the main thread at a launch): the
// first `now` bytes (to the next 2 MB boundary, a huge page's edge) are faulted in on the calling
// thread, the rest by the thread returned, started here, while the caller goes on and allocates
// from the part already there. The rest ends at the last huge page's edge within `bytes`: up to
// 2 MB less are faulted in ahead. The caller joins or detaches the thread; it is not joinable when
// there is nothing to fault in (a sanitizer's build, an old kernel).
std::thread prepareHeapBeside(std::size_t bytes, std::size_t now);

// The whole pages at the end of a thread's heap that its next allocations are carved from.
struct HeapEnd
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// prepareHeap() in two halves, for a thread that has a spare one beside it: reserveHeap() takes
// the first `bytes` of the calling thread's heap from the system and gives them back to the heap
// (mapped, not yet faulted in: one short call to the kernel), and populate() faults those pages
// in from whichever thread calls it, in the same pieces. The calling thread goes on allocating
// meanwhile: a page it writes first is simply there already when its turn comes. An empty
// HeapEnd (a sanitizer's build, an old kernel, no memory) is left alone.
HeapEnd reserveHeap(std::size_t bytes);
void populate(const HeapEnd &pages);

} // namespace FreshMemory
