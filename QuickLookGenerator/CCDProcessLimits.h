#pragma once

// A build with AddressSanitizer (LUMORA_ADDRESS_SANITIZER) reserves terabytes of address space
// for its shadow memory: it cannot run under an address-space limit, which is then left out.
#include "platform/AddressSanitizer.h"

#include <QString>

#include <chrono>
#include <cstdint>

// Bounds on one Lumorapeek run, so that a hostile or broken document ends the process with an
// error exit before a desktop host would have to kill it:
// - a wall-clock watchdog on a thread of its own;
// - an address-space limit (never raised above a lower limit the process already has), with
//   exhausted memory ending the run instead of aborting it;
// - picture decoding bounded by the image reader's allocation limit;
// - a private temporary folder (the run's picture copies, settings written by the model) that
//   is removed on every exit, the watchdog's and an abort's included; the user's settings are
//   not touched.
namespace CCDProcessLimits {

// Exit statuses of the limits (the command line's own statuses are below these).
inline constexpr int kExitTimeLimit = 5;
inline constexpr int kExitMemoryLimit = 6;
inline constexpr int kExitAborted = 7;

// Call first in main(), before Qt starts.
void install(std::chrono::milliseconds wallClock, std::uint64_t addressSpaceBytes, int imageAllocationMegabytes);

// A limit as the environment may tighten it (never loosen): LUMORAPEEK_TIME_LIMIT_MS and
// LUMORAPEEK_MEMORY_LIMIT_MB, for hosts that want less and for tests of the limits.
std::chrono::milliseconds wallClockLimit(std::chrono::milliseconds standard);
std::uint64_t addressSpaceLimit(std::uint64_t standardBytes);
// The private temporary folder, empty when none could be made.
QString temporaryFolder();
// Stops the watchdog: once this returns, the time limit can no longer end the run. Call it just
// before the output is put in place, so that a run given up never replaces the earlier output.
// If the watchdog has already fired, this never returns (the process is ending).
void disarm();
// Stops the watchdog and removes the temporary folder; call before returning from main().
void release();

} // namespace CCDProcessLimits
