/*
 * Loads the LightScribe host library at run time and wraps its handles in C++ objects that release
 * them. load() fills a table of function addresses, and the enumeration, printer and session calls
 * go through that table. check() turns a result other than success into an LSException; the two
 * drive queries catch it, while CreatePrinter and the printer and session actions pass it on. Each
 * look at the drives builds a fresh Enumeration, so an index holds only while the set of drives
 * stays the same.
 */
#include "discprint/LSLibrary.h"

#include "foundation/FTBundle.h"

#include <QLoggingCategory>
#include <QSettings>

#include <dlfcn.h>

#include <algorithm>

#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcLightScribe, "lumora.discprint.lightscribe")

// Names of the host library run to a few hundred bytes at most.
constexpr uint32_t kMaxTextSize = 4096;

// Enumeration and manager of one look at the drives, released in reverse order.
struct Enumeration
{
    const LSLibrary &lib;
    LS_Handle manager = nullptr;
    LS_Handle list = nullptr;

    explicit Enumeration(const LSLibrary &library) : lib(library)
    {
        const auto &api = lib.api();
        if (!lib.isLoaded() || !api.LS_DiscPrintMgr_Create)
            throw LightScribe::LSException{LightScribe::kCannotCreateManager};
        LSLibrary::check(api.LS_DiscPrintMgr_Create(&manager));
        // A constructor that throws never gets its destructor run, so the manager already created
        // has to be released by hand.
        try {
            LSLibrary::check(api.LS_DiscPrintMgr_EnumDiscPrinters(manager, &list));
        } catch (...) {
            release();
            throw;
        }
    }
    ~Enumeration() { release(); }
    void release()
    {
        // The list came from the manager, so it goes first. Clearing both handles afterwards makes
        // a second call do nothing.
        if (list)
            lib.api().LS_EnumDiscPrinters_Destroy(list);
        if (manager)
            lib.api().LS_DiscPrintMgr_Destroy(manager);
        list = manager = nullptr;
    }
    uint32_t count() const
    {
        uint32_t n = 0;
        LSLibrary::check(lib.api().LS_EnumDiscPrinters_Count(list, &n));
        return n;
    }
    LS_Handle item(uint32_t index) const
    {
        LS_Handle printer = nullptr;
        LSLibrary::check(lib.api().LS_EnumDiscPrinters_Item(list, index, &printer));
        // Success with a null handle counts as a failure too, so callers can wrap the result
        // without a test.
        if (!printer)
            throw LightScribe::LSException{LightScribe::kCannotCreateManager};
        return printer;
    }
};

} // namespace

const char *const LSLibrary::kPathKey = "VoskLightScribeLibraryPath";
const char *const LSLibrary::kDefaultPath = "liblightscribe.so.1";

LSLibrary &LSLibrary::shared()
{
    // Looked for when first asked about (drives, printing, Preferences): a launch looks for no
    // library it may not have.
    static LSLibrary library;
    // A static initialiser runs once, so only the first call arms the look; setting the flag on
    // each call would make the library load again.
    static const bool pending = library.m_lookPending = true;
    (void)pending;
    return library;
}

void LSLibrary::lookOnce() const
{
    if (!m_lookPending)
        return;
    // Cleared whatever the outcome, so a failed look is not repeated at each request.
    m_lookPending = false;
    const_cast<LSLibrary *>(this)->LoadLightScribeLibrary();
}

LSLibrary::~LSLibrary()
{
    UnloadLightScribeLibrary();
}

void LSLibrary::check(int result)
{
    if (result != LightScribe::kSuccess)
        throw LightScribe::LSException{result};
}

bool LSLibrary::LoadLightScribeLibrary()
{
    const QString path = QSettings().value(QLatin1String(kPathKey), QLatin1String(kDefaultPath)).toString();
    return load(path.isEmpty() ? QString::fromLatin1(kDefaultPath) : path);
}

bool LSLibrary::load(const QString &path)
{
    // An explicit load also cancels the pending look, which would otherwise replace this library
    // with the one from the settings. The old library is unloaded next, so a failed load leaves
    // none.
    m_lookPending = false;
    UnloadLightScribeLibrary();
    m_missing.clear();
    m_error.clear();
    // RTLD_NOW resolves the library's own references here, so a missing dependency shows up as a
    // failed load and not in the middle of a print.
    void *handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char *why = dlerror();
        m_error = why ? QString::fromLocal8Bit(why) : path;
        qCInfo(lcLightScribe) << "LightScribe host library not available:" << m_error;
        return false;
    }
    // Filled locally and stored only when complete, so m_api never takes over half a table. The
    // macro goes on after a missing name, so the error lists all of them.
    EntryPoints api;
#define LS_BIND_FIELD(name, type)                                                  \
    api.name = reinterpret_cast<type>(dlsym(handle, #name));                        \
    if (!api.name)                                                                 \
        m_missing << QStringLiteral(#name);
    LS_ENTRY_POINTS(LS_BIND_FIELD)
#undef LS_BIND_FIELD
    if (!m_missing.isEmpty()) {
        qCWarning(lcLightScribe) << "LightScribe host library" << path
                                 << "refused: it lacks the entry points" << m_missing.join(QStringLiteral(", "));
        m_error = FTLocalizedString("It lacks the entry points %1.", "vosk").arg(m_missing.join(QStringLiteral(", ")));
        dlclose(handle);
        return false;
    }
    m_handle = handle;
    m_api = api;
    return true;
}

void LSLibrary::UnloadLightScribeLibrary()
{
    m_lookPending = false;
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    // The old addresses point into the closed library. Printers and sessions still alive test
    // isLoaded() before they call Destroy.
    m_api = EntryPoints();
}

bool LSLibrary::isLightScribeDevicePresent() const
{
    if (!isLoaded())
        return false;
    try {
        Enumeration drives(*this);
        const uint32_t n = drives.count();
        for (uint32_t i = 0; i < n; ++i) {
            // The inner try skips one failing drive and goes on; a failure of the manager or the
            // count ends in the outer catch and the answer false.
            try {
                LSDiscPrinter printer(*this, drives.item(i));
                if (printer.validate() == LightScribe::kSuccess)
                    return true;
            } catch (const LightScribe::LSException &) {
                // this drive is skipped
            }
        }
    } catch (const LightScribe::LSException &) {
    }
    return false;
}

QStringList LSLibrary::driveNames() const
{
    QStringList names;
    if (!isLoaded())
        return names;
    try {
        Enumeration drives(*this);
        const uint32_t n = drives.count();
        for (uint32_t i = 0; i < n; ++i) {
            // Left empty when the drive fails or has no name. The drive still takes its place in
            // the list: index 0 then shows as LightScribe 1 in the untranslated text.
            QString name;
            try {
                LSDiscPrinter printer(*this, drives.item(i));
                name = printer.displayName();
            } catch (const LightScribe::LSException &) {
            }
            // The index in the list is the drive's index in the enumeration.
            names << (name.isEmpty() ? FTLocalizedString("LightScribe %1", "vosk").arg(i + 1) : name);
        }
    } catch (const LightScribe::LSException &) {
    }
    return names;
}

std::unique_ptr<LSDiscPrinter> LSLibrary::CreatePrinter(int index) const
{
    lookOnce();
    // Tested first because the cast below would turn -1 into 4294967295.
    if (index < 0)
        throw LightScribe::LSException{LightScribe::kCannotCreateManager};
    Enumeration drives(*this);
    if (uint32_t(index) >= drives.count())
        throw LightScribe::LSException{563}; // the drive has changed
    // The enumeration and its manager are released on return, while the printer keeps its handle
    // and destroys it itself.
    return std::make_unique<LSDiscPrinter>(*this, drives.item(uint32_t(index)));
}

QString LSLibrary::readText(LS_Handle printer, LS_DiscPrinter_GetTextSize_t sizeOf, LS_DiscPrinter_GetText_t text) const
{
    uint32_t size = 0;
    check(sizeOf(printer, &size));
    if (size == 0)
        return {};
    // The cap bounds the buffer whatever size the library reports: 5000 becomes 4096, in a buffer
    // of 4097 bytes. The extra byte leaves room for a terminator when the text fills its whole
    // size.
    size = std::min(size, kMaxTextSize);
    std::vector<char> buffer(size_t(size) + 1, '\0');
    check(text(printer, buffer.data(), size));
    buffer[size] = '\0';
    return QString::fromUtf8(buffer.data());
}

LSDiscPrinter::~LSDiscPrinter()
{
    if (m_handle && m_lib.isLoaded())
        m_lib.api().LS_DiscPrinter_Destroy(m_handle);
}

QString LSDiscPrinter::displayName() const
{
    return m_lib.readText(m_handle, m_lib.api().LS_DiscPrinter_GetPrinterDisplayNameSize,
                          m_lib.api().LS_DiscPrinter_GetPrinterDisplayName);
}

QString LSDiscPrinter::vendorName() const
{
    return m_lib.readText(m_handle, m_lib.api().LS_DiscPrinter_GetPrinterVendorNameSize,
                          m_lib.api().LS_DiscPrinter_GetPrinterVendorName);
}

QString LSDiscPrinter::productName() const
{
    return m_lib.readText(m_handle, m_lib.api().LS_DiscPrinter_GetPrinterProductNameSize,
                          m_lib.api().LS_DiscPrinter_GetPrinterProductName);
}

// Hands back the raw code without check(), so a drive that does not validate raises no exception
// here.
int LSDiscPrinter::validate() const
{
    return m_lib.api().LS_DiscPrinter_Validate(m_handle);
}

void LSDiscPrinter::closeTray() const
{
    LSLibrary::check(m_lib.api().LS_DiscPrinter_CloseDriveTray(m_handle));
}

void LSDiscPrinter::openTray() const
{
    LSLibrary::check(m_lib.api().LS_DiscPrinter_OpenDriveTray(m_handle));
}

void LSDiscPrinter::unlockTray() const
{
    LSLibrary::check(m_lib.api().LS_DiscPrinter_UnlockDriveTray(m_handle));
}

LSMediaRecord LSDiscPrinter::currentMedia(int optimizationLevel) const
{
    LSMediaRecord media{};
    LSLibrary::check(m_lib.api().LS_DiscPrinter_GetCurrentMedia(m_handle, optimizationLevel, media.data()));
    return media;
}

std::unique_ptr<LSPrintSession> LSDiscPrinter::openPrintSession() const
{
    LS_Handle session = nullptr;
    LSLibrary::check(m_lib.api().LS_DiscPrinter_OpenPrintSession(m_handle, &session));
    if (!session)
        throw LightScribe::LSException{LightScribe::kCannotCreateManager};
    return std::make_unique<LSPrintSession>(m_lib, session);
}

LSPrintSession::~LSPrintSession()
{
    if (m_handle && m_lib.isLoaded())
        m_lib.api().LS_DiscPrintSession_Destroy(m_handle);
}

void LSPrintSession::setProgressCallbacks(const LS_PrintCallbacks &callbacks, void *context) const
{
    LSLibrary::check(m_lib.api().LS_DiscPrintSession_SetProgressCallback(m_handle, &callbacks, context));
}

void LSPrintSession::printDisc(int imageType, int labelMode, int drawOptions, int quality, int optimizationLevel,
                               const void *header, uint32_t headerSize, const void *pixels, uint32_t pixelsSize) const
{
    // The callbacks run on this thread before the call returns. A label stopped by a callback
    // arrives as an LSException with code 537, not as a normal return.
    LSLibrary::check(m_lib.api().LS_DiscPrintSession_PrintDisc(m_handle, imageType, labelMode, drawOptions, quality,
                                                              optimizationLevel, header, headerSize, pixels, pixelsSize));
}
