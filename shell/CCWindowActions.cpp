#include "shell/CCWindowActions.h"

#include "mainwindow/CCMainWindowController.h"
#include "platform/KeyValueObjectController.h"
#include "shell/CCMainMenuBar.h"
#include "widgets/CCMenuItems.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace {

// Whether a window-modal sheet or dialog hangs from `window`: the window stays the front one,
// but its commands wait until the sheet has ended.
bool hasSheet(QWidget *window)
{
    // Asked for each menu item at each check: where no window of the program is modal (almost
    // always), its widgets are not gone through. Windows, not the modal window Qt keeps: a sheet
    // is announced as it shows, before Qt counts it.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    if (std::none_of(windows.begin(), windows.end(), [](const QWindow *w) { return w->modality() != Qt::NonModal; }))
        return false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || top->windowModality() == Qt::NonModal)
            continue;
        for (QWidget *w = top; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            if (w == window)
                return true;
    }
    return false;
}

} // namespace

CCMainWindowController *CCWindowActions::frontController()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    auto *front = holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
    return front && !hasSheet(front->window()) ? front : nullptr;
}

void CCWindowActions::registerAction(const QString &selector, const QString &action,
                                     std::function<void(QAction *item)> showState)
{
    const QString name = action.isEmpty() ? selector : action;
    CCMainMenuBar::setCommand(selector, {[name](QAction *item) {
                                             if (CCMainWindowController *c = frontController())
                                                 c->performAction(name, menuItemTag(item));
                                         },
                                         [name, showState](QAction *item) {
                                             if (showState && item)
                                                 showState(item);
                                             CCMainWindowController *c = frontController();
                                             if (!c)
                                                 return false;
                                             // A greyed item shows what it would do, too.
                                             const QString title = c->actionTitle(name);
                                             if (item && !title.isEmpty())
                                                 item->setText(title);
                                             return c->validateAction(name, menuItemTag(item));
                                         },
                                         [name] {
                                             CCMainWindowController *c = frontController();
                                             return c && c->answersAction(name);
                                         }});
}
