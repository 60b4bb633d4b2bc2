/*
 * Exercises document packages, folders that keep a doc.thread list of contents beside loose files,
 * from two sides: the archive that hands out and resolves file names, and the calls that write,
 * save and read a folder as a whole. The saving tests follow one pattern: put a state on disk,
 * attempt a save, then read the document back and list the folders to see what changed. Tests that
 * touch the disk work in a temporary directory of their own, so nothing carries over from one to
 * the next.
 */
#include "foundation/CDDArchive.h"
#include "foundation/FTDocumentPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE returns from this helper alone: a failed open marks the test as failed, but the
// caller runs on. Opening with WriteOnly truncates, so a second call for the same path replaces
// the content, and the destructor closes the file before the caller reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, just like an empty file, so callers
// compare with content that is not empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A name must be one path component: separators, the two directory names and the empty name are
// refused, while dots at the front or inside a name are fine. "doc.thread" is refused although it
// is plain, because the package keeps its own list of contents under it.
TEST(DocumentPackage, OnlyPlainFileNamesNamePackageFiles)
{
    const struct { const char *name; bool plain; } cases[] = {
        {"si42-0.tif", true}, {"photo 1.jpg", true}, {"a..b.png", true}, {".hidden", true},
        {"", false}, {".", false}, {"..", false}, {"../x.png", false}, {"/etc/passwd", false},
        {"sub/x.png", false}, {"doc.thread", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CDDArchive::isPlainPackageName(QString::fromUtf8(c.name)), c.plain) << c.name;
    // Longer than the 255 bytes that common file systems allow for one name.
    EXPECT_FALSE(CDDArchive::isPlainPackageName(QString(300, QLatin1Char('a'))));
}

TEST(DocumentPackage, DistinctFilesNeverShareAName)
{
    CDDArchive root(true, kPackageDocument);
    // Built on root, the child draws on the same set of names, so two parts of one document cannot
    // both claim pic.png for different bytes.
    CDDArchive child(&root, -1);
    EXPECT_EQ(root.addPackageEntry("one", QStringLiteral("pic.png")), QStringLiteral("pic.png"));
    // Same bytes under the same name, from anywhere in the tree: one file.
    EXPECT_EQ(child.addPackageEntry("one", QStringLiteral("/tmp/x/pic.png")), QStringLiteral("pic.png"));
    // Different bytes: a name of their own.
    EXPECT_EQ(child.addPackageEntry("two", QStringLiteral("pic.png")), QStringLiteral("pic-1.png"));
    // pic.png and pic-1.png both hold other bytes by now, so the number moves on to 2.
    EXPECT_EQ(child.addPackageEntry("three", QStringLiteral("pic.png")), QStringLiteral("pic-2.png"));
    // No file name can be made from "..", so the result is empty and no entry is added.
    EXPECT_EQ(child.addPackageEntry("x", QStringLiteral("..")), QString());
    root.SetData("child", child);
    // Five calls leave three entries, in the order they were added: the repeated "one" was merged
    // and ".." was turned away.
    const QList<CDDPackageEntry> expected{{"one", QStringLiteral("pic.png")}, {"two", QStringLiteral("pic-1.png")},
                                          {"three", QStringLiteral("pic-2.png")}};
    EXPECT_EQ(root.packageContent(), expected);

    // A child from another archive tree brings its names along.
    CDDArchive stranger(true, kPackageDocument);
    // This archive has a tree of its own, so the name is taken here without root knowing of it
    // yet.
    stranger.addPackageEntry("four", QStringLiteral("other.png"));
    root.SetData("stranger", stranger);
    // The -1 shows that SetData brought the stranger's entry into root; otherwise other.png would
    // still have been free.
    EXPECT_EQ(root.addPackageEntry("five", QStringLiteral("other.png")), QStringLiteral("other-1.png"));
}

TEST(DocumentPackage, NamesCannotReachOutsideThePackage)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Disc.lumora"));
    ASSERT_TRUE(QDir().mkpath(package));
    writeFile(dir.filePath(QStringLiteral("secret.txt")), "secret");
    writeFile(QDir(package).filePath(QStringLiteral("own.png")), "own");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")), QDir(package).filePath(QStringLiteral("escape.png"))));
    // A link as such is allowed. What counts is where it ends: alias.png stays inside the package,
    // escape.png leads out of it.
    ASSERT_TRUE(QFile::link(QDir(package).filePath(QStringLiteral("own.png")), QDir(package).filePath(QStringLiteral("alias.png"))));

    CDDArchive a(false, kPackageDocument, package);
    QByteArray bytes;
    EXPECT_TRUE(a.readPackageFile(QStringLiteral("own.png"), &bytes));
    EXPECT_EQ(bytes, QByteArray("own"));
    EXPECT_TRUE(a.readPackageFile(QStringLiteral("alias.png"), &bytes));
    for (const char *name : {"escape.png", "../secret.txt", "/etc/hostname", "missing.png", ".."}) {
        // Refilled on each round, so that a refused read which clears or partly fills the buffer
        // is noticed.
        bytes = "untouched";
        EXPECT_FALSE(a.readPackageFile(QString::fromUtf8(name), &bytes)) << name;
        EXPECT_EQ(bytes, QByteArray("untouched"));
    }
    EXPECT_TRUE(a.packageFilePath(QStringLiteral("escape.png")).isEmpty());
    // own.png has three bytes and the limit is two: the read is refused, not cut short.
    EXPECT_FALSE(a.readPackageFile(QStringLiteral("own.png"), &bytes, 2)); // larger than allowed
}

TEST(DocumentPackage, SavingReplacesThePackageWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Disc.lumora"));
    const QVariantMap first{{QStringLiteral("Bundle Version"), QStringLiteral("480")}, {QStringLiteral("Comment"), QStringLiteral("first")}};
    ASSERT_TRUE(FTDocumentPackage::write(package, first, {{"old", QStringLiteral("old.png")}}));

    QVariantMap root;
    QString error;
    ASSERT_TRUE(FTDocumentPackage::read(package, &root, &error)) << error.toStdString();
    EXPECT_EQ(root, first);

    // A save that cannot be completed leaves the document as it was.
    const QVariantMap second{{QStringLiteral("Comment"), QStringLiteral("second")}};
    // Three saves that must fail for different reasons: a name that leaves the package, one name
    // claimed by two different contents, and a QPointF, a value that a property list has no type
    // for.
    EXPECT_FALSE(FTDocumentPackage::write(package, second, {{"x", QStringLiteral("../evil.png")}}, &error));
    EXPECT_FALSE(FTDocumentPackage::write(package, second, {{"a", QStringLiteral("p.png")}, {"b", QStringLiteral("p.png")}}));
    EXPECT_FALSE(FTDocumentPackage::write(package, QVariantMap{{QStringLiteral("k"), QVariant::fromValue(QPointF())}}, {}));
    // Seen from inside the package, "../evil.png" would land here, beside it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil.png"))));
    ASSERT_TRUE(FTDocumentPackage::read(package, &root));
    EXPECT_EQ(root, first);
    EXPECT_EQ(readFile(QDir(package).filePath(QStringLiteral("old.png"))), QByteArray("old"));

    // The same name twice is accepted when the bytes agree, unlike the p.png pair above.
    ASSERT_TRUE(FTDocumentPackage::write(package, second, {{"new", QStringLiteral("new.png")}, {"new", QStringLiteral("new.png")}}));
    ASSERT_TRUE(FTDocumentPackage::read(package, &root));
    EXPECT_EQ(root, second);
    // The exact listing shows that old.png is gone: a save replaces the content of the package and
    // does not merge with it.
    EXPECT_EQ(QDir(package).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("doc.thread"), QStringLiteral("new.png")}));
    // Neither the refused saves nor the successful ones may leave a temporary or backup folder
    // beside the document.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Disc.lumora")});
}

// A folder that only shares a document's name (someone's photographs in "Holiday.lumora") is
// never replaced by a save, which would delete what it holds; an empty one is.
TEST(DocumentPackage, SavingNeverReplacesAFolderThatIsNoDocument)
{
    QTemporaryDir dir;
    const QVariantMap root{{QStringLiteral("Comment"), QStringLiteral("new")}};
    const QString full = dir.filePath(QStringLiteral("Holiday.lumora"));
    ASSERT_TRUE(QDir().mkpath(full + QStringLiteral("/beach")));
    QFile photo(QDir(full).filePath(QStringLiteral("beach/sea.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("photo");
    photo.close();

    const FTDocumentPackage::SaveResult refused = FTDocumentPackage::save(full, root, {{"new", QStringLiteral("new.png")}});
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.message.contains(QLatin1String("\"Holiday.lumora\" is a folder that is not a Lumora document")))
        << refused.message.toStdString();
    EXPECT_EQ(readFile(QDir(full).filePath(QStringLiteral("beach/sea.jpg"))), QByteArray("photo"));
    // The refusal must also leave no doc.thread or new.png behind in the folder.
    EXPECT_EQ(QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("beach")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Holiday.lumora")});

    const QString empty = dir.filePath(QStringLiteral("Empty.lumora"));
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(FTDocumentPackage::save(empty, root, {{"new", QStringLiteral("new.png")}}));
    QVariantMap read;
    ASSERT_TRUE(FTDocumentPackage::read(empty, &read));
    EXPECT_EQ(read, root);
}

// A document whose list of contents would be larger than opening takes is not saved: the save
// says why and the earlier version stays (a save used to succeed, and the document could not be
// opened again).
TEST(DocumentPackage, WhatCannotBeOpenedAgainIsNotSaved)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Records.lumora"));
    const QVariantMap first{{QStringLiteral("Comment"), QStringLiteral("first")}};
    ASSERT_TRUE(FTDocumentPackage::write(package, first, {}));
    // Stored as base64, 48 MB of data make more than 64 MB of list.
    const QVariantMap huge{{QStringLiteral("Text"), QByteArray(qsizetype(48) << 20, 'x')}};
    // Base64 writes 4 characters for every 3 bytes, so 48 MiB become exactly 64 MiB, and the
    // markup around them tips the list over the limit.
    const FTDocumentPackage::SaveResult refused = FTDocumentPackage::save(package, huge, {});
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.message.contains(QLatin1String("a document holds at most 64 MB"))) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains(QLatin1String("The earlier version is intact."))) << refused.message.toStdString();
    QVariantMap root;
    ASSERT_TRUE(FTDocumentPackage::read(package, &root));
    EXPECT_EQ(root, first);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Records.lumora")});
}

TEST(DocumentPackage, DamagedPackagesAreRefused)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Broken.lumora"));
    ASSERT_TRUE(QDir().mkpath(package));
    // Filled beforehand, so that the check further down can tell whether a failed read touched the
    // caller's map.
    QVariantMap root{{QStringLiteral("kept"), true}};
    QString error;
    EXPECT_FALSE(FTDocumentPackage::read(package, &root, &error)); // no doc.thread
    // The XML breaks off in the middle of the dictionary, so parsing itself fails.
    writeFile(QDir(package).filePath(QStringLiteral("doc.thread")), "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    EXPECT_FALSE(FTDocumentPackage::read(package, &root, &error));
    EXPECT_FALSE(error.isEmpty());
    // Well-formed this time, but the top level is an array where a document needs a dictionary.
    writeFile(QDir(package).filePath(QStringLiteral("doc.thread")), "<plist><array/></plist>");
    EXPECT_FALSE(FTDocumentPackage::read(package, &root, &error));
    EXPECT_EQ(root, (QVariantMap{{QStringLiteral("kept"), true}}));
    EXPECT_FALSE(FTDocumentPackage::read(dir.filePath(QStringLiteral("missing")), &root, &error));
}

// Saving replaces a whole folder. Done to the link's own path, that would turn the link into a
// separate document and leave the real one at version 1, hence the checks on both the link and its
// target.
TEST(DocumentPackage, SavingThroughALinkKeepsTheLink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("Real.lumora"));
    const QString link = dir.filePath(QStringLiteral("Link.lumora"));
    ASSERT_TRUE(FTDocumentPackage::write(real, {{QStringLiteral("v"), QStringLiteral("1")}}, {}));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(FTDocumentPackage::write(link, {{QStringLiteral("v"), QStringLiteral("2")}}, {}));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QVariantMap root;
    ASSERT_TRUE(FTDocumentPackage::read(real, &root));
    EXPECT_EQ(root.value(QStringLiteral("v")), QStringLiteral("2"));
}
