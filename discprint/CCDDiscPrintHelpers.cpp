/*
 * Answers questions about printers and drives that come up around disc printing. The printer
 * look-ups read the CUPS queue list afresh on each call through systemPrinters(), which opens a
 * connection, copies the names out and closes it again. The Labelflash check goes through
 * CCDDiscPrinters instead, and the alert texts are picked by key.
 */
#include "discprint/CCDDiscPrintHelpers.h"

#include "discprint/CCDCupsConnection.h"
#include "discprint/CCDDiscPrinters.h"
#include "discprint/CCDLabelFlashIODriver.h"
#include "foundation/FTBundle.h"

#include <QList>

namespace {

struct SystemPrinter
{
    QString id;   // the queue
    QString info; // the description a desktop shows
};

// The server's queues in its order (instances of a queue left out); none when the list cannot
// be read.
std::optional<QList<SystemPrinter>> systemPrinters()
{
    const CCDCupsConnection connection;
    if (!connection)
        return std::nullopt;
    const CCDCupsApi *cups = connection.cups();
    cups_dest_t *dests = nullptr;
    // A count of 0 can mean an empty list or a failed request, and cupsLastError() tells them
    // apart. Callers can thus distinguish an empty list from nullopt.
    const int count = cups->cupsGetDests2(connection.http(), &dests);
    // A server without queues answers "not found": an empty list, no failure.
    if (count == 0 && cups->cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE
        && cups->cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        return std::nullopt;
    QList<SystemPrinter> printers;
    for (int i = 0; i < count; ++i) {
        if (!dests[i].name || dests[i].instance)
            continue;
        const char *info = cups->cupsGetOption("printer-info", dests[i].num_options, dests[i].options);
        printers.append({QString::fromUtf8(dests[i].name), info ? QString::fromUtf8(info) : QString()});
    }
    // Names and descriptions were copied into QStrings above, so nothing returned points into the
    // array freed here.
    cups->cupsFreeDests(count, dests);
    return printers;
}

} // namespace

QString InitLabelFlashAlertString(const QString &key)
{
    if (key == QLatin1String("LF Title"))
        return FTLocalizedString("No Labelflash\u2122 device available", "vosk");
    if (key == QLatin1String("LF Message"))
        return FTLocalizedString("Please check the following:\n- The device is switched on\n- A Labelflash disc is "
                                 "inserted\n- The data side of the disc is facing up\n- The device is not being used "
                                 "by another task",
                                 "vosk");
    if (key == QLatin1String("D2T Message"))
        return FTLocalizedString("DiscT@2 requires a Labelflash-enabled device.\nPlease check the following:\n- The "
                                 "device is switched on\n- A DVD\u00b1R disc is inserted\n- The data side of the disc "
                                 "is facing down\n- The device is not being used by another task",
                                 "vosk");
    return {};
}

bool isLabelFlashDevicePresent(int documentType)
{
    // A DiscT@2 disc carries data, which the desktop mounts; a mounted drive cannot be held.
    CCDLabelFlashIODriver *driver = CCDDiscPrinters::labelFlashDriver();
    // Unmounting has to come before drives(), which looks for the devices again and can then find
    // the one just released. It is skipped when the driver already has a drive.
    if (documentType == kDiscT2DocumentType && driver && driver->driveCount() == 0)
        driver->UnmountOpticalVolumes();
    for (const CCDDiscDrive &drive : CCDDiscPrinters::drives())
        if (drive.kind == CCDDiscDrive::Labelflash)
            return true;
    return false;
}

// Queue name and description are compared printer by printer, so list order decides. If queue "A"
// described as "B" comes before queue "B", the name "B" gives "A". The comparison is exact, letter
// case included.
std::optional<QString> getPrinterIdFromPrinterName(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const std::optional<QList<SystemPrinter>> printers = systemPrinters();
    if (!printers)
        return std::nullopt;
    for (const SystemPrinter &printer : *printers)
        if (printer.id == name || printer.info == name)
            return printer.id;
    return std::nullopt;
}

bool isDiscPublisherId(const QString &id)
{
    return id.contains(QLatin1String("Disc_Publisher"), Qt::CaseInsensitive)
        || id.contains(QLatin1String("Primera"), Qt::CaseInsensitive);
}

// Only the queue id is tested, not the description. An unreadable list counts as no publisher, the
// same as an empty one.
bool isPrimeraPrinterInstalled()
{
    const std::optional<QList<SystemPrinter>> printers = systemPrinters();
    if (!printers)
        return false;
    for (const SystemPrinter &printer : *printers)
        if (isDiscPublisherId(printer.id))
            return true;
    return false;
}
