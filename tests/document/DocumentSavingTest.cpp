/*
 * Drives saving, reverting and autosaving through CCDocumentSaving with the dialogs replaced by
 * functions of the fixture. A test sets nextFile and answer before an action, and afterwards reads
 * offeredFolders, questions and alerts to see what the user would have met. The files on disk are
 * compared as bytes, to tell a refused or failed action from one that wrote. Edits are followed by
 * draining the event loop before the state that depends on them is checked.
 */
#include "DocumentTestSupport.h"

#include "common/TestSupport.h"
#include "document/ui/CADocumentController.h"
#include "document/ui/CCDocumentSaving.h"
#include "document/ui/CCEditableComponent.h"
#include "platform/UndoManager.h"
#include "foundation/CCEnvironment.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <QSettings>
#include <QTemporaryDir>

using namespace documenttest;

namespace {

class SavingTest : public DocumentTest
{
protected:
    // The base class comes first, as documents need the registered component classes and the fake
    // formats. The replaced dialogs capture the fixture, so each test installs them anew for its
    // own fixture object.
    void SetUp() override
    {
        DocumentTest::SetUp();
        CCDocumentSaving::setFileChooser([this](QWidget *, const QString &, const QString &folder) {
            offeredFolders << folder;
            return nextFile;
        });
        CCDocumentSaving::setQuestion([this](QWidget *, const QString &, const QString &text) {
            questions << text;
            return answer;
        });
        CCDocumentSaving::setAlert([this](QWidget *, const QString &, const QString &text) { alerts << text; });
    }

    QTemporaryDir dir;
    // What the file dialog returns. Empty stands for a cancelled dialog.
    QString nextFile;
    // The reply to questions. It starts as a refusal, so a test has to agree explicitly before
    // something is overwritten.
    bool answer = false;
    QStringList offeredFolders, questions, alerts;
};

} // namespace

TEST_F(SavingTest, SaveAsAndSaveACopyRememberTheirFolders)
{
    CADocument document;
    CCDocumentSaving saving(&document);
    const QString mine = dir.filePath(QStringLiteral("Mine.voskdoc"));
    nextFile = mine;
    ASSERT_TRUE(saving.save()); // never saved: asks for a file
    EXPECT_EQ(document.filePath(), mine);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTLastSaveDirectory")).toString(), dir.path());

    QTemporaryDir exports;
    nextFile = QDir(exports.path()).filePath(QStringLiteral("Copy.voskdoc"));
    ASSERT_TRUE(saving.saveACopy());
    // The copy marks the document as exported but does not move it: its own path stays that of the
    // first save, and the two folders are remembered under separate keys.
    EXPECT_TRUE(document.isExport());
    EXPECT_EQ(document.filePath(), mine);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTLastExportDirectory")).toString(), exports.path());
    nextFile = QDir(exports.path()).filePath(QStringLiteral("Second.voskdoc"));
    ASSERT_TRUE(saving.saveACopy());
    // The second copy is offered the folder of the first, not the folder in which the document
    // itself lies.
    EXPECT_EQ(offeredFolders.back(), exports.path());

    nextFile.clear(); // cancelled
    // A cancelled dialog also returns false, like a failure, but the user chose it and so gets no
    // alert.
    EXPECT_FALSE(saving.saveAs());
    EXPECT_TRUE(alerts.isEmpty());

    // A failure is shown.
    nextFile = dir.filePath(QStringLiteral("no/such/folder.voskdoc"));
    // The parent folder "no/such" does not exist, so the write fails. The one alert has to name
    // the file.
    EXPECT_FALSE(saving.saveAs());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("folder.voskdoc")));
}

TEST_F(SavingTest, SavingOverALossyFileAsksFirst)
{
    const QString package = dir.filePath(QStringLiteral("Lossy.voskdoc"));
    {
        CADocument source;
        addBox(source.ftDocument(), 1, 1, 5, 5);
        ASSERT_TRUE(source.writeToPath(package, CCDocument::SaveOperation::Save));
    }
    const QString thread = QDir(package).filePath(QStringLiteral("doc.thread"));
    QByteArray list = fileBytes(thread);
    // Replaces by text, which is enough as the source has a single box. The reader drops a
    // component it cannot make from "Table", and the document is then lossy.
    list.replace("<string>Square Field</string>", "<string>Table</string>");
    {
        QFile file(thread);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(list);
    }
    CADocument document;
    ASSERT_TRUE(document.readFromPath(package));
    CCDocumentSaving saving(&document);

    answer = false;
    // A refusal leaves the bytes alone and raises no alert, since the question has already told
    // the user why.
    EXPECT_FALSE(saving.save());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().contains(QStringLiteral("Lossy.voskdoc")));
    EXPECT_EQ(fileBytes(thread), list);
    EXPECT_TRUE(alerts.isEmpty());

    answer = true;
    EXPECT_TRUE(saving.save());
    EXPECT_NE(fileBytes(thread), list);
    EXPECT_TRUE(saving.save()); // asked once only
    // One question for the refused save and one for the accepted save. The third save adds none,
    // because the consent stays with the document.
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(SavingTest, AutosaveWritesARecoveryCopyOnly)
{
    CADocument document;
    CCDocumentSaving saving(&document);
    const QString mine = dir.filePath(QStringLiteral("Auto.voskdoc"));
    nextFile = mine;
    ASSERT_TRUE(saving.saveAs());
    const auto saved = folderBytes(mine);
    EXPECT_FALSE(saving.autosaveNow()); // nothing changed

    document.setValueForKey(250.0, QStringLiteral("outerDiameter"));
    lumora::test::drainEvents();
    EXPECT_TRUE(saving.canRevert());
    ASSERT_TRUE(saving.autosaveNow());
    // autosaveNow can return before the copy is complete, so the files are looked at after this
    // wait.
    EXPECT_TRUE(saving.waitForCopy());
    EXPECT_TRUE(saving.recoveryPath().startsWith(CCDocumentSaving::recoveryFolder()));
    EXPECT_TRUE(QFileInfo(QDir(saving.recoveryPath()).filePath(QStringLiteral("doc.thread"))).isFile());
    // An autosave must not pass for a save: the user's package keeps its bytes, and the document
    // stays edited under its own path.
    EXPECT_EQ(folderBytes(mine), saved);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(document.filePath(), mine);

    ASSERT_TRUE(saving.revert());
    EXPECT_DOUBLE_EQ(document.valueForKey(QStringLiteral("outerDiameter")).toDouble(), 330);
    EXPECT_FALSE(saving.canRevert());

    // A save takes the recovery copy away.
    const QString recovery = saving.recoveryPath();
    document.setValueForKey(240.0, QStringLiteral("outerDiameter"));
    lumora::test::drainEvents();
    ASSERT_TRUE(saving.autosaveNow());
    ASSERT_TRUE(saving.waitForCopy());
    ASSERT_TRUE(QFileInfo::exists(recovery));
    ASSERT_TRUE(saving.save());
    EXPECT_FALSE(QFileInfo::exists(recovery));

    // The preference's delay reaches every open document through the document controller.
    CADocumentController controller;
    // Autosaving is already on before the delay is touched. A delay of 0 turns it off and 30 turns
    // it on again.
    EXPECT_TRUE(saving.isAutosaving());
    CCEnvironment::setAutosavingDelay(0);
    EXPECT_FALSE(saving.isAutosaving());
    CCEnvironment::setAutosavingDelay(30);
    EXPECT_TRUE(saving.isAutosaving());
}

TEST_F(SavingTest, AShortLivedControllerLeavesTheAutosaveDelayReachingTheDocuments)
{
    CADocument document;
    CCDocumentSaving saving(&document);
    // Lives for the whole test, as the application's own controller does. The short-lived one is
    // made and destroyed while it exists, and that must not cut the connection that passes the
    // delay on.
    CADocumentController application;
    // The preferences window makes one of its own to redraw the documents when it closes.
    { CADocumentController redraw; }
    CCEnvironment::setAutosavingDelay(0);
    EXPECT_FALSE(saving.isAutosaving());
    CCEnvironment::setAutosavingDelay(30);
    EXPECT_TRUE(saving.isAutosaving());
}

TEST_F(SavingTest, AFailedRevertChangesNothing)
{
    // Needed before a wrapper is asked for below.
    CCEditableComponent::install();
    CADocument document;
    CCDocumentSaving saving(&document);
    // The pointer is used again after the failed reverts, which works because these must leave the
    // very same components in place rather than equal new ones.
    CFTBoxField *box = addBox(document.ftDocument(), 10, 10, 50, 50);
    const QString mine = dir.filePath(QStringLiteral("Revert.voskdoc"));
    nextFile = mine;
    ASSERT_TRUE(saving.saveAs());
    // Two edits: one of the document, one through the box's wrapper.
    document.setValueForKey(250.0, QStringLiteral("outerDiameter"));
    lumora::test::drainEvents();
    // Events are drained after each edit, and the count of 2 below relies on the two edits being
    // separate undo steps.
    CComponent::componentWithFTComponent(box, &document)->setValueForKey(true, QStringLiteral("hasFill"));
    lumora::test::drainEvents();
    ASSERT_TRUE(box->IsFilled());
    ASSERT_EQ(document.undoManager()->undoCount(), 2);
    ASSERT_TRUE(saving.canRevert());

    struct Damage
    {
        const char *what;
        std::function<void()> apply;
    };
    const QString thread = QDir(mine).filePath(QStringLiteral("doc.thread"));
    // An ASSERT in here ends the lambda and not the test. The file closes with the lambda, so the
    // bytes are on disk before the revert reads them.
    const auto write = [thread](const QByteArray &bytes) {
        QFile file(thread);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const QByteArray saved = fileBytes(thread);
    QByteArray noElement = saved;
    // Puts an x before every key, so "Current Page Number" becomes "xCurrent Page Number". The
    // list can still be parsed, but no key is one the reader looks for.
    noElement.replace("<key>", "<key>x");
    // The order matters: the last case removes the package folder, after which "write" could no
    // longer open the list inside it.
    for (const Damage &damage : {Damage{"no list", [&] { write("not a property list"); }},
                                 Damage{"no design element", [&] { write(noElement); }},
                                 Damage{"gone", [&] { QDir(mine).removeRecursively(); }}}) {
        SCOPED_TRACE(damage.what);
        damage.apply();
        // Cleared in every round, so that the count of 1 belongs to this revert.
        alerts.clear();
        EXPECT_FALSE(saving.revert());
        EXPECT_EQ(alerts.size(), 1);
        // A revert has to read the file completely before it gives up anything: edits, undo steps,
        // path and components are all as before.
        EXPECT_TRUE(document.isDocumentEdited());
        EXPECT_DOUBLE_EQ(document.valueForKey(QStringLiteral("outerDiameter")).toDouble(), 250);
        EXPECT_EQ(document.undoManager()->undoCount(), 2);
        EXPECT_EQ(document.filePath(), mine);
        EXPECT_EQ(document.ftDocument()->GetComponents(0, false, false).size(), 1u);
    }
    // The undo steps still do what they say.
    document.undoManager()->undo();
    // The latest step goes first. It takes the fill away through the undo manager and reaches the
    // original box; the diameter is still 250, so the document remains edited.
    EXPECT_FALSE(box->IsFilled());
    EXPECT_TRUE(document.isDocumentEdited());
    document.undoManager()->undo();
    EXPECT_DOUBLE_EQ(document.valueForKey(QStringLiteral("outerDiameter")).toDouble(), 330);
}

TEST_F(SavingTest, TheSaveDialogStartsInAFolderThatExists)
{
    // Kept to be put back at the end, as the environment is shared by all tests of the process.
    const QByteArray home = qgetenv("HOME");
    QTemporaryDir emptyHome; // no "Documents" in it
    qputenv("HOME", emptyHome.path().toLocal8Bit());
    // Without a remembered folder the dialog has to fall back on a default. With no "Documents" in
    // the empty home, that is the home folder itself.
    QSettings().remove(QStringLiteral("FTLastSaveDirectory"));
    CADocument document;
    CCDocumentSaving saving(&document);
    nextFile.clear();
    EXPECT_FALSE(saving.saveAs());
    ASSERT_EQ(offeredFolders.size(), 1);
    EXPECT_EQ(offeredFolders.back(), QDir::homePath());

    // A template is offered in the user's templates folder, whatever the last save used.
    nextFile = dir.filePath(QStringLiteral("Saved.voskdoc"));
    ASSERT_TRUE(saving.saveAs());
    nextFile.clear();
    // The save just before has made dir the last save folder, so an offer of the templates folder
    // shows that this memory is passed over.
    EXPECT_FALSE(saving.saveAsTemplate());
    EXPECT_EQ(offeredFolders.back(), CCEnvironment::userTemplatesPath());
    // The folder has to be there by the time it is offered, or the dialog could not start in it.
    EXPECT_TRUE(QFileInfo(CCEnvironment::userTemplatesPath()).isDir());
    qputenv("HOME", home);
}
