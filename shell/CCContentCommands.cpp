#include "shell/CCContentCommands.h"

#include "mainwindow/CCCircularCommands.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCSpellingWalk.h"
#include "platform/KeyValueObjectController.h"
#include "shell/CCMainMenuBar.h"

#include <QAction>

namespace {

CCMainWindowController *front()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    return holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
}

void windowCommand(const char *selector, std::function<void(CCMainWindowController *)> run)
{
    CCMainMenuBar::setCommand(QString::fromLatin1(selector), {[run](QAction *) {
                                                                  if (CCMainWindowController *c = front())
                                                                      run(c);
                                                              },
                                                              [](QAction *) { return front() != nullptr; },
                                                              [] { return front() != nullptr; }});
}

} // namespace

void CCContentCommands::registerWithMenuBar()
{
    windowCommand("insertImage:", [](CCMainWindowController *c) { CCContentMakers::of(c)->insertImageFromFile(); });
    windowCommand("insertCircleText:", [](CCMainWindowController *c) { CCCircularCommands::of(c)->insertCircleText(); });
    windowCommand("checkSpelling:", [](CCMainWindowController *c) { CCSpellingWalk::of(c)->checkSpelling(); });
    windowCommand("showGuessPanel:", [](CCMainWindowController *c) { CCSpellingWalk::of(c)->showGuessPanel(); });
    CCMainMenuBar::addAnsweredKey(QStringLiteral("openImageGenerator"));
    for (const QString &key : CCCircularCommands::keys())
        CCMainMenuBar::addAnsweredKey(key);
}
