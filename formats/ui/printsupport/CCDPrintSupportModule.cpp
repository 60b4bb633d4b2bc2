/*
 * Puts the Qt Print Support calls behind one constant table of plain function pointers, which a
 * single C entry point hands to the program. Captureless lambdas serve as the simple entries
 * because they convert to such pointers. Making and deleting a printer both happen here, so new
 * and delete stay in one library.
 */
#include "formats/ui/printsupport/CCDPrintSupportApi.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace {

QPrinter *makePrinter(QPrinter::PrinterMode mode)
{
    return new QPrinter(mode);
}

void deletePrinter(QPrinter *printer)
{
    delete printer;
}

CCDPrinterPapers printerPapers(const QString &name)
{
    CCDPrinterPapers papers;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // An unknown queue keeps the struct's defaults, so an empty size list means something only
    // when `known` is true.
    if (info.isNull())
        return papers;
    papers.known = true;
    papers.customSizes = info.supportsCustomPageSizes();
    papers.sizes = info.supportedPageSizes();
    return papers;
}

// Entries match CCDPrintSupportApi by position. setPrinterName, setOutputFileName and setDocName
// share one signature, so swapping them would still compile. Change the struct and this table
// together, and raise the version number.
const CCDPrintSupportApi kApi{
    kCCDPrintSupportModuleVersion,
    makePrinter,
    deletePrinter,
    [](const QPrinter *p) { return p->printerName(); },
    [](QPrinter *p, const QString &name) { p->setPrinterName(name); },
    [](const QPrinter *p) { return p->outputFormat(); },
    [](QPrinter *p, QPrinter::OutputFormat format) { p->setOutputFormat(format); },
    [](const QPrinter *p) { return p->outputFileName(); },
    [](QPrinter *p, const QString &path) { p->setOutputFileName(path); },
    [](const QPrinter *p) { return p->colorMode(); },
    [](QPrinter *p, QPrinter::ColorMode mode) { p->setColorMode(mode); },
    [](const QPrinter *p) { return p->copyCount(); },
    [](QPrinter *p, int count) { p->setCopyCount(count); },
    [](QPrinter *p, bool collate) { p->setCollateCopies(collate); },
    [](QPrinter *p, QPrinter::DuplexMode duplex) { p->setDuplex(duplex); },
    [](QPrinter *p, const QString &name) { p->setDocName(name); },
    [](QPrinter *p, bool fullPage) { p->setFullPage(fullPage); },
    [](const QPrinter *p) { return p->resolution(); },
    [](const QPrinter *p) { return p->printEngine(); },
    [] { return QPrinterInfo::availablePrinterNames(); },
    [] { return QPrinterInfo::defaultPrinterName(); },
    printerPapers,
    [](QPrinter *p, QWidget *parent) -> QDialog * { return new QPrintDialog(p, parent); },
    [](QPrinter *p, QWidget *parent) -> QDialog * { return new QPageSetupDialog(p, parent); },
};

} // namespace

extern "C" __attribute__((visibility("default"))) const CCDPrintSupportApi *lumoraPrintSupportModule()
{
    return &kApi;
}
