#pragma once

// How the program ends. Once its documents are saved and its windows closed, what is left of a
// quit is taking the application down (its windows and menus, its threads joined one by one,
// every static object): memory freed, nothing written, and some 5 ms of a quit in a virtual
// machine. endNow() ends the process there instead, after doing itself the few things that
// teardown does besides freeing memory; they are registered here:
//
//  - atApplicationEnd(routine): a routine to run as the application is destroyed (it is one of
//    Qt's post routines too). Register every such routine here rather than with
//    qAddPostRoutine, so that a process ended at once runs it as well.
//  - atProcessEnd(routine): what a static object's destructor would do at exit beyond freeing
//    memory (a temporary folder removed). It runs only when the process ends at once; the
//    destructor does it otherwise.
//
// Routines run last registered first; a routine registered twice runs once.
namespace ProgramEnd {

void atApplicationEnd(void (*routine)());
void atProcessEnd(void (*routine)());

// Runs the application-end routines (taking them off Qt's list), then the process-end ones,
// writes the preferences still pending, flushes the standard streams and ends the process with
// `status`, without destroying the application or running destructors. Call it on the main
// thread, after the event loop, with the application still there.
[[noreturn]] void endNow(int status);

// The same, for a process asked to end by `signal` (EndingSignals): it ends by that signal, as
// whoever sent it expects to see.
[[noreturn]] void endBySignal(int signal);

} // namespace ProgramEnd
