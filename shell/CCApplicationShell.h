#pragma once

#include <QStringList>

#include <functional>

class CCDocumentController;
class CCScripting;
class QMenu;
class QObject;

// What the application does as it finishes launching, in order: fills the design-element
// menus, makes the preferences window, notes opened documents as recent, and offers the
// scripting commands on the session bus. (The start-up has taken over an older installation's
// folders and registered the menu bar's commands before.)
namespace CCApplicationShell {

void applicationWillFinishLaunching(CCDocumentController *documents);

// Fills the Design Element menu's Add and Change submenus and sends their choices to the front
// document window (done at launch; the document controller lives as long as `owner`).
void installDesignElementMenus(QObject *owner);

// Registers, once, the menu bar's commands that the shell, the shared document controller and
// the front document window answer. The program's start-up calls it.
void registerCommands();
// Gives the document windows the long-work runner (registerCommands does it).
void installLongWorkRunner();

// The recently opened or saved documents that still exist, newest first (at most ten), and
// the noting of one.
QStringList recentDocuments();
void noteRecentDocument(const QString &path);
// Fills the "Open Recent" menu (each time it opens).
void fillRecentMenu(QMenu *menu);

// What the application keeps as it quits: whether the colour and font panels are open (the
// first window of the next launch reopens them), then each handler's own state (the inspector's
// visibility and sheet). Runs before the windows close; a quit that a document refuses can run
// it again.
void applicationWillTerminate();
void addWillTerminateHandler(std::function<void()> handler);
// Whether Quit is closing the windows (windows that otherwise refuse to close, close then).
bool isQuitting();

// The scripting service started at launch; null when the session bus refused it.
CCScripting *scripting();

} // namespace CCApplicationShell
