// Video files and disc projects as import sources: the video probe on generated clips and on
// damaged files, the folder walk (links, loops, what is a video), the video dialog, the
// Brasero and iDVD project readers, and the pictures part of the pane's video group.
#include "AudioFixtures.h"
#include "common/VideoClips.h"
#include "import/projects/CCDDiscProjectImport.h"
#include "import/projects/CCDDiscProjects.h"
#include "import/music/CCDImportMusicView.h"
#include "import/video/CCDImportVideoView.h"
#include "import/video/CCDVideoFilesImportDialog.h"
#include "import/video/CCDVideoFolderItem.h"
#include "import/video/CCDVideoDecoder.h"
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
#include <QtEndian>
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

// One Matroska element: its identifier, its size in eight bytes, its data.
QByteArray ebml(quint32 id, const QByteArray &data)
{
    QByteArray element;
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((id >> shift) || !element.isEmpty())
            element += char(id >> shift);
    QByteArray size(8, 0);
    qToBigEndian(quint64(data.size()) | (quint64(1) << 56), size.data());
    return element + size + data;
}
QByteArray ebmlNumber(quint32 id, quint64 value)
{
    QByteArray data(8, 0);
    qToBigEndian(value, data.data());
    return ebml(id, data);
}

// A Matroska file of one Motion JPEG track whose container and pictures say they are `size`:
// two small JPEG pictures with that size written into their frame headers, and `filler` bytes
// of a void element.
QByteArray mjpegMatroskaDeclaring(const QSize &size, int filler = 0)
{
    QByteArray jpeg = audiofixture::picture(16, 16, "JPG", Qt::darkCyan);
    const qsizetype frameHeader = jpeg.indexOf("\xff\xc0"); // height and width after length and precision
    qToBigEndian(quint16(size.height()), jpeg.data() + frameHeader + 5);
    qToBigEndian(quint16(size.width()), jpeg.data() + frameHeader + 7);
    const QByteArray header =
        ebml(0x1A45DFA3, ebmlNumber(0x4286, 1) + ebmlNumber(0x42F7, 1) + ebmlNumber(0x42F2, 4) + ebmlNumber(0x42F3, 8)
                             + ebml(0x4282, "matroska") + ebmlNumber(0x4287, 4) + ebmlNumber(0x4285, 2));
    const QByteArray video =
        ebml(0xE0, ebmlNumber(0xB0, quint64(size.width())) + ebmlNumber(0xBA, quint64(size.height())));
    const QByteArray track = ebml(0xAE, ebmlNumber(0xD7, 1) + ebmlNumber(0x73C5, 1) + ebmlNumber(0x83, 1)
                                            + ebml(0x86, "V_MJPEG") + video);
    QByteArray cluster = ebmlNumber(0xE7, 0);
    for (const quint16 at : {0, 40})
        cluster += ebml(0xA3, QByteArray("\x81", 1) + char(at >> 8) + char(at & 0xff) + char(0x80) + jpeg);
    const QByteArray segment = ebml(0x1549A966, ebmlNumber(0x2AD7B1, 1000000)) + ebml(0x1654AE6B, track)
                               + (filler > 0 ? ebml(0xEC, QByteArray(filler, 0)) : QByteArray())
                               + ebml(0x1F43B675, cluster);
    return header + ebml(0x18538067, segment);
}

// A clip of 64 × 48 written by FFmpeg's `encoder` ("libvpx", "mpeg4") whose pictures' own header
// says they are `size`: the VP8 key frame's (two 14-bit numbers after its start code 9D 01 2A),
// the MPEG-4 video object layer's (13-bit width and height, each followed by a marker bit).
QByteArray clipDeclaringInItsHeader(const QString &path, const char *encoder, const QSize &size)
{
    if (!lumora::test::writeVideoClip(path, encoder, 3, 10, 64, 48))
        return QByteArray();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    if (qstrcmp(encoder, "libvpx") == 0) {
        const qsizetype at = bytes.indexOf("\x9d\x01\x2a") + 3;
        qToLittleEndian(quint16(size.width()), bytes.data() + at);
        qToLittleEndian(quint16(size.height()), bytes.data() + at + 2);
        return bytes;
    }
    const qsizetype start = bytes.indexOf(QByteArray("\0\0\1\x20", 4));
    auto bits = [&](qsizetype from) {
        quint32 value = 0;
        for (qsizetype i = from; i < from + 28; ++i)
            value = (value << 1) | ((uchar(bytes.at(start + i / 8)) >> (7 - i % 8)) & 1);
        return value;
    };
    const auto field = [](const QSize &s) {
        return (quint32(s.width()) << 15) | (1u << 14) | (quint32(s.height()) << 1) | 1u;
    };
    for (qsizetype at = 32; at < 8 * 32; ++at)
        if (bits(at) == field(QSize(64, 48))) {
            for (qsizetype i = 0; i < 28; ++i) {
                char &byte = bytes[start + (at + i) / 8];
                const char mask = char(0x80 >> ((at + i) % 8));
                byte = (field(size) >> (27 - i)) & 1 ? char(byte | mask) : char(byte & ~mask);
            }
            return bytes;
        }
    return QByteArray();
}

// A picture larger than the file can hold (at a compression no real video reaches) or larger
// than the largest read is refused with the reason, whether the container declares it or the
// pictures' own header does, before FFmpeg makes frames or tables of that size; real clips of
// every size the import meets, up to full HD, are read whole with their posters.
TEST(VideoProbeTest, APictureLargerThanTheFileCanHoldIsRefusedAndRealClipsAreReadWhole)
{
    QTemporaryDir dir;
    const QSize huge(8000, 6000);
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
        bool refusedOnOpening; // else only when the first picture is read, for the poster
    } damaged[] = {
        {"container.mkv", mjpegMatroskaDeclaring(huge),
         "the video's picture of 8000 × 6000 pixels is more than a file of ", true},
        {"padded.mkv", mjpegMatroskaDeclaring(QSize(12000, 9000), 40000),
         "the video's picture of 12000 × 9000 pixels is larger than the largest read (8192 × 8192)", true},
        {"layer.mkv", clipDeclaringInItsHeader(dir.filePath(QStringLiteral("mpeg4.mkv")), "mpeg4", huge),
         "the video's picture of 8000 × 6000 pixels is more than a file of ", true},
        {"key frame.webm", clipDeclaringInItsHeader(dir.filePath(QStringLiteral("vp8.webm")), "libvpx", huge),
         "the video's picture of 8000 × 6000 pixels is more than a file of ", false},
    };
    for (const auto &file : damaged) {
        SCOPED_TRACE(file.name);
        ASSERT_FALSE(file.bytes.isEmpty());
        const QString path = writeBytes(dir.filePath(QString::fromLatin1(file.name)), file.bytes);
        const CCDVideoInfo info = CCDVideoProbe::probe(path);
        EXPECT_FALSE(info.ok);
        EXPECT_TRUE(info.error.startsWith(QString::fromUtf8(file.reason))) << info.error.toStdString();
        EXPECT_TRUE(info.poster.isNull());
        EXPECT_TRUE(info.size.isEmpty());
        CCDVideoDecoder decoder;
        QString error;
        EXPECT_EQ(decoder.open(path, &error), !file.refusedOnOpening);
        if (file.refusedOnOpening)
            EXPECT_EQ(error, info.error);
        else
            EXPECT_FALSE(decoder.nextFrame(nullptr, nullptr)) << "no picture of that size is made";
    }
    EXPECT_TRUE(CCDVideoProbe::probe(dir.filePath(QStringLiteral("container.mkv"))).error.endsWith(
        QStringLiteral("%1 bytes can hold").arg(damaged[0].bytes.size())));

    // The same file declaring a picture it can hold is read.
    const QString fits = writeBytes(dir.filePath(QStringLiteral("fits.mkv")), mjpegMatroskaDeclaring(QSize(64, 48)));
    const CCDVideoInfo small = CCDVideoProbe::probe(fits);
    EXPECT_TRUE(small.ok) << small.error.toStdString();
    EXPECT_EQ(small.size, QSize(64, 48));

    const struct
    {
        QSize size;
        const char *container;
        int frames;
    } clips[] = {{{64, 48}, "mkv", 3},   {{64, 48}, "mp4", 3},   {{160, 120}, "mkv", 3}, {{160, 120}, "mp4", 3},
                 {{200, 150}, "mkv", 3}, {{200, 150}, "avi", 3}, {{640, 480}, "mkv", 3}, {{640, 480}, "mp4", 3},
                 {{1920, 1080}, "mkv", 2}};
    for (const auto &[size, container, frames] : clips) {
        const QString path = dir.filePath(
            QStringLiteral("clip-%1x%2.%3").arg(size.width()).arg(size.height()).arg(QLatin1String(container)));
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(lumora::test::writeVideoClip(path, "mpeg4", frames, 10, size.width(), size.height()));
        const CCDVideoInfo info = CCDVideoProbe::probe(path);
        ASSERT_TRUE(info.ok) << info.error.toStdString();
        EXPECT_TRUE(info.error.isEmpty());
        EXPECT_EQ(info.size, size);
        EXPECT_EQ(info.poster.size(), size.scaled(CCDVideoProbe::kPosterSize, Qt::KeepAspectRatio).boundedTo(size));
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
