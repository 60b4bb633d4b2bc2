#include "printing/ui/CCDPrinters.h"

#include <QPrinterInfo>

namespace CCDPrinters {

namespace {

std::function<QStringList()> &provider()
{
    static std::function<QStringList()> function;
    return function;
}

} // namespace

QStringList names()
{
    return provider() ? provider()() : QPrinterInfo::availablePrinterNames();
}

QString defaultName()
{
    if (provider()) {
        const QStringList all = provider()();
        return all.isEmpty() ? QString() : all.first();
    }
    return QPrinterInfo::defaultPrinterName();
}

void setNamesProvider(std::function<QStringList()> function)
{
    provider() = std::move(function);
}

} // namespace CCDPrinters
