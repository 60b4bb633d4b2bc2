#pragma once

#include "mainwindow/CCMainWindowController.h"

// Shared between the window controller and its toolbar.
namespace CCMainWindowToolbar {

// The inspector's hooks, once its owner installed them (the Info item is offered from then on).
CCMainWindowController::InspectorHooks &inspectorHooks();

} // namespace CCMainWindowToolbar
