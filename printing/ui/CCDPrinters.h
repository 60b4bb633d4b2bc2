#pragma once

#include <QStringList>

#include <functional>

// The printers the print windows offer (the system's queues through Qt's print support).
namespace CCDPrinters {

QStringList names();
// The system's default queue; the first queue when none is set as default; empty without
// queues.
QString defaultName();
// Tests list printers of their own; an empty function restores the system's.
void setNamesProvider(std::function<QStringList()> provider);

} // namespace CCDPrinters
