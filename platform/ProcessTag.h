#pragma once

#include <QString>

// Names a running process so that files it leaves (a crash marker, autosaved copies) can be told
// apart from those of other instances, and a leftover can be judged: its owner is alive or not.
// A tag is "<pid>-<start>", the start being the process's start time in clock ticks since boot
// (so a pid used again by a later process does not pass for the old owner).
namespace ProcessTag {

// This process's tag.
QString current();
// The tag of process `pid` as it runs now (empty when no such process runs).
QString ofProcess(qint64 pid);
// Whether the process a tag (or a bare pid, as older markers hold) names still runs.
bool isAlive(const QString &tag);

} // namespace ProcessTag
