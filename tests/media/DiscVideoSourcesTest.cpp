// The disc and video sources of the import pane in a document window: each opens its dialog
// from the pane's pop-up, and what it imports shows as tagged text in its group.
#include "common/VideoClips.h"
#include "import/cd/CCDAudioCDToc.h"
#include "import/cd/CCDCDDBImportDialog.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/music/CCDImportMusicView.h"
#include "import/video/CCDImportVideoView.h"
#include "import/video/CCDVideoFilesImportDialog.h"
#include "mainwindow/CCSourcePanel.h"
#include "shell/CCDMainPropertiesController.h"
#include "shell/CCMainMenuBar.h"
#include "mainwindow/ModalAnswers.h"
#include "mainwindow/WindowTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>

namespace {

using windowtest::ModalAnswers;

// Runs the event loop in slices of up to 10 ms until done() holds or ms have passed. done() is
// called many times, so it must have no side effects. The last call, after the loop, counts a
// condition that came true during the final slice, and on a timeout it gives false for the caller
// to assert on.
bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Gives a test a fresh window with the import tab in front. A test queues its modal answers or
// sets its fakes, calls choose(), waits for the result with waitFor(), and then reads the pane's
// list, text views and catalog.
class DiscVideoSourcesTest : public windowtest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        c = openWindow();
        c->selectSourceTab(QStringLiteral("import"));
    }
    void TearDown() override
    {
        // The reader is set by a free function and not on the window, so a test's fake would
        // otherwise stay in place for the tests that run after it.
        CCDSetTocReader({});
        // Done ahead of the base class's tear-down, so that closing the window there meets an
        // empty guard.
        c->setCloseGuard({});
        WindowTest::TearDown();
    }
    // Searches the first page of the source panel afresh at each call, so no pointer to the view
    // is kept between steps. Gives null when the page or the view is not there; choose() uses the
    // result without a check.
    CCDCatalogMediaView *pane() const
    {
        QWidget *page = CCSourcePanel::pages(c)->widget(0);
        return page ? page->findChild<CCDCatalogMediaView *>() : nullptr;
    }
    // Chooses a source in the pane's pop-up as the user does.
    void choose(const QString &source)
    {
        QComboBox *popup = pane()->importSourcePopup();
        // The source's identifier is stored one role above Qt::UserRole, apart from the shown
        // text. findData gives -1 when no entry has it, which the next line catches. A failed
        // ASSERT here leaves choose() alone; the calling test runs on.
        const int index = popup->findData(source, Qt::UserRole + 1);
        ASSERT_GE(index, 0);
        auto *model = qobject_cast<QStandardItemModel *>(popup->model());
        // setCurrentIndex would accept a disabled entry, which a user could not pick, so that has
        // to be ruled out first.
        ASSERT_TRUE(model->item(index)->isEnabled()) << source.toStdString();
        popup->setCurrentIndex(index);
        // Qt sends activated for a user's choice but not for setCurrentIndex, so it is sent by
        // hand.
        emit popup->activated(index);
    }
    CCMainWindowController *c = nullptr;
};

TEST_F(DiscVideoSourcesTest, AudioCDSaysThereIsNoDriveAndImportsTheCachedDisc)
{
    // Answers "no drive" whatever the machine has, so the result does not depend on the hardware.
    // It must be in place before choose() opens the dialog, which reads the drive.
    CCDSetTocReader([] { return CCDDiscLookup{CCDDiscLookup::NoDrive, {}, {}}; });
    QSettings settings;
    // The cached disc: one entry here and, under the second key, one list of its two songs. The
    // times are given twice and must agree: 3:58 is 3 * 60 + 58 = 238 seconds, and 4:53 is 293.
    settings.setValue(QStringLiteral("FTCDDBDiscs"),
                      QVariantList{QVariantMap{{"Name", "Disc"}, {"CDDisc", true}, {"DISC CDDB ID", "13031e03"}}});
    // The inner list is wrapped in a QVariant to make it one element of the outer list; without
    // the wrapping the songs could end up as the outer list itself.
    settings.setValue(QStringLiteral("FTCDDBSongs"),
                      QVariantList{QVariant(QVariantList{
                          QVariantMap{{"Name", "Intro"}, {"Total Time", "3:58"}, {"Total Time Seconds", 238}, {"Track ID", 0}},
                          QVariantMap{{"Name", "Song"}, {"Total Time", "4:53"}, {"Total Time Seconds", 293}, {"Track ID", 1}}})});
    ASSERT_NE(pane(), nullptr);
    choose(QStringLiteral("music cd"));
    auto *dialog = qobject_cast<CCDCDDBImportDialog *>(pane()->dialogForSource(QStringLiteral("music cd")));
    ASSERT_NE(dialog, nullptr);
    // The drive is read on the long-work runner.
    ASSERT_TRUE(waitFor([&] { return dialog->noteLabel()->text().contains(QStringLiteral("No CD drive was found.")); }));
    lumora::test::drainEvents();
    // A missing drive does not close the dialog: it stays open with the note, and the cached songs
    // fill the two rows below.
    ASSERT_TRUE(dialog->window()->isVisible());
    EXPECT_TRUE(dialog->noteLabel()->isVisibleTo(dialog->window()));
    ASSERT_EQ(dialog->trackTable()->rowCount(), 2);
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_FALSE(dialog->window()->isVisible());
    EXPECT_EQ(pane()->identifierOfSelectedMediaView(), QStringLiteral("music"));
    EXPECT_EQ(pane()->importedList().size(), 2);
    EXPECT_TRUE(pane()->recordsView(QStringLiteral("music"))->document()->toPlainText().contains(QStringLiteral("Song")));
    // Window > Import > Music is offered now that the group has a source.
    CCMainMenuBar *bar = CCMainMenuBar::shared();
    // The item's visibility is read after a validation pass, so that it reflects the import just
    // made.
    bar->validate();
    EXPECT_TRUE(bar->itemFor(QStringLiteral("musicButton:"))->isVisible());
}

TEST_F(DiscVideoSourcesTest, PreferencesHoldTheCDDatabaseServerAndAddress)
{
    CCDMainPropertiesController *properties = CCDMainPropertiesController::properties();
    properties->showWindow();
    properties->preferencesTabChange(1);
    QLineEdit *server = properties->cddbServerField();
    QLineEdit *email = properties->cddbEmailField();
    ASSERT_NE(server, nullptr);
    // The default server is shown as a placeholder while the field itself holds no text.
    EXPECT_EQ(server->placeholderText(), QStringLiteral("gnudb.gnudb.org"));
    email->setText(QStringLiteral("me@example.org"));
    // setText does not send editingFinished, which Qt ties to Return or loss of focus, so the
    // signal is sent by hand to have the value stored.
    emit email->editingFinished();
    server->setText(QStringLiteral("cddb.example.org"));
    emit server->editingFinished();
    // Read through new QSettings objects, so that the stored values are checked and not the
    // fields' text.
    EXPECT_EQ(QSettings().value(QStringLiteral("FTCDDBEmail")).toString(), QStringLiteral("me@example.org"));
    EXPECT_EQ(QSettings().value(QStringLiteral("FTCDDBServer")).toString(), QStringLiteral("cddb.example.org"));
    server->clear();
    emit server->editingFinished();
    // Emptying the field removes the key. An empty string stored under it would fail here, since
    // contains() would still be true.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("FTCDDBServer")));
    properties->close();
}

TEST_F(DiscVideoSourcesTest, VideoFilesAskForAFolderAndImportRecordsWithPosters)
{
    QTemporaryDir dir;
    const QString clips = dir.filePath(QStringLiteral("Clips"));
    QDir().mkpath(clips);
    ASSERT_TRUE(lumora::test::writeVideoClip(clips + QStringLiteral("/a.mp4"), "mpeg4", 20));
    ASSERT_TRUE(lumora::test::writeVideoClip(clips + QStringLiteral("/b.webm"), "libvpx", 20));
    ModalAnswers answers;
    // Queued before choose(), because the folder chooser is modal and needs its answer waiting
    // when it opens.
    answers.then(ModalAnswers::chooseFile(clips));
    choose(QStringLiteral("video folder"));
    auto *dialog = qobject_cast<CCDVideoFilesImportDialog *>(pane()->dialogForSource(QStringLiteral("video folder")));
    ASSERT_NE(dialog, nullptr);
    // The first opening asks for the folder.
    ASSERT_TRUE(waitFor([&] { return dialog->rootFolder() != nullptr; }));
    lumora::test::drainEvents();
    ASSERT_TRUE(dialog->window()->isVisible());
    ASSERT_EQ(dialog->videosTableView()->rowCount(), 2);
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_EQ(pane()->identifierOfSelectedMediaView(), QStringLiteral("video"));
    EXPECT_EQ(pane()->importedList().size(), 2);
    ASSERT_NE(pane()->videoView(), nullptr);
    // One poster for each of the two clips, matching the two records in the list.
    EXPECT_EQ(pane()->videoView()->catalog()->imagesCount(), 2);
    EXPECT_FALSE(pane()->recordsView(QStringLiteral("video"))->document()->toPlainText().isEmpty());
    // Window > Import > Video is offered.
    CCMainMenuBar::shared()->validate();
    EXPECT_TRUE(CCMainMenuBar::shared()->itemFor(QStringLiteral("videoButton:"))->isVisible());
}

TEST_F(DiscVideoSourcesTest, DiscProjectAndIDVDReadTheChosenProject)
{
    QTemporaryDir dir;
    const QString brasero = dir.filePath(QStringLiteral("mix.brasero"));
    QFile::copy(QStringLiteral(LUMORA_SOURCE_DIR "/tests/import/data/project.brasero"), brasero);
    ModalAnswers answers;
    answers.then(ModalAnswers::chooseFile(brasero));
    choose(QStringLiteral("music crispel"));
    // This source is followed through the pane's list, with no import dialog to press a button in.
    ASSERT_TRUE(waitFor([&] { return pane()->importedList().size() == 2; }));
    EXPECT_EQ(pane()->identifierOfSelectedMediaView(), QStringLiteral("music"));
    EXPECT_EQ(pane()->importSourcePopup()->currentText().trimmed(), QStringLiteral("Disc Project"));
    EXPECT_TRUE(pane()->recordsView(QStringLiteral("music"))->document()->toPlainText().contains(QStringLiteral("Opening Song")));

    const QString package = dir.filePath(QStringLiteral("Holiday.dvdproj"));
    // An iDVD project is a folder, so the package is built around the data file at the path where
    // the reader looks for it.
    QDir().mkpath(package + QStringLiteral("/Contents/Resources"));
    QFile::copy(QStringLiteral(LUMORA_SOURCE_DIR "/tests/import/data/idvd6-ProjectData"),
                package + QStringLiteral("/Contents/Resources/ProjectData"));
    // The one picture in the package, and so the single image expected in the catalog at the end.
    QImage(8, 8, QImage::Format_RGB32).save(package + QStringLiteral("/Contents/Resources/menu.png"));
    answers.then(ModalAnswers::chooseFile(package));
    choose(QStringLiteral("video iDvd"));
    // Seven differs from the two entries left by the disc project, so the old list cannot satisfy
    // this wait.
    ASSERT_TRUE(waitFor([&] { return pane()->importedList().size() == 7; }));
    EXPECT_EQ(pane()->identifierOfSelectedMediaView(), QStringLiteral("video"));
    EXPECT_TRUE(pane()->recordsView(QStringLiteral("video"))->document()->toPlainText().startsWith(QStringLiteral("Wedding\nOur Day")));
    EXPECT_EQ(pane()->videoView()->catalog()->imagesCount(), 1);
}

// A binary property list written by hand, so that one object can be named many times.
class BinaryPlist
{
public:
    // Writes marker 0x5n, where n is the length up to 14; n = 15 says that an integer with the
    // true length follows. "Count" starts with 0x55, while the 24 characters of "Inspection
    // property list" start with 0x5f 0x12 00 00 00 18. The text must be ASCII. Equal texts are not
    // merged: each call adds an object and returns its number.
    int string(const QByteArray &text)
    {
        QByteArray bytes(1, char(0x50 | std::min<int>(int(text.size()), 15)));
        if (text.size() >= 15)
            bytes += integerBytes(text.size());
        return add(bytes + text);
    }
    int integer(qint64 value) { return add(integerBytes(value)); }
    // A dictionary of keys and values given as object numbers (refs are two bytes).
    int dict(const QList<std::pair<int, int>> &entries)
    {
        // The count is coded as for strings: one entry gives 0xd1, and the 10,001 entries of the
        // menu list give 0xdf 0x12 00 00 27 11.
        QByteArray bytes(1, char(0xd0 | std::min<int>(int(entries.size()), 15)));
        if (entries.size() >= 15)
            bytes += integerBytes(entries.size());
        // The format wants all key references first and then all value references in the same
        // order; written pair by pair they would be misread.
        for (const auto &entry : entries)
            bytes += ref(entry.first);
        for (const auto &entry : entries)
            bytes += ref(entry.second);
        return add(bytes);
    }
    // Object `top` is the root; refs and offsets are written with two and four bytes.
    QByteArray bytes(int top) const
    {
        QByteArray out = "bplist00";
        QList<quint32> offsets;
        for (const QByteArray &object : m_objects) {
            // Taken before the object is appended, so it points at the object's marker byte; the
            // first is 8, just past the header.
            offsets << quint32(out.size());
            out += object;
        }
        // Noted before the offsets are appended, because the trailer must give the start of the
        // table.
        const quint64 table = quint64(out.size());
        for (quint32 offset : offsets)
            out += big(offset, 4);
        // The trailer is 32 bytes: 6 zeros, the two widths, and three numbers of 8 bytes. The
        // widths 4 and 2 must match those used for the offsets above and in ref().
        out += QByteArray(6, 0);
        out += char(4);
        out += char(2);
        out += big(quint64(m_objects.size()), 8) + big(quint64(top), 8) + big(table, 8);
        return out;
    }

private:
    static QByteArray big(quint64 value, int size)
    {
        QByteArray out(size, 0);
        // Fills from the last byte backwards, so 10000 in two bytes becomes 27 10. Bits that do
        // not fit in size are dropped silently.
        for (int i = size - 1; i >= 0; --i, value >>= 8)
            out[i] = char(value & 0xff);
        return out;
    }
    // Marker 0x12 means an integer of four bytes. It serves as an object and as the length after a
    // string or dictionary marker, so values must lie between 0 and 2^32 - 1.
    static QByteArray integerBytes(qint64 value) { return QByteArray(1, char(0x12)) + big(quint64(value), 4); }
    // Two bytes allow object numbers up to 65,535; a larger one would wrap round to another
    // object.
    static QByteArray ref(int object) { return big(quint64(object), 2); }
    int add(const QByteArray &object)
    {
        // An object's position is its number, so nothing may be removed or reordered. Children are
        // added before the dictionary that refers to them.
        m_objects << object;
        return int(m_objects.size()) - 1;
    }
    QList<QByteArray> m_objects;
};

// An iDVD 4 project of 130 KB whose 10,000 menus are one shared menu, each claiming 10,000
// buttons: the read is bounded by the file's size (not a hundred million look-ups, which took
// longer than the dialog's 20 s), so the texts come in, at most one a byte of the file.
TEST_F(DiscVideoSourcesTest, IDVDProjectSharingOneMenuIsReadWithinItsSize)
{
    constexpr int kCount = 10000;
    BinaryPlist plist;
    QList<int> numbers;
    // The keys "1" to "10000" become objects 0 to 9,999 and take 48,894 bytes, a good part of the
    // file.
    for (int i = 1; i <= kCount; ++i)
        numbers << plist.string(QByteArray::number(i));
    const int count = plist.integer(kCount);
    const auto key = [&](const char *name) { return plist.string(name); };
    const auto valueOf = [&](const char *text) { return plist.dict({{key("Value"), plist.string(text)}}); };
    const int button = plist.dict({{key("Inspection property list"), plist.dict({{key("ButtonName"), valueOf("Play")}})}});
    // Ten thousand buttons claimed, one there.
    const int buttons = plist.dict({{key("Count"), count}, {numbers.first(), button}});
    const int menu = plist.dict(
        {{key("Base info"), plist.dict({{key("Inspection property list"), plist.dict({{key("MenuTitle"), valueOf("Menu")}})}})},
         {key("Button folder"), plist.dict({{key("Base info"), plist.dict({{key("Children"), buttons}})}})}});
    QList<std::pair<int, int>> menuEntries {{key("Count"), count}};
    // Every key refers to the same menu object, so a further menu costs four bytes of references
    // and no copy of its contents.
    for (int n : numbers)
        menuEntries << std::pair {n, menu};
    const int menus = plist.dict(menuEntries);
    const int root = plist.dict({{key("Disk name"), plist.string("Shared")},
                                 {key("Menu folder"), plist.dict({{key("Base info"), plist.dict({{key("Children"), menus}})}})}});
    const QByteArray data = plist.bytes(root);

    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Shared.dvdproj"));
    QDir().mkpath(package + QStringLiteral("/Contents/Resources"));
    QFile file(package + QStringLiteral("/Contents/Resources/ProjectData"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
    // Closing flushes the buffered data, so the whole project is on disk before the dialog reads
    // it.
    file.close();

    ModalAnswers answers;
    answers.then(ModalAnswers::chooseFile(package));
    choose(QStringLiteral("video iDvd"));
    // Three times the usual wait, as the list is filled once the large project has been read.
    ASSERT_TRUE(waitFor([&] { return !pane()->importedList().isEmpty(); }, 60000));
    const QVariantList texts = pane()->importedList();
    // The order is the disc's name, then the first menu's title, then its button's.
    EXPECT_EQ(texts.first().toString(), QStringLiteral("Shared"));
    EXPECT_EQ(texts.at(1).toString(), QStringLiteral("Menu"));
    EXPECT_EQ(texts.at(2).toString(), QStringLiteral("Play"));
    // At most one text a byte of the file, besides the disc's name.
    EXPECT_LE(texts.size(), data.size() + 1);
}

} // namespace
