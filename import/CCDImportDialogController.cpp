#include "import/CCDImportDialogController.h"

#include <QHash>

namespace CCDImportDialogs {

namespace {
QHash<QString, Factory> &factories()
{
    static QHash<QString, Factory> map;
    return map;
}
} // namespace

void registerDialog(const QString &sourceId, Factory factory)
{
    if (factory)
        factories().insert(sourceId, std::move(factory));
    else
        factories().remove(sourceId);
}

bool isRegistered(const QString &sourceId)
{
    return factories().contains(sourceId);
}

CCDImportDialogController *make(const QString &sourceId, QObject *parent)
{
    const auto it = factories().constFind(sourceId);
    return it == factories().constEnd() ? nullptr : it.value()(parent);
}

} // namespace CCDImportDialogs
