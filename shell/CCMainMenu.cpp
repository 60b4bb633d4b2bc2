/*
 * Builds the File, Edit and View menus of a document window and keeps their enabled state and
 * check marks in step with the front controller. Most items act on whatever controller front()
 * finds at the moment of the click, not on the one given to install. The item helper gathers these
 * in a list that validate greys as a whole while there is no front controller; New, Open, Check
 * for Updates and Quit are not in it. validate runs when File or View opens, when the holder or
 * the controller reports a change, and once at the end of install.
 */
#include "shell/CCMainMenu.h"

#include "document/CADocument.h"
#include "document/ui/CCDocumentSaving.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "platform/KeyValueObjectController.h"
#include "platform/UndoManager.h"
#include "shell/CCDocumentController.h"
#include "shell/CCUpdater.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace CCMainMenu {

namespace {

// Null when there is no holder, when it holds nothing, or when its content is of another class.
CCMainWindowController *front()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    return holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
}

} // namespace

void install(QMainWindow *window, CCMainWindowController *controller)
{
    QMenuBar *bar = window->menuBar();
    // The Edit menu's handler outlives this call, so it keeps a QPointer, which turns null when
    // the controller is destroyed.
    QPointer<CCMainWindowController> self(controller);
    // Items bound to the front controller: disabled while there is none.
    QList<QAction *> bound;
    // Captures the list by reference and so can be used inside install alone; validate takes its
    // own copy of the finished list.
    auto item = [&bound](QMenu *menu, const char *title, const QKeySequence &keys, std::function<void(CCMainWindowController *)> run,
                         bool checkable = false) {
        QAction *action = menu->addAction(FTLocalizedString(title, "cc"));
        action->setShortcut(keys);
        action->setCheckable(checkable);
        QObject::connect(action, &QAction::triggered, action, [run] {
            if (CCMainWindowController *c = front())
                run(c);
        });
        bound << action;
        return action;
    };

    QMenu *file = bar->addMenu(FTLocalizedString("File", "cc"));
    file->addAction(FTLocalizedString("New", "cc"), QKeySequence::New, [] {
        if (CCDocumentController *documents = CCDocumentController::sharedDocumentController())
            documents->openUntitledDocument();
    });
    file->addAction(FTLocalizedString("Open…", "cc"), QKeySequence::Open, [] {
        if (CCDocumentController *documents = CCDocumentController::sharedDocumentController())
            documents->openDocument();
    });
    file->addSeparator();
    item(file, "Close", QKeySequence::Close, [](CCMainWindowController *c) { c->close(); });
    // The saving object is looked for among the document's children. Without a document or such a
    // child, Save and Save As write nothing and just refresh the title.
    auto saving = [](CCMainWindowController *c) {
        return c->document() ? c->document()->findChild<CCDocumentSaving *>() : nullptr;
    };
    item(file, "Save", QKeySequence::Save, [saving](CCMainWindowController *c) {
        if (CCDocumentSaving *s = saving(c))
            s->save();
        c->updateWindowTitle();
    });
    item(file, "Save As…", QKeySequence::SaveAs, [saving](CCMainWindowController *c) {
        if (CCDocumentSaving *s = saving(c))
            s->saveAs();
        c->updateWindowTitle();
    });

    file->addSeparator();
    file->addAction(FTLocalizedString("Check for Updates…", "cc"), window,
                    [window] { CCUpdater::sharedUpdater()->checkForUpdatesInteractively(window); });
    file->addSeparator();
    // Every window closes, each asking about its unsaved changes; a cancel stops the quit.
    file->addAction(FTLocalizedString("Quit", "cc"), QKeySequence::Quit, [] { QApplication::closeAllWindows(); });

    QMenu *edit = bar->addMenu(FTLocalizedString("Edit", "cc"));
    QAction *undo = item(edit, "Undo", QKeySequence::Undo, [](CCMainWindowController *c) {
        if (c->undoManager())
            c->undoManager()->undo();
    });
    QAction *redo = item(edit, "Redo", QKeySequence::Redo, [](CCMainWindowController *c) {
        if (c->undoManager())
            c->undoManager()->redo();
    });
    QObject::connect(edit, &QMenu::aboutToShow, edit, [undo, redo, self] {
        // The undo manager counts only while this window's own controller is the front one.
        // Otherwise both items are greyed and go back to their plain titles.
        UndoManager *manager = self && front() == self ? self->undoManager() : nullptr;
        undo->setEnabled(manager && manager->canUndo());
        redo->setEnabled(manager && manager->canRedo());
        undo->setText(manager ? manager->undoMenuItemTitle() : FTLocalizedString("Undo", "cc"));
        redo->setText(manager ? manager->redoMenuItemTitle() : FTLocalizedString("Redo", "cc"));
    });

    QMenu *view = bar->addMenu(FTLocalizedString("View", "cc"));
    item(view, "Zoom In", QKeySequence(Qt::CTRL | Qt::Key_Plus), [](CCMainWindowController *c) { c->zoomIn(); });
    item(view, "Zoom Out", QKeySequence(Qt::CTRL | Qt::Key_Minus), [](CCMainWindowController *c) { c->zoomOut(); });
    item(view, "Actual Size", QKeySequence(Qt::CTRL | Qt::Key_0), [](CCMainWindowController *c) { c->setZoom100(); });
    view->addSeparator();
    // The modes are 1 for width, 2 for height and 0 for page, the same numbers validate compares.
    // The second argument tells zoomFit whether that mode was already on. A click also flips the
    // check mark by itself, so the mark has to be set again from fitSizeMode.
    QAction *fitWidth = item(view, "Fit Width", {}, [](CCMainWindowController *c) { c->zoomFit(1, c->fitSizeMode() == 1); }, true);
    QAction *fitHeight = item(view, "Fit Height", {}, [](CCMainWindowController *c) { c->zoomFit(2, c->fitSizeMode() == 2); }, true);
    QAction *fitPage = item(view, "Fit Page", {}, [](CCMainWindowController *c) { c->zoomFit(0, c->fitSizeMode() == 0); }, true);
    view->addSeparator();
    QAction *rulers = item(view, "Show Rulers", {}, [](CCMainWindowController *c) { c->showRuler(); }, true);
    QAction *layout = item(view, "Show Layout Elements", {}, [](CCMainWindowController *c) { c->showLayoutElements(); }, true);
    QAction *panel = item(view, "Show Source Panel", {}, [](CCMainWindowController *c) { c->collapseClipartPanel(); }, true);
    QAction *pages = item(view, "Show Pages Preview", {}, [](CCMainWindowController *c) { c->togglePagesPreviewPanel(); }, true);

    CCObjectCommands::of(controller)->addToMenuBar(bar, edit);

    // Check marks and availability follow the front controller.
    auto validate = [self, bound, fitWidth, fitHeight, fitPage, rulers, layout, panel, pages] {
        CCMainWindowController *c = front();
        for (QAction *action : bound)
            action->setEnabled(c != nullptr);
        // With no controller to read from, the check marks keep their last state; the items are
        // already greyed.
        if (!c)
            return;
        fitWidth->setChecked(c->fitSizeMode() == 1);
        fitHeight->setChecked(c->fitSizeMode() == 2);
        fitPage->setChecked(c->fitSizeMode() == 0);
        rulers->setChecked(c->rulersVisible());
        layout->setChecked(c->isShowLayoutElements());
        panel->setChecked(c->isClipartPanelExpanded());
        pages->setChecked(c->isPagesPreviewPanelVisible());
        // Has to follow the loop above, which enables each bound item. Pages Preview is then
        // greyed again unless the document is a multipage booklet.
        pages->setEnabled(c->document() && c->document()->isMultipageBooklet());
    };
    // Edit is not in this list. validate enables Undo and Redo for any front controller, which
    // would undo what the Edit menu's own handler read from the undo manager.
    for (QMenu *menu : {file, view})
        QObject::connect(menu, &QMenu::aboutToShow, menu, validate);
    // The holder is watched for a change of front controller, the controller for changes of its
    // own. With the window as context, both connections end when the window is destroyed.
    if (KeyValueObjectController *holder = CCMainWindowController::mainWCController())
        QObject::connect(holder, &KeyValueObject::valueChanged, window, validate);
    QObject::connect(controller, &KeyValueObject::valueChanged, window, validate);
    validate();
}

} // namespace CCMainMenu
