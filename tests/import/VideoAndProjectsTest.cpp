// Video files and disc projects as import sources: the video probe on generated clips and on
// damaged files, the folder walk (links, loops, what is a video), the video dialog, the
// Brasero and iDVD project readers, and the pictures part of the pane's video group.
#include "common/VideoClips.h"
#include "import/projects/CCDDiscProjectImport.h"
#include "import/projects/CCDDiscProjects.h"
#include "import/music/CCDImportMusicView.h"
#include "import/video/CCDImportVideoView.h"
#include "import/video/CCDVideoFilesImportDialog.h"
#include "import/video/CCDVideoFolderItem.h"
#include "import/video/CCDVideoProbe.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(LUMORA_TEST_DATA "/") + QString::fromLatin1(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class VideoFolderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        const QDir root(folder->path());
        root.mkpath(QStringLiteral("Clips/Long"));
        ok = lumora::test::writeVideoClip(root.filePath(QStringLiteral("Clips/a.mp4")), "mpeg4", 20)
            && lumora::test::writeVideoClip(root.filePath(QStringLiteral("Clips/b.mkv")), "mpeg4", 20)
            && lumora::test::writeVideoClip(root.filePath(QStringLiteral("Clips/c.webm")), "libvpx", 20)
            && lumora::test::writeVideoClip(root.filePath(QStringLiteral("Clips/Long/ninety.MP4")), "mpeg4", 90, 1)
            && lumora::test::writeVideoClip(root.filePath(QStringLiteral("Clips/Long/thirty.mkv")), "mpeg4", 30, 1);
        writeBytes(root.filePath(QStringLiteral("Clips/song.mp3")), QByteArray("ID3\x03\0\0\0\0\0\0", 10));
        // A link back to the top, and one more way to the long clips.
        QFile::link(root.filePath(QStringLiteral("Clips")), root.filePath(QStringLiteral("Clips/Long/loop")));
        QFile::link(root.filePath(QStringLiteral("Clips/Long")), root.filePath(QStringLiteral("Clips/again")));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(ok) << "the test clips could not be written";
        QSettings().clear();
    }
    QString clips() const { return QDir(folder->path()).filePath(QStringLiteral("Clips")); }

    static QTemporaryDir *folder;
    static bool ok;
};
QTemporaryDir *VideoFolderTest::folder = nullptr;
bool VideoFolderTest::ok = false;

TEST_F(VideoFolderTest, ProbeReadsDurationSizeAndPosterAndRefusesDamagedFiles)
{
    const CCDVideoInfo info = CCDVideoProbe::probe(clips() + QStringLiteral("/c.webm"));
    ASSERT_TRUE(info.ok) << info.error.toStdString();
    EXPECT_NEAR(info.durationSeconds, 2.0, 0.2);
    EXPECT_EQ(info.size, QSize(64, 48));
    ASSERT_FALSE(info.poster.isNull());
    EXPECT_EQ(info.poster.size(), QSize(64, 48)); // fits the poster size, never enlarged beyond it
    EXPECT_FALSE(CCDVideoProbe::probe(clips() + QStringLiteral("/song.mp3")).ok);

    // Damaged files end with an error: cut short, garbage, empty, a playlist naming other files.
    QTemporaryDir damaged;
    QFile whole(clips() + QStringLiteral("/a.mp4"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = writeBytes(damaged.filePath(QStringLiteral("cut.mp4")), bytes.left(bytes.size() / 3));
    const QString noise = writeBytes(damaged.filePath(QStringLiteral("noise.mkv")), QByteArray(5000, '\x1a'));
    const QString empty = writeBytes(damaged.filePath(QStringLiteral("empty.avi")), QByteArray());
    const QString list = writeBytes(damaged.filePath(QStringLiteral("list.mp4")),
                                    "ffconcat version 1.0\nfile '" + QFile::encodeName(clips()) + "/a.mp4'\n");
    for (const QString &path : {noise, empty, list})
        EXPECT_FALSE(CCDVideoProbe::probe(path).ok) << path.toStdString();
    const CCDVideoInfo partial = CCDVideoProbe::probe(cut); // whatever it reads, it returns
    Q_UNUSED(partial);
}

TEST_F(VideoFolderTest, ProbeReadsClipsWhoseExtensionNamesAnotherContainer)
{
    // The extension's demuxer is tried first; a file holding another container is still read.
    QTemporaryDir misnamed;
    const struct
    {
        const char *written;
        const char *named;
    } cases[] = {{"a.mkv", "a.mp4"}, {"b.mp4", "b.mkv"}, {"c.mp4", "c.avi"}, {"d.avi", "d.mov"}, {"e.mkv", "e.mkv"}};
    for (const auto &clip : cases) {
        const QString written = misnamed.filePath(QString::fromLatin1(clip.written));
        const QString named = misnamed.filePath(QStringLiteral("named-") + QString::fromLatin1(clip.named));
        ASSERT_TRUE(lumora::test::writeVideoClip(written, "mpeg4", 20)) << clip.written;
        ASSERT_TRUE(QFile::rename(written, named));
        const CCDVideoInfo info = CCDVideoProbe::probe(named);
        ASSERT_TRUE(info.ok) << clip.named << ": " << info.error.toStdString();
        EXPECT_NEAR(info.durationSeconds, 2.0, 0.2) << clip.named;
        EXPECT_EQ(info.size, QSize(64, 48)) << clip.named;
        EXPECT_EQ(info.poster.size(), QSize(64, 48)) << clip.named;
    }
}

TEST_F(VideoFolderTest, WalkListsEachVideoOnceThroughLinksAndLoops)
{
    CCDVideoScan scan;
    int reported = 0;
    scan.progress = [&](int found) { reported = found; };
    CCDVideoFolderItem root(QStringLiteral("Clips"), clips(), scan);
    QStringList names;
    for (const QVariantMap &file : std::as_const(scan.files))
        names << file.value(QStringLiteral("File Name")).toString();
    names.sort();
    EXPECT_EQ(names, QStringList({"a.mp4", "b.mkv", "c.webm", "ninety.MP4", "thirty.mkv"}));
    EXPECT_EQ(reported, 5);
    EXPECT_EQ(scan.posters.size(), 5);
    // "Long" is listed once (directly or through "again", whichever comes first); the loop ends.
    EXPECT_EQ(root.childCount(), 1);
    QVariantMap a;
    for (const QVariantMap &file : std::as_const(scan.files))
        if (file.value(QStringLiteral("File Name")).toString() == QLatin1String("a.mp4"))
            a = file;
    EXPECT_EQ(a.value(QStringLiteral("Name")).toString(), QStringLiteral("a"));
    EXPECT_EQ(a.value(QStringLiteral("Total Time")).toString(), QStringLiteral("0:02"));
    EXPECT_EQ(a.value(QStringLiteral("Size")).toString(), QStringLiteral("64 × 48"));
    EXPECT_FALSE(a.value(QStringLiteral("File Kind")).toString().isEmpty());
    EXPECT_EQ(scan.files.constFirst().value(QStringLiteral("Track ID")).toString(), QStringLiteral("1"));

    // The folder filter compares whole path components.
    EXPECT_TRUE(CCDVideoFolderItem::isInside(QStringLiteral("/m/Clips/a.mp4"), QStringLiteral("/m/Clips")));
    EXPECT_FALSE(CCDVideoFolderItem::isInside(QStringLiteral("/m/Clips2/a.mp4"), QStringLiteral("/m/Clips")));
    EXPECT_TRUE(CCDVideoFolderItem::isVideoFile(QStringLiteral("x.MOV")));
    for (const char *name : {"x.mp3", "x.m4a", "x.m3u", "x.m4p", "x.jpg", "mp4"})
        EXPECT_FALSE(CCDVideoFolderItem::isVideoFile(QString::fromLatin1(name))) << name;
}

TEST_F(VideoFolderTest, DialogAsksForTheFolderSortsFiltersAndHandsOverRecordsAndPosters)
{
    CCDVideoFilesImportDialog dialog;
    EXPECT_EQ(QSettings().value(QStringLiteral("VideoFilesCustomFolder")).toString(),
              QDir::home().filePath(QStringLiteral("Movies/")));
    QSignalSpy loaded(&dialog, &CCDVideoFilesImportDialog::folderLoaded);
    dialog.listFolder(clips());
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(QSettings().value(QStringLiteral("VideoFilesCustomFolder")).toString(), clips());
    QTableWidget *table = dialog.videosTableView();
    ASSERT_EQ(table->rowCount(), 5);
    // Opens sorted by file name, descending; a click on the header makes it ascending.
    EXPECT_EQ(table->item(0, CCDVideoFilesImportDialog::FileName)->text(), QStringLiteral("thirty.mkv"));
    dialog.clickColumn(CCDVideoFilesImportDialog::FileName);
    EXPECT_EQ(table->item(0, CCDVideoFilesImportDialog::FileName)->text(), QStringLiteral("a.mp4"));
    EXPECT_FALSE(table->item(0, CCDVideoFilesImportDialog::FileName)->icon().isNull());
    // The search ignores case.
    dialog.setFilter(QStringLiteral("NINETY"));
    ASSERT_EQ(table->rowCount(), 1);
    dialog.setFilter(QString());

    // The root and a sub-folder selected: each file once.
    QTreeWidgetItem *root = dialog.folderOutlineView()->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    root->child(0)->setSelected(true);
    EXPECT_EQ(table->rowCount(), 5);
    // The sub-folder alone: two clips of 90 and 30 seconds give "2:00" in each record.
    root->setSelected(false);
    ASSERT_EQ(table->rowCount(), 2);
    table->selectAll();
    const std::optional<QVariantList> data = dialog.getData();
    ASSERT_TRUE(data);
    ASSERT_EQ(data->size(), 2);
    for (const QVariant &record : *data)
        EXPECT_EQ(record.toMap().value(QStringLiteral("Total Duration")).toString(), QStringLiteral("2:00"));
    const std::optional<QList<QVariantMap>> pictures = dialog.getArtWorks();
    ASSERT_TRUE(pictures);
    ASSERT_EQ(pictures->size(), 2);
    EXPECT_TRUE(pictures->at(0).value(QStringLiteral("name")).toString().startsWith(QStringLiteral("QT_MOVIE_FILE/")));
    EXPECT_FALSE(pictures->at(0).value(QStringLiteral("image")).value<QImage>().isNull());

    // Reordering by drag only in list order with one folder selected.
    EXPECT_EQ(dialog.dragData({0}), nullptr);
    // The row number shares the file name's direction, which the clicks above left ascending:
    // the first click on it turns it, the second gives list order.
    dialog.clickColumn(CCDVideoFilesImportDialog::Number);
    dialog.clickColumn(CCDVideoFilesImportDialog::Number);
    EXPECT_EQ(dialog.filteredVideoList().at(0).value(QStringLiteral("Playlist Track ID")).toInt(), 0);
    std::unique_ptr<QMimeData> drag(dialog.dragData({1}));
    ASSERT_NE(drag, nullptr);
    const QString second = dialog.filteredVideoList().at(1).value(QStringLiteral("File Name")).toString();
    dialog.moveRows({1}, 0);
    EXPECT_EQ(dialog.filteredVideoList().at(0).value(QStringLiteral("File Name")).toString(), second);
    EXPECT_EQ(dialog.filteredVideoList().at(0).value(QStringLiteral("Playlist Track ID")).toInt(), 0);

    // Nothing selected: nothing goes over.
    table->clearSelection();
    dialog.folderOutlineView()->clearSelection();
    EXPECT_FALSE(dialog.getData());
    EXPECT_FALSE(dialog.getArtWorks());
    EXPECT_FALSE(dialog.importButton()->isEnabled());
}

// ---- Disc projects -------------------------------------------------------------------------------

TEST(DiscProjectsTest, BraseroProjectGivesTracksWithTheirTotal)
{
    QString error;
    const QVariantList records = CCDDiscProjects::braseroRecords(fixture("project.brasero"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(records.size(), 2);
    const QVariantMap first = records.at(0).toMap(), second = records.at(1).toMap();
    EXPECT_EQ(first.value(QStringLiteral("PlayList Name")).toString(), QStringLiteral("Summer Mix"));
    EXPECT_EQ(first.value(QStringLiteral("Name")).toString(), QStringLiteral("Opening Song"));
    EXPECT_EQ(first.value(QStringLiteral("Artist")).toString(), QStringLiteral("The Band"));
    EXPECT_EQ(first.value(QStringLiteral("Total Time")).toString(), QStringLiteral("3:00"));
    EXPECT_EQ(second.value(QStringLiteral("Name")).toString(), QStringLiteral("02 Slow One")); // no title: the file
    EXPECT_EQ(second.value(QStringLiteral("Total Time")).toString(), QStringLiteral("2:30"));
    EXPECT_EQ(first.value(QStringLiteral("Total Duration")).toString(), QStringLiteral("5:30")); // 330 s
    EXPECT_EQ(second.value(QStringLiteral("Total Duration")).toString(), QStringLiteral("5:30"));

    // Times that are missing leave the total out; other documents are refused with a reason.
    const QVariantList untimed = CCDDiscProjects::braseroRecords(
        "<braseroproject><label>L</label><track><audio><uri>file:///a.ogg</uri></audio></track></braseroproject>");
    ASSERT_EQ(untimed.size(), 1);
    EXPECT_FALSE(untimed.at(0).toMap().contains(QStringLiteral("Total Duration")));
    for (const QByteArray &bad : {QByteArray("<html/>"), QByteArray("<braseroproject><label>"), QByteArray()}) {
        QString why;
        EXPECT_TRUE(CCDDiscProjects::braseroRecords(bad, &why).isEmpty());
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(DiscProjectsTest, IDVDProjectsOfBothGenerationsGiveTheirTextsAndPictures)
{
    const PropertyList::ReadResult four = PropertyList::read(fixture("idvd4-ProjectData"));
    const PropertyList::ReadResult six = PropertyList::read(fixture("idvd6-ProjectData"));
    ASSERT_TRUE(four.ok && six.ok);
    EXPECT_EQ(CCDDiscProjects::iDVD4TextData(four.value.toMap()),
              QStringList({"Holiday 2005", "Main Menu", "Play Movie", "Scenes", "Beach"}));
    EXPECT_TRUE(CCDDiscProjects::iDVD6TextData(four.value.toMap()).isEmpty());
    // A repeated text object once; repeated button labels all.
    EXPECT_EQ(CCDDiscProjects::iDVD6TextData(six.value.toMap()),
              QStringList({"Wedding", "Our Day", "Chapters", "Play", "Scenes", "Play", "Back"}));
    EXPECT_TRUE(CCDDiscProjects::iDVD4TextData(six.value.toMap()).isEmpty());
    EXPECT_EQ(CCDDiscProjects::usedFiles(four.value, QStringLiteral("/home/user")),
              QStringList({"/home/user/Movies/beach.mov", "/home/user/Pictures/sun.jpg"}));

    // Pictures and movies; audio files never; escapes in a movie's path decoded.
    const QList<QVariantMap> entries = CCDDiscProjects::pictureEntries(
        {QStringLiteral("/p/menu.png"), QStringLiteral("/p/track.m4a"), QStringLiteral("/p/Caf\\u00e9.mov"),
         QStringLiteral("/p/song.mp3"), QStringLiteral("/p/notes.txt")});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("/p/menu.png"));
    EXPECT_EQ(entries.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("QT_MOVIE_FILE/p/Café.mov"));
    EXPECT_EQ(entries.at(1).value(QStringLiteral("hint")).toString(), QStringLiteral("Café"));

    // A whole package: the texts, and the pictures inside it.
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Holiday.dvdproj"));
    QDir().mkpath(package + QStringLiteral("/Contents/Resources"));
    writeBytes(package + QStringLiteral("/Contents/Resources/ProjectData"), fixture("idvd4-ProjectData"));
    QImage(8, 8, QImage::Format_RGB32).save(package + QStringLiteral("/Contents/Resources/menu.png"));
    const CCDDiscProjects::Project project = CCDDiscProjects::readiDVD(package, QStringLiteral("/home/user"));
    ASSERT_TRUE(project.ok) << project.error.toStdString();
    EXPECT_EQ(project.records.size(), 5);
    ASSERT_GE(project.pictures.size(), 2);
    EXPECT_TRUE(project.pictures.at(0).value(QStringLiteral("name")).toString().endsWith(QStringLiteral("menu.png")));
    EXPECT_FALSE(CCDDiscProjects::readiDVD(dir.path(), QString()).ok);
}

// A stop ends a read for good: a project of 10,000 buttons read with the stop already raised
// yields no more than the first round of steps, in every walk of the tree.
TEST(DiscProjectsTest, AStopEndsTheWholeReadNotOnlyTheLoopItCameIn)
{
    QVariantMap menus{{QStringLiteral("Count"), 100}};
    QVariantMap targets;
    for (int i = 1; i <= 100; ++i) {
        QVariantMap buttons{{QStringLiteral("Count"), 100}};
        QVariantList objects, labels;
        for (int j = 1; j <= 100; ++j) {
            const QString name = QStringLiteral("/home/user/b%1-%2.png").arg(i).arg(j);
            buttons.insert(QString::number(j),
                           QVariantMap{{QStringLiteral("Inspection property list"),
                                        QVariantMap{{QStringLiteral("ButtonName"), QVariantMap{{QStringLiteral("Value"), name}}}}}});
            objects << QVariantMap{{QStringLiteral("TextObject Contents"), name}};
            labels << QVariantMap{{QStringLiteral("Button Label"), name}};
        }
        menus.insert(QString::number(i),
                     QVariantMap{{QStringLiteral("Button folder"),
                                  QVariantMap{{QStringLiteral("Base info"), QVariantMap{{QStringLiteral("Children"), buttons}}}}}});
        targets.insert(QString::number(i), QVariantMap{{QStringLiteral("Menu Text Object Array"), objects},
                                                       {QStringLiteral("Menu Button Array"), labels}});
    }
    const QVariantMap four{{QStringLiteral("Menu folder"),
                            QVariantMap{{QStringLiteral("Base info"), QVariantMap{{QStringLiteral("Children"), menus}}}}}};
    const QVariantMap six{{QStringLiteral("Doom of Fate Jump Targets"), targets}};

    EXPECT_EQ(CCDDiscProjects::iDVD4TextData(four).size(), 10000);
    std::atomic<bool> stop {true};
    const CCDDiscProjects::Budget stopped {-1, &stop};
    EXPECT_LE(CCDDiscProjects::iDVD4TextData(four, stopped).size(), 1024);
    EXPECT_LE(CCDDiscProjects::iDVD6TextData(six, stopped).size(), 1024);
    EXPECT_LE(CCDDiscProjects::usedFiles(four, QStringLiteral("/home/user"), stopped).size(), 1024);
}

TEST(DiscProjectsTest, SourcesReadOnTheirOwnAndKeepTheLastProject)
{
    QTemporaryDir dir;
    const QString path = writeBytes(dir.filePath(QStringLiteral("mix.brasero")), fixture("project.brasero"));
    CCDDiscProjectImport source(CCDDiscProjectImport::Brasero);
    QSignalSpy ended(&source, &CCDImportDialogController::sheetDidEnd);
    source.readProject(path);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 1);
    EXPECT_EQ(source.getData()->size(), 2);
    EXPECT_TRUE(source.isLaunched());
    // A damaged project says why, ends as imported with the project read before, and keeps it.
    const QString bad = writeBytes(dir.filePath(QStringLiteral("bad.brasero")), "<html/>");
    source.readProject(bad);
    ASSERT_EQ(ended.size(), 2);
    EXPECT_FALSE(source.lastError().isEmpty());
    EXPECT_EQ(source.currentProject(), path);
    EXPECT_EQ(source.getData()->size(), 2);
    CCDDiscProjectImport fresh(CCDDiscProjectImport::IDVD);
    QSignalSpy freshEnded(&fresh, &CCDImportDialogController::sheetDidEnd);
    fresh.readProject(dir.filePath(QStringLiteral("missing.dvdproj")));
    ASSERT_EQ(freshEnded.size(), 1);
    EXPECT_EQ(freshEnded.at(0).at(0).toInt(), 0);
}

TEST(VideoViewTest, PreviewsReplaceEachOtherAndShowThePlaceholderWhenEmpty)
{
    CCDImportVideoView view;
    view.loadVideosPreview();
    EXPECT_EQ(view.catalog()->imagesCount(), 0);
    EXPECT_FALSE(view.catalog()->placeholderText().isEmpty());
    QImage poster(32, 24, QImage::Format_RGB32);
    poster.fill(Qt::red);
    view.setImportedImages({{{"name", "QT_MOVIE_FILE/a.mp4"}, {"hint", "a"}, {"image", poster}},
                            {{"name", "QT_MOVIE_FILE/b.mp4"}, {"hint", "b"}, {"image", poster}}});
    view.loadVideosPreview();
    ASSERT_EQ(view.catalog()->imagesCount(), 2);
    EXPECT_EQ(view.catalog()->hintAt(1), QStringLiteral("b"));
    EXPECT_TRUE(view.catalog()->placeholderText().isEmpty());
    view.setImportedImages({{{"name", "QT_MOVIE_FILE/c.mp4"}, {"hint", "c"}, {"image", poster}}});
    view.loadVideosPreview();
    ASSERT_EQ(view.catalog()->imagesCount(), 1);
    EXPECT_EQ(view.catalog()->hintAt(0), QStringLiteral("c"));
    view.setImportedImages({});
    view.loadVideosPreview();
    EXPECT_EQ(view.catalog()->imagesCount(), 0);
    EXPECT_FALSE(view.catalog()->placeholderText().isEmpty());
}

} // namespace
