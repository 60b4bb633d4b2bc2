#pragma once

#include <functional>

class CCDocument;
class QWidget;

// The export of a document window ("Export…": the save panel with the export formats). The
// export itself (save panel, renderers, PDF operation) comes later in the build order than the
// windows and the menu bar that offer it, so it installs itself here when the program starts;
// a program without it exports nothing and the menu falls back to saving a copy.
namespace CCExportCommand {

using Runner = std::function<void(CCDocument *document, QWidget *window)>;

void setRunner(Runner runner);
bool isInstalled();
// Runs the export of `document` over `window`; false when no export is installed.
bool run(CCDocument *document, QWidget *window);

} // namespace CCExportCommand
