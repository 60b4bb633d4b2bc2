#pragma once

#include <functional>

class CCDocument;
class QAction;
class QWidget;

// The "Export…" command of a document window. The export itself (save panel, renderers, PDF
// operation) comes later in the build order than the windows that list the command, so it
// installs its maker here when the program starts; a program without it offers no command.
namespace CCExportCommand {

using Maker = std::function<QAction *(CCDocument *document, QWidget *window)>;

void setMaker(Maker maker);
// The command for a document's window, owned by the window; null when no export is installed.
QAction *make(CCDocument *document, QWidget *window);

} // namespace CCExportCommand
