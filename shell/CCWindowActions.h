#pragma once

#include <QString>

#include <functional>

class CCMainWindowController;
class QAction;

// Menu items answered by the front document window's actions: the item sends its selector
// (or a named action) to the window controller (`CCMainWindowController::performAction`) with
// its tag, and the module attached to the window that answers the action runs it.
namespace CCWindowActions {
// The controller of the front document window; null without one, and while a window-modal
// sheet or dialog of it is up (its commands wait for the sheet).
CCMainWindowController *frontController();
// Registers `selector` with the menu bar as the front window's action `action` (the selector
// itself when empty). The item is available while the front window answers the action, greyed
// while the action may not run now with the item's tag, and takes the title the window gives
// the action, where it gives one; `showState`, when given, sets the item's check mark first.
void registerAction(const QString &selector, const QString &action = QString(),
                    std::function<void(QAction *item)> showState = {});
} // namespace CCWindowActions
