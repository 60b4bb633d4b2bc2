// The audio folder scan, the audio-files dialog and the artwork of its tracks.
#include "import/music/CCDArtworkGatherer.h"
#include "import/music/CCDMusicFolderItem.h"
#include "import/music/CCDmp3FilesImportDialog.h"

#include "AudioFixtures.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace audiofixture;

// Builds an ID3v2.3 tag followed by four MPEG frames. Each picture gets another size (3 by 2, then
// 4 by 2), so two pictures of one track are not the same bytes.
QByteArray tagged(const QByteArray &title, const QByteArray &artist, int pictures = 0, const QByteArray &year = "2001")
{
    Frames frames{{"TIT2", latin1Text(title)}, {"TPE1", latin1Text(artist)}, {"TYER", latin1Text(year)}};
    for (int i = 0; i < pictures; ++i)
        frames << std::pair<QByteArray, QByteArray>("APIC", apicBody(picture(3 + i, 2)));
    return id3v2(3, frames) + mpegFrames(4);
}

// A record without the key adds an empty string instead of being skipped, so a missing value shows
// up in the comparison and the list keeps one entry per record.
QStringList names(const QList<QVariantMap> &records, const char *key = "Name")
{
    QStringList list;
    for (const QVariantMap &record : records)
        list << record.value(QString::fromLatin1(key)).toString();
    return list;
}

class MusicFilesTest : public ::testing::Test
{
protected:
    // The dialog stores its last folder and its geometry in the settings, so each test has to
    // start from none.
    void SetUp() override { QSettings().clear(); }
    // Creates the parent folders first, so a test can lay out a tree by naming its files alone.
    // Returns the full path.
    QString put(const QString &relative, const QByteArray &bytes)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(write(path, bytes));
        return path;
    }
    QTemporaryDir dir;
};

// Builds a small tree with a file for each case: tagged, untagged, not audio, empty title, and two
// links that lead back into the tree.
TEST_F(MusicFilesTest, ScanIsDepthFirstReadsTagsAndEndsLinkLoops)
{
    // The upper-case ending is deliberate: file name endings are compared without regard to case.
    put(QStringLiteral("top/a.MP3"), tagged("Alpha", "Band"));
    // The length 16 is given because the header contains zero bytes; read as a C string it would
    // end after the fifth byte. The file has an audio name but gives no record.
    put(QStringLiteral("top/b.wav"), QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(40, 0));
    put(QStringLiteral("top/c.txt"), "text, not audio");
    put(QStringLiteral("top/d.mp3"), mpegFrames(3)); // no tags: no record
    // With an empty title the record is named after the file without its ending, hence "x" in the
    // list below.
    put(QStringLiteral("top/b sub/x.mp3"), tagged("", "Nameless"));
    put(QStringLiteral("top/e.flac"), flac({"TITLE=Echo"}, QByteArray(), 30));
    // The first link leads from "b sub" back to its own parent, the second gives "b sub" another
    // name beside it. A scan that followed paths without knowing the real folders would never
    // leave the first and would list x.mp3 again through the second.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("top")), dir.filePath(QStringLiteral("top/b sub/loop"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("top/b sub")), dir.filePath(QStringLiteral("top/z again"))));

    int steps = 0;
    CCDMusicScanContext context;
    context.advance = [&] { ++steps; };
    const CCDMusicFolderItem root(QStringLiteral("top"), dir.filePath(QStringLiteral("top")), context);
    // A reference, not a copy: further down its address is compared with the list of a child,
    // which proves that the whole tree shares one list.
    const QList<QVariantMap> &files = root.getSharedMusicFolderFiles();
    // a.MP3, then the sub-folder's file (listed between "a" and "c"), then e.flac.
    EXPECT_EQ(names(files), (QStringList{QStringLiteral("Alpha"), QStringLiteral("x"), QStringLiteral("Echo")}));
    // The ids count records, not files: b.wav, c.txt and d.mp3 leave no gaps.
    EXPECT_EQ(names(files, "Track ID"), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(names(files, "File Name"), (QStringList{QStringLiteral("a.MP3"), QStringLiteral("x.mp3"), QStringLiteral("e.flac")}));
    EXPECT_EQ(files.at(2).value(QStringLiteral("Total Time")).toString(), QStringLiteral("0:30"));
    ASSERT_EQ(root.childCount(), 1) << "the link to a folder already scanned is not a second folder";
    EXPECT_EQ(root.childAtIndex(0)->name(), QStringLiteral("b sub"));
    EXPECT_EQ(root.childAtIndex(0)->childCount(), 0) << "the loop back to the top ends";
    EXPECT_EQ(&root.childAtIndex(0)->getSharedMusicFolderFiles(), &files);
    // The counting pass counts what the scan visits.
    EXPECT_EQ(quint64(steps), CCDMusicFolderItem::countEntries(dir.filePath(QStringLiteral("top"))));
    EXPECT_TRUE(CCDMusicFolderItem::isAudioFileName(QStringLiteral("x.OPUS")));
    EXPECT_FALSE(CCDMusicFolderItem::isAudioFileName(QStringLiteral("x.txt")));

    // Cancelled after the second entry: what was found stays, the rest is not visited.
    int tests = 0;
    CCDMusicScanContext stop;
    // The first call gives false and lets a.MP3 in; from the second call on the answer is true and
    // the scan stops.
    stop.cancelled = [&] { return ++tests >= 2; };
    const CCDMusicFolderItem partial(QStringLiteral("top"), dir.filePath(QStringLiteral("top")), stop);
    EXPECT_TRUE(partial.wasCancelled());
    EXPECT_EQ(names(partial.getSharedMusicFolderFiles()), QStringList{QStringLiteral("Alpha")});
}

// Walks through the dialog in the order a user would: scan, sort, filter, choose folders, import.
// The sort order set in one step still applies in the next, so the steps cannot be swapped freely.
TEST_F(MusicFilesTest, DialogShowsSortsFiltersAndHandsOverTracks)
{
    put(QStringLiteral("m/Rock/r1.mp3"), tagged("Beat It", "Zed", 0, "1982"));
    put(QStringLiteral("m/Rock/r2.flac"), flac({"TITLE=Second", "ARTIST=Alpha", "DATE=1999"}, QByteArray(), 60));
    put(QStringLiteral("m/Rock/inner/r3.flac"), flac({"TITLE=Third", "ARTIST=The Beatles", "DATE=1965"}, QByteArray(), 90));
    put(QStringLiteral("m/Rock and Roll/rr.flac"), flac({"TITLE=Roll", "ARTIST=Mid", "DATE=2010"}, QByteArray(), 30));
    CCDmp3FilesImportDialog dialog;
    // The spies are connected before the scan because folderLoaded is sent before scanFolder()
    // returns.
    QSignalSpy loaded(&dialog, &CCDmp3FilesImportDialog::folderLoaded);
    QSignalSpy ended(&dialog, &CCDImportDialogController::sheetDidEnd);
    dialog.scanFolder(dir.filePath(QStringLiteral("m")));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(QSettings().value(QStringLiteral("mp3FilesCustomFolder")).toString(), dir.filePath(QStringLiteral("m")));
    QTreeWidget *outline = dialog.outlineView();
    ASSERT_EQ(outline->topLevelItemCount(), 1);
    EXPECT_TRUE(outline->topLevelItem(0)->isSelected());
    // Sorted by artist from the start, ascending.
    EXPECT_EQ(dialog.sortKey(), QStringLiteral("Artist"));
    // Artists sort by their full text: "The Beatles" stands between "Mid" and "Zed", its article
    // not skipped.
    EXPECT_EQ(names(dialog.shownList(), "Artist"),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Mid"), QStringLiteral("The Beatles"), QStringLiteral("Zed")}));
    QTableView *table = dialog.tableView();
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    EXPECT_TRUE(dialog.importButton()->isEnabled());

    // The second click on a column turns it over; "year" and "File Name" share one direction.
    dialog.clickColumn(QStringLiteral("artist"));
    // The list was already sorted by artist, so this first click counts as the second one and
    // reverses it.
    EXPECT_EQ(names(dialog.shownList(), "Artist").first(), QStringLiteral("Zed"));
    dialog.clickColumn(QStringLiteral("year"));
    EXPECT_EQ(names(dialog.shownList(), "Year").first(), QStringLiteral("1965")) << "a new column starts as it was left";
    dialog.clickColumn(QStringLiteral("File Name"));
    // The click on "year" has already used the shared direction, so this one turns it over: r1,
    // r2, r3, rr read backwards starts with rr.flac.
    EXPECT_EQ(names(dialog.shownList(), "File Name").first(), QStringLiteral("rr.flac")) << "counts as a second click";

    // The filter looks at title, time, artist, album, composer and year.
    QTest::keyClicks(dialog.searchField(), QStringLiteral("beat"));
    // "beat" is found in the artist "The Beatles" and in the title "Beat It", whatever the case.
    // The order is still by file name descending, so r3 comes before r1.
    EXPECT_EQ(names(dialog.shownList()), (QStringList{QStringLiteral("Third"), QStringLiteral("Beat It")}));
    dialog.setFilter(QStringLiteral("1:3"));
    // Times are matched as shown text: 90 seconds is "1:30", while 60 and 30 seconds are "1:00"
    // and "0:30".
    EXPECT_EQ(names(dialog.shownList()), QStringList{QStringLiteral("Third")});
    dialog.setFilter(QStringLiteral("nothing like it"));
    EXPECT_FALSE(dialog.importButton()->isEnabled());
    dialog.setFilter(QString());

    // "Rock" holds its own files and those below it, never those of "Rock and Roll"; a folder
    // and one inside it show each file once.
    QTreeWidgetItem *rock = nullptr;
    for (int i = 0; i < outline->topLevelItem(0)->childCount(); ++i)
        if (outline->topLevelItem(0)->child(i)->text(0) == QLatin1String("Rock"))
            rock = outline->topLevelItem(0)->child(i);
    ASSERT_NE(rock, nullptr);
    outline->setCurrentItem(rock, 0, QItemSelectionModel::ClearAndSelect);
    // r1, r2 and inner/r3. Comparing bare path beginnings would also let in "Rock and
    // Roll/rr.flac" and give 4.
    EXPECT_EQ(dialog.shownList().size(), 3);
    // Now "Rock" and "inner" are both selected, and r3.flac belongs to both. Adding up the folders
    // would give 4 rows; the file is shown once.
    rock->child(0)->setSelected(true);
    EXPECT_EQ(dialog.shownList().size(), 3);

    // Three selected files of 60, 90 and 30 seconds (and one without a time): "3:00" each.
    outline->setCurrentItem(outline->topLevelItem(0), 0, QItemSelectionModel::ClearAndSelect);
    table->selectAll();
    QTest::mouseClick(dialog.importButton(), Qt::LeftButton);
    ASSERT_EQ(ended.size(), 1);
    // The signal's first argument is 1 after an import and 0 when the dialog is cancelled or
    // closed.
    EXPECT_EQ(ended.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(dialog.isLaunched());
    const QVariantList records = *dialog.getData();
    ASSERT_EQ(records.size(), 4);
    for (const QVariant &record : records)
        EXPECT_EQ(record.toMap().value(QStringLiteral("Total Duration")).toString(), QStringLiteral("3:00"));
    // Nothing selected in the table: the shown list; nothing selected anywhere: nothing.
    table->clearSelection();
    EXPECT_EQ(dialog.getData()->size(), 4);
    outline->clearSelection();
    // With no folder selected the result is an empty optional, which a caller has to tell apart
    // from a list before dereferencing it.
    EXPECT_FALSE(dialog.getData().has_value());
}

// The first half covers window geometry in the settings, the second half moving rows by drag and
// drop.
TEST_F(MusicFilesTest, GeometryIsKeptAndRowsMoveOnlyInsideTheTable)
{
    QSettings().setValue(QStringLiteral("FTmp3FilesDialogPosition"),
                         QVariantMap{{QStringLiteral("split_left_part"), 60.0}, {QStringLiteral("split_right_part"), 500.0},
                                     {QStringLiteral("width_window"), 700.0}, {QStringLiteral("height_window"), 380.0}});
    for (int i = 0; i < 4; ++i)
        put(QStringLiteral("f/%1.flac").arg(i), flac({"TITLE=T" + QByteArray::number(i), "ARTIST=A"}, QByteArray(), 10));
    CCDmp3FilesImportDialog dialog;
    QDialog *window = dialog.window();
    EXPECT_EQ(window->size(), QSize(700, 380));
    // The splitter's sizes are read only after show(), once the window has been laid out. The
    // saved 60 for the left part then comes out as 100.
    window->show();
    EXPECT_EQ(dialog.splitView()->sizes().value(0), 100);
    window->resize(640, 400);
    QSignalSpy ended(&dialog, &CCDImportDialogController::sheetDidEnd);
    window->reject(); // the close box keeps the old geometry
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTmp3FilesDialogPosition")).toMap().value(QStringLiteral("width_window")).toInt(), 700);
    // Unlike the close box, the Cancel button writes the geometry, so the width goes from 700 to
    // 640.
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTmp3FilesDialogPosition")).toMap().value(QStringLiteral("width_window")).toInt(), 640);

    dialog.scanFolder(dir.filePath(QStringLiteral("f")));
    CCDTrackTableModel *model = dialog.tableModel();
    // While a column decides the order, a moved row would have no place of its own. Clicking
    // "number" returns to the list's own order and allows moves again.
    EXPECT_FALSE(model->isReorderable()) << "sorted by artist";
    dialog.clickColumn(QStringLiteral("number"));
    ASSERT_TRUE(model->isReorderable());
    EXPECT_EQ(names(dialog.shownList()), (QStringList{"T0", "T1", "T2", "T3"}));
    // Rows 3 and 4 dragged between rows 1 and 2.
    std::unique_ptr<QMimeData> drag(model->mimeData({model->index(2, 0), model->index(3, 0)}));
    ASSERT_NE(drag, nullptr);
    EXPECT_FALSE(model->canDropMimeData(drag.get(), Qt::MoveAction, -1, -1, model->index(1, 0))) << "not onto a row";
    // Row 1 is counted before the dragged rows are taken out: T2 and T3 go in front of T1, and T0
    // stays first.
    model->dropMimeData(drag.get(), Qt::MoveAction, 1, 0, QModelIndex());
    EXPECT_EQ(names(dialog.shownList()), (QStringList{"T0", "T2", "T3", "T1"}));
    // A songs list from elsewhere is refused.
    QMimeData foreign;
    // The data has the right MIME type, so the refusal has to come from its content.
    foreign.setData(CCDTrackTableModel::kSongsListType, "1234:5\n0,");
    EXPECT_FALSE(model->canDropMimeData(&foreign, Qt::MoveAction, 0, 0, QModelIndex()));
    // Two folders selected: no moves.
    dialog.outlineView()->topLevelItem(0)->setSelected(true);
    dialog.outlineView()->selectAll();
    EXPECT_EQ(dialog.outlineView()->selectedItems().size(), 1) << "one folder only here";
}

// Picture names have to stay distinct even when titles are equal, and a cover shared by several
// tracks may be handed over only once.
TEST_F(MusicFilesTest, ArtworkNamesByPlaceAndCoversBesideTracks)
{
    for (int i = 0; i < 8; ++i) {
        // Files 4 and 7 share the title "Song" and carry two pictures each; the others have none.
        // The artists A0 to A7 keep the rows in file order, so row 4 is 4.mp3.
        const bool song = i == 4 || i == 7;
        put(QStringLiteral("art/%1.mp3").arg(i), tagged(song ? "Song" : "Other", "A" + QByteArray::number(i), song ? 2 : 0));
    }
    CCDmp3FilesImportDialog dialog;
    dialog.scanFolder(dir.filePath(QStringLiteral("art")));
    ASSERT_EQ(dialog.shownList().size(), 8);
    QTableView *table = dialog.tableView();
    table->selectRow(4);
    // Select without Clear adds row 7; another selectRow() could replace row 4.
    table->selectionModel()->select(table->model()->index(7, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QList<QVariantMap> art = *dialog.getArtWorks();
    QStringList artNames;
    for (const QVariantMap &entry : art) {
        artNames << entry.value(QStringLiteral("name")).toString();
        EXPECT_EQ(entry.value(QStringLiteral("hint")).toString(), QStringLiteral("Song"));
        EXPECT_FALSE(entry.value(QStringLiteral("image")).value<QImage>().isNull());
    }
    // A name is the title, the row from 0 and the picture's number: row 4, picture 1 gives
    // "Song41". With the title alone, the pictures of both tracks would clash. "hint" keeps the
    // plain title.
    EXPECT_EQ(artNames, (QStringList{"Song40", "Song41", "Song70", "Song71"}));
    // No table selection, the folder selected: the same names (places in the shown list).
    table->clearSelection();
    // All eight tracks now count, but only rows 4 and 7 have pictures, so there are still four.
    EXPECT_EQ(dialog.getArtWorks()->size(), 4);
    dialog.outlineView()->clearSelection();
    EXPECT_FALSE(dialog.getArtWorks().has_value());

    // Tracks without pictures take the folder's cover file, once.
    put(QStringLiteral("covered/1.mp3"), tagged("One", "X"));
    put(QStringLiteral("covered/2.mp3"), tagged("Two", "X"));
    put(QStringLiteral("covered/Cover.JPG"), picture(6, 6));
    QStringList covers;
    const QVariantMap one{{QStringLiteral("Name"), QStringLiteral("One")}, {QStringLiteral("Path"), dir.filePath(QStringLiteral("covered/1.mp3"))}};
    const QVariantMap two{{QStringLiteral("Name"), QStringLiteral("Two")}, {QStringLiteral("Path"), dir.filePath(QStringLiteral("covered/2.mp3"))}};
    // `covers` is filled by the gatherer and has to be the same list for all tracks of one run.
    // The first call takes Cover.JPG; the second finds it used and returns nothing. A new list for
    // each call would give the cover once per track.
    const QList<QVariantMap> first = CCDArtworkGatherer::artworkOfTrack(one, 0, CCDArtworkGatherer::Mode::AudioFiles, &covers);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("One"));
    EXPECT_TRUE(CCDArtworkGatherer::artworkOfTrack(two, 1, CCDArtworkGatherer::Mode::AudioFiles, &covers).isEmpty());
    // A relative path is never looked at.
    const QVariantMap relative{{QStringLiteral("Name"), QStringLiteral("R")}, {QStringLiteral("Path"), QStringLiteral("covered/1.mp3")}};
    EXPECT_TRUE(CCDArtworkGatherer::artworkOfTrack(relative, 0, CCDArtworkGatherer::Mode::AudioFiles, nullptr).isEmpty());
}

} // namespace
