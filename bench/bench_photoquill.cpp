// Photoquill over a generated Shotwell library of 50,000 photos in 500 events (and 20 tags of
// 2,500 photos each, thumbnails for about 40 % of the photos): the whole command next to a
// reference program that reads the same rows with SQLite and writes the same property list with
// libplist (bench/startup/photoquill_reference.cpp), run alternately as child processes in the
// same benchmark. Photoquill must stay within 2 times the reference's time and 2 times its peak
// memory (each program's own peak resident size, as GNU time reports it); the two lists must be
// the same bytes.
// And the reading alone, in-process.
#include "BenchGate.h"

#include "photoquill/MLPhotoquill.h"
#include "photoquill/PQShotwellLibrary.h"
#include "startup/process_timing.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The numbers depend on one another: the event of a photo comes from the integer division kPhotos
// / kEvents, here 100 photos to an event. A pair that does not divide evenly gives ids past the
// last event: with 300 events the quotient is 166, and photo 50,000 would land in event 302.
constexpr int kPhotos = 50000;
constexpr int kEvents = 500;
constexpr int kTags = 20;

// The generated library, made once per run.
struct Library
{
    // Declared first because the paths below are built inside it. The folder and everything in it,
    // the programs' output included, goes when the Library is destroyed.
    QTemporaryDir dir;
    QString database;
    QString thumbnails;
    bool ok = false;

    Library()
    {
        database = dir.filePath(QStringLiteral("photo.db"));
        thumbnails = dir.filePath(QStringLiteral("thumbs360"));
        QDir().mkpath(thumbnails);
        // Shotwell keeps thumbnails of what it has shown: some photos have none.
        for (int p = 1; p <= kPhotos && ok; ++p) {
            const char *extension = p % 3 == 0 ? ".jpg" : p % 10 == 1 ? ".png" : nullptr;
            if (extension)
                QFile(thumbnails + QString::asprintf("/thumb%016llx", static_cast<unsigned long long>(p))
                      + QLatin1String(extension))
                    .open(QIODevice::WriteOnly);
        }
        {
            // The inner block ends the life of this handle before removeDatabase() is called. Qt
            // wants no QSqlDatabase or QSqlQuery of a connection left when it is removed, and the
            // query in write() is gone by then too.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-photoquill"));
            db.setDatabaseName(database);
            // True only when the database opened and each statement and the final commit
            // succeeded; both benchmarks look at this before they measure.
            ok = db.open() && write(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-photoquill"));
    }

    // Fills an open, empty database and stops at the first statement that fails. The early returns
    // leave the transaction uncommitted, so a half-written library is never reported as usable.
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
        // One transaction holds the schema and all 50,520 inserted rows. Without it SQLite would
        // commit each insert by itself, and the set-up would take far longer.
        db.transaction();
        for (const QString &statement : schema)
            if (!q.exec(statement))
                return false;
        q.prepare(QStringLiteral("INSERT INTO EventTable (id, name, time_created) VALUES (?, ?, 1)"));
        for (int e = 1; e <= kEvents; ++e) {
            q.addBindValue(e);
            // Each fifth event gets a NULL name, so 100 of the 500 are unnamed and the readers
            // meet that case as well.
            q.addBindValue(e % 5 == 0 ? QVariant() : QVariant(QStringLiteral("Event %1").arg(e)));
            if (!q.exec())
                return false;
        }
        // The values are bound by position, so the addBindValue() calls below must keep the order
        // of the question marks: id, filename, exposure_time, import_id, event_id, flags, title.
        // Width, height and file size are the same for all photos and stand in the statement
        // itself.
        q.prepare(QStringLiteral("INSERT INTO PhotoTable (id, filename, width, height, filesize, exposure_time, "
                                 "import_id, event_id, flags, title) VALUES (?, ?, 4000, 3000, 2500000, ?, ?, ?, ?, ?)"));
        const qint64 start = 1262304000;  // 2010
        for (int p = 1; p <= kPhotos; ++p) {
            q.addBindValue(p);
            // The number at the end keeps the filename unique, as the table demands. Photo 5,000
            // becomes /home/me/Pictures/2011/9/IMG_5000.jpg: 5000 / 5000 adds one year, and 5000 %
            // 12 + 1 is 9.
            q.addBindValue(QStringLiteral("/home/me/Pictures/%1/%2/IMG_%3.jpg").arg(2010 + p / 5000).arg(p % 12 + 1).arg(p));
            // Photos lie 100 minutes apart in the order of their ids, so the last one falls
            // 300,000,000 seconds after the start, in 2019.
            q.addBindValue(start + qint64(p) * 6000);
            q.addBindValue(1000 + p / 1000);
            // Consecutive runs of 100 photos share an event: photos 1 to 100 give 1, photo 101
            // gives 100 / 100 + 1 = 2, and photo 50,000 gives 500. Subtracting 1 first keeps photo
            // 100 in event 1.
            q.addBindValue((p - 1) / (kPhotos / kEvents) + 1);
            // The test for 97 comes first, so a photo divisible by both, such as 1,261, gets 0x04
            // alone and the two flags are never combined.
            q.addBindValue(p % 97 == 0 ? 0x04 : p % 13 == 0 ? 0x10 : 0);
            q.addBindValue(p % 7 == 0 ? QVariant(QStringLiteral("Photo %1").arg(p)) : QVariant());
            if (!q.exec())
                return false;
        }
        q.prepare(QStringLiteral("INSERT INTO TagTable (id, name, photo_id_list, time_created) VALUES (?, ?, ?, 1)"));
        for (int t = 1; t <= kTags; ++t) {
            QString members;
            // Steps through the photos by the number of tags, so each photo belongs to exactly one
            // tag: tag 1 takes 1, 21, 41 and so on up to 49,981. Ids are written as 16 hexadecimal
            // digits, each followed by a comma, the last one too: photo 21 is
            // "thumb0000000000000015,".
            for (int p = t; p <= kPhotos; p += kTags)
                members += QString::asprintf("thumb%016llx,", static_cast<unsigned long long>(p));
            q.addBindValue(t);
            // Tags 1 to 4 are top-level names and the other 16 are nested under them, four to
            // each: tag 5 becomes "/Tag 2/Sub 5" and tag 20 "/Tag 1/Sub 20". The parents have the
            // lower ids, so they are inserted before their children.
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
    // Built on the first call and shared by both benchmarks. They call library() before their
    // timed loops, so generating the rows is not part of a measurement.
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
        // A fresh object for each iteration, so nothing it holds carries over from the last load.
        // Its destruction at the end of the body is timed too.
        PQShotwellLibrary photos;
        if (!photos.load(options)) {
            state.SkipWithError("the library cannot be read");
            return;
        }
        benchmark::DoNotOptimize(photos.mediaObjects().size());
    }
}
BENCHMARK(BM_PhotoquillReadLibrary)->Unit(benchmark::kMillisecond);

#if defined(PHOTOQUILL_PATH) && defined(PHOTOQUILL_REFERENCE_PATH)
// A default-constructed value means failure, which is why runChild() can answer {} and its callers
// need only test for a negative wall.
struct ChildRun
{
    double wall = -1;  // seconds; negative when the program failed
    double peakMiB = 0;
};

// Runs a program through GNU time, which starts it from its own small process and reports the
// program's own peak resident size (a program spawned straight from this large process would
// count this process's pages, shared until it starts, in its peak).
ChildRun runChild(const std::vector<std::string> &program, const std::string &report)
{
    // %M asks for the peak resident size in KiB, and -o puts it in a file of its own, apart from
    // what the program prints. Each run overwrites that file.
    std::vector<std::string> arguments{"/usr/bin/time", "-f", "%M", "-o", report};
    arguments.insert(arguments.end(), program.begin(), program.end());
    const lumora::bench::Timing run = lumora::bench::runOnce(arguments);
    if (run.wall < 0)
        return {};
    QFile file(QString::fromStdString(report));
    bool ok = file.open(QIODevice::ReadOnly);
    const double kib = ok ? file.readAll().trimmed().toDouble(&ok) : 0;
    if (!ok || kib <= 0)
        return {};
    return {run.wall, kib / 1024.0};
}

using lumora::bench::median;

// A file that cannot be opened reads as empty, just like an empty one, so the caller has to rule
// out empty contents before it compares.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_PhotoquillVersusSqliteAndLibplist(benchmark::State &state)
{
    if (!library().ok) {
        state.SkipWithError("the library cannot be generated");
        return;
    }
    const QString quillOut = library().dir.filePath(QStringLiteral("Photos.plist"));
    const QString referenceOut = library().dir.filePath(QStringLiteral("Reference.plist"));
    const std::vector<std::string> photoquill{PHOTOQUILL_PATH, "--library", library().database.toStdString(),
                                              "--thumbnails", library().thumbnails.toStdString(), quillOut.toStdString()};
    const std::vector<std::string> reference{PHOTOQUILL_REFERENCE_PATH, library().database.toStdString(),
                                             library().thumbnails.toStdString(), referenceOut.toStdString()};
    if (!QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable()) {
        state.SkipWithError("GNU time (/usr/bin/time) is needed to measure the peak memory of each program");
        return;
    }
    const std::string report = library().dir.filePath(QStringLiteral("peak.txt")).toStdString();
    // Warms the caches of both, and shows that both write the same list.
    if (runChild(photoquill, report).wall < 0 || runChild(reference, report).wall < 0) {
        state.SkipWithError("a program failed");
        return;
    }
    const QByteArray written = contents(quillOut);
    // The test for emptiness matters: two lists that could not be read would otherwise compare
    // equal, and the ratios would be taken from programs that wrote nothing.
    if (written.isEmpty() || written != contents(referenceOut)) {
        state.SkipWithError("the reference does not write the same property list");
        return;
    }
    std::vector<double> quillWall, referenceWall, quillPeak, referencePeak;
    for (auto _ : state) {
        // The first run ends, and its report is read, before the second starts, so both can use
        // the same report file. Taking turns also spreads a slow spell of the machine over both
        // programs.
        const ChildRun q = runChild(photoquill, report), r = runChild(reference, report);
        if (q.wall < 0 || r.wall < 0) {
            state.SkipWithError("a program failed");
            return;
        }
        quillWall.push_back(q.wall);
        referenceWall.push_back(r.wall);
        quillPeak.push_back(q.peakMiB);
        referencePeak.push_back(r.peakMiB);
    }
    // Medians keep one disturbed run from deciding the result: wall times of 110, 112, 115, 118
    // and 400 ms count as 115.
    const double ratio = median(quillWall) / median(referenceWall);
    const double memoryRatio = median(quillPeak) / median(referencePeak);
    state.counters["photoquill_ms"] = median(quillWall) * 1000;
    state.counters["reference_ms"] = median(referenceWall) * 1000;
    state.counters["photoquill_MiB"] = median(quillPeak);
    state.counters["reference_MiB"] = median(referencePeak);
    // Taken from the list of the warming run, as a measure of how much each program writes.
    state.counters["list_MiB"] = written.size() / 1048576.0;
    // The result of this gate is not used to return early, so the memory is checked even when the
    // time is over its limit.
    benchGate(state, "ratio", ratio, 2.0, "Photoquill takes, in times the reference's time,");
    benchGate(state, "memory_ratio", memoryRatio, 2.0, "Photoquill's peak memory is, in times the reference's,");
}
// The two names must match those given to benchGate() above. The count is fixed at five because
// each iteration starts two whole programs, which leaves five samples of each for the medians.
LUMORA_GATED_BENCHMARK(BM_PhotoquillVersusSqliteAndLibplist, "ratio", "memory_ratio")->Iterations(5)->Unit(benchmark::kMillisecond);
#endif

} // namespace
