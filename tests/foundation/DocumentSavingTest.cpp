// Saving a package under everything that goes wrong on real disks: failed writes, a full disk,
// a killed process, file systems that cannot swap two folders, links and locked places. The old
// document must survive every failure byte for byte, and the path must always hold a package.
#include "foundation/CCEnvironment.h"
#include "foundation/CDDImage.h"
#include "foundation/FTDocumentPackage.h"
#include "platform/PropertyList.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using lumora::test::runInChild;

namespace {

using Files = QMap<QString, QByteArray>;

Files snapshot(const QString &folder)
{
    Files files;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(entry.absoluteFilePath());
        files.insert(entry.fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// Hidden copies of `name` left beside it by saves.
QStringList leftovers(const QString &folder, const QString &name)
{
    return QDir(folder).entryList({QStringLiteral(".%1.saving-*").arg(name)}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

QVariantMap rootOf(const QString &version, int fillerBytes = 0)
{
    return {{QStringLiteral("Version"), version}, {QStringLiteral("Filler"), QString(fillerBytes, QLatin1Char('x'))}};
}

QList<CDDPackageEntry> picturesOf(const QString &version, int bytes = 64)
{
    return {{QByteArray(bytes, version.at(0).toLatin1()), QStringLiteral("pic.png")}};
}

QByteArray describe(const SafeFile::Result &r)
{
    return QByteArray::number(int(r.failure)) + '|' + r.message.toUtf8();
}

// Splits "failure|message" as a child wrote it.
std::pair<SafeFile::Failure, QString> parse(const QByteArray &line)
{
    const int bar = line.indexOf('|');
    return {SafeFile::Failure(line.left(bar).toInt()), QString::fromUtf8(line.mid(bar + 1))};
}

bool enterPrivateMountNamespace()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace

// Writes that fail (here over the process's file-size limit, so no root is needed) fail the save
// whatever the size of the file, below, at or above the 16 KiB a buffered writer holds back.
TEST(DocumentSaving, FailedWritesFailTheSaveAndKeepTheOldDocument)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Disc.lumora"));
    const QString list = dir.filePath(QStringLiteral("Settings.plist"));
    ASSERT_TRUE(FTDocumentPackage::save(package, rootOf(QStringLiteral("old")), picturesOf(QStringLiteral("old"))));
    ASSERT_TRUE(PropertyList::writeFile(rootOf(QStringLiteral("old")), PropertyList::Format::Xml, list));
    const Files before = snapshot(package);
    const Files listBefore = snapshot(dir.path());

    for (const int size : {10 * 1024, 16 * 1024, 40 * 1024}) {
        for (const int route : {0, 1, 2}) {
            const auto outcome = runInChild([&] {
                const rlim_t limit = 4096;
                const struct rlimit fsize{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &fsize);
                ::signal(SIGXFSZ, SIG_IGN); // writes past the limit fail with EFBIG instead
                if (route == 0)
                    return describe(FTDocumentPackage::save(package, rootOf(QStringLiteral("new"), size), {}));
                if (route == 1)
                    return describe(FTDocumentPackage::save(package, rootOf(QStringLiteral("new")), picturesOf(QStringLiteral("new"), size)));
                QString error;
                const bool ok = PropertyList::writeFile(rootOf(QStringLiteral("new"), size), PropertyList::Format::Xml, list, &error);
                return QByteArray::number(ok ? 0 : int(SafeFile::Failure::DiskFull)) + '|' + error.toUtf8();
            });
            ASSERT_TRUE(outcome.exitedCleanly);
            const auto [failure, message] = parse(outcome.output);
            EXPECT_EQ(failure, SafeFile::Failure::DiskFull) << size << " route " << route;
            EXPECT_TRUE(message.contains(QLatin1String("The earlier version is intact."))) << message.toStdString();
            EXPECT_EQ(snapshot(package), before) << size << " route " << route;
            EXPECT_EQ(snapshot(dir.path()), listBefore) << size << " route " << route;
            EXPECT_TRUE(leftovers(dir.path(), QStringLiteral("Disc.lumora")).isEmpty());
        }
    }
}

// The same on a really full disk: a small file system of its own, filled to the last block.
TEST(DocumentSaving, AFullDiskFailsTheSaveAndKeepsTheOldDocument)
{
    QTemporaryDir dir;
    const auto outcome = runInChild([&]() -> QByteArray {
        if (::geteuid() != 0 || !enterPrivateMountNamespace()
            || ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=256k") != 0)
            return "skip";
        const QString package = dir.filePath(QStringLiteral("Disc.lumora"));
        if (!FTDocumentPackage::save(package, rootOf(QStringLiteral("old")), picturesOf(QStringLiteral("old"))))
            return "first save failed";
        const Files before = snapshot(package);
        QFile filler(dir.filePath(QStringLiteral("filler")));
        filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        const auto full = FTDocumentPackage::save(package, rootOf(QStringLiteral("new"), 2000), picturesOf(QStringLiteral("new"), 3000));
        QByteArray answer = describe(full) + '\n';
        answer += snapshot(package) == before ? "intact\n" : "changed\n";
        filler.remove();
        const auto later = FTDocumentPackage::save(package, rootOf(QStringLiteral("new")), picturesOf(QStringLiteral("new")));
        answer += later.ok() && leftovers(dir.path(), QStringLiteral("Disc.lumora")).isEmpty() ? "saved later\n" : "later failed\n";
        return answer;
    });
    ASSERT_TRUE(outcome.exitedCleanly);
    if (outcome.output == "skip")
        GTEST_SKIP() << "needs root and a private tmpfs mount";
    const QList<QByteArray> lines = outcome.output.split('\n');
    ASSERT_GE(lines.size(), 3) << outcome.output.constData();
    const auto [failure, message] = parse(lines[0]);
    EXPECT_EQ(failure, SafeFile::Failure::DiskFull);
    EXPECT_TRUE(message.contains(QLatin1String("not enough room"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("The earlier version is intact.")));
    EXPECT_EQ(lines[1], "intact");
    EXPECT_EQ(lines[2], "saved later");
}

// A process killed at any moment of a save leaves a whole package, old or new, at the path (put
// back on reading where the file system could not swap), and the next save leaves no copies.
TEST(DocumentSaving, AKilledSaveAlwaysLeavesAWholePackage)
{
    // In memory where there is such a file system: a kill is no power cut, and syncs there are
    // free, which keeps the many saves quick.
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isDir() && QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir dir(shm ? QStringLiteral("/dev/shm/lumora-saving-XXXXXX") : QDir::tempPath() + QStringLiteral("/lumora-saving-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString package = dir.filePath(QStringLiteral("Disc.lumora"));
    for (const bool swap : {true, false}) {
        ASSERT_TRUE(FTDocumentPackage::save(package, rootOf(QStringLiteral("A")), picturesOf(QStringLiteral("A"), 20000)));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 2; ++i)
            FTDocumentPackage::save(package, rootOf(QStringLiteral("A")), picturesOf(QStringLiteral("A"), 20000));
        const qint64 saveMicros = std::max<qint64>(200, clock.nsecsElapsed() / 2000);
        int recovered = 0;
        for (int run = 0; run < 30; ++run) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                (void)!::write(ready[1], "r", 1);
                // Without the swap the package is missing for a while in every save: long
                // enough here for kills to land in that moment too.
                FTDocumentPackage::setSwapAvailable(swap, swap ? 0 : int(saveMicros));
                for (int i = 0;; ++i) {
                    const QString version = QString(QChar(u'B' + i % 20));
                    FTDocumentPackage::save(package, rootOf(version), picturesOf(version, 20000));
                }
            }
            char started = 0;
            (void)!::read(ready[0], &started, 1); // kill only once the child is saving
            ::close(ready[0]);
            ::close(ready[1]);
            ::usleep(useconds_t(QRandomGenerator::global()->bounded(saveMicros * 3)));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);

            QVariantMap root;
            QString error;
            FTDocumentPackage::ReadReport report;
            ASSERT_TRUE(FTDocumentPackage::read(package, &root, &error, &report)) << error.toStdString() << " run " << run;
            recovered += report.recovered;
            const QString version = root.value(QStringLiteral("Version")).toString();
            ASSERT_EQ(version.size(), 1);
            EXPECT_EQ(snapshot(package).value(QStringLiteral("pic.png")), picturesOf(version, 20000).first().data) << "run " << run;

            const auto next = FTDocumentPackage::save(package, rootOf(QStringLiteral("A")), picturesOf(QStringLiteral("A"), 20000));
            ASSERT_TRUE(next) << next.message.toStdString();
            EXPECT_TRUE(leftovers(dir.path(), QStringLiteral("Disc.lumora")).isEmpty()) << "run " << run;
        }
        if (swap) {
            EXPECT_EQ(recovered, 0); // with the swap there is never a moment without the package
        }
    }

    // Random kills land in the moment without a package only by luck on a busy machine; these
    // land there for certain: the save is held in it until the parent sees the package gone.
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(FTDocumentPackage::save(package, rootOf(QStringLiteral("A")), picturesOf(QStringLiteral("A"), 20000)));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FTDocumentPackage::setSwapAvailable(false, 20 * 1000 * 1000);
            FTDocumentPackage::save(package, rootOf(QStringLiteral("B")), picturesOf(QStringLiteral("B"), 20000));
            ::_exit(0);
        }
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo::exists(package) && waited.elapsed() < 15000)
            ::usleep(500);
        const bool gone = !QFileInfo::exists(package);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(gone) << "run " << run;

        QVariantMap root;
        QString error;
        FTDocumentPackage::ReadReport report;
        ASSERT_TRUE(FTDocumentPackage::read(package, &root, &error, &report)) << error.toStdString() << " run " << run;
        EXPECT_TRUE(report.recovered) << "run " << run;
        const QString version = root.value(QStringLiteral("Version")).toString();
        ASSERT_EQ(version.size(), 1);
        EXPECT_EQ(snapshot(package).value(QStringLiteral("pic.png")), picturesOf(version, 20000).first().data) << "run " << run;
        ASSERT_TRUE(FTDocumentPackage::save(package, rootOf(QStringLiteral("A")), picturesOf(QStringLiteral("A"), 20000)));
        EXPECT_TRUE(leftovers(dir.path(), QStringLiteral("Disc.lumora")).isEmpty()) << "run " << run;
    }
}

// What an interrupted save without the swap leaves, and what reading puts back.
TEST(DocumentSaving, AMissingPackageIsPutBackAndTheUserIsTold)
{
    struct Case
    {
        const char *name;
        bool aside;        // the old package moved aside
        bool freshDone;    // the new package finished
        bool freshStarted; // the new package begun
        const char *expected;
    };
    const Case cases[] = {
        {"old aside, new finished", true, true, true, "new"},
        {"old aside, new unfinished", true, false, true, "old"},
        {"old aside only", true, false, false, "old"},
        {"first save finished", false, true, true, "new"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("Disc.lumora"));
        const QString staging = dir.filePath(QStringLiteral(".Disc.lumora.saving-Ab12Cd"));
        ASSERT_TRUE(FTDocumentPackage::save(package, rootOf(QStringLiteral("old")), {}));
        if (c.aside)
            ASSERT_TRUE(QDir().rename(package, staging + QStringLiteral(".old")));
        else
            ASSERT_TRUE(QDir(package).removeRecursively());
        if (c.freshStarted) {
            ASSERT_TRUE(FTDocumentPackage::save(staging, rootOf(QStringLiteral("new")), picturesOf(QStringLiteral("new"))));
            if (!c.freshDone)
                QFile::remove(QDir(staging).filePath(QStringLiteral("doc.thread")));
        }

        QVariantMap root;
        FTDocumentPackage::ReadReport report;
        QString error;
        ASSERT_TRUE(FTDocumentPackage::read(package, &root, &error, &report)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(root.value(QStringLiteral("Version")).toString(), QLatin1String(c.expected)) << c.name;
        EXPECT_TRUE(report.recovered) << c.name;
        ASSERT_EQ(report.notes.size(), 1) << c.name;
        EXPECT_TRUE(report.notes.first().contains(QLatin1String("Disc.lumora"))) << report.notes.first().toStdString();

        const auto saved = FTDocumentPackage::save(package, rootOf(QStringLiteral("later")), {});
        EXPECT_TRUE(saved) << c.name;
        EXPECT_TRUE(leftovers(dir.path(), QStringLiteral("Disc.lumora")).isEmpty()) << c.name;
    }
}

// A save through links lands in the real package and leaves every link as it was; a chain that
// leads nowhere usable fails with its reason.
TEST(DocumentSaving, LinksAreFollowedToTheRealPackageAndStay)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("Real.lumora"));
    const QString link1 = dir.filePath(QStringLiteral("One.lumora"));
    const QString link2 = dir.filePath(QStringLiteral("sub/Two.lumora"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
    ASSERT_TRUE(FTDocumentPackage::save(real, rootOf(QStringLiteral("old")), {}));
    ASSERT_EQ(::symlink("Real.lumora", QFile::encodeName(link1).constData()), 0);
    ASSERT_EQ(::symlink("../One.lumora", QFile::encodeName(link2).constData()), 0);

    for (const QString &through : {link1, link2}) {
        const QString version = QFileInfo(through).baseName();
        const auto saved = FTDocumentPackage::save(through, rootOf(version), picturesOf(version));
        ASSERT_TRUE(saved) << saved.message.toStdString();
        EXPECT_EQ(QFile::symLinkTarget(link1), real);
        EXPECT_EQ(QFileInfo(link2).symLinkTarget(), link1);
        EXPECT_TRUE(QFileInfo(link1).isSymLink() && QFileInfo(link2).isSymLink());
        QVariantMap root;
        ASSERT_TRUE(FTDocumentPackage::read(real, &root));
        EXPECT_EQ(root.value(QStringLiteral("Version")).toString(), version);
        for (const QString &folder : {dir.path(), dir.filePath(QStringLiteral("sub"))})
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System).filter(QStringLiteral("saving")),
                      QStringList());
    }

    // A dangling link: the package is made where it points, the link stays.
    const QString dangling = dir.filePath(QStringLiteral("Dangling.lumora"));
    ASSERT_EQ(::symlink("Made.lumora", QFile::encodeName(dangling).constData()), 0);
    ASSERT_TRUE(FTDocumentPackage::save(dangling, rootOf(QStringLiteral("made")), {}));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Made.lumora"))).isDir());

    // Into a folder that is not there, and a loop: refused with the reason; links untouched.
    const QString nowhere = dir.filePath(QStringLiteral("Nowhere.lumora"));
    const QString loopA = dir.filePath(QStringLiteral("LoopA.lumora"));
    const QString loopB = dir.filePath(QStringLiteral("LoopB.lumora"));
    ASSERT_EQ(::symlink("gone/Doc.lumora", QFile::encodeName(nowhere).constData()), 0);
    ASSERT_EQ(::symlink("LoopB.lumora", QFile::encodeName(loopA).constData()), 0);
    ASSERT_EQ(::symlink("LoopA.lumora", QFile::encodeName(loopB).constData()), 0);
    const auto missing = FTDocumentPackage::save(nowhere, rootOf(QStringLiteral("x")), {});
    EXPECT_EQ(missing.failure, SafeFile::Failure::Missing);
    const auto looping = FTDocumentPackage::save(loopA, rootOf(QStringLiteral("x")), {});
    EXPECT_FALSE(looping);
    EXPECT_FALSE(looping.message.isEmpty());
    EXPECT_EQ(QFileInfo(nowhere).symLinkTarget(), dir.filePath(QStringLiteral("gone/Doc.lumora")));
    EXPECT_EQ(QFileInfo(loopA).symLinkTarget(), loopB);
}

// Locked places: a read-only folder and a read-only package (checked as an ordinary user: the
// child leaves root behind), and a read-only file system (a read-only bind mount, root only).
TEST(DocumentSaving, LockedPlacesFailWithTheirReasonAndKeepTheOldDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    struct Case
    {
        const char *name;
        SafeFile::Failure expected;
        const char *words;
    };
    const Case cases[] = {
        {"folder", SafeFile::Failure::Permission, "permission"},
        {"package", SafeFile::Failure::Permission, "locked"},
        {"disk", SafeFile::Failure::ReadOnlyDisk, "read-only"},
    };
    for (const Case &c : cases) {
        const QString folder = dir.filePath(QLatin1String(c.name));
        const QString package = QDir(folder).filePath(QStringLiteral("Disc.lumora"));
        const auto outcome = runInChild([&]() -> QByteArray {
            const bool disk = c.expected == SafeFile::Failure::ReadOnlyDisk;
            if (!disk && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return "skip";
            if (!QDir().mkpath(folder) || !FTDocumentPackage::save(package, rootOf(QStringLiteral("old")), picturesOf(QStringLiteral("old"))))
                return "setup failed";
            const Files before = snapshot(package);
            const QByteArray at = QFile::encodeName(folder);
            if (disk) {
                if (::geteuid() != 0 || !enterPrivateMountNamespace() || ::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr) != 0
                    || ::mount(nullptr, at.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                    return "skip";
            } else {
                QFile::setPermissions(QLatin1String(c.name) == QLatin1String("folder") ? folder : package,
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
            }
            const auto result = FTDocumentPackage::save(package, rootOf(QStringLiteral("new")), picturesOf(QStringLiteral("new")));
            QByteArray answer = describe(result) + '\n';
            answer += snapshot(package) == before ? "intact\n" : "changed\n";
            answer += leftovers(folder, QStringLiteral("Disc.lumora")).isEmpty() ? "clean\n" : "leftovers\n";
            // A single file into the same place.
            QString listError;
            PropertyList::writeFile(rootOf(QStringLiteral("new")), PropertyList::Format::Xml,
                                    QDir(folder).filePath(QStringLiteral("Settings.plist")), &listError);
            answer += listError.toUtf8() + '\n';
            QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
            QFile::setPermissions(package, QFileDevice::Permissions(0x7777));
            return answer;
        });
        ASSERT_TRUE(outcome.exitedCleanly) << c.name;
        if (outcome.output == "skip") {
            std::cout << "[ SKIPPED  ] read-only " << c.name << ": needs a private mount (root)\n";
            continue;
        }
        const QList<QByteArray> lines = outcome.output.split('\n');
        ASSERT_GE(lines.size(), 4) << c.name << ": " << outcome.output.constData();
        const auto [failure, message] = parse(lines[0]);
        EXPECT_EQ(failure, c.expected) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.words))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("The earlier version is intact."))) << message.toStdString();
        EXPECT_EQ(lines[1], "intact") << c.name;
        EXPECT_EQ(lines[2], "clean") << c.name;
        if (c.expected != SafeFile::Failure::Permission || QLatin1String(c.name) == QLatin1String("folder")) {
            ASSERT_GE(lines.size(), 4);
            EXPECT_TRUE(lines[3].contains(c.words)) << c.name << ": " << lines[3].constData();
        }
    }
}

// Every route that takes a picture file from a package opens only regular files of at most
// 1 GiB: a pipe would block it for ever, a huge sparse file would be copied and read whole.
TEST(DocumentSaving, PictureRoutesTakeOnlyRegularFilesOfBoundedSize)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Pictures.lumora"));
    ASSERT_TRUE(QDir().mkpath(package));
    const QString pipe = QStringLiteral("pipe-%1.png").arg(::getpid());
    const QString huge = QStringLiteral("huge-%1.png").arg(::getpid());
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(package).filePath(pipe)).constData(), 0644), 0);
    {
        QFile sparse(QDir(package).filePath(huge));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(3) << 30));
    }
    const CDDArchive archive(false, kPackageDocument, package);
    ::alarm(60); // a route that opens the pipe blocks: end the test instead of hanging
    for (const QString &name : {pipe, huge}) {
        const QString path = QDir(package).filePath(name);
        QByteArray bytes;
        QString why;
        EXPECT_FALSE(archive.readPackageFile(name, &bytes)) << name.toStdString();
        EXPECT_FALSE(archive.isReadablePackageFile(name, &why)) << name.toStdString();
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(SafeFile::readRegularFile(path, &bytes));
        EXPECT_FALSE(CDDImage::fromFile(path, &why));
        EXPECT_FALSE(CCEnvironment::copyToTempPath(path)) << name.toStdString();
        EXPECT_FALSE(CCEnvironment::copyFilePathToTempFilePath(path, name));
        EXPECT_FALSE(QFileInfo::exists(QDir(CCEnvironment::tempPath()).filePath(name))) << name.toStdString();
    }
    ::alarm(0);
}
