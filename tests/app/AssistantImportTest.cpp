// The new-project assistant's import step, reached as a user reaches it: File > New from
// Assistant…, a template, Next, the import dialog of the template's kind inside the assistant,
// Finish.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "import/text/CCDFinderImportDialog.h"
#include "import/music/CCDMusicLibrary.h"
#include "import/video/CCDVideoFilesImportDialog.h"
#include "import/AudioFixtures.h"
#include "import/music/CCDiTunesImportDialog.h"
#include "import/music/CCDmp3FilesImportDialog.h"
#include "import/MusicLibraryFixture.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/ModalAnswers.h"
#include "import/core/CCDCatalogMediaView.h"
#include "media/photos/CCDAssistantImportConroller.h"
#include "media/photos/CCDImportPhotoView.h"
#include "media/photos/CCLibraryCatalog.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "media/photos/CCPhotoCatalogForDialog.h"
#include "media/photos/CCPhotoImportDialog.h"
#include "media/catalog/CCatalogTabView.h"
#include "model/CFTADocument.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"
#include "shell/CCDAssistantController.h"
#include "shell/CCDTemplateView.h"
#include "shell/CCDocumentController.h"
#include "mainwindow/CCImportLinks.h"
#include "InspectorShows.h"
#include "TemplateSources.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using lumora::test::LumoraAppFixture;
using windowtest::ModalAnswers;
namespace templatesources = lumora::test::templatesources;

namespace {

// Upper bound for the polling waits, in milliseconds. QTest::qWaitFor returns as soon as its
// condition holds, so a generous bound costs time only when a test is about to fail. The photo
// library waits use a longer bound of their own, 20000.
constexpr int kWaitMs = 10000;

// Looks the assistant up among the application's top-level widgets, since the menu command hands
// no pointer back. Visibility has to be part of the test: a cancelled or finished assistant stays
// alive while hidden, and the tests go on using it.
CCDAssistantController *shownAssistant()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *assistant = qobject_cast<CCDAssistantController *>(top); assistant && assistant->isVisible())
            return assistant;
    // Callers take null as "the menu opened no assistant" and stop there.
    return nullptr;
}

// The text of the first text holder whose data format is `format`, in any design element.
QString holderText(CADocument *document, const QString &format)
{
    // Walks the design elements in index order and stops at the first holder whose format matches
    // exactly, so later holders with the same format are not looked at.
    for (unsigned e = 0; e < document->designElementsCount(); ++e)
        for (CFTComponent *component : document->designByIndex(e)->GetComponents(0, false, false))
            if (auto *box = dynamic_cast<CFTTextExt *>(component); box && box->GetFormatString().getData() == format)
                return box->GetAttributedString()->toPlainText();
    // A marker in place of an empty string, so a failed comparison tells a missing holder from one
    // that is there but was left unfilled.
    return QStringLiteral("<no holder>");
}

// Steps shared by the tests. The usual order is assistantOn, a click on the next button to enter
// the import step, stepOf to reach the source's dialog, then finishFrom for the new document. The
// files a source reads must be on disk, and the settings that point to them written, before the
// step is entered.
class AssistantImport : public LumoraAppFixture
{
protected:
    // Opens the assistant through the menu and selects the template named `name` in `category`.
    CCDAssistantController *assistantOn(const QString &name, const QString &category = QStringLiteral("All"))
    {
        // A failed trigger is recorded but does not return, because ASSERT macros cannot be used
        // in a function that returns a value. The null check below does the stopping.
        EXPECT_TRUE(trigger(item("File", "New from Assistant\u2026")));
        CCDAssistantController *assistant = shownAssistant();
        if (!assistant)
            return nullptr;
        // The search is recursive because a category may sit below another one in the tree. If the
        // name is not found the current category stays, and the check of the selected template
        // further down reports it if the grid lacks the template.
        const QList<QTreeWidgetItem *> all = assistant->categoryView()->findItems(
            category, Qt::MatchExactly | Qt::MatchRecursive);
        if (!all.isEmpty())
            assistant->categoryView()->setCurrentItem(all.first());
        // The grid is read after the category has been set, since the category decides which
        // templates it holds. Cells are matched by name rather than by a fixed index, so the order
        // of the templates does not matter.
        CCDTemplateView *grid = assistant->templateView();
        for (int i = 0; i < grid->numberOfTemplates(); ++i)
            if (grid->cellAt(i)->templateName == name)
                grid->selectIndex(i);
        // With nothing selected the left side is an empty string, which differs from the wanted
        // name, so a missing template fails here and not later in the import step.
        EXPECT_EQ(grid->selectedCell() ? grid->selectedCell()->templateName : QString(), name);
        return assistant;
    }

    // The cast is unchecked, so it relies on importStep() giving an object of this class. The step
    // is asked for again at each use, also after Finish, when its dialogs have been handed over.
    static CCDAssistantImportConroller *stepOf(CCDAssistantController *assistant)
    {
        return static_cast<CCDAssistantImportConroller *>(assistant->importStep());
    }

    // Presses Finish and answers the document the assistant opened.
    CADocument *finishFrom(CCDAssistantController *assistant)
    {
        // The new document is found by difference: the list is taken before the click, and the
        // first document not in it is returned. Documents that were open already therefore do not
        // disturb the result.
        const QList<CADocument *> before = documents()->documents();
        // Needs the import step to be shown. The same button reads Next on the template page and
        // Finish on the step, so calling this too early would enter the step and yield null.
        QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
        // Lets events queued by the click run before the document list is compared.
        lumora::test::drainEvents();
        for (CADocument *document : documents()->documents())
            if (!before.contains(document))
                return document;
        return nullptr;
    }

    // The inspector's Design Element sheet shows the new project's disc at once, before anything
    // in its window is clicked.
    static void expectInspectorShowsDiscOf(CADocument *document)
    {
        // An ASSERT here leaves this helper but not the test that called it, so callers carry on
        // after a failure, and those that need the controller fetch and assert it again
        // themselves.
        auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
        ASSERT_TRUE(controller);
        lumora::test::expectShowsElementOf(controller, "right after Finish");
        const lumora::test::InspectorShown shown = lumora::test::inspectorShows();
        EXPECT_FALSE(shown.outerDiameter.isEmpty());
        EXPECT_FALSE(shown.innerDiameter.isEmpty());
    }
};

// Follows one dialog through its whole life: made inside the assistant, kept across Back, cancel
// and reopening, then given to the new document's window. The same pointer, music, is compared at
// each stage to show that it was not replaced.
TEST_F(AssistantImport, AMusicTemplateIsFilledWithTheChosenTracksAndTheLibraryIsReadOnce)
{
    using musiclibrary::Playlist;
    using musiclibrary::Track;
    const QString library = folder.filePath(QStringLiteral("Library.xml"));
    {
        // The inner scope closes the file, which flushes it, before the assistant looks for the
        // library.
        QFile file(library);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(musiclibrary::library(
            {Track{1, QStringLiteral("Opening"), QStringLiteral("Band"), 61000, {}},
             Track{2, QStringLiteral("Harbour Lights"), QStringLiteral("Band"), 185000, {}},
             Track{3, QStringLiteral("Last Train"), QStringLiteral("Band"), 242000, {}}},
            {Playlist{QStringLiteral("Library"), QStringLiteral("Master"), QStringLiteral("M"), QString(), {1, 2, 3}},
             Playlist{QStringLiteral("Road Mix"), QString(), QStringLiteral("R"), QString(), {3, 2}}}));
    }
    // Must be set before Next is clicked, so that the step reads this library and not one
    // belonging to the machine the test runs on.
    QSettings().setValue(QStringLiteral("FTMusicLibraryPath"), library);

    CCDAssistantController *assistant = assistantOn(QStringLiteral("Night Drive"));
    ASSERT_TRUE(assistant);
    // The two buttons change roles between the pages: here they read Next and Finish, on the
    // import step Finish and Back.
    EXPECT_EQ(assistant->nextButton()->text(), QStringLiteral("Next"));
    EXPECT_EQ(assistant->prevButton()->text(), QStringLiteral("Finish"));
    QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(assistant->isImportStepShown());
    CCDiTunesImportDialog *music = stepOf(assistant)->iTunesDialog();
    ASSERT_TRUE(music);
    // The spy is connected after the step was entered, so it may or may not catch the first load.
    // That is why the count is taken as a baseline once loading is over, and later compared with
    // itself rather than with 1.
    QSignalSpy reads(music, &CCDiTunesImportDialog::libraryLoaded);
    ASSERT_TRUE(QTest::qWaitFor([&] { return music->isImported(); }, kWaitMs));
    lumora::test::drainEvents();
    const int readsBefore = int(reads.count());
    EXPECT_TRUE(music->window()->isVisible());
    // Inside the assistant the dialog's window is a child of the container, not a window of its
    // own.
    EXPECT_EQ(music->window()->parentWidget(), assistant->importContainer());
    EXPECT_FALSE(music->importButton()->isVisible()); // Finish stands for it
    // Escape in the list does not close the dialog inside the assistant.
    QTest::keyClick(music->tableView(), Qt::Key_Escape);
    EXPECT_TRUE(music->window()->isVisible());
    EXPECT_EQ(assistant->nextButton()->text(), QStringLiteral("Finish"));
    EXPECT_EQ(assistant->prevButton()->text(), QStringLiteral("Back"));
    EXPECT_EQ(assistant->selectLabel()->text(), QStringLiteral("  ") + music->labelSelectTextValue());
    ASSERT_TRUE(music->selectPlaylist(QStringLiteral("Road Mix")));

    // Back, and the step entered again; the assistant closed and opened again: the library is
    // not read again and the chosen playlist stays.
    QTest::mouseClick(assistant->prevButton(), Qt::LeftButton);
    EXPECT_FALSE(assistant->isImportStepShown());
    // The search field serves both pages, so leaving the step must not leave a filter behind on
    // the template page.
    EXPECT_EQ(assistant->searchField()->text(), QString());
    QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
    // Cancelling hides the assistant without destroying it. The next line depends on this: opening
    // it through the menu again has to give the same object, and with it the same step and dialog.
    assistant->cancel();
    ASSERT_EQ(assistantOn(QStringLiteral("Night Drive")), assistant);
    QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_EQ(stepOf(assistant)->iTunesDialog(), music);
    EXPECT_EQ(reads.count(), readsBefore) << "the library was read again";
    EXPECT_TRUE(music->isImported());
    // Two rows mean Road Mix is still chosen, as the whole library would show three.
    EXPECT_EQ(music->shownList().size(), 2);

    // The search field filters the dialog on this step.
    QTest::keyClicks(assistant->searchField(), QStringLiteral("harb"));
    // The match ignores case: "harb" keeps Harbour Lights and drops Last Train, so two rows become
    // one.
    EXPECT_EQ(music->getFilterString(), QStringLiteral("harb"));
    EXPECT_EQ(music->shownList().size(), 1);
    // The filter is removed before Finish, so the list handed on shows both tracks again, as the
    // text expected below requires.
    assistant->searchField()->clear();
    EXPECT_EQ(music->shownList().size(), 2);
    lumora::test::saveArtifact(assistant->grab().toImage(), QStringLiteral("assistant-import-step.png"));

    CADocument *document = finishFrom(assistant);
    ASSERT_TRUE(document);
    expectInspectorShowsDiscOf(document);
    EXPECT_FALSE(assistant->isVisible());
    // One line for each track, in playlist order and not in library order: Road Mix lists ids 3
    // and 2, so Last Train comes first and is numbered 1. Durations are given in milliseconds:
    // 242000 is 242 seconds, or 4:02, and 185000 is 185 seconds, or 3:05.
    EXPECT_EQ(holderText(document, QStringLiteral("#NO\t#SN\t#SD")), QStringLiteral("1\tLast Train\t4:02\n2\tHarbour Lights\t3:05"));
    // Filling the template belongs to making the project. It must neither mark the document as
    // edited nor leave a step that Undo could take back.
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(document->undoManager()->undoCount(), 0);
    // The window's import pane shows the music it was handed.
    auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
    ASSERT_TRUE(controller);
    CCatalogTabView *panel = CCatalogTabView::of(controller);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->selectedIdentifier(), QStringLiteral("import"));
    EXPECT_EQ(panel->mediaSubViewWithIdentifier(), QStringLiteral("music"));
    // The window owns the dialog now, a sheet again with its own buttons; the assistant makes
    // a new one next time.
    EXPECT_EQ(panel->importMediaController()->view()->dialogForSource(QStringLiteral("music iTunes")), music);
    EXPECT_FALSE(music->isEmbedded());
    EXPECT_TRUE(music->importButton()->isVisibleTo(music->window()));
    // The dialog now belongs to the document's window, so the step must have let go of its
    // pointer. Otherwise the next project would share a dialog with this one.
    EXPECT_EQ(stepOf(assistant)->iTunesDialog(), nullptr);
}

// Where no music library is found, the music step says so (as the pane's dialog does) and
// offers Music Files, which reads a folder of audio files into the step.
TEST_F(AssistantImport, WithoutAMusicLibraryTheMusicStepSaysSoAndOffersMusicFiles)
{
    // The setting names a file that is not created. The assertion after it guards the premise of
    // the test: if the path still resolved to an existing library, the step would show that
    // library's dialog instead of the message.
    QSettings().setValue(QStringLiteral("FTMusicLibraryPath"), folder.filePath(QStringLiteral("none.xml")));
    ASSERT_FALSE(QFileInfo::exists(musicLibraryPath()));
    const QString songs = folder.filePath(QStringLiteral("Songs"));
    QDir().mkpath(songs);
    const std::pair<const char *, const char *> tracks[] = {{"a.mp3", "Alpha"}, {"b.mp3", "Bravo"}};
    for (const auto &[name, title] : tracks) {
        using namespace audiofixture;
        QFile file(songs + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file gets an ID3v2.3 tag with title and artist, followed by 40 audio frames. The
        // titles and the short playing time come back in the document's text as Alpha and Bravo,
        // both 0:01.
        file.write(id3v2(3, {{"TIT2", latin1Text(title)}, {"TPE1", latin1Text("Band")}}) + mpegFrames(40));
    }

    CCDAssistantController *assistant = assistantOn(QStringLiteral("Night Drive"));
    ASSERT_TRUE(assistant);
    QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(assistant->isImportStepShown());
    // Pending events run first, so a dialog that was still on its way would be there to fail the
    // null check.
    lumora::test::drainEvents();
    CCDAssistantImportConroller *step = stepOf(assistant);
    EXPECT_EQ(step->iTunesDialog(), nullptr) << "no library to read";
    ASSERT_TRUE(step->noMusicLibraryView());
    EXPECT_TRUE(step->noMusicLibraryView()->isVisible());
    QStringList shown;
    for (QLabel *label : step->noMusicLibraryView()->findChildren<QLabel *>())
        shown << label->text();
    EXPECT_TRUE(shown.join(u' ').contains(QStringLiteral("No music library was found"))) << qPrintable(shown.join(u' '));
    EXPECT_TRUE(assistant->selectLabel()->text().contains(QStringLiteral("No music library was found")))
        << qPrintable(assistant->selectLabel()->text());
    ASSERT_TRUE(step->musicFilesButton() && step->musicFilesButton()->isVisible());
    EXPECT_TRUE(step->musicFilesButton()->text().startsWith(QStringLiteral("Music Files")));
    lumora::test::saveArtifact(assistant->grab().toImage(), QStringLiteral("assistant-music-step-no-library.png"));

    // Music Files: the folder asked for, its songs listed in the step.
    {
        // The answer is queued before the click because the file panel is modal: the click does
        // not return until the panel is closed. allAnswered then confirms that the panel really
        // appeared and used the answer up.
        ModalAnswers answers;
        answers.then(ModalAnswers::chooseFile(songs));
        QTest::mouseClick(step->musicFilesButton(), Qt::LeftButton);
        EXPECT_TRUE(answers.allAnswered());
    }
    CCDmp3FilesImportDialog *files = step->musicFilesDialog();
    ASSERT_TRUE(files);
    // Waits for the rows as well as the flag, because the selection made below can cover only rows
    // the model already holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->isImported() && files->tableView()->model()->rowCount() == 2; }, kWaitMs));
    lumora::test::drainEvents();
    EXPECT_FALSE(step->noMusicLibraryView()->isVisible());
    // The heading names what the source shown asks for, no longer the missing library.
    EXPECT_EQ(assistant->selectLabel()->text(), QStringLiteral("  ") + files->labelSelectTextValue());
    EXPECT_TRUE(files->window()->isVisible());
    EXPECT_EQ(files->window()->parentWidget(), assistant->importContainer());
    // Both songs are selected before Finish, and both are expected in the document.
    files->tableView()->selectAll();

    CADocument *document = finishFrom(assistant);
    ASSERT_TRUE(document);
    expectInspectorShowsDiscOf(document);
    EXPECT_EQ(holderText(document, QStringLiteral("#NO\t#SN\t#SD")), QStringLiteral("1\tAlpha\t0:01\n2\tBravo\t0:01"));
    auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
    ASSERT_TRUE(controller);
    CCatalogTabView *panel = CCatalogTabView::of(controller);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->mediaSubViewWithIdentifier(), QStringLiteral("music"));
    // Music from files is registered under its own source name, separate from the library's, and
    // the pane holds the very dialog that was filled in the step.
    EXPECT_EQ(panel->importMediaController()->view()->dialogForSource(QStringLiteral("music mp3")), files);
}

// Unlike the music step, entering this one opens a folder panel on each visit. The second visit is
// cancelled to show that the earlier folder and the step itself both survive.
TEST_F(AssistantImport, AVideoTemplateAsksForAFolderEachTimeAndACancelLosesNothing)
{
    QDir(folder.path()).mkdir(QStringLiteral("Movies"));
    const QString movies = folder.filePath(QStringLiteral("Movies"));
    CCDAssistantController *assistant = assistantOn(QStringLiteral("Home Movies"));
    ASSERT_TRUE(assistant);
    // Collects the object names of the panels as they open, so that both which panel came up and
    // how often can be checked.
    QStringList panels;
    {
        ModalAnswers answers;
        answers.then(ModalAnswers::chooseFile(movies, [&](QFileDialog *panel) { panels << panel->objectName(); }));
        QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
        EXPECT_TRUE(answers.allAnswered());
    }
    EXPECT_EQ(panels, QStringList{QStringLiteral("VideoFolderOpenPanel")});
    CCDVideoFilesImportDialog *video = stepOf(assistant)->videoDialog();
    ASSERT_TRUE(video);
    // The folder is read after the panel closes; rootFolder() stays null until there is something
    // to show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->rootFolder() != nullptr; }, kWaitMs));
    EXPECT_TRUE(video->window()->isVisible());

    // Entered again: the panel asks again; its Cancel keeps the folder listed before.
    QTest::mouseClick(assistant->prevButton(), Qt::LeftButton);
    {
        ModalAnswers answers;
        // This answer is a plain function instead of chooseFile: it notes the panel and rejects
        // it, which is what its Cancel button does.
        answers.then([&](QWidget *panel) {
            panels << panel->objectName();
            static_cast<QDialog *>(panel)->reject();
        });
        QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
        EXPECT_TRUE(answers.allAnswered());
    }
    // A second entry proves the panel was opened again and the old folder was not simply reused
    // without asking.
    EXPECT_EQ(panels.size(), 2);
    // video is the pointer from the first visit, so this also relies on the dialog outliving Back
    // and the cancelled panel.
    ASSERT_TRUE(video->rootFolder());
    EXPECT_TRUE(assistant->isImportStepShown());
    EXPECT_EQ(stepOf(assistant)->importedImages(), std::nullopt); // a video fills no picture

    CADocument *document = finishFrom(assistant);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(AssistantImport, AFilesAndDataTemplateAsksForAFolderAndListsItsEntries)
{
    const QString files = templatesources::writeFolder(QDir(folder.path()));
    CCDAssistantController *assistant = assistantOn(QStringLiteral("Backup Disc"));
    ASSERT_TRUE(assistant);
    QStringList panels;
    {
        ModalAnswers answers;
        answers.then(ModalAnswers::chooseFile(files, [&](QFileDialog *panel) { panels << panel->objectName(); }));
        QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
        EXPECT_TRUE(answers.allAnswered());
    }
    EXPECT_EQ(panels, QStringList{QStringLiteral("FolderOpenPanel")});
    EXPECT_TRUE(assistant->isImportStepShown());
    CCDFinderImportDialog *finder = stepOf(assistant)->finderDialog();
    // The dialog alone does not mean the folder has been read, hence the wait for records below.
    ASSERT_TRUE(finder);
    // The folder listed and selected: its entries are the records; a files template takes no picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stepOf(assistant)->importedData().value_or(QVariantList()).isEmpty(); }, kWaitMs));
    EXPECT_TRUE(finder->window()->isVisible());
    QStringList names;
    // Records are maps keyed by column name. One known entry is looked for instead of comparing
    // the whole list, so the order of the entries plays no part.
    for (const QVariant &record : stepOf(assistant)->importedData().value_or(QVariantList()))
        names << record.toMap().value(QStringLiteral("File Name")).toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Notes.txt"))) << names.join(u',').toStdString();
    EXPECT_EQ(stepOf(assistant)->importedImages(), std::nullopt);

    // Finish makes the project clean, with no undo step, its lists naming the folder's entries.
    CADocument *document = finishFrom(assistant);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->undoManager()->canUndo());
    const QStringList texts = templatesources::holderTexts(document);
    // Without this check a document with no text holders would pass, since the loop below would
    // compare nothing.
    ASSERT_FALSE(texts.isEmpty());
    for (const QString &text : texts)
        EXPECT_EQ(text, templatesources::filledText(QStringLiteral("Files & Data")));
}

// Every shipped template of a category with an import step is filled whole by the source its
// step offers: music by the library's tracks, photos by an album of the photo library, video by
// a folder of clips, files and data by a folder.
TEST_F(AssistantImport, EveryShippedTemplateIsFilledByTheSourceItsStepOffers)
{
    using namespace templatesources;
    const QDir dir(folder.path());
    // An ASSERT inside a helper ends the helper alone. This wrapper carries the failure over to
    // the test, which would otherwise go on with a half-written library.
    ASSERT_NO_FATAL_FAILURE(writeMusicLibrary(dir));
    ASSERT_NO_FATAL_FAILURE(writePhotoLibrary(dir));
    const QString movies = writeMovies(dir);
    const QString files = writeFolder(dir);
    const QList<ShippedTemplate> templates = shippedTemplates();
    // A lower bound and not an exact count: adding templates keeps the test valid, while a lookup
    // that finds few or none fails instead of looping over nothing.
    ASSERT_GE(templates.size(), 17);
    for (const ShippedTemplate &shipped : templates) {
        // Adds the template's file name to failures inside this pass, as the loop runs the same
        // checks for each one.
        SCOPED_TRACE(qPrintable(shipped.file));
        CCDAssistantController *assistant = assistantOn(shipped.name, shipped.category);
        ASSERT_TRUE(assistant);
        // Music and Photos read a library and open no panel, so the path stays empty and no answer
        // is queued for them.
        const QString asked = shipped.category == QLatin1String("Video")          ? movies
                              : shipped.category == QLatin1String("Files & Data") ? files
                                                                                  : QString();
        {
            ModalAnswers answers;
            if (!asked.isEmpty())
                answers.then(ModalAnswers::chooseFile(asked));
            QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
            EXPECT_TRUE(answers.allAnswered());
        }
        ASSERT_TRUE(assistant->isImportStepShown());
        CCDAssistantImportConroller *step = stepOf(assistant);
        if (shipped.category == QLatin1String("Music")) {
            CCDiTunesImportDialog *music = step->iTunesDialog();
            ASSERT_TRUE(music);
            ASSERT_TRUE(QTest::qWaitFor([&] { return music->isImported(); }, kWaitMs));
            ASSERT_TRUE(music->selectPlaylist(QLatin1String(kMusicPlaylist)));
        } else if (shipped.category == QLatin1String("Photos")) {
            auto *photos = qobject_cast<CCPhotoImportDialog *>(step->photoDialog());
            ASSERT_TRUE(photos);
            // Both conditions are needed: not updating is also true before a load has begun, and
            // the outline has to hold albums before one can be looked up.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !photos->isUpdating() && photos->albumOutline()->topLevelItemCount() > 0; }, 20000));
            const QList<QTreeWidgetItem *> album = photos->albumOutline()->findItems(
                QLatin1String(kPhotoAlbum), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(album.size(), 1);
            photos->albumOutline()->setCurrentItem(album.first(), 0, QItemSelectionModel::ClearAndSelect);
        }
        // Data alone is not enough to go on: long work may still be running when the first records
        // appear, and Finish should meet a settled step.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !step->importedData().value_or(QVariantList()).isEmpty() && !CCLongWork::runner()->isRunning();
        }, kWaitMs));
        lumora::test::drainEvents();

        CADocument *document = finishFrom(assistant);
        ASSERT_TRUE(document);
        expectInspectorShowsDiscOf(document);
        const QStringList texts = holderTexts(document);
        ASSERT_FALSE(texts.isEmpty());
        for (const QString &text : texts)
            EXPECT_EQ(text, filledText(shipped.category));
        EXPECT_FALSE(document->isDocumentEdited());
        auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
        ASSERT_TRUE(controller);
        // Closes the project before the next pass, so windows do not pile up over the run, and the
        // next template starts with the assistant opened afresh from the menu.
        controller->window()->close();
        lumora::test::drainEvents();
    }
}

TEST_F(AssistantImport, APhotoTemplateTakesTheChosenAlbumsPhotosIntoItsPicturesAndTitles)
{
    // A Shotwell library whose photos are real pictures, each of its own colour.
    QList<QRgb> colours;
    // Fills colours in photo order, counted from zero: photo 16 is colours.at(15) and photo 17 is
    // colours.at(16). The pixel checks at the end depend on this.
    ASSERT_NO_FATAL_FAILURE(templatesources::writePhotoLibrary(QDir(folder.path()), &colours));

    CCDAssistantController *assistant = assistantOn(QStringLiteral("Holiday Album"));
    ASSERT_TRUE(assistant);
    QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(assistant->isImportStepShown());
    auto *photos = qobject_cast<CCPhotoImportDialog *>(stepOf(assistant)->photoDialog());
    ASSERT_TRUE(photos);
    EXPECT_FALSE(stepOf(assistant)->noPhotoLibraryView()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !photos->isUpdating() && photos->albumOutline()->topLevelItemCount() > 0; }, 20000))
        << qPrintable(photos->noteLabel()->text());
    EXPECT_TRUE(photos->albumOutline()->isVisible());
    EXPECT_EQ(assistant->selectLabel()->text(), QStringLiteral("  ") + photos->labelSelectTextValue());
    // The grid inside the assistant wraps to the width it is given: every column whole, so the
    // fifth photo of the library is seen (on a later row when four columns fit, or fewer).
    {
        CCPhotoCatalogForDialog *grid = photos->catalog();
        // The first album of the outline with five photos or more.
        QTreeWidgetItemIterator it(photos->albumOutline());
        // The iterator visits nested albums too and becomes null at the end. If no album is large
        // enough the loop simply runs out, and the assertion after it reports that.
        for (; *it; ++it) {
            photos->albumOutline()->setCurrentItem(*it, 0, QItemSelectionModel::ClearAndSelect);
            if (grid->numberOfImages() >= 5)
                break;
        }
        lumora::test::drainEvents();
        ASSERT_GE(grid->numberOfImages(), 5);
        // The grid's parent is the visible area. The grid itself may be larger, so its own width
        // would not tell whether a cell is cut off.
        const int viewport = grid->parentWidget()->width();
        ASSERT_GE(grid->columns(), 1);
        // Cells are indexed from zero along the rows, so columns() - 1 is the last cell of the
        // first row, the one reaching furthest right.
        EXPECT_LE(grid->cellFrame(grid->columns() - 1).right(), viewport);
        EXPECT_LE(grid->cellFrame(4).right(), viewport) << "the fifth photo is cut off";
        // With four columns, for example, cells 0 to 3 fill the first row and the fifth photo,
        // cell 4, needs a second one.
        if (grid->columns() < 5) {
            EXPECT_GE(grid->rows(), 2);
        }
        lumora::test::saveArtifact(assistant->window()->grab().toImage(), QStringLiteral("assistant-photo-grid.png"));
    }
    const QList<QTreeWidgetItem *> landscape = photos->albumOutline()->findItems(
        QStringLiteral("Landscape"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(landscape.size(), 1);
    photos->albumOutline()->setCurrentItem(landscape.first(), 0, QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(photos->catalog()->numberOfImages(), 2); // photos 16 and 17

    // Entered again: the library is not read again.
    QTest::mouseClick(assistant->prevButton(), Qt::LeftButton);
    QTest::mouseClick(assistant->nextButton(), Qt::LeftButton);
    // Checked straight after the click, without waiting, so that a new read would still be seen in
    // progress.
    EXPECT_FALSE(photos->isUpdating());
    ASSERT_EQ(photos->catalog()->numberOfImages(), 2);

    CADocument *document = finishFrom(assistant);
    ASSERT_TRUE(document);
    // Pixel probe: the replaceable pictures hold the album's photos in turn.
    QList<QRgb> seen;
    // Looks at the first design element and at replaceable pictures alone, as the template's fixed
    // artwork does not come from the album. A photo has one colour throughout, so its centre pixel
    // is enough to identify it.
    for (CFTComponent *component : document->designByIndex(0)->GetComponents(0, false, false))
        if (auto *picture = dynamic_cast<CFTPicture *>(component); picture && picture->isReplaceable())
            if (const CDDImageRef image = picture->objectImage())
                seen << image->image().pixel(image->image().width() / 2, image->image().height() / 2);
    // Guards the loop below, which would pass with no pictures at all.
    ASSERT_FALSE(seen.isEmpty());
    for (QRgb colour : seen)
        EXPECT_TRUE(colour == colours.at(15) || colour == colours.at(16)) << qPrintable(QColor(colour).name());
    // The loop accepts either colour in any picture; this line adds the order, with the album's
    // first photo going into the first picture.
    EXPECT_EQ(seen.first(), colours.at(15));
    // The titles text holder holds the album's photos (their file names: they have no titles).
    EXPECT_EQ(holderText(document, QStringLiteral("#PN")), QStringLiteral("IMG_0016.png, IMG_0017.png"));
    EXPECT_FALSE(document->isDocumentEdited());

    // The window's import pane takes the dialog and shows the two photos in its photo group.
    auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
    ASSERT_TRUE(controller);
    CCatalogTabView *panel = CCatalogTabView::of(controller);
    ASSERT_TRUE(panel && panel->importMediaController());
    EXPECT_EQ(panel->mediaSubViewWithIdentifier(), QStringLiteral("photo"));
    CCDCatalogMediaView *pane = panel->importMediaController()->view();
    EXPECT_EQ(pane->dialogForSource(photos->importSourceID()), photos);
    auto *view = qobject_cast<CCDImportPhotoView *>(pane->photoView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->photoCategoryPopup()->text(), QStringLiteral("Import Results"));
    EXPECT_EQ(view->photosCatalog()->imagesCount(), 2);
    // As with music, the step gives the dialog up once the window has it.
    EXPECT_EQ(stepOf(assistant)->photoDialog(), nullptr);
}

} // namespace
