/*
 * Runs the migration from older program versions inside a temporary home folder. Each test lays
 * out old preference files or support folders, calls the loader, and reads back the settings or
 * the copied files. Several tests call the loader a second time, because what it leaves behind
 * (the version marker, or the current folder) decides whether the next launch does anything. The
 * list indexes matter throughout: earlier entries take precedence over later ones.
 */
#include "shell/CCMigration.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A failed ASSERT in this helper marks the test as failed but returns only from the helper, so the
// calling test goes on.
void writePlist(const QString &path, const QVariantMap &values)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(PropertyList::writeFile(values, PropertyList::Format::Binary, path));
}

// Writes the bytes as they are, so it can also make a damaged property list. The file is closed on
// return, before the migration reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file and an empty one both give an empty array, so callers compare with content that
// is not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a folder read-only (or writable again) and answers whether a new file is refused (or
// accepted). Permissions do not bind the superuser, so it also sets the immutable attribute.
bool setReadOnly(const QString &folder, bool readOnly)
{
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(folder, readOnly ? all & ~QFileDevice::Permissions(QFileDevice::WriteOwner) : all);
    if (geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), {readOnly ? QStringLiteral("+i") : QStringLiteral("-i"), folder});
    // Tries the folder instead of trusting the calls above: asked for read-only, it answers true
    // only if the mkdir failed; asked for writable, only if it succeeded.
    const bool made = QDir(folder).mkdir(QStringLiteral("probe"));
    // The probe must go, since a test later expects the folder to be empty.
    if (made)
        QDir(folder).rmdir(QStringLiteral("probe"));
    return made != readOnly;
}

class Migration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An INI file in the temporary home keeps the user's own preferences out of the test.
        settings = std::make_unique<QSettings>(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    }
    QString at(const QString &relative) const { return home.filePath(relative); }
    // Declared before settings so that it is destroyed after it: QSettings may still write its
    // file when it goes, and needs the folder then.
    QTemporaryDir home;
    std::unique_ptr<QSettings> settings;
};

} // namespace

TEST_F(Migration, VersionTwoFileWinsAndOnlyListedKeysMove)
{
    // Index 0 is the version-2 file and index 1 the version-1 file.
    const QStringList files = CCMigration::previousPreferenceFiles();
    writePlist(at(files[0]), {{QStringLiteral("FTSnap"), true}, {QStringLiteral("FTCustomDPI"), 720},
                              {QStringLiteral("SomethingElse"), QStringLiteral("x")}});
    // FTSnap has opposite values in the two files, so reading back true shows which file was used.
    writePlist(at(files[1]), {{QStringLiteral("FTMeasurementUnits"), 1}, {QStringLiteral("FTSnap"), false}});
    settings->setValue(QStringLiteral("FTVectorPrinting"), false);

    EXPECT_TRUE(CCMigration::loadPreferencesFromVersion1(home.path(), *settings));
    EXPECT_EQ(settings->value(QStringLiteral("FTSnap")).toBool(), true);
    EXPECT_EQ(settings->value(QStringLiteral("FTCustomDPI")).toInt(), 720);
    // The version-1 file is not read, even for a key the version-2 file lacks.
    EXPECT_FALSE(settings->contains(QStringLiteral("FTMeasurementUnits")));
    EXPECT_FALSE(settings->contains(QStringLiteral("SomethingElse")));
    // A key the old file lacks keeps its current value.
    EXPECT_EQ(settings->value(QStringLiteral("FTVectorPrinting")).toBool(), false);
    EXPECT_EQ(settings->value(QStringLiteral("FTVersion")).toString(), QStringLiteral("Version 3"));

    // Once marked, nothing moves again.
    writePlist(at(files[0]), {{QStringLiteral("FTCustomDPI"), 300}});
    // The marker written by the first call stops this one, so the value stays 720 and does not
    // become 300.
    EXPECT_FALSE(CCMigration::loadPreferencesFromVersion1(home.path(), *settings));
    EXPECT_EQ(settings->value(QStringLiteral("FTCustomDPI")).toInt(), 720);
}

TEST_F(Migration, PresentMarkerOrUnreadableFileBlocksIt)
{
    const QString v1 = at(CCMigration::previousPreferenceFiles()[1]);
    writePlist(v1, {{QStringLiteral("FTSnap"), true}});
    // The marker's presence counts, not its text.
    settings->setValue(QStringLiteral("FTVersion"), QStringLiteral("anything"));
    EXPECT_FALSE(CCMigration::loadPreferencesFromVersion1(home.path(), *settings));
    EXPECT_FALSE(settings->contains(QStringLiteral("FTSnap")));

    settings->remove(QStringLiteral("FTVersion"));
    // Cut off in the middle, so it cannot be parsed. The marker must stay unset after such a
    // failure, or a later launch would never try again.
    writeFile(v1, "<plist><dict><key>FTSnap</key>");
    EXPECT_FALSE(CCMigration::loadPreferencesFromVersion1(home.path(), *settings));
    EXPECT_FALSE(settings->contains(QStringLiteral("FTVersion")));
    // No older file: nothing written, not even the marker.
    QFile::remove(v1);
    EXPECT_FALSE(CCMigration::loadPreferencesFromVersion1(home.path(), *settings));
    // Also shows that the two failed attempts above left no key behind.
    EXPECT_TRUE(settings->allKeys().isEmpty());
}

TEST_F(Migration, SupportFolderFromTheFirstOlderFolderThatExists)
{
    const QStringList folders = CCMigration::previousSupportFolders();
    // folders[0] is not made, so folders[1] is the first that exists. The folders are not merged:
    // the file in folders[2] must not arrive.
    writeFile(at(folders[1] + QStringLiteral("/My Templates/a.voskdoc/doc.thread")), "alder");
    writeFile(at(folders[2] + QStringLiteral("/CustomPapers.plist")), "birch");
    // The collection folder is separate from the support folders, and its files land in a
    // subfolder of the current one.
    writeFile(at(CCMigration::previousCollectionFolder() + QStringLiteral("/gen001.pdf")), "pdf");
    const QString current = at(QStringLiteral("data/Lumora"));

    EXPECT_TRUE(CCMigration::loadLocalResourcesFromPreviousVersion(home.path(), current));
    EXPECT_EQ(readFile(current + QStringLiteral("/My Templates/a.voskdoc/doc.thread")), QByteArray("alder"));
    EXPECT_FALSE(QFile::exists(current + QStringLiteral("/CustomPapers.plist")));
    EXPECT_EQ(readFile(current + QStringLiteral("/Brindlecove/gen001.pdf")), QByteArray("pdf"));
    // Nothing hidden is left beside the folder.
    EXPECT_EQ(QDir(at(QStringLiteral("data"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Lumora")});

    // The folder now exists: later launches copy nothing.
    writeFile(at(folders[1] + QStringLiteral("/later.txt")), "later");
    // True here means that the folder is in place, not that something was copied; the preferences
    // loader, by contrast, answers false when it moves nothing.
    EXPECT_TRUE(CCMigration::loadLocalResourcesFromPreviousVersion(home.path(), current));
    EXPECT_FALSE(QFile::exists(current + QStringLiteral("/later.txt")));
}

TEST_F(Migration, FailedCopyLeavesNothingAndSucceedsNextLaunch)
{
    writeFile(at(CCMigration::previousSupportFolders()[0] + QStringLiteral("/backgrounds/b.voskdoc")), "b");
    const QString parent = at(QStringLiteral("data"));
    QDir().mkpath(parent);
    if (!setReadOnly(parent, true))
        GTEST_SKIP() << "no way to make a folder read-only here";
    const QString current = parent + QStringLiteral("/Lumora");

    // These checks are not fatal, so that the folder is made writable again below even if one
    // fails; otherwise the temporary home could not be removed.
    EXPECT_FALSE(CCMigration::loadLocalResourcesFromPreviousVersion(home.path(), current));
    EXPECT_FALSE(QFileInfo::exists(current));
    EXPECT_TRUE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    ASSERT_TRUE(setReadOnly(parent, false));
    // The retry can work only because the failed attempt did not create the current folder, whose
    // existence would have ended the migration.
    EXPECT_TRUE(CCMigration::loadLocalResourcesFromPreviousVersion(home.path(), current));
    EXPECT_EQ(readFile(current + QStringLiteral("/backgrounds/b.voskdoc")), QByteArray("b"));
}
