/*
 * Builds SQLite photo libraries on disk for tests to read. Rows are put together as plain SQL text
 * and handed to exec, which runs each list in one transaction on a connection of its own.
 * writeStandardLibrary recreates the tables, then fills them; the same small functions that give
 * the tests their expected times and source ids also supply the values stored, so both sides
 * agree. writeHalfWrittenLibrary builds on that result, opens a further transaction and copies the
 * database and its journal before undoing it. The connection counter is the only state shared
 * between calls.
 */
#include "ShotwellFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace ShotwellFixture {

namespace {

// Qt keeps connections in a process-wide table by name, and adding a name again replaces the
// earlier connection. Counting up atomically gives each use a new name, even when calls overlap on
// several threads.
std::atomic<int> s_connections{0};

// Shotwell's table definitions.
const QStringList kSchema = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS VersionTable (id INTEGER PRIMARY KEY, schema_version INTEGER, "
                   "app_version TEXT, user_data TEXT NULL)"),
    QStringLiteral("INSERT INTO VersionTable (schema_version, app_version) VALUES (24, '0.32.1')"),
    QStringLiteral(
        "CREATE TABLE IF NOT EXISTS PhotoTable (id INTEGER PRIMARY KEY, filename TEXT UNIQUE NOT NULL, "
        "width INTEGER, height INTEGER, filesize INTEGER, timestamp INTEGER, exposure_time INTEGER, "
        "orientation INTEGER, original_orientation INTEGER, import_id INTEGER, event_id INTEGER, "
        "transformations TEXT, md5 TEXT, thumbnail_md5 TEXT, exif_md5 TEXT, time_created INTEGER, "
        "flags INTEGER DEFAULT 0, rating INTEGER DEFAULT 0, file_format INTEGER DEFAULT 0, title TEXT, "
        "backlinks TEXT, time_reimported INTEGER, editable_id INTEGER DEFAULT -1, metadata_dirty INTEGER DEFAULT 0, "
        "developer TEXT, develop_shotwell_id INTEGER DEFAULT -1, develop_camera_id INTEGER DEFAULT -1, "
        "develop_embedded_id INTEGER DEFAULT -1, comment TEXT)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS PhotoEventIDIndex ON PhotoTable (event_id)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS VideoTable (id INTEGER PRIMARY KEY, filename TEXT UNIQUE NOT NULL, "
                   "width INTEGER, height INTEGER, clip_duration REAL, is_interpretable INTEGER, filesize INTEGER, "
                   "timestamp INTEGER, exposure_time INTEGER, import_id INTEGER, event_id INTEGER, md5 TEXT, "
                   "time_created INTEGER, rating INTEGER DEFAULT 0, title TEXT, backlinks TEXT, "
                   "time_reimported INTEGER, flags INTEGER DEFAULT 0, comment TEXT)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS VideoEventIDIndex ON VideoTable (event_id)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS EventTable (id INTEGER PRIMARY KEY, name TEXT, primary_photo_id INTEGER, "
                   "time_created INTEGER, primary_source_id TEXT, comment TEXT)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS TagTable (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, "
                   "photo_id_list TEXT, time_created INTEGER)"),
};

// Taken in the machine's local time zone: the calendar day is the same everywhere, the number of
// seconds is not. Expected values should therefore come from photoTime and videoTime, not from
// fixed numbers.
qint64 at(int year, int month, int day, int hour)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0)).toSecsSinceEpoch();
}

// Used both for the stored event_id and for choosing the day in photoTime, so moving a boundary
// here moves both together. Photo 14 is the last of event 2, photo 15 the first of event 3, and
// anything above 20 falls in event 4.
int photoEvent(int photo)
{
    if (photo <= 8)
        return 1;
    if (photo <= 14)
        return 2;
    if (photo <= 20)
        return 3;
    return 4;
}

// Makes an SQL text literal: inner single quotes are doubled, so it's becomes 'it''s'.
QString quoted(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

// The id is written as 16 lower-case hex digits, padded with zeros: photo 10 gives
// thumb000000000000000a. Tag member lists and thumbnail file names both use this form.
QString photoSourceId(qint64 id)
{
    return QString::asprintf("thumb%016llx", static_cast<unsigned long long>(id));
}

// Unlike the photo form, this one has a hyphen after the prefix: video 2 gives
// video-0000000000000002.
QString videoSourceId(qint64 id)
{
    return QString::asprintf("video-%016llx", static_cast<unsigned long long>(id));
}

// The first statement that fails ends the run and rolls back those before it, so a failed list
// leaves none of its rows behind. `error` may be null and is written only on failure, with the
// failing statement in front of SQLite's message.
bool exec(const QString &path, const QStringList &statements, QString *error)
{
    const QString name = QStringLiteral("fixture-%1").arg(s_connections.fetch_add(1));
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            ok = false;
        } else {
            db.transaction();
            QSqlQuery q(db);
            for (const QString &statement : statements) {
                if (!q.exec(statement)) {
                    if (error)
                        *error = statement + QStringLiteral(": ") + q.lastError().text();
                    ok = false;
                    break;
                }
            }
            // Resets the statement before the transaction ends, since one still active can hold up
            // the commit or the closing of the database.
            q.finish();
            if (ok)
                db.commit();
            else
                db.rollback();
            db.close();
        }
    }
    // Must come after the inner block: the database handle and the query have to be destroyed
    // before their connection is removed, or Qt warns that it is still in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool createSchema(const QString &path, QString *error)
{
    // An older library at this path is discarded. With the file kept, IF NOT EXISTS would leave
    // its old rows in place and VersionTable would gain a second row.
    QFile::remove(path);
    return exec(path, kSchema, error);
}

// Photos of one event lie ten minutes apart, offset by their overall number, not their place in
// the event. Photo 1 is at 09:10, photo 9 at 09:00 plus 5400 seconds, 10:30, and photo 15 at 09:00
// plus 9000 plus 9000 seconds, 14:00.
qint64 photoTime(int photo)
{
    switch (photoEvent(photo)) {
    case 1:
        return at(2023, 7, 10, 9) + photo * 600;
    case 2:
        return at(2023, 12, 10, 9) + photo * 600;
    case 3:
        return at(2024, 4, 14, 9) + 9000 + photo * 600;
    default:
        return at(2024, 5, 1, 9);
    }
}

// Video 1 falls at 11:46:40, after photo 14 at 11:20, so it ends event 2; video 2 falls at
// 09:01:40, ahead of photo 15 at 14:00, so it opens event 3.
qint64 videoTime(int video)
{
    switch (video) {
    case 1:
        return at(2023, 12, 10, 9) + 10000;
    case 2:
        return at(2024, 4, 14, 9) + 100;
    default:
        return at(2024, 5, 2, 9);
    }
}

bool writeStandardLibrary(const QString &path, const QString &thumbnailFolder, QString *error)
{
    if (!createSchema(path, error))
        return false;
    QStringList sql;
    // Event 2 has a NULL name rather than an empty one, and time_created is 1 throughout, so it
    // says nothing about when an event took place.
    sql << QStringLiteral("INSERT INTO EventTable (id, name, time_created) VALUES (1, 'Summer Trip', 1)")
        << QStringLiteral("INSERT INTO EventTable (id, name, time_created) VALUES (2, NULL, 1)")
        << QStringLiteral("INSERT INTO EventTable (id, name, time_created) VALUES (3, 'Spring', 1)")
        << QStringLiteral("INSERT INTO EventTable (id, name, time_created) VALUES (4, 'Gone', 1)");
    for (int photo = 1; photo <= 21; ++photo) {
        qint64 flags = 0;
        if (photo == 2 || photo == 10)
            flags = 0x10;
        else if (photo == 3)
            flags = 0x02;
        else if (photo == 5)
            flags = 0x01;
        else if (photo == 21)
            flags = 0x04 | 0x10;
        const int import = photo <= 14 ? 1000 : photo <= 20 ? 2000 : 3000;
        // One arg call fills every %3, so timestamp, exposure_time and time_created are equal.
        // Each call replaces the lowest marker left in the text, including text already inserted,
        // so the calls must follow the numbering and no value may contain a percent sign followed
        // by a digit.
        sql << QStringLiteral("INSERT INTO PhotoTable (id, filename, width, height, filesize, timestamp, exposure_time, "
                              "orientation, original_orientation, import_id, event_id, time_created, flags, title) "
                              "VALUES (%1, %2, 4000, 3000, 1234, %3, %3, 1, 1, %4, %5, %3, %6, %7)")
                   .arg(photo)
                   .arg(quoted(QString::asprintf("/home/me/Pictures/IMG_%04d.jpg", photo)))
                   .arg(photoTime(photo))
                   .arg(import)
                   .arg(photoEvent(photo))
                   .arg(flags)
                   .arg(photo == 1 ? QStringLiteral("'Beach'") : QStringLiteral("NULL"));
    }
    for (int video = 1; video <= 3; ++video) {
        const qint64 flags = video == 2 ? 0x04 : video == 3 ? 0x01 : 0;
        // Trashed video 3 still belongs to event 1, so counting that event's rows without looking
        // at flags gives nine items instead of eight.
        const int event = video == 1 ? 2 : video == 2 ? 3 : 1;
        const int import = video == 3 ? 3000 : 2000;
        sql << QStringLiteral("INSERT INTO VideoTable (id, filename, width, height, clip_duration, is_interpretable, "
                              "filesize, timestamp, exposure_time, import_id, event_id, time_created, flags) "
                              "VALUES (%1, %2, 1920, 1080, 12.5, 1, 99999, %3, %3, %4, %5, %3, %6)")
                   .arg(video)
                   .arg(quoted(QStringLiteral("/home/me/Videos/clip%1.mp4").arg(video)))
                   .arg(videoTime(video))
                   .arg(import)
                   .arg(event)
                   .arg(flags);
    }
    // Every id is followed by a comma, the last one too, so a list of one member still ends in a
    // comma.
    auto members = [](std::initializer_list<QString> ids) {
        QString s;
        for (const QString &id : ids)
            s += id + QLatin1Char(',');
        return quoted(s);
    };
    const auto p = photoSourceId;
    // A parent's list repeats its children's members, so a change to '/Family/Kids' has to be made
    // in '/Family' as well. '/Travel/Europe' puts photo 4 before photo 3, so its stored order
    // differs from id order.
    sql << QStringLiteral("INSERT INTO TagTable (id, name, photo_id_list, time_created) VALUES (1, '/Family', %1, 1)")
               .arg(members({p(1), p(2), p(9), p(15), videoSourceId(2), p(21)}))
        << QStringLiteral("INSERT INTO TagTable (id, name, photo_id_list, time_created) VALUES (2, '/Family/Kids', %1, 1)")
               .arg(members({p(9), p(15), videoSourceId(2)}))
        << QStringLiteral(
               "INSERT INTO TagTable (id, name, photo_id_list, time_created) VALUES (3, '/Family/Kids/School', %1, 1)")
               .arg(members({p(15)}))
        << QStringLiteral("INSERT INTO TagTable (id, name, photo_id_list, time_created) VALUES (4, '/Travel/Europe', %1, 1)")
               .arg(members({p(4), p(3), QStringLiteral("5")}))
        << QStringLiteral("INSERT INTO TagTable (id, name, photo_id_list, time_created) VALUES (5, 'Landscape', %1, 1)")
               .arg(members({p(16), p(17)}))
        << QStringLiteral("INSERT INTO TagTable (id, name, photo_id_list, time_created) VALUES (6, '/Empty', NULL, 1)");
    if (!exec(path, sql, error))
        return false;

    // An empty folder name means the library is written without thumbnails.
    if (!thumbnailFolder.isEmpty()) {
        QDir().mkpath(thumbnailFolder);
        // The content is just the word "thumbnail", not an image: these files serve lookups by
        // name and cannot be decoded.
        auto touch = [&](const QString &name) {
            QFile f(thumbnailFolder + QLatin1Char('/') + name);
            return f.open(QIODevice::WriteOnly) && f.write("thumbnail") > 0;
        };
        for (int photo = 1; photo <= 10; ++photo)
            if (!touch(photoSourceId(photo) + QStringLiteral(".jpg")))
                return false;
        if (!touch(photoSourceId(11) + QStringLiteral(".png")) || !touch(videoSourceId(1) + QStringLiteral(".jpg")))
            return false;
    }
    return true;
}

// The recursive query counts from 1000 up to 999 + count: a count of 3 gives 1000, 1001 and 1002.
// The starting row is produced whatever the bound, so count must be at least 1. A second call on
// the same library fails on the ids already present.
bool addPhotos(const QString &path, int count, QString *error)
{
    return exec(path,
                {QStringLiteral("INSERT INTO PhotoTable (id, filename, exposure_time, event_id, import_id, flags) "
                                "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "SELECT i, '/home/me/Pictures/bulk/IMG_' || i || '.jpg', 1690000000 + i, 1, 1000, 0 "
                                "FROM n")
                     .arg(999 + count)},
                error);
}

bool writeHalfWrittenLibrary(const QString &path, const QString &thumbnailFolder, int bulkPhotos, QString *error)
{
    // Written whole under another name; both files are copied while the write is under way.
    const QString writing = path + QStringLiteral(".writing");
    if (!writeStandardLibrary(writing, thumbnailFolder, error))
        return false;
    // Zero has to be skipped here, because addPhotos would still insert its first row.
    if (bulkPhotos > 0 && !addPhotos(writing, bulkPhotos, error))
        return false;
    const QString name = QStringLiteral("fixture-%1").arg(s_connections.fetch_add(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(writing);
        QSqlQuery q(db);
        // A small cache, so that changed pages reach the database file before the commit.
        ok = db.open() && q.exec(QStringLiteral("PRAGMA cache_size = 10")) && db.transaction()
            && q.exec(QStringLiteral("UPDATE PhotoTable SET title = 'half'"))
            && q.prepare(
                QStringLiteral("INSERT INTO PhotoTable (id, filename, exposure_time, comment) VALUES (?, ?, 1, ?)"));
        // The comments alone come to 800,000 characters, far more than ten cached pages hold, so
        // SQLite has to write changed pages out early. Ids from 1000000 stay clear of the bulk
        // photos as long as there are at most 999,000 of those.
        for (int i = 0; ok && i < 200; ++i) {
            q.addBindValue(1000000 + i);
            q.addBindValue(QStringLiteral("/half/%1.jpg").arg(i));
            q.addBindValue(QString(4000, QLatin1Char('x')));
            ok = q.exec();
        }
        // Read before the rollback and close below, which could replace the message.
        if (!ok && error)
            *error = q.lastError().isValid() ? q.lastError().text() : db.lastError().text();
        // QFile::copy refuses to overwrite, so earlier copies must go first. They go even when the
        // write failed, so no old library is mistaken for the new one.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        // Has to happen while the transaction is open, since ending it deletes the journal. The
        // journal's copy must be named after the copied database: that is how SQLite finds it on
        // the next opening and restores the original pages.
        if (ok && !(QFile::copy(writing, path)
                    && QFile::copy(writing + QStringLiteral("-journal"), path + QStringLiteral("-journal")))) {
            ok = false;
            if (error)
                *error = QStringLiteral("the half-written library could not be copied");
        }
        db.rollback();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QFile::remove(writing);
    return ok;
}

} // namespace ShotwellFixture
