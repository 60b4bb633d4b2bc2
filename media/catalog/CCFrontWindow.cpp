/*
 * Asks the main controller's content first and the document list second; content of another type
 * fails its cast and falls through to the front document.
 */
#include "media/catalog/CCFrontWindow.h"

#include "document/CCDocument.h"
#include "mainwindow/CCMainWindowController.h"
#include "platform/KeyValueObjectController.h"

CCMainWindowController *CCFrontWindow()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    if (auto *main = holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr)
        return main;
    return dynamic_cast<CCMainWindowController *>(CCDocumentList::frontWindowController());
}
