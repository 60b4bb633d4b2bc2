#include "shell/CCContentCommands.h"

#include "foundation/CAEnvironment.h"
#include "mainwindow/CCCircularCommands.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCWindowActions.h"

#include <QAction>

void CCContentCommands::registerWithMenuBar()
{
    for (const char *selector : {"insertImage:", "insertCircleText:", "checkSpelling:", "showGuessPanel:",
                                 // Edit > Find and Format > Text act on the text being edited in place.
                                 "performFindPanelAction:", "centerSelectionInVisibleArea:", "useStandardLigatures:",
                                 "turnOffLigatures:", "useAllLigatures:", "toggleBaseWritingDirection:"})
        CCWindowActions::registerAction(QString::fromLatin1(selector));
    // Check Spelling as You Type shows the preference it turns on and off.
    CCWindowActions::registerAction(QStringLiteral("toggleContinuousSpellChecking:"), QString(), [](QAction *item) {
        const CAEnvironment *environment = CAEnvironment::sharedEnvironment();
        item->setCheckable(true);
        item->setChecked(environment && environment->checkSpellingAsYouTypeOnDefault());
    });
    // Keys of the selection's texts and pictures (Format > Text, Format > Image).
    for (const char *key : {"textAlignment", "textHyphenation", "imageReplaceable", "imageOriginalSize"})
        CCMainMenuBar::addAnsweredKey(QString::fromLatin1(key));
    // View > Hide Toolbar.
    CCMainMenuBar::addAnsweredKey(QStringLiteral("window.toolbar.visible"));
    CCMainMenuBar::addAnsweredKey(QStringLiteral("openImageGenerator"));
    for (const QString &key : CCCircularCommands::circularKeys())
        CCMainMenuBar::addAnsweredKey(key);
}
