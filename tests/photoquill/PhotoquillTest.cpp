// Photoquill end to end: the command run on fixture Shotwell libraries, its property list read
// back through the project's reader, and every way it ends without writing.
#include "ShotwellFixture.h"

#include "photoquill/MLPhotoquill.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace ShotwellFixture;

// What one run of the command left behind. exitCode stays -1 until the process has been waited
// for, and crashed covers an end by a signal as well as a run that had to be killed for taking too
// long.
struct Outcome
{
    int exitCode = -1;
    bool crashed = false;
    QString standardError;
    QString standardOutput;
    qint64 elapsedMs = 0;
};

// Runs the built command to its end and gathers the result. The environment goes to the child
// alone, so a test can redirect the command's default places without touching its own process.
Outcome runPhotoquill(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProgram(QStringLiteral(PHOTOQUILL_PATH));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start();
    Outcome outcome;
    // waitForFinished returns false after 60 seconds, and also when the program could not be
    // started. Both count as a crash here, so a command that hangs shows up as a failed check
    // instead of blocking the test run. The second wait lets the killed process be collected
    // before its results are read.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        outcome.crashed = true;
    }
    outcome.elapsedMs = timer.elapsed();
    outcome.exitCode = process.exitCode();
    // The flag set by the timeout branch has to survive, hence the "or" with the exit status. Qt
    // gives a meaningful exit code only for a normal exit, which is why many tests check crashed
    // next to exitCode.
    outcome.crashed = outcome.crashed || process.exitStatus() != QProcess::NormalExit;
    outcome.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    outcome.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    return outcome;
}

// A read that fails is recorded as a test failure but does not stop the caller. A value that is no
// dictionary turns into an empty map, so later lookups give empty values.
QVariantMap readPlist(const QString &path)
{
    const PropertyList::ReadResult r = PropertyList::readFile(path);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.value.toMap();
}

// Looks only at the direct children of the group and returns the first match. Nested calls walk
// down the tree one level at a time, as with Family, Kids and School. A missing name is recorded
// as a failure and gives an empty map, so the checks that follow fail as well.
QVariantMap folderNamed(const QVariantMap &group, const QString &name)
{
    for (const QVariant &v : group.value(QStringLiteral("Folders")).toList())
        if (v.toMap().value(QStringLiteral("AlbumName")).toString() == name)
            return v.toMap();
    ADD_FAILURE() << "no folder " << name.toStdString();
    return {};
}

// Names of the direct children in file order, duplicates kept, so one comparison checks the order,
// the count and the absence of extra folders.
QStringList folderNames(const QVariantMap &group)
{
    QStringList names;
    for (const QVariant &v : group.value(QStringLiteral("Folders")).toList())
        names << v.toMap().value(QStringLiteral("AlbumName")).toString();
    return names;
}

// Source ids of a group's own items in file order. An item without an Identifier gives an empty
// string, so the length still equals the number of items.
QStringList identifiers(const QVariantMap &group)
{
    QStringList ids;
    for (const QVariant &v : group.value(QStringLiteral("KeyList")).toList())
        ids << v.toMap().value(QStringLiteral("Identifier")).toString();
    return ids;
}

// Gives an empty array both for an empty file and for one that cannot be opened. Comparisons of
// before and after therefore need a known text or a check that the first reading was not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden is needed to see unfinished output files, whose names start with a dot, and System to see
// pipes, sockets and device nodes, which QDir otherwise leaves out. A comparison with the result
// thus shows anything left behind in the folder.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

// Ids in the order of the numbers given. Callers append video ids with << where a video falls
// between photos or after them.
QStringList photos(std::initializer_list<int> numbers)
{
    QStringList ids;
    for (int n : numbers)
        ids << photoSourceId(n);
    return ids;
}

// Each test gets a new instance, and so its own temporary folder with a freshly written library.
// The output has the subfolder "out" to itself, which lets a test compare that folder's whole
// content after a run.
class PhotoquillTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on the
    // library being there. The output's folder is made but not the output file; tests that need an
    // earlier file call putStaleOutput.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        library = dir.filePath(QStringLiteral("photo.db"));
        thumbs = dir.filePath(QStringLiteral("thumbs360"));
        out = dir.filePath(QStringLiteral("out/Photos.plist"));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
        QString error;
        ASSERT_TRUE(writeStandardLibrary(library, thumbs, &error)) << error.toStdString();
    }

    QStringList standardArguments() const
    {
        return {QStringLiteral("--library"), library, QStringLiteral("--thumbnails"), thumbs, out};
    }

    // The text is short and known, so a test can tell byte by byte that a failed run left it
    // alone. It starts like a property list, and a successful run does replace it. A failed
    // assertion in here leaves only this helper, not the test that called it.
    void putStaleOutput() const
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<plist>stale</plist>");
    }

    // Removes the folder and all that the test put into it when the fixture is destroyed.
    QTemporaryDir dir;
    QString library;
    QString thumbs;
    QString out;
};

// Runs the command once and then checks the written tree from the root downwards. The expected
// numbers are those of the fixture's standard library: 20 photos and 2 videos outside the trash,
// 22 items in all.
TEST_F(PhotoquillTest, ListsTheLibraryAsAGroupTree)
{
    putStaleOutput();
    // A mode unlike the usual default for new files, so that finding 0640 afterwards shows the
    // mode was carried over from the earlier file.
    ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0640), 0);
    const Outcome run = runPhotoquill(standardArguments());
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.isEmpty());
    EXPECT_TRUE(run.standardOutput.isEmpty());
    // The earlier file is replaced whole, keeps its permissions, and nothing else is left.
    EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("Photos.plist")});
    struct stat written;
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &written), 0);
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(written.st_mode & 07777, 0640u);
    const QVariantMap root = readPlist(out);

    // The root: the whole library without the trash, photos and videos in exposure order.
    EXPECT_EQ(root.value(QStringLiteral("AlbumName")).toString(), QStringLiteral("Photos"));
    EXPECT_EQ(root.value(QStringLiteral("iconName")).toString(), QStringLiteral("media_photos"));
    EXPECT_EQ(root.value(QStringLiteral("MediaSourceIdentifier")).toString(), MLMediaSourcePhotosIdentifier);
    EXPECT_EQ(root.value(QStringLiteral("TypeIdentifier")).toString(), MLPhotosRootGroupTypeIdentifier);
    EXPECT_FALSE(root.value(QStringLiteral("AlbumId")).toString().isEmpty());
    // Both videos fall between photos 14 and 15, so this order only comes out if photos and videos
    // are merged by exposure time and not listed one kind after the other.
    QStringList all = photos({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    all << videoSourceId(1) << videoSourceId(2) << photos({15, 16, 17, 18, 19, 20});
    EXPECT_EQ(identifiers(root), all);
    EXPECT_EQ(folderNames(root), (QStringList{QStringLiteral("Moments"), QStringLiteral("Years"), QStringLiteral("Albums"),
                                              QStringLiteral("Favorites"), QStringLiteral("Last Import")}));

    // Moments: three events with items ("Gone" holds only a trashed photo); an unnamed event is
    // named by its date. Umbrella groups hold no items of their own.
    const QVariantMap moments = folderNamed(root, QStringLiteral("Moments"));
    EXPECT_EQ(moments.value(QStringLiteral("iconName")).toString(), QStringLiteral("media_photos_moments"));
    // The key has to be present with an empty list. Checking only for emptiness would not tell an
    // empty list from a missing key.
    EXPECT_TRUE(moments.contains(QStringLiteral("KeyList")));
    EXPECT_TRUE(moments.value(QStringLiteral("KeyList")).toList().isEmpty());
    const QVariantList events = moments.value(QStringLiteral("Folders")).toList();
    // Stops the test here if the count is wrong, because the lines below index events directly.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].toMap().value(QStringLiteral("AlbumName")).toString(), QStringLiteral("Summer Trip"));
    // Only the presence of a made-up name is checked, not the wording of the date.
    EXPECT_FALSE(events[1].toMap().value(QStringLiteral("AlbumName")).toString().isEmpty());
    EXPECT_EQ(events[2].toMap().value(QStringLiteral("AlbumName")).toString(), QStringLiteral("Spring"));
    // The three events hold 8, 7 and 7 items, together the 22 of the root, so each item outside
    // the trash belongs to exactly one event.
    EXPECT_EQ(identifiers(events[0].toMap()), photos({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(identifiers(events[1].toMap()), photos({9, 10, 11, 12, 13, 14}) << videoSourceId(1));
    EXPECT_EQ(identifiers(events[2].toMap()), QStringList{videoSourceId(2)} << photos({15, 16, 17, 18, 19, 20}));
    for (const QVariant &event : events) {
        EXPECT_FALSE(event.toMap().contains(QStringLiteral("Folders"))) << "a leaf group has no Folders";
        EXPECT_EQ(event.toMap().value(QStringLiteral("iconName")).toString(), QStringLiteral("media_photos_moments"));
    }

    // Years: two.
    const QVariantMap years = folderNamed(root, QStringLiteral("Years"));
    EXPECT_EQ(years.value(QStringLiteral("iconName")).toString(), QStringLiteral("media_photos_years"));
    EXPECT_EQ(folderNames(years), (QStringList{QStringLiteral("2023"), QStringLiteral("2024")}));
    // 15 is the first two events together (8 + 7) and 7 is the third, which again adds up to the
    // root's 22.
    EXPECT_EQ(identifiers(folderNamed(years, QStringLiteral("2023"))).size(), 15);
    EXPECT_EQ(identifiers(folderNamed(years, QStringLiteral("2024"))).size(), 7);

    // Albums: the tags; hierarchical ones as folders, a missing parent made up from its child.
    const QVariantMap albums = folderNamed(root, QStringLiteral("Albums"));
    // This kind of group has no icon, and the key is left out instead of being written with an
    // empty value. The icon table test below expects the empty name for the same kind.
    EXPECT_FALSE(albums.contains(QStringLiteral("iconName")));
    EXPECT_EQ(folderNames(albums), (QStringList{QStringLiteral("Empty"), QStringLiteral("Family"),
                                                QStringLiteral("Landscape"), QStringLiteral("Travel")}));
    const QVariantMap empty = folderNamed(albums, QStringLiteral("Empty"));
    // A tag without items still gets its album, with an empty KeyList and no Folders key.
    ASSERT_TRUE(empty.contains(QStringLiteral("KeyList")));
    EXPECT_EQ(empty.value(QStringLiteral("KeyList")).toList().size(), 0);
    EXPECT_FALSE(empty.contains(QStringLiteral("Folders")));
    EXPECT_EQ(empty.value(QStringLiteral("iconName")).toString(), QStringLiteral("media_photos_album"));

    const QVariantMap family = folderNamed(albums, QStringLiteral("Family"));
    EXPECT_EQ(family.value(QStringLiteral("iconName")).toString(), QStringLiteral("media_photos_folder"));
    // Each level also lists what the level below it holds: photo 9, video 2 and photo 15 come back
    // in Kids, and photo 15 once more in School. The order is that of the root, where video 2
    // comes before photo 15.
    EXPECT_EQ(identifiers(family), photos({1, 2, 9}) << videoSourceId(2) << photoSourceId(15));
    const QVariantMap kids = folderNamed(family, QStringLiteral("Kids"));
    EXPECT_EQ(identifiers(kids), QStringList{photoSourceId(9)} << videoSourceId(2) << photoSourceId(15));
    const QVariantMap school = folderNamed(kids, QStringLiteral("School"));
    EXPECT_EQ(identifiers(school), photos({15}));
    EXPECT_FALSE(school.contains(QStringLiteral("Folders")));
    // The icon follows from the children: School has none and shows as an album, while Family,
    // which has Kids, shows as a folder.
    EXPECT_EQ(school.value(QStringLiteral("iconName")).toString(), QStringLiteral("media_photos_album"));

    const QVariantMap travel = folderNamed(albums, QStringLiteral("Travel"));
    // The parent holds exactly the items of its only checked child, Europe.
    EXPECT_EQ(identifiers(travel), photos({3, 4, 5}));
    EXPECT_EQ(identifiers(folderNamed(travel, QStringLiteral("Europe"))), photos({3, 4, 5}));
    EXPECT_EQ(identifiers(folderNamed(albums, QStringLiteral("Landscape"))), photos({16, 17}));

    // Favourites are the flagged items, by each kind's own bit.
    const QVariantMap favorites = folderNamed(root, QStringLiteral("Favorites"));
    EXPECT_EQ(favorites.value(QStringLiteral("iconName")).toString(), QStringLiteral("media_photos_favorites"));
    EXPECT_EQ(identifiers(favorites), photos({2, 10}) << videoSourceId(2));
    const QVariantMap lastImport = folderNamed(root, QStringLiteral("Last Import"));
    EXPECT_EQ(lastImport.value(QStringLiteral("iconName")).toString(), QStringLiteral("media_photos_lastImport"));
    // Eight items, again in the root's order, so the two videos come before the photos.
    EXPECT_EQ(identifiers(lastImport), (QStringList{videoSourceId(1), videoSourceId(2)} << photos({15, 16, 17, 18, 19, 20})));

    // Item keys.
    const QVariantList rootItems = root.value(QStringLiteral("KeyList")).toList();
    const QVariantMap beach = rootItems[0].toMap();
    EXPECT_EQ(beach.value(QStringLiteral("Caption")).toString(), QStringLiteral("Beach"));
    EXPECT_EQ(beach.value(QStringLiteral("AlbumName")).toString(), QStringLiteral("Photos"));
    EXPECT_EQ(beach.value(QStringLiteral("MediaType")).toString(), QStringLiteral("Image"));
    EXPECT_EQ(beach.value(QStringLiteral("MediaSourceIdentifier")).toString(), MLMediaSourcePhotosIdentifier);
    EXPECT_EQ(beach.value(QStringLiteral("ImagePath")).toString(), QStringLiteral("/home/me/Pictures/IMG_0001.jpg"));
    EXPECT_EQ(beach.value(QStringLiteral("ThumbPath")).toString(), thumbs + QLatin1Char('/') + photoSourceId(1) + ".jpg");
    const QVariantMap untitled = rootItems[1].toMap();
    // Photo 2 has no title, so its caption falls back to the file name without the folder.
    EXPECT_EQ(untitled.value(QStringLiteral("Caption")).toString(), QStringLiteral("IMG_0002.jpg"));
    // The thumbnail's extension is not fixed. Photo 11 has a .png where photo 1 has a .jpg, so the
    // command has to find out which file exists.
    EXPECT_EQ(rootItems[10].toMap().value(QStringLiteral("ThumbPath")).toString(),
              thumbs + QLatin1Char('/') + photoSourceId(11) + ".png");
    EXPECT_FALSE(rootItems[11].toMap().contains(QStringLiteral("ThumbPath"))) << "a missing thumbnail leaves the key out";
    const QVariantMap clip1 = rootItems[14].toMap();
    EXPECT_EQ(clip1.value(QStringLiteral("MediaType")).toString(), QStringLiteral("Movie"));
    EXPECT_EQ(clip1.value(QStringLiteral("ImagePath")).toString(), QStringLiteral("/home/me/Videos/clip1.mp4"));
    EXPECT_EQ(clip1.value(QStringLiteral("ThumbPath")).toString(), thumbs + QLatin1Char('/') + videoSourceId(1) + ".jpg");
    const QVariantMap clip2 = rootItems[15].toMap();
    EXPECT_EQ(clip2.value(QStringLiteral("MediaType")).toString(), QStringLiteral("Movie"));
    EXPECT_FALSE(clip2.contains(QStringLiteral("ThumbPath")));
    // An item in a group carries that group's name.
    EXPECT_EQ(events[2].toMap().value(QStringLiteral("KeyList")).toList()[0].toMap().value(QStringLiteral("AlbumName")),
              QStringLiteral("Spring"));
}

// Gives the command nothing but the output and lets the two XDG variables lead it to a second
// library, written under folders of the test's own.
TEST_F(PhotoquillTest, ReadsShotwellsOwnPlacesByDefault)
{
    // "$XDG_DATA_HOME/shotwell/data/photo.db" and "$XDG_CACHE_HOME/shotwell/thumbs/thumbs360".
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    // SQLite creates a missing database file but not the folders above it, so these have to exist
    // before the library is written.
    QDir().mkpath(data + QStringLiteral("/shotwell/data"));
    QString error;
    ASSERT_TRUE(writeStandardLibrary(data + QStringLiteral("/shotwell/data/photo.db"),
                                     cache + QStringLiteral("/shotwell/thumbs/thumbs360"), &error))
        << error.toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    const Outcome run = runPhotoquill({out}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QVariantList items = readPlist(out).value(QStringLiteral("KeyList")).toList();
    ASSERT_EQ(items.size(), 22);
    // The path starts in the redirected cache folder and not in the fixture's thumbs, which shows
    // that the second variable was used too.
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("ThumbPath")).toString(),
              cache + QStringLiteral("/shotwell/thumbs/thumbs360/") + photoSourceId(1) + ".jpg");
}

// No earlier output is put in place here, so the folder starts out empty and has to be empty after
// each case.
TEST_F(PhotoquillTest, BadCommandLinesWriteNothing)
{
    const QString other = dir.filePath(QStringLiteral("out/Other.plist"));
    // In order: no output, two outputs, two outputs after a valid option, an option without its
    // value, an option with an empty value, an unknown option, and an empty output name.
    const QList<QStringList> cases = {
        {},
        {out, other},
        {QStringLiteral("--library"), library, out, other},
        {QStringLiteral("--library")},
        {QStringLiteral("--library"), QString(), out},
        {QStringLiteral("--no-such-option"), out},
        {QString()},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome run = runPhotoquill(arguments);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, MLPhotoquill::BadCommandLine);
        EXPECT_TRUE(run.standardError.startsWith(QStringLiteral("photoquill: "))) << run.standardError.toStdString();
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
}

// Builds one file for each way a library can be unusable, then runs the command on each over a
// fresh earlier output. Each case has to end with its status and a message, and leave the output
// folder as it was.
TEST_F(PhotoquillTest, LibrariesThatCannotBeReadEndWithAStatusAndLeaveTheEarlierOutput)
{
    const QString random = dir.filePath(QStringLiteral("random.db"));
    {
        // The inner block closes the file, and so flushes it, before the command opens it.
        QFile f(random);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A fixed pattern, the same in each run: the first bytes are 13 and then 252 (7932 &
        // 0xff). An SQLite file starts with the letter S, so this one fails at its header.
        QByteArray noise(8192, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) & 0xff);
        f.write(noise);
    }
    // A library whose pages past the first were overwritten.
    const QString damaged = dir.filePath(QStringLiteral("damaged.db"));
    {
        QFile::copy(library, damaged);
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        // The first 4096 bytes, which include the SQLite header, are kept, so the file still
        // passes for a database and the damage is only met further in. The assertion makes sure
        // that there is something behind them to overwrite.
        ASSERT_GT(size, 4096);
        f.seek(4096);
        f.write(QByteArray(int(size - 4096), '\xA5'));
    }
    const QString notShotwell = dir.filePath(QStringLiteral("other.db"));
    QString error;
    // A valid SQLite database without any of Shotwell's tables. It has to be reported as
    // unreadable and not listed as a library without items.
    ASSERT_TRUE(exec(notShotwell, {QStringLiteral("CREATE TABLE Something (id INTEGER)")}, &error)) << error.toStdString();
    const QString emptyFile = dir.filePath(QStringLiteral("empty.db"));
    // Opening for writing creates the file, and the temporary QFile closes it at once. SQLite
    // takes a file of zero bytes for a valid empty database, so opening it is no proof of a
    // library.
    QFile(emptyFile).open(QIODevice::WriteOnly);
    const QString fifo = dir.filePath(QStringLiteral("fifo.db"));
    // Opening a pipe for reading normally blocks until a writer comes. If the command did that,
    // runPhotoquill would kill it after its time limit and the crashed check would fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct Case
    {
        QString library;
        int status;
    };
    // Only a path where nothing exists gives NoLibrary. Whatever exists but cannot be read as a
    // library gives LibraryUnreadable, the folder in the last case included.
    const QList<Case> cases = {
        {dir.filePath(QStringLiteral("missing.db")), MLPhotoquill::NoLibrary},
        {random, MLPhotoquill::LibraryUnreadable},
        {damaged, MLPhotoquill::LibraryUnreadable},
        {notShotwell, MLPhotoquill::LibraryUnreadable},
        {emptyFile, MLPhotoquill::LibraryUnreadable},
        {fifo, MLPhotoquill::LibraryUnreadable},
        {dir.path(), MLPhotoquill::LibraryUnreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.library.toStdString());
        // Written again for each case, so that a case that damaged the file cannot affect the next
        // one.
        putStaleOutput();
        const Outcome run = runPhotoquill({QStringLiteral("--library"), c.library, out});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, c.status) << run.standardError.toStdString();
        EXPECT_TRUE(run.standardError.startsWith(QStringLiteral("photoquill: "))) << run.standardError.toStdString();
        EXPECT_EQ(contents(out), QByteArray("<plist>stale</plist>")) << "a failed run leaves the earlier output as it was";
        // The listing includes hidden names, so an unfinished output file left by a failed run
        // would show here.
        EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("Photos.plist")});
    }
}

// Holds the lock from the test's own process while the command runs, and runs it again once the
// lock is released. The second run shows that the lock alone caused the failure.
TEST_F(PhotoquillTest, ALockedLibraryEndsAfterABoundedWait)
{
    // Another program (Shotwell, here the test) holds the database's exclusive lock.
    const QString name = QStringLiteral("locker");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(library);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"))) << q.lastError().text().toStdString();
        // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first
        // read or write. The locking mode set before it makes the connection keep the lock even
        // after the transaction ends.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE PhotoTable SET title = 'busy' WHERE id = 1")));

        putStaleOutput();
        const Outcome run = runPhotoquill(standardArguments());
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, MLPhotoquill::LibraryUnreadable);
        EXPECT_TRUE(run.standardError.contains(QStringLiteral("locked"))) << run.standardError.toStdString();
        // Half of the 60 seconds that runPhotoquill allows, so the command has to give up by
        // itself well before it would be killed.
        EXPECT_LT(run.elapsedMs, 30000);
        EXPECT_EQ(contents(out), QByteArray("<plist>stale</plist>"));

        // The rollback drops the changed title. In the exclusive locking mode the lock outlasts
        // the transaction, so it takes the close to free the file for the second run.
        q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection to be alive when it is removed. The
    // block above ends their lifetime first.
    QSqlDatabase::removeDatabase(name);

    // Once the lock is gone the same library reads.
    const Outcome again = runPhotoquill(standardArguments());
    EXPECT_EQ(again.exitCode, 0) << again.standardError.toStdString();
}

TEST_F(PhotoquillTest, AnOutputThatCannotBeWrittenEndsWithAStatus)
{
    const QString folderAsOutput = dir.filePath(QStringLiteral("out"));
    // One output lies in a folder that does not exist and that the command is not to create; the
    // other is itself a folder.
    const QList<QString> outputs = {dir.filePath(QStringLiteral("no-such-folder/Photos.plist")), folderAsOutput};
    for (const QString &output : outputs) {
        SCOPED_TRACE(output.toStdString());
        const Outcome run = runPhotoquill({QStringLiteral("--library"), library, output});
        EXPECT_EQ(run.exitCode, MLPhotoquill::WriteFailed);
        EXPECT_TRUE(run.standardError.startsWith(QStringLiteral("photoquill: ")));
    }
    // The folder is empty at this point, so removing it to make room for a file would succeed. It
    // has to be there still.
    EXPECT_TRUE(QFileInfo(folderAsOutput).isDir());
}

// Sets up each kind of forbidden output beside two intact libraries, keeps a copy of both
// libraries' bytes, and after each run compares them. The special files are looked at once all the
// cases have run. The last part shows the opposite case, a link that may be written through.
TEST_F(PhotoquillTest, OutputsThatAreNoRegularFileOrTheLibraryAreRefusedAndLeftAlone)
{
    // Shotwell's own place, read when no --library is given.
    const QString data = dir.filePath(QStringLiteral("data"));
    // A second library at the default place, needed for the case with a single argument. The other
    // cases name the fixture's library themselves.
    const QString defaultLibrary = data + QStringLiteral("/shotwell/data/photo.db");
    QDir().mkpath(data + QStringLiteral("/shotwell/data"));
    QString error;
    ASSERT_TRUE(writeStandardLibrary(defaultLibrary, thumbs, &error)) << error.toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));

    const QString fifo = dir.filePath(QStringLiteral("out/pipe.plist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString symbolicLink = dir.filePath(QStringLiteral("out/link.plist"));
    // The name lies in the output folder, but writing through it would reach the database that is
    // being read.
    ASSERT_TRUE(QFile::link(library, symbolicLink));
    const QString hardLink = dir.filePath(QStringLiteral("out/hard.plist"));
    // A hard link is the same file under a second name. Neither comparing the paths nor resolving
    // links shows that, so the refusal cannot rest on the names.
    ASSERT_EQ(::link(QFile::encodeName(library).constData(), QFile::encodeName(hardLink).constData()), 0);
    // SQLite looks for its rollback journal under this name, so a listing there would stand in the
    // journal's place. Nothing exists at this path yet, so the refusal has to come from the name
    // itself.
    const QString journal = library + QStringLiteral("-journal");
    // A device node of the test's own (a second null device; only root may make one) and a
    // socket: never the system's /dev/null, which a regression would delete.
    const QString device = dir.filePath(QStringLiteral("out/device.plist"));
    // Even root may be denied a device node, for instance in a container. The device case is then
    // left out instead of failing the test.
    const bool haveDevice = ::geteuid() == 0
        && ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const QString socketPath = dir.filePath(QStringLiteral("out/socket.plist"));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(socketPath);
        // The path has to fit the fixed array of sockaddr_un. The strict comparison leaves room
        // for the closing zero, which the zeroed address already holds. A very long temporary
        // folder would fail here.
        ASSERT_LT(size_t(encoded.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        // Binding is what creates the socket file at the path. The descriptor stays open until the
        // file has been checked.
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    }

    QList<QStringList> cases = {
        {defaultLibrary},  // the library's own database as the one argument
        {QStringLiteral("--library"), library, library},
        {QStringLiteral("--library"), library, symbolicLink},
        {QStringLiteral("--library"), library, hardLink},
        {QStringLiteral("--library"), library, journal},
        {QStringLiteral("--library"), library, fifo},
        {QStringLiteral("--library"), library, socketPath},
    };
    if (haveDevice)
        cases.append({QStringLiteral("--library"), library, device});
    const QByteArray libraryBytes = contents(library);
    const QByteArray defaultBytes = contents(defaultLibrary);
    // contents gives an empty array for a file it cannot read, and two of those would compare as
    // equal, so the reference has to hold something.
    ASSERT_FALSE(libraryBytes.isEmpty());
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome run = runPhotoquill(arguments, environment);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, MLPhotoquill::WriteFailed);
        EXPECT_TRUE(run.standardError.startsWith(QStringLiteral("photoquill: cannot write "))) << run.standardError.toStdString();
        // Both libraries are compared after each case, whichever of them the command was reading.
        // Writing through either link would show in the first one.
        EXPECT_EQ(contents(library), libraryBytes);
        EXPECT_EQ(contents(defaultLibrary), defaultBytes);
    }
    struct stat st;
    // lstat looks at the entry itself without opening it, which for a pipe could block. If the
    // command had replaced it with a regular file, the type would differ.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    ::close(socketFd);
    if (haveDevice) {
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        // Removed so that the folder listing below is the same with and without the device case.
        QFile::remove(device);
    }
    // Still a link, so it was not replaced by a file of the same name.
    EXPECT_TRUE(QFileInfo(symbolicLink).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("out"))),
              (QStringList{QStringLiteral("hard.plist"), QStringLiteral("link.plist"), QStringLiteral("pipe.plist"),
                           QStringLiteral("socket.plist")}));

    // A link to a regular file is followed: the file it leads to gets the listing.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.plist"));
    // The target exists and is empty, one of the kinds of file that may be replaced.
    QFile(elsewhere).open(QIODevice::WriteOnly);
    const QString linkToList = dir.filePath(QStringLiteral("out/list.plist"));
    ASSERT_TRUE(QFile::link(elsewhere, linkToList));
    const Outcome linked = runPhotoquill({QStringLiteral("--library"), library, linkToList});
    EXPECT_EQ(linked.exitCode, 0) << linked.standardError.toStdString();
    // Moving a finished file over the link's own name would turn the link into a regular file. The
    // link has to stay, with the 22 items in the file it leads to.
    EXPECT_TRUE(QFileInfo(linkToList).isSymLink());
    EXPECT_EQ(readPlist(elsewhere).value(QStringLiteral("KeyList")).toList().size(), 22);
}

// The output is refused for what it contains. The library named as the output is not the file
// being read, so a check for the same file would not stop it.
TEST_F(PhotoquillTest, AnExistingFileThatIsNoListingIsNeverReplaced)
{
    // The arguments swapped: a copy of the library is read, and the real library named as the
    // output.
    const QString copy = dir.filePath(QStringLiteral("copy-of-photo.db"));
    ASSERT_TRUE(QFile::copy(library, copy));
    const QString notes = dir.filePath(QStringLiteral("out/notes.txt"));
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Photos to print for the party\n");
    }
    // Each output with a piece of the reason that the message has to give after the path.
    const struct
    {
        QString output;
        QString says;
    } refused[] = {
        {library, QStringLiteral("SQLite database")},
        {notes, QStringLiteral("not a property list")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.output.toStdString());
        const QByteArray before = contents(c.output);
        const Outcome run = runPhotoquill({QStringLiteral("--library"), copy, c.output});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, MLPhotoquill::WriteFailed);
        EXPECT_TRUE(run.standardError.startsWith(QStringLiteral("photoquill: cannot write %1: ").arg(c.output)))
            << run.standardError.toStdString();
        EXPECT_TRUE(run.standardError.contains(c.says)) << run.standardError.toStdString();
        EXPECT_EQ(contents(c.output), before);
    }
    EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("notes.txt")});

    // An earlier listing (XML or binary) and an empty file are replaced.
    const QString binary = dir.filePath(QStringLiteral("out/binary.plist"));
    QString error;
    // A minimal earlier listing in the binary format. Its item list is empty, so finding 22 items
    // afterwards shows that it was replaced.
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{QStringLiteral("KeyList"), QVariantList()}},
                                        PropertyList::Format::Binary, binary, &error))
        << error.toStdString();
    const QString empty = dir.filePath(QStringLiteral("out/empty.plist"));
    QFile(empty).open(QIODevice::WriteOnly);
    putStaleOutput();
    // The XML, binary and empty file in turn; each ends up holding the complete listing.
    for (const QString &output : {out, binary, empty}) {
        SCOPED_TRACE(output.toStdString());
        const Outcome run = runPhotoquill({QStringLiteral("--library"), copy, output});
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        EXPECT_EQ(readPlist(output).value(QStringLiteral("KeyList")).toList().size(), 22);
    }
}

// Stops the command in the middle of writing, delivers a signal and checks that the unfinished
// file is gone and the earlier one untouched. A last run meets a file-size limit instead of a
// signal.
TEST_F(PhotoquillTest, ARunEndedWhileItWritesLeavesNoFileBehind)
{
    // A library big enough that its listing takes a while to write.
    QString error;
    ASSERT_TRUE(addPhotos(library, 19001, &error)) << error.toStdString();
    const QString folder = dir.filePath(QStringLiteral("out"));
    putStaleOutput();

    // Cancel in Lumora (SIGTERM), Ctrl+C (SIGINT) and a closed terminal (SIGHUP), each caught
    // while the new file is being written: the process is stopped as soon as the file appears,
    // then sent the signal.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The watch has to exist before the process starts, or the creation could be missed. The
        // earlier output is already in place, so the event comes from the command's new file.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE), 0);
        QProcess process;
        process.setProgram(QStringLiteral(PHOTOQUILL_PATH));
        process.setArguments(standardArguments());
        process.start();
        ASSERT_TRUE(process.waitForStarted());
        // The kernel fills the buffer with inotify_event records, hence the alignment. The read
        // blocks until the first one arrives; its content is not looked at, as its arrival is
        // enough.
        alignas(inotify_event) char events[4096];
        ASSERT_GT(::read(watch, events, sizeof events), 0);
        ::kill(pid_t(process.processId()), SIGSTOP);
        ::close(watch);
        const QStringList during = entriesOf(folder);
        // The earlier output and the unfinished file. The dot sorts before the P, so the
        // unfinished one is first.
        ASSERT_EQ(during.size(), 2) << during.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(during.first().startsWith(QStringLiteral(".Photos.plist."))) << during.first().toStdString();
        ::kill(pid_t(process.processId()), signal);
        ::kill(pid_t(process.processId()), SIGCONT);
        // A signal sent to a stopped process stays pending until SIGCONT, so it takes effect as
        // soon as the command runs again.
        ASSERT_TRUE(process.waitForFinished(60000));
        // QProcess reports CrashExit for a process ended by a signal. The command therefore has to
        // remove its file and still die of the signal; ending with an exit code of its own would
        // fail here.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("Photos.plist")});
        // The earlier text is also what the next signal's round starts from.
        EXPECT_EQ(contents(out), QByteArray("<plist>stale</plist>"));
    }

    // A file-size limit ends the write with a message instead of killing it.
    QProcess limited;
    limited.setProgram(QStringLiteral(PHOTOQUILL_PATH));
    limited.setArguments(standardArguments());
    // The modifier runs in the child between fork and exec. The limit thus applies to the command
    // alone and stays in force once its program is loaded.
    limited.setChildProcessModifier([] {
        // 1 << 20 is 1048576 bytes, one mebibyte, as both the soft and the hard limit. The listing
        // of the enlarged library has to be bigger than that for the limit to be met.
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    limited.start();
    ASSERT_TRUE(limited.waitForFinished(60000));
    // Writing past the limit raises SIGXFSZ, which kills a process by default. Only if the signal
    // does not end the command does the write return an error that it can report.
    EXPECT_EQ(limited.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(limited.exitCode(), MLPhotoquill::WriteFailed);
    EXPECT_TRUE(limited.readAllStandardError().contains("limits"));
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("Photos.plist")});
    EXPECT_EQ(contents(out), QByteArray("<plist>stale</plist>"));
}

// SQLite normally rolls such a journal back when it opens the database, which writes the database
// and removes the journal. The command has to arrive at the same earlier state while leaving both
// files as they are.
TEST_F(PhotoquillTest, ALibraryLeftHalfWrittenIsReadWithoutWritingIt)
{
    // Shotwell stopped in the middle of a write: its journal is still beside the database, and
    // part of the new rows already reached the database file.
    const QString crashed = dir.filePath(QStringLiteral("crashed.db"));
    QString error;
    ASSERT_TRUE(writeHalfWrittenLibrary(crashed, thumbs, 0, &error)) << error.toStdString();
    const QByteArray databaseBytes = contents(crashed);
    const QByteArray journalBytes = contents(crashed + QStringLiteral("-journal"));
    // Without a journal the test would prove nothing, and the comparison at the end would accept
    // two empty arrays.
    ASSERT_FALSE(journalBytes.isEmpty());

    const Outcome run = runPhotoquill({QStringLiteral("--library"), crashed, out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    // The library as it was before the interrupted write.
    const QVariantList items = readPlist(out).value(QStringLiteral("KeyList")).toList();
    ASSERT_EQ(items.size(), 22);
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("Caption")).toString(), QStringLiteral("Beach"));
    // Neither the database nor its journal was written.
    EXPECT_EQ(contents(crashed), databaseBytes);
    // A removed journal would read as empty and differ from the bytes kept, so this catches
    // deletion as well as change.
    EXPECT_EQ(contents(crashed + QStringLiteral("-journal")), journalBytes);
}

TEST(PhotoquillIcons, GroupKindsGiveTheirIconNames)
{
    struct Case
    {
        QString source;
        QString type;
        QString icon;
    };
    const QString photosSource = MLMediaSourcePhotosIdentifier;
    // The icon depends on the source and the type together. A known type under another source
    // gives no name, nor does an unknown type under the Photos source.
    const QList<Case> cases = {
        {photosSource, MLPhotosRootGroupTypeIdentifier, QStringLiteral("media_photos")},
        {photosSource, MLPhotosSmartAlbumTypeIdentifier, QStringLiteral("media_photos_album_smart")},
        {photosSource, MLPhotosAlbumsGroupTypeIdentifier, QString()},
        {photosSource, MLPhotosPanoramasGroupTypeIdentifier, QStringLiteral("media_photos_panoramas")},
        {photosSource, MLPhotosCollectionGroupTypeIdentifier, QStringLiteral("media_photos_collections")},
        {photosSource, QStringLiteral("com.apple.Photos.FacesAlbum"), QStringLiteral("media_iphoto_face")},
        {photosSource, QStringLiteral("com.apple.Photos.PlacesCityAlbum"), QStringLiteral("media_photos_place")},
        {photosSource, QStringLiteral("something.else"), QString()},
        {QStringLiteral("another.source"), MLPhotosRootGroupTypeIdentifier, QString()},
    };
    for (const Case &c : cases) {
        // Only the two fields that the icon depends on are set.
        MLMediaGroup group;
        group.mediaSourceIdentifier = c.source;
        group.typeIdentifier = c.type;
        EXPECT_EQ(MLPhotoquill::groupIconName(group), c.icon) << c.type.toStdString();
    }
}

// Converts objects with hardly any values set and checks which keys remain. A missing value must
// not turn into an empty string in the list.
TEST(PhotoquillConversion, MissingValuesLeaveTheirKeysOut)
{
    QVector<MLMediaObject> objects(3);
    objects[0].mediaType = MLMediaTypeAudio;
    objects[0].path = QStringLiteral("/music/a.mp3");
    objects[1].mediaType = 3;  // anything but audio and movie reads as an image
    // With both paths set the original wins, as the checks below show; the first object has only
    // path, and that one is used.
    objects[1].originalPath = QStringLiteral("/original.jpg");
    objects[1].path = QStringLiteral("/current.jpg");
    objects[2].mediaType = MLMediaTypeMovie;
    MLMediaGroup group;  // no name, identifier or kind
    // The numbers are positions in objects, not ids.
    group.mediaObjects = {0, 1, 2};
    const QVariantMap dictionary = MLPhotoquill::recursiveConvertMediaGroupToDictionary(group, objects);
    // KeyList is the one key that a group without any values still gets.
    EXPECT_EQ(dictionary.keys(), QStringList{QStringLiteral("KeyList")});
    const QVariantList items = dictionary.value(QStringLiteral("KeyList")).toList();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("MediaType")).toString(), QStringLiteral("Music"));
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("ImagePath")).toString(), QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(items[1].toMap().value(QStringLiteral("MediaType")).toString(), QStringLiteral("Image"));
    EXPECT_EQ(items[1].toMap().value(QStringLiteral("ImagePath")).toString(), QStringLiteral("/original.jpg"));
    // Without a path, name, id or group name only the media type is left.
    EXPECT_EQ(items[2].toMap().keys(), QStringList{QStringLiteral("MediaType")});
}

// Writes the same groups in two ways, as a whole tree through PropertyList::write and piece by
// piece through a sink, and wants equal bytes. The groups cover the cases where the two could
// drift apart: escaping, missing values, empty lists and bad positions.
TEST(PhotoquillConversion, TheStreamedListHasTheBytesOfTheWholeTree)
{
    QVector<MLMediaObject> objects(4);
    objects[0].identifier = QStringLiteral("thumb0000000000000001");
    objects[0].mediaSourceIdentifier = MLMediaSourcePhotosIdentifier;
    // Markup characters, both kinds of white space, letters outside ASCII and the sequence "]]>",
    // so that both writers have to escape alike.
    objects[0].name = QStringLiteral("Fish & <chips> \"at\" Caf\u00e9 \u65e5\u672c\ttab\nline ]]>");
    objects[0].thumbnailPath = QStringLiteral("/thumbs/a&b.jpg");
    objects[0].originalPath = QStringLiteral("/photos/<1>.jpg");
    objects[1].mediaType = MLMediaTypeMovie;
    objects[1].path = QStringLiteral("/videos/clip.mp4");
    objects[2].mediaType = MLMediaTypeAudio;
    objects[3].identifier = QStringLiteral("only-an-id");

    MLMediaGroup root;
    root.name = QStringLiteral("Ph<o>tos & more");
    root.identifier = QStringLiteral("photos");
    root.typeIdentifier = MLPhotosRootGroupTypeIdentifier;
    root.mediaSourceIdentifier = MLMediaSourcePhotosIdentifier;
    root.mediaObjects = {0, 1, 2, 3};
    MLMediaGroup empty;  // nothing but an empty item list
    MLMediaGroup unnamed;
    // Of the four positions only 3 and 0 exist in the list of four objects, so two items are
    // written, in that order.
    unnamed.mediaObjects = {3, -1, 99, 0};  // items outside the list are left out
    MLMediaGroup outer;
    outer.name = QStringLiteral("Outer");
    outer.typeIdentifier = MLPhotosFolderTypeIdentifier;
    outer.mediaSourceIdentifier = MLMediaSourcePhotosIdentifier;
    MLMediaGroup inner;
    inner.name = QStringLiteral("Inner");
    inner.mediaObjects = {1};
    // The child is set before inner goes into outer, because the list takes a copy of the group as
    // it is at that moment.
    inner.childGroups = {empty};
    outer.childGroups = {inner, unnamed};
    MLMediaGroup outside;
    // Its only position is invalid, so a list that looks filled ends up without items. It has to
    // be written just as a list that was empty from the start.
    outside.mediaObjects = {-5};
    root.childGroups = {empty, outer, unnamed, outside};

    QByteArray expected;
    QString error;
    ASSERT_TRUE(PropertyList::write(MLPhotoquill::recursiveConvertMediaGroupToDictionary(root, objects),
                                    PropertyList::Format::Xml, &expected, &error))
        << error.toStdString();
    QByteArray streamed;
    // Collects the pieces in the order they come. Returning true asks for the next one.
    const MLPhotoquill::ByteSink sink = [&streamed](const char *data, qsizetype size) {
        streamed.append(data, size);
        return true;
    };
    ASSERT_TRUE(MLPhotoquill::streamMediaGroup(root, objects, sink, &error)) << error.toStdString();
    EXPECT_EQ(streamed.toStdString(), expected.toStdString());

    // A string a property list cannot hold stops the list with the reason; so does the sink.
    objects[1].name = QStringLiteral("nul") + QChar(0);
    // The NUL sits in the second object, so the failure comes while items are being written. The
    // bytes added to streamed here are not compared again.
    EXPECT_FALSE(MLPhotoquill::streamMediaGroup(root, objects, sink, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NUL"))) << error.toStdString();
    // With the NUL gone the objects can be written again, so the next failure can only come from
    // the sink, which refuses the first piece it gets.
    objects[1].name.clear();
    EXPECT_FALSE(MLPhotoquill::streamMediaGroup(
        root, objects, [](const char *, qsizetype) { return false; }, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
