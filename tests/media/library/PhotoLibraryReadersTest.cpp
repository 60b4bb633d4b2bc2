// The photo-library readers: iPhoto's library rebuilt into its three groups (and its movies-only
// form), Aperture's albums and master files, and the Photos library read through Photoquill.
#include "media/library/CCAperture.h"
#include "media/library/CCPhotos.h"
#include "media/library/CCiPhoto.h"
#include "platform/PropertyList.h"
#include "tests/photoquill/ShotwellFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

// Collects log lines while alive.
class LogCapture
{
public:
    // The captured lines are static and emptied here, so one capture may live at a time: a second
    // one would wipe the lines of the first.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Qt takes a plain function pointer as its message handler, which is why this function and its
    // list are static. Messages are kept without their type and are not passed on to the previous
    // handler.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// The ASSERT inside leaves this helper alone on failure, and the calling test goes on. The file is
// closed when the helper returns, so a reader made afterwards finds all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// Keys are given as numbers but written as strings, which is how the readers hand them back. An
// empty list still writes the KeyList entry, with an empty array.
QByteArray keyList(std::initializer_list<int> keys)
{
    QByteArray xml = "<key>KeyList</key><array>";
    for (int key : keys)
        xml += "<string>" + QByteArray::number(key) + "</string>";
    return xml + "</array>";
}

// Path and caption go into the XML unescaped, so callers must pass text without ampersands or
// angle brackets. The thumbnail path is the image path with ".thumb.jpg" added, and no such file
// is made.
QByteArray image(int key, const QString &path, const QByteArray &caption, const QByteArray &type)
{
    return "<key>" + QByteArray::number(key) + "</key><dict><key>ImagePath</key><string>" + path.toUtf8()
        + "</string><key>ThumbPath</key><string>" + path.toUtf8() + ".thumb.jpg</string><key>Caption</key><string>"
        + caption + "</string><key>MediaType</key><string>" + type + "</string></dict>";
}

// An iPhoto library: four pictures and a movie (whose path is a link), three rolls (one empty)
// and albums of five types, "Holiday" inside the folder "Trips".
QByteArray iPhotoLibrary(const QString &root)
{
    QByteArray albums;
    albums += "<dict><key>AlbumId</key><integer>1</integer><key>AlbumName</key><string>Library</string>"
              "<key>Master</key><true/>" + keyList({1, 2, 3, 4, 5}) + "</dict>";
    // Holiday names album 12 as its parent before album 12 appears in the list, so a reader cannot
    // place albums in a tree while still going through the list in order.
    albums += "<dict><key>AlbumId</key><integer>10</integer><key>AlbumName</key><string>Holiday</string>"
              "<key>Album Type</key><string>Regular</string><key>Parent</key><integer>12</integer>" + keyList({1, 2}) + "</dict>";
    // A comment between a key and its value changes nothing.
    albums += "<dict><key>AlbumId</key><!-- smart --><integer>11</integer><key>AlbumName</key><string>Best</string>"
              "<key>Album Type</key><string>Smart</string>" + keyList({3, 5}) + "</dict>";
    albums += "<dict><key>AlbumId</key><integer>12</integer><key>AlbumName</key><string>Trips</string>"
              "<key>Album Type</key><string>Folder</string>" + keyList({}) + "</dict>";
    // Key 4 is in this album and in the master album but in no other, so it would show up in the
    // "Albums" group if a Book were counted there.
    albums += "<dict><key>AlbumId</key><integer>13</integer><key>AlbumName</key><string>Book</string>"
              "<key>Album Type</key><string>Book</string>" + keyList({4}) + "</dict>";
    QByteArray rolls;
    rolls += "<dict><key>RollName</key><string>Roll A</string>" + keyList({1, 2}) + "</dict>";
    // This roll carries its name under AlbumName where the other two use RollName, so both
    // spellings have to be read.
    rolls += "<dict><key>AlbumName</key><string>Roll B</string>" + keyList({3, 4, 5}) + "</dict>";
    rolls += "<dict><key>RollName</key><string>Empty</string>" + keyList({}) + "</dict>";
    QByteArray master;
    for (int i = 1; i <= 4; ++i)
        master += image(i, root + QStringLiteral("/pics/p%1.jpg").arg(i), "Picture " + QByteArray::number(i), "Image");
    // The list names the link, not the movie file. A test that wants the path resolved has to
    // create both on disk itself.
    master += image(5, root + QStringLiteral("/links/clip.mov"), "Clip", "Movie");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Application Version</key><string>9.6</string>"
           "<key>Master Image List</key><dict>" + master + "</dict>"
           "<key>List of Albums</key><array>" + albums + "</array>"
           "<key>List of Rolls</key><array>" + rolls + "</array></dict></plist>\n";
}

// The order is that of the reader's flat list, so a position in the result is also the index that
// imageKeys and albumName take.
QStringList names(const CCiPhoto &reader)
{
    QStringList list;
    for (int i = 0; i < reader.albumsCount(); ++i)
        list << reader.albumName(i);
    return list;
}

} // namespace

TEST(PhotoLibraryReaders, IPhotoLibraryIsRebuiltIntoPhotosEventsAndAlbums)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Library/AlbumData.xml"), iPhotoLibrary(dir.path()));
    // The movie's path is a relative link, resolved against its own folder.
    writeFile(dir.filePath("movies/clip.mov"), "movie");
    // QFile::link creates no folders, so the link's own folder has to exist first.
    QDir().mkpath(dir.filePath("links"));
    ASSERT_TRUE(QFile::link("../movies/clip.mov", dir.filePath("links/clip.mov")));

    const CCiPhoto reader(dir.filePath("Library"), false);
    ASSERT_TRUE(reader.hasLibrary());
    // Nine entries, with the groups at 0, 1 and 5 and each group's members right after it. The
    // master album "Library" and the Book are missing from the list.
    EXPECT_EQ(names(reader), (QStringList{"Photos", "Events", "Roll A", "Roll B", "Empty", "Albums", "Holiday", "Best", "Trips"}));
    EXPECT_EQ(reader.imageKeys(0), (QStringList{"1", "2", "3", "4", "5"}));
    // "Events" joins its rolls: 1 and 2 from Roll A, then 3, 4 and 5 from Roll B, and nothing from
    // the empty one.
    EXPECT_EQ(reader.imageKeys(1), (QStringList{"1", "2", "3", "4", "5"}));
    // An album without pictures gives an empty list, which is a different answer from the missing
    // value for an index outside 0 to 8.
    EXPECT_EQ(reader.imageKeys(4), QStringList());
    // Holiday gives 1 and 2, Best gives 3 and 5, Trips gives nothing. Key 4 is absent because the
    // Book does not count.
    EXPECT_EQ(reader.imageKeys(5), (QStringList{"1", "2", "3", "5"})); // the three counting albums joined
    EXPECT_FALSE(reader.imageKeys(9).has_value());
    EXPECT_FALSE(reader.imageKeys(-1).has_value());
    EXPECT_TRUE(reader.albumName(9).isNull());

    // A top-level album sits under "Albums"; one inside a folder keeps its parent.
    EXPECT_EQ(reader.albumsTreeNodeNames(),
              (QStringList{"Photos", "Events", "    Roll A", "    Roll B", "    Empty", "Albums", "    Best", "    Trips",
                           "        Holiday"}));
    ASSERT_EQ(reader.albumsTree().size(), 3);
    const CCLibraryAlbumRef albumsGroup = reader.albumsTree().at(2);
    EXPECT_EQ(reader.indexOfObjectInAlbumsArray(albumsGroup.get()), 5);
    // Under "Albums" the folders are Best at 0 and Trips at 1, and Trips holds Holiday, which is
    // entry 6 of the flat list. Comparing the pointers shows that the tree shares the albums and
    // does not copy them.
    EXPECT_EQ(albumsGroup->folders.at(1)->folders.at(0), reader.albums().at(6)); // one object, two places
    CCLibraryAlbum stranger;
    EXPECT_EQ(reader.indexOfObjectInAlbumsArray(&stranger), CCPhotoLibrary::kNotFound);
    // This has to be an ASSERT, because the next line dereferences the result and an unknown ID
    // gives a null pointer.
    ASSERT_TRUE(reader.getAlbumByID(12));
    EXPECT_EQ(reader.getAlbumByID(12)->name(), "Trips");
    EXPECT_EQ(reader.getAlbumByID(-4)->name(), "Roll A"); // every event shares -4; the first answers
    EXPECT_FALSE(reader.getAlbumByID(77));

    EXPECT_EQ(reader.imagePathForKey("1"), dir.filePath("pics/p1.jpg"));
    // The reader puts a marker in front of a movie's path. The expected path is canonical because
    // the temporary folder may itself lie behind a link, and canonicalFilePath is empty for a
    // missing file, so the movie must exist.
    EXPECT_EQ(reader.imagePathForKey("5"), "QT_MOVIE_FILE" + QFileInfo(dir.filePath("movies/clip.mov")).canonicalFilePath());
    EXPECT_TRUE(reader.imagePathForKey("99").isEmpty());
    EXPECT_EQ(reader.thumbPathForKey("2"), dir.filePath("pics/p2.jpg.thumb.jpg"));
    EXPECT_EQ(reader.captionForKey("3"), "Picture 3");
    // QString treats a null string as equal to an empty one, so this accepts either, unlike the
    // isNull check on the album name above.
    EXPECT_EQ(reader.captionForKey("99"), "");
}

// Of the five keys only 5 is a movie, so Roll B and Best stay while Roll A, Empty, Holiday and
// Trips drop out. The link is not created in this test, so the movie counts even though nothing
// stands at its path.
TEST(PhotoLibraryReaders, IPhotoVideoModeKeepsOnlyMovies)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("AlbumData.xml"), iPhotoLibrary(dir.path()));
    const CCiPhoto reader(dir.path(), true);
    EXPECT_EQ(names(reader), (QStringList{"Photos", "Events", "Roll B", "Albums", "Best"}));
    for (int i = 0; i < reader.albumsCount(); ++i)
        EXPECT_EQ(reader.imageKeys(i), QStringList{"5"}) << i;
    EXPECT_EQ(reader.albumsTreeNodeNames(), (QStringList{"Photos", "Events", "    Roll B", "Albums", "    Best"}));

    // The shared readers: one per mode, each made on demand, and a holder keeps its own.
    QSettings().setValue(CCiPhoto::kLibraryPathKey, dir.path());
    CCiPhoto::setShowVideoOnly(true);
    const std::shared_ptr<CCiPhoto> movies = CCiPhoto::sharedInstance();
    CCiPhoto::setShowVideoOnly(false);
    const std::shared_ptr<CCiPhoto> all = CCiPhoto::sharedInstance();
    EXPECT_NE(movies, all);
    EXPECT_EQ(movies->albumsCount(), 5);
    EXPECT_EQ(all->albumsCount(), 9);
    // This drops the shared reader of the current mode alone, here the one for all media. The
    // movies reader survives, as the check after the switch back shows.
    CCiPhoto::deleteSharedInstance();
    EXPECT_EQ(all->albumsCount(), 9);
    // The old reader is still held by "all", so its address cannot be reused and a different
    // pointer really means a new reader.
    EXPECT_NE(CCiPhoto::sharedInstance(), all);
    CCiPhoto::setShowVideoOnly(true);
    EXPECT_EQ(CCiPhoto::sharedInstance(), movies);
    // Each delete acts on the mode in force, so the cleanup drops the movies reader, switches, and
    // then drops the other. It also leaves the mode off for later tests.
    CCiPhoto::deleteSharedInstance();
    CCiPhoto::setShowVideoOnly(false);
    CCiPhoto::deleteSharedInstance();
    QSettings().remove(CCiPhoto::kLibraryPathKey);
}

TEST(PhotoLibraryReaders, NoLibraryAnswersNothingAndSaysSo)
{
    QTemporaryDir dir;
    // The capture starts before the reader is made, so that a message logged during construction
    // is caught.
    LogCapture log;
    const CCiPhoto reader(dir.filePath("missing"), false);
    EXPECT_FALSE(reader.hasLibrary());
    EXPECT_EQ(reader.albumsCount(), 0);
    EXPECT_TRUE(reader.albumName(0).isNull());
    EXPECT_FALSE(reader.albumsTreeNodeNames().has_value());
    EXPECT_TRUE(reader.albumsTree().isEmpty());
    EXPECT_EQ(reader.captionForKey("1"), "");
    // One line is expected although several questions were asked in between: a missing library is
    // reported once, not per call.
    EXPECT_TRUE(log.lines().filter("can't load AlbumData.xml from").size() == 1) << log.lines().join('\n').toStdString();

    const CCAperture aperture(dir.filePath("missing"));
    EXPECT_FALSE(aperture.hasLibrary());
    EXPECT_EQ(aperture.albumsCount(), 0);
    EXPECT_TRUE(aperture.imagePathForKey("1").isEmpty());

    // "ApertureData.xml" is read before "AlbumData.xml".
    writeFile(dir.filePath("both/AlbumData.xml"), "x");
    // Neither file holds a property list, so the choice between them rests on the names present in
    // the folder and not on the contents.
    writeFile(dir.filePath("both/ApertureData.xml"), "x");
    EXPECT_EQ(CCPhotoLibrary::libraryFile(dir.filePath("both")), dir.filePath("both/ApertureData.xml"));
    // With neither file there, the path comes back as it was given.
    EXPECT_EQ(CCPhotoLibrary::libraryFile(dir.filePath("missing")), dir.filePath("missing"));
}

// Parents that name each other (a damaged library) leave those albums out of the tree: no
// album holds itself, so the tree ends and the albums are let go with the list.
TEST(PhotoLibraryTree, AlbumsWhoseParentsNameEachOtherStayOutOfTheTree)
{
    // By index, 2 and 3 form a loop of two, 4 is a loop of one, and 5 is in no loop itself but
    // hangs below one. Root and Child are the healthy pair.
    const QList<CCLibraryAlbumRef> albums = CCPhotoLibrary::albumsOfList(QVariantList{
        QVariantMap{{"AlbumName", "Root"}, {"AlbumId", 1}},
        QVariantMap{{"AlbumName", "Child"}, {"AlbumId", 2}, {"Parent", 1}},
        QVariantMap{{"AlbumName", "Ping"}, {"AlbumId", 10}, {"Parent", 11}},
        QVariantMap{{"AlbumName", "Pong"}, {"AlbumId", 11}, {"Parent", 10}},
        QVariantMap{{"AlbumName", "Self"}, {"AlbumId", 12}, {"Parent", 12}},
        QVariantMap{{"AlbumName", "Below the loop"}, {"AlbumId", 13}, {"Parent", 10}},
    });
    ASSERT_EQ(albums.size(), 6);
    const QList<CCLibraryAlbumRef> roots = CCPhotoLibrary::buildTree(albums, false);
    EXPECT_EQ(CCPhotoLibrary::albumsTreeNodeNames(roots), QStringList({"Root", "    Child"}));
    for (int i : {2, 3, 4})
        EXPECT_EQ(albums.at(i).use_count(), 1) << albums.at(i)->name().toStdString() << " is held by another album";
}

namespace {

// Leaving out the parent passes an invalid QVariant, and the album then has no Parent entry at
// all, which differs from a parent of 0.
QVariantMap apertureAlbum(const QString &type, const QString &name, int id, QVariant parent = {}, QStringList keys = {})
{
    QVariantMap album{{"Album Type", type}, {"AlbumName", name}, {"AlbumId", id}, {"KeyList", keys}};
    if (parent.isValid())
        album.insert("Parent", parent);
    return album;
}

// The albums of type 99 and 5 are the ones whose shown names depend on the version, while 98 and
// 94 must not be listed. Trip names a parent, 1, that no album has, and "ghost" has no record in
// the master list. The preview files themselves are not written.
void writeApertureLibrary(const QString &folder, const QString &version)
{
    const QVariantMap master{
        {"m1", QVariantMap{{"ImagePath", folder + "/Previews/2010/x/pic.jpg"}, {"Caption", "Pic"}}},
        {"m2", QVariantMap{{"ImagePath", folder + "/Previews/2011/y/gone.jpg"}}},
    };
    const QVariantList albums{
        apertureAlbum("99", "Library", 2),
        apertureAlbum("5", "Projects", 3),
        apertureAlbum("98", "Hidden 98", 4),
        apertureAlbum("94", "Hidden 94", 5),
        apertureAlbum("2", "Trip", 7, 1, {"m1", "ghost", "m2"}),
        apertureAlbum("2", "Day One", 8, 7, {"m2"}),
    };
    QDir().mkpath(folder);
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{"Application Version", version}, {"Master Image List", master},
                                                    {"List of Albums", albums}},
                                        PropertyList::Format::Xml, folder + "/ApertureData.xml"));
}

QStringList names(const CCAperture &reader)
{
    QStringList list;
    for (int i = 0; i < reader.albumsCount(); ++i)
        list << reader.albumName(i);
    return list;
}

} // namespace

// One test, in this order: the version-2 mark is process-wide and never cleared.
TEST(PhotoLibraryReaders, ApertureAlbumsNamesAndMasterFiles)
{
    QTemporaryDir dir;
    const QString v3 = dir.filePath("v3");
    writeApertureLibrary(v3, "3.0");
    writeFile(v3 + "/Masters/2010/pic.jpg", "master");
    // The names checked below depend on this mark, so the test stops here if an earlier load in
    // the same process has already set it.
    ASSERT_FALSE(CCAperture::isAperture2());
    const CCAperture three(v3);
    EXPECT_EQ(names(three), (QStringList{"Photos", "Projects & Albums", "Trip", "Day One"}));
    // Trip stands at the top level because its parent is not in the list, and Day One goes below
    // it through parent 7.
    EXPECT_EQ(three.albumsTreeNodeNames(), (QStringList{"Photos", "Projects & Albums", "Trip", "    Day One"}));
    EXPECT_EQ(three.imageKeys(2), (QStringList{"m1", "m2"})); // keys without a record left out
    EXPECT_FALSE(three.imageKeys(4).has_value());
    // The master is found by swapping Previews for Masters and dropping the innermost folder:
    // Previews/2010/x/pic.jpg becomes Masters/2010/pic.jpg.
    EXPECT_EQ(three.imagePathForKey("m1"), v3 + "/Masters/2010/pic.jpg");
    EXPECT_EQ(three.imagePathForKey("m2"), v3 + "/Previews/2011/y/gone.jpg"); // no master: as stored
    EXPECT_EQ(three.captionForKey("m1"), "Pic");

    // A library of version 2 keeps the names, and so does every later load in this run.
    const QString v2 = dir.filePath("v2");
    writeApertureLibrary(v2, "2.1");
    const CCAperture two(v2);
    EXPECT_TRUE(CCAperture::isAperture2());
    EXPECT_EQ(names(two), (QStringList{"Library", "Projects", "Trip", "Day One"}));
    // The file is the same one that gave "Photos" and "Projects & Albums" above, so the mark alone
    // makes the difference.
    const CCAperture threeAgain(v3);
    EXPECT_EQ(names(threeAgain), (QStringList{"Library", "Projects", "Trip", "Day One"}));

    // Version 2 finds the master through the ".apfile" beside the preview, from the volume root.
    writeFile(dir.filePath("elsewhere/real.jpg"), "real");
    QDir().mkpath(v2 + "/Previews/2010");
    // The stored path lacks its leading slash, which mid(1) cuts off and the reader has to put
    // back. The file lies in Previews/2010, one folder above the "x" of the preview's path. It is
    // written after the reader was made, so the lookup happens when the path is asked for.
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{"imagePath", dir.filePath("elsewhere/real.jpg").mid(1)}},
                                        PropertyList::Format::Xml, v2 + "/Previews/2010/pic.jpg.apfile"));
    EXPECT_EQ(two.imagePathForKey("m1"), dir.filePath("elsewhere/real.jpg"));
    EXPECT_EQ(two.imagePathForKey("m2"), v2 + "/Previews/2011/y/gone.jpg"); // no ".apfile"
}

// ---- The Photos library through Photoquill ----------------------------------------------------

namespace {

class PhotosReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set anew for each test, since some tests below point the variable at another program.
        qputenv("LUMORA_PHOTOQUILL", PHOTOQUILL_PATH);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        m_library = data + "/shotwell/data/photo.db";
        QDir().mkpath(QFileInfo(m_library).absolutePath());
        QFile::remove(m_library);
        QString error;
        // If the fixture library cannot be written, this fatal failure in SetUp makes gtest skip
        // the test body.
        ASSERT_TRUE(ShotwellFixture::writeStandardLibrary(m_library, cache + "/shotwell/thumbs/thumbs360", &error))
            << qPrintable(error);
    }
    // The variable and the extra arguments belong to the whole process, so whatever a test changed
    // would otherwise reach the next one.
    void TearDown() override
    {
        qunsetenv("LUMORA_PHOTOQUILL");
        CCPhotos::setExtraArguments({});
    }
    QString m_library;
};

// Direct children only, with no descent. A group without a Folders entry gives an empty list.
QStringList folderNames(const QVariantMap &group)
{
    QStringList list;
    for (const QVariant &folder : group.value("Folders").toList())
        list << folder.toMap().value("AlbumName").toString();
    return list;
}

} // namespace

TEST_F(PhotosReaderTest, ReadsWhatPhotoquillListsIntoAPrivateFolder)
{
    QTemporaryDir dir;
    const QString direct = dir.filePath("direct.plist");
    // A direct run of the tool on the same library gives the reference for the comparison below,
    // so a failed run has to end the test here.
    ASSERT_EQ(QProcess::execute(PHOTOQUILL_PATH, {direct}), 0);

    CCPhotos reader;
    EXPECT_EQ(reader.rootAlbumsCount(), 0);
    ASSERT_TRUE(reader.reloadData());
    // The loaded mark is static: a reload through this local reader sets it too, not just one
    // through the shared reader.
    EXPECT_TRUE(CCPhotos::isLoaded());
    // The same tree as the command gives.
    EXPECT_EQ(reader.albumsTree(), PropertyList::readFile(direct).value.toMap());
    EXPECT_EQ(reader.albumsTree().value("AlbumName"), "Photos");
    const QVariantList roots = reader.rootAlbums();
    ASSERT_EQ(reader.rootAlbumsCount(), roots.size());
    QStringList rootNames = folderNames(reader.albumsTree());
    EXPECT_TRUE(rootNames.contains("Moments") && rootNames.contains("Albums") && rootNames.contains("Favorites"))
        << rootNames.join(", ").toStdString();
    // Without a Moments root this loop would check nothing and pass, so it relies on the check of
    // the root names above.
    for (const QVariant &root : roots) {
        if (root.toMap().value("AlbumName") == "Moments") {
            EXPECT_EQ(root.toMap().value("Folders").toList().size(), 3); // three events with items
        }
    }

    // The output folder is the user's alone.
    const QFileDevice::Permissions permissions = QFileInfo(CCPhotos::outputFolder()).permissions();
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The check before needs all three owner rights to be set, while this one fails if even a
    // single group or other right is.
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));

    // Without the shared reader the library counts as unread: the views read it again.
    CCPhotos::sharedInstance()->adopt(CCPhotos::LoadResult{true, false, reader.albumsTree(), {}});
    CCPhotos::deleteSharedInstance();
    EXPECT_FALSE(CCPhotos::isLoaded());
    EXPECT_EQ(CCPhotos::sharedInstance()->rootAlbumsCount(), 0);
}

TEST_F(PhotosReaderTest, AFailedRunLeavesNoStaleListAndKeepsTheTree)
{
    CCPhotos reader;
    ASSERT_TRUE(reader.reloadData());
    const QVariantMap before = reader.albumsTree();

    // An older list at the output path is never read as this run's.
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{"AlbumName", "Stale"}}, PropertyList::Format::Xml, CCPhotos::outputPath()));
    CCPhotos::setExtraArguments({"--library", QDir::temp().filePath("no-such-library/photo.db")});
    const CCPhotos::LoadResult failed = CCPhotos::load();
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains("photoquill")) << qPrintable(failed.error); // the tool's own line
    EXPECT_FALSE(QFileInfo::exists(CCPhotos::outputPath()));
    // Running and adopting are separate steps: load returns a result without touching a reader,
    // and adopt refuses a failed one and leaves the old tree in place.
    EXPECT_FALSE(reader.adopt(failed));
    EXPECT_EQ(reader.albumsTree(), before);

    // Here the program cannot even start, so no output from it exists to quote, and the error text
    // still must not be empty.
    qputenv("LUMORA_PHOTOQUILL", "/nonexistent/photoquill");
    const CCPhotos::LoadResult missing = CCPhotos::load();
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST_F(PhotosReaderTest, CancelEndsTheRunPromptly)
{
    QTemporaryDir dir;
    const QString slow = dir.filePath("slow-photoquill");
    // With exec the shell becomes the sleep itself, so ending the started process leaves no child
    // running behind it.
    writeFile(slow, "#!/bin/sh\nexec sleep 30\n");
    QFile::setPermissions(slow, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("LUMORA_PHOTOQUILL", slow.toUtf8());
    QElapsedTimer timer;
    timer.start();
    int polls = 0;
    // The callback answers false three times and true from the fourth call on, so the run is
    // cancelled while it is being waited for and not before it starts.
    const CCPhotos::LoadResult result = CCPhotos::load([&] { return ++polls > 3; });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    // Ten seconds leaves room for a busy machine yet stays well below the script's thirty, so
    // waiting for the script to finish would fail.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(QFileInfo::exists(CCPhotos::outputPath()));
}

// The import pane and a photo dialog may read the library at the same moment: both runs share
// the list's place, and each must still read a whole list of its own.
TEST_F(PhotosReaderTest, TwoReadsAtOnceBothGetTheLibrary)
{
    // Three rounds of four threads. The number must stay a multiple of four, or the last round
    // would index past the end of the results.
    constexpr int kReads = 12;
    // Sized in full before the threads start: each thread writes its own element and the vector
    // never grows, so no lock is needed.
    std::vector<CCPhotos::LoadResult> results(kReads);
    for (int round = 0; round < kReads; round += 4) {
        std::vector<std::thread> threads;
        // The index is captured by value, because the loop variable moves on while the threads
        // run.
        for (int i = round; i < round + 4; ++i)
            threads.emplace_back([&results, i] { results[size_t(i)] = CCPhotos::load(); });
        for (std::thread &thread : threads)
            thread.join();
    }
    // The results are checked after the joins, on the test's own thread, where they can no longer
    // change.
    for (const CCPhotos::LoadResult &result : results) {
        EXPECT_TRUE(result.ok) << qPrintable(result.error);
        EXPECT_EQ(result.root.value("AlbumName"), "Photos");
    }
}
