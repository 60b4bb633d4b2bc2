#include "shell/CCEditCommands.h"

#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "platform/KeyValueObjectController.h"
#include "shell/CCMainMenuBar.h"
#include "widgets/CCMenuItems.h"

#include <QAction>

namespace {

CCObjectCommands *frontCommands()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    auto *controller = holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
    return CCObjectCommands::of(controller);
}

void registerCommand(const QString &selector, const QString &name)
{
    CCMainMenuBar::setCommand(selector, {[name](QAction *) {
                                             if (CCObjectCommands *commands = frontCommands())
                                                 commands->run(name);
                                         },
                                         [name](QAction *item) {
                                             CCObjectCommands *commands = frontCommands();
                                             if (!commands || !commands->isEnabled(name))
                                                 return false;
                                             // The layer item names the layer the objects go to.
                                             if (name == QLatin1String("sendToOtherLayer"))
                                                 item->setText(commands->action(name)->text());
                                             return true;
                                         },
                                         [] { return frontCommands() != nullptr; }});
}

} // namespace

void CCEditCommands::registerWithMenuBar()
{
    for (const QString &name : CCObjectCommands::commandNames())
        if (name != QLatin1String("bold") && name != QLatin1String("italic"))
            registerCommand(name + QLatin1Char(':'), name);
    // Insert > Date & Time… names the editor's command without a colon.
    registerCommand(QStringLiteral("openSmartFieldEditorForDateTime"), QStringLiteral("startSmartFieldEditorForDateTime"));
    // Bold and Italic are one command told apart by the item's tag.
    CCMainMenuBar::setCommand(QStringLiteral("addFontTrait:"),
                              {[](QAction *item) {
                                   if (CCObjectCommands *commands = frontCommands()) {
                                       const int tag = menuItemTag(item);
                                       if (tag == 1 || tag == 2)
                                           commands->run(tag == 2 ? QStringLiteral("bold") : QStringLiteral("italic"));
                                   }
                               },
                               [](QAction *) {
                                   CCObjectCommands *commands = frontCommands();
                                   return commands && commands->isEnabled(QStringLiteral("bold"));
                               },
                               [] { return frontCommands() != nullptr; }});
    for (const QString &key : CCObjectCommands::commandKeys())
        CCMainMenuBar::addAnsweredKey(key);
}
