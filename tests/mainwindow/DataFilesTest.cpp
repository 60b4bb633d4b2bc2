/*
 * Drives the data file commands of a main window end to end: reading lines into a file field or a
 * barcode, refreshing linked files, and turning a picture list into paths. The fixture opens one
 * window per test, keeps its document at hand and writes the input files into a temporary folder.
 * A typical test adds objects, selects them, queues the answers for the coming dialogs, starts the
 * command, waits until the answers are used up, and then checks both the model and the undo stack.
 * Answers have to be queued before the command starts, because a dialog without one would stall
 * the test.
 */
#include "WindowTestSupport.h"
#include "ModalAnswers.h"

#include "barcode/Barcode.h"
#include "barcode/CFTBarCode.h"
#include "common/QTryAssertions.h"
#include "document/CComponent.h"
#include "import/core/OpenFilesDataAccessoryViewController.h"
#include "mainwindow/CCDataFileCommands.h"
#include "mainwindow/CCObjectCommands.h"
#include "model/CFTBoxField.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTFileField.h"
#include "platform/KeyValueObject.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace windowtest;

namespace {

// Each test gets a fresh fixture, so window, document and folder are never shared between tests.
// The helpers that add objects go straight to the document rather than through a window command,
// which lets a test look at the undo steps of the command alone.
class DataFilesTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        c = openWindow();
        doc = c->ftDocument();
        // Checked last but before any test body runs, since every path the tests build comes from
        // this folder.
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // The guard is emptied first, so it is no longer in place when the base class takes the
        // window down.
        c->setCloseGuard({});
        WindowTest::TearDown();
    }
    QString write(const QString &name, const QByteArray &content)
    {
        // WriteOnly truncates, so writing the same name again replaces the old content; the update
        // tests use this to change a linked file. Text mode is not requested, so "\r\n" reaches
        // the disk as given. The file is flushed and closed when the local object goes out of
        // scope.
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }
    // With master set, page is the index of a master page, otherwise that of an ordinary page,
    // counted from 0. The tests hold the returned pointer only to inspect the object and never
    // delete it.
    CFTFileField *field(int page = 0, bool master = false)
    {
        auto *f = new CFTFileField(nullptr);
        f->SetOrigin(20, 20);
        doc->AddObject(f, page, false, master);
        return f;
    }
    CFTBarCode *barcode()
    {
        auto *b = new CFTBarCode(4, 50, 50);
        b->getBarcode()->setDataValue("5901234123457");
        doc->AddObject(b, 0, false, false);
        return b;
    }
    // Replaces the whole selection; an empty list just clears it. The handler is called by hand
    // once after all objects are selected, and the events are drained so that the window has
    // caught up before a test asks which commands apply.
    void select(std::initializer_list<CFTComponent *> list)
    {
        c->ftView()->deselectAll();
        for (CFTComponent *x : list)
            c->ftView()->select(x);
        c->handlerFTSelectionOfObjectsChanged();
        lumora::test::drainEvents();
    }
    // A command key that does not fit the current selection or document yields a marker instead of
    // a plain value, so the absence of a marker means the command is available.
    bool applies(const char *key) { return !kv::isMarker(c->valueForKey(QString::fromLatin1(key))); }
    void waitUntilAnswered(ModalAnswers &answers)
    {
        QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
        lumora::test::drainEvents();
    }

    CCMainWindowController *c = nullptr;
    CFTCoreDoc *doc = nullptr;
    // Removes itself and the files in it when the fixture is destroyed, which is after TearDown.
    QTemporaryDir folder;
};

TEST_F(DataFilesTest, FileFieldReadsItsLinesFromTheContextMenuAndUndoRestoresOptionsAndData)
{
    CFTFileField *one = field();
    CFTFileField *two = field();
    auto *box = new CFTBoxField(100, 100, 20, 20, nullptr);
    doc->AddObject(box, 0, false, false);
    select({one, two});
    // Two file fields are ambiguous, while one file field beside a box is accepted: the other
    // kinds of object in the selection do not count.
    EXPECT_FALSE(applies("openDataFileForFileField"));
    select({one, box});
    EXPECT_TRUE(applies("openDataFileForFileField"));
    EXPECT_FALSE(applies("openDataFileForBarcode"));

    // Mixed line ends on purpose: "\n" and "\r\n" both end a line without leaving a "\r" behind,
    // and the final "\n" adds no fourth, empty entry.
    const QString path = write(QStringLiteral("names.txt"), "Ann\nBob\r\nCid\n");
    ModalAnswers answers;
    answers.then(ModalAnswers::chooseFile(path));
    QMenu *menu = CCObjectCommands::of(c)->contextMenu(c->docView());
    QAction *item = menu->findChild<QAction *>(QStringLiteral("openDataFileForFileField"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("Edit File Data…"));
    item->trigger();
    // The caller owns the menu. The action is a child found inside it and dies with it, so item
    // must not be used from here on.
    delete menu;
    waitUntilAnswered(answers);
    EXPECT_EQ(one->dataArray(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")}));
    EXPECT_EQ(one->ftOpenFileDataOptions().file(), path);

    // Data and options must come back together in one step; two separate steps would leave one of
    // them filled here.
    c->undoManager()->undo();
    EXPECT_TRUE(one->dataArray().isEmpty());
    EXPECT_TRUE(one->ftOpenFileDataOptions().file().isEmpty());
    c->undoManager()->redo();
    EXPECT_EQ(one->dataArray().size(), 3);
    EXPECT_EQ(one->ftOpenFileDataOptions().file(), path);
}

TEST_F(DataFilesTest, RefusedBarcodeLinesAreReportedAndNothingChanges)
{
    CFTFileField *f = field();
    CFTBarCode *b = barcode();
    select({b, f});
    ASSERT_TRUE(applies("openDataFileForBarcode"));
    // The header is row 1 of the file, one good code follows, and 14 bad rows come after it, more
    // than the 10 the report shows.
    QByteArray lines = "Code;Name\n5901234123457;fine\n";
    for (int i = 0; i < 14; ++i)
        lines += "bad" + QByteArray::number(i) + ";x\n";
    const QString path = write(QStringLiteral("codes.csv"), lines);

    // Declared before the answers that write to it by address, so it outlives them.
    QStringList seen;
    ModalAnswers answers;
    answers.then(ModalAnswers::chooseFile(path, [](QFileDialog *panel) {
        OpenFilesDataAccessoryViewController *accessory = dataFileAccessory(panel);
        // Splitting at ";" separates the code from the text beside it; without it
        // "5901234123457;fine" would be taken as one value.
        accessory->multipleColumnChoice()->setChecked(true);
        accessory->delimiterComboBox()->setCurrentText(QStringLiteral(";"));
        accessory->skipFirstRowButton()->setChecked(true);
        // The accessory stands below the panel's file list.
        EXPECT_TRUE(accessory->view()->isVisibleTo(panel));
        EXPECT_EQ(accessory->encodingPopUpButton()->currentText(), QStringLiteral("Unicode (UTF-8)"));
        lumora::test::saveArtifact(panel->grab().toImage(), QStringLiteral("data-file-panel.png"));
    }));
    answers.then(ModalAnswers::noteAlert(&seen));
    c->setValueForKey(QVariant(), QStringLiteral("openDataFileForBarcode"));
    waitUntilAnswered(answers);

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("Some errors occurred while reading the data from file"));
    // Rows are numbered after the skipped header: the good code is 1, bad0 is 2 and bad9 is 11.
    // Ten errors therefore run from 2 to 11, and 12 must not appear. Single digits are padded,
    // hence the blank before the 2 but none before the 11.
    EXPECT_TRUE(seen[1].startsWith(QStringLiteral("Please check the data in the file and try again.\n\nEAN 13: First 10 errors:\n Line No.: 2, error: ")))
        << seen[1].toStdString();
    EXPECT_EQ(seen[1].count(QStringLiteral("\n Line No.:")), 10);
    EXPECT_TRUE(seen[1].contains(QStringLiteral("\n Line No.:11, error: ")));
    EXPECT_FALSE(seen[1].contains(QStringLiteral("Line No.:12")));
    // Neither the barcode nor the file field took the options or any line.
    EXPECT_NE(b->symbology()->inputType(), 1);
    EXPECT_TRUE(b->symbology()->ftOpenFileDataOptions().file().isEmpty());
    EXPECT_TRUE(f->ftOpenFileDataOptions().file().isEmpty());
    EXPECT_TRUE(f->dataArray().isEmpty());
    EXPECT_FALSE(c->undoManager()->canUndo());
}

TEST_F(DataFilesTest, UpdateLinkedDataReadsEveryPageAndMasterPage)
{
    QAction *update = CCMainMenuBar::shared()->itemFor(QStringLiteral("updateLinkedData"));
    ASSERT_TRUE(update);
    // Nothing in the document has a linked file yet, so there is nothing to update.
    EXPECT_FALSE(applies("updateLinkedData"));

    ASSERT_GE(doc->addPage(2, 0, -1), 1);
    const int master = doc->addMasterPageAt(0);
    const QString path = write(QStringLiteral("list.txt"), "one\ntwo\n");
    CFTFileField *onSecondPage = field(1);
    CFTFileField *onMaster = field(master, true);
    for (CFTFileField *f : {onSecondPage, onMaster}) {
        f->setFTOpenFileDataOptions(FTOpenFileDataOptions(path, QString(), 0, 4, false));
        f->setDataArray({QStringLiteral("one"), QStringLiteral("two")});
    }
    EXPECT_TRUE(applies("updateLinkedData"));
    // The update works on the document, not the selection, so it runs with nothing selected.
    select({});

    write(QStringLiteral("list.txt"), "three\nfour\nfive\n");
    QStringList seen;
    ModalAnswers answers;
    answers.then(ModalAnswers::noteAlert(&seen));
    CCMainMenuBar::shared()->validateForDisplay();
    ASSERT_TRUE(update->isVisible());
    update->trigger();
    waitUntilAnswered(answers);
    // value() gives an empty string when an entry is missing, so an absent alert fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(seen.value(0), QStringLiteral("Update Complete."));
    EXPECT_EQ(seen.value(1), QStringLiteral("All data from linked files have been updated successfully."));
    const QStringList updated{QStringLiteral("three"), QStringLiteral("four"), QStringLiteral("five")};
    EXPECT_EQ(onSecondPage->dataArray(), updated);
    EXPECT_EQ(onMaster->dataArray(), updated);

    // With the file gone the command stays available, because the fields still name a path; it
    // reports the failure and keeps the lines read last.
    QFile::remove(path);
    seen.clear();
    answers.then(ModalAnswers::noteAlert(&seen));
    EXPECT_TRUE(update->isEnabled());
    EXPECT_TRUE(applies("updateLinkedData"));
    update->trigger();
    waitUntilAnswered(answers);
    EXPECT_EQ(seen.value(0), QStringLiteral("Unable to update linked data."));
    EXPECT_EQ(onSecondPage->dataArray(), updated);
    EXPECT_EQ(onMaster->dataArray(), updated);
}

// Files that changed nothing since they were read leave no undo step, and the user's last step
// keeps its name and its meaning.
TEST_F(DataFilesTest, UpdateLinkedDataWithUnchangedFilesLeavesTheUndoStackAlone)
{
    const QString path = write(QStringLiteral("list.txt"), "one\ntwo\n");
    CFTFileField *f = field();
    f->setFTOpenFileDataOptions(FTOpenFileDataOptions(path, QString(), 0, 4, false));
    f->setDataArray({QStringLiteral("one"), QStringLiteral("two")});
    auto *box = new CFTBoxField(100, 100, 20, 20, nullptr);
    doc->AddObject(box, 0, false, false);
    UndoManager *undo = c->undoManager();
    // Starts from an empty stack so that the counts below refer to the key press alone.
    undo->removeAllActions();
    select({box});
    c->docView()->setFocus();
    QTest::keyClick(c->docView(), Qt::Key_Right);
    lumora::test::drainEvents();
    const double moved = box->GetOriginX();
    ASSERT_GT(moved, 100);
    ASSERT_EQ(undo->undoCount(), 1);
    const QString name = undo->undoActionName();
    // If both steps had the same name, the later name check could not tell them apart.
    ASSERT_NE(name, QStringLiteral("Update Linked Data"));

    QAction *update = CCMainMenuBar::shared()->itemFor(QStringLiteral("updateLinkedData"));
    QStringList seen;
    ModalAnswers answers;
    answers.then(ModalAnswers::noteAlert(&seen));
    CCMainMenuBar::shared()->validateForDisplay();
    update->trigger();
    waitUntilAnswered(answers);
    EXPECT_EQ(seen.value(0), QStringLiteral("Update Complete."));
    EXPECT_EQ(undo->undoCount(), 1);
    EXPECT_EQ(undo->undoActionName(), name);
    // The top step must still be the move: undoing it returns the box to 100 and leaves the
    // field's lines as they were.
    undo->undo();
    EXPECT_DOUBLE_EQ(box->GetOriginX(), 100);
    EXPECT_EQ(f->dataArray(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

    // A changed file is one step of its own, with its name.
    write(QStringLiteral("list.txt"), "three\n");
    seen.clear();
    answers.then(ModalAnswers::noteAlert(&seen));
    update->trigger();
    waitUntilAnswered(answers);
    EXPECT_EQ(f->dataArray(), QStringList{QStringLiteral("three")});
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Update Linked Data"));
    // Takes back only the new lines. The box is already at 100 from the earlier undo and must stay
    // there.
    undo->undo();
    EXPECT_EQ(f->dataArray(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_DOUBLE_EQ(box->GetOriginX(), 100);
}

TEST_F(DataFilesTest, PictureListLinesBecomePathsUnderTheListsFolder)
{
    // A relative name is put under the folder, an empty line is dropped, and an absolute path is
    // kept as it is, so three lines give two paths.
    EXPECT_EQ(CCDataFileCommands::imagePathsFromLines({QStringLiteral("a.jpg"), QString(), QStringLiteral("/p/b.jpg")},
                                                      QStringLiteral("/u/docs")),
              (QStringList{QStringLiteral("/u/docs/a.jpg"), QStringLiteral("/p/b.jpg")}));
    // The panel's options are kept for the next list.
    const QString path = write(QStringLiteral("pictures.txt"), "a.jpg\n\n/p/b.jpg\n");
    CCDataFileCommands *commands = CCDataFileCommands::of(c);
    commands->listImagePathesChosen(FTOpenFileDataOptions(path, QString(), 0, 4, false));
    EXPECT_EQ(commands->lastOpenFileDataOptions().file(), path);
}

} // namespace

namespace {

TEST_F(DataFilesTest, ABarcodeTakesItsDataFileAndOneUndoPutsBackItsValue)
{
    CFTBarCode *b = barcode();
    select({b});
    // Both lines are valid EAN 13 codes. For the first, the digits in odd places add up to 17 and
    // those in even places to 22; 17 + 3 * 22 = 83, which needs 7 to reach 90, the last digit.
    const QString path = write(QStringLiteral("codes.txt"), "5901234123457\n4006381333931\n");
    ModalAnswers answers;
    answers.then(ModalAnswers::chooseFile(path));
    c->setValueForKey(QVariant(), QStringLiteral("openDataFileForBarcode"));
    waitUntilAnswered(answers);
    // The input type goes from 0 to 1 together with the lines and the options, and the single undo
    // below has to reverse all three.
    EXPECT_EQ(b->symbology()->inputType(), 1);
    EXPECT_EQ(b->symbology()->dataArray().size(), 2);
    EXPECT_EQ(b->symbology()->ftOpenFileDataOptions().file(), path);
    c->undoManager()->undo();
    EXPECT_EQ(b->symbology()->inputType(), 0);
    EXPECT_TRUE(b->symbology()->dataArray().isEmpty());
    EXPECT_TRUE(b->symbology()->ftOpenFileDataOptions().file().isEmpty());
}

} // namespace
