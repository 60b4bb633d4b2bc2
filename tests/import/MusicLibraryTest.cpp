// The music library's XML file, its playlists in order, and the music-library dialog.
#include "import/music/CCDArtworkGatherer.h"
#include "import/music/CCDMusicLibrary.h"
#include "import/music/CCDPlaylistIcons.h"
#include "import/music/CCDiTunesImportDialog.h"

#include "AudioFixtures.h"
#include "MusicLibraryFixture.h"

#include <QBuffer>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using musiclibrary::Playlist;
using musiclibrary::Track;

// Serves tracks and playlists alike, as both are maps with a "Name". A missing key gives an empty
// string, so the result has one entry per record.
QStringList names(const QList<QVariantMap> &records, const char *key = "Name")
{
    QStringList list;
    for (const QVariantMap &record : records)
        list << record.value(QString::fromLatin1(key)).toString();
    return list;
}

// 12 tracks: 9 songs (one of them a URL stream), a music video, two videos; 6 playlists.
QByteArray fixtureLibrary()
{
    // Added to a track's extra pairs, this makes it a video. Only 105 also has "Music Video",
    // which puts it in both the audio and the video lists.
    const QString video = QStringLiteral("\t\t\t<key>Has Video</key><true/>\n");
    QList<Track> tracks = {
        {101, QStringLiteral("Beat It"), QStringLiteral("Michael"), 238000, QStringLiteral("\t\t\t<key>Year</key><integer>1982</integer>\n")},
        {102, QStringLiteral("Help"), QStringLiteral("The Beatles"), 293000, QStringLiteral("\t\t\t<key>Year</key><string>1965</string>\n")},
        {103, QStringLiteral("Creep"), QStringLiteral("Radiohead"), 266000, QStringLiteral("\t\t\t<key>Track Type</key><string>file</string>\n")},
        {104, QStringLiteral("Stream"), QStringLiteral("Radio"), 0, QStringLiteral("\t\t\t<key>Track Type</key><string>URL</string>\n")},
        {105, QStringLiteral("Clip"), QStringLiteral("Band"), 180000, video + QStringLiteral("\t\t\t<key>Music Video</key><true/>\n")},
        {106, QStringLiteral("Movie"), QStringLiteral("Studio"), 5400000, video},
        {107, QStringLiteral("Episode"), QStringLiteral("Channel"), 1500000, video + QStringLiteral("\t\t\t<key>Series</key><string>Show</string>\n")},
    };
    // Tracks 108 to 112 last 108 to 112 seconds: for i = 8, 100000 + 8000 ms.
    for (int i = 8; i <= 12; ++i)
        tracks << Track{100 + i, QStringLiteral("Song %1").arg(i), QStringLiteral("Artist %1").arg(i), 100000 + i * 1000, QString()};
    const QList<int> everything = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112};
    // The order is mixed on purpose: "B" comes before its folder "F", and "Library" is fifth. "a"
    // names a folder that does not exist and holds the id 999, which no track has.
    return musiclibrary::library(tracks, {
        {QStringLiteral("B"), QString(), QStringLiteral("P-B"), QStringLiteral("P-F"), {101, 102, 103}},
        {QStringLiteral("Movies"), QStringLiteral("Videos"), QStringLiteral("P-V"), QString(), {105, 106, 107}},
        {QStringLiteral("S"), QStringLiteral("Smart Criteria"), QStringLiteral("P-S"), QString(), {108, 109}},
        {QStringLiteral("F"), QStringLiteral("Folder"), QStringLiteral("P-F"), QString(), {101, 102, 103}},
        {QStringLiteral("Library"), QStringLiteral("Master"), QStringLiteral("P-M"), QString(), everything},
        {QStringLiteral("a"), QString(), QStringLiteral("P-a"), QStringLiteral("P-gone"), {110, 999}},
    });
}

// The library read from `xml` as the dialog reads it.
std::optional<CCDMusicLibrary> readLibrary(QByteArray xml)
{
    // QBuffer works on the array itself, so `xml` is taken by value and lives as long as the
    // buffer.
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    return readMusicLibrary(&buffer);
}

class MusicLibraryTest : public ::testing::Test
{
protected:
    // The dialog remembers the chosen playlist in the settings; left there, it would decide what
    // the next test's dialog shows first.
    void SetUp() override { QSettings().clear(); }
    // Writes straight into the test's folder and creates no sub-folders, so a name with a path
    // needs its folder made first.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        audiofixture::write(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

// Takes one library through reading, ordering and building the model, then checks very short lists
// and damaged input.
TEST_F(MusicLibraryTest, PlaylistsOrderSplitAndTree)
{
    const QByteArray xml = fixtureLibrary();
    const std::optional<CCDMusicLibrary> library = readLibrary(xml);
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(library->applicationVersion, QStringLiteral("12.9.5.5"));
    EXPECT_EQ(library->tracks.size(), 12);
    QList<QVariantMap> ordered = library->playlists;
    orderPlaylists(ordered);
    // The kinds come in the order Master, Videos, Folder, Smart Criteria, then plain playlists,
    // wherever they stood in the file.
    EXPECT_EQ(names(ordered), (QStringList{"Library", "Movies", "F", "S", "B", "a"}));

    // Built from the library as read, not from the ordered copy above, so the model has to do its
    // own ordering.
    const CCDMusicLibraryModel model = buildMusicLibraryModel(*library);
    EXPECT_TRUE(model.imported);
    EXPECT_EQ(names(model.audioPlayList), (QStringList{"Library", "Movies", "F", "S", "B", "a"}));
    // Only playlists that hold a video are here, which leaves out "F", "S", "B" and "a".
    EXPECT_EQ(names(model.videoPlayList), (QStringList{"Library", "Movies"}));
    // The library's audio: no URL stream, no plain video; the music video in both lists.
    EXPECT_EQ(names(model.audioList.at(0)), (QStringList{"Beat It", "Help", "Creep", "Clip", "Song 8", "Song 9", "Song 10", "Song 11", "Song 12"}));
    EXPECT_EQ(names(model.videoList.at(0)), (QStringList{"Clip", "Movie", "Episode"}));
    // Values as the dialog shows them; a year of the wrong type is left out.
    const QVariantMap beat = model.audioList.at(0).at(0);
    EXPECT_EQ(beat.value(QStringLiteral("Year")), QVariant(QStringLiteral("1982")));
    // 238000 ms are 238 seconds, 3 times 60 and 58.
    EXPECT_EQ(beat.value(QStringLiteral("Total Time")).toString(), QStringLiteral("3:58"));
    // Despite its name this key holds milliseconds, the value unchanged from the file.
    EXPECT_EQ(beat.value(QStringLiteral("Total Time Seconds")).toLongLong(), 238000);
    // The playlist's name is not part of the model's record; playlistRecord() adds it when the
    // record is handed out.
    EXPECT_EQ(playlistRecord(beat, model.audioPlayList.at(0)).value(QStringLiteral("PlayList Name")).toString(), QStringLiteral("Library"));
    // "Help" has its year as a string element, where an integer is expected, so the key is dropped
    // and not converted.
    EXPECT_FALSE(model.audioList.at(0).at(1).contains(QStringLiteral("Year")));
    // A track id the library lacks gives an empty record of its playlist.
    EXPECT_EQ(model.audioList.at(5).size(), 2);
    EXPECT_EQ(playlistRecord(model.audioList.at(5).at(1), model.audioPlayList.at(5)),
              (QVariantMap{{QStringLiteral("PlayList Name"), QStringLiteral("a")}}));
    // The tree: "B" inside "F"; "a", whose folder is not there, in no tree.
    ASSERT_EQ(model.audioTree.size(), 4);
    EXPECT_EQ(model.audioPlayList.at(model.audioTree.at(2).index).value(QStringLiteral("Name")).toString(), QStringLiteral("F"));
    ASSERT_EQ(model.audioTree.at(2).children.size(), 1);
    EXPECT_EQ(model.audioPlayList.at(model.audioTree.at(2).children.at(0).index).value(QStringLiteral("Name")).toString(), QStringLiteral("B"));

    // Short lists keep their places; versions by their whole first number.
    QList<QVariantMap> two = {{{QStringLiteral("Name"), QStringLiteral("V")}, {QStringLiteral("Videos"), true}},
                              {{QStringLiteral("Name"), QStringLiteral("M")}, {QStringLiteral("Master"), true}}};
    orderPlaylists(two);
    EXPECT_EQ(names(two), (QStringList{"M", "V"}));
    QList<QVariantMap> one = {{{QStringLiteral("Name"), QStringLiteral("P")}, {QStringLiteral("Party Shuffle"), true}}};
    // A list of one must come through unchanged, even with a kind that has a place of its own.
    orderPlaylists(one);
    EXPECT_EQ(names(one), QStringList{"P"});
    EXPECT_TRUE(isOldLibraryVersion(QStringLiteral("4.9")));
    // Compared as text, or by its first digit, "10.1" would count as older than "4.9".
    EXPECT_FALSE(isOldLibraryVersion(QStringLiteral("10.1")));
    EXPECT_FALSE(isOldLibraryVersion(QStringLiteral("7.5")));

    // Damaged files: cut anywhere, or not a library at all, never more than what is there.
    for (int cut : {0, 10, 200, 900, int(xml.size()) - 30}) {
        // The cuts leave nothing, part of the XML declaration, two places further in, and a file
        // 30 bytes short, which breaks off inside the closing tag of the last playlist.
        QByteArray part = xml.left(cut);
        QBuffer damaged(&part);
        damaged.open(QIODevice::ReadOnly);
        const std::optional<CCDMusicLibrary> read = readMusicLibrary(&damaged);
        // Both outcomes are allowed, no library or a partial one. What counts is that reading ends
        // and invents no tracks.
        if (read) {
            EXPECT_LE(read->tracks.size(), 12);
        }
    }
    // The length is given because the first byte is zero: read as a C string this would be empty,
    // and the test would only repeat the cut at 0.
    QByteArray notXml("\x00\x01plist", 7);
    QBuffer junk(&notXml);
    junk.open(QIODevice::ReadOnly);
    EXPECT_FALSE(readMusicLibrary(&junk).has_value());
}

TEST_F(MusicLibraryTest, DatesReadAsTheIsoReaderReadsThem)
{
    // The short UTC form is read directly; every text gives what the ISO 8601 reader gives, and
    // one it refuses is left out.
    const QStringList dates{QStringLiteral("2012-03-04T05:06:07Z"), QStringLiteral(" 2000-02-29T23:59:59Z\n"),
                            QStringLiteral("2001-02-29T00:00:00Z"),  QStringLiteral("2012-03-04T24:00:00Z"),
                            QStringLiteral("2012-13-04T05:06:07Z"),  QStringLiteral("2012-03-04T05:06:0xZ"),
                            QStringLiteral("1969-12-31T23:59:59Z"),  QStringLiteral("2012-03-04T05:06:07+02:00"),
                            QStringLiteral("2012-03-04 05:06:07Z"),  QStringLiteral("0000-01-01T00:00:00Z")};
    QList<Track> tracks;
    // Ids start at 1, so date i belongs to the track stored under the key i + 1.
    for (int i = 0; i < dates.size(); ++i)
        tracks << Track{i + 1, QStringLiteral("T"), QStringLiteral("A"), 1000,
                        QStringLiteral("<key>Date Added</key><date>%1</date>\n").arg(dates.at(i))};
    const std::optional<CCDMusicLibrary> library = readLibrary(musiclibrary::library(tracks, {}));
    ASSERT_TRUE(library.has_value());
    for (int i = 0; i < dates.size(); ++i) {
        SCOPED_TRACE(dates.at(i).toStdString());
        // The expected value is computed by Qt's reader instead of being written out, so the test
        // compares the two readers. The text is trimmed because one date has white space around
        // it.
        const QDateTime expected = QDateTime::fromString(dates.at(i).trimmed(), Qt::ISODate);
        const QVariantMap track = library->tracks.value(QString::number(i + 1));
        // For a date that does not exist, such as 29 February 2001, the key has to be absent; an
        // invalid date stored under it would fail here.
        ASSERT_EQ(track.contains(QStringLiteral("Date Added")), expected.isValid());
        if (expected.isValid()) {
            const QDateTime read = track.value(QStringLiteral("Date Added")).toDateTime();
            EXPECT_EQ(read, expected);
            // Equality compares only the moment: 05:06:07+02:00 equals 03:06:07Z. The kind of time
            // and the offset therefore need checks of their own.
            EXPECT_EQ(read.timeSpec(), expected.timeSpec());
            EXPECT_EQ(read.offsetFromUtc(), expected.offsetFromUtc());
        }
    }
}

// The model can be built from a library that is kept or from one given up with std::move. Both
// ways have to give the same lists.
TEST_F(MusicLibraryTest, UsedUpLibraryGivesTheModelOfTheKeptOne)
{
    const std::optional<CCDMusicLibrary> library = readLibrary(fixtureLibrary());
    ASSERT_TRUE(library.has_value());
    const QHash<QString, QVariantMap> tracksBefore = library->tracks;
    const CCDMusicLibraryModel kept = buildMusicLibraryModel(*library);
    // A copy shares its tracks with the kept library: using it up leaves those untouched.
    CCDMusicLibrary copy = *library;
    // The move allows the builder to take the copy's contents, so `copy` is not read again after
    // this.
    const CCDMusicLibraryModel usedUp = buildMusicLibraryModel(std::move(copy));
    EXPECT_EQ(usedUp.audioPlayList, kept.audioPlayList);
    EXPECT_EQ(usedUp.audioList, kept.audioList);
    EXPECT_EQ(usedUp.videoPlayList, kept.videoPlayList);
    EXPECT_EQ(usedUp.videoList, kept.videoList);
    EXPECT_EQ(usedUp.audioTree.size(), kept.audioTree.size());
    EXPECT_TRUE(usedUp.imported);
    EXPECT_EQ(library->tracks, tracksBefore);
    // "Beat It" is in three playlists: one converted record that its rows share, and the name
    // of each row's own playlist when it leaves the model.
    QStringList beatItPlaylists;
    const QVariantMap beatIt = usedUp.audioList.at(0).at(0);
    // The row's playlist is known only by its position p, so the track lists and audioPlayList are
    // walked by the same index.
    for (qsizetype p = 0; p < usedUp.audioList.size(); ++p)
        for (const QVariantMap &row : usedUp.audioList.at(p))
            if (row.value(QStringLiteral("Name")) == QStringLiteral("Beat It")) {
                // Equal contents would not be enough here: the rows have to point to the same
                // data, so a track in three playlists is converted and stored once. Writing a
                // playlist's name into a row would break this sharing.
                EXPECT_TRUE(row.isSharedWith(beatIt));
                EXPECT_EQ(row.value(QStringLiteral("Total Time")).toString(), QStringLiteral("3:58"));
                beatItPlaylists << playlistRecord(row, usedUp.audioPlayList.at(p)).value(QStringLiteral("PlayList Name")).toString();
            }
    EXPECT_EQ(beatItPlaylists, (QStringList{"Library", "F", "B"}));
    // playlistRecord() returned changed copies above; the record in the model is still without the
    // name.
    EXPECT_FALSE(beatIt.contains(QStringLiteral("PlayList Name")));
}

// Feeds in a hand-written file whose playlist mixes good items with malformed ones, because the
// fixture's writer can produce only good ones.
TEST_F(MusicLibraryTest, PlaylistItemsAreReadAsTheirTrackIds)
{
    // Each item's last readable "Track ID" counts; an item without an integer one, and
    // anything in the list that is no dictionary, is left out.
    const QByteArray xml = "<plist><dict><key>Playlists</key><array><dict>"
                           "<key>Name</key><string>P</string><key>Playlist Items</key><array>"
                           "<dict><key>Track ID</key><integer>7</integer></dict>"
                           "<dict><key>Track ID</key><integer>8</integer><key>Track ID</key><integer>x</integer></dict>"
                           "<dict><key>Track ID</key><integer>9</integer><key>Track ID</key><string>10</string></dict>"
                           "<dict><key>Other</key><integer>11</integer><integer>12</integer></dict>"
                           "<dict><key>Track ID</key><real>13</real></dict>"
                           "<dict><key>Track ID</key><integer> -14 </integer><key>Name</key><string>n</string></dict>"
                           "<string>15</string><integer>16</integer><array><dict><key>Track ID</key><integer>17</integer></dict></array>"
                           "<dict/><dict><key>Track ID</key><integer>18</integer></dict>"
                           "</array></dict></array></dict></plist>";
    const std::optional<CCDMusicLibrary> library = readLibrary(xml);
    ASSERT_TRUE(library.has_value());
    ASSERT_EQ(library->playlists.size(), 1);
    // 8 stays because the later "x" is not a number. 9 goes because a string follows under the
    // same key, 13 because it is a real. -14 is read in spite of the spaces around it, and 17 is
    // skipped because it lies inside a nested array.
    EXPECT_EQ(playlistTrackIds(library->playlists.at(0)), (QList<qint64>{7, 8, -14, 18}));
    EXPECT_EQ(library->playlists.at(0).value(QStringLiteral("Name")).toString(), QStringLiteral("P"));
    // Only a playlist's own items are ids; the same key elsewhere keeps its dictionaries.
    const std::optional<CCDMusicLibrary> tracks = readLibrary(
        "<plist><dict><key>Tracks</key><dict><key>1</key><dict><key>Playlist Items</key><array>"
        "<dict><key>Track ID</key><integer>2</integer></dict></array></dict></dict></dict></plist>");
    ASSERT_TRUE(tracks.has_value());
    // Here the key belongs to a track, so its value has to remain an ordinary list with one
    // dictionary in it.
    EXPECT_EQ(tracks->tracks.value(QStringLiteral("1")).value(QStringLiteral("Playlist Items")).toList().size(), 1);
}

// A path in the preferences counts only while its file exists; otherwise the usual place is used.
TEST_F(MusicLibraryTest, LibraryPathFollowsThePreferenceAndTheNewerFile)
{
    const QString chosen = put(QStringLiteral("chosen.xml"), fixtureLibrary());
    QSettings().setValue(QStringLiteral("FTMusicLibraryPath"), chosen);
    EXPECT_EQ(musicLibraryPath(), chosen);
    QSettings().setValue(QStringLiteral("FTMusicLibraryPath"), dir.filePath(QStringLiteral("missing.xml")));
    // Only the end is compared, as the beginning depends on the home folder of whoever runs the
    // test.
    EXPECT_TRUE(musicLibraryPath().endsWith(QStringLiteral("Music/iTunes/iTunes Music Library.xml")));
}

// One dialog goes through the whole sequence. Sort order, filter and selection carry over from
// step to step, which is why the test resets them before moving on.
TEST_F(MusicLibraryTest, DialogShowsPlaylistsFiltersSortsAndHandsOverTracks)
{
    QSettings().setValue(QStringLiteral("VoskCurrentiTunesAudioPlaylist"), 99); // no such row: the first
    CCDiTunesImportDialog dialog;
    QSignalSpy loaded(&dialog, &CCDiTunesImportDialog::libraryLoaded);
    dialog.loadLibraryFile(put(QStringLiteral("lib.xml"), fixtureLibrary()));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_TRUE(dialog.isImported());
    EXPECT_EQ(dialog.importSourceID(), QStringLiteral("music iTunes"));
    QTreeWidget *outline = dialog.outlineView();
    // Library, Movies, F and S. "B" is inside "F", and "a" is not shown because its folder is
    // missing.
    EXPECT_EQ(outline->topLevelItemCount(), 4);
    ASSERT_EQ(outline->selectedItems().size(), 1);
    EXPECT_EQ(outline->selectedItems().at(0)->text(0), QStringLiteral("Library"));
    EXPECT_EQ(dialog.shownList().size(), 9);
    EXPECT_EQ(dialog.tableView()->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    EXPECT_TRUE(dialog.tableView()->isColumnHidden(6)) << "no show column for music";

    // "artist" twice: ascending, then descending; "name" keeps its own direction.
    dialog.clickColumn(QStringLiteral("artist"));
    // Artists sort as text, so "Artist 10" comes before "Artist 8".
    EXPECT_EQ(names(dialog.shownList(), "Artist").first(), QStringLiteral("Artist 10"));
    dialog.clickColumn(QStringLiteral("artist"));
    EXPECT_EQ(names(dialog.shownList(), "Artist").first(), QStringLiteral("The Beatles"));
    dialog.clickColumn(QStringLiteral("name"));
    EXPECT_EQ(names(dialog.shownList()).first(), QStringLiteral("Beat It"));
    // Back to the playlist's own order. The results below are listed in that order, and rows can
    // be moved only in it.
    dialog.clickColumn(QStringLiteral("number"));

    // The filter: "beat" finds the artist and the title, "3:5" the time.
    QTest::keyClicks(dialog.searchField(), QStringLiteral("beat"));
    // "Help" is found through its artist, "The Beatles".
    EXPECT_EQ(names(dialog.shownList()), (QStringList{"Beat It", "Help"}));
    dialog.setFilter(QStringLiteral("3:5"));
    EXPECT_EQ(names(dialog.shownList()), QStringList{"Beat It"});
    dialog.setFilter(QString());

    // Three tracks of 3:58, 4:53 and 4:26: "Total Duration" 13:17 on each.
    QTableView *table = dialog.tableView();
    // selectRow() starts the selection; rows 1 and 2 are then added with Select, which leaves row
    // 0 selected.
    table->selectRow(0);
    for (int row : {1, 2})
        table->selectionModel()->select(table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QVariantList three = *dialog.getData();
    ASSERT_EQ(three.size(), 3);
    for (const QVariant &record : three)
        EXPECT_EQ(record.toMap().value(QStringLiteral("Total Duration")).toString(), QStringLiteral("13:17"));

    // Choosing the folder "F" shows its own tracks and is remembered for the next run.
    ASSERT_TRUE(dialog.selectPlaylist(QStringLiteral("F")));
    EXPECT_EQ(names(dialog.shownList()), (QStringList{"Beat It", "Help", "Creep"}));
    // The number stored is the playlist's place in the ordered list (Library 0, Movies 1, F 2),
    // not its name or persistent id.
    EXPECT_EQ(QSettings().value(QStringLiteral("VoskCurrentiTunesAudioPlaylist")).toInt(), 2);
    // Rows move within one playlist; the playlist keeps its size.
    CCDTrackTableModel *model = dialog.tableModel();
    ASSERT_TRUE(model->isReorderable());
    std::unique_ptr<QMimeData> drag(model->mimeData({model->index(2, 0)}));
    // Dropping at row 0 puts "Creep" in front of the other two.
    model->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex());
    EXPECT_EQ(names(dialog.shownList()), (QStringList{"Creep", "Beat It", "Help"}));
    // Two playlists: the tracks of both, one after the other; no moves.
    outline->topLevelItem(0)->setSelected(true);
    // 9 rows of "Library" and 3 of "F". "Beat It", "Help" and "Creep" appear twice: unlike the
    // audio-files dialog, this one does not merge doubles, as each row belongs to its own
    // playlist.
    EXPECT_EQ(dialog.shownList().size(), 12);
    EXPECT_FALSE(model->isReorderable());

    // Video mode: its own playlists and columns.
    dialog.setShowVideoOnly(true);
    EXPECT_EQ(dialog.importSourceID(), QStringLiteral("video iTunes"));
    EXPECT_EQ(names(dialog.shownList()), (QStringList{"Clip", "Movie", "Episode"}));
    EXPECT_FALSE(dialog.tableView()->isColumnHidden(6));
    // Row 2 is "Episode", the only track with a "Series" value; column 6 shows it.
    EXPECT_EQ(dialog.tableView()->model()->index(2, 6).data().toString(), QStringLiteral("Show"));
    dialog.setLyricsMode(true);
    // Lyrics mode decides the source id even though video mode is still on, and it offers no
    // artwork.
    EXPECT_EQ(dialog.importSourceID(), QStringLiteral("data lyrics"));
    EXPECT_FALSE(dialog.getArtWorks().has_value());
}

// The same track sits in several playlists, so its name alone does not tell where a row came from.
// Each check therefore looks at title and playlist together.
TEST_F(MusicLibraryTest, ImportedTracksCarryTheNameOfTheirOwnPlaylist)
{
    CCDiTunesImportDialog dialog;
    dialog.loadLibraryFile(put(QStringLiteral("lib.xml"), fixtureLibrary()));
    // Each imported record as "title@playlist".
    auto imported = [&] {
        // An empty optional counts as no records, so the helper can be called with nothing
        // selected.
        QStringList list;
        for (const QVariant &record : dialog.getData().value_or(QVariantList()))
            list << record.toMap().value(QStringLiteral("Name")).toString() + QLatin1Char('@')
                        + record.toMap().value(QStringLiteral("PlayList Name")).toString();
        return list;
    };
    // "Beat It" is in the library, in the folder "F" and in "B" inside it.
    ASSERT_TRUE(dialog.selectPlaylist(QStringLiteral("Library")));
    EXPECT_EQ(imported().first(), QStringLiteral("Beat It@Library"));
    ASSERT_TRUE(dialog.selectPlaylist(QStringLiteral("B")));
    EXPECT_EQ(imported(), (QStringList{"Beat It@B", "Help@B", "Creep@B"}));
    // Two playlists at once: each row with its own playlist's name.
    ASSERT_TRUE(dialog.selectPlaylist(QStringLiteral("F")));
    // "B" is a child of "F", and without MatchRecursive only the top level would be searched.
    QTreeWidgetItem *b = dialog.outlineView()->findItems(QStringLiteral("B"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(b, nullptr);
    b->setSelected(true);
    // Both playlists hold the same three tracks, so only the names show that the rows come from
    // "F" first and then from "B".
    EXPECT_EQ(imported(), (QStringList{"Beat It@F", "Help@F", "Creep@F", "Beat It@B", "Help@B", "Creep@B"}));

    // A row moved inside "F" keeps its name, and "B", which holds the same tracks, keeps its order.
    ASSERT_TRUE(dialog.selectPlaylist(QStringLiteral("F")));
    CCDTrackTableModel *model = dialog.tableModel();
    ASSERT_TRUE(model->isReorderable());
    std::unique_ptr<QMimeData> drag(model->mimeData({model->index(2, 0)}));
    // Moves "Creep" from the last row to the first within "F".
    model->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex());
    EXPECT_EQ(imported(), (QStringList{"Creep@F", "Beat It@F", "Help@F"}));
    dialog.tableView()->selectRow(0);
    // With a row selected, only that row is imported. The selection is cleared next, so that the
    // whole shown list counts again.
    EXPECT_EQ(imported(), QStringList{"Creep@F"});
    dialog.tableView()->clearSelection();
    ASSERT_TRUE(dialog.selectPlaylist(QStringLiteral("B")));
    // The move changed the order kept for "F" alone, although both playlists share the records of
    // their tracks.
    EXPECT_EQ(imported(), (QStringList{"Beat It@B", "Help@B", "Creep@B"}));

    // The music video in video mode: the name of the video playlist it is taken from.
    dialog.setShowVideoOnly(true);
    ASSERT_TRUE(dialog.selectPlaylist(QStringLiteral("Movies")));
    // "Library" has the same three videos in the same order; only the playlist name proves that
    // "Movies" was used.
    EXPECT_EQ(imported(), (QStringList{"Clip@Movies", "Movie@Movies", "Episode@Movies"}));
}

TEST_F(MusicLibraryTest, OutlineShowsEachPlaylistWithTheIconOfItsKind)
{
    // By the first key present.
    const QList<std::pair<QStringList, QString>> kinds{
        {{"Master", "Folder"}, "libraryTunes"}, {{"Folder", "Smart Criteria"}, "folder"},
        {{"Podcasts"}, "podcasts"},             {{"Party Shuffle", "Videos"}, "party"},
        {{"Videos"}, "videos"},                 {{"TV Shows"}, "videos"},
        {{"Music", "Smart Criteria"}, "music"}, {{"Movies"}, "movies"},
        {{"Genius Track ID"}, "genius"},        {{"Smart Criteria"}, "smart"},
        {{"Name"}, "playlist"},
    };
    QSet<qint64> images;
    for (const auto &[keys, name] : kinds) {
        // The values do not matter here, only which keys are present. With two keys the order of
        // checking decides: "Master" wins over "Folder", and "Folder" over "Smart Criteria".
        QVariantMap playlist;
        for (const QString &key : keys)
            playlist.insert(key, true);
        EXPECT_EQ(CCDPlaylistIcons::iconName(playlist), name) << keys.join(QLatin1Char(',')).toStdString();
        const QIcon icon = CCDPlaylistIcons::icon(name);
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << name.toStdString();
        // The cache key identifies the picture, so the set counts different pictures.
        images.insert(icon.cacheKey());
    }
    // There are 11 cases but 10 pictures, since "Videos" and "TV Shows" share one. That also
    // requires icon() to return the same icon when asked twice for a name; a new one each time
    // would give 11.
    EXPECT_EQ(images.size(), 10) << "every kind its own picture";

    CCDiTunesImportDialog dialog;
    dialog.loadLibraryFile(put(QStringLiteral("lib.xml"), fixtureLibrary()));
    QHash<QString, QString> shown;
    for (QTreeWidgetItemIterator it(dialog.outlineView()); *it; ++it) {
        // Each outline item keeps its playlist's index in playList() under UserRole + 1. The text
        // would not do, as names may repeat.
        const QString name = CCDPlaylistIcons::iconName(dialog.playList().at((*it)->data(0, Qt::UserRole + 1).toInt()));
        EXPECT_EQ((*it)->icon(0).cacheKey(), CCDPlaylistIcons::icon(name).cacheKey()) << (*it)->text(0).toStdString();
        shown.insert((*it)->text(0), name);
    }
    // "a" is missing because it has no item in the outline.
    EXPECT_EQ(shown, (QHash<QString, QString>{{"Library", "libraryTunes"}, {"Movies", "videos"}, {"F", "folder"},
                                              {"S", "smart"}, {"B", "playlist"}}));
}

// The limit applies to what is imported, not to what is shown.
TEST_F(MusicLibraryTest, TwelveThousandRowsGiveTenThousandRecordsAndTheDialogSaysSo)
{
    QList<Track> tracks;
    QList<int> ids;
    for (int i = 1; i <= 12000; ++i) {
        tracks << Track{i, QStringLiteral("T%1").arg(i), QStringLiteral("A"), 1000, QString()};
        ids << i;
    }
    CCDiTunesImportDialog dialog;
    dialog.loadLibraryFile(put(QStringLiteral("big.xml"), musiclibrary::library(tracks, {{QStringLiteral("Library"), QStringLiteral("Master"), QStringLiteral("M"), QString(), ids}})));
    // All 12000 rows are listed and can be selected; only getData() cuts them down.
    ASSERT_EQ(dialog.shownList().size(), 12000);
    dialog.tableView()->selectAll();
    const QVariantList records = *dialog.getData();
    ASSERT_EQ(records.size(), CCDTrackListDialog::kMaxRecords);
    // 10000 tracks of one second are 10000 seconds, 2:46:40. All 12000 would be 3:20:00, so the
    // total covers only the records handed over.
    EXPECT_EQ(records.first().toMap().value(QStringLiteral("Total Duration")).toString(), QStringLiteral("2:46:40"));
    // isHidden() is asked because the dialog's window was never shown: isVisible() would be false
    // whatever the label's own state.
    EXPECT_FALSE(dialog.noteLabel()->isHidden());
    EXPECT_TRUE(dialog.noteLabel()->text().contains(QStringLiteral("2000 are left out"))) << dialog.noteLabel()->text().toStdString();
}

// A file that does not exist must leave a usable dialog: no playlists, nothing to import, and a
// text that points to the Preferences.
TEST_F(MusicLibraryTest, NoLibraryLeavesTheDialogEmpty)
{
    CCDiTunesImportDialog dialog;
    dialog.loadLibraryFile(dir.filePath(QStringLiteral("none.xml")));
    EXPECT_FALSE(dialog.isImported());
    EXPECT_EQ(dialog.outlineView()->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.importButton()->isEnabled());
    EXPECT_FALSE(dialog.getData().has_value());
    EXPECT_TRUE(dialog.selectLabel()->text().contains(QStringLiteral("Preferences")));
}

// Covers two special kinds of library track: a music video, which is audio and video at once, and
// an album bundle, whose "file" is a folder.
TEST_F(MusicLibraryTest, ArtworkOfLibraryTracks)
{
    using namespace audiofixture;
    const QString clip = put(QStringLiteral("clip.mp3"), id3v2(3, {{"TIT2", latin1Text("Clip")}, {"APIC", apicBody(picture())}}) + mpegFrames(2));
    const QVariantMap musicVideo{{QStringLiteral("Name"), QStringLiteral("Clip")},
                                 {QStringLiteral("Location"), QUrl::fromLocalFile(clip).toString()},
                                 {QStringLiteral("Artwork Count"), 1},
                                 {QStringLiteral("Has Video"), true},
                                 {QStringLiteral("Music Video"), true}};
    // In audio mode the music video gives two entries: the picture from its tag, named by title,
    // place 3 and picture 0 ("Clip30"), and one for the movie. The second has no image and carries
    // the file's path in its name instead, so users of the list must not expect an image in every
    // entry.
    QList<QVariantMap> audio = CCDArtworkGatherer::artworkOfTrack(musicVideo, 3, CCDArtworkGatherer::Mode::LibraryAudio, nullptr);
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(audio.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("Clip30"));
    EXPECT_EQ(audio.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("QT_MOVIE_FILE") + clip);
    EXPECT_FALSE(audio.at(1).contains(QStringLiteral("image")));
    const QList<QVariantMap> video = CCDArtworkGatherer::artworkOfTrack(musicVideo, 3, CCDArtworkGatherer::Mode::LibraryVideo, nullptr);
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video.at(0).value(QStringLiteral("hint")).toString(), QStringLiteral("Clip"));

    // An LP bundle: its artwork file, then the pictures of its "images" folder.
    QDir().mkpath(dir.filePath(QStringLiteral("Album.itlp/images")));
    // This file has no ending, so its name does not tell that it is a PNG.
    put(QStringLiteral("Album.itlp/iTunesArtwork"), picture(4, 4, "PNG"));
    put(QStringLiteral("Album.itlp/images/cover.jpg"), picture());
    put(QStringLiteral("Album.itlp/images/notes.txt"), "text");
    const QVariantMap lp{{QStringLiteral("Name"), QStringLiteral("LP")}, {QStringLiteral("Kind"), QStringLiteral("iTunes LP")},
                         {QStringLiteral("Location"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("Album.itlp"))).toString()}};
    const QList<QVariantMap> bundle = CCDArtworkGatherer::artworkOfTrack(lp, 0, CCDArtworkGatherer::Mode::LibraryAudio, nullptr);
    // The artwork file and cover.jpg; notes.txt is left out because it is no picture.
    ASSERT_EQ(bundle.size(), 2);
    EXPECT_EQ(bundle.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("iTunesArtwork"));
    // Bundle pictures are named after their files, without the ending, and not after the track's
    // title "LP".
    EXPECT_EQ(bundle.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("cover"));
}

} // namespace
