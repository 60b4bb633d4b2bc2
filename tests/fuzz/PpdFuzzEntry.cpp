#include "PpdFuzzEntry.h"

#include "printing/CCDTrayPrinters.h"

#include <QByteArray>

#include <cmath>
#include <cstdlib>

int lumoraFuzzPpdFiles(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const CCDPrinterDescription d = CCDTrayPrinters::parsePpd(bytes, QStringLiteral("fuzz"));
    // A tray slot or medium is one of the choices read, and names a disc tray.
    const QString slot = d.discSlot();
    const QString media = d.discMedia();
    if (!slot.isEmpty() && !CCDTrayPrinters::isDiscTrayName(slot)) {
        bool named = false;
        for (const CCDPpdChoice &choice : d.inputSlots)
            named = named || (choice.keyword == slot && CCDTrayPrinters::isDiscTrayName(choice.text));
        if (!named)
            std::abort();
    }
    if (d.isTrayPrinter() != (!slot.isEmpty() || !media.isEmpty()))
        std::abort();
    // Page sizes keep only dimensions a sheet can have (or none, an unset size).
    for (const CCDPpdPageSize &size : d.pageSizes) {
        const QSizeF p = size.points;
        if (p != QSizeF() && !(std::isfinite(p.width()) && std::isfinite(p.height()) && p.width() > 0 && p.height() > 0
                             && p.width() < 1e5 && p.height() < 1e5))
            std::abort();
        if (!d.pageSizeNamed(size.keyword))
            std::abort();
    }
    d.pageSizeNamed(QStringLiteral("A4 (CD/DVD)"));
    d.pageSizeNamed(QStringLiteral("A4 (Manual Feed)"));
    return 0;
}
