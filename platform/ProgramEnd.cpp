#include "platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSettings>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <pthread.h>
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
