#pragma once

#include <QString>
#include <QVariantMap>

#include <QList>
#include <QVariantList>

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

// Reads the file without taking its lock. The first read after readAhead() takes the reading
// made there when the file is still as it was then read (the same size and time of change).
State read(QVariantMap *root);

// Reads the file on a thread of the application's pool (the first reading of a property list
// opens the library that reads them), for the next read(); a reading not started by then is left
// to read() itself. The path is the one in use when this is called.
void readAhead();

// Under the lock: reads the file (an empty dictionary when it is missing), lets `change` edit
// the dictionary and writes it back atomically. `change` answers false to write nothing.
// Answers false, with a message in `error`, when the file is unreadable (it is left as it is),
// the lock cannot be had, or writing fails.
bool update(const std::function<bool(QVariantMap &root, State state)> &change, QString *error = nullptr);

// A value as the file gives it back (integers as 64-bit, string lists as lists ...), so that
// what was written compares equal to what is read.
QVariant normalized(const QVariant &value);

// Merges this instance's list of one key with what another instance wrote meanwhile, entry by
// entry in their stored form: `ours` (with its stored forms `oursStored`) is what this instance
// holds, `base` what the file held when this instance last read or wrote it, `theirs` what it
// holds now. Entries another instance removed (and this one kept unchanged) go; entries it added
// come after ours, made with `make`.
template <typename Item, typename Make>
QList<Item> merged(const QList<Item> &ours, const QVariantList &oursStored, const QVariantList &base,
                   const QVariantList &theirs, Make make)
{
    QList<Item> out;
    for (qsizetype i = 0; i < ours.size(); ++i)
        if (!(base.contains(oursStored.at(i)) && !theirs.contains(oursStored.at(i))))
            out.append(ours.at(i));
    for (const QVariant &t : theirs)
        if (!base.contains(t) && !oursStored.contains(t))
            out.append(make(t));
    return out;
}

// Applies `change` to this instance's list of one key and stores it under the file's lock,
// merged (above) with what another instance wrote since `stored`, the key's stored form when this
// instance last read or wrote it. On success `list` and `stored` hold what was written. `toStored`
// gives a list's stored form, `make` an item from one stored entry.
template <typename Item, typename ToStored, typename Make>
bool changeList(const QString &key, QList<Item> &list, QVariant &stored, const std::function<void(QList<Item> &)> &change,
                ToStored toStored, Make make, QString *error)
{
    QVariant written;
    QList<Item> result;
    const bool ok = update(
        [&](QVariantMap &root, State) {
            QList<Item> changed = list;
            change(changed);
            if (root.value(key) != stored)
                changed = merged(changed, normalized(toStored(changed)).toList(), stored.toList(), root.value(key).toList(), make);
            written = toStored(changed);
            root.insert(key, written);
            result = changed;
            return true;
        },
        error);
    if (!ok)
        return false;
    list = result;
    stored = normalized(written);
    return true;
}

} // namespace FTUserSettingsFile
