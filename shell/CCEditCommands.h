#pragma once

// Registers the editing commands of the document windows (clipboard, stacking, layer, text
// styles, panels, smart fields) and their bound keys (aligns, distributes, group, quarter
// turns) with the application's menu bar. Safe to call more than once.
namespace CCEditCommands {
void registerWithMenuBar();
}
