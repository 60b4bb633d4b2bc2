/*
 * Answers lookups in the JSON resources built into the program: bundle properties, the user agent
 * and localized strings. Each resource is read once and kept. A string table is read by its first
 * lookup or, earlier, by the background task that FTPrefetchStringTables() starts; a lookup that
 * comes during that read waits for it. FTWaitForPrefetchedStringTables() waits for the whole task.
 */
#include "foundation/FTBundle.h"
#include "foundation/FTUserAgent.h"
#include "platform/ThreadPlacement.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

Q_LOGGING_CATEGORY(lcBundle, "lumora.bundle")

namespace {

// Failures give an empty object, which callers keep like a good one, so a missing resource is
// reported once and not tried again.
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

// A string table, read once by whichever thread first asks for it; the others wait for that
// read rather than make their own.
struct StringTable
{
    std::once_flag read;
    QHash<QString, QString> entries;
};

QHash<QString, QString> table(const QString &name)
{
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<StringTable>> tables;
    StringTable *found;
    {
        // The mutex guards only the map, so different tables can be read at the same time. Entries
        // are never removed and live behind unique_ptr, so the pointer stays valid after
        // unlocking, even when the map grows.
        QMutexLocker lock(&mutex);
        std::unique_ptr<StringTable> &slot = tables[name];
        if (!slot)
            slot = std::make_unique<StringTable>();
        found = slot.get();
    }
    std::call_once(found->read, [&] {
        const QJsonObject object = readJson(QStringLiteral(":/resources/strings/%1.json").arg(name));
        for (auto e = object.begin(); e != object.end(); ++e)
            found->entries.insert(e.key(), e.value().toString());
    });
    // The copy shares its data, and nothing writes to the entries after call_once.
    return found->entries;
}

QMutex &prefetchMutex()
{
    static QMutex mutex;
    return mutex;
}

std::future<void> &prefetch()
{
    static std::future<void> reading;
    return reading;
}

} // namespace

QVariant FTBundleInfo(const QString &key)
{
    const auto value = info().value(key);
    return value.isUndefined() ? QVariant() : value.toVariant();
}

int FTBundleVersion()
{
    // A missing or non-numeric version gives 0.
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
    // Name "Lumora" and version "1.2" give "Lumora/1.2"; without a version the slash goes too.
    return version.isEmpty() ? name : name + QLatin1Char('/') + version;
}

QString FTLocalizedString(const QString &key, const QString &tableName)
{
    const QHash<QString, QString> entries = table(tableName);
    const auto it = entries.constFind(key);
    // An unknown key, or a table that could not be read, shows the key itself as the text.
    return it == entries.constEnd() ? key : *it;
}

void FTPrefetchStringTables()
{
    QMutexLocker lock(&prefetchMutex());
    // A valid future means a prefetch was already started and not yet waited for.
    if (prefetch().valid())
        return;
    // Without a thread to spare, the first lookup of each table reads it.
    try {
        // The future must be kept: the destructor of one made by std::async blocks until the task
        // ends, which would make this call synchronous.
        prefetch() = std::async(std::launch::async, ThreadPlacement::awayFromCaller([] {
            for (const char *name : {"cc", "vosk"})
                table(QString::fromLatin1(name));
        }));
    } catch (const std::system_error &) {
    }
}

void FTWaitForPrefetchedStringTables()
{
    std::future<void> reading;
    {
        QMutexLocker lock(&prefetchMutex());
        // Moved out under the lock but waited for outside it, so other callers are not held up.
        // The stored future is then invalid, and a second call returns at once.
        reading = std::move(prefetch());
    }
    if (reading.valid())
        reading.wait();
}
