#pragma once

#include <QStringList>

class CCDocumentController;
class CCScripting;
class QMenu;

// What the application does as it finishes launching, in order: takes over an older
// installation's settings and support files, builds the menu bar and registers the commands
// its items run, and offers the scripting commands on the session bus.
namespace CCApplicationShell {

void applicationWillFinishLaunching(CCDocumentController *documents);

// Registers, once, the menu bar's commands that the shell, the shared document controller and
// the front document window answer. The shared menu bar does it when it is made.
void registerCommands();

// The recently opened or saved documents that still exist, newest first (at most ten), and
// the noting of one.
QStringList recentDocuments();
void noteRecentDocument(const QString &path);
// Fills the "Open Recent" menu (each time it opens).
void fillRecentMenu(QMenu *menu);

// The scripting service started at launch; null when the session bus refused it.
CCScripting *scripting();

} // namespace CCApplicationShell
