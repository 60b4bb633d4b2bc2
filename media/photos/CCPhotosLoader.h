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
