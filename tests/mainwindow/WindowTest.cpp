/*
 * Drives whole document windows as a user would and checks what comes out in the widgets, the
 * document model and the stored settings. A test usually opens one or more windows through the
 * shared fixture, puts the model or a setting into a known state, acts by mouse, key, menu action
 * or controller call, and reads the result back. Deferred work runs only when the event loop does,
 * so events are drained or waited for before such results are read. QSettings, the colour and font
 * panels, the measurement unit, the template mode and the first-window state are shared beyond a
 * single window, so several tests set them explicitly and put them back.
 */
#include "WindowTestSupport.h"

#include "document/CCFontManager.h"
#include "document/ui/CCFontPanel.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTUnits.h"
#include "mainwindow/CCColorPanel.h"
#include "mainwindow/CCInternetView.h"
#include "mainwindow/CCModeMatrix.h"
#include "model/CFTADocument.h"
#include "model/CFTBoxField.h"
#include "model/CFTGroup.h"
#include "model/CFTPicture.h"
#include "model/CFTSmartField.h"
#include "model/CFTText.h"
#include "platform/KeyValueObjectController.h"
#include "platform/UndoManager.h"
#include "widgets/IArrayController.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QColorDialog>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFontDialog>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitterHandle>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

using namespace windowtest;

// Checks the state of a new untitled window with no input at all: a document of type 3, a page
// scaled to fit and a toolbar without stray separators.
TEST_F(WindowTest, UntitledWindowShowsAFittedDisc)
{
    CCMainWindowController *c = openWindow();
    ASSERT_TRUE(c->ftView());
    ASSERT_TRUE(c->ftDocument());
    EXPECT_EQ(c->ftDocument()->getDocumentType(), 3);
    EXPECT_GT(c->ftDocument()->getLayout().innerDiameter, 0) << "the disc shape comes from the formats database";
    // Fitted: the page fills the content less 20 units on the tighter side.
    const QSize content = c->scrollView()->viewport()->size();
    // The widget length of one page unit, so multiplying the document size by it gives the drawn
    // size of the page.
    const double s = c->docView()->convertToPoint(1);
    const double w = c->ftView()->getDocumentSizeX() * s, h = c->ftView()->getDocumentSizeY() * s;
    // Only the tighter side touches the 20 unit margins, which take 40 off that dimension, so one
    // match is enough. The tolerance of 1 absorbs rounding.
    EXPECT_TRUE(std::abs(w - (content.width() - 40)) < 1 || std::abs(h - (content.height() - 40)) < 1);
    // The toolbar holds the controls whose owners the program installs (the printing layer and
    // the inspector among them).
    for (const char *identifier : {"RadioMode Item Identifier", "Show Colors Item Identifier", "Show Fonts Item Identifier",
                                   "ZoomMode Item Identifier", "MediaMode Item Identifier", "Print cards Item Identifier",
                                   "Info Item Identifier"})
        EXPECT_TRUE(c->toolbarAction(QString::fromLatin1(identifier))) << identifier;
    // and the missing ones leave no run of separators.
    const QList<QAction *> items = c->toolbar()->actions();
    // Starts at the second item because each one is compared with its left neighbour.
    for (int i = 1; i < items.size(); ++i)
        EXPECT_FALSE(items[i]->isSeparator() && items[i - 1]->isSeparator());
    EXPECT_FALSE(items.last()->isSeparator());
}

// The same selection is counted two ways: the group is one object for the first controller, while
// the other counts the three boxes inside it.
TEST_F(WindowTest, AGroupOfThreeGivesOneAndThreeWrappers)
{
    CCMainWindowController *c = openWindow();
    CFTCoreDoc *element = c->ftDocument();
    FTComponentList boxes;
    // The boxes start at x 20, 50 and 80 and are 20 wide, so they lie side by side with gaps of
    // 10.
    for (int i = 0; i < 3; ++i)
        boxes.push_back(new CFTBoxField(20 + 30 * i, 40, 20, 20, nullptr));
    auto *group = new CFTGroup(boxes);
    element->AddObject(group, 0, false, false);
    c->ftView()->selectOnly(group);
    // The selection was set straight on the view, so the controller is told by hand before its two
    // wrapper lists are read.
    c->handlerFTSelectionOfObjectsChanged();
    EXPECT_EQ(c->selectedComponents2Controller()->selectionCount(), 1);
    EXPECT_EQ(c->selectedComponentsController()->selectionCount(), 3);
}

// Takes a real press, drag and release through the canvas, then expects one undo to bring the box
// back to exactly where it was.
TEST_F(WindowTest, MouseSelectsAndMovesWithUndo)
{
    CCMainWindowController *c = openWindow();
    CFTComponent *box = FTViewCreation::makeForTool(kToolRectangle, c->ftDocument());
    ASSERT_TRUE(box);
    box->SetOrigin(100, 100);
    box->SetSize(60, 40);
    c->ftDocument()->AddObject(box, 0, false, false);
    // The page geometry is laid out before the two page points are converted, because the
    // conversion depends on it.
    c->setupGeometryForDisplayCurrentPage();
    CCDocView *canvas = c->docView();
    // The box covers x 100 to 160 and y 100 to 140, so this is its centre; the next point lies 30
    // right and 20 down from it.
    const QPoint inside = canvas->widgetPointFromPage(QPointF(130, 120)).toPoint();
    const QPoint moved = canvas->widgetPointFromPage(QPointF(160, 140)).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, inside);
    // A move changes no button, hence NoButton, but the left button must be among the held ones
    // for the canvas to see a drag rather than a hover.
    QMouseEvent drag(QEvent::MouseMove, moved, canvas->mapToGlobal(moved), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drag);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, moved);
    EXPECT_TRUE(c->ftView()->isSelected(box));
    // Only a change is asked for, since pixel rounding need not give exactly 130; the undo below
    // is compared exactly.
    EXPECT_NE(box->GetOriginX(), 100);
    lumora::test::drainEvents();
    ASSERT_TRUE(c->undoManager()->canUndo());
    c->undoManager()->undo();
    EXPECT_DOUBLE_EQ(box->GetOriginX(), 100);
    EXPECT_DOUBLE_EQ(box->GetOriginY(), 100);
}

// Crop and frame have to come back together: the picture is resized and moved after the crop, yet
// a single undo restores all of it.
TEST_F(WindowTest, UndoingACropRestoresCropAndFrame)
{
    CCMainWindowController *c = openWindow();
    auto *picture = new CFTPicture();
    picture->SetOrigin(10, 20);
    picture->SetSize(100, 80);
    c->ftDocument()->AddObject(picture, 0, false, false);
    picture->setSrcRect(1, 2, 30, 40);
    // Empties the undo stack, so the undo below can only reach the crop made after this line and
    // not the setup.
    c->undoManager()->removeAllActions();

    c->setSourceRect(QRectF(5, 5, 10, 10), false, picture);
    // Size and origin change after the crop within the same run of events. The undo must therefore
    // return to x 10 and height 80, not to the 70 and 50 set here.
    picture->SetSize(50, 50);
    picture->SetOrigin(70, 70);
    lumora::test::drainEvents();
    c->undoManager()->undo();
    // The old crop was 1, 2, 30, 40, so its x of 1 and width of 30 tell it apart from the new
    // crop, which has 5 and 10.
    ASSERT_TRUE(picture->hasSrcRect());
    EXPECT_DOUBLE_EQ(picture->getSrcRectX(), 1);
    EXPECT_DOUBLE_EQ(picture->getSrcRectWidth(), 30);
    EXPECT_DOUBLE_EQ(picture->GetOriginX(), 10);
    EXPECT_DOUBLE_EQ(picture->GetSizeY(), 80);

    // A crop of an uncropped picture is cleared again by undo.
    picture->clearSrcRect();
    c->undoManager()->removeAllActions();
    c->setSourceRect(QRectF(5, 5, 10, 10), false, picture);
    lumora::test::drainEvents();
    c->undoManager()->undo();
    // Undo has to restore the absence of a crop, which differs from a crop with an empty
    // rectangle.
    EXPECT_FALSE(picture->hasSrcRect());
}

// Changes the panel, divider, rulers and page preview in one window and opens a second one, which
// can learn of them only from what was stored.
TEST_F(WindowTest, PanelsAndRulersSurviveARelaunch)
{
    CCMainWindowController *c = openWindow();
    // The source panel's toolbar item collapses it, stores the state and re-labels itself.
    QAction *collapse = c->toolbarAction(QStringLiteral("Collapse Clipart Item Identifier"));
    ASSERT_TRUE(collapse);
    EXPECT_EQ(collapse->text(), QStringLiteral("Hide Panel"));
    // The item is a toggle. It is triggered three times in this test: closed here, open again for
    // the divider move, and closed at the end for the next window to find.
    collapse->trigger();
    EXPECT_FALSE(c->isClipartPanelExpanded());
    EXPECT_EQ(collapse->text(), QStringLiteral("Show Panel"));
    EXPECT_EQ(QSettings().value(QStringLiteral("FTShowClipartPanel")).toBool(), false);
    collapse->trigger();
    // Measured while the panel is open; this is the base for the 40 added by the divider.
    const int width = c->sourcePanel()->width();
    c->moveSourcePanelDivider(40);
    EXPECT_EQ(c->sourcePanel()->width(), width + 40);
    collapse->trigger();
    // This call flips the rulers: they were showing, so it hides them along with the units box in
    // their corner.
    c->showRuler();
    EXPECT_FALSE(c->scrollView()->horizontalRuler()->isVisible());
    EXPECT_FALSE(c->scrollView()->unitsView()->isVisible());
    c->setPagesPreviewPanelVisible(false);

    // The next window reads them back.
    CCMainWindowController *next = openWindow();
    EXPECT_FALSE(next->isClipartPanelExpanded());
    EXPECT_EQ(next->toolbarAction(QStringLiteral("Collapse Clipart Item Identifier"))->text(), QStringLiteral("Show Panel"));
    EXPECT_FALSE(next->rulersVisible());
    EXPECT_FALSE(next->isPagesPreviewPanelVisible());
    // On a collapsed panel the same call opens it, and the width has to be the one from the moved
    // divider although the panel was closed when it was last stored.
    next->collapseClipartPanel();
    EXPECT_EQ(next->sourcePanel()->width(), width + 40);
    EXPECT_NEAR(QSettings().value(QStringLiteral("FTMainSplitterPosition")).toDouble(), width + 40, 0.5);
}

// The divider departs from a plain splitter handle in two ways: a double click leaves the panes
// alone, and a drag with Alt widens the window instead of taking space from the other pane.
TEST_F(WindowTest, DividerIgnoresDoubleClicksAndAltDragResizesTheWindow)
{
    CCMainWindowController *c = openWindow();
    QSplitterHandle *handle = c->splitView()->handle(1);
    const QList<int> sizes = c->splitView()->sizes();
    QTest::mouseDClick(handle, Qt::LeftButton, {}, QPoint(2, 50));
    EXPECT_EQ(c->splitView()->sizes(), sizes);

    const int windowWidth = c->window()->width();
    QTest::mousePress(handle, Qt::LeftButton, Qt::AltModifier, QPoint(2, 50));
    // From x 2 to x 42 in the handle's own coordinates makes 40. The global position is worked out
    // now, before the handle moves with the pane.
    QMouseEvent drag(QEvent::MouseMove, QPointF(42, 50), handle->mapToGlobal(QPointF(42, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(handle, &drag);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::AltModifier, QPoint(42, 50));
    EXPECT_EQ(c->window()->width(), windowWidth + 40);
    // Window and first pane both grow by 40, so the space to the right of the divider keeps its
    // width.
    EXPECT_EQ(c->splitView()->sizes().value(0), sizes.value(0) + 40);
}

// Covers two controls that mirror the view's state: the foreground and background tabs, and the
// matrix of tools.
TEST_F(WindowTest, LayerSwitchAndToolMatrix)
{
    CCMainWindowController *c = openWindow();
    BackgoundForegroundButton *layer = c->scrollView()->layerSwitch();
    // Points are taken from the width: a quarter lies in the foreground tab, three quarters in the
    // background tab, and 3 short of the width is on the edge.
    const int w = layer->width();
    // A press on the shown tab or at the edges does nothing; the other tab switches.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(w / 4, 5));
    EXPECT_FALSE(c->editBackgroundMode());
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(w - 3, 5));
    EXPECT_FALSE(c->editBackgroundMode());
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(3 * w / 4, 5));
    EXPECT_TRUE(c->editBackgroundMode());
    EXPECT_TRUE(c->ftView()->backgroundMode);
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(w / 4, 5));
    EXPECT_FALSE(c->editBackgroundMode());

    // Tools: a click chooses, a double click binds; validation follows the engine.
    CCModeCell *circle = c->toolMatrix()->cellAt(5);
    QTest::mouseDClick(circle, Qt::LeftButton);
    QTest::mouseRelease(circle, Qt::LeftButton);
    // The double click has to do both things, choose the circle tool and leave its cell bound.
    EXPECT_EQ(c->ftView()->currentTool, kToolCircle);
    EXPECT_TRUE(circle->bindToolMode());
    // The tool is changed behind the matrix's back. Validation must then select the first cell and
    // drop the binding from the circle cell.
    c->ftView()->currentTool = kToolSelect;
    c->ftView()->bindTool = false;
    c->validateToolbarItems();
    EXPECT_EQ(c->toolMatrix()->selectedCell(), c->toolMatrix()->cellAt(0));
    EXPECT_FALSE(circle->bindToolMode());
}

// Setting the identifiers replaces the whole set, so items that are not listed disappear, and a
// window opened later starts with the same reduced set.
TEST_F(WindowTest, ACustomizedToolbarIsKept)
{
    CCMainWindowController *c = openWindow();
    c->setToolbarItemIdentifiers({QStringLiteral("ZoomMode Item Identifier"), QStringLiteral("Collapse Clipart Item Identifier")});
    EXPECT_FALSE(c->toolbarAction(QStringLiteral("RadioMode Item Identifier")));
    CCMainWindowController *next = openWindow();
    EXPECT_TRUE(next->toolbarAction(QStringLiteral("ZoomMode Item Identifier")));
    EXPECT_FALSE(next->toolbarAction(QStringLiteral("MediaMode Item Identifier")));
}

// Follows the shared holder of the main window's controller through opening, activation, a late
// resign and a modal sheet.
TEST_F(WindowTest, TwoWindowsAndASheet)
{
    CCMainWindowController *first = openWindow();
    CCMainWindowController *second = openWindow();
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    ASSERT_TRUE(holder);
    // The window opened last is the main one, and the holder and the key path through the
    // documents object must agree on it.
    EXPECT_EQ(holder->content(), second);
    EXPECT_EQ(kv::toObject(documents->valueForKeyPath(QStringLiteral("mainWCController.content"))), second);
    QApplication::setActiveWindow(first->window());
    lumora::test::drainEvents();
    EXPECT_EQ(holder->content(), first);
    // Resigning main while another window is main leaves the other in place.
    second->windowDidResignMain();
    EXPECT_EQ(holder->content(), first);

    // While a sheet is up its window stays the front one (the inspector shows its element) and
    // the window's commands are disabled.
    QAction *zoomIn = nullptr;
    // The menu item is looked up by its text, one level below the menu bar.
    for (QAction *menu : first->window()->menuBar()->actions())
        for (QAction *item : menu->menu()->actions())
            if (item->text() == QLatin1String("Zoom In"))
                zoomIn = item;
    ASSERT_TRUE(zoomIn);
    EXPECT_TRUE(zoomIn->isEnabled());
    bool checked = false;
    QDialog sheet;
    // runSheet blocks until the sheet closes, so the checks are queued beforehand and run from the
    // sheet's own event loop. The locals captured by reference are still alive then.
    QTimer::singleShot(0, &sheet, [&] {
        checked = true;
        EXPECT_EQ(holder->content(), first);
        EXPECT_FALSE(kv::isMarker(documents->valueForKeyPath(QStringLiteral("mainWCController.selection.fitSizeMode")),
                                  KeyValueMarker::NoSelection));
        EXPECT_FALSE(zoomIn->isEnabled());
        sheet.accept();
    });
    first->runSheet(&sheet);
    // Without this flag the test would pass even if the queued checks had never run.
    EXPECT_TRUE(checked);
    EXPECT_EQ(holder->content(), first);
    EXPECT_TRUE(zoomIn->isEnabled());
}

// The mode belongs to the program and not to one window, so the chord given to either window must
// change the titles of both.
TEST_F(WindowTest, TheTemplateMakerChordRetitlesEveryWindow)
{
    CCMainWindowController *first = openWindow();
    CCMainWindowController *second = openWindow();
    // Starts from a known state, because the chord flips the mode: the first one turns it on, the
    // second turns it off again.
    CCEnvironment::setSaveAsTemplate(false);
    first->updateWindowTitle();
    const Qt::KeyboardModifiers chord = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // The chord is answered when the key is released, so no press is sent.
    QTest::keyRelease(second->window(), Qt::Key_A, chord);
    EXPECT_TRUE(first->window()->windowTitle().startsWith(QStringLiteral("[Template Maker Mode] ")));
    EXPECT_TRUE(second->window()->windowTitle().startsWith(QStringLiteral("[Template Maker Mode] ")));
    QTest::keyRelease(first->window(), Qt::Key_A, chord);
    EXPECT_FALSE(first->window()->windowTitle().startsWith(QStringLiteral("[")));
    EXPECT_FALSE(second->window()->windowTitle().startsWith(QStringLiteral("[")));
    EXPECT_FALSE(CCEnvironment::saveAsTemplate());
}

// Zooming moves the page inside the content area, and the rulers' zero must move with it. The web
// strip takes height from the same area and gives it back.
TEST_F(WindowTest, RulersCountFromThePageAndTheWebStripTakesItsHeight)
{
    CCMainWindowController *c = openWindow();
    c->setZoomByValue(150);
    CCDocScrollView *scroll = c->scrollView();
    // The page corner is first found within the canvas, then shifted by the canvas's position in
    // its parent, which is the space the ruler origin is compared in.
    const QPointF zero = c->docView()->widgetPointFromPage(QPointF(0, 0)) + QPointF(c->docView()->pos());
    EXPECT_NEAR(scroll->horizontalRuler()->origin(), zero.x(), 0.5);
    EXPECT_NEAR(scroll->verticalRuler()->origin(), zero.y(), 0.5);

    const int height = scroll->viewport()->height();
    c->showInternet();
    // The strip shortens the viewport by exactly its own height instead of lying over the page.
    EXPECT_EQ(scroll->viewport()->height(), height - CCInternetView::kHeight);
    EXPECT_TRUE(scroll->internetView()->isVisible());
    c->hideInternet();
    EXPECT_EQ(scroll->viewport()->height(), height);
}

// Changing sides always lands on the foreground here, even when the background was being edited on
// the side just left.
TEST_F(WindowTest, SidesAreEnteredOnTheirForeground)
{
    CCMainWindowController *c = openWindow();
    CFTCoreDoc *element = c->ftDocument();
    // A negative result means that no page was added, and the rest of the test needs the second
    // side.
    ASSERT_GE(element->addPage(1, 0, -1), 0);
    // The page was added directly to the document, so the pop-up is refreshed by hand.
    c->scrollView()->updateSideAndLayer();
    QComboBox *side = c->scrollView()->sidePopUp();
    EXPECT_FALSE(side->isHidden()) << "an element with two sides offers the front/back pop-up";
    // Its list opens in the pop-up's own small font.
    side->showPopup();
    EXPECT_EQ(side->font().pixelSize(), 10);
    EXPECT_EQ(side->view()->font().pixelSize(), 10);
    EXPECT_EQ(side->view()->window()->font().pixelSize(), 10);
    side->hidePopup();
    c->setEditBackgroundMode(true);
    // Emits the signal a user's choice would send; the window reacts to the signal, not to the
    // pop-up's current row.
    side->activated(1);
    EXPECT_EQ(c->currentSide(), 1);
    EXPECT_FALSE(c->editBackgroundMode());
    EXPECT_FALSE(c->scrollView()->layerSwitch()->isChecked());
    // A side out of range is ignored.
    c->setCurrentSide(5);
    // With two sides the valid numbers are 0 and 1, so 5 leaves the current side at 1 rather than
    // being clamped or wrapped.
    EXPECT_EQ(c->currentSide(), 1);
}

namespace {

// Reads a list in row order. The default role gives the item identifiers, and the display role
// gives the names the user sees.
QStringList listed(const QListWidget *list, int role = Qt::UserRole)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->data(role).toString();
    return items;
}

// Makes the row with this identifier current. If several rows match the last one wins, and if none
// does the current row stays as it was.
void selectListed(QListWidget *list, const QString &identifier)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == identifier)
            list->setCurrentRow(i);
}

} // namespace

// Works the customize dialog by its buttons, checks the stored order and the live toolbar after
// accepting, then opens it again to see that Cancel discards a restored default set.
TEST_F(WindowTest, CustomizeToolbarNamesEveryItemAddsRemovesAndReorders)
{
    CCMainWindowController *c = openWindow();
    const QString zoom = QStringLiteral("ZoomMode Item Identifier"), tools = QStringLiteral("RadioMode Item Identifier"),
                  picture = QStringLiteral("Insert Picture Item Identifier"), space = QStringLiteral("NSToolbarSpaceItem");
    bool ran = false;
    // The dialog is modal and blocks its caller, so the steps are queued first and run once it is
    // the active modal widget.
    QTimer::singleShot(0, c, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto *available = dialog->findChild<QListWidget *>(QStringLiteral("availableItems"));
        auto *chosen = dialog->findChild<QListWidget *>(QStringLiteral("toolbarItems"));
        ASSERT_TRUE(available && chosen);
        // Every item has its own name; what the toolbar holds is not offered again, but for
        // separators and spaces.
        EXPECT_EQ(listed(chosen).mid(0, 7), CCMainWindowController::toolbarDefaultItemIdentifiers().mid(0, 7));
        EXPECT_EQ(listed(available, Qt::DisplayRole),
                  QStringList({"Insert Picture", "Flexible Space", "Space", "Separator"}));
        EXPECT_TRUE(listed(chosen, Qt::DisplayRole).contains(QStringLiteral("Colors")));
        EXPECT_TRUE(listed(chosen, Qt::DisplayRole).contains(QStringLiteral("Fonts")));
        EXPECT_FALSE(listed(chosen, Qt::DisplayRole).contains(QStringLiteral("Item")));

        // Looks a button up by object name and requires it to be enabled. A failed assertion here
        // leaves only this helper, not the steps that call it.
        const auto click = [dialog](const char *name) {
            auto *button = dialog->findChild<QPushButton *>(QLatin1String(name));
            ASSERT_TRUE(button);
            ASSERT_TRUE(button->isEnabled()) << name;
            QTest::mouseClick(button, Qt::LeftButton);
        };
        selectListed(chosen, zoom);
        click("removeItem");
        EXPECT_FALSE(listed(chosen).contains(zoom));
        EXPECT_TRUE(listed(available).contains(zoom));
        // The tools move to the front, the picture item comes in after them.
        selectListed(chosen, tools);
        // Each click moves the item one row up and the current row goes with it, so the loop ends
        // when the tools are in row 0.
        while (chosen->currentRow() > 0)
            click("moveItemUp");
        selectListed(available, picture);
        // An added item goes in after the current row: the tools are in row 0, so the picture
        // lands in row 1.
        click("addItem");
        // A space can be added more than once.
        selectListed(available, space);
        click("addItem");
        EXPECT_TRUE(listed(available).contains(space));
        // The space came in after the picture, in row 2. One step down swaps it with the collapse
        // item and gives tools, picture, collapse, space, which is the order stored below.
        click("moveItemDown");
        EXPECT_EQ(listed(chosen).mid(0, 3), QStringList({tools, picture, QStringLiteral("Collapse Clipart Item Identifier")}));
        // Set as the last step before accepting, so a true value shows that the steps ran to their
        // end.
        ran = true;
        dialog->accept();
    });
    c->runCustomizeToolbarDialog();
    ASSERT_TRUE(ran);
    const QStringList stored = QSettings().value(QStringLiteral("Main Window Toolbar Identifier")).toStringList();
    EXPECT_EQ(stored.mid(0, 4), QStringList({tools, picture, QStringLiteral("Collapse Clipart Item Identifier"), space}));
    EXPECT_FALSE(stored.contains(zoom));
    EXPECT_FALSE(c->toolbarAction(zoom));
    // The toolbar shows them in that order.
    const QList<QAction *> items = c->toolbar()->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0]->objectName(), tools);
    EXPECT_EQ(items[1]->objectName(), picture);
    EXPECT_EQ(items[1]->text(), QStringLiteral("Insert Picture"));
    // The matrices outlive their items: the zoom matrix still zooms.
    c->setZoomByValue(100);
    QTest::mouseClick(c->zoomMatrix()->cellAt(0), Qt::LeftButton);

    // Restore Defaults lists the default set again; Cancel keeps what is there.
    QTimer::singleShot(0, c, [&] {
        // Restoring defaults refills only the dialog's own list. Since the dialog is then
        // rejected, the zoom item must still be missing from the toolbar.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto *box = dialog->findChild<QDialogButtonBox *>();
        QTest::mouseClick(box->button(QDialogButtonBox::RestoreDefaults), Qt::LeftButton);
        EXPECT_TRUE(listed(dialog->findChild<QListWidget *>(QStringLiteral("toolbarItems"))).contains(zoom));
        dialog->reject();
    });
    c->runCustomizeToolbarDialog();
    EXPECT_FALSE(c->toolbarAction(zoom));
}

// The stored frame reads x, y, width, height, then the screen's rectangle, with y measured from
// the bottom of the screen to the bottom of the window. The top edge is therefore screen height
// minus y minus window height.
TEST_F(WindowTest, DocumentWindowsOpenOnScreenCascadeAndKeepTheFrameTheUserGives)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // All the expected frames below are worked out for this screen size, so on any other the test
    // stops here.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
    // Opens through the documents object and lets the events run, so that the window has its final
    // frame when it is compared.
    const auto open = [this] {
        auto *controller = dynamic_cast<CCMainWindowController *>(documents->openUntitledDocument()->windowController());
        lumora::test::drainEvents();
        return controller->window();
    };
    // The wide seed counts y from the bottom: 30 below the top edge, fitted to the screen.
    QSettings().setValue(QStringLiteral("NSWindow Frame Document"), QStringLiteral("57 336 854 636 0 0 1280 1002 "));
    QMainWindow *seeded = open();
    // The top is 1002 - 336 - 636 = 30. The width of 854 exceeds the screen's 800, so it is cut to
    // 800 and x moves from 57 to 0.
    EXPECT_EQ(seeded->frameGeometry(), QRect(0, 30, 800, 636));
    // Closed before the next frame is seeded, as a close can store a frame itself and a window
    // still open would count in the cascade.
    seeded->close();
    lumora::test::drainEvents();

    // A stored frame; each further window one step right and down.
    QSettings().setValue(QStringLiteral("NSWindow Frame Document"), QStringLiteral("20 370 500 400 0 0 800 800 "));
    QMainWindow *first = open();
    QMainWindow *second = open();
    QMainWindow *third = open();
    // The top is 800 - 370 - 400 = 30, and each further window is placed 24 right and 24 down from
    // the one before.
    EXPECT_EQ(first->frameGeometry(), QRect(20, 30, 500, 400));
    EXPECT_EQ(second->frameGeometry(), QRect(44, 54, 500, 400));
    EXPECT_EQ(third->frameGeometry(), QRect(68, 78, 500, 400));
    for (QMainWindow *w : {first, second, third})
        EXPECT_TRUE(screen.contains(w->frameGeometry()));
    // Opening them stored nothing.
    QTest::qWait(400);
    // The wait is long enough for a delayed store to happen, so an unchanged value shows that
    // placing the windows by program is not taken for a user's move.
    EXPECT_EQ(QSettings().value(QStringLiteral("NSWindow Frame Document")).toString(), QStringLiteral("20 370 500 400 0 0 800 800 "));

    // Moved by the user: stored shortly after; resized and closed at once: stored at the close.
    first->move(100, 120);
    QTest::qWait(400);
    // The top of 120 is turned back into a bottom distance: 800 - 120 - 400 = 280.
    EXPECT_EQ(QSettings().value(QStringLiteral("NSWindow Frame Document")).toString(), QStringLiteral("100 280 500 400 0 0 800 800 "));
    // No wait follows the resize, so the close itself has to write the pending frame: y is 800 -
    // 54 - 400 = 346 and the width 500 + 40.
    second->resize(second->width() + 40, second->height());
    second->close();
    EXPECT_EQ(QSettings().value(QStringLiteral("NSWindow Frame Document")).toString(), QStringLiteral("44 346 540 400 0 0 800 800 "));
    // The next window takes the last stored frame's place when it is free.
    QMainWindow *fourth = open();
    // The second window is closed and the others stand at 100, 120 and 68, 78, so the place at 44,
    // 54 is free and no cascade step is added.
    EXPECT_EQ(fourth->frameGeometry(), QRect(44, 54, 540, 400));
}

// The two items open panels shared by the whole program, not parts of this window.
TEST_F(WindowTest, TheToolbarsColorsAndFontsItemsOpenTheirPanels)
{
    CCMainWindowController *c = openWindow();
    QAction *colors = c->toolbarAction(QStringLiteral("Show Colors Item Identifier"));
    QAction *fonts = c->toolbarAction(QStringLiteral("Show Fonts Item Identifier"));
    ASSERT_TRUE(colors && fonts);
    EXPECT_EQ(colors->text(), QStringLiteral("Colors"));
    EXPECT_EQ(fonts->toolTip(), QStringLiteral("Show or hide the Font window"));
    EXPECT_FALSE(colors->icon().isNull());
    colors->trigger();
    EXPECT_TRUE(CCColorPanel::shared()->isVisible());
    fonts->trigger();
    // The font dialog may not exist until the panel is first shown, so it is asserted before use.
    ASSERT_TRUE(CCFontPanel::shared()->dialog());
    EXPECT_TRUE(CCFontPanel::shared()->dialog()->isVisible());
    // The panels outlive the window, so they are hidden again for the tests that follow.
    CCColorPanel::shared()->dialog()->hide();
    CCFontPanel::shared()->dialog()->hide();
}

// A change of the unit must reach the rulers of an open window without any call to the window
// itself.
TEST_F(WindowTest, RulersFollowTheMeasurementUnit)
{
    CCMainWindowController *c = openWindow();
    const int unit = CCEnvironment::measurementUnits();
    CCEnvironment::setMeasurementUnits(kInches);
    EXPECT_EQ(c->scrollView()->horizontalRuler()->unit(), int(kInches));
    EXPECT_EQ(c->scrollView()->verticalRuler()->unit(), int(kInches));
    // The unit holds for the whole program, so the old one is put back; the ruler has to follow
    // that change as well.
    CCEnvironment::setMeasurementUnits(unit);
    EXPECT_EQ(c->scrollView()->horizontalRuler()->unit(), unit);
}

// The format is changed through the canvas, which records the change for undo, unlike the direct
// setter used for the starting value.
TEST_F(WindowTest, DataFormatChangesAreUndoable)
{
    CCMainWindowController *c = openWindow();
    auto *field = new CFTSmartField(nullptr);
    c->ftDocument()->AddObject(field, 0, false, false);
    field->SetDataFormat(CDDString(QStringLiteral("yyyy")));
    // Drops whatever the setup recorded, so one undo leads from the new format back to yyyy and
    // not past it.
    c->undoManager()->removeAllActions();
    c->docView()->setDataFormat(QStringLiteral("dd.MM."), field);
    EXPECT_EQ(field->GetDataFormat().getData(), QStringLiteral("dd.MM."));
    lumora::test::drainEvents();
    c->undoManager()->undo();
    EXPECT_EQ(field->GetDataFormat().getData(), QStringLiteral("yyyy"));
    c->undoManager()->redo();
    EXPECT_EQ(field->GetDataFormat().getData(), QStringLiteral("dd.MM."));
    EXPECT_TRUE(c->docView()->getDefComponent());
}

// The key has a value only while the background is edited; otherwise it answers with the
// not-applicable marker. Writing it changes both the window and the stored setting.
TEST_F(WindowTest, ForegroundObjectsWhileTheBackgroundIsEdited)
{
    CCMainWindowController *c = openWindow();
    EXPECT_TRUE(kv::isMarker(c->valueForKey(QStringLiteral("showForegroundObjects")), KeyValueMarker::NotApplicable));
    c->setEditBackgroundMode(true);
    EXPECT_EQ(c->valueForKey(QStringLiteral("showForegroundObjects")), QVariant(false));
    c->setValueForKey(true, QStringLiteral("showForegroundObjects"));
    EXPECT_TRUE(c->showForegroundObjects());
    EXPECT_TRUE(QSettings().value(QStringLiteral("FTShowForegroundObjects")).toBool());
}

// Reopening panels and running the handlers is done once per program start, by the first window.
// The test resets that state to play two starts in one process.
TEST_F(WindowTest, TheFirstWindowReopensThePanelsAndRunsItsHandlersOnce)
{
    QSettings().setValue(QStringLiteral("FTColorPanelVisible"), true);
    QSettings().setValue(QStringLiteral("FTFontPanelVisible"), false);
    // Earlier tests of this process opened windows: this one starts as a program just started.
    CCMainWindowController::resetFirstWindowUpdate();
    // Kept by the program for the next first window: the count outlives the test.
    auto ran = std::make_shared<int>(0);
    CCMainWindowController::addFirstWindowUpdateHandler([ran] { ++*ran; });
    EXPECT_FALSE(CCMainWindowController::firstWindowUpdateDone());
    CCMainWindowController *first = openWindow();
    EXPECT_TRUE(CCMainWindowController::firstWindowUpdateDone());
    EXPECT_TRUE(CCColorPanel::shared()->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), first->window()) << "the panel does not take the keyboard";
    // The font panel was stored as closed, so its dialog may not exist at all; a missing one
    // counts as hidden.
    EXPECT_FALSE(CCFontPanel::shared()->dialog() && CCFontPanel::shared()->dialog()->isVisible());
    EXPECT_EQ(*ran, 1);

    // A later window reopens nothing, and a handler that comes too late never runs.
    CCColorPanel::shared()->dialog()->hide();
    // Adds 10 instead of 1, so the count tells which handler ran: 1 means neither ran again, 11
    // would mean that this one did.
    CCMainWindowController::addFirstWindowUpdateHandler([ran] { *ran += 10; });
    openWindow();
    EXPECT_FALSE(CCColorPanel::shared()->isVisible());
    EXPECT_EQ(*ran, 1);

    // The program started anew in the process: its first window does the same work again.
    CCColorPanel::shared()->dialog()->hide();
    CCMainWindowController::resetFirstWindowUpdate();
    openWindow();
    EXPECT_TRUE(CCColorPanel::shared()->isVisible());
    // The first handler was kept and runs again, while the late one was not: 1 + 1 = 2, where
    // keeping both would give 12.
    EXPECT_EQ(*ran, 2);
    CCColorPanel::shared()->dialog()->hide();
}

// The font manager and the open font panel take their font from the first text in the selection,
// skipping shapes, and keep the last one when no text is selected.
TEST_F(WindowTest, TheFontManagerFollowsTheSelectedTexts)
{
    CCMainWindowController *c = openWindow();
    CFTCoreDoc *element = c->ftDocument();
    QFont serif(QStringLiteral("DejaVu Serif"), 20), sans(QStringLiteral("DejaVu Sans"), 11);
    auto *first = new CFTText(20, 20, 120, 40, nullptr, false);
    first->SetString(CDDString(QStringLiteral("One")));
    first->SetFont(serif);
    auto *second = new CFTText(20, 80, 120, 40, nullptr, false);
    second->SetString(CDDString(QStringLiteral("Two")));
    second->SetFont(sans);
    auto *box = new CFTBoxField(20, 140, 30, 30, nullptr);
    for (CFTComponent *x : {static_cast<CFTComponent *>(box), static_cast<CFTComponent *>(first),
                            static_cast<CFTComponent *>(second)})
        element->AddObject(x, 0, false, false);

    // An open font panel follows the selection without taking that as the user's choice.
    CCFontPanel::install();
    // The panel starts with the sans font, so the first case, which expects serif, cannot pass
    // without an update.
    CCFontPanel::shared()->showFont(sans, false);
    int chosen = 0;
    QObject::connect(CCFontPanel::shared(), &CCFontPanel::fontChosen, [&chosen] { ++chosen; });

    struct Case
    {
        const char *name;
        FTComponentList selection;
        QString family;
        bool multiple;
    };
    // The order matters: the last case leaves the serif font in the manager, and the check after
    // the loop relies on it.
    const std::vector<Case> cases{
        {"one text", {first}, serif.family(), false},
        {"a shape first, then a text", {box, second}, sans.family(), false},
        {"two texts: the first, marked multiple", {first, second}, serif.family(), true},
    };
    for (const Case &k : cases) {
        // The selection is assigned directly, so both the controller and the canvas are told of it
        // before the manager and the panel are read.
        c->ftView()->selection = k.selection;
        c->handlerFTSelectionOfObjectsChanged();
        c->docView()->selectionChanged();
        EXPECT_EQ(CCFontManager::shared().selectedFont().family(), k.family) << k.name;
        EXPECT_EQ(CCFontManager::shared().isMultiple(), k.multiple) << k.name;
        EXPECT_EQ(CCFontPanel::shared()->dialog()->currentFont().family(), k.family) << k.name;
    }
    // Three changes of the panel's font made by program must not emit the signal; otherwise merely
    // selecting a text would count as choosing a font for it.
    EXPECT_EQ(chosen, 0);

    // A selection without text leaves the manager as it was.
    c->ftView()->selection = {box};
    c->handlerFTSelectionOfObjectsChanged();
    c->docView()->selectionChanged();
    // The box has no font to offer, so the serif font from the last case remains.
    EXPECT_EQ(CCFontManager::shared().selectedFont().family(), serif.family());
    CCFontPanel::shared()->dialog()->hide();
}
