// The inspector in front of a document window assembled without a command module: the controls
// that need the module are greyed or do nothing; in front of the program's window they act.

#include "SheetTestSupport.h"

#include "document/CADocument.h"
#include "document/ui/CCFontPanel.h"
#include "inspector/DesignSheetView.h"
#include "inspector/TextSheetView.h"
#include "mainwindow/CCObjectCommands.h"
#include "mainwindow/CCWindowCommandsRegistry.h"
#include "model/CFTADocument.h"
#include "model/CFTTextExt.h"

#include <QFontDialog>
#include <QMenu>
#include <QPushButton>

using namespace sheettest;

namespace {

// Opens a window that lacks one command module and compares how the inspector behaves in front of
// it and in front of a complete window. The tests look a control up once and keep the pointer
// while the front window changes, so the same button has to follow whichever window is in front.
// Queued events are drained after every switch or click before a result is read.
class SheetWithoutModules : public SheetTest
{
protected:
    // A new window in front, attaching every module of the program but `type`'s.
    CCMainWindowController *openWindowWithout(const QMetaObject *type)
    {
        // The registry is shared by all windows, so its full set is saved before the detach and
        // put back once the new window is open. Without that, windows opened later would lack the
        // module too.
        const CCWindowCommandsRegistry::Classes program = CCWindowCommandsRegistry::registered();
        CCMainWindowController::detachCommands(type);
        CCMainWindowController *window = openWindow();
        CCWindowCommandsRegistry::setRegistered(program);
        lumora::test::drainEvents();
        return window;
    }
    void bringToFront(CCMainWindowController *window)
    {
        QApplication::setActiveWindow(window->window());
        lumora::test::drainEvents();
    }
    // A text box on the window's page, selected alone.
    void selectText(CCMainWindowController *window)
    {
        auto *box = new CFTTextExt(20, 20, 120, 40);
        window->ftDocument()->AddObject(box, 0, false, false);
        window->ftView()->selectOnly(box);
        window->handlerFTSelectionOfObjectsChanged();
        lumora::test::drainEvents();
    }
    bool fontPanelShown()
    {
        // A panel that was never created gives null, which counts as not shown.
        QFontDialog *panel = CCFontPanel::shared()->dialog();
        return panel && panel->isVisible();
    }
};

} // namespace

TEST_F(SheetWithoutModules, TheDesignElementControlsNeedThePageCommands)
{
    CCMainWindowController *bare = openWindowWithout(&CCPageCommands::staticMetaObject);
    auto *sheet = show<CCDesignElementSheetView>("document", "documentView");
    ASSERT_TRUE(sheet);
    auto *change = control<QPushButton>("_docDesignElemPopup");
    auto *layout = control<QPushButton>("_docChangeLoyoutButton");
    EXPECT_FALSE(change->isEnabled());
    EXPECT_FALSE(layout->isEnabled());
    // An item of the pull-down chosen anyway changes nothing.
    const int kind = bare->document()->currentElement()->getDocumentType();
    // Looks for an entry that is no submenu and carries a positive kind other than the current
    // one; choosing the current kind would prove nothing.
    for (QAction *item : sheet->designElementMenu()->actions())
        if (!item->menu() && item->data().isValid() && item->data().toInt() > 0 && item->data().toInt() != kind) {
            item->trigger();
            break;
        }
    lumora::test::drainEvents();
    EXPECT_EQ(bare->document()->currentElement()->getDocumentType(), kind);
    // No undo step may be left behind either, even one that ends in the same kind.
    EXPECT_FALSE(bare->undoManager()->canUndo());

    bringToFront(c);
    EXPECT_TRUE(change->isEnabled());
    EXPECT_TRUE(layout->isEnabled());
}

TEST_F(SheetWithoutModules, TheFontsButtonShowsThePanelThroughTheWindowsObjectCommands)
{
    // The panel is shared and may still be open from earlier, in which case the first click would
    // hide it.
    if (QFontDialog *panel = CCFontPanel::shared()->dialog())
        panel->hide();
    selectText(c);
    show<CCTextSheetView>("text", "textView");
    auto *fonts = control<QPushButton>("_textFontsButton");
    ASSERT_TRUE(fonts && fonts->isEnabled());
    fonts->click();
    lumora::test::drainEvents();
    EXPECT_TRUE(fontPanelShown());
    fonts->click();
    lumora::test::drainEvents();
    EXPECT_FALSE(fontPanelShown()) << "a second click hides the panel";

    CCMainWindowController *bare = openWindowWithout(&CCObjectCommands::staticMetaObject);
    selectText(bare);
    // The second click above left the panel hidden, so finding it hidden here shows that this
    // click did nothing.
    fonts->click();
    lumora::test::drainEvents();
    EXPECT_FALSE(fontPanelShown());
}
