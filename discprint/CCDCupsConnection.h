#pragma once

#include <cups/cups.h>

// A connection of its own to the CUPS server (CUPS_SERVER when set, else the library's choice),
// for one request and then closed: the library's shared connection would outlive a server that
// went away (or moved) for every later user in the program. Null when the server cannot be
// reached within five seconds.
class CCDCupsConnection
{
public:
    CCDCupsConnection();
    ~CCDCupsConnection();
    CCDCupsConnection(const CCDCupsConnection &) = delete;
    CCDCupsConnection &operator=(const CCDCupsConnection &) = delete;

    http_t *http() const { return m_http; }
    explicit operator bool() const { return m_http != nullptr; }

private:
    http_t *m_http = nullptr;
};
