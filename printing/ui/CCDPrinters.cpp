/*
 * Answers both printer queries from one replaceable function while it is set, and otherwise from
 * the print support module, where a null module gives an empty list or name.
 */
#include "printing/ui/CCDPrinters.h"

#include "formats/ui/CCDPrintSupport.h"

namespace CCDPrinters {

namespace {

// The static is built on first use. Returning a reference lets setNamesProvider overwrite the very
// function that names and defaultName test and call.
std::function<QStringList()> &provider()
{
    static std::function<QStringList()> function;
    return function;
}

} // namespace

QStringList names()
{
    if (provider())
        return provider()();
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    return module ? module->availablePrinterNames() : QStringList();
}

QString defaultName()
{
    if (provider()) {
        const QStringList all = provider()();
        return all.isEmpty() ? QString() : all.first();
    }
    // CUPS names no default until someone sets one: the first queue stands in.
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    if (!module)
        return QString();
    const QString name = module->defaultPrinterName();
    if (!name.isEmpty())
        return name;
    const QStringList all = module->availablePrinterNames();
    return all.isEmpty() ? QString() : all.first();
}

void setNamesProvider(std::function<QStringList()> function)
{
    provider() = std::move(function);
}

} // namespace CCDPrinters
