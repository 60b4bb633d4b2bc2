#pragma once

class CCMainWindowController;
class QMainWindow;
class QMenuBar;

// The menu bar of a document window: File (New, Open, Close, Save, Save As), Edit (Undo,
// Redo) and View (zoom, fit modes, rulers, layout elements, panels). Every item acts on the
// front document window's controller and is disabled while there is none (a sheet is up).
namespace CCMainMenu {

void install(QMainWindow *window, CCMainWindowController *controller);

} // namespace CCMainMenu
