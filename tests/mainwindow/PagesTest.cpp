/*
 * Drives document windows through clicks, keys, menus, drag events and direct commands, and checks
 * pages, master pages, design elements, the paper chooser and the page comment window. Tests about
 * pages start from openBooklet(), which names the pages A, B, C by their comments, so that
 * pageNames() shows any reordering at a glance. Whether undo restores a project completely is
 * decided by comparing the bytes that savedThread() reads from saved copies. Queued events are
 * drained between steps, so that the views have caught up before they are read. The controllers
 * for paper and comments are shared by all windows, so the tests that use them put them back at
 * the end.
 */
#include "WindowTestSupport.h"

#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDCustomPaperFormatController.h"
#include "formats/ui/CCDPaperSelectionController.h"
#include "mainwindow/CCDesignElementStrip.h"
#include "mainwindow/CCPageCommands.h"
#include "mainwindow/CCPageCommentController.h"
#include "mainwindow/CCPagesPreview.h"
#include "mainwindow/CCZoomSteps.h"
#include "model/CFTADocument.h"
#include "model/CFTBoxField.h"
#include "model/CFTLayoutGuideline.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "printing/ui/CCDDirectDiscOutput.h"
#include "shell/CCMainMenuBar.h"

#include <QAction>
#include <QDrag>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace windowtest;

namespace {

class PagesTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Windows of edited documents close without asking at the end of a test.
        CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
    }

    // A booklet window with `pages` pages, each with a box whose x is 10 × (page + 1) and a
    // comment naming it ("A", "B" ...), so that reordering shows.
    CCMainWindowController *openBooklet(int pages)
    {
        CCMainWindowController *c = openWindow();
        commands = CCPageCommands::of(c);
        EXPECT_TRUE(commands);
        // Type 41 turns the disc label the window opens with into a booklet, the kind that has
        // several pages and a thumbnail panel.
        commands->changeDesignElement(41);
        CFTCoreDoc *doc = c->ftDocument();
        // The count is asked for on each round because the new booklet already has a page of its
        // own.
        while (doc->getSidesCount(false) < pages)
            doc->addPage(2, 0, -1);
        for (int p = 0; p < pages; ++p) {
            doc->AddObject(new CFTBoxField(10 * (p + 1), 20, 30, 30, nullptr), p, false, false);
            // Names come from single letters counted up from A, so this suits booklets of up to 26
            // pages.
            doc->getPage(unsigned(p), false)->setComment(CDDString(QString(QChar('A' + p))));
        }
        // The preparation must not be undoable, or undoAll() would take the booklet itself apart.
        c->document()->undoManager()->removeAllActions();
        // The pages were changed directly in the model, so the thumbnail lists learn of it only
        // through this notice.
        NotificationCenter::defaultCenter()->post(CCPageNotices::PagesChanges, c);
        lumora::test::drainEvents();
        return c;
    }

    // The comments of all pages in their present order. A page added by a command shows as an
    // empty string, since only the helper above gives names.
    QStringList pageNames(CCMainWindowController *c) const
    {
        QStringList names;
        CFTCoreDoc *doc = c->ftDocument();
        for (int p = 0; p < doc->getSidesCount(false); ++p)
            names << doc->getPage(unsigned(p), false)->getComment().getData();
        return names;
    }

    // Reads `commands`, so openBooklet() or the test must have set it before.
    CCDocPagesPreviewCatalog *pageList() const
    {
        return commands->pagesPreviewController()->documentPreviewView()->pagesPreview();
    }

    // Saves a copy of the project under the fixture's temporary folder and returns the content of
    // its main file. The saved project is a folder, hence the path inside it. Equal bytes for two
    // calls mean that the project is the same in everything that gets saved.
    QByteArray savedThread(CCMainWindowController *c, const QString &name)
    {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(c->document()->writeToPath(path, CCDocument::SaveOperation::SaveTo, &error)) << error.toStdString();
        QFile file(path + QStringLiteral("/doc.thread"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Right-clicks a row of a thumbnail list and chooses an item of its menu.
    void contextMenuChoose(CCDocPagesPreviewCatalog *list, int row, const QString &title)
    {
        const QPoint at = list->cellRect(row).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->mapToGlobal(at));
        QApplication::sendEvent(list, &event);
        QMenu *menu = list->contextMenu();
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(menu->isVisible());
        QAction *chosen = nullptr;
        // The item is looked up by its visible title, as a user would find it; a title that has
        // changed fails at the assertion below.
        for (QAction *a : menu->actions())
            if (a->text() == title)
                chosen = a;
        ASSERT_TRUE(chosen) << title.toStdString();
        // Triggering an action from code does not close the menu it sits in, so the menu is closed
        // first.
        menu->close();
        chosen->trigger();
        lumora::test::drainEvents();
    }

    // Undoes step by step until nothing is left. Events run before the first undo and after each
    // one, so delayed updates fall between the steps and not into the next one.
    void undoAll(CCMainWindowController *c)
    {
        UndoManager *undo = c->document()->undoManager();
        lumora::test::drainEvents();
        while (undo->canUndo()) {
            undo->undo();
            lumora::test::drainEvents();
        }
    }

    // Set by openBooklet(), or by the test itself when it opens a plain window. It belongs to the
    // window and is not deleted here.
    CCPageCommands *commands = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(PagesTest, PagePanelCommandsFollowTheirRulesAndUndoRestoresTheSavedProject)
{
    CCMainWindowController *c = openBooklet(3);
    CFTCoreDoc *doc = c->ftDocument();
    ASSERT_TRUE(c->pagesPreviewTabView()->isVisible());
    // The thumbnail toggle shows for a booklet and hides and shows the panel.
    QToolButton *toggle = commands->designElementStrip()->togglePagesPreviewPanel();
    ASSERT_TRUE(toggle->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(c->pagesPreviewTabView()->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(c->pagesPreviewTabView()->isVisible());
    // What undo must bring back exactly: guides and margins of a page that gets deleted.
    doc->AddLayoutGuideline(new CFTLayoutGuideline(kGuidelineVertical, 42), 1, false);
    // Page index 1 is the one deleted further down. The guide and the margin are set before the
    // reference copy is saved, so that copy contains them.
    doc->getPage(1, false)->leftMargin = 33;
    const QByteArray original = savedThread(c, QStringLiteral("before.lumora"));
    CCDocPagesPreviewCatalog *list = pageList();
    ASSERT_EQ(list->rowCount(), 3);
    // The booklet's window: the thumbnails beside the canvas, page 1 highlighted.
    const QImage shot = c->window()->grab().toImage();
    lumora::test::saveArtifact(shot, QStringLiteral("booklet-window.png"));
    // A point close to the left edge of the first cell, beside the thumbnail, where the highlight
    // colour shows. It is mapped to the window because the picture was taken of the whole window.
    const QPoint highlight = list->mapTo(c->window(), list->cellRect(0).topLeft() + QPoint(2, 5));
    EXPECT_EQ(QColor(shot.pixel(highlight)), QColor::fromRgbF(181 / 255.0, 213 / 255.0, 1.0));

    // Add Page on page 2 of 3 appends index 3 and shows it.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cellRect(1).center());
    EXPECT_EQ(c->currentSide(), 1);
    contextMenuChoose(list, 1, QStringLiteral("Add Page"));
    EXPECT_EQ(doc->getSidesCount(false), 4);
    // The menu was opened on the second row, yet the page goes to the end, to index 3.
    EXPECT_EQ(c->currentSide(), 3);
    EXPECT_EQ(list->rowCount(), 4);
    EXPECT_TRUE(commands->pagesPreviewController()->documentPreviewView()->removePageButton()->isEnabled());

    // Insert Page on page 2 inserts after it; Duplicate with pages 1 and 3 selected appends
    // two copies in that order and shows the second.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cellRect(1).center());
    contextMenuChoose(list, 1, QStringLiteral("Insert Page"));
    EXPECT_EQ(c->currentSide(), 2);
    // The empty name at index 2 is the inserted page, and the one at the end comes from Add Page
    // before.
    EXPECT_EQ(pageNames(c), (QStringList{"A", "B", "", "C", ""}));
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cellRect(0).center());
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, list->cellRect(3).center());
    // The insertion moved C from index 2 to index 3, so the selection stands for A and C.
    EXPECT_EQ(commands->sortedArrayOfSelectedPages(), (QList<int>{0, 3}));
    contextMenuChoose(list, 3, QStringLiteral("Duplicate Page"));
    EXPECT_EQ(pageNames(c), (QStringList{"A", "B", "", "C", "", "A", "C"}));
    // The copies went to indexes 5 and 6 of now seven pages, and the second copy is shown.
    EXPECT_EQ(c->currentSide(), 6);

    // Delete on a middle page shows the page that took its index; on the last page the one before.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cellRect(1).center());
    contextMenuChoose(list, 1, QStringLiteral("Delete Page"));
    EXPECT_EQ(pageNames(c), (QStringList{"A", "", "C", "", "A", "C"}));
    // B had index 1; after its removal the unnamed page that followed it has that index.
    EXPECT_EQ(c->currentSide(), 1);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cellRect(5).center());
    contextMenuChoose(list, 5, QStringLiteral("Delete Page"));
    // Index 5 was the last of six pages. Five remain, so the page shown is index 4.
    EXPECT_EQ(c->currentSide(), 4);

    // Shift-click selects a range keeping the current page; Select Odd/Even by the current page.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cellRect(2).center());
    contextMenuChoose(list, 2, QStringLiteral("Select Odd/Even Pages"));
    // The current page has index 2, so the pages with the same parity out of five are 0, 2 and 4.
    EXPECT_EQ(commands->sortedArrayOfSelectedPages(), (QList<int>{0, 2, 4}));
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cellRect(1).center());
    QTest::mouseClick(list, Qt::LeftButton, Qt::ShiftModifier, list->cellRect(3).center());
    EXPECT_EQ(commands->sortedArrayOfSelectedPages(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(c->currentSide(), 1);
    // Tries to take the current page out of the selection, which the commands must refuse: the
    // page shown is part of the selection at any time.
    commands->unselectPageWithNumber(1);
    EXPECT_TRUE(commands->selectedPages().contains(1)) << "the current page cannot be unselected";

    // Remove with every page selected keeps the first.
    contextMenuChoose(list, 1, QStringLiteral("Select All Pages"));
    contextMenuChoose(list, 1, QStringLiteral("Delete Page"));
    // A document keeps at least one page, so deleting all of them spares the first; with one page
    // left the remove button is off.
    EXPECT_EQ(pageNames(c), QStringList{"A"});
    EXPECT_FALSE(commands->pagesPreviewController()->documentPreviewView()->removePageButton()->isEnabled());

    // Takes back the additions, the copies and all deletions of this test, down to the state that
    // was saved as the reference.
    undoAll(c);
    EXPECT_EQ(pageNames(c), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(savedThread(c, QStringLiteral("after.lumora")), original)
        << "deleted pages come back with their comments, guides, margins and components";
}

TEST_F(PagesTest, DraggingSelectedPagesIntoAGapMovesThemInOneStep)
{
    CCMainWindowController *c = openBooklet(6);
    CCDocPagesPreviewCatalog *list = pageList();
    // Select A, C and D; drag from A.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cellRect(0).center());
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, list->cellRect(2).center());
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, list->cellRect(3).center());
    // The row under the pointer is part of the selection, so the whole selection travels, in page
    // order.
    CCPagePreviewMimeData *data = list->mimeDataForDrag(0);
    EXPECT_EQ(data->pages, (QList<int>{0, 2, 3}));

    // The drag is played by hand with event objects, which makes the positions exact and needs no
    // real pointer.
    QDragEnterEvent enter(list->cellRect(0).center(), Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(list, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(list->shownPages(), (QList<int>{1, 4, 5})) << "the dragged rows leave the list";
    // Into the gap between B and E: just below B's centre.
    const QPoint gap(40, list->cellRect(0).center().y() + 5);
    QDragMoveEvent move(gap, Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(list, &move);
    // The list now shows B, E and F. The point lies 5 below the centre of B, so the place is after
    // row 0 and the index counts the shown rows, not the pages of the document.
    EXPECT_EQ(list->insertionIndex(), 1);
    // Forces the painting now, so the pictures taken next contain the insertion bar.
    list->repaint();
    const QImage shot = c->pagesPreviewTabView()->grab().toImage();
    lumora::test::saveArtifact(shot, QStringLiteral("pages-drag.png"));
    // The insertion bar: light grey in the gap below the first row.
    EXPECT_EQ(QColor(list->grab().toImage().pixel(40, list->cellRect(1).top() - 2)), QColor(Qt::lightGray));

    QDropEvent drop(gap, Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(list, &drop);
    lumora::test::drainEvents();
    // B stays in front, then come the three dragged pages in their old order, then E and F.
    EXPECT_EQ(pageNames(c), (QStringList{"B", "A", "C", "D", "E", "F"}));
    EXPECT_EQ(c->document()->undoManager()->undoActionName(), QStringLiteral("Move Page"));
    c->document()->undoManager()->undo();
    lumora::test::drainEvents();
    // A single undo puts three pages back, so the move was recorded as one step.
    EXPECT_EQ(pageNames(c), (QStringList{"A", "B", "C", "D", "E", "F"}));

    // A drop with no position update takes the drop point's index: onto the lower half of
    // the last cell inserts after the last page.
    CCPagePreviewMimeData *single = list->mimeDataForDrag(1);
    QDragEnterEvent enter2(QPoint(40, 10), Qt::MoveAction, single, Qt::LeftButton, {});
    QApplication::sendEvent(list, &enter2);
    // With B out of the list five rows are shown, so row 4 is F. Five points above its bottom edge
    // is the lower half of the cell, so the page goes behind F.
    const QPoint last(40, list->cellRect(4).bottom() - 5);
    QDropEvent drop2(last, Qt::MoveAction, single, Qt::LeftButton, {});
    QApplication::sendEvent(list, &drop2);
    lumora::test::drainEvents();
    EXPECT_EQ(pageNames(c), (QStringList{"A", "C", "D", "E", "F", "B"}));

    // A plain drag from another document's list inserts copies; foreign data inserts nothing.
    CCMainWindowController *other = openWindow();
    CCPageCommands *otherCommands = CCPageCommands::of(other);
    otherCommands->changeDesignElement(41);
    lumora::test::drainEvents();
    CCDocPagesPreviewCatalog *otherList = otherCommands->pagesPreviewController()->documentPreviewView()->pagesPreview();
    CCPagePreviewMimeData *copies = list->mimeDataForDrag(0);
    QDragEnterEvent enter3(QPoint(40, 10), Qt::MoveAction, copies, Qt::LeftButton, {});
    QApplication::sendEvent(otherList, &enter3);
    QDropEvent drop3(QPoint(40, 10), Qt::MoveAction, copies, Qt::LeftButton, {});
    QApplication::sendEvent(otherList, &drop3);
    lumora::test::drainEvents();
    // The new booklet had one page and receives one copy.
    EXPECT_EQ(other->ftDocument()->getSidesCount(false), 2);
    // The drop point lies near the top of the first cell, so the copy lands in front of the page
    // that was there.
    EXPECT_EQ(other->ftDocument()->getPage(0, false)->getComment().getData(), QStringLiteral("A"));
    QMimeData foreign;
    // This data carries the right type name but is a plain QMimeData object. The list must refuse
    // it, so the type name alone is not enough to be let in.
    foreign.setData(CCPagePreviewMimeData::mimeType(), "0");
    QDragEnterEvent enter4(QPoint(40, 10), Qt::MoveAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(otherList, &enter4);
    EXPECT_FALSE(enter4.isAccepted());
    // No QDrag took over these objects, so the test frees them, after the last event that points
    // to them.
    delete data;
    delete single;
    delete copies;
}

TEST_F(PagesTest, MasterPagesAssignAddAndRemoveWithUndo)
{
    CCMainWindowController *c = openBooklet(5);
    CFTCoreDoc *doc = c->ftDocument();
    UndoManager *undo = c->document()->undoManager();
    CCDocPagesPreviewView *pagesView = commands->pagesPreviewController()->documentPreviewView();
    // Two master pages, 0 used by pages 1 and 4 and holding two components.
    while (doc->getSidesCount(true) > 0)
        doc->removeMasterPageAt(0);
    // An index of -1 appends, so the two new master pages get the indexes 0 and 1.
    doc->addMasterPageAt(-1);
    doc->addMasterPageAt(-1);
    // Page and master indexes both count from zero here. Pages 1 and 4 share master 0 and page 3
    // has master 1, so removing a master affects some pages and shifts the index for others.
    doc->setMasterPageForPage(1, 0);
    doc->setMasterPageForPage(3, 1);
    doc->setMasterPageForPage(4, 0);
    // Both boxes are kept by pointer, to check later that undo brings back the same objects in the
    // same order.
    auto *low = new CFTBoxField(1, 1, 5, 5, nullptr), *high = new CFTBoxField(2, 2, 5, 5, nullptr);
    // The last argument says that the index in front means a master page and not a page of the
    // document.
    doc->AddObject(low, 0, false, true);
    doc->AddObject(high, 0, false, true);
    doc->getPage(0, true)->note = CDDString(QStringLiteral("Cover master"));
    doc->getPage(0, true)->topMargin = 41;
    doc->AddLayoutGuideline(new CFTLayoutGuideline(kGuidelineHorizontal, 12), 0, true);
    NotificationCenter::defaultCenter()->post(CCPageNotices::PagesChanges, c);

    // "No Master Page" on pages 1 and 3 (selected) is one "Set Master Page" step.
    c->setCurrentSide(1);
    // Adds page 3 to the selection while page 1 stays the current one.
    commands->selectPageWithNumber(3);
    lumora::test::drainEvents();
    // The pop-up takes its title from the note of the current page's master, even though the other
    // selected page uses another master.
    EXPECT_EQ(pagesView->masterPagePopup()->text(), QStringLiteral("Cover master"));
    // The pop-up's check marks: none while pages 1 and 3 use different masters; 55011 once both
    // use master 1; "No Master Page" once neither has one.
    QMenu *masterMenu = pagesView->masterPagePopup()->menu();
    // Returns the tags of the checked items. The menu is really opened, because the check marks
    // are brought up to date when it is shown; each item other than a separator must be enabled as
    // well.
    auto checkedTags = [masterMenu] {
        masterMenu->popup(QPoint(0, 0));
        QList<int> tags;
        for (QAction *a : masterMenu->actions()) {
            EXPECT_TRUE(a->isSeparator() || a->isEnabled()) << a->text().toStdString();
            if (a->isChecked())
                tags << a->data().toInt();
        }
        masterMenu->hide();
        return tags;
    };
    EXPECT_EQ(checkedTags(), QList<int>());
    doc->setMasterPageForPage(1, 1);
    EXPECT_EQ(checkedTags(), QList<int>{kMasterPageTag0 + 1});
    doc->setMasterPageForPage(1, -1);
    doc->setMasterPageForPage(3, -1);
    EXPECT_EQ(checkedTags(), QList<int>{kNoMasterPageTag});
    // The pages get different masters again. With the same one on both, the undo below could not
    // show that each page gets back its own.
    doc->setMasterPageForPage(1, 0);
    doc->setMasterPageForPage(3, 1);
    QAction *none = nullptr;
    for (QAction *a : pagesView->masterPagePopup()->menu()->actions())
        if (a->data().toInt() == kNoMasterPageTag)
            none = a;
    ASSERT_TRUE(none);
    none->trigger();
    lumora::test::drainEvents();
    EXPECT_EQ(doc->getMasterPageIndexForPage(1), -1);
    EXPECT_EQ(doc->getMasterPageIndexForPage(3), -1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Set Master Page"));
    // One undo reaches both pages, with master 0 for page 1 and master 1 for page 3.
    undo->undo();
    EXPECT_EQ(doc->getMasterPageIndexForPage(1), 0);
    EXPECT_EQ(doc->getMasterPageIndexForPage(3), 1);

    // Add Master Page on page 2 switches to editing the new master; undo gives page 2 its old one.
    c->setCurrentSide(2);
    // Set directly in the model and so without an undo step; this is the assignment that undo has
    // to return to.
    doc->setMasterPageForPage(2, 1);
    commands->selectMasterPageMenu(kAddMasterPageTag);
    lumora::test::drainEvents();
    EXPECT_TRUE(commands->editMasterPageMode());
    // While master pages are edited the current side counts master pages: the new one is the
    // third, index 2. That page 2 was shown before has no part in this.
    EXPECT_EQ(c->currentSide(), 2);
    EXPECT_EQ(doc->getSidesCount(true), 3);
    // The second tab holds the master page list.
    EXPECT_EQ(c->pagesPreviewTabView()->currentIndex(), 1);
    EXPECT_TRUE(CCPageCommentController::sharedPageCommentController()->commentTextView()->isReadOnly());
    undo->undo();
    lumora::test::drainEvents();
    EXPECT_EQ(doc->getSidesCount(true), 2);
    EXPECT_EQ(doc->getMasterPageIndexForPage(2), 1);

    // Removing master 0 shows the former master 1; undo restores it for pages 1 and 4 with
    // its components in their order and its name.
    c->setCurrentSide(0);
    commands->removeMasterPage();
    lumora::test::drainEvents();
    EXPECT_EQ(doc->getSidesCount(true), 1);
    EXPECT_EQ(c->currentSide(), 0);
    // Removing master 0 moves master 1 down to index 0, and the reference held by page 3 has to
    // follow.
    EXPECT_EQ(doc->getMasterPageIndexForPage(3), 0) << "page 3's master is now the first";
    commands->removeMasterPage();
    EXPECT_EQ(doc->getSidesCount(true), 1) << "the last master page stays";
    // One undo is enough to bring the master back, so the refused removal before it left no step
    // of its own.
    undo->undo();
    lumora::test::drainEvents();
    ASSERT_EQ(doc->getSidesCount(true), 2);
    EXPECT_EQ(doc->getMasterPageIndexForPage(1), 0);
    EXPECT_EQ(doc->getMasterPageIndexForPage(4), 0);
    // The same two objects in the same stacking order, not copies of them.
    EXPECT_EQ(doc->GetComponents(0, false, true), (FTComponentList{low, high}));
    EXPECT_EQ(doc->getPage(0, true)->note.getData(), QStringLiteral("Cover master"));
    EXPECT_EQ(doc->getPage(0, true)->topMargin, 41);
    EXPECT_EQ(doc->getPage(0, true)->guidelines.size(), 1u);
    EXPECT_EQ(commands->pagesPreviewController()->masterPagePreviewView()->masterPagesPreview()->rowCount(), 2);

    commands->switchToDocumentPreview();
    EXPECT_FALSE(commands->editMasterPageMode());
    // The page shown before the master pages were edited is remembered while that mode lasts.
    EXPECT_EQ(c->currentSide(), 2) << "back on the page shown before";

    // The master switch is no undo step: a page move undone while master pages are edited
    // still moves the page back, and the master page shown stays.
    commands->movePageForward();
    lumora::test::drainEvents();
    EXPECT_EQ(pageNames(c), (QStringList{"A", "B", "D", "C", "E"}));
    commands->switchToMasterPagePreview();
    // Noted before the undo, which works on document pages and must not change which master page
    // is shown.
    const int master = c->currentSide();
    undo->undo();
    EXPECT_EQ(pageNames(c), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_TRUE(commands->editMasterPageMode());
    EXPECT_EQ(c->currentSide(), master);
}

// Undo twice and redo twice after Duplicate Master Page and a move on the copy: the copy comes
// back with the very box that moved, and the move with it.
TEST_F(PagesTest, RedoOfADuplicatedMasterPageKeepsTheMoveMadeOnTheCopy)
{
    CCMainWindowController *c = openBooklet(2);
    CFTCoreDoc *doc = c->ftDocument();
    UndoManager *undo = c->document()->undoManager();
    CCMainMenuBar *bar = CCMainMenuBar::shared();
    // Runs a command through the main menu. The menu's items are validated first, because their
    // enabled state is brought up to date for display and an outdated state would fail the check
    // below.
    const auto pick = [bar](const char *command) {
        bar->validateForDisplay();
        QAction *item = bar->itemFor(QString::fromLatin1(command));
        ASSERT_TRUE(item && item->isEnabled()) << command;
        item->trigger();
        lumora::test::drainEvents();
    };
    while (doc->getSidesCount(true) > 0)
        doc->removeMasterPageAt(0);
    doc->addMasterPageAt(-1);
    // The original box sits at x = 40; later this number tells the untouched original from the
    // moved copy.
    doc->AddObject(new CFTBoxField(40, 40, 20, 20, nullptr), 0, false, true);
    commands->switchToMasterPagePreview();
    c->setCurrentSide(0);
    undo->removeAllActions();
    lumora::test::drainEvents();

    QAction *duplicate = commands->action(QStringLiteral("duplicateMasterPage:"));
    ASSERT_TRUE(duplicate && duplicate->isEnabled());
    duplicate->trigger();
    lumora::test::drainEvents();
    ASSERT_EQ(doc->getSidesCount(true), 2);
    ASSERT_EQ(c->currentSide(), 1);
    // The pointer is kept over undo and redo to check that the same box returns.
    CFTComponent *copy = doc->GetComponents(1, false, true).front();
    c->ftView()->selectOnly(copy);
    c->selectionChanged();
    // The arrow key goes to the widget with the focus, so the canvas needs it first.
    c->docView()->setFocus();
    QTest::keyClick(c->docView(), Qt::Key_Right, Qt::ShiftModifier);
    lumora::test::drainEvents();
    // The distance of one key press is not assumed; the new position is noted and compared after
    // the redo.
    const double moved = copy->GetOriginX();
    ASSERT_GT(moved, 40);
    // One step for the duplicate and one for the move. The undo and redo calls below rely on this
    // count.
    ASSERT_EQ(undo->undoCount(), 2);

    pick("undo:");
    pick("undo:");
    EXPECT_EQ(doc->getSidesCount(true), 1);
    pick("redo:");
    pick("redo:");
    ASSERT_EQ(doc->getSidesCount(true), 2);
    const FTComponentList onCopy = doc->GetComponents(1, false, true);
    ASSERT_EQ(onCopy.size(), 1u);
    // The recorded move belongs to this very object. If redo made a fresh copy of the page, the
    // redone move would act on the old box and the new one would stay at 40.
    EXPECT_EQ(onCopy.front(), copy);
    EXPECT_DOUBLE_EQ(onCopy.front()->GetOriginX(), moved);
    // The box on the original master page must not take part in the move.
    EXPECT_DOUBLE_EQ(doc->GetComponents(0, false, true).front()->GetOriginX(), 40);
    EXPECT_EQ(undo->undoCount(), 2);
    EXPECT_FALSE(undo->canRedo());
    // And back again: undo of both leaves the one master page as it was.
    pick("undo:");
    // The first undo takes back only the move, so the copied page still exists here and the box is
    // back at 40.
    EXPECT_DOUBLE_EQ(copy->GetOriginX(), 40);
    pick("undo:");
    EXPECT_EQ(doc->getSidesCount(true), 1);
}

TEST_F(PagesTest, SidesLayersAndPageSize)
{
    CCMainWindowController *c = openBooklet(3);
    CFTCoreDoc *doc = c->ftDocument();
    // Going to page 3 while page 1's background is edited shows page 3's foreground.
    c->setEditBackgroundMode(true);
    EXPECT_TRUE(commands->action(QStringLiteral("showForegroundObjects"))->isEnabled());
    c->setCurrentSide(2);
    lumora::test::drainEvents();
    EXPECT_FALSE(c->editBackgroundMode());
    // The selection follows the current page, so the page shown before is no longer in it.
    EXPECT_EQ(commands->selectedPages(), QSet<int>{2});

    // Widening a page from 100 to 120 moves every component 10 right; one undo moves them back.
    commands->setCurrentPageSizeX(100);
    c->document()->undoManager()->removeAllActions();
    lumora::test::drainEvents();
    // The components' places are noted at width 100. Half of the 20 points of extra width goes to
    // the left of them, which gives the 10 added in the check below.
    std::vector<double> before;
    for (int p = 0; p < 3; ++p)
        before.push_back(doc->GetComponents(p, false, false).front()->GetOriginX());
    c->setValueForKey(120.0, QStringLiteral("currentPageSizeX")); // as the inspector's field writes it
    EXPECT_DOUBLE_EQ(c->valueForKey(QStringLiteral("currentPageSizeX")).toDouble(), 120);
    for (int p = 0; p < 3; ++p)
        EXPECT_DOUBLE_EQ(doc->GetComponents(p, false, false).front()->GetOriginX(), before[size_t(p)] + 10);
    lumora::test::drainEvents();
    EXPECT_EQ(c->document()->undoManager()->undoActionName(), QStringLiteral("Change Document Size"));
    c->document()->undoManager()->undo();
    EXPECT_DOUBLE_EQ(commands->currentPageSizeX(), 100);
    for (int p = 0; p < 3; ++p)
        EXPECT_DOUBLE_EQ(doc->GetComponents(p, false, false).front()->GetOriginX(), before[size_t(p)]);

    // Fit page of a 360 × 360 page in 440 × 640.
    const CCZoom::PageGeometry g = CCZoom::pageGeometry(360, 360, QRectF(), QSizeF(440, 640), 1, CCZoom::kFitPage);
    // The zoom is set by the narrower direction: the width of 440 less 40 left free gives 400, and
    // 400 / 360 is about 1.11. The height would allow more.
    EXPECT_NEAR(g.zoom, 400.0 / 360.0, 1e-9);
}

TEST_F(PagesTest, DesignElementStripShowsItsWindowOfElements)
{
    CCMainWindowController *c = openWindow();
    commands = CCPageCommands::of(c);
    CCDesignElementStrip *strip = commands->designElementStrip();
    ASSERT_TRUE(strip);
    EXPECT_EQ(CCPageCommands::front(), commands) << "the application's menus reach the front window's commands";
    EXPECT_FALSE(strip->togglePagesPreviewPanel()->isVisible()) << "a disc label has no page thumbnails to show";
    // Six more elements join the one the window opened with, which gives the seven checked next.
    for (int i = 0; i < 6; ++i)
        commands->addDesignElement(4);
    ASSERT_EQ(c->document()->designElementsCount(), 7u);
    commands->selectDesignElementByIndex(5);
    CCDPagesRadioMode *matrix = strip->pagesMatrix();
    // At this width the strip has room for four cells, so it has to choose which part of the seven
    // elements to show.
    matrix->setFixedWidth(150);
    matrix->resize(150, 26);
    lumora::test::drainEvents();
    EXPECT_EQ(matrix->shownElements(), (QList<int>{2, 3, 4, 5}));
    // The strip shows elements 2 to 5, so the selected element 5 sits in cell 3.
    EXPECT_TRUE(matrix->cellButton(3)->isChecked());
    QTest::mouseClick(matrix->nextButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_EQ(c->document()->currentDesignElementIndex(), 6);
    // Element 6 did not fit, so the range moves on by one, just far enough to show it.
    EXPECT_EQ(matrix->shownElements(), (QList<int>{3, 4, 5, 6}));
    // Element 6 is the last of the seven, so there is nothing to go on to.
    EXPECT_FALSE(matrix->nextButton()->isEnabled());
    QTest::mouseClick(matrix->cellButton(0), Qt::LeftButton);
    // Buttons are numbered by their place in the strip. Cell 0 now shows element 3, so clicking it
    // selects element 3 and not element 0.
    EXPECT_EQ(c->document()->currentDesignElementIndex(), 3);
    // A type without a picture of its own gives an empty name.
    EXPECT_EQ(CCDPagesRadioMode::imageNameByDocumentType(1), QString());
    EXPECT_EQ(CCDPagesRadioMode::imageNameByDocumentType(29), QStringLiteral("page_disc"));
    EXPECT_FALSE(CCDPagesRadioMode::imageByDocumentType(42).isNull());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->pagesMatrix()->cellButton(0)->toolTip(), c->document()->descriptionByDocIndex(3));
    lumora::test::saveArtifact(c->window()->grab().toImage(), QStringLiteral("design-element-strip.png"));
}

TEST_F(PagesTest, DesignElementsChangeAndDeleteWithUndo)
{
    CCMainWindowController *c = openWindow();
    commands = CCPageCommands::of(c);
    CADocument *project = c->document();
    UndoManager *undo = project->undoManager();

    // A 120 × 120 element changed to 240 × 120 moves page 0's objects right by 60.
    CCDesignElementShape square;
    square.designType = 4;
    square.width = square.height = 120;
    // Brings the element to a known size first, so that the shift measured below comes from the
    // second change alone.
    commands->changeDesignElementFormat(square, QString());
    auto *box = new CFTBoxField(10, 10, 20, 20, nullptr);
    c->ftDocument()->AddObject(box, 0, false, false);
    CCDesignElementShape wide = square;
    wide.width = 240;
    commands->changeDesignElementFormat(wide, QString());
    // The page grows by 120 in width and half of it goes to the left: 10 + 60 = 70. The height
    // stays the same, and so does y.
    EXPECT_DOUBLE_EQ(box->GetOriginX(), 70);
    EXPECT_DOUBLE_EQ(box->GetOriginY(), 10);
    undo->removeAllActions();

    // A booklet of 4 pages and 2 masters changed to a cover keeps one page and one emptied
    // master; one undo restores everything.
    commands->changeDesignElement(41);
    CFTCoreDoc *doc = c->ftDocument();
    while (doc->getSidesCount(false) < 4)
        doc->addPage(2, 0, -1);
    while (doc->getSidesCount(true) < 2)
        doc->addMasterPageAt(-1);
    // Pages 0 and 2 use master 1, page 3 uses master 0 and page 1 keeps what it had, so undo has a
    // mixed set of assignments to restore.
    doc->setMasterPageForPage(0, 1);
    doc->setMasterPageForPage(2, 1);
    doc->setMasterPageForPage(3, 0);
    // Pages with an odd index get their box on the background and the others on the foreground, so
    // both layers are covered by the comparison.
    for (int p = 0; p < 4; ++p)
        doc->AddObject(new CFTBoxField(5 * p, 5, 10, 10, nullptr), p, p % 2 == 1, false);
    doc->AddObject(new CFTBoxField(1, 1, 4, 4, nullptr), 0, false, true);
    doc->AddObject(new CFTBoxField(2, 2, 4, 4, nullptr), 1, true, true);
    doc->getPage(2, false)->setComment(CDDString(QStringLiteral("third")));
    // Cleared before the reference copy is saved, so that a single undo after the change leads
    // back to exactly that state.
    undo->removeAllActions();
    lumora::test::drainEvents();
    const QByteArray original = savedThread(c, QStringLiteral("booklet.lumora"));
    commands->changeDesignElement(4);
    lumora::test::drainEvents();
    EXPECT_EQ(doc->getSidesCount(false), 1);
    EXPECT_EQ(doc->getSidesCount(true), 1);
    // The one master page that stays loses its components, and the page that stays loses its
    // master.
    EXPECT_TRUE(doc->GetComponents(0, false, true).empty());
    EXPECT_EQ(doc->getMasterPageIndexForPage(0), -1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Change Design Element"));
    undo->undo();
    lumora::test::drainEvents();
    EXPECT_EQ(savedThread(c, QStringLiteral("booklet-undone.lumora")), original);

    // Deleting element 0 of three after the question, and undoing, puts it back first.
    undo->removeAllActions();
    // Two more elements, so that the deletion below has others to fall back on.
    for (int type : {3, 5}) {
        commands->addDesignElement(type);
        lumora::test::drainEvents();
    }
    commands->selectDesignElementByIndex(0);
    lumora::test::drainEvents();
    CFTADocument *first = project->currentElement();
    QString asked;
    // Answers the question with yes and keeps its title. The function captures a local variable,
    // so it is removed right after the click.
    CCPageCommands::setConfirmation([&](QWidget *, const QString &title, const QString &) {
        asked = title;
        return true;
    });
    QTest::mouseClick(commands->designElementStrip()->pageRemove(), Qt::LeftButton);
    CCPageCommands::setConfirmation(nullptr);
    EXPECT_EQ(asked, QStringLiteral("Do you want to delete this Design Element?"));
    EXPECT_EQ(project->designElementsCount(), 2u);
    // The element that came second has moved up to index 0 and is the current one.
    EXPECT_EQ(project->currentDesignElementIndex(), 0);
    undo->undo();
    // Undo puts back the same object, not a copy made from it.
    EXPECT_EQ(project->designByIndex(0), first);
    EXPECT_EQ(project->designElementsCount(), 3u);

    // The pull-down's "Duplicate Design Element" appends an independent copy and shows it.
    lumora::test::drainEvents();
    // Counted before the duplicate is made, while the element to be copied is still the current
    // one.
    const size_t components = project->currentElement()->GetComponents(0, false, false).size();
    QAction *duplicate = nullptr;
    // The items of the pull-down carry numbers; -3 is the one for duplicating.
    for (QAction *a : commands->designElementStrip()->pagesPopup()->menu()->actions())
        if (a->data().toInt() == -3)
            duplicate = a;
    ASSERT_TRUE(duplicate);
    duplicate->trigger();
    EXPECT_EQ(project->designElementsCount(), 4u);
    // With three elements before, the copy gets index 3 and becomes the current element.
    EXPECT_EQ(project->currentDesignElementIndex(), 3);
    EXPECT_NE(project->currentElement(), first);
    EXPECT_EQ(project->currentElement()->GetComponents(0, false, false).size(), components);
    EXPECT_EQ(project->currentElement()->getSidesCount(false), first->getSidesCount(false));
    lumora::test::drainEvents();
    undo->undo();
    EXPECT_EQ(project->designElementsCount(), 3u);

    // A DiscT@2 element without a drive adds nothing, after the direct-to-disc printing's alert.
    asked.clear();
    // The alert only notes its title here, so no window waits for an answer. It captures a local
    // variable as well and is removed after the call.
    CCDDirectDiscOutput::setAlert([&](const QString &title, const QString &) { asked = title; });
    commands->addDesignElement(29);
    CCDDirectDiscOutput::setAlert(nullptr);
    EXPECT_FALSE(asked.isEmpty());
    // The refused element must not be left in the project half made.
    EXPECT_EQ(project->designElementsCount(), 3u);
}

// "Design Element From Layout…" (adding from the pull-down, and replacing) and "Custom
// Paper/Tray…" run the shared paper chooser over the window; the label chosen there makes the
// element, with the label's size and kind and the paper remembered, in one undo step.
TEST_F(PagesTest, DesignElementsFromAPaperLayoutWithUndo)
{
    CCMainWindowController *c = openWindow();
    commands = CCPageCommands::of(c);
    CADocument *project = c->document();
    UndoManager *undo = project->undoManager();
    auto *chooser = CCDPaperSelectionController::sharedPaperSelectionController();
    const CCDPaperFormatPtr sheet = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Avery 5931"));
    ASSERT_TRUE(sheet);
    // The custom paper is a copy of the sheet under an id of its own, so the same label index is
    // valid for both papers.
    auto custom = std::make_shared<CCDPaperFormat>(sheet->copy());
    custom->setId(QStringLiteral("My Spines"));
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(custom));
    // The chooser is shared and may have filled its table of custom papers already, so it is told
    // to read them again.
    chooser->customPaperController()->updateControls();
    // The spine strips of the sheet: a kind other than the window's disc label.
    int spine = -1;
    // Looks for a label of type 8 and keeps the last one found. The assertion below stops the test
    // if the sheet has none.
    for (int i = 0; i < sheet->labelCount(); ++i)
        if (sheet->labelAtIndex(i)->labelType() == 8)
            spine = i;
    ASSERT_GE(spine, 0);
    const CCDLabelFormat *label = sheet->labelAtIndex(spine);

    QAction *fromLayout = nullptr;
    // The number -2 stands for the layout entry, both in the pull-down and as the argument of
    // changeDesignElement() in the last case below.
    for (QAction *a : commands->designElementStrip()->pagesPopup()->menu()->actions())
        if (a->data().toInt() == -2)
            fromLayout = a;
    ASSERT_TRUE(fromLayout) << "the pull-down offers the layout sheet";
    EXPECT_EQ(fromLayout->text(), QStringLiteral("Design Element From Layout\u2026"));
    ASSERT_TRUE(commands->action(QStringLiteral("designElementFromLayout:")));
    ASSERT_TRUE(commands->action(QStringLiteral("customPaperDialog:")));
    EXPECT_EQ(commands->action(QStringLiteral("customPaperDialog:"))->text(), QStringLiteral("Custom Paper/Tray\u2026"));

    // One way into the chooser: `open` starts it, `custom` tells on which tab it should come up,
    // and `replacing` whether the current element is changed instead of a new one being added.
    struct Case
    {
        const char *name;
        std::function<void()> open;
        bool custom, replacing;
        const char *paper, *undoName;
    };
    const Case cases[] = {
        {"pull-down", [&] { fromLayout->trigger(); }, false, false, "Avery 5931", "Insert Design Element"},
        {"custom paper", [&] { commands->action(QStringLiteral("customPaperDialog:"))->trigger(); }, true, false,
         "My Spines", "Insert Design Element"},
        {"change", [&] { commands->changeDesignElement(-2); }, false, true, "Avery 5931", "Change Design Element"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        undo->removeAllActions();
        // Read before the command runs, since the current element may be a different one
        // afterwards.
        CFTADocument *before = project->currentElement();
        const unsigned count = project->designElementsCount();
        const int type = before->getDocumentType();
        k.open();
        lumora::test::drainEvents();
        ASSERT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooser->parentWidget(), c->window());
        if (k.custom) {
            EXPECT_EQ(chooser->currentTabIdentifier(), CCDPaperSelectionController::Custom);
            QTableWidget *table = chooser->customPaperController()->tableView();
            // Selects the first custom paper by a click on its row; the check of the id further
            // down makes sure that it is the right one.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
        } else {
            // The chooser starts on the paper the project would choose for the element.
            const CCDPaperFormatPtr expected = FTPaperChoice::paperFormatWithDesignElementType(
                type, before->mPaperFormatName.getData(), {}, QString(), 0);
            ASSERT_TRUE(chooser->getSelectedFormat());
            EXPECT_EQ(chooser->getSelectedFormat()->idString(), expected ? expected->idString() : QString());
            // Moves from the suggested paper to the one this case is about.
            chooser->setCurrentFormat(QString::fromLatin1(k.paper), type, before, false);
        }
        ASSERT_TRUE(chooser->getSelectedFormat());
        ASSERT_EQ(chooser->getSelectedFormat()->idString(), QString::fromLatin1(k.paper));
        chooser->selectLabelAtIndex(spine);
        // The chooser has one button for adding and one for replacing; the one that fits the
        // command must be visible.
        QPushButton *ok = k.replacing ? chooser->replaceButton() : chooser->addButton();
        ASSERT_TRUE(ok->isVisible());
        QTest::mouseClick(ok, Qt::LeftButton);
        lumora::test::drainEvents();
        EXPECT_FALSE(chooser->isVisible());

        EXPECT_EQ(project->designElementsCount(), k.replacing ? count : count + 1);
        CFTADocument *made = project->currentElement();
        // Replacing changes the element in place, so the pointer stays the same, while adding
        // makes a new object.
        EXPECT_EQ(made == before, k.replacing);
        EXPECT_EQ(made->getDocumentType(), 8);
        EXPECT_EQ(made->mPaperFormatName.getData(), QString::fromLatin1(k.paper));
        const double w = made->getDocumentSizeX(0, false), h = made->getDocumentSizeY(0, false);
        // The shorter and the longer sides are compared with each other, so the check holds
        // whether the label lies upright or on its side.
        EXPECT_NEAR(std::min(w, h), std::min(label->width(), label->height()), 0.01);
        EXPECT_NEAR(std::max(w, h), std::max(label->width(), label->height()), 0.01);
        EXPECT_EQ(undo->undoActionName(), QString::fromLatin1(k.undoName));

        undo->undo();
        lumora::test::drainEvents();
        EXPECT_EQ(project->designElementsCount(), count);
        EXPECT_EQ(project->currentElement(), before);
        EXPECT_EQ(project->currentElement()->getDocumentType(), type);
        // Choosing a paper changes the size, the kind and the paper name, and one undo must cover
        // them all.
        EXPECT_FALSE(undo->canUndo());
    }

    // Cancelling changes nothing and leaves no undo step.
    undo->removeAllActions();
    fromLayout->trigger();
    // A label is chosen before cancelling, to show that a choice alone does not reach the project.
    chooser->selectLabelAtIndex(0);
    QTest::mouseClick(chooser->cancelButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    // Each case above was undone, so the window is back to its one element.
    EXPECT_EQ(project->designElementsCount(), 1u);
    EXPECT_FALSE(undo->canUndo());
    // The chooser outlives the window, so it is reset here and its state does not reach later
    // tests.
    CCDPaperSelectionController::resetForTesting();
}

// Changing the paper of a disc label to a disc tray (direct to disc) or to plain paper, picked
// in the chooser as the user does, keeps the element's own outline (size, hole, kind) and
// remembers the paper, on which the chooser opens next time; the tray's nominal disc does not
// replace the design.
TEST_F(PagesTest, TrayOrPlainPaperKeepsTheElementsOwnOutline)
{
    CCMainWindowController *c = openWindow();
    commands = CCPageCommands::of(c);
    CADocument *project = c->document();
    UndoManager *undo = project->undoManager();
    auto *chooser = CCDPaperSelectionController::sharedPaperSelectionController();
    CFTADocument *element = project->currentElement();
    // The outline checks rest on a disc label; another type at the start would make them say
    // nothing.
    ASSERT_EQ(element->getDocumentType(), 3);
    // Size and hole are noted as numbers, because the element is changed in place and could not be
    // compared with itself later.
    const double width = element->getDocumentSizeX(0, false), height = element->getDocumentSizeY(0, false);
    const double hole = element->getLayout().innerDiameter;
    const CCDPaperFormatPtr tray = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Epson Tray Type 1 (CD Tray)"));
    ASSERT_TRUE(tray && tray->directToDisc());
    // If the tray's disc had the same size as the element, the size checks below would pass even
    // when the tray's outline had been taken over.
    ASSERT_GT(std::abs(tray->labelAtIndex(0)->width() - width), 1.0) << "the tray's disc differs from the element's";

    for (const char *paper : {"Epson Tray Type 1 (CD Tray)", "A4 Plain"}) {
        SCOPED_TRACE(paper);
        undo->removeAllActions();
        commands->changeDesignElement(-2);
        lumora::test::drainEvents();
        ASSERT_TRUE(chooser->isVisible());
        ASSERT_TRUE(chooser->replaceButton()->isVisible());
        QTableWidget *table = chooser->predefinedTable();
        int row = -1;
        // Finds the paper by its name in the table, as the rows depend on which papers the chooser
        // offers.
        for (int i = 0; i < table->rowCount(); ++i)
            if (table->item(i, 0)->text() == QLatin1String(paper))
                row = i;
        ASSERT_GE(row, 0) << "the chooser lists the paper for a disc label";
        // The row has to be scrolled into view first, since a click outside the visible part of
        // the table would not reach it.
        table->scrollToItem(table->item(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 0)).center());
        QTest::mouseClick(chooser->replaceButton(), Qt::LeftButton);
        lumora::test::drainEvents();
        EXPECT_FALSE(chooser->isVisible());

        CFTADocument *now = project->currentElement();
        // Changing the paper keeps the same object, so the pointer taken at the start stays valid
        // through both rounds.
        EXPECT_EQ(now, element);
        EXPECT_EQ(now->getDocumentType(), 3);
        EXPECT_NEAR(now->getDocumentSizeX(0, false), width, 0.01);
        EXPECT_NEAR(now->getDocumentSizeY(0, false), height, 0.01);
        EXPECT_NEAR(now->getLayout().innerDiameter, hole, 0.01);
        EXPECT_EQ(now->mPaperFormatName.getData(), QString::fromLatin1(paper));
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Change Design Element"));
        // Opened again, the chooser starts on the element's paper, plain paper included.
        commands->changeDesignElement(-2);
        lumora::test::drainEvents();
        ASSERT_TRUE(chooser->getSelectedFormat());
        EXPECT_EQ(chooser->getSelectedFormat()->idString(), QString::fromLatin1(paper));
        // Escape closes the chooser without a change, so the undo that follows takes back the
        // change of paper.
        QTest::keyClick(chooser, Qt::Key_Escape);
        EXPECT_FALSE(chooser->isVisible());
        // Returns the element to its first paper, so the second round starts from the same state
        // as the first.
        undo->undo();
        lumora::test::drainEvents();
    }
    CCDPaperSelectionController::resetForTesting();
}

TEST_F(PagesTest, PageCommentWindowEditsTheCurrentPageComment)
{
    CCMainWindowController *c = openBooklet(3);
    CCPageCommentController *comments = CCPageCommentController::sharedPageCommentController();
    comments->setMainWindowController(c);
    commands->action(QStringLiteral("togglePageCommentWindowVisible:"))->trigger();
    ASSERT_TRUE(comments->windowVisible());
    QTextEdit *text = comments->commentTextView();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("A"));
    // The comment window has to follow the current page without being opened again.
    c->setCurrentSide(1);
    lumora::test::drainEvents();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("B"));

    // Typing changes the page, refreshes its thumbnail and marks the document edited; undo
    // leaves the text.
    EXPECT_FALSE(c->document()->isDocumentEdited());
    lumora::test::drainEvents();
    // Taken after the events have run, so renderings that were still waiting are not counted as
    // caused by the typing.
    const int renders = pageList()->renderCount();
    text->moveCursor(QTextCursor::End);
    // The cursor stands behind the "B" already there, so the page's comment becomes "Book".
    QTest::keyClicks(text, QStringLiteral("ook"));
    lumora::test::drainEvents();
    // Thumbnails are rendered when the list is painted, so the painting is forced before the
    // counter is read. Three key strokes lead to one rendering.
    pageList()->repaint();
    EXPECT_EQ(c->ftDocument()->getPage(1, false)->getComment().getData(), QStringLiteral("Book"));
    EXPECT_TRUE(c->document()->isDocumentEdited());
    EXPECT_EQ(pageList()->renderCount(), renders + 1) << "only that thumbnail renders again";

    // A content notice naming pages 0 and 9 of three, and something that is no number,
    // renders page 0 alone; one that carries no list renders nothing.
    for (const QVariant &object : {QVariant(QVariantList{0, 9, QStringLiteral("x")}), QVariant(QStringLiteral("0"))}) {
        Notification n;
        n.name = CCPageNotices::ContentOfPagesChanges;
        n.object = object;
        NotificationCenter::defaultCenter()->post(n);
    }
    pageList()->repaint();
    // One rendering from the typing and one for page 0 add up to two; the other entries and the
    // second notice add none.
    EXPECT_EQ(pageList()->renderCount(), renders + 2);

    // The typing colour and font are kept for the next launch.
    text->setTextColor(QColor(200, 10, 10));
    QFont font(QStringLiteral("DejaVu Serif"), 15);
    text->setCurrentFont(font);
    QFont stored;
    ASSERT_TRUE(stored.fromString(QSettings().value(QStringLiteral("CommentTextViewTypingAttributesFont")).toString()));
    // Only the size is compared, so the check does not depend on the named font being installed.
    EXPECT_EQ(stored.pointSize(), 15);
    EXPECT_EQ(QColor(QSettings().value(QStringLiteral("CommentTextViewTypingAttributesColor")).toString()), QColor(200, 10, 10));

    // Another document window in front shows its own current page's comment, and back.
    CCMainWindowController *other = openWindow();
    other->ftDocument()->getPage(0, false)->setComment(CDDString(QStringLiteral("other page")));
    // The first window comes up twice, so the test also covers the way back and not only the first
    // change of window.
    for (auto [front, comment] : {std::pair{c, "Book"}, std::pair{other, "other page"}, std::pair{c, "Book"}}) {
        QApplication::setActiveWindow(front->window());
        front->docView()->setFocus();
        lumora::test::drainEvents();
        EXPECT_EQ(comments->mainWindowController(), front);
        EXPECT_EQ(text->toPlainText(), QString::fromUtf8(comment));
    }

    // Read-only and empty while master pages are edited.
    commands->selectMasterPageMenu(kAddMasterPageTag);
    lumora::test::drainEvents();
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->toPlainText().isEmpty());
    // The comment window is shared and stays open after the document window has closed, so it is
    // hidden for the tests that follow.
    comments->setWindowVisible(false);
}

TEST_F(PagesTest, APressMovingMoreThanTenPointsStartsAPageDrag)
{
    CCMainWindowController *c = openBooklet(3);
    CCDocPagesPreviewCatalog *list = pageList();
    const QPoint start = list->cellRect(1).center();
    // Ten points is still a click: page 2 becomes current.
    QTest::mousePress(list, Qt::LeftButton, {}, start);
    // The event is made by hand so that it holds both the exact distance and the pressed left
    // button.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(10, 0)), list->mapToGlobal(QPointF(start + QPoint(10, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(list, &move);
    // A QDrag is a child of the object it starts from, so finding none below the list means that
    // no drag has begun.
    EXPECT_FALSE(list->findChild<QDrag *>());
    QTest::mouseRelease(list, Qt::LeftButton, {}, start + QPoint(10, 0));
    EXPECT_EQ(c->currentSide(), 1);

    // Eleven points starts the drag of page 1 (the current page, so all selected pages).
    bool dragging = false;
    // A drag runs an event loop of its own and holds up the code that started it. The check is
    // therefore queued beforehand: it runs inside that loop, looks for the QDrag and then releases
    // the button, without which the drag would not end.
    QTimer::singleShot(0, list, [&] {
        dragging = list->findChild<QDrag *>() != nullptr;
        // The release goes to the native window and not to the list, because during a drag the
        // mouse events are taken at that level.
        QTest::mouseRelease(list->window()->windowHandle(), Qt::LeftButton);
    });
    QTest::mousePress(list, Qt::LeftButton, {}, start);
    QMouseEvent far(QEvent::MouseMove, QPointF(start + QPoint(11, 0)), list->mapToGlobal(QPointF(start + QPoint(11, 0))),
                    Qt::NoButton, Qt::LeftButton, {});
    // Returns only when the drag is over, so by the next line the queued check has run.
    QApplication::sendEvent(list, &far);
    lumora::test::drainEvents();
    EXPECT_TRUE(dragging);
    EXPECT_EQ(pageNames(c), (QStringList{"A", "B", "C"})) << "a drag that ends where it began moves nothing";
}
