// The disc and video sources of the import pane in a document window: each opens its dialog
// from the pane's pop-up, and what it imports shows as tagged text in its group.
#include "common/VideoClips.h"
#include "import/CCDAudioCDToc.h"
#include "import/CCDCDDBImportDialog.h"
#include "import/CCDCatalogMediaView.h"
#include "import/CCDDragTextImageView.h"
#include "import/CCDImportVideoView.h"
#include "import/CCDVideoFilesImportDialog.h"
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

bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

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
        CCDSetTocReader({});
        c->setCloseGuard({});
        WindowTest::TearDown();
    }
    CCDCatalogMediaView *pane() const
    {
        QWidget *page = CCSourcePanel::pages(c)->widget(0);
        return page ? page->findChild<CCDCatalogMediaView *>() : nullptr;
    }
    // Chooses a source in the pane's pop-up as the user does.
    void choose(const QString &source)
    {
        QComboBox *popup = pane()->importSourcePopup();
        const int index = popup->findData(source, Qt::UserRole + 1);
        ASSERT_GE(index, 0);
        auto *model = qobject_cast<QStandardItemModel *>(popup->model());
        ASSERT_TRUE(model->item(index)->isEnabled()) << source.toStdString();
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }
    CCMainWindowController *c = nullptr;
};

TEST_F(DiscVideoSourcesTest, AudioCDSaysThereIsNoDriveAndImportsTheCachedDisc)
{
    CCDSetTocReader([] { return CCDDiscLookup{CCDDiscLookup::NoDrive, {}, {}}; });
    QSettings settings;
    settings.setValue(QStringLiteral("FTCDDBDiscs"),
                      QVariantList{QVariantMap{{"Name", "Disc"}, {"CDDisc", true}, {"DISC CDDB ID", "13031e03"}}});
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
    EXPECT_EQ(server->placeholderText(), QStringLiteral("gnudb.gnudb.org"));
    email->setText(QStringLiteral("me@example.org"));
    emit email->editingFinished();
    server->setText(QStringLiteral("cddb.example.org"));
    emit server->editingFinished();
    EXPECT_EQ(QSettings().value(QStringLiteral("FTCDDBEmail")).toString(), QStringLiteral("me@example.org"));
    EXPECT_EQ(QSettings().value(QStringLiteral("FTCDDBServer")).toString(), QStringLiteral("cddb.example.org"));
    server->clear();
    emit server->editingFinished();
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
    EXPECT_EQ(pane()->videoView()->catalog()->count(), 2);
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
    ASSERT_TRUE(waitFor([&] { return pane()->importedList().size() == 2; }));
    EXPECT_EQ(pane()->identifierOfSelectedMediaView(), QStringLiteral("music"));
    EXPECT_EQ(pane()->importSourcePopup()->currentText().trimmed(), QStringLiteral("Disc Project"));
    EXPECT_TRUE(pane()->recordsView(QStringLiteral("music"))->document()->toPlainText().contains(QStringLiteral("Opening Song")));

    const QString package = dir.filePath(QStringLiteral("Holiday.dvdproj"));
    QDir().mkpath(package + QStringLiteral("/Contents/Resources"));
    QFile::copy(QStringLiteral(LUMORA_SOURCE_DIR "/tests/import/data/idvd6-ProjectData"),
                package + QStringLiteral("/Contents/Resources/ProjectData"));
    QImage(8, 8, QImage::Format_RGB32).save(package + QStringLiteral("/Contents/Resources/menu.png"));
    answers.then(ModalAnswers::chooseFile(package));
    choose(QStringLiteral("video iDvd"));
    ASSERT_TRUE(waitFor([&] { return pane()->importedList().size() == 7; }));
    EXPECT_EQ(pane()->identifierOfSelectedMediaView(), QStringLiteral("video"));
    EXPECT_TRUE(pane()->recordsView(QStringLiteral("video"))->document()->toPlainText().startsWith(QStringLiteral("Wedding\nOur Day")));
    EXPECT_EQ(pane()->videoView()->catalog()->count(), 1);
}

} // namespace
