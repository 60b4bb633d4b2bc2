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
    // CUPS names no default until someone sets one: the first queue stands in.
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty())
        return name;
    const QStringList all = QPrinterInfo::availablePrinterNames();
    return all.isEmpty() ? QString() : all.first();
}

void setNamesProvider(std::function<QStringList()> function)
{
    provider() = std::move(function);
}

} // namespace CCDPrinters
