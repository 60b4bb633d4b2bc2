#pragma once

class CADocument;
class CCDocument;
class CCDPrintViewController;
class QString;
class QWidget;

// The document window's printing commands, installed into the menu bar's "Print…" and
// "Calibrate Printer…" by the program's start-up.
namespace CCDPrintCommands {

// Installs both commands and the calibration of printed sheets (the start-up calls it).
void install();

// Measures the disc in the first Labelflash drive for a DiscT@2 element: the radius (mm) up to
// which it is recorded, or -1 after the alert that says why not.
double measureDiscT2();

// Ends in-place text editing in every window of the document: printing and exporting draw the
// texts as they are when not edited (their capitals, shadows and grown frames).
void endTextEditing(CCDocument *document);

// Opens the print dialog on the window for the current design element (editing ended first).
void printDocument(CADocument *document, QWidget *window);
// What the print dialog's end does: the paper shown becomes the project's preferred paper;
// with code 1 the sheet is printed (the system's print panel first when the dialog asked for
// it). True when a print was sent.
bool finishPrint(CCDPrintViewController *dialog, int code, QWidget *window);
// Code 3 or 4: renders the disc design of each copy at 300 dpi over the disc's label area and
// hands it to the LightScribe or Labelflash drive chosen in the dialog. True when the drive took
// the print; a refusal is shown.
bool printOnDisc(CCDPrintViewController *dialog, int code, QWidget *window);
constexpr int kDiscDpi = 300;
// The scripted print on a disc publisher's tray (no dialog).
bool printOnDiscTray(CADocument *document, bool showPanels, QString *error = nullptr);
// Opens "Printer Calibration" for the current design element's paper and the default
// printer (not modal).
void calibratePrinter(CADocument *document, QWidget *window);

} // namespace CCDPrintCommands
