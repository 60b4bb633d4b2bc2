#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <atomic>

class FTHttpClient;
class FTHttpReply;
class QTimer;

// The online CD database client: one query for the disc of a TOC dictionary (see
// CCDAudioCDToc.h) followed by one read of the entry it found, over HTTPS to the CDDB server of
// the preferences ("FTCDDBServer", host or host:port; "gnudb.gnudb.org" when absent) at
// "/~cddb/cddb.cgi", as "xmcd 2.1" at protocol level 6. The e-mail address of the preferences
// ("FTCDDBEmail", user@host) is sent in the hello; without one nothing is sent.
//
// Runs on the thread that starts it (the main thread); another thread may poll isFinished().
// A successful read replaces the cache of the last disc, "FTCDDBDiscs" and "FTCDDBSongs".
// Every request ends: on the server's answer, on an error or at the time-out (15 s).
class CCDCDDBRequest : public QObject
{
    Q_OBJECT
public:
    enum Outcome {
        Idle,
        Running,
        Found,      // the entry was read and cached
        NotFound,   // the server knows no such disc (or answered something else)
        Failed,     // the server could not be reached or answered with an error
        TimedOut,   // no answer in time
        NoEmail,    // no e-mail address in the preferences: nothing was sent
        NoDisc,     // no TOC: nothing was sent
    };
    Q_ENUM(Outcome)

    static constexpr int kDefaultTimeoutMs = 15000;

    explicit CCDCDDBRequest(QObject *parent = nullptr);
    ~CCDCDDBRequest() override;

    // Starts the query for `toc`; false when nothing was sent (a request is running, there is
    // no TOC or no e-mail address). outcome() says why.
    bool startCDDBQueryReqest(const QVariantMap &toc);
    // Whether no request is under way (safe from any thread).
    bool isFinished() const { return !m_inUse.load(); }
    Outcome outcome() const { return m_outcome; }
    // The message that tells the user how the last request ended ("" when it found the disc).
    QString message() const;
    const QVariantMap &discInformation() const { return m_discInformation; }

    void setTimeout(int ms) { m_timeoutMs = ms; }
    // The time-out of clients made later (tests shorten it).
    static void setDefaultTimeout(int ms);
    // Certificate authorities (PEM) this client's requests trust besides the system's, and those
    // of clients made later (tests trust their own server's certificate); none unless set.
    void setExtraCaCertificates(const QByteArray &pem) { m_extraCertificates = pem; }
    static void setDefaultExtraCaCertificates(const QByteArray &pem);

    // The preferences.
    static QString serverHost();
    static QString helloEmail();
    static QUrl endpoint();

    // ---- The protocol, without a network ---------------------------------------------------------
    // "&hello=user+host+xmcd+2.1&proto=6" for "user@host" (each part percent-encoded); "" when
    // the address is not of that form.
    static QString helloText(const QString &email);
    // "cmd=cddb+query+<id>+<n>+<offsets>+<seconds>" followed by the hello text.
    static QString queryBody(const QVariantMap &toc, const QString &email);
    // Reads a query reply into the disc information ("Genre", "CD ID", "CD Disc Name", "CD
    // Artist", "CD Name"): "200" (the exact match) and "210"/"211" (the first of the matches
    // listed) are found; "202", other codes, HTML pages and damaged text are not.
    static bool parseQueryReply(const QString &reply, QVariantMap &information);
    // Reads a read reply ("210" and the xmcd entry): "Year" from the last "DYEAR=" line and the
    // titles of "TTITLEn=" lines (a title over several lines joined); false for another code.
    static bool parseReadData(const QString &reply, QVariantMap &information);
    // Replaces the cache with the disc information.
    static void writeCDInfoIntoPreferences(const QVariantMap &information);

Q_SIGNALS:
    // A request ended (found or not).
    void finished();

private:
    bool send(const QString &body);
    void replyFinished();
    void timedOut();
    void end(Outcome outcome);

    FTHttpClient *m_network = nullptr;
    QPointer<FTHttpReply> m_reply;
    QTimer *m_timer = nullptr;
    std::atomic<bool> m_inUse{false};
    QVariantMap m_discInformation;
    bool m_bQueryCommand = true;
    Outcome m_outcome = Idle;
    QString m_error;
    int m_timeoutMs;
    QByteArray m_extraCertificates;
};
