#pragma once

#include "formats/CCDPaperFormat.h"

#include <functional>

class QAction;
class QObject;
class QWidget;

// How the main window reaches the paper interface: one action per entry point. Each opens
// its window window-modally over `window`.
namespace CCDPaperInterface {

// What the chooser ended with: its code (3 add, 2 replace, 0 cancel), the paper and the chosen
// label (null when none): on a direct-to-disc paper and on plain paper the design element's own
// shape, else the label picked on the sheet. The label lives as long as the call.
using ChooserDone = std::function<void(int code, const CCDPaperFormatPtr &paper, const CCDLabelFormat *label)>;

// Opens the shared paper chooser over the window (selectable labels). `addElements` chooses
// the OK that adds design elements (end code 3) over the one that replaces a paper (2).
void openPaperChooser(QWidget *window, bool addElements, ChooserDone done = {});

// "Change Paper…": the chooser for the current design element's paper.
QAction *makePaperChooserAction(QWidget *window, QObject *parent, ChooserDone done = {});
// "Custom Papers…": the chooser on its custom tab.
QAction *makeCustomPapersAction(QWidget *window, QObject *parent);
// "Custom Design Elements…": the custom design element dialog.
QAction *makeCustomElementsAction(QWidget *window, QObject *parent);

// Asks CUPS (through the print support) whether a Primera disc publisher is installed; the
// automatic paper choice uses it for the disc tray.
void installPrinterProbe();

} // namespace CCDPaperInterface
