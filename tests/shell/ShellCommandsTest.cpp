/*
 * Drives the assembled program through its shared menu bar: a test looks up an item by selector or
 * by path of titles, triggers it, and checks the documents, windows, settings and panels that
 * result. The ShellCommands fixture starts the program, resets it around each test and supplies
 * the document controller and the menu bar. Settings and replaced hooks (URL openers, close
 * question) belong to the whole process, so tests that change them put them back. Menu state is
 * recomputed on request, so tests validate the menu after changing something it depends on, and
 * they drain events before checking effects that arrive through the event loop.
 */
#include "shell/CCApplicationShell.h"

#include "common/LumoraAppFixture.h"
#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/ui/CCFontPanel.h"
#include "foundation/CCEnvironmentServices.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCColorPanel.h"
#include "model/CFTADocument.h"
#include "model/CFTBoxField.h"
#include "model/CFTDefComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTText.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCDocScrollView.h"
#include "platform/UndoManager.h"
#include "mainwindow/CCMainWindowController.h"
#include "shell/CCDAssistantController.h"
#include "shell/CCDMainPropertiesController.h"
#include "shell/CCDocumentController.h"
#include "widgets/CCHelpButton.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCWellcomeWindowController.h"

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Every test in this group shares one running program. Only the documents, windows and hooks are
// put back between tests, so a test must not count on settings it has not set or removed itself.
class ShellCommands : public ::testing::Test
{
protected:
    // The assembled program, started as main() starts it, with no window open.
    void SetUp() override
    {
        // Set ahead of startProgram(), so the program finds the source tree's resources in its
        // environment from its first lookup.
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        documents = lumora::test::LumoraAppFixture::startProgram();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use documents
        // without checking it again.
        ASSERT_TRUE(documents);
        lumora::test::LumoraAppFixture::resetProgram(false);
        menu = CCMainMenuBar::shared();
        // A fixed answer in place of the message box. Without it, closing or quitting with a
        // changed document would wait on a modal question that nobody answers.
        CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
    }
    // GoogleTest runs this even after a failed ASSERT, so the windows of a test that stopped
    // halfway do not reach the next one.
    void TearDown() override { lumora::test::LumoraAppFixture::resetProgram(); }
    // The program's own.
    CCDocumentController *documents = nullptr;
    CCMainMenuBar *menu = nullptr;
};

} // namespace

TEST_F(ShellCommands, DocumentWindowsCarryTheMenuBarAndItsItemsWork)
{
    // trigger() runs the command before it returns, so the new document can be counted on the next
    // line without waiting.
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    ASSERT_EQ(documents->documents().size(), 1);
    auto *controller = dynamic_cast<CCMainWindowController *>(documents->documents().first()->windowController());
    ASSERT_TRUE(controller);
    QMainWindow *window = controller->window();
    // Qt delivers window shortcuts only in the active window; the key presses at the end of this
    // test would do nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    lumora::test::drainEvents();

    // Hidden top-level menus are left out, so the comparison covers just what the user sees, in
    // order.
    QStringList titles;
    for (QAction *item : window->menuBar()->actions())
        if (item->isVisible())
            titles << item->text();
    // Insert: guides, barcodes, text boxes, shapes and "Update Linked Data".
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Lumora"), QStringLiteral("File"), QStringLiteral("Edit"),
                                   QStringLiteral("Insert"), QStringLiteral("View"), QStringLiteral("Format"),
                                   QStringLiteral("Window"), QStringLiteral("Help")}));
    EXPECT_TRUE(window->menuBar()->isVisible());
    lumora::test::saveArtifact(window->grab().toImage(), QStringLiteral("document-window-menu-bar.png"));
    // The window's editing commands answer theirs, and the later subsystems the program installs
    // theirs (the import, the design browsers, the assistant, the inspector).
    for (const char *answered : {"cut:", "selectedOrderFront:", "superscript:", "alignComponentsLeft", "printDocument:",
                                 "calibratePrinter:", "musicButton:", "generatorsCollection:", "runAssistant:",
                                 "toggleInspector:"})
        EXPECT_TRUE(menu->itemFor(QString::fromLatin1(answered))->isVisible()) << answered;
    // Calibrate Printer… needs a paper that is no LightScribe disc.
    QAction *calibrate = menu->itemFor(QStringLiteral("calibratePrinter:"));
    CFTADocument *element = controller->document()->currentElement();
    // Kept so that the element can be given its own paper back after the three trials.
    const CDDString paper = element->mPaperFormatName;
    // An empty paper name disables the item just as a LightScribe one does; only the ordinary
    // label paper enables it.
    for (const auto &[name, enabled] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("LightScribe CD"), false}, {QString(), false}, {QStringLiteral("Avery L6015"), true}}) {
        // The field is written directly, which tells the menu nothing. The validation on the next
        // line is what makes the item look at the new paper.
        element->mPaperFormatName = CDDString(name);
        menu->validateForDisplay();
        EXPECT_EQ(calibrate->isEnabled(), enabled) << name.toStdString();
    }
    // The trial names must not stay on the element, since the printing below works on the same
    // document.
    element->mPaperFormatName = paper;
    menu->validate();
    // File > Print… opens the print dialog on the window.
    menu->itemFor(QStringLiteral("printDocument:"))->trigger();
    // trigger() has returned with the dialog still open, so it can be found by its object name
    // among the window's children. It is rejected below to leave the window free for the zoom and
    // close steps.
    auto *printDialog = window->findChild<QDialog *>(QStringLiteral("PrintingView"));
    ASSERT_TRUE(printDialog);
    EXPECT_TRUE(printDialog->isVisible());
    printDialog->reject();

    // Fit Width writes the window's key; the item shows the state.
    QAction *fitWidth = menu->itemFor(QStringLiteral("zoomFitWidth"));
    ASSERT_TRUE(fitWidth->isVisible() && fitWidth->isEnabled());
    fitWidth->trigger();
    // The item's check mark and the controller's mode are tested separately: one shows that the
    // command took effect, the other that the menu followed it.
    EXPECT_EQ(controller->fitSizeMode(), 1);
    EXPECT_TRUE(fitWidth->isChecked());

    // Zoom through the real shortcut of the window's menu bar.
    const float before = controller->zoomPercent();
    controller->zoomFit(1, true);
    QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_GT(controller->zoomPercent(), before);

    // Ctrl+W closes the document window.
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    // The window's closing is allowed to finish in the event loop before the document list is
    // checked.
    lumora::test::drainEvents();
    EXPECT_TRUE(documents->documents().isEmpty());
}

// Steps are 25 points from 100: a key for larger gives 125, one for smaller 75. Each key is sent
// as a real key press, so the test covers the way from the focused widget to the zoom command and
// not just the command.
TEST_F(ShellCommands, TheZoomKeysOfLinuxProgramsAndCtrlWithTheWheelZoom)
{
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    ASSERT_EQ(documents->documents().size(), 1);
    CADocument *document = documents->documents().first();
    auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
    QMainWindow *window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    CCDocView *canvas = controller->docView();
    canvas->setFocus();
    lumora::test::drainEvents();
    // Each call starts again from 100, so one key's result does not depend on the key before it.
    // The zoom is a float, hence the rounding before it is compared with a whole number.
    const auto zoomAfter = [&](QWidget *target, Qt::Key key, Qt::KeyboardModifiers mods) {
        controller->setZoomByValue(100);
        QTest::keyClick(target, key, mods);
        lumora::test::drainEvents();
        return std::lround(controller->zoomPercent());
    };
    // The menu's keys, and those of Linux programs beside them.
    EXPECT_EQ(zoomAfter(window, Qt::Key_Plus, Qt::ControlModifier | Qt::MetaModifier), 125);
    // On many keyboards plus is Shift with the equals key, so Ctrl with the unshifted key has to
    // zoom in as well.
    EXPECT_EQ(zoomAfter(canvas, Qt::Key_Equal, Qt::ControlModifier), 125);
    EXPECT_EQ(zoomAfter(canvas, Qt::Key_Plus, Qt::ControlModifier), 125);
    // The keypad's plus arrives with an extra modifier and would miss a shortcut that compares the
    // modifiers exactly.
    EXPECT_EQ(zoomAfter(canvas, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier), 125);
    EXPECT_EQ(zoomAfter(canvas, Qt::Key_Minus, Qt::ControlModifier), 75);
    // Starting from 300 makes the reset visible: from 100 the check would pass even if Ctrl+0 did
    // nothing.
    controller->setZoomByValue(300);
    QTest::keyClick(canvas, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(std::lround(controller->zoomPercent()), 100);

    // Ctrl with the wheel: a step per notch, the small turns of a touchpad add up; without
    // Ctrl the wheel scrolls and zooms nothing.
    const auto wheel = [&](QWidget *target, int delta, Qt::KeyboardModifiers mods) {
        // The event is aimed at the middle of the target, with the matching global position. The
        // delta goes in as the angle, where Qt counts 120 for one notch of an ordinary wheel; the
        // pixel delta stays empty. sendEvent() delivers at once, so the zoom can be read straight
        // after the call.
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    controller->setZoomByValue(100);
    wheel(canvas, 120, Qt::ControlModifier);
    EXPECT_EQ(std::lround(controller->zoomPercent()), 125);
    // Sent to the scroll view's viewport instead of the canvas, because the pointer may lie beside
    // the page. One notch back takes 125 to 100.
    wheel(controller->scrollView()->viewport(), -120, Qt::ControlModifier);
    EXPECT_EQ(std::lround(controller->zoomPercent()), 100);
    // Three turns of 40 make 120, which is one notch: the zoom goes from 100 to 125 once, and not
    // once for each event.
    for (int i = 0; i < 3; ++i)
        wheel(canvas, 40, Qt::ControlModifier);
    EXPECT_EQ(std::lround(controller->zoomPercent()), 125);
    // A full notch down would give 100 if the wheel still zoomed without Ctrl; the zoom has to
    // stay at 125.
    wheel(canvas, -120, Qt::NoModifier);
    EXPECT_EQ(std::lround(controller->zoomPercent()), 125);

    // With a text selected Ctrl++ and Ctrl+- are Format > Font's Bigger and Smaller.
    auto *text = new CFTText(10, 10, 100, 20, nullptr, false);
    text->SetString(CDDString(QStringLiteral("Bigger")));
    controller->ftDocument()->AddObject(text, 0, false, false);
    // The selection is what changes the meaning of Ctrl++ from zooming to enlarging the font.
    controller->ftView()->select(text);
    lumora::test::drainEvents();
    controller->setZoomByValue(100);
    // Adding the text may have left undo steps. With the stack emptied, canUndo() below can be
    // true only because the key press changed the font.
    document->undoManager()->removeAllActions();
    QTest::keyClick(canvas, Qt::Key_Plus, Qt::ControlModifier);
    lumora::test::drainEvents();
    // The unchanged zoom and the new undo step together show that the key went to the font command
    // and to that alone.
    EXPECT_EQ(std::lround(controller->zoomPercent()), 100);
    EXPECT_TRUE(document->undoManager()->canUndo());
    // Ctrl+= still zooms.
    QTest::keyClick(canvas, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(std::lround(controller->zoomPercent()), 125);
}

// Both commands are reached without any document window open, as the fixture leaves the program.
TEST_F(ShellCommands, PreferencesAndHelpFromTheMenu)
{
    menu->itemFor(QStringLiteral("showPreferences:"))->trigger();
    EXPECT_TRUE(CCDMainPropertiesController::properties()->isVisible());

    QList<QUrl> opened;
    // Records the address in place of starting a browser. Returning true reports that the page was
    // opened; the answer false leads to the alert tested further down.
    setHelpOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    QAction *help = menu->itemFor(QStringLiteral("showHelp:"));
    ASSERT_TRUE(help->isVisible());
    EXPECT_EQ(help->text(), QStringLiteral("Lumora Help"));
    help->trigger();
    ASSERT_EQ(opened.size(), 1);
    // toLocalFile() is empty for a web address, so this also proves that the help page is opened
    // from disk.
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/help/index.html")));
    setHelpOpener({});
}

// The Help menu's web and mail items stay hidden while their address is the bundle's
// placeholder; an address of the user's own in Preferences shows the item, which opens it.
TEST_F(ShellCommands, HelpLinksWithPlaceholderAddressesAreHiddenUntilPreferencesHoldOne)
{
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    lumora::test::drainEvents();
    struct Link
    {
        // The selector finds the menu item, and the key names both the bundle's entry and the
        // user's setting that overrides it.
        const char *selector, *key, *address;
    };
    const Link links[] = {{"gotoHomePage", "FTHomePageURL", "https://discs.test.net/"},
                          {"gotoUsefulResources", "FTUsefulRecourcesURL", "https://discs.test.net/resources"},
                          {"gotoGlyphora", "FTGlyphoraLinkURL", "https://discs.test.net/glyphora"},
                          {"gotoShimmerlab", "FTMirvaleLinkURL", "https://discs.test.net/effects"},
                          {"sendFeedBack", "FTSupportEmail", "help@discs.test.net"}};
    // The same list serves all five links and is cleared before each trigger, so every count below
    // is that link's own.
    QList<QUrl> opened;
    CCEnvironmentServices::setURLOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    for (const Link &link : links) {
        SCOPED_TRACE(link.selector);
        const QString key = QString::fromLatin1(link.key);
        // A value left in the settings would hide the bundle's own, and the item would not be
        // tested in its placeholder state.
        QSettings().remove(key);
        // Checks the premise: if the bundle held a real address, the expectation that the item is
        // hidden would be wrong.
        ASSERT_TRUE(FTBundleInfo(key).toString().contains(QLatin1String("example.org")));
        menu->validateForDisplay();
        QAction *item = menu->itemFor(QString::fromLatin1(link.selector));
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->isVisible()) << item->text().toStdString();
        // The stored address does not reach the menu by itself; the validation that follows reads
        // it and shows the item.
        QSettings().setValue(key, QString::fromLatin1(link.address));
        menu->validateForDisplay();
        EXPECT_TRUE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
        opened.clear();
        item->trigger();
        ASSERT_EQ(opened.size(), 1);
        // Only the host is looked for, because the mail address is given without a scheme and the
        // URL opened for it need not equal the stored text.
        EXPECT_TRUE(opened.front().toString().contains(QLatin1String("discs.test.net"))) << opened.front().toString().toStdString();
        // Takes the user's address out again, so the next run of this test starts from the
        // placeholder.
        QSettings().remove(key);
    }
    CCEnvironmentServices::setURLOpener({});
}

// Lumora Help opens the shipped pages; where no browser opens them, an alert says where they lie.
TEST_F(ShellCommands, HelpSaysWhereThePagesLieWhenNoBrowserOpensThem)
{
    // The answer false stands for a system where no browser could open the page.
    setHelpOpener([](const QUrl &) { return false; });
    QAction *help = menu->itemFor(QStringLiteral("showHelp:"));
    ASSERT_TRUE(help);
    menu->validateForDisplay();
    ASSERT_TRUE(help->isVisible() && help->isEnabled());
    QStringList texts;
    {
        // In place before the command is triggered, so it is there whenever the alert appears. The
        // callback collects both of the box's texts, since the path may stand in either.
        lumora::test::ModalCloser closer([&texts](QWidget *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                texts << box->text() + QLatin1Char(' ') + box->informativeText();
        });
        help->trigger();
        // Covers an alert that appears only after trigger() has returned.
        QTRY_VERIFY_WITH_TIMEOUT(closer.count() > 0, 5000);
    }
    setHelpOpener({});
    // Exactly one message box: a second alert for the same failure would be caught here.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front().contains(helpPagePath(QStringLiteral("index.html")))) << texts.front().toStdString();
}

// File > Open… lists a document package as a document: its Type column reads "Lumora Document",
// not "Folder".
TEST_F(ShellCommands, OpenDialogCallsAPackageALumoraDocument)
{
    const QString documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // QTemporaryDir creates only its own folder, not the ones above it, so the documents folder
    // has to exist first.
    ASSERT_TRUE(QDir().mkpath(documentsFolder));
    QTemporaryDir folder(documentsFolder + QStringLiteral("/open-XXXXXX"));
    const QString package = folder.filePath(QStringLiteral("Mixtape.voskdoc"));
    // The package is a plain directory on disk. Its name and the empty file put inside below are
    // all the dialog has to go by.
    ASSERT_TRUE(QDir().mkpath(package));
    {
        QFile thread(package + QStringLiteral("/doc.thread"));
        ASSERT_TRUE(thread.open(QIODevice::WriteOnly));
    }
    QString packageType, folderType;
    bool seen = false;
    {
        // The callback runs while the file dialog is open, which is the only time its model can be
        // asked. Results are copied out to the locals and compared after the dialog is gone.
        lumora::test::ModalCloser closer([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return;
            // Set only for a file dialog, so that some other dialog being closed cannot pass for
            // this one.
            seen = true;
            files->setDirectory(folder.path());
            // An ordinary folder beside the package, to compare with: without it the test would
            // also pass if every folder were called a document.
            QDir().mkpath(folder.filePath(QStringLiteral("Plain")));
            auto *model = files->findChild<QFileSystemModel *>();
            ASSERT_TRUE(model);
            // QFileSystemModel reads the disk on a thread of its own, so both types are waited for
            // before they are taken.
            QTRY_VERIFY_WITH_TIMEOUT(!model->type(model->index(package)).isEmpty()
                                         && !model->type(model->index(folder.filePath(QStringLiteral("Plain")))).isEmpty(),
                                     5000);
            packageType = model->type(model->index(package));
            folderType = model->type(model->index(folder.filePath(QStringLiteral("Plain"))));
        });
        // Clears any replacement chooser, so that the command shows the real file dialog.
        CCDocumentController::setOpenChooser({});
        menu->validateForDisplay();
        menu->itemFor(QStringLiteral("openDocument:"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(closer.count() > 0, 5000);
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(packageType, QStringLiteral("Lumora Document"));
    EXPECT_NE(folderType, QStringLiteral("Lumora Document"));
}

// Help > Video Tutorials: the window's title names what it shows. Without a tutorial address
// it shows the bundled getting-started page, and its title says so.
TEST_F(ShellCommands, WelcomeWindowTitleNamesItsPage)
{
    // With no address stored, the window has only the bundled page to fall back on.
    QSettings().remove(QStringLiteral("FTWelcomePageAddress"));
    QAction *tutorials = menu->itemFor(QStringLiteral("showWellcomeWindow:"));
    ASSERT_TRUE(tutorials);
    menu->validateForDisplay();
    ASSERT_TRUE(tutorials->isVisible() && tutorials->isEnabled());
    tutorials->trigger();
    CCWellcomeWindowController *welcome = CCWellcomeWindowController::sharedWellcomeWindow();
    ASSERT_TRUE(welcome);
    // The page is loaded in the background, and its heading and the title are settled only once
    // loading is over.
    QTRY_VERIFY_WITH_TIMEOUT(!welcome->isLoading(), 10000);
    ASSERT_TRUE(welcome->isVisible());
    // The bundled page is reported through the same state as a failed load, so true is the
    // expected answer here.
    ASSERT_TRUE(welcome->isShowingErrorPage());
    // The first line of the page as plain text is its heading; the window's title must be that
    // same text.
    const QString heading = welcome->browser()->toPlainText().section(QLatin1Char('\n'), 0, 0).trimmed();
    EXPECT_EQ(heading, QStringLiteral("Getting started with Lumora"));
    EXPECT_EQ(welcome->windowTitle(), heading);
    welcome->close();
}

// Edit > Spelling > Check Spelling as You Type shows the preference; the window never turns
// it (greyed while no text is edited), the text being edited does.
TEST_F(ShellCommands, CheckSpellingAsYouTypeBelongsToTheEditedText)
{
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    ASSERT_EQ(documents->documents().size(), 1);
    auto *controller = dynamic_cast<CCMainWindowController *>(documents->documents().first()->windowController());
    ASSERT_TRUE(controller && QTest::qWaitForWindowActive(controller->window()));
    // Tells the controller directly that its window is the main one, so the menu answers for this
    // window.
    controller->windowDidBecomeMain();
    QAction *spelling = menu->itemFor(QStringLiteral("toggleContinuousSpellChecking:"));
    ASSERT_TRUE(spelling);
    menu->validateForDisplay();
    EXPECT_TRUE(spelling->isVisible());
    EXPECT_FALSE(spelling->isEnabled()) << "no text is being edited";
    const CAEnvironment *environment = CAEnvironment::sharedEnvironment();
    // The check mark follows the preference even while the item is greyed.
    EXPECT_EQ(spelling->isChecked(), environment->checkSpellingAsYouTypeOnDefault());
    // Insert > Text Box: the new box is edited in place; now the item turns it.
    menu->itemFor(QStringLiteral("insertTextExtBox:"))->trigger();
    lumora::test::drainEvents();
    menu->validateForDisplay();
    EXPECT_TRUE(spelling->isEnabled());
    // The preference is shared by the whole program, so the item is triggered twice: the first
    // turn must change the value, the second must bring it back.
    const bool before = environment->checkSpellingAsYouTypeOnDefault();
    spelling->trigger();
    lumora::test::drainEvents();
    EXPECT_NE(environment->checkSpellingAsYouTypeOnDefault(), before);
    spelling->trigger();
    lumora::test::drainEvents();
    EXPECT_EQ(environment->checkSpellingAsYouTypeOnDefault(), before);
    // The menus as they were: nothing left to undo (the shared items show the front's titles).
    controller->endTextEditing();
    // Inserting the box and editing it may have left several steps, so undo runs until none
    // remains.
    while (controller->undoManager()->canUndo())
        controller->undoManager()->undo();
    menu->validateForDisplay();
}

// A new default font in the preferences reaches the default text of every open document, so
// that the texts made from then on take it.
TEST_F(ShellCommands, TheDefaultFontPreferenceReachesOpenDocuments)
{
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    // Two documents, so that a change reaching only the front one fails the test.
    ASSERT_EQ(documents->documents().size(), 2);
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSizeF(17);
    // Set after both documents exist: they cannot have picked the font up when they were created
    // and must be told of it.
    CCEnvironment::setDefaultFont(chosen);
    lumora::test::drainEvents();
    for (CADocument *document : documents->documents()) {
        auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
        ASSERT_TRUE(controller && controller->ftDocument());
        const QFont font = controller->ftDocument()->getDefComponentText()->GetFont(nullptr);
        EXPECT_EQ(font.family(), chosen.family());
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 17);
    }
    // The preference is stored for the user, and later tests would otherwise create their
    // documents with this font.
    QSettings().remove(QStringLiteral("FTDefaultFont"));
}

TEST_F(ShellCommands, OpenRecentListsSavedDocumentsAndOpensThem)
{
    // Begins with an empty list, because the number of menu items is compared exactly below.
    QSettings().remove(QStringLiteral("FTRecentDocuments"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recent.voskdoc"));
    {
        // The document is written and destroyed within this block, so what the menu opens later is
        // read from the file.
        CADocument saved;
        ASSERT_TRUE(saved.writeToPath(path, CCDocument::SaveOperation::SaveAs));
    }
    CCApplicationShell::noteRecentDocument(path);
    // This path was never created. Three entries are noted, but the repeated path counts once and
    // the missing file is not listed, which leaves one document in the menu.
    CCApplicationShell::noteRecentDocument(folder.filePath(QStringLiteral("gone.voskdoc")));
    CCApplicationShell::noteRecentDocument(path);

    QAction *recent = menu->itemAt({QStringLiteral("File"), QStringLiteral("Open Recent")});
    ASSERT_TRUE(recent && recent->menu());
    EXPECT_TRUE(recent->isVisible());
    // Filled by a direct call, so the menu need not be opened on screen.
    CCApplicationShell::fillRecentMenu(recent->menu());
    const QList<QAction *> items = recent->menu()->actions();
    // The existing document once, a separator and "Clear Menu".
    ASSERT_EQ(items.size(), 3);
    // The title is the file name without its folder and extension.
    EXPECT_EQ(items[0]->text(), QStringLiteral("recent"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Clear Menu"));
    items[0]->trigger();
    ASSERT_EQ(documents->documents().size(), 1);
    // Both paths are made canonical first, since a temporary folder may be reached through a
    // symbolic link and the texts could differ for the same file.
    EXPECT_EQ(QFileInfo(documents->documents().first()->filePath()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    items[2]->trigger();
    EXPECT_TRUE(CCApplicationShell::recentDocuments().isEmpty());
}

// File > Design Element > Add lists the kinds; a choice adds that kind of element to the front
// window's project as one undo step.
TEST_F(ShellCommands, DesignElementMenuAddsAKindToTheFrontProject)
{
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    ASSERT_EQ(documents->documents().size(), 1);
    CADocument *document = documents->documents().first();
    auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    lumora::test::drainEvents();

    QAction *add = menu->itemAt({QStringLiteral("File"), QStringLiteral("Design Element"), QStringLiteral("Add")});
    ASSERT_TRUE(add && add->menu());
    QAction *cover = nullptr;
    // Walks the submenus depth first and keeps the first entry whose data is 4. It is a
    // std::function because it has to call itself by name. Separators carry no data, which toInt()
    // turns into 0, so they never match.
    std::function<void(QMenu *)> find = [&](QMenu *m) {
        for (QAction *item : m->actions()) {
            if (item->menu())
                find(item->menu());
            else if (!cover && item->data().toInt() == 4)
                cover = item;
        }
    };
    find(add->menu());
    ASSERT_TRUE(cover) << "a jewel-case insert among the kinds";
    // The count is compared with its earlier value, so the test does not depend on how many
    // elements a new document starts with.
    const size_t before = document->designElementsCount();
    cover->trigger();
    lumora::test::drainEvents();
    EXPECT_EQ(document->designElementsCount(), before + 1);
    // A single undo must restore the count; if the addition were recorded in several steps, one
    // call might not be enough.
    document->undoManager()->undo();
    EXPECT_EQ(document->designElementsCount(), before);
}

// Needs no running program, as the listing works on a folder alone. Files of one base name give a
// single item, subfolders are searched, and a missing folder or an empty path gives an empty list.
TEST(SmartShapes, PicturesBelowTheFolderBecomeItems)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("sub"));
    // All the files are empty, so only their names decide. Star.pdf and Star.eps become one
    // "Star", Moon is found in the subfolder, and the .txt, .PS and .hpi files give nothing.
    for (const char *name : {"Star.pdf", "Star.eps", "Wave.tiff", "sub/Moon.png", "notes.txt", "Back.PS", "Glyph.hpi"}) {
        QFile file(root.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList names;
    for (const CCDocumentController::SmartShape &shape : CCDocumentController::smartShapes(dir.path()))
        names << shape.name;
    // The order counts too: the pictures of the folder itself come before those of its subfolder.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Star"), QStringLiteral("Wave"), QStringLiteral("Moon")}));
    EXPECT_TRUE(CCDocumentController::smartShapes(root.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(CCDocumentController::smartShapes(QString()).isEmpty());
}

TEST_F(ShellCommands, TheSmartShapeMenuOffersEveryShippedShapeByItsKindName)
{
    QAction *shapes = menu->itemAt({QStringLiteral("Insert"), QStringLiteral("Smart Shape")});
    ASSERT_TRUE(shapes && shapes->menu());
    // Listed when the Insert menu first opens, not at launch.
    EXPECT_TRUE(shapes->menu()->actions().isEmpty());
    QMenu *insert = menu->itemAt({QStringLiteral("Insert")})->menu();
    // Opening the parent menu is what fills the submenu, so it is really shown for a moment and
    // then hidden.
    insert->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(insert));
    insert->hide();
    QStringList titles;
    for (QAction *item : shapes->menu()->actions()) {
        titles << item->text();
        // The item's data must carry the same name as its title, since the data is what tells the
        // command which shape to insert.
        EXPECT_EQ(item->data().toMap().value(QStringLiteral("shapeName")).toString(), item->text());
        EXPECT_FALSE(item->icon().isNull()) << qPrintable(item->text());
    }
    // In the order of their file names.
    QStringList kinds = CFTBoxField::smartShapeNames();
    // Sorting with the extension differs from sorting the bare names when one name begins another.
    // For example "Arrow" comes before "Arrow 2", but "Arrow 2.png" comes before "Arrow.png",
    // because a space sorts before a full stop.
    std::sort(kinds.begin(), kinds.end(),
              [](const QString &a, const QString &b) { return a + QStringLiteral(".png") < b + QStringLiteral(".png"); });
    EXPECT_EQ(titles, kinds);
}

TEST_F(ShellCommands, QuitKeepsTheOpenPanelsAndRunsTheHandlers)
{
    // Both settings start as the opposite of what quitting must write, so the checks below cannot
    // pass on values left from before.
    QSettings().setValue(QStringLiteral("FTColorPanelVisible"), true);
    QSettings().setValue(QStringLiteral("FTFontPanelVisible"), false);
    // The program keeps its handlers for every later quit: the count outlives the test.
    auto kept = std::make_shared<int>(0);
    CCApplicationShell::addWillTerminateHandler([kept] { ++*kept; });
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    ASSERT_EQ(documents->documents().size(), 1);
    auto *controller = dynamic_cast<CCMainWindowController *>(documents->documents().first()->windowController());
    ASSERT_TRUE(controller && QTest::qWaitForWindowActive(controller->window()));
    // The user closes the colour panel and opens the font panel, then quits.
    ASSERT_TRUE(CCColorPanel::shared()->isVisible());
    // From here the panels on screen disagree with the stored settings, and quitting has to store
    // what is on screen.
    CCColorPanel::shared()->dialog()->hide();
    CCFontPanel::shared()->showFont(QFont(), false);
    menu->itemFor(QStringLiteral("terminate:"))->trigger();
    lumora::test::drainEvents();
    EXPECT_FALSE(QSettings().value(QStringLiteral("FTColorPanelVisible")).toBool());
    EXPECT_TRUE(QSettings().value(QStringLiteral("FTFontPanelVisible")).toBool());
    // One quit runs each handler exactly once.
    EXPECT_EQ(*kept, 1);
    // The font panel is hidden although its setting says visible: the state has to be stored
    // before the panels are closed, or every panel would be remembered as closed.
    EXPECT_FALSE(CCFontPanel::shared()->dialog()->isVisible());
}

// Ctrl+Q in the assistant (a window without the menu bar) quits as Quit does, in one step.
TEST_F(ShellCommands, CtrlQInTheAssistantQuitsInOneStep)
{
    CCDAssistantController assistant(documents);
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    ASSERT_EQ(documents->documents().size(), 1);
    // A QPointer turns null when the window is deleted, so the check below holds whether quitting
    // deletes the window or only hides it.
    QPointer<QWidget> window = dynamic_cast<CCMainWindowController *>(documents->documents().first()->windowController())->window();
    assistant.showDialogWithCategory(QStringLiteral("All"));
    QApplication::setActiveWindow(&assistant);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&assistant));
    // The key goes where a user's would, to the focused widget; if nothing has the focus, the
    // assistant itself takes it.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(&assistant);
    QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
    lumora::test::drainEvents();
    EXPECT_FALSE(assistant.isVisible());
    EXPECT_FALSE(window && window->isVisible());
    // Closing the assistant normally creates a blank document when none is open. An empty list
    // shows that this does not happen during a quit.
    EXPECT_EQ(documents->documents().size(), 0);
}

TEST_F(ShellCommands, QuitClosesTheAssistantAndEveryWindowInOneStep)
{
    CCDAssistantController assistant(documents);
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    ASSERT_EQ(documents->documents().size(), 1);
    QPointer<QWidget> window = dynamic_cast<CCMainWindowController *>(documents->documents().first()->windowController())->window();
    assistant.showDialogWithCategory(QStringLiteral("All"));
    QApplication::setActiveWindow(&assistant);
    ASSERT_TRUE(assistant.isVisible());
    // The assistant offers its help page.
    auto *help = assistant.findChild<CCHelpButton *>(QStringLiteral("help"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->pageName(), QStringLiteral("getting_started.html"));

    // One trigger has to close both the assistant and the document window; nothing is pressed or
    // triggered a second time.
    menu->itemFor(QStringLiteral("terminate:"))->trigger();
    lumora::test::drainEvents();
    EXPECT_FALSE(assistant.isVisible());
    EXPECT_FALSE(window && window->isVisible());
    EXPECT_EQ(documents->documents().size(), 0);
    // Outside a quit, closing the assistant is still Cancel (a blank document when none is open).
    assistant.showDialogWithCategory(QStringLiteral("All"));
    // The quit must not leave its mark on the program: closing the assistant now goes from no
    // document to one blank one again.
    assistant.close();
    lumora::test::drainEvents();
    EXPECT_EQ(documents->documents().size(), 1);
}

TEST_F(ShellCommands, TheCloseQuestionIsTheMessageNotTheTitle)
{
    CCDocumentController::setCloseQuestion(nullptr); // the program's own message box
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    CADocument *document = documents->documents().first();
    // Marks the document as changed, since an unchanged one would close without a question.
    document->updateChangeCount(1);
    auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
    QString title, text;
    // Queued before close() is called, because the message box holds that call in its own event
    // loop. The timer fires inside that loop, reads the box and answers it.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                title = box->windowTitle();
                text = box->text();
                // The button with the destructive role discards the changes. Clicking it ends the
                // box, lets close() return and leaves no file behind.
                for (QAbstractButton *button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::DestructiveRole)
                        button->click();
            }
    });
    controller->close();
    lumora::test::drainEvents();
    // The title bar carries just the program's name; the question itself has to be in the box's
    // text.
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Do you want to save the changes made to the document"))) << text.toStdString();
    EXPECT_TRUE(documents->documents().isEmpty());
    // The fixed answer is back before TearDown() resets the program, so no message box can stop
    // the reset.
    CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
}
