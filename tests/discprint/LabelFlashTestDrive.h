#pragma once

#include "discprint/CCDLabelFlashDriveAccess.h"
#include "discprint/CLlsp.h"

#include <cstring>
#include <vector>

// A drive that answers the mode page from a script and records what it was sent.
class LabelFlashTestDrive : public CCDLabelFlashDriveAccess
{
public:
    CLlsp::Block page = CLlsp::defaultPage();
    int readFailures = 0;  // reads that fail before one succeeds
    bool refuseWrites = false;
    int reads = 0;
    std::vector<CLlsp::Block> written;
    int trayOpened = 0;
    int cleared = 0;

    bool GetLLSModePage(uint8_t *buf) override
    {
        ++reads;
        if (readFailures > 0) {
            --readFailures;
            std::memset(buf, 0xEE, kModePageLength); // a failed transfer may leave anything behind
            return false;
        }
        std::memcpy(buf, page.data(), kModePageLength);
        return true;
    }
    bool SetLLSModePage(const uint8_t *buf) override
    {
        if (refuseWrites)
            return false;
        CLlsp::Block b;
        std::memcpy(b.data(), buf, kModePageLength);
        written.push_back(b);
        page = b;
        return true;
    }
    void OpenTray() override { ++trayOpened; }
    void Clear() override { ++cleared; }
};
