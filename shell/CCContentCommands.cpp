#include "shell/CCContentCommands.h"

#include "mainwindow/CCCircularCommands.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCSpellingWalk.h"
#include "mainwindow/CCTextCommands.h"
#include "platform/KeyValueObjectController.h"
#include "shell/CCMainMenuBar.h"
#include "widgets/CCMenuItems.h"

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

// A command on the text edited in the front window (the item's tag tells which variant).
void textCommand(const char *selector, std::function<void(CCTextCommands *, int)> run,
                 std::function<bool(CCTextCommands *, int)> enabled)
{
    CCMainMenuBar::setCommand(QString::fromLatin1(selector), {[run](QAction *item) {
                                                                  if (CCTextCommands *t = CCTextCommands::of(front()))
                                                                      run(t, menuItemTag(item));
                                                              },
                                                              [enabled](QAction *item) {
                                                                  CCTextCommands *t = CCTextCommands::of(front());
                                                                  return t && enabled(t, menuItemTag(item));
                                                              },
                                                              [] { return front() != nullptr; }});
}

} // namespace

void CCContentCommands::registerWithMenuBar()
{
    windowCommand("insertImage:", [](CCMainWindowController *c) {
        if (CCContentMakers *makers = CCContentMakers::of(c))
            makers->insertImageFromFile();
    });
    windowCommand("insertCircleText:", [](CCMainWindowController *c) {
        if (CCCircularCommands *circular = CCCircularCommands::of(c))
            circular->insertCircleText();
    });
    windowCommand("checkSpelling:", [](CCMainWindowController *c) {
        if (CCSpellingWalk *walk = CCSpellingWalk::of(c))
            walk->checkSpelling();
    });
    windowCommand("showGuessPanel:", [](CCMainWindowController *c) {
        if (CCSpellingWalk *walk = CCSpellingWalk::of(c))
            walk->showGuessPanel();
    });
    // Edit > Find and Format > Text act on the text being edited in place.
    textCommand("performFindPanelAction:", [](CCTextCommands *t, int tag) { t->performFind(tag); },
                [](CCTextCommands *t, int tag) { return t->canPerformFind(tag); });
    textCommand("centerSelectionInVisibleArea:", [](CCTextCommands *t, int) { t->centerSelectionInVisibleArea(); },
                [](CCTextCommands *t, int) { return t->canCenterSelection(); });
    const struct
    {
        const char *selector;
        int mode;
    } ligatures[] = {{"useStandardLigatures:", 0}, {"turnOffLigatures:", 1}, {"useAllLigatures:", 2}};
    for (const auto &ligature : ligatures) {
        const int mode = ligature.mode;
        textCommand(ligature.selector, [mode](CCTextCommands *t, int) { t->setLigatures(mode); },
                    [](CCTextCommands *t, int) { return t->canChangeLigatures(); });
    }
    textCommand("toggleBaseWritingDirection:", [](CCTextCommands *t, int) { t->toggleBaseWritingDirection(); },
                [](CCTextCommands *t, int) { return t->canToggleWritingDirection(); });
    CCMainMenuBar::setCommand(QStringLiteral("toggleContinuousSpellChecking:"),
                              {[](QAction *) {
                                   if (CCTextCommands *t = CCTextCommands::of(front()))
                                       t->toggleContinuousSpellChecking();
                               },
                               [](QAction *item) {
                                   item->setCheckable(true);
                                   item->setChecked(CCTextCommands::isContinuousSpellCheckingOn());
                                   return front() != nullptr;
                               },
                               [] { return front() != nullptr; }});
    // Keys of the selection's texts and pictures (Format > Text, Format > Image).
    for (const char *key : {"textAlignment", "textHyphenation", "imageReplaceable", "imageOriginalSize"})
        CCMainMenuBar::addAnsweredKey(QString::fromLatin1(key));
    // View > Hide Toolbar.
    CCMainMenuBar::addAnsweredKey(QStringLiteral("window.toolbar.visible"));
    CCMainMenuBar::addAnsweredKey(QStringLiteral("openImageGenerator"));
    for (const QString &key : CCCircularCommands::circularKeys())
        CCMainMenuBar::addAnsweredKey(key);
}
