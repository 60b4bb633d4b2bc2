// The audio CD source: the table of contents and disc id (checked against libdiscid's freedb
// id), the online CD database client against a loopback HTTPS server, and the CD dialog.
#include "CddbMockServer.h"
#include "discprint/ScsiTransport.h"
#include "import/cd/CCDAudioCDToc.h"
#include "import/cd/CCDCDDBImportDialog.h"
#include "import/cd/CCDCDDBRequest.h"
#include "import/core/CCDDialogPosition.h"
#include "import/core/CCImportMimeTypes.h"
#include "mainwindow/CCImportLinks.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <discid/discid.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A table given as the database counts frames (lead-in included); `data` marks data tracks.
CCDRawToc table(const QList<qint32> &offsets, qint32 leadout, const QList<int> &data = {})
{
    CCDRawToc toc;
    for (int i = 0; i < offsets.size(); ++i)
        toc.tracks << CCDTocEntry{i + 1, offsets.at(i) - 150, data.contains(i + 1)};
    toc.leadout = leadout - 150;
    return toc;
}

// libdiscid's freedb id of the same table: the audio tracks from the first, a trailing data
// track ending the audio 11,400 frames before its start.
QString oracleId(const QList<qint32> &offsets, qint32 leadout, const QList<int> &data)
{
    int last = int(offsets.size());
    while (last > 0 && data.contains(last))
        --last;
    int values[100] = {};
    values[0] = last < offsets.size() ? offsets.at(last) - 11400 : leadout;
    for (int i = 1; i <= last; ++i)
        values[i] = offsets.at(i - 1);
    DiscId *disc = discid_new();
    const bool put = discid_put(disc, 1, last, values);
    const QString id = put ? QString::fromLatin1(discid_get_freedb_id(disc)) : QString();
    discid_free(disc);
    return id;
}

const QString kEmail = QStringLiteral("me@example.org");

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class AudioCDTest : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { CCDSetTocReader({}); }
};

TEST_F(AudioCDTest, TocOfThreeTracksGivesTimesLengthAndTheStandardId)
{
    const QVariantMap toc = CCDTocData(table({150, 18000, 40000}, 60000));
    const QVariantList tracks = toc.value(QStringLiteral("CD Tracks")).toList();
    ASSERT_EQ(tracks.size(), 3);
    QStringList lengths, offsets;
    for (const QVariant &track : tracks) {
        lengths << track.toMap().value(QStringLiteral("Track Length")).toString();
        offsets << track.toMap().value(QStringLiteral("Track Offset")).toString();
    }
    EXPECT_EQ(lengths, QStringList({"3:58", "4:53", "4:26"}));
    EXPECT_EQ(offsets, QStringList({"150", "18000", "40000"}));
    EXPECT_EQ(toc.value(QStringLiteral("CD Length")).toString(), QStringLiteral("800"));
    EXPECT_EQ(toc.value(QStringLiteral("CD ID")).toString(), QStringLiteral("13031e03"));
    EXPECT_EQ(toc.value(QStringLiteral("CD ID")).toString(), oracleId({150, 18000, 40000}, 60000, {}));
    // A first track off a whole second counts in whole seconds of each address, as the servers do.
    EXPECT_EQ(CCDTocData(table({182, 18000, 40000}, 60000)).value(QStringLiteral("CD ID")).toString(),
              QStringLiteral("13031e03"));
}

TEST_F(AudioCDTest, DiscIdsEqualLibdiscidsForTwentyTables)
{
    struct Case
    {
        QList<qint32> offsets;
        qint32 leadout;
        QList<int> data;
    };
    QList<Case> cases;
    cases << Case{{150, 18000, 40000}, 60000, {}} << Case{{182, 18000, 40000}, 60000, {}}
          << Case{{150}, 2000, {}} // a small leading byte keeps eight digits
          << Case{{150, 30000, 52000, 90000}, 120000, {1}} // mixed mode: data first
          << Case{{150, 21000, 45000, 100000}, 180000, {4}} // enhanced CD: data session last
          << Case{{33000, 60000}, 90000, {}}; // first track far past the lead-in
    QList<qint32> ninetyNine;
    for (int i = 0; i < 99; ++i)
        ninetyNine << 150 + i * 3300;
    cases << Case{ninetyNine, 150 + 99 * 3300 + 500, {}};
    QRandomGenerator random(39);
    while (cases.size() < 20) {
        const int count = 1 + int(random.bounded(20));
        QList<qint32> offsets;
        qint32 at = 150 + qint32(random.bounded(400));
        for (int i = 0; i < count; ++i) {
            offsets << at;
            at += 4000 + qint32(random.bounded(12000));
        }
        QList<int> data;
        if (count > 1 && random.bounded(3) == 0)
            data << (random.bounded(2) ? 1 : count);
        cases << Case{offsets, at, data};
    }
    for (const Case &c : cases) {
        const QVariantMap toc = CCDTocData(table(c.offsets, c.leadout, c.data));
        const QString id = toc.value(QStringLiteral("CD ID")).toString();
        EXPECT_EQ(id.size(), 8);
        EXPECT_EQ(id, oracleId(c.offsets, c.leadout, c.data)) << c.offsets.size() << " tracks";
    }
    // An enhanced CD lists its audio only, the last track ending before the data session.
    const QVariantList tracks = CCDTocData(table({150, 21000, 45000, 100000}, 180000, {4}))
                                    .value(QStringLiteral("CD Tracks"))
                                    .toList();
    ASSERT_EQ(tracks.size(), 3);
    EXPECT_EQ(tracks.at(2).toMap().value(QStringLiteral("Track Length")).toString(), QStringLiteral("9:41"));
}

TEST_F(AudioCDTest, TablesWithoutAudioOrOutOfOrderGiveNoToc)
{
    EXPECT_TRUE(CCDTocData(CCDRawToc{}).isEmpty());
    EXPECT_TRUE(CCDTocData(table({150}, 60000, {1})).isEmpty());
    EXPECT_TRUE(CCDTocData(table({150, 40000, 18000}, 60000)).isEmpty());
    EXPECT_TRUE(CCDTocData(table({150, 18000}, 17000)).isEmpty());
    EXPECT_EQ(cddb_sum(0), 0);
    EXPECT_EQ(cddb_sum(533), 11);
    const track t = getFramesString(60000);
    EXPECT_EQ(t.minutes, 13);
    EXPECT_EQ(t.seconds, 20);
    EXPECT_EQ(t.frames, 0);

    // Drives are the "sr" block devices (the disc printers' listing).
    QTemporaryDir sys;
    for (const char *name : {"sda", "sr1", "sr0", "loop0"})
        QDir(sys.path()).mkdir(QString::fromLatin1(name));
    EXPECT_EQ(opticalDriveNames(sys.path()), QStringList({"/dev/sr0", "/dev/sr1"}));
    // A device that is no drive gives no table.
    EXPECT_FALSE(CCDReadDriveToc(QStringLiteral("/dev/null")));
    EXPECT_FALSE(CCDReadDriveToc(sys.filePath(QStringLiteral("missing"))));
}

TEST_F(AudioCDTest, QueryAndReadRepliesAreReadByTheirStatus)
{
    const QVariantMap toc = CCDTocData(table({150, 18000, 40000}, 60000));
    EXPECT_EQ(CCDCDDBRequest::queryBody(toc, kEmail),
              QStringLiteral("cmd=cddb+query+13031e03+3+150+18000+40000+800&hello=me+example.org+xmcd+2.1&proto=6"));
    // The address is encoded, so it cannot add fields of its own.
    EXPECT_EQ(CCDCDDBRequest::helloText(QStringLiteral("a&cmd=x@h+o")),
              QStringLiteral("&hello=a%26cmd%3Dx+h%2Bo+xmcd+2.1&proto=6"));
    EXPECT_TRUE(CCDCDDBRequest::helloText(QStringLiteral("nobody")).isEmpty());

    struct Case
    {
        const char *reply;
        bool found;
    };
    const Case cases[] = {
        {"200 rock 0a0b0c0d Some Artist / Some Title\r\n", true},
        {"211 Found inexact matches, list follows (until terminating `.')\r\nrock 0a0b0c0d Some Artist / Some Title\r\n"
         "misc 0a0b0c0e Other / Disc\r\n.\r\n", true},
        {"210 Found exact matches, list follows\nrock 0a0b0c0d Some Artist / Some Title\n.\n", true},
        {"202 No match found\r\n", false},
        {"500 Command syntax error\r\n", false},
        {"<html><body>rock 0a0b0c0d Some Artist / Some Title</body></html>", false},
        {"211 list follows\r\n.\r\n", false},
        {"", false},
    };
    for (const Case &c : cases) {
        QVariantMap information;
        EXPECT_EQ(CCDCDDBRequest::parseQueryReply(QString::fromUtf8(c.reply), information), c.found) << c.reply;
        if (!c.found)
            continue;
        EXPECT_EQ(information.value(QStringLiteral("Genre")).toString(), QStringLiteral("rock"));
        EXPECT_EQ(information.value(QStringLiteral("CD ID")).toString(), QStringLiteral("0a0b0c0d"));
        EXPECT_EQ(information.value(QStringLiteral("CD Artist")).toString(), QStringLiteral("Some Artist"));
        EXPECT_EQ(information.value(QStringLiteral("CD Name")).toString(), QStringLiteral("Some Title"));
        EXPECT_EQ(information.value(QStringLiteral("CD Disc Name")).toString(), QStringLiteral("Some Artist / Some Title"));
    }

    // The read: the last "DYEAR=", titles split over lines joined, a track without a title left out.
    QVariantMap information = toc;
    ASSERT_TRUE(CCDCDDBRequest::parseReadData(
        QStringLiteral("210 rock 0a0b0c0d CD database entry follows\r\n# xmcd\r\nDISCID=0a0b0c0d\r\nDYEAR=1999\r\n"
                       "DYEAR=2001\r\nDGENRE=Rock\r\nTTITLE0=First\r\nTTITLE2=A very long \r\nTTITLE2=title\r\nEXTD=\r\n.\r\n"),
        information));
    EXPECT_EQ(information.value(QStringLiteral("Year")).toString(), QStringLiteral("2001"));
    const QVariantList tracks = information.value(QStringLiteral("CD Tracks")).toList();
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks.at(1).toMap().value(QStringLiteral("Track Title")).toString(), QStringLiteral("A very long title"));
    EXPECT_EQ(tracks.at(1).toMap().value(QStringLiteral("Track Length")).toString(), QStringLiteral("4:26"));
    QVariantMap empty = toc;
    ASSERT_TRUE(CCDCDDBRequest::parseReadData(QStringLiteral("210 x\r\nDYEAR=\r\nDGENRE=Rock\r\n.\r\n"), empty));
    EXPECT_EQ(empty.value(QStringLiteral("Year")).toString(), QString());
    EXPECT_FALSE(CCDCDDBRequest::parseReadData(QStringLiteral("401 No such CD entry\r\n"), empty));

    // A reply cut short: a value with no "\r" after it adds nothing to a title or the year.
    const std::pair<const char *, const char *> cut[] = {
        {"210 x\r\nTTITLE0=One\r\nTTITLE2=Three\r\nTTITLE2= (cut off", "Three"},
        {"210 x\r\nTTITLE0=One\r\nTTITLE2=Three\r\nTTITLE2= (cut off\n.\r\n", "Three"},
        {"210 x\r\nTTITLE0=One\r\nTTITLE2=Three (cut off", nullptr},
        {"210 x\r\nTTITLE0=One\r\nDYEAR=19", nullptr},
    };
    for (const auto &[reply, title] : cut) {
        QVariantMap partial = toc;
        ASSERT_TRUE(CCDCDDBRequest::parseReadData(QString::fromLatin1(reply), partial)) << reply;
        const QVariantList kept = partial.value(QStringLiteral("CD Tracks")).toList();
        EXPECT_EQ(kept.value(0).toMap().value(QStringLiteral("Track Title")).toString(), QStringLiteral("One")) << reply;
        EXPECT_FALSE(partial.contains(QStringLiteral("Year"))) << reply;
        ASSERT_EQ(kept.size(), title ? 2 : 1) << reply;
        if (title) {
            EXPECT_EQ(kept.at(1).toMap().value(QStringLiteral("Track Title")).toString(), QString::fromLatin1(title)) << reply;
        }
    }
}

class CddbNetworkTest : public AudioCDTest
{
protected:
    void SetUp() override
    {
        AudioCDTest::SetUp();
        QSettings settings;
        settings.setValue(QStringLiteral("FTCDDBServer"), server.host());
        settings.setValue(QStringLiteral("FTCDDBEmail"), kEmail);
        request.setExtraCaCertificates(server.certificatePem());
    }
    bool run()
    {
        if (!request.startCDDBQueryReqest(toc))
            return false;
        return waitFor([this] { return request.isFinished(); });
    }
    static QByteArray entry()
    {
        return "210 rock 0a0b0c0d CD database entry follows (until terminating `.')\r\n# xmcd\r\nDTITLE=Some Artist / "
               "Some Title\r\nDYEAR=1999\r\nTTITLE0=Intro\r\nTTITLE1=Song\r\nTTITLE2=Outro\r\n.\r\n";
    }
    CddbMockServer server;
    CCDCDDBRequest request;
    QVariantMap toc = CCDTocData(table({150, 18000, 40000}, 60000));
};

TEST_F(CddbNetworkTest, SeveralMatchesAreReadAndCached)
{
    server.handler = [](const QByteArray &body) -> CddbMockServer::Reply {
        if (body.startsWith("cmd=cddb+query"))
            return {200, "211 Found inexact matches\r\nrock 0a0b0c0d Some Artist / Some Title\r\n.\r\n"};
        return {200, entry()};
    };
    ASSERT_TRUE(run());
    EXPECT_EQ(request.outcome(), CCDCDDBRequest::Found);
    ASSERT_EQ(server.bodies.size(), 2);
    EXPECT_EQ(server.bodies.at(0), CCDCDDBRequest::queryBody(toc, kEmail).toUtf8());
    EXPECT_EQ(server.bodies.at(1), QByteArray("cmd=cddb+read+rock+0a0b0c0d&hello=me+example.org+xmcd+2.1&proto=6"));
    const QVariantList discs = QSettings().value(QStringLiteral("FTCDDBDiscs")).toList();
    ASSERT_EQ(discs.size(), 1);
    EXPECT_EQ(discs.at(0).toMap().value(QStringLiteral("Name")).toString(), QStringLiteral("Some Artist / Some Title"));
    EXPECT_EQ(discs.at(0).toMap().value(QStringLiteral("DISC CDDB ID")).toString(), QStringLiteral("0a0b0c0d"));
    const QVariantList songs = QSettings().value(QStringLiteral("FTCDDBSongs")).toList().value(0).toList();
    ASSERT_EQ(songs.size(), 3);
    const QVariantMap song = songs.at(1).toMap();
    EXPECT_EQ(song.value(QStringLiteral("Name")).toString(), QStringLiteral("Song"));
    EXPECT_EQ(song.value(QStringLiteral("Total Time")).toString(), QStringLiteral("4:53"));
    EXPECT_EQ(song.value(QStringLiteral("Total Time Seconds")).toInt(), 293);
    EXPECT_EQ(song.value(QStringLiteral("Artist")).toString(), QStringLiteral("Some Artist"));
    EXPECT_EQ(song.value(QStringLiteral("Album")).toString(), QStringLiteral("Some Title"));
    EXPECT_EQ(song.value(QStringLiteral("Year")).toString(), QStringLiteral("1999"));
    EXPECT_EQ(song.value(QStringLiteral("Track ID")).toInt(), 1);
    EXPECT_TRUE(request.message().isEmpty());
}

TEST_F(CddbNetworkTest, AReadReplyCutShortCachesNoFragmentOfATitle)
{
    server.handler = [](const QByteArray &body) -> CddbMockServer::Reply {
        if (body.startsWith("cmd=cddb+query"))
            return {200, "211 Found inexact matches\r\nrock 0a0b0c0d Some Artist / Some Title\r\n.\r\n"};
        return {200, "210 rock 0a0b0c0d CD database entry follows\r\nDYEAR=1999\r\nTTITLE0=Intro\r\nTTITLE1=Song\r\n"
                     "TTITLE2=Three (cut off"};
    };
    ASSERT_TRUE(run());
    const QVariantList songs = QSettings().value(QStringLiteral("FTCDDBSongs")).toList().value(0).toList();
    ASSERT_EQ(songs.size(), 2);
    EXPECT_EQ(songs.at(1).toMap().value(QStringLiteral("Name")).toString(), QStringLiteral("Song"));
    for (const QVariant &song : songs)
        EXPECT_FALSE(song.toMap().value(QStringLiteral("Name")).toString().contains(QStringLiteral("cut off")));
}

TEST_F(CddbNetworkTest, NoMatchErrorsAndPagesLeaveTheCacheAndSaySo)
{
    const QVariantList before{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Old")}}};
    QSettings().setValue(QStringLiteral("FTCDDBDiscs"), before);
    struct Case
    {
        CddbMockServer::Reply reply;
        CCDCDDBRequest::Outcome outcome;
    };
    const Case cases[] = {
        {{200, "202 No match for disc ID 13031e03.\r\n"}, CCDCDDBRequest::NotFound},
        {{500, "Internal Server Error"}, CCDCDDBRequest::Failed},
        {{200, "<!DOCTYPE html><html><body>Welcome</body></html>"}, CCDCDDBRequest::NotFound},
    };
    for (const Case &c : cases) {
        server.bodies.clear();
        server.handler = [&](const QByteArray &) { return c.reply; };
        ASSERT_TRUE(run());
        EXPECT_EQ(request.outcome(), c.outcome);
        EXPECT_EQ(server.bodies.size(), 1); // no read after a failed query
        EXPECT_FALSE(request.message().isEmpty());
        EXPECT_EQ(QSettings().value(QStringLiteral("FTCDDBDiscs")).toList(), before);
    }
    // A hanging server ends at the time-out, with the message.
    server.handler = [](const QByteArray &) { return CddbMockServer::Reply{200, {}, true}; };
    request.setTimeout(300);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(run());
    EXPECT_EQ(request.outcome(), CCDCDDBRequest::TimedOut);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(request.message().contains(QStringLiteral("in time")));
    // Without an e-mail address nothing is sent, and the message says where to enter one.
    QSettings().remove(QStringLiteral("FTCDDBEmail"));
    server.bodies.clear();
    EXPECT_FALSE(request.startCDDBQueryReqest(toc));
    EXPECT_EQ(request.outcome(), CCDCDDBRequest::NoEmail);
    EXPECT_TRUE(request.message().contains(QStringLiteral("Preferences")));
    QTest::qWait(50);
    EXPECT_TRUE(server.bodies.isEmpty());
}

// ---- The dialog -----------------------------------------------------------------------------------

void cacheDisc()
{
    QVariantList songs;
    const char *const rows[][4] = {{"Intro", "3:58", "Rock Band", "Quiet"},
                                   {"Song", "4:53", "Zed", "LOUD ROCK"},
                                   {"Outro", "4:26", "Abba", "Quiet"}};
    for (int i = 0; i < 3; ++i)
        songs << QVariantMap{{"Name", rows[i][0]},     {"Total Time", rows[i][1]},
                             {"Total Time Seconds", QList<int>{238, 293, 266}.at(i)},
                             {"Artist", rows[i][2]},   {"Album", rows[i][3]},
                             {"Composer", QString()},  {"Year", "1999"},
                             {"Track ID", i},          {"PlayList Name", "Disc"}};
    QSettings settings;
    settings.setValue(QStringLiteral("FTCDDBDiscs"),
                      QVariantList{QVariantMap{{"Name", "Disc"}, {"CDDisc", true}, {"DISC CDDB ID", "13031e03"}}});
    settings.setValue(QStringLiteral("FTCDDBSongs"), QVariantList{QVariant(songs)});
}

QStringList column(QTableWidget *table, int c)
{
    QStringList values;
    for (int row = 0; row < table->rowCount(); ++row)
        values << table->item(row, c)->text();
    return values;
}

TEST_F(AudioCDTest, DialogSortsFiltersDragsAndHandsOverTracks)
{
    cacheDisc();
    CCDSetTocReader([] { return CCDDiscLookup{CCDDiscLookup::NoDrive, {}, {}}; });
    CCDCDDBImportDialog dialog;
    dialog.loadDataFromCDDB();
    // No drive: the sheet says so and shows the cached disc.
    EXPECT_TRUE(dialog.noteLabel()->text().contains(QStringLiteral("No CD drive")));
    ASSERT_EQ(dialog.discList()->topLevelItemCount(), 1);
    QTableWidget *table = dialog.trackTable();
    // Opens sorted by artist, ascending; the artist header turns it, the number restores disc order.
    EXPECT_EQ(column(table, CCDCDDBImportDialog::Artist), QStringList({"Abba", "Rock Band", "Zed"}));
    dialog.clickColumn(CCDCDDBImportDialog::Artist);
    EXPECT_EQ(column(table, CCDCDDBImportDialog::Artist), QStringList({"Zed", "Rock Band", "Abba"}));
    // A drag is refused unless the table is in disc order with one disc selected.
    EXPECT_EQ(dialog.dragData({0}), nullptr);
    dialog.clickColumn(CCDCDDBImportDialog::Artist);
    EXPECT_EQ(column(table, CCDCDDBImportDialog::Artist), QStringList({"Abba", "Rock Band", "Zed"}));
    dialog.clickColumn(CCDCDDBImportDialog::Number);
    EXPECT_EQ(column(table, CCDCDDBImportDialog::Title), QStringList({"Intro", "Song", "Outro"}));
    std::unique_ptr<QMimeData> drag(dialog.dragData({1}));
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->data(CCImportMimeTypes::kSongsList).contains("\"Name\":\"Song\""));

    // Three tracks of 3:58, 4:53 and 4:26 go over, each with the total.
    table->selectAll();
    std::optional<QVariantList> data = dialog.getData();
    ASSERT_TRUE(data);
    ASSERT_EQ(data->size(), 3);
    for (const QVariant &record : *data)
        EXPECT_EQ(record.toMap().value(QStringLiteral("Total Duration")).toString(), QStringLiteral("13:17"));
    // The filter matches any of the fields in any case; shown records are numbered without gaps.
    dialog.setFilter(QStringLiteral("rock"));
    ASSERT_EQ(dialog.filteredSongList().size(), 2);
    EXPECT_EQ(dialog.filteredSongList().at(0).value(QStringLiteral("Playlist Track ID")).toInt(), 0);
    EXPECT_EQ(dialog.filteredSongList().at(1).value(QStringLiteral("Playlist Track ID")).toInt(), 1);
    dialog.setFilter(QString());
    // Nothing selected: no records.
    table->clearSelection();
    dialog.discList()->clearSelection();
    EXPECT_FALSE(dialog.getData());
    EXPECT_FALSE(dialog.importButton()->isEnabled());

    // The position: a left pane under 100 points is widened at the right pane's cost.
    EXPECT_EQ(CCDDialogPosition::paneWidths(60, 500), std::make_pair(100, 400));
    dialog.window()->resize(640, 380);
    dialog.saveDialogPosition();
    const QVariantMap position = QSettings().value(QStringLiteral("FTCDDBDialogPosition")).toMap();
    EXPECT_EQ(position.value(QStringLiteral("width_window")).toDouble(), 640.0);
    EXPECT_EQ(position.value(QStringLiteral("height_window")).toDouble(), 380.0);
}

TEST_F(AudioCDTest, RefreshReadsTheDriveAgain)
{
    cacheDisc();
    int reads = 0;
    CCDDiscLookup drive{CCDDiscLookup::NoDrive, {}, {}};
    CCDSetTocReader([&] {
        ++reads;
        return drive;
    });
    CCDCDDBImportDialog dialog;
    dialog.loadDataFromCDDB();
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(dialog.noteLabel()->text().contains(QStringLiteral("No CD drive")));
    // The drive plugged in, the cached disc in it: Refresh reads it and says nothing more.
    drive = CCDDiscLookup{CCDDiscLookup::Audio, QStringLiteral("/dev/sr0"),
                          QVariantMap{{QStringLiteral("CD ID"), QStringLiteral("13031e03")}}};
    ASSERT_TRUE(dialog.refreshButton()->isVisibleTo(dialog.window()));
    QTest::mouseClick(dialog.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(dialog.noteLabel()->isVisibleTo(dialog.window()));
    EXPECT_EQ(dialog.trackTable()->rowCount(), 3);
}

// The program's runner in small: the job on a thread of its own.
struct ThreadRunner
{
    std::thread worker;
    std::atomic<bool> running{false};
    ThreadRunner()
    {
        CCLongWork::Runner runner;
        runner.isRunning = [this] { return running.load(); };
        runner.launch = [this](QObject *target, const char *method, QWidget *, const QVariant &data, const QString &) {
            running = true;
            const QByteArray name(method);
            worker = std::thread([this, target, name, data] {
                QMetaObject::invokeMethod(target, name.constData(), Qt::DirectConnection, Q_ARG(QVariant, data));
                running = false;
            });
        };
        CCLongWork::setRunner(runner);
    }
    ~ThreadRunner()
    {
        if (worker.joinable())
            worker.join();
        CCLongWork::setRunner({});
    }
};

TEST_F(AudioCDTest, ClosingTheDialogWhileItReadsStopsTheReadAndWaitsForIt)
{
    // The window closed, and the dialog deleted (its document window closed), while a slow
    // drive is still being read: the read ends before either returns, and no lookup follows.
    for (const bool deleteDialog : {false, true}) {
        SCOPED_TRACE(deleteDialog ? "deleted" : "closed");
        QSettings().setValue(QStringLiteral("FTCDDBEmail"), QStringLiteral("me@example.org"));
        std::atomic<bool> entered{false};
        std::atomic<bool> release{false};
        std::atomic<bool> readerDone{false};
        CCDSetTocReader([&] {
            entered = true;
            for (int i = 0; i < 500 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            readerDone = true;
            return CCDDiscLookup{CCDDiscLookup::Audio, QStringLiteral("/dev/sr0"),
                                 QVariantMap{{QStringLiteral("CD ID"), QStringLiteral("0a0b0c0d")}}};
        });
        ThreadRunner runner;
        auto *dialog = new CCDCDDBImportDialog;
        QPointer<CCDCDDBImportDialog> alive(dialog);
        dialog->beginSheetModalForWindow(nullptr);
        ASSERT_TRUE(waitFor([&] { return entered.load(); }));
        EXPECT_TRUE(dialog->isReading());
        std::thread drive([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            release = true;
        });
        if (deleteDialog) {
            delete dialog;
        } else {
            dialog->window()->reject();
            EXPECT_FALSE(dialog->isReading());
        }
        EXPECT_TRUE(readerDone.load()) << "returned before the read ended";
        drive.join();
        QTest::qWait(100); // what the read posted to the dialog is delivered (or dropped)
        if (alive) {
            EXPECT_EQ(alive->request(), nullptr) << "a lookup after the window closed";
            delete alive.data();
        }
    }
}

TEST_F(CddbNetworkTest, DialogLooksUpANewDiscAndShowsIt)
{
    server.handler = [](const QByteArray &body) -> CddbMockServer::Reply {
        if (body.startsWith("cmd=cddb+query"))
            return {200, "200 rock 0a0b0c0d Some Artist / Some Title\r\n"};
        return {200, entry()};
    };
    CCDSetTocReader([this] { return CCDDiscLookup{CCDDiscLookup::Audio, QStringLiteral("/dev/sr0"), toc}; });
    CCDCDDBRequest::setDefaultExtraCaCertificates(server.certificatePem());
    CCDCDDBImportDialog dialog;
    QSignalSpy loaded(&dialog, &CCDCDDBImportDialog::discLoaded);
    dialog.loadDataFromCDDB();
    CCDCDDBRequest::setDefaultExtraCaCertificates(QByteArray());
    EXPECT_TRUE(dialog.noteLabel()->text().contains(QStringLiteral("Looking up")));
    ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); }));
    ASSERT_EQ(dialog.discList()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.discList()->topLevelItem(0)->text(0), QStringLiteral("Some Artist / Some Title"));
    EXPECT_EQ(dialog.trackTable()->rowCount(), 3);
    EXPECT_FALSE(dialog.noteLabel()->isVisibleTo(dialog.window()));
}

TEST_F(CddbNetworkTest, DialogWaitsNoLongerThanTheTimeOutAndSaysSo)
{
    cacheDisc();
    server.handler = [](const QByteArray &) { return CddbMockServer::Reply{200, {}, true}; };
    CCDSetTocReader([this] { return CCDDiscLookup{CCDDiscLookup::Audio, QStringLiteral("/dev/sr0"), toc}; });
    QSettings().setValue(QStringLiteral("FTCDDBDiscs"),
                         QVariantList{QVariantMap{{"Name", "Disc"}, {"CDDisc", true}, {"DISC CDDB ID", "0a0b0c0d"}}});
    CCDCDDBRequest::setDefaultExtraCaCertificates(server.certificatePem());
    CCDCDDBRequest::setDefaultTimeout(300);
    CCDCDDBImportDialog dialog;
    QSignalSpy loaded(&dialog, &CCDCDDBImportDialog::discLoaded);
    dialog.loadDataFromCDDB();
    CCDCDDBRequest::setDefaultExtraCaCertificates(QByteArray());
    CCDCDDBRequest::setDefaultTimeout(CCDCDDBRequest::kDefaultTimeoutMs);
    ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); }, 5000));
    EXPECT_EQ(server.bodies.size(), 1);
    EXPECT_TRUE(dialog.noteLabel()->text().contains(QStringLiteral("did not answer in time")));
    // The disc cached before is still shown.
    EXPECT_EQ(dialog.discList()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.trackTable()->rowCount(), 3);
}

} // namespace
