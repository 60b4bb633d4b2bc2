/*
 * Reads and rewrites one shared property list file and reports whether it was missing, readable or
 * unreadable. Reads pass through readNow(), which pairs the contents with a stamp of the file.
 * readAhead() runs it on another thread and parks the job behind aheadMutex(); the next read()
 * takes that result if path and stamp still fit, else it reads afresh. update() holds the lock
 * file around a read(), the caller's change and an atomic replacement.
 */
#include "formats/FTUserSettingsFile.h"

#include "foundation/CCEnvironment.h"
#include "platform/AheadJob.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>

#include <optional>

namespace FTUserSettingsFile {

namespace {

QString &overridePath()
{
    static QString p;
    return p;
}

// Long enough for another instance to finish a write, short enough not to hang the interface
// behind a lock that a crashed instance left (QLockFile takes over stale locks by itself).
constexpr int kLockTimeoutMs = 10000;

// What a file was when it was read: a reading is still good while its file is the same.
struct Stamp
{
    bool exists = false;
    // A missing file keeps size -1 and a null time, so two stamps of a missing file are equal and
    // an early Missing reading can be used too.
    qint64 size = -1;
    QDateTime modified;

    static Stamp of(const QString &file)
    {
        const QFileInfo info(file);
        Stamp stamp;
        stamp.exists = info.exists();
        if (stamp.exists) {
            stamp.size = info.size();
            stamp.modified = info.lastModified();
        }
        return stamp;
    }
    bool operator==(const Stamp &other) const
    {
        return exists == other.exists && size == other.size && modified == other.modified;
    }
};

struct Reading
{
    QString file;
    Stamp stamp; // taken before the file was read
    State state = State::Missing;
    QVariantMap root;
};

Reading readNow(const QString &file)
{
    Reading reading;
    reading.file = file;
    // Stamped before the contents are read: if another program writes in between, read() later
    // finds a different stamp and reads again. Stamped afterwards, old contents would pass for the
    // new file.
    reading.stamp = Stamp::of(file);
    if (!reading.stamp.exists)
        return reading;
    const PropertyList::ReadResult result = PropertyList::readFile(file);
    if (!result.ok || result.value.typeId() != QMetaType::QVariantMap) {
        reading.state = State::Unreadable;
        return reading;
    }
    reading.root = result.value.toMap();
    reading.state = State::Ok;
    return reading;
}

QMutex &aheadMutex()
{
    static QMutex mutex;
    return mutex;
}

AheadJob<Reading> &ahead()
{
    static AheadJob<Reading> job;
    return job;
}

} // namespace

QString path()
{
    return overridePath().isEmpty() ? CCEnvironment::userSettingsPath() : overridePath();
}

void setPathForTesting(const QString &p)
{
    overridePath() = p;
}

State read(QVariantMap *root)
{
    const QString file = path();
    std::optional<Reading> early;
    {
        QMutexLocker lock(&aheadMutex());
        if (ahead().valid())
            early = ahead().take();
    }
    // The path is compared as well, since setPathForTesting() may have changed it after the job
    // started.
    const bool unchanged = early && early->file == file && early->stamp == Stamp::of(file);
    Reading reading = unchanged ? std::move(*early) : readNow(file);
    *root = std::move(reading.root);
    return reading.state;
}

void readAhead()
{
    const QString file = path();
    if (file.isEmpty())
        return;
    QMutexLocker lock(&aheadMutex());
    // The path is copied into the job, so the pool thread does not touch overridePath().
    ahead() = AheadJob<Reading>::start([file] { return readNow(file); });
}

bool update(const std::function<bool(QVariantMap &root, State state)> &change, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString file = path();
    if (file.isEmpty())
        return fail(QStringLiteral("There is no folder for the user settings."));
    // The lock file lies beside the settings file, so the folder must exist before tryLock() can
    // create it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockTimeoutMs))
        return fail(QStringLiteral("The user settings file \"%1\" is in use by another program.").arg(file));

    QVariantMap root;
    const State state = read(&root);
    if (state == State::Unreadable)
        return fail(QStringLiteral("The user settings file \"%1\" cannot be read; it was left unchanged.").arg(file));
    // Nothing to write counts as success.
    if (!change(root, state))
        return true;

    // The bytes are made in memory first, so a value the format cannot hold fails before the file
    // is opened. QSaveFile then writes to a temporary file, and the old one stays in place until
    // commit().
    QByteArray bytes;
    QString why;
    if (!PropertyList::write(root, PropertyList::Format::Xml, &bytes, &why))
        return fail(QStringLiteral("The user settings could not be written: %1").arg(why));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("The user settings file \"%1\" cannot be written: %2").arg(file, out.errorString()));
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        out.cancelWriting();
        return fail(QStringLiteral("The user settings file \"%1\" cannot be written: %2").arg(file, out.errorString()));
    }
    if (!out.commit())
        return fail(QStringLiteral("The user settings file \"%1\" cannot be written: %2").arg(file, out.errorString()));
    return true;
}

QVariant normalized(const QVariant &value)
{
    QByteArray bytes;
    // If either step fails, the value comes back unchanged.
    if (!PropertyList::write(value, PropertyList::Format::Binary, &bytes))
        return value;
    const PropertyList::ReadResult r = PropertyList::read(bytes);
    return r.ok ? r.value : value;
}

} // namespace FTUserSettingsFile
