#pragma once

#include "foundation/FTHttp.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringDecoder>

// The lyrics web service: asked first for the address of its lyrics script, then for the
// lyrics of one song as plain text. Only HTTPS is used; the service's address is the
// preference "FTLyricsServiceURL" (empty by default: no request is ever made) and its access
// key "FTLyricsServiceKey". A script address that is not an HTTPS address ending in "php" is
// not used (in particular a script to run, ending in "js"); the next request asks again.
class CCDLyricsService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 60000;

    explicit CCDLyricsService(QObject *parent = nullptr);
    ~CCDLyricsService() override;

    // Certificate authorities (PEM) every new service trusts besides the system's (the tests'
    // loopback server).
    static void setDefaultExtraCaCertificates(const QByteArray &pem);
    // The service address of the preferences, "" when none or not an https address.
    static QString serviceAddress();

    // Fetches the lyrics of a song (artist and title with each word capitalized); a request
    // still running is cancelled first, so its text never mixes with this one's.
    void fetch(const QString &artist, const QString &title);
    void cancel();
    bool isFetching() const { return m_reply != nullptr; }
    QString scriptAddress() const { return m_scriptPath; }
    // The first letter of each word upper case, the rest lower case.
    static QString capitalized(const QString &text);

Q_SIGNALS:
    // The lyrics so far (the answer arrives in pieces, decoded as one UTF-8 stream).
    void lyricsReceived(const QString &lyrics);
    // The song has none to show: `message` says why ("Instrumental", "Can't find the lyrics
    // for this song.", "Internet connection has failed.").
    void lyricsUnavailable(const QString &message);
    // The answer is complete.
    void finished();

private:
    void requestScriptAddress();
    void requestLyrics();
    void scriptAnswered();
    void lyricsChunk();
    void lyricsDone();
    FTHttpReply *get(const QUrl &url);

    FTHttpClient *m_network = nullptr;
    QByteArray m_extraCertificates;
    QPointer<FTHttpReply> m_reply;
    QString m_scriptPath;
    QString m_artist;
    QString m_title;
    QString m_lyrics;
    QStringDecoder m_decoder;
    quint64 m_generation = 0;
};
