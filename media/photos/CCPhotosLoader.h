#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Reads the Photos library for the views that show it without a dialog (the import pane's photo
// group, the picture sources pane) when no load has put it in place yet: Photoquill runs on a
// thread of its own, never the interface's, and the main thread puts the tree into the shared
// reader (CCPhotos::adopt). One load at a time: a view asking while one runs is answered when
// it ends. A load still running when the program quits is stopped.
namespace CCPhotosLoader {

// `done(ok, error)` runs on the main thread when the load ends, unless `context` went first.
void load(QObject *context, std::function<void(bool ok, const QString &error)> done);
// Whether a load is running.
bool isLoading();
// Waits for the running load to end (tests and the program's end).
void waitForDone();

} // namespace CCPhotosLoader

// The iPhoto and Aperture libraries are read the same way for the picture sources pane: a new
// reader is made on a thread of its own, never the interface's, and put in place as the shared
// reader of its kind on the main thread. One read per kind at a time: a view asking while one
// runs is answered when it ends. Cancel answers the views at once; the read left behind ends
// by itself and what it read is dropped. A read still running when the program quits is
// waited for.
namespace CCLibraryLoader {

enum class Kind { IPhoto = 0, Aperture = 1 };

struct Result
{
    bool ok = false;        // a library was read
    bool cancelled = false; // the user cancelled the read
    QString error;          // what went wrong, for the user; empty without a library folder
};

// `done(result)` runs on the main thread when the read ends or is cancelled, unless `context`
// went first.
void load(Kind kind, QObject *context, std::function<void(const Result &result)> done);
bool isLoading(Kind kind);
void cancel(Kind kind);
// Waits for every read still running (tests and the program's end).
void waitForDone();

} // namespace CCLibraryLoader
