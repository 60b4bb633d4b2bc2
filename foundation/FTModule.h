#pragma once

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

// Loads the first candidate that exists and whose `entry` function answers an interface that
// `accept` takes; the module stays loaded for the life of the process (what it made may live
// until the end). Null when none does; `problems` then says why, one line a candidate.
const void *FTLoadModule(const QStringList &candidates, const char *entry,
                         const std::function<bool(const void *api)> &accept, QStringList *problems);
