#pragma once

#include <functional>

// The signals that ask a program to end: SIGTERM (a shutdown, `kill`), SIGINT (a terminal's
// Ctrl+C) and SIGHUP (its terminal closed). A signal handler may do next to nothing safely, so
// install() hands each signal to `onSignal` from the event loop of the main thread, where the
// program can keep what it must before it ends (ProgramEnd::endBySignal). A signal the process
// was started ignoring (nohup) stays ignored. The same signal arriving again before the event
// loop took the first (the program busy for long) ends the process at once, as it would have
// without a handler.
namespace EndingSignals {

using Handler = std::function<void(int signal)>;

// Call on the main thread with the application there; a later call replaces the handler.
void install(Handler onSignal);

} // namespace EndingSignals
