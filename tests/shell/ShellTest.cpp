/*
 * Drives the application shell through launching, opening, recovering, saving, exporting, closing
 * and failing, and checks what the user would see. Most tests run on a fixture that gives them the
 * document controller as `documents` and the shown errors as `alerts`, with the launch flags reset
 * first. Dialogs are replaced by lambdas set through static calls, so a test can count the
 * questions and choose the answers; several tests set a neutral lambda at the end because theirs
 * refers to local variables. State also passes between steps through the settings, the shared
 * environment and marker files in the application data folder, so the tests clear what they depend
 * on.
 */
#include "mainwindow/WindowTestSupport.h"

#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "document/CCFormatsCatalogs.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/FTComponentClasses.h"
#include "model/CFTBoxField.h"
#include "model/CFTCoreDoc.h"
#include "platform/ProcessTag.h"
#include "shell/CCApplication.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCStartup.h"
#include "document/ui/CCDocumentSaving.h"
#include "printing/ui/CCExportPanel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include "common/TestSupport.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

// The switch has to match a whole argument: another case, an added value and a shortened spelling
// are refused, while repeating it changes nothing. The last row puts it at index 0, the usual
// place of the program name, and still expects true, so the scan has to begin at the first
// element.
TEST(Startup, NoAssistantMatchesExactly)
{
    struct Case
    {
        std::vector<const char *> argv;
        bool expected;
    };
    const Case cases[] = {
        {{"lumora"}, false},
        {{"lumora", "--no-assistant"}, true},
        {{"lumora", "--no-assistant", "--no-assistant"}, true},
        {{"lumora", "--No-Assistant"}, false},
        {{"lumora", "--no-assistant=1"}, false},
        {{"lumora", "--no-assistan"}, false},
        {{"--no-assistant"}, true},
    };
    // The count comes from the vector's size because these arrays have no null pointer at the end;
    // a scan that ran until null would read past them.
    for (const Case &c : cases)
        EXPECT_EQ(CCStartup::hasNoAssistantArgument(int(c.argv.size()), c.argv.data()), c.expected) << c.argv.back();
}

// Tests both sides of the width limit: 1199 gets the frame strings that carry 1024, and 1200 those
// that carry 1280.
TEST(Startup, FrameSeedsByScreenWidth)
{
    QSettings settings;
    settings.clear();
    // The two planted values test opposite rules: the threshold is overwritten ("1" becomes "5"),
    // while a window frame already stored is kept ("mine").
    settings.setValue(QStringLiteral("AppleAntiAliasingThreshold"), QStringLiteral("1"));
    settings.setValue(QStringLiteral("NSWindow Frame Document"), QStringLiteral("mine"));
    CCStartup::seedPreferences(settings, 1199);
    EXPECT_EQ(settings.value(QStringLiteral("AppleAntiAliasingThreshold")).toString(), QStringLiteral("5"));
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame Document")).toString(), QStringLiteral("mine"));
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame PropertiesPanel")).toString(),
              QStringLiteral("766 196 214 546 0 0 1024 746 "));
    // At the narrow width no colour panel frame is written, although the properties panel gets
    // one.
    EXPECT_FALSE(settings.contains(QStringLiteral("NSWindow Frame NSColorPanel")));

    // A stored frame is kept, so without this second clear "mine" would stand in place of the
    // Document frame expected for 1200.
    settings.clear();
    CCStartup::seedPreferences(settings, 1200);
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame NSColorPanel")).toString(),
              QStringLiteral("924 80 201 309 0 0 1280 1002 "));
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame NSFontPanel")).toString(),
              QStringLiteral("324 23 445 270 0 0 1280 1002 "));
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame Document")).toString(),
              QStringLiteral("57 336 854 636 0 0 1280 1002 "));
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame PropertiesPanel")).toString(),
              QStringLiteral("923 440 214 546 0 0 1280 1002 "));
    settings.clear();
}

// The document window's test fixture, with the launch state of the environment reset.
class ShellTest : public windowtest::WindowTest
{
protected:
    // The base set-up runs first. The environment is shared by the whole process, so a flag left
    // on by one test would change the launch decision in the next if it were not put back here.
    void SetUp() override
    {
        WindowTest::SetUp();
        // The launch decisions below open a blank document: the assistant is not asked for at
        // start (Preferences).
        QSettings().setValue(QStringLiteral("FTAssistantStart"), false);
        CCEnvironment *environment = CAEnvironment::sharedEnvironment();
        environment->setNoAssistantRunMode(false);
        environment->setIsAutoSavedDialogRunning(false);
        environment->setLoadAutoSavedFiles(true);
    }
};

// Of the four flag combinations, only the one with both flags off opens a blank document. The
// second half goes through the launch call itself, with no files and no crash, to check that the
// decision is also acted on.
TEST_F(ShellTest, UntitledDecision)
{
    struct Row
    {
        bool noAssistant, dialogRunning, opens;
    };
    const Row rows[] = {{true, false, false}, {true, true, false}, {false, true, false}, {false, false, true}};
    for (const Row &row : rows) {
        CAEnvironment::sharedEnvironment()->setNoAssistantRunMode(row.noAssistant);
        CAEnvironment::sharedEnvironment()->setIsAutoSavedDialogRunning(row.dialogRunning);
        EXPECT_EQ(documents->applicationShouldOpenUntitledFile(), row.opens) << row.noAssistant << row.dialogRunning;
    }
    // The last row left both flags off, so the first is raised again to see a launch that opens
    // nothing.
    CAEnvironment::sharedEnvironment()->setNoAssistantRunMode(true);
    CAEnvironment::sharedEnvironment()->setIsAutoSavedDialogRunning(false);
    documents->applicationDidFinishLaunching({}, false);
    EXPECT_TRUE(documents->documents().isEmpty());
    // The same controller is launched a second time. It held no document after the first launch,
    // so the count of 1 comes from this call alone.
    CAEnvironment::sharedEnvironment()->setNoAssistantRunMode(false);
    documents->applicationDidFinishLaunching({}, false);
    EXPECT_EQ(documents->documents().size(), 1);
}

// One bad file must not stop the rest of the list. The damaged path is given first, so the good
// one opens only if the launch carries on past the error.
TEST_F(ShellTest, ADamagedFileShowsItsErrorAndStartUpGoesOn)
{
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("broken.voskdoc"));
    // A document is a folder with a doc.thread file inside, so a folder holding an unclosed
    // property list is enough to make a document that fails to read.
    QDir().mkpath(damaged);
    QFile thread(damaged + QStringLiteral("/doc.thread"));
    ASSERT_TRUE(thread.open(QIODevice::WriteOnly));
    thread.write("<plist><dict><key>x</key>");
    // QFile buffers its writes; closing puts the bytes on disk before the launch reads them.
    thread.close();

    // A good document saved first, to open beside the damaged one.
    const QString good = folder.filePath(QStringLiteral("good.voskdoc"));
    {
        CADocument document;
        QString error;
        ASSERT_TRUE(document.writeToPath(good, CCDocument::SaveOperation::SaveAs, &error)) << error.toStdString();
    }
    documents->applicationDidFinishLaunching({damaged, good}, false);
    // An ASSERT, not an EXPECT: calling first() on an empty list is undefined, so the test has to
    // stop here if no alert came.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("broken"))) << alerts.first().toStdString();
    ASSERT_EQ(documents->documents().size(), 1);
    EXPECT_EQ(QFileInfo(documents->documents().first()->filePath()).fileName(), QStringLiteral("good.voskdoc"));
}

// A document that opens with a part left out is reported once, on its own window. The test saves a
// single box field, changes the name it is stored under, and expects the text to speak of "1
// object".
TEST_F(ShellTest, WhatADamagedDocumentLeftOutIsShownOnceWhenItOpens)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Lossy.voskdoc"));
    {
        CADocument source;
        source.ftDocument()->AddObject(new CFTBoxField(1, 1, 5, 5, nullptr), 0, false, false);
        ASSERT_TRUE(source.writeToPath(package, CCDocument::SaveOperation::Save));
    }
    const QString thread = QDir(package).filePath(QStringLiteral("doc.thread"));
    QFile file(thread);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray list = file.readAll();
    file.close();
    // Guards the edit that follows: replace() does nothing when the text is not found, and the
    // document would then open whole with no report to look at.
    ASSERT_TRUE(list.contains("<string>Square Field</string>"));
    list.replace("<string>Square Field</string>", "<string>Table</string>");
    // Opening empties the file, which the shorter list needs: "Square Field" has 12 characters and
    // "Table" 5, so 7 bytes of the old end would otherwise stay behind.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(list);
    file.close();

    struct Shown
    {
        QWidget *window;
        QString title, text;
    };
    QList<Shown> shown;
    CCDocumentController::setReadReportMessage([&shown](QWidget *window, const QString &title, const QString &text) {
        shown << Shown{window, title, text};
    });
    // No events are drained between this call and the count, so the report has to be made while
    // the document opens, not later.
    CADocument *document = documents->openDocumentWithContentsOfFile(package);
    ASSERT_TRUE(document);
    ASSERT_EQ(shown.size(), 1);
    auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
    EXPECT_EQ(shown.first().window, controller->window());
    EXPECT_TRUE(shown.first().title.contains(QStringLiteral("Lossy"))) << shown.first().title.toStdString();
    EXPECT_TRUE(shown.first().text.contains(QStringLiteral("1 object"))) << shown.first().text.toStdString();
    // Once: bringing the open document to the front says nothing again, nor does a clean file.
    EXPECT_EQ(documents->openDocumentWithContentsOfFile(package), document);
    const QString clean = folder.filePath(QStringLiteral("Clean.voskdoc"));
    {
        CADocument source;
        ASSERT_TRUE(source.writeToPath(clean, CCDocument::SaveOperation::Save));
    }
    ASSERT_TRUE(documents->openDocumentWithContentsOfFile(clean));
    EXPECT_EQ(shown.size(), 1);
    // The earlier lambda writes into the local `shown`; replacing it keeps a later opening from
    // touching a list that no longer exists.
    CCDocumentController::setReadReportMessage([](QWidget *, const QString &, const QString &) {});
}

// After a crash, one question covers all recovered copies, here two. Answering no gives a blank
// document with no path, and asking for the sheet again returns false without a second question.
TEST_F(ShellTest, RecoveredDocumentsAreOfferedOnceAfterACrash)
{
    const QString recovery = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Recovery"));
    QDir(recovery).removeRecursively();
    QDir().mkpath(recovery);
    for (const char *name : {"a.voskdoc", "b.voskdoc"}) {
        CADocument document;
        ASSERT_TRUE(document.writeToPath(QDir(recovery).filePath(QString::fromLatin1(name)), CCDocument::SaveOperation::SaveTo));
    }
    int asked = 0;
    // The title is checked inside the lambda, which proves nothing if the question is never asked;
    // the count kept here covers that case.
    CCDocumentController::setQuestion([&asked](QWidget *, const QString &title, const QString &, const QString &, const QString &) {
        ++asked;
        EXPECT_EQ(title, QStringLiteral("Open AutoSave files?"));
        return false;
    });
    // The second argument says that the previous run crashed. It is passed in directly, so this
    // test needs no marker file.
    documents->applicationDidFinishLaunching({}, true);
    EXPECT_EQ(asked, 1);
    // "New Blank": no recovered copy, a blank document instead.
    ASSERT_EQ(documents->documents().size(), 1);
    EXPECT_TRUE(documents->documents().first()->filePath().isEmpty());
    EXPECT_FALSE(documents->showAutosavedAlertSheet());
    EXPECT_EQ(asked, 1);
    QDir(recovery).removeRecursively();
}

namespace {

// Throws for User events and passes the others to QObject, so a test can raise an exception from
// inside event delivery at a moment it chooses.
class Thrower : public QObject
{
protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("broken handler");
        return QObject::event(event);
    }
};

} // namespace

// An exception from an event handler becomes one message and a false result, after which the event
// loop and the window still work.
TEST_F(ShellTest, AnExceptionIsReportedAndTheWindowStaysUsable)
{
    QStringList told;
    CCApplication::setExceptionTeller([&told](const QString &message) { told << message; });
    documents->openUntitledDocument();
    Thrower thrower;
    QEvent event(QEvent::User);
    // sendEvent() runs the handler at once on the same stack, so the exception travels out through
    // the lambda into deliverGuarded(). A posted event would be handled later, outside the guard.
    EXPECT_FALSE(CCApplication::deliverGuarded([&] { return QCoreApplication::sendEvent(&thrower, &event); }));
    lumora::test::drainEvents();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("broken handler")));
    auto *c = dynamic_cast<CCMainWindowController *>(documents->documents().first()->windowController());
    // The zoom is set to 100 first to give a known start, since the check asks only for a larger
    // value and not for a certain step.
    c->setZoomByValue(100);
    c->zoomIn();
    EXPECT_GT(c->zoomPercent(), 100);
}

namespace {

// The markers are written straight into this folder. Tests delete it whole at their start and end,
// so nothing needed later may be kept in it.
QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Creates the parent folders and replaces any earlier content; the file is closed when `file` goes
// out of scope. The ASSERT leaves just this helper, so after a failed open the failure is recorded
// but the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A process of the test's own that runs until it is killed: another instance, for the markers.
struct OtherInstance
{
    // Waiting for the start comes before the tag, because processId() is 0 while no process is
    // running and a tag made from that would name nobody.
    OtherInstance()
    {
        process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        process.waitForStarted();
        tag = ProcessTag::ofProcess(process.processId());
    }
    // Waiting after the kill leaves no child behind and lets the QProcess be destroyed once its
    // process has ended.
    ~OtherInstance()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
    QString tag;
};

// A tag no process has: a pid beyond any system's limit.
const QString kDeadTag = QStringLiteral("999999999-12345");

} // namespace

// A marker is a file named "running-" plus a tag, and it means a crash only if the process with
// that tag no longer runs. The test adds the kinds one after another: this process, another live
// one, then dead ones. It then forgets the crashes and removes its own marker.
TEST(CrashMarker, OnePerProcessAndOnlyADeadOneIsACrash)
{
    // One dead marker left from before would already make the first crash check true.
    QDir(dataFolder()).removeRecursively();
    CCApplication::writeCrashMarker();
    EXPECT_TRUE(QFileInfo(CCApplication::crashMarkerPath()).fileName().contains(QString::number(QCoreApplication::applicationPid())));
    EXPECT_FALSE(CCApplication::previousLaunchCrashed()); // this process runs

    // Another instance that runs has not crashed, and its marker stays.
    OtherInstance other;
    // With an empty tag the marker would be called just "running-", and the next check would say
    // nothing about a live process.
    ASSERT_FALSE(other.tag.isEmpty());
    const QString live = QDir(dataFolder()).filePath(QStringLiteral("running-") + other.tag);
    writeFile(live, other.tag.toLatin1());
    EXPECT_FALSE(CCApplication::previousLaunchCrashed());

    // A marker whose process has ended is a crash, so is the shared marker of earlier releases.
    const QString dead = QDir(dataFolder()).filePath(QStringLiteral("running-") + kDeadTag);
    writeFile(dead, kDeadTag.toLatin1());
    const QString shared = QDir(dataFolder()).filePath(QStringLiteral("running"));
    writeFile(shared, "999999998");
    EXPECT_TRUE(CCApplication::previousLaunchCrashed());
    QStringList crashed = CCApplication::crashedMarkers();
    // The list is sorted because its order is not under test. "running" is a prefix of the dead
    // marker's name and sorts before it, which gives {shared, dead}.
    crashed.sort();
    EXPECT_EQ(crashed, QStringList({shared, dead}));
    // Forgetting works on the list handed to it, so the live marker stays, as the check after
    // quitting shows.
    CCApplication::forgetCrashes(crashed);
    EXPECT_FALSE(CCApplication::previousLaunchCrashed());

    // Quitting removes this process's marker only.
    CCApplication::removeCrashMarker();
    EXPECT_FALSE(QFileInfo::exists(CCApplication::crashMarkerPath()));
    EXPECT_TRUE(QFileInfo::exists(live));
    // A pid used again by another process is not the marker's owner.
    EXPECT_FALSE(ProcessTag::isAlive(QStringLiteral("%1-1").arg(QCoreApplication::applicationPid())));
    EXPECT_TRUE(ProcessTag::isAlive(ProcessTag::current()));
    QDir(dataFolder()).removeRecursively();
}

// Follows recovered copies from a dead process through being offered, opened under the original's
// name, and removed when discarded or saved. Two belong to a dead tag, one with an original and
// one without; the third belongs to a running process and must stay untouched. The diameters 250,
// 240 and 230 differ, so a value shows which copy it came from.
TEST_F(ShellTest, ARecoveredCopyOpensAsItsDocumentAndGoesWhenSavedOrDiscarded)
{
    QDir(dataFolder()).removeRecursively();
    const QString recovery = CCDocumentSaving::recoveryFolder();
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("Party.voskdoc"));
    {
        CADocument saved;
        ASSERT_TRUE(saved.writeToPath(original, CCDocument::SaveOperation::SaveAs));
    }
    // A copy is a pair: the package itself, and beside it a file with ".original" added to the
    // name that holds the path of the document it stands for. That file is empty for a document
    // that was never saved.
    const auto copy = [](const QString &path, double diameter, const QString &stands) {
        CADocument document;
        document.setValueForKey(diameter, QStringLiteral("outerDiameter"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(document.writeToPath(path, CCDocument::SaveOperation::Autosave));
        writeFile(path + QStringLiteral(".original"), stands.toUtf8());
    };
    // A crashed instance left two copies; one that still runs has one of its own.
    OtherInstance other;
    // Each copy lies in a folder named by its owner's tag, which ties it to the marker with the
    // same tag written further down.
    const QString named = QDir(recovery).filePath(kDeadTag + QStringLiteral("/Party-1a2b3c4d.voskdoc"));
    const QString untitled = QDir(recovery).filePath(kDeadTag + QStringLiteral("/Untitled-5e6f7a8b.voskdoc"));
    const QString theirs = QDir(recovery).filePath(other.tag + QStringLiteral("/Untitled-00000000.voskdoc"));
    copy(named, 250, original);
    copy(untitled, 240, QString());
    copy(theirs, 230, QString());
    writeFile(QDir(dataFolder()).filePath(QStringLiteral("running-") + kDeadTag), kDeadTag.toLatin1());
    writeFile(QDir(dataFolder()).filePath(QStringLiteral("running-") + other.tag), other.tag.toLatin1());

    // The order matters: the two documents opened from this list are later taken by position, the
    // named one at 0 and the untitled one at 1.
    EXPECT_EQ(CCDocumentController::recoveredDocuments(), QStringList({named, untitled}));
    CCDocumentController::setQuestion([](QWidget *, const QString &, const QString &, const QString &, const QString &) {
        return true; // "Open Files"
    });
    // Here the crash flag is worked out from the markers, so crash detection and recovery are
    // tested together.
    documents->applicationDidFinishLaunching({}, CCApplication::previousLaunchCrashed());
    ASSERT_EQ(documents->documents().size(), 2);
    CADocument *party = documents->documents().at(0);
    CADocument *blank = documents->documents().at(1);
    EXPECT_EQ(party->filePath(), QFileInfo(original).absoluteFilePath());
    EXPECT_TRUE(blank->filePath().isEmpty());
    auto *partyWindow = dynamic_cast<CCMainWindowController *>(party->windowController());
    auto *blankWindow = dynamic_cast<CCMainWindowController *>(blank->windowController());
    EXPECT_TRUE(partyWindow->window()->windowTitle().startsWith(QStringLiteral("Party")))
        << partyWindow->window()->windowTitle().toStdString();
    EXPECT_TRUE(blankWindow->window()->windowTitle().startsWith(QStringLiteral("Untitled")))
        << blankWindow->window()->windowTitle().toStdString();
    for (CADocument *document : {party, blank}) {
        // Recovered content is not yet in the document's own file, so it counts as edited even
        // though there is nothing to undo. Without that state, closing would drop it with no
        // question.
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_FALSE(document->undoManager()->canUndo());
    }
    EXPECT_DOUBLE_EQ(party->valueForKey(QStringLiteral("outerDiameter")).toDouble(), 250);
    // Offered once: no crash is left, and the running instance's copy was never offered.
    EXPECT_FALSE(CCApplication::previousLaunchCrashed());
    EXPECT_TRUE(CCDocumentController::recoveredDocuments().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(theirs));
    // The saving object is a child of its document, hence findChild(). Both paths are fetched
    // while the documents are open, because the checks on them run after a close and a save.
    CCDocumentSaving *partySaving = party->findChild<CCDocumentSaving *>();
    const QString partyCopy = partySaving->recoveryPath();
    const QString blankCopy = blank->findChild<CCDocumentSaving *>()->recoveryPath();
    EXPECT_TRUE(QFileInfo(partyCopy).isDir());
    EXPECT_TRUE(partyCopy.startsWith(CCDocumentSaving::sessionRecoveryFolder()));

    // Closing asks; "Don't Save" takes the copy away.
    int asked = 0;
    CCDocumentController::setCloseQuestion([&asked](QWidget *, const QString &name) {
        ++asked;
        EXPECT_EQ(name, QStringLiteral("Untitled"));
        // The answer 2 closes without saving; other tests answer 0 to cancel.
        return 2;
    });
    QPointer<QWidget> closing = blankWindow->window();
    blankWindow->close();
    // Draining lets a deferred deletion run. The QPointer then becomes null by itself, which shows
    // that the window is gone and not just hidden.
    lumora::test::drainEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(closing);
    EXPECT_FALSE(QFileInfo::exists(blankCopy));

    // A save writes the original file and takes the copy away.
    ASSERT_TRUE(partySaving->save());
    EXPECT_FALSE(QFileInfo::exists(partyCopy));
    // Reading into a fresh document shows that 250 reached the original file and is not just held
    // in memory.
    CADocument reread;
    ASSERT_TRUE(reread.readFromPath(original));
    EXPECT_DOUBLE_EQ(reread.valueForKey(QStringLiteral("outerDiameter")).toDouble(), 250);
    CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
    QDir(dataFolder()).removeRecursively();
}

// The alert joins title and text with a colon. The last argument of the second call marks it as a
// cancel, so it adds nothing and the count stays at 1.
TEST_F(ShellTest, EveryErrorButACancelIsShown)
{
    documents->presentError(nullptr, QStringLiteral("Could not save"), QStringLiteral("The disk is full."));
    documents->presentError(nullptr, QStringLiteral("Cancelled"), QString(), true);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), QStringLiteral("Could not save: The disk is full."));
}

// The answer decides what closing does: 0 keeps the window, 2 lets it go. Both run on the same
// window, so a cancelled close has to leave it ready to ask again.
TEST_F(ShellTest, AnEditedDocumentAsksBeforeItsWindowCloses)
{
    CADocument *document = documents->openUntitledDocument();
    auto *c = dynamic_cast<CCMainWindowController *>(document->windowController());
    QPointer<QWidget> window = c->window();
    // Raising the change count marks the document as edited without a real change, which is all
    // the question depends on here.
    document->updateChangeCount(1);
    int asked = 0, answer = 0;
    // The variables are captured by reference, so setting `answer` between the two closes changes
    // the reply without replacing the lambda.
    CCDocumentController::setCloseQuestion([&](QWidget *, const QString &name) {
        ++asked;
        EXPECT_EQ(name, QStringLiteral("Untitled"));
        return answer;
    });
    c->close(); // cancel
    lumora::test::drainEvents();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    answer = 2; // close without saving
    c->close();
    lumora::test::drainEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(window);
    CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
}

// Uses the window's real menu items. Save As writes to the path given by the replaced file chooser
// and the window takes the new name; Undo then runs a step registered by hand.
TEST_F(ShellTest, SaveAsAndUndoFromTheMenuBar)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("label.voskdoc"));
    // Takes the place of a file dialog that would wait for the user. The path is captured by
    // value, so the lambda stays valid after this test returns.
    CCDocumentSaving::setFileChooser([path](QWidget *, const QString &, const QString &) { return path; });
    CADocument *document = documents->openUntitledDocument();
    auto *c = dynamic_cast<CCMainWindowController *>(document->windowController());
    // The window is made active and told directly that it became main, without waiting for the
    // window system, so that it is the one the menu commands act on.
    QApplication::setActiveWindow(c->window());
    c->windowDidBecomeMain();
    // Looks through the items directly under each top-level menu and returns the first whose title
    // is equal, or null. The match is exact, so the ellipsis in a title has to be the single
    // character.
    auto menuItem = [c](const QString &title) -> QAction * {
        for (QAction *menu : c->window()->menuBar()->actions())
            for (QAction *item : menu->menu()->actions())
                if (item->text() == title)
                    return item;
        return nullptr;
    };
    QAction *saveAs = menuItem(QStringLiteral("Save As…"));
    ASSERT_TRUE(saveAs);
    saveAs->trigger();
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/doc.thread")));
    EXPECT_TRUE(c->window()->windowTitle().startsWith(QStringLiteral("label")));

    // An undoable change, undone and redone through the Edit menu.
    c->setZoomByValue(100);
    c->setShowLayoutElements(false);
    // Undoing this step sets the flag to true, the opposite of the value just chosen, so the last
    // check shows that the menu item ran it.
    document->undoManager()->registerUndo(document, [document] { document->setShowLayoutElements(true); });
    lumora::test::drainEvents();
    QAction *undo = menuItem(QStringLiteral("Undo"));
    ASSERT_TRUE(undo);
    undo->trigger();
    EXPECT_TRUE(document->isShowLayoutElements());
}

// File > Revert to Saved when the saved file no longer reads: one message and nothing else
// changes: the edit stays, its undo step still undoes it, and closing the window still asks.
TEST_F(ShellTest, AFailedRevertFromTheMenuChangesNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("label.voskdoc"));
    CCDocumentSaving::setFileChooser([path](QWidget *, const QString &, const QString &) { return path; });
    QStringList failures;
    // Failures are gathered by title alone, since the test goes by how many there are.
    CCDocumentSaving::setAlert([&failures](QWidget *, const QString &title, const QString &) { failures << title; });
    CADocument *document = documents->openUntitledDocument();
    auto *c = dynamic_cast<CCMainWindowController *>(document->windowController());
    QPointer<QWidget> window = c->window();
    QApplication::setActiveWindow(c->window());
    c->windowDidBecomeMain();
    CCMainMenuBar *bar = CCMainMenuBar::shared();
    // Works as a user's choice would: the states are refreshed, then the item has to be visible
    // and enabled, because trigger() on a disabled action does nothing and would hide the reason
    // for a later failure. The ASSERT leaves just this lambda.
    const auto pick = [bar](const char *command) {
        bar->validateForDisplay();
        QAction *item = bar->itemFor(QString::fromLatin1(command));
        ASSERT_TRUE(item && item->isVisible() && item->isEnabled()) << command;
        item->trigger();
        lumora::test::drainEvents();
    };
    pick("saveDocumentAs:");
    const QString thread = path + QStringLiteral("/doc.thread");
    ASSERT_TRUE(QFileInfo::exists(thread));
    // The later checks are relative to this value: the edit makes it `saved + 20`, the failed
    // revert must keep that, and undo must bring back `saved`.
    const double saved = document->valueForKey(QStringLiteral("outerDiameter")).toDouble();
    document->setValueForKey(saved + 20, QStringLiteral("outerDiameter"));
    lumora::test::drainEvents();
    ASSERT_TRUE(document->isDocumentEdited());
    // No exact number of steps is assumed, just that there is at least one and that the revert
    // leaves the count alone.
    const int steps = document->undoManager()->undoCount();
    ASSERT_GT(steps, 0);
    {
        // The inner scope closes the file, so the damage is on disk before the revert reads it.
        QFile damaged(thread);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a property list");
    }

    pick("revertDocumentToSaved:");
    EXPECT_EQ(failures.size(), 1);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(document->undoManager()->undoCount(), steps);
    EXPECT_DOUBLE_EQ(document->valueForKey(QStringLiteral("outerDiameter")).toDouble(), saved + 20);
    int asked = 0;
    CCDocumentController::setCloseQuestion([&asked](QWidget *, const QString &) {
        ++asked;
        return 0; // Cancel
    });
    c->close();
    lumora::test::drainEvents();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(window && window->isVisible());
    // Undo comes after the cancelled close, so it also shows that cancelling kept the undo steps.
    pick("undo:");
    EXPECT_DOUBLE_EQ(document->valueForKey(QStringLiteral("outerDiameter")).toDouble(), saved);
    CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
    CCDocumentSaving::setAlert([](QWidget *, const QString &, const QString &) {});
}

// The window's File menu offers "Export…", which writes the document where the save panel says.
TEST_F(ShellTest, TheFileMenuExportsTheWindowsDocument)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("label.pdf"));
    // The save panel: PDF chosen in its format pop-up, the file named.
    CCExportPanel::setPanelRunner([path](QFileDialog *panel) {
        // Each combo box in the panel is tried. findText() gives -1 where no entry begins with
        // "PDF", and that box is left alone; 0 is a valid position, hence the test for >= 0.
        for (QComboBox *formats : panel->findChildren<QComboBox *>()) {
            const int pdf = formats->findText(QStringLiteral("PDF"), Qt::MatchStartsWith);
            if (pdf >= 0)
                formats->setCurrentIndex(pdf);
        }
        return path;
    });
    QStringList exportAlerts;
    CCExportPanel::setAlert([&exportAlerts](QWidget *, const QString &title, const QString &text) {
        exportAlerts << title + QStringLiteral(": ") + text;
    });
    CADocument *document = documents->openUntitledDocument();
    auto *c = dynamic_cast<CCMainWindowController *>(document->windowController());
    ASSERT_TRUE(c);
    QApplication::setActiveWindow(c->window());
    c->windowDidBecomeMain();
    QAction *exportItem = CCMainMenuBar::shared()->itemAt({QStringLiteral("File"), QStringLiteral("Export\u2026")});
    ASSERT_TRUE(exportItem);
    EXPECT_TRUE(exportItem->isVisible());
    exportItem->trigger();
    // Both lambdas are dropped before the next ASSERT can leave the test, because the alert one
    // refers to the local list.
    CCExportPanel::setPanelRunner({});
    CCExportPanel::setAlert({});
    EXPECT_TRUE(exportAlerts.isEmpty()) << exportAlerts.join(QLatin1Char('\n')).toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes, so they show that the format picked in the panel is
    // the one written.
    EXPECT_TRUE(written.read(5).startsWith("%PDF-"));
}

// With the policy off, a guarded exception lets the program go on; with it on, the same delivery
// must end the process.
TEST(ExceptionPolicy, EndsTheProgramOnlyWhenTheBundleSaysSo)
{
    EXPECT_FALSE(CCApplication::crashWhenException()) << "absent in the bundle means no";
    Thrower thrower;
    // A death test runs its statement in a child process, so the policy set there does not reach
    // this one. The empty pattern accepts whatever the child prints.
    EXPECT_DEATH(
        {
            CCApplication::setCrashWhenException(true);
            QEvent event(QEvent::User);
            CCApplication::deliverGuarded([&] { return QCoreApplication::sendEvent(&thrower, &event); });
        },
        "");
}
