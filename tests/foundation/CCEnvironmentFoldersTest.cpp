/*
 * Tests how the environment handles files: the per-process temporary folder, the choice and
 * resolution of content library paths, and the loading of full-sized clip art. The TempFiles tests
 * share the one temporary folder of the process, which their fixture empties after each test. To
 * see what remains after a process has ended, one test runs this same executable again, and
 * TempFolderChild, active only in that child, prints the folder name for the parent to parse. The
 * ContentLibrary tests build their own folders and undo the settings, variables and hooks they
 * change.
 */
#include "foundation/CAEnvironment.h"
#include "foundation/FTClipArtReader.h"
#include "foundation/FTImageRegistry.h"
#include "platform/ProgramEnd.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>

namespace {

// Creates missing parent folders first, so callers can pass nested paths. A failed open ends only
// this helper with a recorded failure; the calling test carries on. The data reaches the disk when
// the QFile is destroyed on return.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// An unreadable or missing file gives an empty array, the same as an empty file, so tests compare
// against non-empty contents.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files placed in the run's temporary folder by a test are removed again after it.
class TempFiles : public ::testing::Test
{
protected:
    // Removes plain and hidden files but leaves the folder itself, which belongs to the whole run.
    // Without this, a name used by one test, such as photo.jpg, would still be taken in the next,
    // and copying onto it would fail.
    void TearDown() override
    {
        for (const QString &name : QDir(CCEnvironment::tempPath()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(CCEnvironment::tempPath() + QLatin1Char('/') + name);
    }
    // Makes an original outside the temporary folder. The name may contain a subfolder, as in
    // sub/photo.jpg, which gives two originals with the same file name.
    QString source(const QString &name, const QByteArray &data)
    {
        const QString path = m_sources.path() + QLatin1Char('/') + name;
        writeFile(path, data);
        return path;
    }
    QString inTemp(const QString &name) const { return CCEnvironment::tempPath() + QLatin1Char('/') + name; }

    QTemporaryDir m_sources;
};

// Asking twice must give the same path, because callers build file paths from it repeatedly.
TEST_F(TempFiles, FolderIsPrivateToTheProcess)
{
    const QString path = CCEnvironment::tempPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(path, CCEnvironment::tempPath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String("mf_refimg.")));
    // lstat does not follow links, so a symbolic link pointing to a directory would fail the
    // S_ISDIR check.
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits; what remains must be 0700, access for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// In a child process started by the next test (LUMORA_TEMP_CHILD set): leaves a file in the
// run's temporary folder and names the folder, then the run ends normally or, with
// LUMORA_TEMP_CHILD=at-once, as the program ends after a quit (ProgramEnd::endNow).
class TempFolderChild : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The parent run has no such variable and leaves here, so registering this environment
        // globally does not affect ordinary runs.
        if (qEnvironmentVariableIsEmpty("LUMORA_TEMP_CHILD"))
            return;
        // The copy puts a real file in the folder, so removal at the end is tested on a folder
        // that is not empty.
        if (CCEnvironment::copyFilePathToTempFilePath(QCoreApplication::applicationFilePath(), QStringLiteral("x")))
            printf("TEMP:%s\n", qPrintable(CCEnvironment::tempPath()));
        // Standard output is a pipe in the child and so normally buffered. The parent needs the
        // printed line in this mode too, so endNow must not lose it.
        if (qgetenv("LUMORA_TEMP_CHILD") == "at-once")
            ProgramEnd::endNow(0);
    }
};
::testing::Environment *const tempFolderChild = ::testing::AddGlobalTestEnvironment(new TempFolderChild);

// Runs the child once for each way of ending and checks, after it has finished, that its folder is
// gone. The collected names then show that two runs, and this parent, each had a folder of their
// own.
TEST_F(TempFiles, FolderIsRemovedAtExitAndNotSharedBetweenRuns)
{
    QStringList folders;
    for (const char *end : {"normally", "at-once"}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMORA_TEMP_CHILD"), QString::fromLatin1(end));
        child.setProcessEnvironment(env);
        // The filter limits the child to one unrelated test; without it the child would run this
        // test as well and start further children.
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=FTUnits.Names") });
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        // The dot does not match a line break, so the capture is the path up to the end of its
        // line, even with the test framework's own output around it.
        const auto match = QRegularExpression(QStringLiteral("TEMP:(.*)\n"))
                               .match(QString::fromLocal8Bit(child.readAllStandardOutput()));
        ASSERT_TRUE(match.hasMatch());
        folders << match.captured(1);
        EXPECT_FALSE(QFileInfo::exists(folders.last())) << end << ": " << folders.last().toStdString();
    }
    ASSERT_EQ(folders.size(), 2);
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_NE(folders[0], CCEnvironment::tempPath());
}

// A name has the form si, base number, dash, counter. The base stays fixed within the process and
// the counter grows by one per call: after si42-7 comes si42-8. The counter's starting value is
// not assumed, since other tests may already have drawn names.
TEST_F(TempFiles, TempFileGUIDCountsUp)
{
    const int base = CCEnvironment::baseRandomNumber();
    EXPECT_GE(base, 0);
    EXPECT_LE(base, 98);
    const QString first = CCEnvironment::tempFileGUID();
    const auto parsed = QRegularExpression(QStringLiteral("^si(\\d+)-(\\d+)$")).match(first);
    ASSERT_TRUE(parsed.hasMatch()) << first.toStdString();
    EXPECT_EQ(parsed.captured(1).toInt(), base);
    const int counter = parsed.captured(2).toInt();
    EXPECT_EQ(CCEnvironment::tempFileGUID(), QStringLiteral("si%1-%2").arg(base).arg(counter + 1));
}

// The function searches for a free name in the folder passed to it but returns the path inside the
// temporary folder, hence inTemp around the expected names.
TEST_F(TempFiles, NextTempFileGUIDFindsAFreeName)
{
    QTemporaryDir folder;
    for (const char *existing : { "photo.jpg", "photo-1.jpg", "scan", "archive.tar.gz", ".hidden" })
        writeFile(folder.path() + QLatin1Char('/') + QLatin1String(existing), "x");
    // A number goes before the last dot: photo.jpg and photo-1.jpg are taken, so the result is
    // photo-2.jpg, and archive.tar.gz becomes archive.tar-1.gz. A name without an extension still
    // gets the dot, so scan becomes scan-1., and a leading dot does not start an extension.
    // Folders in the given name are dropped, and a free name is returned unchanged.
    const struct
    {
        const char *name;
        const char *expected;
    } cases[] = {
        { "photo.jpg", "photo-2.jpg" },
        { "/some/where/photo.jpg", "photo-2.jpg" },
        { "scan", "scan-1." },
        { "archive.tar.gz", "archive.tar-1.gz" },
        { ".hidden", ".hidden-1." },
        { "free.png", "free.png" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            CCEnvironment::nextTempFileGUID(QLatin1String(c.name), folder.path()), inTemp(QLatin1String(c.expected)))
            << c.name;
    }
}

// Follows one picture through copying, validation and removal. A copy counts as valid for an
// original when file name, size and modification time agree, and each of the middle steps breaks
// one of these conditions.
TEST_F(TempFiles, CopyProtocolOfInsertedPictures)
{
    const QString photo = source(QStringLiteral("photo.jpg"), "first");
    EXPECT_FALSE(CCEnvironment::isValidateTempFileGUID(photo)); // no copy yet

    ASSERT_TRUE(CCEnvironment::copyFilePathToTempFilePath(photo, QStringLiteral("photo.jpg")));
    EXPECT_EQ(readFile(inTemp(QStringLiteral("photo.jpg"))), QByteArray("first"));
    EXPECT_TRUE(CCEnvironment::isValidateTempFileGUID(photo));

    // A copy onto an existing file fails and leaves it.
    const QString other = source(QStringLiteral("sub/photo.jpg"), "second");
    EXPECT_FALSE(CCEnvironment::copyFilePathToTempFilePath(other, QStringLiteral("photo.jpg")));
    EXPECT_EQ(readFile(inTemp(QStringLiteral("photo.jpg"))), QByteArray("first"));
    EXPECT_FALSE(CCEnvironment::isValidateTempFileGUID(other)); // different size

    // Same size, different modification time: stale.
    const struct timeval old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    // Only the time of the copy is moved far into the past; its content and size stay as they
    // were, which isolates the time comparison.
    ASSERT_EQ(::utimes(QFile::encodeName(inTemp(QStringLiteral("photo.jpg"))).constData(), old), 0);
    EXPECT_FALSE(CCEnvironment::isValidateTempFileGUID(photo));
    EXPECT_FALSE(CCEnvironment::isValidateTempFileGUID(m_sources.path() + QStringLiteral("/missing.jpg")));

    EXPECT_TRUE(CCEnvironment::removeFilePathFromTempPath(QStringLiteral("photo.jpg")));
    EXPECT_FALSE(QFileInfo::exists(inTemp(QStringLiteral("photo.jpg"))));
    EXPECT_TRUE(CCEnvironment::removeFilePathFromTempPath(QStringLiteral("photo.jpg"))); // nothing there: still YES
}

// A requested name is reduced to its last component: ../../escaped.jpg lands in the temporary
// folder as escaped.jpg. If that component is empty, a dot or two dots, as in dir/.., nothing is
// copied and the result is false.
TEST_F(TempFiles, NamesStayInsideTheTemporaryFolder)
{
    const QString photo = source(QStringLiteral("photo.jpg"), "data");
    ASSERT_TRUE(CCEnvironment::copyFilePathToTempFilePath(photo, QStringLiteral("../../escaped.jpg")));
    EXPECT_TRUE(QFileInfo::exists(inTemp(QStringLiteral("escaped.jpg"))));
    for (const char *bad : { "", ".", "..", "dir/.." })
        EXPECT_FALSE(CCEnvironment::copyFilePathToTempFilePath(photo, QLatin1String(bad))) << bad;
}

// The copy takes the original's own file name. A second call returns false and keeps the first
// content, even though the original has changed since.
TEST_F(TempFiles, CopyToTempPathCopiesOnce)
{
    const QString scan = source(QStringLiteral("scan.tif"), "one");
    EXPECT_TRUE(CCEnvironment::copyToTempPath(scan));
    EXPECT_TRUE(CCEnvironment::isValidateTempFileGUID(scan)) << "the copy must be recognised as the file's own";
    writeFile(scan, "changed");
    EXPECT_FALSE(CCEnvironment::copyToTempPath(scan));
    EXPECT_EQ(readFile(inTemp(QStringLiteral("scan.tif"))), QByteArray("one"));

    // Into another folder, made when missing.
    const QString folder = m_sources.path() + QStringLiteral("/new/folder");
    // The destination is a folder here, not a file name. The copy is made from the original as it
    // is now, so it holds the changed text, while the temporary copy still holds the old one.
    EXPECT_TRUE(CCEnvironment::copyFilePath(scan, folder));
    EXPECT_EQ(readFile(folder + QStringLiteral("/scan.tif")), QByteArray("changed"));
    EXPECT_FALSE(CCEnvironment::copyFilePath(scan, folder));
}

// The limit lies at 1000000 bytes: an index of exactly that size still means the bundle, and one
// byte more selects the library. A missing index also means the bundle.
TEST(ContentLibrary, IndexSizeDecidesWhereClipArtComesFrom)
{
    QTemporaryDir library;
    EXPECT_TRUE(CCEnvironment::clipartIndicesFromBundleAt(library.path())); // no index
    const QString index = library.path() + QStringLiteral("/ClipArt/English.lproj/clipart.idx");
    // An index's first 16 bytes: the engine's magic number, then the stamp its property file
    // begins with.
    const QByteArray head = QByteArray::fromHex("0000000000ac2656000000006b1f5615");
    writeFile(index, head);
    // The second half of the head is the stamp; repeating it at the start of the property file
    // makes the two files match, so size alone decides below.
    writeFile(index + QStringLiteral(".prop"), head.mid(8) + "properties");
    for (const auto &[size, fromBundle] : { std::pair<qint64, bool> { 1000000, true }, { 1000001, false } }) {
        QFile file(index);
        // Growing the file keeps its first 16 bytes, so the head written above stays in place at
        // both sizes.
        ASSERT_TRUE(file.resize(size));
        EXPECT_EQ(CCEnvironment::clipartIndicesFromBundleAt(library.path()), fromBundle) << size;
    }
}

TEST(ContentLibrary, SharedIndexWithoutItsPropertyFileIsNotUsed)
{
    QTemporaryDir library;
    const QString index = library.path() + QStringLiteral("/ClipArt/English.lproj/clipart.idx");
    const QByteArray head = QByteArray::fromHex("0000000000ac2656000000006b1f5615");
    writeFile(index, head);
    // Well above the size limit, so the outcome depends on the property file alone.
    ASSERT_TRUE(QFile(index).resize(2000000));
    // The library is used only when the property file begins with the index's complete stamp. Five
    // of its eight bytes are not enough, nor is a stamp that differs in the last byte.
    const struct
    {
        const char *what;
        QByteArray properties; // null: no property file
        bool fromBundle;
    } cases[] = {
        {"missing", QByteArray(), true},
        {"empty", QByteArray(""), true},
        {"cut inside the stamp", head.mid(8, 5), true},
        {"another index's", QByteArray::fromHex("000000006b1f5619") + "properties", true},
        {"its own", head.mid(8) + "properties", false},
    };
    for (const auto &c : cases) {
        // Removed before each case so that the missing case cannot see an earlier file. A null
        // array then writes nothing, while an empty but non-null one creates an empty file.
        QFile::remove(index + QStringLiteral(".prop"));
        if (!c.properties.isNull())
            writeFile(index + QStringLiteral(".prop"), c.properties);
        EXPECT_EQ(CCEnvironment::clipartIndicesFromBundleAt(library.path()), c.fromBundle) << c.what;
    }
}

TEST(ContentLibrary, SharedLibraryPathResolvesLinks)
{
    QSettings().remove(QStringLiteral("FTSharedContentLibraryPath"));
    EXPECT_EQ(CCEnvironment::sharedContentLibraryPath(), QStringLiteral("/usr/share/Varnholt Software"));

    QTemporaryDir dir;
    // The temporary directory may itself be reached through a link. Starting from its canonical
    // path keeps the comparison with the resolved result exact.
    const QString real = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/library");
    QDir().mkpath(real);
    ASSERT_TRUE(QFile::link(real, dir.path() + QStringLiteral("/link")));
    QSettings().setValue(QStringLiteral("FTSharedContentLibraryPath"), dir.path() + QStringLiteral("/link"));
    EXPECT_EQ(CCEnvironment::sharedContentLibraryPath(), real);
    // Later tests must find the setting unset again, as the default path applies only then.
    QSettings().remove(QStringLiteral("FTSharedContentLibraryPath"));
}

// Chains are followed to the end, so two leads through one to file.png. A link whose target does
// not exist gives back the path of the link itself, not of the missing target, and a null string
// stays null or empty.
TEST(ContentLibrary, ResolvedPathForAlias)
{
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString file = base + QStringLiteral("/file.png");
    writeFile(file, "x");
    ASSERT_TRUE(QFile::link(file, base + QStringLiteral("/one")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/one"), base + QStringLiteral("/two")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/gone"), base + QStringLiteral("/dangling")));

    EXPECT_EQ(CCEnvironment::resolvedPathForAlias(file), file);
    EXPECT_EQ(CCEnvironment::resolvedPathForAlias(base + QStringLiteral("/two")), file);
    EXPECT_EQ(
        CCEnvironment::resolvedPathForAlias(base + QStringLiteral("/dangling")), base + QStringLiteral("/dangling"));
    EXPECT_EQ(CCEnvironment::resolvedPathForAlias(QString()), QString());
}

TEST(ContentLibrary, FullSizedClipArtIsRegisteredByName)
{
    QTemporaryDir resources;
    // Points the resource lookup at this test's folder until the variable is unset at the end.
    qputenv("LUMORA_RESOURCE_DIR", resources.path().toLocal8Bit());
    QImage star(4, 3, QImage::Format_ARGB32);
    star.fill(Qt::red);
    ASSERT_TRUE(QDir().mkpath(resources.path() + QStringLiteral("/ClipArt/Images")));
    ASSERT_TRUE(star.save(resources.path() + QStringLiteral("/ClipArt/Images/Star.png")));
    writeFile(resources.path() + QStringLiteral("/ClipArt/Images/Moon.HPI"), "masked");

    QStringList readerPaths;
    // Stands in for the real decoder and returns a 2 by 2 image whatever the file holds, so the
    // text in Moon.HPI is enough. The lambda refers to a local list and must be uninstalled before
    // the test returns.
    FTSetClipArtReader([&](const QString &path) {
        readerPaths << path;
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    });

    const QImage loaded = CCEnvironment::loadFullSizedImage(QStringLiteral("Star.png"));
    EXPECT_EQ(loaded.size(), QSize(4, 3));
    EXPECT_EQ(FTImageNamed(QStringLiteral("FULLSIZE_Star.png")).size(), QSize(4, 3));
    // The prefixed name finds the same registered image, even with the file gone.
    QFile::remove(resources.path() + QStringLiteral("/ClipArt/Images/Star.png"));
    // Equal cache keys mean that both QImages share the same data, which a second load from disk
    // would not give.
    EXPECT_EQ(CCEnvironment::loadFullSizedImage(QStringLiteral("FULLSIZE_Star.png")).cacheKey(), loaded.cacheKey());

    // The masked format goes through the clip-art reader, in any letter case.
    EXPECT_EQ(CCEnvironment::loadFullSizedImage(QStringLiteral("Moon.HPI")).size(), QSize(2, 2));
    // The list holds one path, which also shows that the PNG was loaded without asking the reader.
    EXPECT_EQ(readerPaths, QStringList { resources.path() + QStringLiteral("/ClipArt/Images/Moon.HPI") });

    // Star is still registered at this point, so the null result for ../Star.png shows that the
    // name is not cut down to its last part and found that way.
    for (const char *none : { "", "Missing.png", "../Star.png" })
        EXPECT_TRUE(CCEnvironment::loadFullSizedImage(QLatin1String(none)).isNull()) << none;

    FTSetClipArtReader({});
    // The registry outlives the test, so both entries are taken out again.
    FTSetImageNamed(QStringLiteral("FULLSIZE_Star.png"), {});
    FTSetImageNamed(QStringLiteral("FULLSIZE_Moon.HPI"), {});
    qunsetenv("LUMORA_RESOURCE_DIR");
}

} // namespace
