#pragma once

#include "formats/ui/printsupport/CCDPrintSupportApi.h"

#include <QString>

#include <memory>

class QWidget;

// Qt Print Support, reached through its module (lumora-print.so), which is loaded the first time
// anything prints, lists the printer queues or opens a print or page set-up panel.
namespace CCDPrintSupport {

// The module; null when it cannot be loaded (missing, or of another version), and then `why`,
// when given, says so in a sentence the user may read.
const CCDPrintSupportApi *module(QString *why = nullptr);

struct PrinterDeleter
{
    void operator()(QPrinter *printer) const;
};
using Printer = std::unique_ptr<QPrinter, PrinterDeleter>;

// A printer made by the module; null when the module cannot be loaded (`why` as above).
Printer makePrinter(QPrinter::PrinterMode mode, QString *why = nullptr);
// The same for a command the user gave: where no printer can be made, a warning over `parent`
// says why.
Printer makePrinterOrWarn(QPrinter::PrinterMode mode, QWidget *parent);

} // namespace CCDPrintSupport
