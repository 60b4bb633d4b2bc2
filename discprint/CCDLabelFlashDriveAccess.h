#pragma once

#include <cstdint>

// What the Labelflash mode page and the label printer need of the drive driver: moving the
// 200-byte mode page 0x2D (mode parameter header and page) to and from the selected drive,
// ejecting the tray and letting go of every drive held. The driver over SG_IO implements it;
// tests answer it from a script.
class CCDLabelFlashDriveAccess
{
public:
    static constexpr int kModePageLength = 200;

    virtual ~CCDLabelFlashDriveAccess() = default;

    // MODE SENSE(10) of page 0x2D, 200 bytes into `buf`; yes on success.
    virtual bool GetLLSModePage(uint8_t *buf) = 0;
    // MODE SELECT(10) of the 200 bytes of `buf`; yes on success.
    virtual bool SetLLSModePage(const uint8_t *buf) = 0;
    // Allows medium removal and ejects the tray.
    virtual void OpenTray() = 0;
    // Releases every drive held; nothing is selected afterwards.
    virtual void Clear() = 0;
};
