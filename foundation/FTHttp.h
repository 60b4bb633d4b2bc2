#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QIODevice;
struct FTHttpModuleApi;

// HTTP and HTTPS requests of the program. Qt Network and the security libraries it brings live
// in a module of their own (lumora-http.so, built from foundation/http), loaded with the first
// request: a launch and a thumbnail load none of them.

// What to ask for. Headers are raw ("User-Agent", "Content-Type", "Accept").
struct FTHttpRequest
{
    enum class Redirects {
        NoLessSafe, // followed, but never from https to http
        Manual,     // not followed: the reply carries the status and redirectionTarget()
    };
    enum class Cache { Default, PreferNetwork, PreferCache };

    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    Redirects redirects = Redirects::NoLessSafe;
    int maxRedirects = -1; // -1: the network layer's own limit
    Cache cache = Cache::Default;
    int transferTimeoutMs = 0; // 0: none
    // Certificate authorities (PEM) trusted besides the system's, for servers of one's own.
    QByteArray extraCaCertificates;

    FTHttpRequest() = default;
    explicit FTHttpRequest(const QUrl &address) : url(address) {}
    void setHeader(const QByteArray &name, const QByteArray &value) { headers.append({name, value}); }
};

// The answer to a request, arriving on the thread that sent it. Deleting it ends a request that
// still runs.
class FTHttpReply : public QObject
{
    Q_OBJECT
public:
    enum Error {
        NoError,
        TooManyRedirectsError,
        InsecureRedirectError, // a redirect from https to http
        OperationCanceledError,
        OtherError,
    };

    ~FTHttpReply() override;

    // Where the answer came from (after the redirects that were followed).
    QUrl url() const;
    // The HTTP status; 0 before the headers, or with no HTTP answer.
    int statusCode() const;
    // The Location of a redirect that was not followed; empty otherwise.
    QUrl redirectionTarget() const;
    // The declared Content-Length; -1 when none was declared.
    qint64 contentLength() const;
    bool isRunning() const;
    Error error() const;
    QString errorString() const;

    QByteArray readAll();
    QByteArray read(qint64 maxSize);
    qint64 bytesAvailable() const;

    // Stops the request: it finishes with OperationCanceledError (finished() is sent from here).
    void abort();

signals:
    void metaDataChanged();
    void readyRead();
    void downloadProgress(qint64 received, qint64 total);
    void finished();

private:
    friend class FTHttpClient;
    FTHttpReply(const FTHttpModuleApi *api, QIODevice *reply, const QUrl &url, QObject *parent);
    void failAtOnce(const QString &why);

    const FTHttpModuleApi *m_api;
    QPointer<QIODevice> m_reply; // the network layer's reply; its manager owns it too
    QUrl m_url;
    QString m_failure; // why the request could not even be sent
    bool m_finished = false;
};

// Sends requests, as one session (and, when asked, one disk cache). Making one costs nothing:
// the network module is loaded by the first request.
class FTHttpClient : public QObject
{
    Q_OBJECT
public:
    explicit FTHttpClient(QObject *parent = nullptr);
    ~FTHttpClient() override;

    // Answers of requests that prefer the cache are kept in `folder`, at most `maxBytes`.
    void setDiskCache(const QString &folder, qint64 maxBytes);

    // The reply is a child of the client; the caller deletes it (deleteLater from its slots).
    FTHttpReply *get(const FTHttpRequest &request);
    FTHttpReply *post(const FTHttpRequest &request, const QByteArray &body);

    // Whether the network module can be loaded (it is, when it can); `why` says why not.
    static bool isAvailable(QString *why = nullptr);

private:
    FTHttpReply *send(const FTHttpRequest &request, const QByteArray *body);

    QObject *m_manager = nullptr;
    QString m_cacheFolder;
    qint64 m_cacheBytes = 0;
};

// Ends a request whose answer is no longer wanted: the reply is taken out of `reply` first (so a
// signal that the abort sends finds it gone), stops talking to `receiver`, is aborted while it
// still runs, and is freed once control is back in the event loop (it may be inside one of its
// own signals). Nothing happens when `reply` holds none.
void FTEndReply(QPointer<FTHttpReply> &reply, const QObject *receiver);
