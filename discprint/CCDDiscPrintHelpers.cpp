#include "discprint/CCDDiscPrintHelpers.h"

#include "discprint/CCDDiscPrinters.h"
#include "discprint/CCDLabelFlashIODriver.h"
#include "foundation/FTBundle.h"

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
    if (documentType == kDiscT2DocumentType && driver && driver->driveCount() == 0)
        driver->UnmountOpticalVolumes();
    for (const CCDDiscDrive &drive : CCDDiscPrinters::drives())
        if (drive.kind == CCDDiscDrive::Labelflash)
            return true;
    return false;
}
