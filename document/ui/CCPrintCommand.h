#pragma once

#include <functional>

class CCDocument;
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

} // namespace CCPrintCommand
