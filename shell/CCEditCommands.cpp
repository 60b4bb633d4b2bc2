#include "shell/CCEditCommands.h"

#include "mainwindow/CCObjectCommands.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCWindowActions.h"

void CCEditCommands::registerWithMenuBar()
{
    // Bold and Italic are one item's command ("addFontTrait:"), told apart by the item's tag.
    for (const QString &name : CCObjectCommands::commandNames())
        if (name != QLatin1String("bold") && name != QLatin1String("italic"))
            CCWindowActions::registerAction(name + QLatin1Char(':'));
    CCWindowActions::registerAction(QStringLiteral("addFontTrait:"));
    // Insert > Date & Time… names the editor's command without a colon.
    CCWindowActions::registerAction(QStringLiteral("openSmartFieldEditorForDateTime"));
    for (const QString &key : CCObjectCommands::commandKeys())
        CCMainMenuBar::addAnsweredKey(key);
}
