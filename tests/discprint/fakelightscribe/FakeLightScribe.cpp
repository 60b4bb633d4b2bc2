// A LightScribe host library of our own for the tests: every entry point the program binds,
// answering from FakeLightScribeScript. Built twice: whole, and without one entry point.
#include "FakeLightScribeScript.h"

#include <chrono>
#include <cstring>
#include <thread>

// C linkage keeps the names unmangled, so dlsym finds them as written; default visibility exports
// them even when the build hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The only state of the fake apart from its handles; the tests change it through the pointer from
// fakeLightScribeScript.
FakeLightScribeScript g_script;

// Keeps an index instead of a copy, so a change to the script's drives shows at once through
// handles already made.
struct Printer
{
    size_t index;
};
struct Session
{
    LS_PrintCallbacks callbacks{};
    void *context = nullptr;
};

// Takes the next scripted result; an empty queue means 1, success. With {4114} the first call
// gives 4114 and each later one 1, so a test lists only the failures. The mutex is needed because
// prints run on a thread of their own.
int pop(std::deque<int> &queue)
{
    std::lock_guard<std::mutex> lock(g_script.mutex);
    if (queue.empty())
        return 1;
    const int r = queue.front();
    queue.pop_front();
    return r;
}

// A null handle or an index past the list gives nullptr, which the callers turn into 4224.
const FakeLightScribeDrive *driveOf(LS_Handle printer)
{
    const auto *p = static_cast<Printer *>(printer);
    if (!p || p->index >= g_script.drives.size())
        return nullptr;
    return &g_script.drives[p->index];
}

// The size includes the terminating zero: "Maker" needs 6. The pointer to member lets one function
// serve each text field.
int textSize(LS_Handle printer, std::string FakeLightScribeDrive::*field, uint32_t *size)
{
    const FakeLightScribeDrive *d = driveOf(printer);
    if (!d)
        return 4224;
    *size = uint32_t((d->*field).size() + 1);
    return 1;
}

int text(LS_Handle printer, std::string FakeLightScribeDrive::*field, char *buffer, uint32_t size)
{
    const FakeLightScribeDrive *d = driveOf(printer);
    if (!d || size == 0)
        return 4224;
    // strncpy writes no terminator when the text fills the buffer, so the next line sets one at
    // the cost of a character: "Model A" with size 5 becomes "Mode". Size 0 is refused above
    // because size - 1 would wrap.
    std::strncpy(buffer, (d->*field).c_str(), size);
    buffer[size - 1] = '\0';
    return 1;
}

} // namespace

EXPORT FakeLightScribeScript *fakeLightScribeScript()
{
    return &g_script;
}

EXPORT int LS_GetUpdateShellCommandSize(uint32_t *size)
{
    *size = 1;
    return 1;
}
EXPORT int LS_GetUpdateShellCommand(char *buffer, uint32_t size)
{
    if (size)
        buffer[0] = '\0';
    return 1;
}

// Generates the size and copy functions for one text. Path has no field of its own and repeats
// displayName.
#define TEXT_ENTRIES(Name, field)                                                          \
    EXPORT int LS_DiscPrinter_GetPrinter##Name##Size(LS_Handle p, uint32_t *size)          \
    {                                                                                      \
        return textSize(p, &FakeLightScribeDrive::field, size);                            \
    }                                                                                      \
    EXPORT int LS_DiscPrinter_GetPrinter##Name(LS_Handle p, char *buffer, uint32_t size)   \
    {                                                                                      \
        return text(p, &FakeLightScribeDrive::field, buffer, size);                        \
    }
TEXT_ENTRIES(ProductName, product)
TEXT_ENTRIES(VendorName, vendor)
TEXT_ENTRIES(DisplayName, displayName)
TEXT_ENTRIES(Path, displayName)

EXPORT int LS_DiscPrinter_GetPrinterCapabilities(LS_Handle, int32_t *value)
{
    *value = 0;
    return 1;
}
EXPORT int LS_DiscPrinter_GetDriveInnerRadius(LS_Handle, double *mm)
{
    *mm = 23;
    return 1;
}
EXPORT int LS_DiscPrinter_GetDriveOuterRadius(LS_Handle, double *mm)
{
    *mm = 59;
    return 1;
}
EXPORT int LS_DiscPrinter_GetLabelRegionOuterRadius(LS_Handle, double *mm)
{
    *mm = 58;
    return 1;
}
EXPORT int LS_DiscPrinter_GetLabelRegionInnerRadius(LS_Handle, double *mm)
{
    *mm = 25;
    return 1;
}
// Counts only trays that opened, so a scripted failure leaves trayOpened as it was.
EXPORT int LS_DiscPrinter_OpenDriveTray(LS_Handle)
{
    const int r = pop(g_script.openTrayResults);
    if (r == 1)
        ++g_script.trayOpened;
    return r;
}
EXPORT int LS_DiscPrinter_CloseDriveTray(LS_Handle)
{
    ++g_script.trayClosed;
    return 1;
}
EXPORT int LS_DiscPrinter_LockDriveTray(LS_Handle)
{
    return 1;
}
EXPORT int LS_DiscPrinter_UnlockDriveTray(LS_Handle)
{
    ++g_script.trayUnlocked;
    return 1;
}
EXPORT int LS_DiscPrinter_AddExclusiveUse(LS_Handle)
{
    return 1;
}
EXPORT int LS_DiscPrinter_ReleaseExclusiveUse(LS_Handle)
{
    return 1;
}
EXPORT int LS_DiscPrinter_Destroy(LS_Handle p)
{
    delete static_cast<Printer *>(p);
    ++g_script.printersDestroyed;
    return 1;
}
EXPORT int LS_DiscPrinter_OpenPrintSession(LS_Handle, LS_Handle *session)
{
    *session = new Session;
    return 1;
}
EXPORT int LS_DiscPrinter_Validate(LS_Handle p)
{
    const FakeLightScribeDrive *d = driveOf(p);
    return d ? d->validate : 4224;
}
EXPORT int LS_DiscPrinter_GetCurrentMedia(LS_Handle, int32_t, uint8_t media[32])
{
    const int r = pop(g_script.mediaResults);
    if (r != 1)
        return r;
    std::memset(media, 0, 32);
    // The version takes two bytes at offset 8, in the machine's byte order; the rest of the record
    // is zero.
    std::memcpy(media + 8, &g_script.mediaVersion, 2);
    return 1;
}
EXPORT int LS_DiscPrinter_GetPrintResolution(LS_Handle, int32_t, int32_t *dpi)
{
    *dpi = 300;
    return 1;
}

EXPORT int LS_DiscPrintMgr_Create(LS_Handle *manager)
{
    // The handle is not set on failure. On success it is a plain int on the heap, there just to
    // give a unique address to free.
    if (g_script.createResult != 1)
        return g_script.createResult;
    *manager = new int(0);
    return 1;
}
EXPORT int LS_DiscPrintMgr_Destroy(LS_Handle manager)
{
    delete static_cast<int *>(manager);
    return 1;
}
EXPORT int LS_DiscPrintMgr_EnumDiscPrinters(LS_Handle, LS_Handle *enumeration)
{
    *enumeration = new int(0);
    return 1;
}
EXPORT int LS_EnumDiscPrinters_Count(LS_Handle, uint32_t *count)
{
    if (g_script.countResult != 1)
        return g_script.countResult;
    *count = uint32_t(g_script.drives.size());
    return 1;
}
EXPORT int LS_EnumDiscPrinters_Item(LS_Handle, uint32_t index, LS_Handle *printer)
{
    if (index >= g_script.drives.size())
        return 4224;
    *printer = new Printer{index};
    // Paired with printersDestroyed: equal counts show that each handle made was given back.
    ++g_script.printersMade;
    return 1;
}
EXPORT int LS_EnumDiscPrinters_Destroy(LS_Handle enumeration)
{
    delete static_cast<int *>(enumeration);
    return 1;
}

EXPORT int LS_DiscPrintSession_PrintDisc(LS_Handle session, int32_t, int32_t labelMode, int32_t drawOptions,
                                         int32_t quality, int32_t, const void *header, uint32_t headerSize,
                                         const void *, uint32_t pixelsSize)
{
    auto *s = static_cast<Session *>(session);
    // Counted before anything else, so a test can wait for the print to have begun.
    ++g_script.prints;
    {
        std::lock_guard<std::mutex> lock(g_script.mutex);
        const auto *h = static_cast<const unsigned char *>(header);
        // Copied, because the header belongs to the caller; of the pixels only the size is kept.
        g_script.lastHeader.assign(h, h + headerSize);
        g_script.lastPixelsSize = pixelsSize;
        g_script.lastLabelMode = labelMode;
        g_script.lastQuality = quality;
        g_script.lastDrawOptions = drawOptions;
    }
    const LS_PrintCallbacks &cb = s->callbacks;
    // A nonzero reply cancels before the first step. The paths that return 537 skip both
    // printResults and ReportFinished.
    if (g_script.estimate > 0 && cb.ReportLabelTimeEstimate && cb.ReportLabelTimeEstimate(s->context, g_script.estimate))
        return 537;
    for (const auto &step : g_script.prepareSteps)
        if (cb.ReportPrepareProgress)
            cb.ReportPrepareProgress(s->context, step.first, step.second);
    for (size_t i = 0; i < g_script.labelSteps.size(); ++i) {
        if (g_script.beforeLabelStep)
            g_script.beforeLabelStep(i);
        if (cb.AbortLabel && cb.AbortLabel(s->context))
            return 537;
        if (cb.ReportLabelProgress)
            cb.ReportLabelProgress(s->context, g_script.labelSteps[i].first, g_script.labelSteps[i].second);
    }
    // Plays a long print: each round sleeps 1 ms, and a limit of 0 skips the wait.
    for (int waited = 0; waited < g_script.waitForAbortMs; ++waited) {
        if (cb.AbortLabel && cb.AbortLabel(s->context))
            return 537;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int r = pop(g_script.printResults);
    if (r == 1)
        ++g_script.printsDone;
    // Called for failures as well, with the code that is also returned.
    if (cb.ReportFinished)
        cb.ReportFinished(s->context, r);
    return r;
}
EXPORT int LS_DiscPrintSession_PrintPreview(LS_Handle, int32_t, int32_t, int32_t, int32_t, int32_t, const void *,
                                            uint32_t, const void *, uint32_t)
{
    return 1;
}
EXPORT int LS_DiscPrintSession_SetProgressCallback(LS_Handle session, const LS_PrintCallbacks *callbacks, void *context)
{
    auto *s = static_cast<Session *>(session);
    // The table is copied, so the caller's may go away; context is only a pointer and must stay
    // valid through PrintDisc.
    s->callbacks = *callbacks;
    s->context = context;
    return 1;
}
#ifndef FAKE_LIGHTSCRIBE_WITHOUT_SAVE_PRINT_FILE
// Left out of the partial build, so that loading has exactly one name to report as missing.
EXPORT int LS_DiscPrintSession_SetSavePrintFile(LS_Handle, const char *)
{
    return 1;
}
#endif
EXPORT int LS_DiscPrintSession_Destroy(LS_Handle session)
{
    delete static_cast<Session *>(session);
    ++g_script.sessionsDestroyed;
    return 1;
}
