#include "platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace ProgramEnd {

namespace {

using Routine = void (*)();

struct Routines
{
    QMutex lock;
    std::vector<Routine> applicationEnd;
    std::vector<Routine> processEnd;
};

// Never destroyed: statics register here as they are made, and may be destroyed after it.
Routines &routines()
{
    static Routines *const all = new Routines;
    return *all;
}

// A routine registered again moves to the end, as Qt moves a post routine registered again
// to the front of its list.
void addOnce(std::vector<Routine> &list, Routine routine)
{
    QMutexLocker locker(&routines().lock);
    list.erase(std::remove(list.begin(), list.end(), routine), list.end());
    list.push_back(routine);
}

// Runs the routines of `list`, last registered first, until none is left (a routine may
// register another).
void runAll(std::vector<Routine> &list, bool postRoutines)
{
    for (;;) {
        Routine routine = nullptr;
        {
            QMutexLocker locker(&routines().lock);
            if (list.empty())
                return;
            routine = list.back();
            list.pop_back();
        }
        if (postRoutines)
            qRemovePostRoutine(routine);
        routine();
    }
}

} // namespace

void atApplicationEnd(void (*routine)())
{
    if (!routine)
        return;
    addOnce(routines().applicationEnd, routine);
    qRemovePostRoutine(routine);
    qAddPostRoutine(routine);
}

void atProcessEnd(void (*routine)())
{
    if (routine)
        addOnce(routines().processEnd, routine);
}

namespace {

void endTheProgram()
{
    runAll(routines().applicationEnd, true);
    runAll(routines().processEnd, false);
    // Preferences set through any settings object of this process wait in one store per file;
    // the application's own file is written here, as the objects' destructors would.
    if (QCoreApplication::instance())
        QSettings().sync();
    // The C++ streams stay synchronised with C's (no program here turns that off): what is
    // streamed waits in the C streams' buffers, which this writes. The streams are not named
    // here: naming them made every program that links this set them up at its start.
    std::fflush(nullptr);
}

} // namespace

void endNow(int status)
{
    endTheProgram();
    ::_exit(status);
}

namespace {

// The helper's stack and what it needs to know, set before it is made. It runs in this
// process's memory but as a process of its own, with this thread's C library state: it makes
// system calls only.
alignas(64) char g_helperStack[16384];
int g_helperReadEnd = -1;
long g_helperMostDescriptors = 0;

__attribute__((no_sanitize("address", "undefined"))) int freeAfterTheProcess(void *)
{
    // Nothing of the process stays open here but the pipe's read end: a caller reading the
    // process's output until it ends must not wait for the helper too, and the read below ends
    // once the process's own copy of the write end is closed.
    const unsigned keep = unsigned(g_helperReadEnd);
    const bool closed = (keep == 0 || ::syscall(SYS_close_range, 0u, keep - 1, 0u) == 0)
        && ::syscall(SYS_close_range, keep + 1, UINT_MAX, 0u) == 0;
    if (!closed) {
        for (long fd = 0; fd < g_helperMostDescriptors; ++fd)
            if (fd != long(keep))
                ::syscall(SYS_close, fd);
    }
    // The process's copy of the write end closes as it ends, after its memory was let go.
    char byte;
    while (::syscall(SYS_read, keep, &byte, 1) > 0) {
    }
    ::syscall(SYS_exit_group, 0);
    return 0;
}

} // namespace

bool handOverMemory()
{
    static std::atomic<bool> handedOver{false};
    if (handedOver.exchange(true))
        return false;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    g_helperReadEnd = ends[0];
    const long most = ::sysconf(_SC_OPEN_MAX);
    g_helperMostDescriptors = most > 0 ? std::min(most, 1L << 16) : 1024;
    // The helper starts with every signal blocked: no handler of this process runs in it.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    // A process of its own (no signal to this one when it ends: it outlives it), sharing the
    // memory and nothing else.
    const pid_t helper = ::clone(freeAfterTheProcess, g_helperStack + sizeof g_helperStack, CLONE_VM | CLONE_UNTRACED,
                                 nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(ends[0]);
    if (helper == -1) {
        ::close(ends[1]);
        return false;
    }
    return true;
}

void endBySignal(int signal)
{
    endTheProgram();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    ::_exit(128 + signal);
}

} // namespace ProgramEnd
