#include "shell/CCWindowActions.h"

#include "mainwindow/CCMainWindowController.h"
#include "platform/KeyValueObjectController.h"
#include "shell/CCMainMenuBar.h"
#include "widgets/CCMenuItems.h"

#include <QAction>

CCMainWindowController *CCWindowActions::frontController()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    return holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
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
