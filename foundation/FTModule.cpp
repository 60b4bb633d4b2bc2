#include "foundation/FTModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QStringList FTModuleCandidates(const QString &installedFromBin, const QString &built)
{
    QStringList candidates;
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return candidates;
    candidates << QDir::cleanPath(QFileInfo(program).absolutePath() + QLatin1Char('/') + installedFromBin);
    const QString buildTree = QFileInfo(QStringLiteral(LUMORA_BUILD_TREE)).canonicalFilePath();
    if (!buildTree.isEmpty() && program.startsWith(buildTree + QLatin1Char('/')))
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
