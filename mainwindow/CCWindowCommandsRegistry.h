#pragma once

#include "mainwindow/CCMainWindowController.h"

#include <QList>
#include <QPair>

// The command classes registered with `CCMainWindowController::attachCommands`, with their
// factories, in the order windows attach them. Setting the list replaces them all: a window
// made with fewer modules, and the program's own set put back afterwards.
namespace CCWindowCommandsRegistry {
using Classes = QList<QPair<const QMetaObject *, CCMainWindowController::CommandsFactory>>;
Classes registered();
void setRegistered(const Classes &classes);
} // namespace CCWindowCommandsRegistry
