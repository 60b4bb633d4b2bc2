#include "foundation/FTBundle.h"
#include "foundation/FTUserAgent.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>

Q_LOGGING_CATEGORY(lcBundle, "lumora.bundle")

namespace {

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcBundle) << "missing resource" << path;
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        qCWarning(lcBundle) << "invalid resource" << path << error.errorString();
        return {};
    }
    return doc.object();
}

const QJsonObject &info()
{
    static const QJsonObject object = readJson(QStringLiteral(":/resources/Info.json"));
    return object;
}

QHash<QString, QString> table(const QString &name)
{
    // Tables are read on first use; the lock makes lookups from worker threads safe.
    static QMutex mutex;
    static QHash<QString, QHash<QString, QString>> tables;
    QMutexLocker lock(&mutex);
    auto it = tables.find(name);
    if (it == tables.end()) {
        QHash<QString, QString> entries;
        const QJsonObject object = readJson(QStringLiteral(":/resources/strings/%1.json").arg(name));
        for (auto e = object.begin(); e != object.end(); ++e)
            entries.insert(e.key(), e.value().toString());
        it = tables.insert(name, entries);
    }
    return *it;
}

} // namespace

QVariant FTBundleInfo(const QString &key)
{
    const auto value = info().value(key);
    return value.isUndefined() ? QVariant() : value.toVariant();
}

int FTBundleVersion()
{
    return FTBundleInfo(QStringLiteral("CFBundleVersion")).toString().toInt();
}

QString FTUserAgent()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("Lumora");
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = FTBundleInfo(QStringLiteral("CFBundleShortVersionString")).toString();
    return version.isEmpty() ? name : name + QLatin1Char('/') + version;
}

QString FTLocalizedString(const QString &key, const QString &tableName)
{
    const QHash<QString, QString> entries = table(tableName);
    const auto it = entries.constFind(key);
    return it == entries.constEnd() ? key : *it;
}
