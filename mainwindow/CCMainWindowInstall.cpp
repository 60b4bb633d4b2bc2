#include "mainwindow/CCMainWindowInstall.h"

#include "mainwindow/CCCanvasRendering.h"
#include "mainwindow/CDDCircleTextEditor.h"
#include "mainwindow/CCCircularCommands.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCDataFileCommands.h"
#include "mainwindow/CCDataHolderCommands.h"
#include "mainwindow/CCImageEditing.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "mainwindow/CCPageCommands.h"
#include "mainwindow/CCSpellingWalk.h"
#include "mainwindow/CCTextCommands.h"

void CCMainWindowInstall::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    CCMainWindowController::installWindowControllerMaker();
    CCCanvasRendering::install();
    CDDCircleTextEditor::installEditorHook();
    CCSpellingWalk::install();
    // The command modules, in the order they answer keys.
    CCObjectCommands::attachToWindows();
    CCCircularCommands::attachToWindows();
    CCContentMakers::attachToWindows();
    CCImageEditing::attachToWindows();
    CCPageCommands::attachToWindows();
    CCDataFileCommands::attachToWindows();
    // Modules with no keys of their own, which the menu bar and the import reach directly.
    CCDataHolderCommands::attachToWindows();
    CCTextCommands::attachToWindows();
    CCSpellingWalk::attachToWindows();
}
