#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// Takes over what an older installation left in the user's home folder, at every launch
// before anything else reads them: the support folder (custom templates, papers, collections)
// and a fixed set of preferences. Both steps act only until this version has its own support
// folder and its preference marker "FTVersion", so in practice on the first launch after an
// upgrade.
namespace CCMigration {

// The older support folders, tried in order, relative to the home folder.
QStringList previousSupportFolders();
// The older picture collection, relative to the home folder.
QString previousCollectionFolder();
// The older preference files, version 2 first, relative to the home folder.
QStringList previousPreferenceFiles();
// The preference keys taken over, in order.
const QStringList &migratedKeys();

// Copies the first older support folder that exists to `currentSupportFolder` when that does
// not exist yet, then the older picture collection into it as "Brindlecove" when it is not
// there yet. Each folder is copied into a hidden sibling and renamed into place only when
// complete: a copy that fails leaves nothing behind, is logged, and runs again at the next
// launch. Answers whether everything that was to be copied arrived.
bool loadLocalResourcesFromPreviousVersion(const QString &home, const QString &currentSupportFolder);

// Copies the migrated keys from the version-2 preference file (else the version-1 file) into
// `settings` and writes "FTVersion" = "Version 3", unless "FTVersion" is already present or no
// readable older file exists. Answers whether it migrated.
bool loadPreferencesFromVersion1(const QString &home, QSettings &settings);

// Both steps for the running application: the user's home, the environment's support folder
// and the application's settings.
void migrateAtLaunch();

// Copies a folder with everything in it to `target` (which must not exist) through a hidden
// sibling renamed into place when complete; on failure nothing is left at `target` or beside it.
bool copyFolderAtomically(const QString &source, const QString &target);

} // namespace CCMigration
