#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

class CCDPaperFormat;
class CCDPrintInfo;
class CCDPrintingSheet;
class QPrinter;

// Printing a label sheet on a QPrinter (a printer queue or a PDF file): the sheet lays the copies
// out as pages, so the printer prints one copy of each.
namespace CCDPrintRun {

// Full page, no margins, the sheet's exact size, one copy; long-edge duplex for a two-sided
// booklet (`duplex`), else simplex.
void preparePrinter(QPrinter *printer, const CCDPrintingSheet *sheet, bool duplex);
// The sheet's paper again (its exact size, full page, no margins), after the system's print
// panel, which starts on the queue's default paper.
void applySheetPaper(QPrinter *printer, const CCDPrintingSheet *sheet);
// Whether the printer's queue takes paper of `points` (a size its driver lists, either way up,
// or any size); true for a PDF file and for a printer that cannot be asked.
bool takesPaper(const QPrinter *printer, const QSizeF &points);

// Renders every page at the print resolution (PDF pages when vector printing) and prints them,
// each moved by the printer's calibration offset. The sheet returns to the preview afterwards
// and the project's iterated fields to their first values. False with `error` when the printer
// could not be started. `driverOptions` (CUPS option names and values in turn: a disc tray's
// input slot, medium and paper) go to the printer's driver with the job, over any the print
// panel chose of the same names.
bool printSheet(CCDPrintingSheet *sheet, QPrinter *printer, QString *error = nullptr,
                const QStringList &driverOptions = {});
// Prints the sheet into the PDF file at `path` as printSheet does on a printer writing PDF (the
// sheet's exact size, full page, the print resolution), through Qt's PDF writer alone: nothing
// goes to a printer, so neither the print server nor the system bus is asked for a queue (a
// QPrinter asks both for the default queue as it is made, even for a PDF file).
bool printSheetToPdf(CCDPrintingSheet *sheet, const QString &path, QString *error = nullptr);
// Adds CUPS options (names and values in turn) to the printer's next job, over any of the same
// names.
void setDriverOptions(QPrinter *printer, const QStringList &options);
// The options the printer's driver receives with the next job (names and values in turn).
QStringList driverOptions(QPrinter *printer);
// What a job of `paper` on the print info's printer asks its driver for
// (CCDTrayPrinters::jobOptions): a disc tray's input slot and medium, but for those the user
// chose in the system's print panel, which the printer carries and which stay theirs.
QStringList trayJobOptions(QPrinter *printer, const CCDPrintInfo &printInfo, const CCDPaperFormat *paper);

} // namespace CCDPrintRun
