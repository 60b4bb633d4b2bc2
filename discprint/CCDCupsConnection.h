#pragma once

#include <cups/cups.h>

// The few calls of libcups the program makes, bound with dlopen/dlsym when first needed: linked
// into the program, libcups made every launch load and relocate it with the security, naming
// and service-discovery libraries it brings (GnuTLS, Kerberos, Avahi …).
struct CCDCupsApi
{
    decltype(&::cupsServer) cupsServer = nullptr;
    decltype(&::cupsEncryption) cupsEncryption = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::cupsGetDests2) cupsGetDests2 = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    decltype(&::cupsGetOption) cupsGetOption = nullptr;
    decltype(&::cupsLastError) cupsLastError = nullptr;
    // Older than the IPP interfaces, but the one that answers a queue's driver description.
    using GetPPD3 = http_status_t (*)(http_t *, const char *, time_t *, char *, size_t);
    GetPPD3 cupsGetPPD3 = nullptr;
};

// libcups ("libcups.so.2"), loaded on the first call; null when it cannot be loaded or lacks
// one of the calls (then no server is reached and no printer is listed).
const CCDCupsApi *CCDCups();

// A connection of its own to the CUPS server (CUPS_SERVER when set, else the library's choice),
// for one request and then closed: the library's shared connection would outlive a server that
// went away (or moved) for every later user in the program. Null when the server cannot be
// reached within five seconds, or libcups cannot be loaded.
class CCDCupsConnection
{
public:
    CCDCupsConnection();
    ~CCDCupsConnection();
    CCDCupsConnection(const CCDCupsConnection &) = delete;
    CCDCupsConnection &operator=(const CCDCupsConnection &) = delete;

    http_t *http() const { return m_http; }
    explicit operator bool() const { return m_http != nullptr; }
    // The library the connection was made with (set whenever the connection is).
    const CCDCupsApi *cups() const { return m_cups; }

private:
    const CCDCupsApi *m_cups = nullptr;
    http_t *m_http = nullptr;
};
