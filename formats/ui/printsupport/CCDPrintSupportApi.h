#pragma once

#include <QList>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <QStringList>

class QDialog;
class QPrintEngine;
class QWidget;

// The papers a printer queue lists, as the print system reports them.
struct CCDPrinterPapers
{
    // False for a queue the print system does not know.
    bool known = false;
    // Whether the queue takes any paper size.
    bool customSizes = false;
    QList<QPageSize> sizes;
};

// What the print support module (lumora-print.so, built from this folder) offers: Qt Print
// Support behind plain functions, so that only the module links it and a launch, or any work
// that prints nothing, does not load and relocate it. Printers are made and deleted by the
// module; the rest of the program holds them as QPrinter (its type, enumerations and what it
// inherits from Qt Gui: page layout, painting) and asks the module for everything else.
struct CCDPrintSupportApi
{
    int version;

    QPrinter *(*makePrinter)(QPrinter::PrinterMode mode);
    void (*deletePrinter)(QPrinter *printer);

    QString (*printerName)(const QPrinter *printer);
    void (*setPrinterName)(QPrinter *printer, const QString &name);
    QPrinter::OutputFormat (*outputFormat)(const QPrinter *printer);
    void (*setOutputFormat)(QPrinter *printer, QPrinter::OutputFormat format);
    QString (*outputFileName)(const QPrinter *printer);
    void (*setOutputFileName)(QPrinter *printer, const QString &path);
    QPrinter::ColorMode (*colorMode)(const QPrinter *printer);
    void (*setColorMode)(QPrinter *printer, QPrinter::ColorMode mode);
    int (*copyCount)(const QPrinter *printer);
    void (*setCopyCount)(QPrinter *printer, int count);
    void (*setCollateCopies)(QPrinter *printer, bool collate);
    void (*setDuplex)(QPrinter *printer, QPrinter::DuplexMode duplex);
    void (*setDocName)(QPrinter *printer, const QString &name);
    void (*setFullPage)(QPrinter *printer, bool fullPage);
    int (*resolution)(const QPrinter *printer);
    // The printer's engine (its CUPS options), or null.
    QPrintEngine *(*printEngine)(const QPrinter *printer);

    // The system's printer queues, and the one it names as default (empty when none).
    QStringList (*availablePrinterNames)();
    QString (*defaultPrinterName)();
    CCDPrinterPapers (*printerPapers)(const QString &name);

    // The print panel and the page set-up panel on `printer`, not yet shown; the caller runs
    // and deletes them.
    QDialog *(*makePrintDialog)(QPrinter *printer, QWidget *parent);
    QDialog *(*makePageSetupDialog)(QPrinter *printer, QWidget *parent);
};

constexpr int kCCDPrintSupportModuleVersion = 1;

extern "C" const CCDPrintSupportApi *lumoraPrintSupportModule();
