#pragma once

#include "discprint/LSHostApi.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace LightScribe {

// Every result of the host library but 1, as an exception carrying the LSError code.
struct LSException
{
    int code;
};

constexpr int kSuccess = 1;
// A manager that cannot be made (no library, no Create entry point).
constexpr int kCannotCreateManager = 559;

} // namespace LightScribe

// The media record GetCurrentMedia fills.
using LSMediaRecord = std::array<uint8_t, 32>;

class LSLibrary;
class LSPrintSession;

// One LightScribe drive of the host library, destroyed with this object. Every call throws
// LightScribe::LSException for a result other than 1.
class LSDiscPrinter
{
public:
    LSDiscPrinter(const LSLibrary &library, LS_Handle handle) : m_lib(library), m_handle(handle) {}
    ~LSDiscPrinter();
    LSDiscPrinter(const LSDiscPrinter &) = delete;
    LSDiscPrinter &operator=(const LSDiscPrinter &) = delete;

    LS_Handle handle() const { return m_handle; }

    QString displayName() const;
    QString vendorName() const;
    QString productName() const;
    // 1 when the drive can print (no exception for other answers).
    int validate() const;
    void closeTray() const;
    void openTray() const;
    void unlockTray() const;
    LSMediaRecord currentMedia(int optimizationLevel) const;
    std::unique_ptr<LSPrintSession> openPrintSession() const;

private:
    const LSLibrary &m_lib;
    LS_Handle m_handle;
};

// One print session of a drive, destroyed with this object.
class LSPrintSession
{
public:
    LSPrintSession(const LSLibrary &library, LS_Handle handle) : m_lib(library), m_handle(handle) {}
    ~LSPrintSession();
    LSPrintSession(const LSPrintSession &) = delete;
    LSPrintSession &operator=(const LSPrintSession &) = delete;

    void setProgressCallbacks(const LS_PrintCallbacks &callbacks, void *context) const;
    void printDisc(int imageType, int labelMode, int drawOptions, int quality, int optimizationLevel,
                   const void *header, uint32_t headerSize, const void *pixels, uint32_t pixelsSize) const;

private:
    const LSLibrary &m_lib;
    LS_Handle m_handle;
};

// The LightScribe host library, opened with dlopen and every entry point bound by name. A library
// lacking any entry point is refused as a whole (each missing name is logged); without a library
// no LightScribe drive is listed.
class LSLibrary
{
public:
    // User default holding the library's file (a name the dynamic loader looks up, or a path).
    static const char *const kPathKey;        // "VoskLightScribeLibraryPath"
    static const char *const kDefaultPath;    // "liblightscribe.so.1"

    // The process's one library, loaded (LoadLightScribeLibrary) when first asked for.
    static LSLibrary &shared();

    LSLibrary() = default;
    ~LSLibrary();
    LSLibrary(const LSLibrary &) = delete;
    LSLibrary &operator=(const LSLibrary &) = delete;

    // Opens the library at the path of the user default (or its default); yes when open.
    bool LoadLightScribeLibrary();
    // Opens the library at `path`; a library already open is closed first.
    bool load(const QString &path);
    void UnloadLightScribeLibrary();
    bool isLoaded() const { return lookOnce(), m_handle != nullptr; }
    // Entry points the last refused library lacked.
    QStringList missingEntryPoints() const { return lookOnce(), m_missing; }
    // Why the last load failed (the loader's message, or the entry points lacking); empty after
    // a load that succeeded.
    QString loadError() const { return lookOnce(), m_error; }
    // The handle dlopen gave (tests reach their fake library's script through it).
    void *dlHandle() const { return lookOnce(), m_handle; }

    // Yes when some enumerated drive's Validate answers 1. A drive that throws is skipped; a
    // failure of the enumeration or its count ends the scan.
    bool isLightScribeDevicePresent() const;
    // Display names of the drives in the library's enumeration order; empty without a library.
    QStringList driveNames() const;
    // The drive at `index` of a new enumeration; throws LightScribe::LSException.
    std::unique_ptr<LSDiscPrinter> CreatePrinter(int index) const;

    // Throws LightScribe::LSException for any result but 1.
    static void check(int result);

    struct EntryPoints
    {
#define LS_DECLARE_FIELD(name, type) type name = nullptr;
        LS_ENTRY_POINTS(LS_DECLARE_FIELD)
#undef LS_DECLARE_FIELD
    };
    const EntryPoints &api() const { return lookOnce(), m_api; }

private:
    friend class LSDiscPrinter;
    friend class LSPrintSession;
    QString readText(LS_Handle printer, LS_DiscPrinter_GetTextSize_t sizeOf, LS_DiscPrinter_GetText_t text) const;
    // The shared library looks for its file when first asked about, not when it is made.
    void lookOnce() const;

    mutable bool m_lookPending = false;

    void *m_handle = nullptr;
    EntryPoints m_api;
    QStringList m_missing;
    QString m_error;
};
