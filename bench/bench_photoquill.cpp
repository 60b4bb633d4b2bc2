// Photoquill over a generated Shotwell library of 50,000 photos in 500 events (and 20 tags of
// 2,500 photos each): the whole command, next to the same SELECTs run by the sqlite3 command-line
// tool into /dev/null, alternately in the same benchmark; and the reading alone, in-process.
#include "photoquill/MLPhotoquill.h"
#include "photoquill/PQShotwellLibrary.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "startup/process_timing.h"

namespace {

constexpr int kPhotos = 50000;
constexpr int kEvents = 500;
constexpr int kTags = 20;

// The generated library, made once per run.
struct Library
{
    QTemporaryDir dir;
    QString database;
    QString thumbnails;
    bool ok = false;

    Library()
    {
        database = dir.filePath(QStringLiteral("photo.db"));
        thumbnails = dir.filePath(QStringLiteral("thumbs360"));
        QDir().mkpath(thumbnails);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-photoquill"));
            db.setDatabaseName(database);
            ok = db.open() && write(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-photoquill"));
    }

    static bool write(QSqlDatabase &db)
    {
        QSqlQuery q(db);
        const QStringList schema = {
            QStringLiteral("CREATE TABLE PhotoTable (id INTEGER PRIMARY KEY, filename TEXT UNIQUE NOT NULL, width INTEGER, "
                           "height INTEGER, filesize INTEGER, timestamp INTEGER, exposure_time INTEGER, orientation "
                           "INTEGER, original_orientation INTEGER, import_id INTEGER, event_id INTEGER, transformations "
                           "TEXT, md5 TEXT, thumbnail_md5 TEXT, exif_md5 TEXT, time_created INTEGER, flags INTEGER "
                           "DEFAULT 0, rating INTEGER DEFAULT 0, file_format INTEGER DEFAULT 0, title TEXT, backlinks "
                           "TEXT, time_reimported INTEGER, editable_id INTEGER DEFAULT -1, metadata_dirty INTEGER "
                           "DEFAULT 0, developer TEXT, develop_shotwell_id INTEGER DEFAULT -1, develop_camera_id INTEGER "
                           "DEFAULT -1, develop_embedded_id INTEGER DEFAULT -1, comment TEXT)"),
            QStringLiteral("CREATE INDEX PhotoEventIDIndex ON PhotoTable (event_id)"),
            QStringLiteral("CREATE TABLE VideoTable (id INTEGER PRIMARY KEY, filename TEXT UNIQUE NOT NULL, width INTEGER, "
                           "height INTEGER, clip_duration REAL, is_interpretable INTEGER, filesize INTEGER, timestamp "
                           "INTEGER, exposure_time INTEGER, import_id INTEGER, event_id INTEGER, md5 TEXT, time_created "
                           "INTEGER, rating INTEGER DEFAULT 0, title TEXT, backlinks TEXT, time_reimported INTEGER, flags "
                           "INTEGER DEFAULT 0, comment TEXT)"),
            QStringLiteral("CREATE TABLE EventTable (id INTEGER PRIMARY KEY, name TEXT, primary_photo_id INTEGER, "
                           "time_created INTEGER, primary_source_id TEXT, comment TEXT)"),
            QStringLiteral("CREATE TABLE TagTable (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, photo_id_list TEXT, "
                           "time_created INTEGER)"),
        };
        db.transaction();
        for (const QString &statement : schema)
            if (!q.exec(statement))
                return false;
        q.prepare(QStringLiteral("INSERT INTO EventTable (id, name, time_created) VALUES (?, ?, 1)"));
        for (int e = 1; e <= kEvents; ++e) {
            q.addBindValue(e);
            q.addBindValue(e % 5 == 0 ? QVariant() : QVariant(QStringLiteral("Event %1").arg(e)));
            if (!q.exec())
                return false;
        }
        q.prepare(QStringLiteral("INSERT INTO PhotoTable (id, filename, width, height, filesize, exposure_time, "
                                 "import_id, event_id, flags, title) VALUES (?, ?, 4000, 3000, 2500000, ?, ?, ?, ?, ?)"));
        const qint64 start = 1262304000;  // 2010
        for (int p = 1; p <= kPhotos; ++p) {
            q.addBindValue(p);
            q.addBindValue(QStringLiteral("/home/me/Pictures/%1/%2/IMG_%3.jpg").arg(2010 + p / 5000).arg(p % 12 + 1).arg(p));
            q.addBindValue(start + qint64(p) * 6000);
            q.addBindValue(1000 + p / 1000);
            q.addBindValue((p - 1) / (kPhotos / kEvents) + 1);
            q.addBindValue(p % 97 == 0 ? 0x04 : p % 13 == 0 ? 0x10 : 0);
            q.addBindValue(p % 7 == 0 ? QVariant(QStringLiteral("Photo %1").arg(p)) : QVariant());
            if (!q.exec())
                return false;
        }
        q.prepare(QStringLiteral("INSERT INTO TagTable (id, name, photo_id_list, time_created) VALUES (?, ?, ?, 1)"));
        for (int t = 1; t <= kTags; ++t) {
            QString members;
            for (int p = t; p <= kPhotos; p += kTags)
                members += QString::asprintf("thumb%016llx,", static_cast<unsigned long long>(p));
            q.addBindValue(t);
            q.addBindValue(t <= 4 ? QStringLiteral("/Tag %1").arg(t) : QStringLiteral("/Tag %1/Sub %2").arg(t % 4 + 1).arg(t));
            q.addBindValue(members);
            if (!q.exec())
                return false;
        }
        return db.commit();
    }
};

Library &library()
{
    static Library l;
    return l;
}

void BM_PhotoquillReadLibrary(benchmark::State &state)
{
    if (!library().ok) {
        state.SkipWithError("the library cannot be generated");
        return;
    }
    PQShotwellLibrary::Options options;
    options.databasePath = library().database;
    options.thumbnailFolder = library().thumbnails;
    for (auto _ : state) {
        PQShotwellLibrary photos;
        if (!photos.load(options)) {
            state.SkipWithError("the library cannot be read");
            return;
        }
        benchmark::DoNotOptimize(photos.mediaObjects().size());
    }
}
BENCHMARK(BM_PhotoquillReadLibrary)->Unit(benchmark::kMillisecond);

#ifdef PHOTOQUILL_PATH
using lumora::bench::median;
using lumora::bench::runOnce;
using lumora::bench::Timing;

void BM_PhotoquillVersusSqlite3Selects(benchmark::State &state)
{
    if (!library().ok) {
        state.SkipWithError("the library cannot be generated");
        return;
    }
    const QString out = library().dir.filePath(QStringLiteral("Photos.plist"));
    const std::vector<std::string> photoquill{PHOTOQUILL_PATH, "--library", library().database.toStdString(),
                                              "--thumbnails", library().thumbnails.toStdString(), out.toStdString()};
    // The SELECTs photoquill runs, by the command-line tool, read-only, into /dev/null.
    const std::string selects =
        "SELECT name FROM sqlite_master WHERE type = 'table';"
        "SELECT id, filename, title, exposure_time, event_id, import_id, flags FROM PhotoTable;"
        "SELECT id, filename, title, exposure_time, event_id, import_id, flags FROM VideoTable;"
        "SELECT id, name FROM EventTable;"
        "SELECT id, name, photo_id_list FROM TagTable;";
    const std::vector<std::string> sqlite3{
        "/bin/sh", "-c",
        "exec sqlite3 -readonly \"$0\" \"$1\" > /dev/null", library().database.toStdString(), selects};
    runOnce(photoquill);  // warm the caches of both
    runOnce(sqlite3);
    std::vector<double> quillWall, sqliteWall;
    for (auto _ : state) {
        const Timing p = runOnce(photoquill), s = runOnce(sqlite3);
        if (p.wall < 0 || s.wall < 0) {
            state.SkipWithError("a program failed");
            return;
        }
        quillWall.push_back(p.wall);
        sqliteWall.push_back(s.wall);
    }
    state.counters["photoquill_ms"] = median(quillWall) * 1000;
    state.counters["sqlite3_ms"] = median(sqliteWall) * 1000;
    state.counters["ratio"] = median(quillWall) / median(sqliteWall);
}
BENCHMARK(BM_PhotoquillVersusSqlite3Selects)->Iterations(5)->Unit(benchmark::kMillisecond);
#endif

} // namespace
