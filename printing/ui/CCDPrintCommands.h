#pragma once

class CADocument;
class QWidget;

// The document window's printing commands, installed into the menu bar's "Print…" and
// "Calibrate Printer…" when the program starts (this library is linked whole).
namespace CCDPrintCommands {

// Installs both commands (done when the program starts).
void install();

// Opens the print dialog on the window for the current design element.
void printDocument(CADocument *document, QWidget *window);
// Opens "Printer Calibration" for the current design element's paper and the default
// printer (not modal).
void calibratePrinter(CADocument *document, QWidget *window);

} // namespace CCDPrintCommands
