#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// The user settings file "CustomPapers.plist" in the application's data folder: one property
// list dictionary shared by the custom papers ("FTCustomPaperFormats") and the user size
// presets ("UserSizePresets"). Every writer reads the whole file, changes its own key and
// writes the file back atomically, all under the file's lock, so that two running instances
// keep each other's changes. A file that exists but does not read as a dictionary is never
// overwritten.
namespace FTUserSettingsFile {

enum class State {
    Missing,    // no file yet
    Ok,         // read as a dictionary
    Unreadable, // exists, but cannot be read or is no dictionary
};

// The path in use: CCEnvironment::userSettingsPath() unless a test chose another.
QString path();
void setPathForTesting(const QString &path); // empty: back to the default

// Reads the file without taking its lock.
State read(QVariantMap *root);

// Under the lock: reads the file (an empty dictionary when it is missing), lets `change` edit
// the dictionary and writes it back atomically. `change` answers false to write nothing.
// Answers false, with a message in `error`, when the file is unreadable (it is left as it is),
// the lock cannot be had, or writing fails.
bool update(const std::function<bool(QVariantMap &root, State state)> &change, QString *error = nullptr);

} // namespace FTUserSettingsFile
