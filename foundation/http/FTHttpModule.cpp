/*
 * Wraps Qt Network in a table of plain functions that is reached through one exported C symbol. A
 * caller makes a manager, may give it a disk cache, and passes it to send, which turns the
 * request's fields into Qt's settings and starts the transfer. The device that send returns then
 * goes to the query functions and to abort. Handles cross the boundary as QObject and QIODevice
 * and are cast back unchecked, so they must come from this same table.
 */
#include "foundation/http/FTHttpModuleApi.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

const QNetworkReply *reply(const QIODevice *device)
{
    // The cast has no run-time check: the device must be a reply that send returned.
    return static_cast<const QNetworkReply *>(device);
}

QObject *newManager(QObject *parent)
{
    return new QNetworkAccessManager(parent);
}

void setDiskCache(QObject *manager, const QString &folder, qint64 maxBytes)
{
    auto *network = static_cast<QNetworkAccessManager *>(manager);
    auto *cache = new QNetworkDiskCache(network);
    cache->setCacheDirectory(folder);
    cache->setMaximumCacheSize(maxBytes);
    network->setCache(cache);
}

QIODevice *send(QObject *manager, const FTHttpRequest &request, const QByteArray *body)
{
    QNetworkRequest r(request.url);
    for (const auto &header : request.headers)
        r.setRawHeader(header.first, header.second);
    // Under the manual policy a 3xx answer ends the reply and its target is read with
    // redirectionTarget; otherwise Qt follows redirects itself but refuses one from https to http.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   request.redirects == FTHttpRequest::Redirects::Manual ? QNetworkRequest::ManualRedirectPolicy
                                                                          : QNetworkRequest::NoLessSafeRedirectPolicy);
    // A negative limit keeps Qt's own; 0 is passed on as a real limit.
    if (request.maxRedirects >= 0)
        r.setMaximumRedirectsAllowed(request.maxRedirects);
    switch (request.cache) {
    case FTHttpRequest::Cache::Default:
        break;
    case FTHttpRequest::Cache::PreferNetwork:
        r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
        break;
    case FTHttpRequest::Cache::PreferCache:
        r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        break;
    }
    if (request.transferTimeoutMs > 0)
        r.setTransferTimeout(request.transferTimeoutMs);
    if (!request.extraCaCertificates.isEmpty()) {
        // Starting from the default configuration keeps the usual authorities beside the extra
        // ones.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(QSslCertificate::fromData(request.extraCaCertificates, QSsl::Pem));
        r.setSslConfiguration(ssl);
    }
    auto *network = static_cast<QNetworkAccessManager *>(manager);
    // Only a null pointer selects GET, so an empty body is still posted.
    return body ? network->post(r, *body) : network->get(r);
}

QUrl url(const QIODevice *device)
{
    return reply(device)->url();
}

int statusCode(const QIODevice *device)
{
    // Gives 0 until a status has arrived, since an absent attribute converts to 0.
    return reply(device)->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QUrl redirectionTarget(const QIODevice *device)
{
    return reply(device)->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
}

qint64 contentLength(const QIODevice *device)
{
    const QVariant length = reply(device)->header(QNetworkRequest::ContentLengthHeader);
    // -1 tells an unstated length from a real 0.
    return length.isValid() ? length.toLongLong() : -1;
}

bool isRunning(const QIODevice *device)
{
    return reply(device)->isRunning();
}

int error(const QIODevice *device)
{
    // An HTTP failure such as 404 falls under OtherError; statusCode tells it apart.
    switch (reply(device)->error()) {
    case QNetworkReply::NoError:
        return FTHttpReply::NoError;
    case QNetworkReply::TooManyRedirectsError:
        return FTHttpReply::TooManyRedirectsError;
    case QNetworkReply::InsecureRedirectError:
        return FTHttpReply::InsecureRedirectError;
    case QNetworkReply::OperationCanceledError:
        return FTHttpReply::OperationCanceledError;
    default:
        return FTHttpReply::OtherError;
    }
}

void abort(QIODevice *device)
{
    static_cast<QNetworkReply *>(device)->abort();
}

// The initialiser is positional, so its order must follow the fields of FTHttpModuleApi.
const FTHttpModuleApi kApi{kFTHttpModuleVersion, newManager, setDiskCache, send, url, statusCode,
                           redirectionTarget, contentLength, isRunning, error, abort};

} // namespace

extern "C" __attribute__((visibility("default"))) const FTHttpModuleApi *lumoraHttpModule()
{
    return &kApi;
}
