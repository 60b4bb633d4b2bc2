/*
 * Saves a small INI file, then offers it equal and different values through setSettingIfChanged,
 * checking both the returned flag and whether the file was really rewritten. The sign of a rewrite
 * is a new inode number, since QSettings saves by putting a new file in place of the old one. Each
 * case starts from the same stored values, so a changing case is undone before the next begins.
 */
#include "platform/SettingsWriting.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    // Zero stands for a file that cannot be examined, which is why the test first asserts a
    // nonzero number.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// A value set to what the file already holds leaves the file alone (QSettings would write it
// again, with its syncs); a changed value, of whatever type, is written.
TEST(SettingsWriting, OnlyChangedValuesAreWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lumora.conf"));
    {
        // Destroying the QSettings object writes its pending values, so the block has to end
        // before the inode is read.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("flag"), false);
        settings.setValue(QStringLiteral("delay"), 300);
        settings.setValue(QStringLiteral("scale"), 1.25);
        settings.setValue(QStringLiteral("sheet"), QStringLiteral("document"));
        settings.setValue(QStringLiteral("names"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    }
    ino_t written = inodeOf(path);
    ASSERT_NE(written, ino_t(0));

    struct Case
    {
        const char *key;
        QVariant value;
        bool changes;
    };
    // The "absent" case stores false, which is also what a missing key converts to as a bool; it
    // must still count as a change.
    const Case cases[] = {
        {"flag", false, false},
        {"delay", 300, false},
        {"scale", 1.25, false},
        {"sheet", QStringLiteral("document"), false},
        {"names", QStringList{QStringLiteral("a"), QStringLiteral("b")}, false},
        {"flag", true, true},
        {"delay", 301, true},
        {"sheet", QStringLiteral("text"), true},
        {"names", QStringList{QStringLiteral("a")}, true},
        {"absent", false, true},
    };
    for (const Case &c : cases) {
        {
            QSettings settings(path, QSettings::IniFormat); // read back from the file: text
            EXPECT_EQ(setSettingIfChanged(settings, QString::fromLatin1(c.key), c.value), c.changes) << c.key;
        }
        EXPECT_EQ(inodeOf(path) == written, !c.changes) << c.key;
        if (c.changes) { // put the file back as it was for the next case
            // "scale" is not restored because no case changes it.
            QSettings settings(path, QSettings::IniFormat);
            settings.remove(QStringLiteral("absent"));
            settings.setValue(QStringLiteral("flag"), false);
            settings.setValue(QStringLiteral("delay"), 300);
            settings.setValue(QStringLiteral("sheet"), QStringLiteral("document"));
            settings.setValue(QStringLiteral("names"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        }
        // Restoring replaces the file too, so the reference inode is taken again for the next
        // case.
        written = inodeOf(path);
    }
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("flag")).toBool(), false);
}
