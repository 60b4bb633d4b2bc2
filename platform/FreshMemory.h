#pragma once

#include <cstddef>

// Fresh memory costs each page a fault on the thread that first writes it: a program that writes
// megabytes at once (the windows' backing stores, the canvas's pictures, decoded pictures) pays
// for thousands of faults, each slow in a virtual machine. prepareHeap(), called first thing in
// main(), takes the first `bytes` of the heap from the system and faults them in at once (in huge
// pages where the kernel gives them); the program's allocations are then carved from memory
// already there.
//
// Allocations up to 32 MB are made on the heap rather than mapped one by one, and up to 64 MB of
// freed memory at its end stay with the process: what glibc's own adaptive thresholds settle on
// once a program frees large blocks.
namespace FreshMemory {

void prepareHeap(std::size_t bytes);

} // namespace FreshMemory
