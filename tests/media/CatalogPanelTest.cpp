// The catalog panel in a document window: the source buttons and menus show it, the import
// pane imports a text file through its dialog, the records show as tagged text, a drag puts
// them on the page and the template's text holder is refilled as one undo step.
#include "foundation/CAEnvironment.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/text/CCDTextFileImportDialog.h"
#include "import/music/CCDmp3FilesImportDialog.h"
#include "import/AudioFixtures.h"
#include "import/core/CCDImportDataView.h"
#include "import/music/CCDImportMusicView.h"
#include "shell/CCDMainPropertiesController.h"
#include "import/music/CCDiTunesImportDialog.h"
#include "import/MusicLibraryFixture.h"
#include "common/DataHolderSupport.h"
#include "mainwindow/CCDataHolderCommands.h"
#include "model/CFTPicture.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCModeMatrix.h"
#include "mainwindow/CCSourcePanel.h"
#include "media/catalog/CCCatalogScroller.h"
#include "media/designs/CCDCatalogDesignController.h"
#include "media/catalog/CCatalogTabView.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"
#include "text/CCTextAttributes.h"
#include "mainwindow/ModalAnswers.h"
#include "mainwindow/WindowTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QUrl>
#include <QTreeWidget>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

using windowtest::ModalAnswers;

// Drives the catalog panel of a real document window from the user's side and checks what reaches
// the records view, the settings and the page. The import tests share one path: select the import
// tab, pick a source in the pop-up, wait until its dialog has read its data, press an import
// button, then compare texts. The window and a temporary folder come from the fixture, while
// QSettings carries choices between the application and the checks. Combo box signals are emitted
// by hand, because setCurrentIndex does not send activated. File choosers need their answer queued
// before the source is activated. The last test stands apart and works on a bare scroller.
constexpr Qt::DropActions kAll = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Runs the event loop until `done` (the long-work runner reads on its own thread).
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    // The condition is tested before any event runs, so one that already holds returns at once
    // with events still pending. Callers therefore drain the events themselves before they look at
    // widgets.
    QElapsedTimer clock;
    clock.start();
    // processEvents returns as soon as nothing is pending, so this polls rather than sleeps. The
    // 10 ms limit bounds one pass, not the wait for an event.
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition met during the last pass before the time limit still counts
    // as success.
    return done();
}

// Fixture with one open document window and one scratch folder per test. The helpers look widgets
// up anew on each call instead of keeping pointers, since the pane does not exist until the import
// tab has been shown.
class CatalogPanelTest : public windowtest::WindowTest
{
protected:
    void SetUp() override
    {
        // The base class must be set up before a window can be opened from it.
        WindowTest::SetUp();
        c = openWindow();
    }
    void TearDown() override
    {
        // Empties the close guard while c can still be used, before the base class takes the test
        // down.
        c->setCloseGuard({});
        WindowTest::TearDown();
    }
    // Finds the pane inside the first page of the source panel. The result is null while that page
    // or the pane is not there, so tests select the import tab first and then assert on it.
    CCDCatalogMediaView *pane() const
    {
        QWidget *page = CCSourcePanel::pages(c)->widget(0);
        return page ? page->findChild<CCDCatalogMediaView *>() : nullptr;
    }
    // Looks the source up by the identifier stored in role UserRole + 1, not by its visible title.
    // The identifier must be in the list: findData gives -1 for an unknown one, and there is no
    // item at that row.
    bool sourceEnabled(const QString &source) const
    {
        QComboBox *popup = pane()->importSourcePopup();
        auto *model = qobject_cast<QStandardItemModel *>(popup->model());
        return model->item(popup->findData(source, Qt::UserRole + 1))->isEnabled();
    }
    // Gives the tag number of the character at index `at`, or 0 if it carries none.
    int tagAt(const QTextDocument *text, int at) const
    {
        // QTextCursor takes only a non-const document. The cast is for that alone, as the cursor
        // just reads.
        QTextCursor cursor(const_cast<QTextDocument *>(text));
        // charFormat describes the character before the cursor, so the cursor goes one past the
        // wanted one: for index 0 it stands at position 1.
        cursor.setPosition(at + 1);
        return CCText::hasTextTag(cursor.charFormat()) ? CCText::textTag(cursor.charFormat()).tag() : 0;
    }
    CCMainWindowController *c = nullptr;
    // Each test gets a new fixture object, so files of the same name, such as Library.xml, never
    // meet. The folder is removed with the fixture, after TearDown.
    QTemporaryDir dir;
};

TEST_F(CatalogPanelTest, SourceButtonAndMenuShowTheImportPane)
{
    // The pane is built when first shown, by the toolbar's source button.
    CCatalogTabView *panel = CCatalogTabView::of(c);
    ASSERT_NE(panel, nullptr);
    CCModeMatrix *matrix = c->mediaMatrix();
    CCModeCell *importCell = nullptr;
    for (CCModeCell *cell : matrix->cells())
        if (cell->representedObject().toString() == QLatin1String("import"))
            importCell = cell;
    ASSERT_NE(importCell, nullptr);
    // Leaves for another tab first, so that choosing "import" is a real change whichever tab the
    // window opened with.
    c->selectSourceTab(QStringLiteral("clipart"));
    // Uses the identifier held by the matrix cell, which shows that the cell and the tab go by the
    // same name.
    c->selectSourceTab(importCell->representedObject().toString());
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(CAEnvironment::catalogDesignItemId(), QStringLiteral("import"));
    // Every source is listed; those without a dialog are disabled.
    EXPECT_TRUE(sourceEnabled(QStringLiteral("data file")));
    EXPECT_TRUE(sourceEnabled(QStringLiteral("data folder")));
    EXPECT_TRUE(sourceEnabled(QStringLiteral("music mp3")));
    EXPECT_TRUE(sourceEnabled(QStringLiteral("music iTunes")));
    EXPECT_TRUE(sourceEnabled(QStringLiteral("data lyrics")));
    // The six identifiers share one expectation, so the failing one is added to the message.
    for (const char *photos : {"photo photos", "photo iPhoto", "photo aperture", "photo folder", "video photos", "video iPhoto"})
        EXPECT_TRUE(sourceEnabled(QString::fromLatin1(photos))) << photos;

    // Window > Import: "Files and Data" shows the data group; each group has a source now.
    CCMainMenuBar *bar = CCMainMenuBar::shared();
    bar->validate();
    QAction *files = bar->itemFor(QStringLiteral("filesButton:"));
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->isVisible());
    EXPECT_TRUE(bar->itemFor(QStringLiteral("musicButton:"))->isVisible());
    EXPECT_TRUE(bar->itemFor(QStringLiteral("photoButton:"))->isVisible());
    // Collapsing the panel and moving to another tab gives the menu item both things to do.
    // Otherwise the checks after the trigger could pass without it doing anything.
    c->collapseClipartPanel();
    ASSERT_FALSE(c->isClipartPanelExpanded());
    c->selectSourceTab(QStringLiteral("design"));
    // The menu opens the folder dialog as the data group's last source: cancel it.
    ModalAnswers answers;
    // Queued before the trigger, because a modal dialog would otherwise keep the test waiting for
    // an answer. The cast requires that the widget handed over is a QDialog.
    answers.then([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    files->trigger();
    lumora::test::drainEvents();
    EXPECT_TRUE(c->isClipartPanelExpanded());
    EXPECT_EQ(c->sourceTab(), QStringLiteral("import"));
    EXPECT_EQ(pane()->identifierOfSelectedMediaView(), QStringLiteral("data"));
    // Closes the source's own dialog too if it is there, so it does not stay open over the design
    // pane checks.
    if (QDialog *folder = pane()->dialogForSource(QStringLiteral("data folder"))->window())
        folder->reject();
    lumora::test::drainEvents();

    // The design pane: its pop-up picks the sub-view and remembers it.
    panel->selectTabViewWithIdentifier(QStringLiteral("design"));
    ASSERT_NE(panel->designController(), nullptr);
    CCDCatalogDesignView *design = panel->designController()->view();
    design->importSourcePopup()->setCurrentIndex(1);
    // Stands for the user's choice: setting the index alone changes what the pop-up displays but
    // does not send this signal.
    emit design->importSourcePopup()->activated(1);
    EXPECT_EQ(panel->designSubViewWithIdentifier(), QStringLiteral("collages"));
    EXPECT_EQ(CAEnvironment::designViewItemId(), QStringLiteral("collages"));
    // This call must leave the sub-view alone: "collages" is still the answer afterwards.
    panel->designController()->changeDesignView(3);
    EXPECT_EQ(panel->designSubViewWithIdentifier(), QStringLiteral("collages"));
}

TEST_F(CatalogPanelTest, TextFileImportShowsTaggedTextRefillsHoldersAndDragsOntoThePage)
{
    // A template text box that takes the records.
    auto *holder = new CFTTextExt(20, 20, 200, 80);
    // The holder has its own format, separate from the records view. Here #00 gives the first
    // column and #01 the second, so the record Intro,1:05 becomes "Intro (1:05)", and the
    // delimiter puts a line break between records.
    holder->SetFormatString(CDDString(QStringLiteral("#00 (#01)")));
    holder->SetDelimeterString(CDDString(QStringLiteral("\n")));
    QTextDocument old;
    old.setPlainText(QStringLiteral("Old"));
    holder->SetAttributedString(old);
    c->ftDocument()->AddObject(holder, 0, false, false);
    UndoManager *undo = c->undoManager();
    // Forgets the steps made while setting up. Only then does an empty stack after one undo prove
    // that the import was a single step.
    undo->removeAllActions();

    const QString path = dir.filePath(QStringLiteral("tracks.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three lines but two records: the first line names the columns, which is why the table is
    // expected to have 2 rows.
    file.write("Name,Time\nIntro,1:05\nSong,3:30\n");
    file.close();

    c->selectSourceTab(QStringLiteral("import"));
    CCDCatalogMediaView *p = pane();
    ASSERT_NE(p, nullptr);
    QComboBox *popup = p->importSourcePopup();
    const int textFile = popup->findData(QStringLiteral("data file"), Qt::UserRole + 1);
    ModalAnswers answers;
    // The file is chosen in advance, since activating the source asks for it.
    answers.then(ModalAnswers::chooseFile(path));
    popup->setCurrentIndex(textFile);
    emit popup->activated(textFile);
    auto *dialog = qobject_cast<CCDTextFileImportDialog *>(p->dialogForSource(QStringLiteral("data file")));
    ASSERT_NE(dialog, nullptr);
    // The reader appears only once the file has been read, so the table must not be examined
    // before this.
    ASSERT_TRUE(waitFor([&] { return dialog->reader() != nullptr; }));
    lumora::test::drainEvents();
    ASSERT_TRUE(dialog->window()->isVisible());
    ASSERT_EQ(dialog->tableView()->model()->rowCount(), 2);
    QTest::mouseClick(dialog->importAllButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_FALSE(dialog->window()->isVisible());

    // The records as tagged text, in the text-file format "First Field Column".
    CCDDragTextImageView *records = p->recordsView(QStringLiteral("data"));
    EXPECT_EQ(records->document()->toPlainText(), QStringLiteral("Intro\nSong"));
    // The first character already carries tag 30. The same number is expected on the name in the
    // dropped text box, so the tag travels with the field.
    EXPECT_EQ(tagAt(records->document(), 0), 30);
    EXPECT_TRUE(p->importDataFormatsPopUp()->isEnabled());
    // Another format from the pop-up.
    const int all = p->importDataFormatsPopUp()->findText(QStringLiteral("All Fields"));
    // findText gives -1 for a missing title, and going on with that would clear the pop-up's
    // selection.
    ASSERT_GE(all, 0);
    p->importDataFormatsPopUp()->setCurrentIndex(all);
    emit p->importDataFormatsPopUp()->activated(all);
    // This format puts the record's number in front and parts the fields with tabs: record 1 with
    // Intro and 1:05 reads 1, tab, Intro, tab, 1:05.
    EXPECT_EQ(records->document()->toPlainText(), QStringLiteral("1\tIntro\t1:05\n2\tSong\t3:30"));
    EXPECT_EQ(QSettings().value(QStringLiteral("VoskImportDataFormatTitle")).toString(), QStringLiteral("All Fields"));
    EXPECT_EQ(QSettings().value(QStringLiteral("FTImportLastItemID")).toString(), QStringLiteral("data file"));
    // The last source is kept twice, once overall and once for its group. The music test checks
    // the matching key of the music group.
    EXPECT_EQ(QSettings().value(QStringLiteral("FTImportDataLastItemID")).toString(), QStringLiteral("data file"));
    EXPECT_TRUE(QSettings().contains(QStringLiteral("FTTextFileDialogPosition")));

    // The holder was refilled, as one undo step.
    EXPECT_EQ(holder->textStorage()->toPlainText(), QStringLiteral("Intro (1:05)\nSong (3:30)"));
    undo->undo();
    EXPECT_EQ(holder->textStorage()->toPlainText(), QStringLiteral("Old"));
    // Nothing is left to undo, so neither the import nor the change of format added a step beside
    // the refill.
    EXPECT_FALSE(undo->canUndo());
    undo->redo();
    EXPECT_EQ(holder->textStorage()->toPlainText(), QStringLiteral("Intro (1:05)\nSong (3:30)"));

    // Choosing the source again shows the last result without the dialog, and refills nothing.
    emit popup->activated(textFile);
    EXPECT_FALSE(dialog->window()->isVisible());
    EXPECT_EQ(records->document()->toPlainText(), QStringLiteral("1\tIntro\t1:05\n2\tSong\t3:30"));

    // Dragging the records onto an empty spot makes a text box with the tags.
    std::unique_ptr<QMimeData> data(records->createDragData());
    ASSERT_NE(data, nullptr);
    CCDocView *canvas = c->docView();
    // Keeps the number rather than the list, to compare with after the drop has added to the
    // layer.
    const size_t before = c->ftDocument()->GetComponents(0, false, false).size();
    // The holder starts at 20 and is 80 high, so it ends at 100. A point at 200 down the page lies
    // well below it, and the drop cannot land in the holder.
    const QPoint at = canvas->widgetPointFromPage(QPointF(40, 200)).toPoint();
    // Enter, move and drop are sent straight to the canvas in the order of a real drag, which
    // avoids the blocking loop of QDrag. All of them offer copy, move and link and leave the
    // choice to the canvas.
    QDragEnterEvent enter(at, kAll, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    QDragMoveEvent move(at, kAll, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QDropEvent drop(at, kAll, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    lumora::test::drainEvents();
    const FTComponentList &layer = c->ftDocument()->GetComponents(0, false, false);
    ASSERT_EQ(layer.size(), before + 1);
    // New objects go to the end of the layer's list, so the last one is the box made by the drop.
    auto *made = dynamic_cast<CFTTextExt *>(layer.back());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->textStorage()->toPlainText(), QStringLiteral("1\tIntro\t1:05\n2\tSong\t3:30"));
    // Index 2 is the "I" of Intro, after the "1" and the tab.
    EXPECT_EQ(tagAt(made->textStorage(), 2), 30);
    // The box receives the format as well as the text: #NO stands where the record's number is and
    // #AF where its fields are.
    EXPECT_EQ(made->GetFormatString().getData(), QStringLiteral("#NO\t#AF"));

    c->window()->resize(1000, 700);
    lumora::test::drainEvents();
    lumora::test::saveArtifact(c->window()->grab().toImage(), QStringLiteral("catalog_panel_text_import.png"));
}

// Covers the music group with two file types in one folder, an MP3 with ID3 tags and a FLAC with
// comments, which must end up in the same track list.
TEST_F(CatalogPanelTest, AudioFilesImportShowsTheTracksInTheMusicGroup)
{
    using namespace audiofixture;
    const QString folder = dir.filePath(QStringLiteral("Album"));
    QDir().mkpath(folder);
    write(folder + QStringLiteral("/1.mp3"), id3v2(3, {{"TIT2", latin1Text("Intro")}, {"TPE1", latin1Text("Band")}}) + mpegFrames(4));
    write(folder + QStringLiteral("/2.flac"), flac({"TITLE=Song", "ARTIST=Band"}, QByteArray(), 200));

    c->selectSourceTab(QStringLiteral("import"));
    CCDCatalogMediaView *p = pane();
    ASSERT_NE(p, nullptr);
    QComboBox *popup = p->importSourcePopup();
    const int files = popup->findData(QStringLiteral("music mp3"), Qt::UserRole + 1);
    // The first showing asks for the folder.
    ModalAnswers answers;
    // The answer is a folder here, though it goes through the same helper as a file.
    answers.then(ModalAnswers::chooseFile(folder));
    popup->setCurrentIndex(files);
    emit popup->activated(files);
    auto *dialog = qobject_cast<CCDmp3FilesImportDialog *>(p->dialogForSource(QStringLiteral("music mp3")));
    ASSERT_NE(dialog, nullptr);
    // The list object is tested first, and only then its length. Both tracks must have been read
    // before a column is clicked.
    ASSERT_TRUE(waitFor([&] { return dialog->musicFolderList() != nullptr && dialog->shownList().size() == 2; }));
    lumora::test::drainEvents();
    ASSERT_TRUE(dialog->window()->isVisible());
    // The expected text has Intro before Song, so the rows are ordered by a column instead of
    // being left as the reading delivered them.
    dialog->clickColumn(QStringLiteral("number"));
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_FALSE(dialog->window()->isVisible());
    EXPECT_EQ(p->identifierOfSelectedMediaView(), QStringLiteral("music"));
    EXPECT_EQ(p->recordsView(QStringLiteral("music"))->document()->toPlainText(), QStringLiteral("Intro\nSong"));
    EXPECT_EQ(QSettings().value(QStringLiteral("FTImportMusicLastItemID")).toString(), QStringLiteral("music mp3"));
}

TEST_F(CatalogPanelTest, MusicLibraryPlaylistFillsATemplatesTextsAndPicturesAsOneStep)
{
    using namespace audiofixture;
    // Two tracks with a cover each, in the playlist "Mix" of a library chosen in Preferences.
    QList<musiclibrary::Track> tracks;
    // Track 1, "One", gets the red cover and track 2, "Two", the blue one, so a colour on the page
    // tells which track filled a holder.
    const QColor colours[] = {Qt::red, Qt::blue};
    for (int i = 0; i < 2; ++i) {
        const QString file = dir.filePath(QStringLiteral("t%1.mp3").arg(i));
        // The title inside the file is only "x". If the records show "One" and "Two", the names
        // came from the library and not from the files.
        write(file, id3v2(3, {{"TIT2", latin1Text("x")}, {"APIC", apicBody(picture(8, 8, "PNG", colours[i]))}}) + mpegFrames(2));
        // Identifiers start at 1 and are what the playlists refer to. The length is in
        // milliseconds: 61000 is 61 seconds, shown later as 1:01.
        tracks << musiclibrary::Track{i + 1, i == 0 ? QStringLiteral("One") : QStringLiteral("Two"), QStringLiteral("Band"), 61000,
                                      QStringLiteral("<key>Location</key><string>%1</string><key>Artwork Count</key><integer>1</integer>")
                                          .arg(QUrl::fromLocalFile(file).toString())};
    }
    const QString library = dir.filePath(QStringLiteral("Library.xml"));
    write(library, musiclibrary::library(tracks, {{QStringLiteral("Library"), QStringLiteral("Master"), QStringLiteral("M"), QString(), {1, 2}},
                                                  {QStringLiteral("Mix"), QString(), QStringLiteral("X"), QString(), {2, 1}}}));
    // Stored before the source is activated, so that the dialog finds this library when it reads.
    QSettings().setValue(QStringLiteral("FTMusicLibraryPath"), library);

    // The music template: a text holder and picture holders.
    auto *holder = new CFTTextExt(20, 120, 200, 80);
    holder->SetFormatString(CDDString(QStringLiteral("#SN (#SD)")));
    holder->SetDelimeterString(CDDString(QStringLiteral("\n")));
    QTextDocument old;
    old.setPlainText(QStringLiteral("Old"));
    holder->SetAttributedString(old);
    c->ftDocument()->AddObject(holder, 0, false, false);
    const QList<CFTPicture *> pictures = lumora::test::addHolderPictures(c->ftDocument());
    UndoManager *undo = c->undoManager();
    // Lets whatever adding the objects has set off finish first, so that it cannot leave a step on
    // the stack once that is cleared.
    lumora::test::drainEvents();
    undo->removeAllActions();

    c->selectSourceTab(QStringLiteral("import"));
    CCDCatalogMediaView *p = pane();
    ASSERT_NE(p, nullptr);
    // Set up before the import starts, since a spy misses signals sent before it exists.
    QSignalSpy artwork(p, &CCDCatalogMediaView::musicArtworkLoaded);
    QComboBox *popup = p->importSourcePopup();
    const int itunes = popup->findData(QStringLiteral("music iTunes"), Qt::UserRole + 1);
    popup->setCurrentIndex(itunes);
    emit popup->activated(itunes);
    auto *dialog = qobject_cast<CCDiTunesImportDialog *>(p->dialogForSource(QStringLiteral("music iTunes")));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog->isImported() && !dialog->shownList().isEmpty(); }))
        << dialog->isImported() << " " << dialog->shownList().size() << " " << dialog->outlineView()->topLevelItemCount();
    lumora::test::drainEvents();
    // "Mix" lists track 2 before track 1, so the expected order Two, One can only come from the
    // playlist.
    ASSERT_TRUE(dialog->selectPlaylist(QStringLiteral("Mix")));
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    // The covers arrive after the texts, so both the signal and the end of the filling are
    // awaited. Undoing earlier could meet a half-filled page. The count must be exactly 1: a
    // second signal would let the wait run out.
    ASSERT_TRUE(waitFor([&] { return artwork.size() == 1 && !CCDataHolderCommands::of(c)->isFillingPictures(); }))
        << artwork.size() << " filling " << CCDataHolderCommands::of(c)->isFillingPictures() << " visible " << dialog->window()->isVisible();
    lumora::test::drainEvents();

    EXPECT_EQ(p->recordsView(QStringLiteral("music"))->document()->toPlainText(), QStringLiteral("Two\nOne"));
    EXPECT_EQ(p->musicView()->pictCatalog()->imagesCount(), 2);
    EXPECT_EQ(holder->textStorage()->toPlainText(), QStringLiteral("Two (1:01)\nOne (1:01)"));
    // The first holder takes the cover of the playlist's first track, the blue one of "Two". Pixel
    // (2, 2) lies inside the 8 by 8 picture.
    EXPECT_EQ(pictures.at(0)->objectImage()->image().pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(pictures.at(1)->objectImage()->image().pixelColor(2, 2), QColor(Qt::red));

    // One undo step takes back the texts and the pictures.
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(holder->textStorage()->toPlainText(), QStringLiteral("Old"));
    // Gray is the holder's own picture from before the import.
    EXPECT_EQ(pictures.at(0)->objectImage()->image().pixelColor(2, 2), QColor(Qt::gray));
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(CatalogPanelTest, LyricsSourceShowsTheSongsAndTheLyricsOfTheirFiles)
{
    using namespace audiofixture;
    const QString file = dir.filePath(QStringLiteral("sung.mp3"));
    // The lyrics are stored only in the audio file. The library entry below has just the title,
    // artist, length and location, so the words can be found only by following the location.
    write(file, id3v2(3, {{"TIT2", latin1Text("Sung")}, {"USLT", usltBody("La la la")}}) + mpegFrames(2));
    const QString library = dir.filePath(QStringLiteral("Library.xml"));
    write(library, musiclibrary::library({{1, QStringLiteral("Sung"), QStringLiteral("Singer"), 90000,
                                           QStringLiteral("<key>Location</key><string>%1</string>").arg(QUrl::fromLocalFile(file).toString())}},
                                         {{QStringLiteral("Library"), QStringLiteral("Master"), QStringLiteral("M"), QString(), {1}}}));
    // The library's file, as Preferences > Importing stores it; the lyrics service must be https.
    CCDMainPropertiesController *preferences = CCDMainPropertiesController::properties();
    preferences->showWindow();
    preferences->musicLibraryField()->setText(library);
    // setText does not send editingFinished, and it is this signal that makes the preferences
    // store the path.
    emit preferences->musicLibraryField()->editingFinished();
    EXPECT_EQ(QSettings().value(QStringLiteral("FTMusicLibraryPath")).toString(), library);
    preferences->lyricsServiceField()->setText(QStringLiteral("http://lyrics.example.com"));
    emit preferences->lyricsServiceField()->editingFinished();
    // A refused address leaves no setting behind, and the field is emptied as well, so it does not
    // show a value that is not in force.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("FTLyricsServiceURL")));
    EXPECT_TRUE(preferences->lyricsServiceField()->text().isEmpty());
    preferences->close();

    c->selectSourceTab(QStringLiteral("import"));
    CCDCatalogMediaView *p = pane();
    ASSERT_NE(p, nullptr);
    QComboBox *popup = p->importSourcePopup();
    const int lyrics = popup->findData(QStringLiteral("data lyrics"), Qt::UserRole + 1);
    popup->setCurrentIndex(lyrics);
    emit popup->activated(lyrics);
    auto *dialog = qobject_cast<CCDiTunesImportDialog *>(p->dialogForSource(QStringLiteral("data lyrics")));
    ASSERT_NE(dialog, nullptr);
    // The lyrics source uses the same dialog class as the music library source, told apart by this
    // mode. Its result goes to the data group and not to the music group.
    EXPECT_TRUE(dialog->isLyricsMode());
    ASSERT_TRUE(waitFor([&] { return dialog->isImported() && dialog->shownList().size() == 1; }));
    lumora::test::drainEvents();
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_EQ(p->identifierOfSelectedMediaView(), QStringLiteral("data"));
    CCDImportDataView *view = p->dataView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->currentTab(), QStringLiteral("lyrics"));
    ASSERT_EQ(view->songsTableView()->count(), 1);
    // A song is listed as its title, a dash and its artist.
    EXPECT_EQ(view->songsTableView()->item(0)->text(), QStringLiteral("Sung - Singer"));
    EXPECT_EQ(view->lyricsView()->document()->toPlainText(), QStringLiteral("La la la"));
}

TEST_F(CatalogPanelTest, ScrollerTellsItsDelegateOnlyWhenTheKnobIsLetGo)
{
    CCCatalogScroller scroller;
    // With a range of 1000 and a page of 100 there is room to scroll in each step, and at a height
    // of 300 the points clicked below fall on the lower arrow and on the track under the knob.
    scroller.setRange(0, 1000);
    scroller.setPageStep(100);
    scroller.resize(16, 300);
    scroller.show();
    int told = 0;
    scroller.setDelegate([&](CCCatalogScroller *s) {
        EXPECT_EQ(s, &scroller);
        ++told;
    });
    // The arrows and the track scroll without telling.
    QTest::mouseClick(&scroller, Qt::LeftButton, {}, QPoint(8, 290));
    QTest::mouseClick(&scroller, Qt::LeftButton, {}, QPoint(8, 200));
    // Shows that the clicks did move the scroller, without which the silence checked next would
    // prove nothing.
    EXPECT_GT(scroller.value(), 0);
    EXPECT_EQ(told, 0);
    // A drag of the knob tells once it is let go.
    scroller.setValue(0);
    scroller.setSliderDown(true);
    // Moves the knob while it is held down. The count is 1 afterwards, so neither this move nor
    // the setValue before it told the delegate.
    scroller.setSliderPosition(300);
    scroller.setSliderDown(false);
    EXPECT_EQ(told, 1);
    // With no delegate set, letting go of the knob must do nothing: the count stays at 1 and no
    // empty function is called.
    scroller.setDelegate({});
    scroller.setSliderDown(true);
    scroller.setSliderDown(false);
    EXPECT_EQ(told, 1);
}

} // namespace
