/*
 * Loads the print module on first need and passes its function table to every caller. The printer
 * makers get the table through module(), and the deleter goes back through the same table, so a
 * QPrinter ends in the library that made it. The outcome of the first load, good or bad, holds for
 * the whole process.
 */
#include "formats/ui/CCDPrintSupport.h"

#include "foundation/FTBundle.h"
#include "foundation/FTModule.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMessageBox>

#include <mutex>

Q_LOGGING_CATEGORY(lcPrintSupport, "lumora.printing.module", QtWarningMsg)

namespace CCDPrintSupport {

const CCDPrintSupportApi *module(QString *why)
{
    static const CCDPrintSupportApi *api = nullptr;
    static QString problem;
    static std::once_flag once;
    // A failed load is not tried again; call_once also makes `api` and `problem` readable
    // afterwards without a lock.
    std::call_once(once, [] {
        QStringList problems;
        api = FTLoadModuleOf<CCDPrintSupportApi>(
            FTModuleCandidates(QStringLiteral(LUMORA_PRINT_MODULE_INSTALLED), QStringLiteral(LUMORA_PRINT_MODULE_BUILT)),
            "lumoraPrintSupportModule",
            [](const CCDPrintSupportApi *found) { return found->version == kCCDPrintSupportModuleVersion; }, &problems);
        for (const QString &line : problems)
            qCWarning(lcPrintSupport) << "The print support module cannot be used:" << line;
        if (!api)
            problem = QCoreApplication::translate("CCDPrintSupport",
                                                  "Printing is not available: its module (lumora-print.so) cannot be loaded.");
    });
    // On success `why` is left untouched, so test the returned pointer and not the text.
    if (!api && why)
        *why = problem;
    return api;
}

void PrinterDeleter::operator()(QPrinter *printer) const
{
    // A printer exists only where the module made it.
    if (printer)
        module()->deletePrinter(printer);
}

Printer makePrinter(QPrinter::PrinterMode mode, QString *why)
{
    // A null Printer is an ordinary result: unique_ptr never runs its deleter for it.
    const CCDPrintSupportApi *api = module(why);
    return Printer(api ? api->makePrinter(mode) : nullptr);
}

Printer makePrinterOrWarn(QPrinter::PrinterMode mode, QWidget *parent)
{
    QString why;
    Printer printer = makePrinter(mode, &why);
    if (!printer)
        QMessageBox::warning(parent, FTLocalizedString(QStringLiteral("Print"), QStringLiteral("vosk")), why);
    return printer;
}

} // namespace CCDPrintSupport
