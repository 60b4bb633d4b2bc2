/*
 * Declares the C types through which the program talks to a LightScribe library that it loads at
 * run time. Work runs from a manager to an enumeration, from there to a printer and on to a print
 * session, each step yielding the handle the next one takes. The macro table at the end pairs the
 * function types with entry point names. A symbol lookup by name checks no signature, so a wrong
 * type in a row still compiles and goes wrong only in the call.
 */
#pragma once

// The C interface of the LightScribe host library ("liblightscribe.so.1") as this program calls
// it. Every entry point answers an LSError code, 1 for success, and hands its results back
// through pointers. Handles are opaque; each is destroyed through its own Destroy entry point.

#include <cstdint>

extern "C" {

// One untyped pointer stands for managers, enumerations, printers and sessions alike, so the
// compiler does not notice when one kind is passed for another.
typedef void *LS_Handle;

// The five print callbacks, called on the thread that runs PrintDisc. A non-zero answer of
// AbortLabel or ReportLabelTimeEstimate tells the library to stop the label (it then answers
// 537 from PrintDisc).
struct LS_PrintCallbacks
{
    // The library reads this struct through a pointer, so the order and types of the fields are
    // part of its binary interface. The fields are plain C function pointers: an object has to
    // come in through context, and no exception may leave a callback through the library's C
    // frames.
    int (*AbortLabel)(void *context);
    // This callback and the other two that return nothing can only inform; their answer cannot
    // stop the label.
    void (*ReportPrepareProgress)(void *context, int64_t current, int64_t total);
    void (*ReportLabelProgress)(void *context, int64_t current, int64_t total);
    void (*ReportFinished)(void *context, int code);
    int (*ReportLabelTimeEstimate)(void *context, int64_t seconds);
};

typedef int (*LS_GetUpdateShellCommandSize_t)(uint32_t *size);
typedef int (*LS_GetUpdateShellCommand_t)(char *buffer, uint32_t size);

// Shared by the product name, vendor name, display name and path. The buffer is the caller's, and
// its size comes from the matching size call.
typedef int (*LS_DiscPrinter_GetText_t)(LS_Handle printer, char *buffer, uint32_t size);
typedef int (*LS_DiscPrinter_GetTextSize_t)(LS_Handle printer, uint32_t *size);
typedef int (*LS_DiscPrinter_GetInt_t)(LS_Handle printer, int32_t *value);
// Serves the inner and outer radius of both the drive and the label region.
typedef int (*LS_DiscPrinter_GetRadius_t)(LS_Handle printer, double *millimetres);
// Fits the calls that need nothing but the printer, from the tray and exclusive use to Validate
// and Destroy.
typedef int (*LS_DiscPrinter_Action_t)(LS_Handle printer);
typedef int (*LS_DiscPrinter_OpenPrintSession_t)(LS_Handle printer, LS_Handle *session);
// The 32 is not checked: an array parameter is a pointer in C and C++, so the caller must supply
// at least 32 bytes.
typedef int (*LS_DiscPrinter_GetCurrentMedia_t)(LS_Handle printer, int32_t optimizationLevel, uint8_t media[32]);
typedef int (*LS_DiscPrinter_GetPrintResolution_t)(LS_Handle printer, int32_t labelMode, int32_t *dotsPerInch);

typedef int (*LS_DiscPrintMgr_Create_t)(LS_Handle *manager);
typedef int (*LS_DiscPrintMgr_Destroy_t)(LS_Handle manager);
typedef int (*LS_DiscPrintMgr_EnumDiscPrinters_t)(LS_Handle manager, LS_Handle *enumeration);

// PrintDisc and PrintPreview share this type and so take the same ten arguments. The five int32_t
// values in a row can be swapped without a compiler error.
typedef int (*LS_DiscPrintSession_Print_t)(LS_Handle session, int32_t imageType, int32_t labelMode,
                                           int32_t drawOptions, int32_t quality, int32_t optimizationLevel,
                                           const void *header, uint32_t headerSize, const void *pixels,
                                           uint32_t pixelsSize);
typedef int (*LS_DiscPrintSession_SetProgressCallback_t)(LS_Handle session, const LS_PrintCallbacks *callbacks,
                                                         void *context);
typedef int (*LS_DiscPrintSession_SetSavePrintFile_t)(LS_Handle session, const char *path);
typedef int (*LS_DiscPrintSession_Destroy_t)(LS_Handle session);

// The count bounds the index of the Item call, which runs from 0 to count - 1.
typedef int (*LS_EnumDiscPrinters_Count_t)(LS_Handle enumeration, uint32_t *count);
// The printer handle is separate from the enumeration and needs its own LS_DiscPrinter_Destroy.
typedef int (*LS_EnumDiscPrinters_Item_t)(LS_Handle enumeration, uint32_t index, LS_Handle *printer);
typedef int (*LS_EnumDiscPrinters_Destroy_t)(LS_Handle enumeration);

} // extern "C"

// Every entry point, by name and type, in one table: the binding resolves each with dlsym.
#define LS_ENTRY_POINTS(X)                                                                  \
    X(LS_GetUpdateShellCommandSize, LS_GetUpdateShellCommandSize_t)                         \
    X(LS_GetUpdateShellCommand, LS_GetUpdateShellCommand_t)                                 \
    X(LS_DiscPrinter_GetPrinterProductNameSize, LS_DiscPrinter_GetTextSize_t)               \
    X(LS_DiscPrinter_GetPrinterProductName, LS_DiscPrinter_GetText_t)                       \
    X(LS_DiscPrinter_GetPrinterVendorNameSize, LS_DiscPrinter_GetTextSize_t)                \
    X(LS_DiscPrinter_GetPrinterVendorName, LS_DiscPrinter_GetText_t)                        \
    X(LS_DiscPrinter_GetPrinterDisplayNameSize, LS_DiscPrinter_GetTextSize_t)               \
    X(LS_DiscPrinter_GetPrinterDisplayName, LS_DiscPrinter_GetText_t)                       \
    X(LS_DiscPrinter_GetPrinterPathSize, LS_DiscPrinter_GetTextSize_t)                      \
    X(LS_DiscPrinter_GetPrinterPath, LS_DiscPrinter_GetText_t)                              \
    X(LS_DiscPrinter_GetPrinterCapabilities, LS_DiscPrinter_GetInt_t)                       \
    X(LS_DiscPrinter_GetDriveInnerRadius, LS_DiscPrinter_GetRadius_t)                       \
    X(LS_DiscPrinter_GetDriveOuterRadius, LS_DiscPrinter_GetRadius_t)                       \
    X(LS_DiscPrinter_GetLabelRegionOuterRadius, LS_DiscPrinter_GetRadius_t)                 \
    X(LS_DiscPrinter_GetLabelRegionInnerRadius, LS_DiscPrinter_GetRadius_t)                 \
    X(LS_DiscPrinter_OpenDriveTray, LS_DiscPrinter_Action_t)                                \
    X(LS_DiscPrinter_CloseDriveTray, LS_DiscPrinter_Action_t)                               \
    X(LS_DiscPrinter_LockDriveTray, LS_DiscPrinter_Action_t)                                \
    X(LS_DiscPrinter_UnlockDriveTray, LS_DiscPrinter_Action_t)                              \
    X(LS_DiscPrinter_AddExclusiveUse, LS_DiscPrinter_Action_t)                              \
    X(LS_DiscPrinter_ReleaseExclusiveUse, LS_DiscPrinter_Action_t)                          \
    X(LS_DiscPrinter_Destroy, LS_DiscPrinter_Action_t)                                      \
    X(LS_DiscPrinter_OpenPrintSession, LS_DiscPrinter_OpenPrintSession_t)                   \
    X(LS_DiscPrinter_Validate, LS_DiscPrinter_Action_t)                                     \
    X(LS_DiscPrinter_GetCurrentMedia, LS_DiscPrinter_GetCurrentMedia_t)                     \
    X(LS_DiscPrinter_GetPrintResolution, LS_DiscPrinter_GetPrintResolution_t)               \
    X(LS_DiscPrintMgr_Create, LS_DiscPrintMgr_Create_t)                                     \
    X(LS_DiscPrintMgr_Destroy, LS_DiscPrintMgr_Destroy_t)                                   \
    X(LS_DiscPrintMgr_EnumDiscPrinters, LS_DiscPrintMgr_EnumDiscPrinters_t)                 \
    X(LS_DiscPrintSession_PrintDisc, LS_DiscPrintSession_Print_t)                           \
    X(LS_DiscPrintSession_PrintPreview, LS_DiscPrintSession_Print_t)                        \
    X(LS_DiscPrintSession_SetProgressCallback, LS_DiscPrintSession_SetProgressCallback_t)   \
    X(LS_DiscPrintSession_SetSavePrintFile, LS_DiscPrintSession_SetSavePrintFile_t)         \
    X(LS_DiscPrintSession_Destroy, LS_DiscPrintSession_Destroy_t)                           \
    X(LS_EnumDiscPrinters_Count, LS_EnumDiscPrinters_Count_t)                               \
    X(LS_EnumDiscPrinters_Item, LS_EnumDiscPrinters_Item_t)                                 \
    X(LS_EnumDiscPrinters_Destroy, LS_EnumDiscPrinters_Destroy_t)
