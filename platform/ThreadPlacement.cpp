#include "platform/ThreadPlacement.h"

#include <sched.h>

namespace ThreadPlacement {

int currentProcessor()
{
    return sched_getcpu();
}

void leave(int starterProcessor)
{
    if (starterProcessor < 0 || starterProcessor >= CPU_SETSIZE || sched_getcpu() != starterProcessor)
        return;
    cpu_set_t own;
    CPU_ZERO(&own);
    if (sched_getaffinity(0, sizeof own, &own) != 0 || !CPU_ISSET(starterProcessor, &own) || CPU_COUNT(&own) < 2)
        return;
    cpu_set_t elsewhere = own;
    CPU_CLR(starterProcessor, &elsewhere);
    // Narrowed, the thread is moved at once; widened again, it stays where it now runs.
    if (sched_setaffinity(0, sizeof elsewhere, &elsewhere) == 0)
        sched_setaffinity(0, sizeof own, &own);
}

} // namespace ThreadPlacement
