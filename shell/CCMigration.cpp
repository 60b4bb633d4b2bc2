/*
 * Brings an older installation's support folder, picture collection and chosen preferences into
 * the current places. migrateAtLaunch runs the folder step, then the preference step, and neither
 * depends on the other's result. The folder step goes through copyFolderAtomically, which fills a
 * hidden staging folder and renames it, so a target appears whole or not at all. What has been
 * done is remembered by its own outcome: an existing support folder ends the first step and a
 * stored version key ends the second.
 */
#include "shell/CCMigration.h"

#include "foundation/CCEnvironment.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QUuid>

Q_LOGGING_CATEGORY(lcMigration, "lumora.migration")

namespace CCMigration {

namespace {

// Only the presence of this key is tested, not its value, so any stored value stops the preference
// migration.
const QString kVersionKey = QStringLiteral("FTVersion");
const QString kVersionValue = QStringLiteral("Version 3");
const QString kCollectionName = QStringLiteral("Brindlecove");

bool isFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

// Copies the contents of `source` into the existing folder `target`, recursively.
bool copyContents(const QString &source, const QString &target)
{
    QDir from(source);
    // Hidden and System are both needed for a full copy: System also lists links whose target is
    // missing, which would otherwise be left out silently.
    const QFileInfoList entries = from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString destination = target + QLatin1Char('/') + entry.fileName();
        // Links are tested first because isDir() follows them: a link to a folder would be copied
        // as a folder, and one to its own ancestor would recurse without end.
        if (entry.isSymLink()) {
            if (!QFile::link(entry.symLinkTarget(), destination))
                return false;
        } else if (entry.isDir()) {
            if (!QDir().mkdir(destination) || !copyContents(entry.absoluteFilePath(), destination))
                return false;
        } else if (!QFile::copy(entry.absoluteFilePath(), destination)) {
            return false;
        }
    }
    return true;
}

} // namespace

QStringList previousSupportFolders()
{
    return {QStringLiteral("Library/Application Support/Varnholt Software/Lumora"),
            QStringLiteral("Library/Application Support/Lumora 3 Alder"),
            QStringLiteral("Library/Application Support/Lumora 3 Birch")};
}

QString previousCollectionFolder()
{
    return QStringLiteral("Library/Application Support/Varnholt Software/Brindlecove");
}

QStringList previousPreferenceFiles()
{
    return {QStringLiteral("Library/Preferences/com.varnholtsoftware.Lumora2.plist"),
            QStringLiteral("Library/Preferences/com.varnholtsoftware.Lumora.plist")};
}

const QStringList &migratedKeys()
{
    static const QStringList keys = {
        QStringLiteral("FTColorPanelVisible"), QStringLiteral("FTFontPanelVisible"),
        QStringLiteral("FTPropertiesWindowVisible"), QStringLiteral("FTCustomBleeds"),
        QStringLiteral("FTCustomDPI"), QStringLiteral("FTExportJPEGOptions"),
        QStringLiteral("FTExportOptions"), QStringLiteral("FTPrintResolution"),
        QStringLiteral("FTCalibrationDictionary"), QStringLiteral("FTMeasurementUnits"),
        QStringLiteral("OpenRecursivelyFolders"), QStringLiteral("RecentImagesCustomFolder"),
        QStringLiteral("FTSnap"), QStringLiteral("FTVectorPrinting"),
        QStringLiteral("FTAppleScriptImport"), QStringLiteral("FTShowCollageDialogAtStartUp"),
        QStringLiteral("FTShowPrintingDialogAtStartUp"),
    };
    return keys;
}

bool copyFolderAtomically(const QString &source, const QString &target)
{
    const QFileInfo targetInfo(target);
    // exists() follows a link and is false for a dangling one, so isSymLink() is asked too; either
    // way the name is taken.
    if (targetInfo.exists() || targetInfo.isSymLink())
        return false;
    const QString parent = targetInfo.absolutePath();
    if (!QDir().mkpath(parent)) {
        qCWarning(lcMigration) << "cannot create" << parent;
        return false;
    }
    // For a target "/x/Lumora" this gives "/x/.Lumora.migrating-" plus eight hex digits. Staying
    // in the same parent keeps the final rename on one file system, and the random part keeps a
    // leftover of an interrupted run from blocking mkdir.
    const QString staging = parent + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".migrating-")
        + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // The chain stops at the first failure, so the rename is reached only by a complete copy.
    bool ok = QDir().mkdir(staging) && copyContents(source, staging) && QDir().rename(staging, target);
    if (!ok) {
        qCWarning(lcMigration) << "copying" << source << "to" << target << "failed; it is tried again at the next launch";
        QDir(staging).removeRecursively();
    }
    return ok;
}

bool loadLocalResourcesFromPreviousVersion(const QString &home, const QString &currentSupportFolder)
{
    if (isFolder(currentSupportFolder))
        return true;
    bool ok = true;
    // Only the first folder found is used; the older ones are not merged in, even when its copy
    // fails.
    for (const QString &relative : previousSupportFolders()) {
        const QString source = home + QLatin1Char('/') + relative;
        if (isFolder(source)) {
            ok = copyFolderAtomically(source, currentSupportFolder);
            break;
        }
    }
    // Looked for whether or not a support folder was found above. The copy call stands left of `&&
    // ok`, so an earlier failure does not skip it but still shows in the result.
    const QString collection = home + QLatin1Char('/') + previousCollectionFolder();
    if (isFolder(collection)) {
        const QString target = currentSupportFolder + QLatin1Char('/') + kCollectionName;
        // One that came with the support folder stays.
        if (!QFileInfo::exists(target))
            ok = copyFolderAtomically(collection, target) && ok;
    }
    return ok;
}

bool loadPreferencesFromVersion1(const QString &home, QSettings &settings)
{
    const QStringList files = previousPreferenceFiles();
    QString chosen = home + QLatin1Char('/') + files.at(0);
    // The second file is a fallback for a missing first one, not for an unreadable one.
    if (!QFileInfo::exists(chosen))
        chosen = home + QLatin1Char('/') + files.at(1);
    if (!QFileInfo(chosen).isFile() || settings.contains(kVersionKey))
        return false;
    const PropertyList::ReadResult old = PropertyList::readFile(chosen);
    if (!old.ok || old.value.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcMigration) << "older preferences unreadable:" << chosen << old.error;
        return false;
    }
    const QVariantMap values = old.value.toMap();
    // A key missing from the old file leaves the setting as it is; a key that is there overwrites
    // it.
    for (const QString &key : migratedKeys()) {
        const auto it = values.constFind(key);
        if (it != values.constEnd())
            settings.setValue(key, it.value());
    }
    // Set even when no listed key was found, so that the old file is not read again at later
    // launches.
    settings.setValue(kVersionKey, kVersionValue);
    settings.sync();
    return true;
}

void migrateAtLaunch()
{
    const QString home = QDir::homePath();
    loadLocalResourcesFromPreviousVersion(home, CCEnvironment::appLocalPath());
    QSettings &settings = lumora::prefs::store();
    loadPreferencesFromVersion1(home, settings);
}

} // namespace CCMigration
