#pragma once

// Installs the document windows, once per process (the program's start-up calls it; a second
// call does nothing): the maker of their controllers with the obstacles linked text boxes flow
// around, the canvas's drawing on the thread pool, the circle-text editor, the spelling walk,
// and the command modules every new window attaches, in this order: the editing commands, the
// circular arrangement, the content makers, the image editing, the page commands, the data files, then the data
// holders, the commands on the edited text and the spelling walk.
namespace CCMainWindowInstall {

void install();

} // namespace CCMainWindowInstall
