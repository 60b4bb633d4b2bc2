/*
 * Sends HTTP requests through a network module that is loaded on first need, and wraps its replies
 * so that callers never touch the module. get() and post() both go through send(), which loads the
 * module, makes the client's manager once and hands back a reply that relays the network reply's
 * signals. If the module cannot be loaded, the caller still gets a reply, which reports the
 * failure through finished(). The reply's getters therefore cope with a missing network reply.
 */
#include "foundation/FTHttp.h"

#include "foundation/FTModule.h"
#include "foundation/http/FTHttpModuleApi.h"

#include <QIODevice>
#include <QLoggingCategory>
#include <QTimer>

#include <mutex>

Q_LOGGING_CATEGORY(lcHttp, "lumora.http", QtWarningMsg)

namespace {

// The outcome of the one loading attempt; problem is filled only when api is null.
struct LoadedModule
{
    const FTHttpModuleApi *api = nullptr;
    QString problem;
};

const LoadedModule &httpModule()
{
    static LoadedModule module;
    static std::once_flag once;
    // The attempt is made once per process, and threads arriving meanwhile wait for it. A failure
    // is remembered too, so later requests do not try again.
    std::call_once(once, [] {
        QStringList problems;
        module.api = FTLoadModuleOf<FTHttpModuleApi>(
            FTModuleCandidates(QStringLiteral(LUMORA_HTTP_MODULE_INSTALLED), QStringLiteral(LUMORA_HTTP_MODULE_BUILT)),
            "lumoraHttpModule", [](const FTHttpModuleApi *found) { return found->version == kFTHttpModuleVersion; },
            &problems);
        if (!module.api) {
            module.problem = problems.isEmpty() ? QStringLiteral("lumora-http.so is not installed") : problems.join(QLatin1Char('\n'));
            qCWarning(lcHttp) << "The network module cannot be used:" << module.problem;
        }
    });
    return module;
}

} // namespace

// api may be null only together with reply: the methods check m_reply before they use m_api.
FTHttpReply::FTHttpReply(const FTHttpModuleApi *api, QIODevice *reply, const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_reply(reply)
    , m_url(url)
{
    if (!reply)
        return;
    // The network reply's own signals, by name: only the module links the class that has them.
    connect(reply, SIGNAL(metaDataChanged()), this, SIGNAL(metaDataChanged()));
    connect(reply, SIGNAL(readyRead()), this, SIGNAL(readyRead()));
    connect(reply, SIGNAL(downloadProgress(qint64, qint64)), this, SIGNAL(downloadProgress(qint64, qint64)));
    connect(reply, SIGNAL(finished()), this, SIGNAL(finished()));
}

FTHttpReply::~FTHttpReply()
{
    // m_reply is a QPointer, so it is already null here if the manager has deleted the network
    // reply first.
    if (QIODevice *reply = m_reply) {
        // Disconnecting comes before the abort, whose finished() would otherwise be relayed by an
        // object being destroyed.
        reply->disconnect(this);
        if (m_api->isRunning(reply))
            m_api->abort(reply);
        // Its manager frees it, should no event loop run again.
        reply->deleteLater();
    }
}

void FTHttpReply::failAtOnce(const QString &why)
{
    m_failure = why;
    // The signal waits for the event loop, so the caller can connect to finished() after get() or
    // post() returns. With this as context, the timer does nothing once the reply is deleted.
    QTimer::singleShot(0, this, [this] {
        m_finished = true;
        emit finished();
    });
}

QUrl FTHttpReply::url() const
{
    return m_reply ? m_api->url(m_reply) : m_url;
}

int FTHttpReply::statusCode() const
{
    return m_reply ? m_api->statusCode(m_reply) : 0;
}

QUrl FTHttpReply::redirectionTarget() const
{
    return m_reply ? m_api->redirectionTarget(m_reply) : QUrl();
}

qint64 FTHttpReply::contentLength() const
{
    return m_reply ? m_api->contentLength(m_reply) : -1;
}

bool FTHttpReply::isRunning() const
{
    // A request that could not be sent counts as running until its delayed finished() is due, so
    // callers see the usual sequence.
    return m_reply ? m_api->isRunning(m_reply) : (!m_failure.isEmpty() && !m_finished);
}

FTHttpReply::Error FTHttpReply::error() const
{
    if (!m_failure.isEmpty())
        return OtherError;
    // The module's number is cast unchanged, so its codes must match the values of Error. With
    // neither a failure text nor a network reply, the request counts as cancelled.
    return m_reply ? Error(m_api->error(m_reply)) : OperationCanceledError;
}

QString FTHttpReply::errorString() const
{
    if (!m_failure.isEmpty())
        return m_failure;
    return m_reply ? m_reply->errorString() : QStringLiteral("Operation canceled");
}

QByteArray FTHttpReply::readAll()
{
    return m_reply ? m_reply->readAll() : QByteArray();
}

QByteArray FTHttpReply::read(qint64 maxSize)
{
    return m_reply ? m_reply->read(maxSize) : QByteArray();
}

qint64 FTHttpReply::bytesAvailable() const
{
    return m_reply ? m_reply->bytesAvailable() : 0;
}

void FTHttpReply::abort()
{
    if (m_reply)
        m_api->abort(m_reply);
}

FTHttpClient::FTHttpClient(QObject *parent) : QObject(parent) {}

// The manager, a child made before the replies, goes first and takes their network replies.
FTHttpClient::~FTHttpClient() = default;

void FTHttpClient::setDiskCache(const QString &folder, qint64 maxBytes)
{
    m_cacheFolder = folder;
    m_cacheBytes = maxBytes;
    // Testing m_manager first keeps this call from loading the module; without a manager the
    // stored values wait for send().
    if (m_manager && httpModule().api)
        httpModule().api->setDiskCache(m_manager, folder, maxBytes);
}

bool FTHttpClient::isAvailable(QString *why)
{
    const LoadedModule &module = httpModule();
    if (why)
        *why = module.problem;
    return module.api != nullptr;
}

FTHttpReply *FTHttpClient::get(const FTHttpRequest &request)
{
    return send(request, nullptr);
}

FTHttpReply *FTHttpClient::post(const FTHttpRequest &request, const QByteArray &body)
{
    // The pointer is non-null even for an empty body, which keeps such a post distinct from a get.
    return send(request, &body);
}

FTHttpReply *FTHttpClient::send(const FTHttpRequest &request, const QByteArray *body)
{
    const LoadedModule &module = httpModule();
    if (!module.api) {
        auto *reply = new FTHttpReply(nullptr, nullptr, request.url, this);
        reply->failAtOnce(QStringLiteral("The network cannot be used: %1").arg(module.problem));
        return reply;
    }
    // One manager serves all the client's requests. It is made before the first network-backed
    // reply, and the client's destruction relies on that order.
    if (!m_manager) {
        m_manager = module.api->newManager(this);
        if (!m_cacheFolder.isEmpty())
            module.api->setDiskCache(m_manager, m_cacheFolder, m_cacheBytes);
    }
    return new FTHttpReply(module.api, module.api->send(m_manager, request, body), request.url, this);
}

void FTEndReply(QPointer<FTHttpReply> &reply, const QObject *receiver)
{
    FTHttpReply *ended = reply;
    reply = nullptr;
    if (!ended)
        return;
    // The receiver is cut off before the abort because abort() can send finished() straight away.
    // For a reply that failed at once abort() does nothing, and only the deletion remains.
    ended->disconnect(receiver);
    if (ended->isRunning())
        ended->abort();
    ended->deleteLater();
}
