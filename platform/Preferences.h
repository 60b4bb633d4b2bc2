#pragma once

#include <QSettings>

namespace lumora::prefs {

// The program's preferences, through one QSettings object per thread. The objects of a process
// share their store, so a value written through any of them is read back by all; but each new
// object first checks the time and size of its four files on disk (some 30 to 60 µs), which
// adds up where a launch asks for a few dozen preferences. Groups and arrays begun on it are
// ended by whoever begins them.
inline QSettings &store()
{
    thread_local QSettings settings;
    return settings;
}

} // namespace lumora::prefs
