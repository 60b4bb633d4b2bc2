#pragma once

#include <functional>

class CCDocument;
class QString;
class QWidget;

// Printing a document window ("Print…") and calibrating the printer ("Calibrate Printer…").
// The printing layer comes later in the build order than the windows and the menu bar that
// offer them, so it installs the two runners when the program starts; without them the items
// stay hidden.
namespace CCPrintCommand {

using Runner = std::function<void(CCDocument *document, QWidget *window)>;

void setPrintRunner(Runner runner);
void setCalibrateRunner(Runner runner);
bool isPrintInstalled();
bool isCalibrateInstalled();
// False when nothing is installed (or no document).
bool print(CCDocument *document, QWidget *window);
bool calibrate(CCDocument *document, QWidget *window);

// The scripted print on a disc publisher's tray: the document's current design on the tray
// paper, with the system's print panel first when `showPanels`. False with `error` when it
// could not print (or nothing is installed).
using TrayRunner = std::function<bool(CCDocument *document, bool showPanels, QString *error)>;
void setTrayPrintRunner(TrayRunner runner);
bool printOnDiscTray(CCDocument *document, bool showPanels, QString *error = nullptr);

} // namespace CCPrintCommand
