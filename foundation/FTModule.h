#pragma once

#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <functional>

// Modules of the program (shared objects it loads on first use, so that a launch does not load
// what they link): where they lie and how they are loaded.

// Where a module lies: `installedFromBin` (relative to the running program's folder, as the
// installation puts it); for a program that runs inside the build tree it was built in, also
// `built`. The build tree is never searched from anywhere else: an installed program must not
// load whatever lies at a path that only existed on the machine that built it.
QStringList FTModuleCandidates(const QString &installedFromBin, const QString &built);

// Loads the first candidate that exists and whose `entry` function, called through `call` (which
// casts it to its own exact type: a call through another function type is undefined), answers
// an interface that `accept` takes; the module stays loaded for the life of the process (what it
// made may live until the end). Null when none does; `problems` then says why, one line a
// candidate.
const void *FTLoadModule(const QStringList &candidates, const char *entry,
                         const std::function<const void *(QFunctionPointer entry)> &call,
                         const std::function<bool(const void *api)> &accept, QStringList *problems);

// The same for a module whose entry function is `const Api *entry()`.
template<typename Api>
const Api *FTLoadModuleOf(const QStringList &candidates, const char *entry, const std::function<bool(const Api *api)> &accept,
                          QStringList *problems)
{
    return static_cast<const Api *>(FTLoadModule(
        candidates, entry,
        [](QFunctionPointer function) -> const void * { return reinterpret_cast<const Api *(*)()>(function)(); },
        [&accept](const void *api) { return accept(static_cast<const Api *>(api)); }, problems));
}
