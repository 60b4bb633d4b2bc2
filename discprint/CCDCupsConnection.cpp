#include "discprint/CCDCupsConnection.h"

#include <QByteArray>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCups, "lumora.discprint.cups")
}

CCDCupsConnection::CCDCupsConnection()
{
    // cupsServer() keeps the first answer it gave; the variable is read anew each time.
    const QByteArray server = qEnvironmentVariableIsSet("CUPS_SERVER") ? qgetenv("CUPS_SERVER") : QByteArray(cupsServer());
    m_http = httpConnect2(server.constData(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!m_http)
        qCDebug(lcCups) << "no CUPS server at" << server;
}

CCDCupsConnection::~CCDCupsConnection()
{
    if (m_http)
        httpClose(m_http);
}
