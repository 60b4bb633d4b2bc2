#pragma once

#include <functional>

class CCMainWindowController;
class QStackedWidget;

// The hook by which the source panel of each new document window is filled: the window has
// three pages ("import", "design", "clipart") and calls the installer once it is built. The
// catalog panel's owner installs it at start-up; without one the pages stay empty.
namespace CCSourcePanel {

using Installer = std::function<void(CCMainWindowController *controller)>;
void setInstaller(Installer installer);
// Called by the window when it is built.
void fill(CCMainWindowController *controller);
// The window's pages (one per pane).
QStackedWidget *pages(CCMainWindowController *controller);

} // namespace CCSourcePanel
