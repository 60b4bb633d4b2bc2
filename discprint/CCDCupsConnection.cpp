/*
 * Opens one connection to the CUPS server through a libcups loaded at run time. The constructor
 * gets the table of function pointers from CCDCups(), which load() fills through bind() on the
 * first call, and keeps it beside the handle so that the destructor closes through the same table.
 */
#include "discprint/CCDCupsConnection.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <dlfcn.h>

namespace {
Q_LOGGING_CATEGORY(lcCups, "lumora.discprint.cups")

template<typename F>
bool bind(void *library, F &function, const char *name)
{
    // The cast takes its type from the table's field, so a name given for the wrong field would
    // still compile and then be called with the wrong signature.
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function)
        qCWarning(lcCups) << "libcups lacks" << name;
    return function != nullptr;
}

CCDCupsApi *load()
{
    // The library stays loaded for the rest of the program's life.
    void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qCWarning(lcCups) << "libcups cannot be loaded:" << dlerror();
        return nullptr;
    }
    auto *api = new CCDCupsApi;
    // The chain stops at the first missing call, so one name is logged and the incomplete table is
    // dropped whole.
    const bool complete = bind(library, api->cupsServer, "cupsServer")
        && bind(library, api->cupsEncryption, "cupsEncryption") && bind(library, api->ippPort, "ippPort")
        && bind(library, api->httpConnect2, "httpConnect2") && bind(library, api->httpClose, "httpClose")
        && bind(library, api->cupsGetDests2, "cupsGetDests2") && bind(library, api->cupsFreeDests, "cupsFreeDests")
        && bind(library, api->cupsGetOption, "cupsGetOption") && bind(library, api->cupsLastError, "cupsLastError")
        && bind(library, api->cupsGetPPD3, "cupsGetPPD3");
    if (!complete) {
        delete api;
        return nullptr;
    }
    return api;
}
} // namespace

const CCDCupsApi *CCDCups()
{
    // A failed load is remembered as well: null is returned from then on and the library is not
    // tried again.
    static const CCDCupsApi *const api = load();
    return api;
}

CCDCupsConnection::CCDCupsConnection()
{
    const CCDCupsApi *cups = CCDCups();
    if (!cups)
        return;
    // cupsServer() keeps the first answer it gave; the variable is read anew each time.
    const QByteArray server =
        qEnvironmentVariableIsSet("CUPS_SERVER") ? qgetenv("CUPS_SERVER") : QByteArray(cups->cupsServer());
    m_http = cups->httpConnect2(server.constData(), cups->ippPort(), nullptr, AF_UNSPEC, cups->cupsEncryption(), 1,
                                5000, nullptr);
    if (m_http)
        m_cups = cups;
    else
        qCDebug(lcCups) << "no CUPS server at" << server;
}

CCDCupsConnection::~CCDCupsConnection()
{
    // m_cups is set whenever m_http is, so testing the handle covers both.
    if (m_http)
        m_cups->httpClose(m_http);
}
