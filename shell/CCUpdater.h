#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class FTHttpClient;
class FTHttpReply;

// Tells the user of a newer Lumora. Off until the user turns it on ("FTCheckForUpdates"):
// it then fetches an RSS feed over HTTPS from the address in "FTUpdateFeedURL" (at most 5
// redirects, never to a less safe address, at most 1 MiB), finds the item with the highest
// build number ("build" element) and compares it with the program's "CFBundleVersion". A
// newer build offers its page ("link"), which opens in the browser. Nothing downloaded is run.
class CCUpdater : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Off, UpToDate, NewerAvailable, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Off;
        int build = 0;
        QString title;
        QUrl page;
        QString message;
    };

    explicit CCUpdater(QObject *parent = nullptr);
    static CCUpdater *sharedUpdater();

    static bool isEnabled();
    static void setEnabled(bool enabled);
    static QUrl feedUrl();
    static void setFeedUrl(const QUrl &url);
    // Whether an address is set that a check can use (an https address).
    static bool hasFeed();
    static bool isUsableFeed(const QUrl &url);
    static constexpr qint64 kMaximumFeedSize = 1024 * 1024;

    // Starts a check; `finished` reports it. Off: no request is made.
    void checkForUpdates();
    // The menu command: asks to turn checking on when it is off, then tells the result. Quiet
    // (the check at launch): nothing when off, and only a newer version is told.
    void checkForUpdatesInteractively(QWidget *window, bool quiet = false);
    // The result of a feed: the newest item against the program's build.
    static Result resultForFeed(const QByteArray &feed, int currentBuild);

    // Certificate authorities (PEM) trusted besides the system's (tests serve on loopback).
    void setExtraCaCertificates(const QByteArray &pem) { m_extraCertificates = pem; }
    // How a page opens; the browser by default.
    using PageOpener = std::function<void(const QUrl &)>;
    void setPageOpener(PageOpener opener) { m_opener = std::move(opener); }
    void openPage(const QUrl &page);

Q_SIGNALS:
    void finished(const CCUpdater::Result &result);

private:
    void finish(const Result &result);

    FTHttpClient *m_network;
    QPointer<FTHttpReply> m_reply;
    QByteArray m_extraCertificates;
    PageOpener m_opener;
};
