// Lyrics for the songs of the lyrics source: from the song's own file, and from the lyrics
// web service over HTTPS (a loopback server here).
#include "import/core/CCDDragTextImageView.h"
#include "import/core/CCDImportDataView.h"
#include "import/music/CCDLyricsService.h"

#include "AudioFixtures.h"
#include "LyricsMockServer.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using namespace audiofixture;

// Runs the Qt events of this thread until the condition holds or the time is up; without that,
// timers and network answers handled here would not be delivered. The condition is asked once more
// after the loop, so it must bear repeated calls, and one that comes true at the very end still
// counts. A condition that stays false turns this into a delay with events running.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Leaves "Location" out altogether when no path is given, so the web tests have no file to read
// lyrics from. A path is stored as file URL text, not as a plain path.
QVariantMap song(const QString &name, const QString &artist, const QString &path = QString())
{
    QVariantMap record{{QStringLiteral("Name"), name}, {QStringLiteral("Artist"), artist}};
    if (!path.isEmpty())
        record.insert(QStringLiteral("Location"), QUrl::fromLocalFile(path).toString());
    return record;
}

class LyricsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings outlast a test. An address left by an earlier one would name another server's
        // port, and the test without an address would find one.
        QSettings().clear();
        // The loopback server uses its own certificate, so it has to be made known before the
        // first HTTPS request.
        CCDLyricsService::setDefaultExtraCaCertificates(server.certificatePem());
        // Fetching takes two steps: this path answers with the address of the lyrics script, and
        // the lyrics are then asked from that address. It is built here because it holds the
        // server's port. "/lyrics.php" has no answer yet, so a test that wants lyrics adds one;
        // until then the mock answers 404.
        server.answers.insert(QStringLiteral("/scripts/appsupport/get_lyrics_script_path.php"),
                              {(server.address() + QStringLiteral("/lyrics.php")).toUtf8()});
    }
    // The certificates were set through a static function and would outlive this fixture's server.
    void TearDown() override { CCDLyricsService::setDefaultExtraCaCertificates(QByteArray()); }
    QString text(const CCDImportDataView &view) const { return view.lyricsView()->document()->toPlainText(); }
    QTemporaryDir dir;
    LyricsMockServer server;
};

// Only the first file carries a lyrics frame (USLT); the second has just a title, so the same view
// has to go from real lyrics to a message.
TEST_F(LyricsTest, FromTheSongsOwnFile)
{
    const QString withLyrics = dir.filePath(QStringLiteral("a.mp3"));
    write(withLyrics, id3v2(3, {{"USLT", usltBody("Line one\nLine two")}}) + mpegFrames(2));
    const QString without = dir.filePath(QStringLiteral("b.mp3"));
    write(without, id3v2(3, {{"TIT2", latin1Text("B")}}) + mpegFrames(2));
    CCDImportDataView view;
    view.setCurrentImportSource(QStringLiteral("data lyrics"));
    EXPECT_EQ(view.currentTab(), QStringLiteral("lyrics"));
    view.setImportedData(QVariantList{song(QStringLiteral("A"), QStringLiteral("X"), withLyrics), song(QStringLiteral("B"), QStringLiteral("X"), without)});
    // The row joins title and artist. Nothing was selected by hand: setting the data already shows
    // the lyrics of the first song.
    EXPECT_EQ(view.songsTableView()->item(0)->text(), QStringLiteral("A - X"));
    EXPECT_EQ(text(view), QStringLiteral("Line one\nLine two"));
    // The message goes into the placeholder while the document stays empty. That is what keeps it
    // from being dragged as lyrics.
    view.songsTableView()->setCurrentRow(1);
    EXPECT_TRUE(text(view).isEmpty());
    EXPECT_EQ(view.lyricsPlaceholder(), QStringLiteral("Lyrics not found in iTunes.\nTry to find them in the Internet."));
    EXPECT_FALSE(view.lyricsView()->hasData()) << "a message is not lyrics to drag";
    view.songsTableView()->clearSelection();
    EXPECT_EQ(view.lyricsPlaceholder(), QStringLiteral("No Data"));
    // A title drags as text; a song without one does not drag.
    // (The list's model asks the list for its drag data.)
    QAbstractItemModel *songs = view.songsTableView()->model();
    // mimeData() hands a new object to its caller, hence the unique_ptr. The text is the title "A"
    // alone, not the row's "A - X".
    std::unique_ptr<QMimeData> title(songs->mimeData({songs->index(0, 0)}));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("A"));
    view.setImportedData(QVariantList{song(QString(), QStringLiteral("X"))});
    EXPECT_EQ(std::unique_ptr<QMimeData>(songs->mimeData({songs->index(0, 0)})), nullptr);
    view.setCurrentImportSource(QStringLiteral("data file"));
    EXPECT_EQ(view.currentTab(), QStringLiteral("finder data"));
}

// Follows one view through four answers of the service: lyrics, "INSTRUMENTAL", "undefined" and a
// 404. Each new import starts the next request.
TEST_F(LyricsTest, FromTheWebServiceInPieces)
{
    QSettings().setValue(QStringLiteral("FTLyricsServiceURL"), server.address());
    // "é" split between the two pieces survives.
    server.answers.insert(QStringLiteral("/lyrics.php"), {QByteArray("Caf\xc3", 4), QByteArray("\xa9 au lait\nsecond line")});
    CCDImportDataView view;
    view.setCurrentImportSource(QStringLiteral("data lyrics"));
    // click() does nothing on a disabled button, so it is enabled first. Clicking before the
    // import sends the song straight to the web service.
    view.internetButton()->setEnabled(true);
    view.internetButton()->click();
    view.setImportedData(QVariantList{song(QStringLiteral("caf\u00e9 & more"), QStringLiteral("the BAND"))});
    // Both conditions are needed. Text appears while the answer is still arriving, so text alone
    // could end the wait after the first piece, and isFetching() alone says nothing about a
    // result.
    ASSERT_TRUE(waitFor([&] { return !view.service()->isFetching() && !text(view).isEmpty(); }));
    EXPECT_EQ(text(view), QStringLiteral("Caf\u00e9 au lait\nsecond line"));
    ASSERT_EQ(server.requests.size(), 2);
    // The space at the end is the one before the HTTP version, so it also proves that nothing
    // follows the key in the query.
    EXPECT_TRUE(server.requests.at(0).startsWith("GET /scripts/appsupport/get_lyrics_script_path.php?key=quorvantipels "));
    // Artist and title with each word capitalized, escaped as query values.
    EXPECT_TRUE(server.requests.at(1).contains("format=txt&artist=The%20Band&song=Caf%C3%A9%20%26%20More ")) << server.requests.at(1).toStdString();

    // "INSTRUMENTAL": the message, no lyrics.
    server.answers.insert(QStringLiteral("/lyrics.php"), {QByteArray("INSTRU"), QByteArray("MENTAL")});
    // The word comes in two halves, so it can be recognized only in the joined answer, not in a
    // single piece.
    view.setImportedData(QVariantList{song(QStringLiteral("Tune"), QStringLiteral("Band"))});
    ASSERT_TRUE(waitFor([&] { return !view.service()->isFetching() && !view.lyricsPlaceholder().isEmpty(); }));
    EXPECT_EQ(view.lyricsPlaceholder(), QStringLiteral("Instrumental"));
    EXPECT_FALSE(view.lyricsView()->hasData());
    // "undefined" and a failed request: messages too.
    server.answers.insert(QStringLiteral("/lyrics.php"), {QByteArray("undefined")});
    view.setImportedData(QVariantList{song(QStringLiteral("Gone"), QStringLiteral("Band"))});
    ASSERT_TRUE(waitFor([&] { return !view.service()->isFetching() && !view.lyricsPlaceholder().isEmpty(); }));
    EXPECT_EQ(view.lyricsPlaceholder(), QStringLiteral("Can't find the lyrics for this song."));
    // Without an entry the mock sends 404 with an empty body. This has a message of its own,
    // unlike the "undefined" answer, which came with status 200.
    server.answers.remove(QStringLiteral("/lyrics.php"));
    view.setImportedData(QVariantList{song(QStringLiteral("Lost"), QStringLiteral("Band"))});
    ASSERT_TRUE(waitFor([&] { return !view.service()->isFetching() && !view.lyricsPlaceholder().isEmpty(); }));
    EXPECT_EQ(view.lyricsPlaceholder(), QStringLiteral("Internet connection has failed."));
    EXPECT_FALSE(view.lyricsView()->hasData());
}

// Changes the row while the first answer is half delivered, then checks that its remaining piece
// does not end up in the second song's text.
TEST_F(LyricsTest, AnotherSongCancelsTheLastRequest)
{
    QSettings().setValue(QStringLiteral("FTLyricsServiceURL"), server.address());
    server.answers.insert(QStringLiteral("/lyrics.php"), {QByteArray("slow "), QByteArray("words")});
    CCDImportDataView view;
    view.setCurrentImportSource(QStringLiteral("data lyrics"));
    view.internetButton()->setEnabled(true);
    view.internetButton()->click();
    view.setImportedData(QVariantList{song(QStringLiteral("One"), QStringLiteral("A")), song(QStringLiteral("Two"), QStringLiteral("B"))});
    // "slow " is sent at once and "words" 30 ms later, so seeing the first piece normally means
    // that the request is still open when the row changes.
    ASSERT_TRUE(waitFor([&] { return text(view).startsWith(QStringLiteral("slow")); }));
    // The mock looks up its answer when a request arrives and its timers hold their own pieces, so
    // this changes the second answer only.
    server.answers.insert(QStringLiteral("/lyrics.php"), {QByteArray("second song")});
    view.songsTableView()->setCurrentRow(1);
    ASSERT_TRUE(waitFor([&] { return !view.service()->isFetching() && !text(view).isEmpty(); }));
    // The condition is never true, so events run for the full 150 ms, five times the gap between
    // two pieces.
    waitFor([] { return false; }, 150); // the first answer's last piece would have come by now
    EXPECT_EQ(text(view), QStringLiteral("second song"));
}

TEST_F(LyricsTest, NoAddressAndScriptAddressesThatAreNotText)
{
    CCDImportDataView view;
    view.internetButton()->setEnabled(true);
    view.internetButton()->click();
    // No address in Preferences: nothing is asked.
    view.setImportedData(QVariantList{song(QStringLiteral("One"), QStringLiteral("A"))});
    // Checked without waiting: with no address the message is set before setImportedData()
    // returns.
    EXPECT_EQ(view.lyricsPlaceholder(), QStringLiteral("Can't find the lyrics for this song."));
    EXPECT_TRUE(server.requests.isEmpty());
    // An http address is no address either.
    QSettings().setValue(QStringLiteral("FTLyricsServiceURL"), QStringLiteral("http://127.0.0.1:1"));
    EXPECT_TRUE(CCDLyricsService::serviceAddress().isEmpty());
    // A script to run ("js") is never taken; the next song asks for the address again.
    QSettings().setValue(QStringLiteral("FTLyricsServiceURL"), server.address());
    server.answers.insert(QStringLiteral("/scripts/appsupport/get_lyrics_script_path.php"), {(server.address() + QStringLiteral("/lyrics.js")).toUtf8()});
    view.setImportedData(QVariantList{song(QStringLiteral("Two"), QStringLiteral("B"))});
    ASSERT_TRUE(waitFor([&] { return !view.service()->isFetching() && !view.lyricsPlaceholder().isEmpty(); }));
    // The one request counted below is the question for the script address. The ".js" address it
    // returned was neither fetched nor kept, so scriptAddress() is still empty.
    EXPECT_EQ(view.lyricsPlaceholder(), QStringLiteral("Can't find the lyrics for this song."));
    EXPECT_TRUE(view.service()->scriptAddress().isEmpty());
    EXPECT_EQ(server.requests.size(), 1);
    // An empty title never reaches the service.
    view.setImportedData(QVariantList{song(QString(), QStringLiteral("B"))});
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(view.lyricsPlaceholder(), QStringLiteral("Can't find the lyrics for this song."));
    // Letters after the first are lowered too ("bEATLES" gives "Beatles"), and the double space is
    // kept.
    EXPECT_EQ(CCDLyricsService::capitalized(QStringLiteral("the bEATLES  live")), QStringLiteral("The Beatles  Live"));
}

} // namespace
