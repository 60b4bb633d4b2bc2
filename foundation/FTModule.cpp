#include "foundation/FTModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QStringList FTModuleCandidates(const QString &installedFromBin, const QString &built)
{
    // Where the program runs from, and whether that is the build tree, is settled for the
    // process: resolved once (the menu bar asks whether modules are there at each check).
    struct Place
    {
        QString folder;
        bool inBuildTree = false;
    };
    static const Place place = [] {
        Place p;
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (program.isEmpty())
            return p;
        p.folder = QFileInfo(program).absolutePath();
        const QString buildTree = QFileInfo(QStringLiteral(LUMORA_BUILD_TREE)).canonicalFilePath();
        p.inBuildTree = !buildTree.isEmpty() && program.startsWith(buildTree + QLatin1Char('/'));
        return p;
    }();
    QStringList candidates;
    if (place.folder.isEmpty())
        return candidates;
    candidates << QDir::cleanPath(place.folder + QLatin1Char('/') + installedFromBin);
    if (place.inBuildTree)
        candidates << built;
    return candidates;
}

const void *FTLoadModule(const QStringList &candidates, const char *entry,
                         const std::function<const void *(QFunctionPointer entry)> &call,
                         const std::function<bool(const void *api)> &accept, QStringList *problems)
{
    for (const QString &path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // The library object does not unload the module when it goes.
        QLibrary library(path);
        const QFunctionPointer function = library.resolve(entry);
        const void *api = function ? call(function) : nullptr;
        if (api && accept(api))
            return api;
        if (problems)
            *problems << path + QStringLiteral(": ") + (function ? QStringLiteral("an interface of another version")
                                                                 : library.errorString());
        library.unload();
    }
    return nullptr;
}
