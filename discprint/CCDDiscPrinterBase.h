#pragma once

#include "discprint/CCDDiscPrintJob.h"

#include <atomic>

// What the LightScribe and Labelflash printers share: whether a print runs, whether the user
// aborts it, whether a quit waits for that abort, and the quit check answered from them.
class CCDDiscPrinterBase : public CCDDiscPrintJob
{
    Q_OBJECT
public:
    using CCDDiscPrintJob::CCDDiscPrintJob;

    bool isProgressLaunching() const override { return m_isProgressLaunching.load(); }
    // The quit check: 1 quit now (nothing prints, or the print ended while the user was asked),
    // 0 do not quit (the user keeps the print running), 2 quit later (the print is being
    // aborted; the printer sends quitMayProceed once it has stopped). A running print is asked
    // "Abort Printing?" through abortPrinting.
    int terminateReply() override;

protected:
    std::atomic<bool> m_isProgressLaunching{false};
    std::atomic<bool> m_abort{false};
    // A quit waits for the abort to end.
    std::atomic<bool> m_appShouldTer{false};
};
