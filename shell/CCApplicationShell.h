#pragma once

class CCDocumentController;
class CCScripting;

// What the application does as it finishes launching, in order: takes over an older
// installation's settings and support files, builds the menu bar and registers the commands
// its items run, and offers the scripting commands on the session bus.
namespace CCApplicationShell {

void applicationWillFinishLaunching(CCDocumentController *documents);

// Registers, once, the menu bar's commands that the shell, the shared document controller and
// the front document window answer. The shared menu bar does it when it is made.
void registerCommands();

// The scripting service started at launch; null when the session bus refused it.
CCScripting *scripting();

} // namespace CCApplicationShell
