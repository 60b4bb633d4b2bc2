#pragma once

#include "foundation/FTHttp.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class CCGoogleSearch;

// One result of the web image search: the addresses of its thumbnail, its picture and the page
// that shows it, a content text and a title. It loads its thumbnail when asked to; a loaded
// thumbnail is handed to the search, which hands the item on to its client.
class CCGoogleSearchItem : public QObject
{
    Q_OBJECT
public:
    CCGoogleSearchItem(const QString &thumbnail, const QString &image, const QString &webSite, const QString &content,
                       const QString &title, QObject *parent = nullptr);
    ~CCGoogleSearchItem() override;

    // Fetches the thumbnail: only an https address, redirects only to https, at most
    // CCGoogleSearch::kMaxThumbnailBytes and kMaxThumbnailSide pixels a side, decoded on a
    // worker thread (the item hears of it back on its own thread). Answers whether a request
    // was made.
    bool startLoading(FTHttpClient *network);
    void stopLoading();
    bool isLoading() const { return m_reply != nullptr; }

    QUrl urlThumbnail() const { return m_urlThumbnail; }
    QUrl urlImage() const { return m_urlImage; }
    QString getWebSite() const { return m_webSite; }
    QString content() const { return m_content; }
    QString title() const { return m_title; }
    // The thumbnail's bytes and picture once loaded.
    QByteArray getData() const { return m_receivedData; }
    QImage thumbnail() const { return m_thumbnail; }
    void setDelegate(CCGoogleSearch *search) { m_delegate = search; }
    CCGoogleSearch *delegate() const { return m_delegate; }

    // The picture of thumbnail bytes within the thumbnail limits; null (and why) otherwise.
    // Thread-safe.
    static QImage decodeThumbnail(const QByteArray &data, QString *why = nullptr);

private:
    void finish(FTHttpReply *reply);
    void thumbnailDecoded(quint64 generation, const QImage &image, const QString &why);
    void endReply();

    QUrl m_urlThumbnail;
    QUrl m_urlImage;
    QString m_webSite;
    QString m_content;
    QString m_title;
    QPointer<CCGoogleSearch> m_delegate;
    QPointer<FTHttpReply> m_reply;
    QByteArray m_receivedData;
    QImage m_thumbnail;
    quint64 m_generation = 0; // a decode finishing after a stop or a new load is dropped
};

// The web image search of the clip-art browser and the music import: asks the image search
// service (the preference "FTImageSearchHost", default "api.openverse.org", always over https)
// for pages of eight results at "/v1/images/?q=…&page=…&page_size=8", turns each result into an
// item ("thumbnail", "url", "foreign_landing_url", "title"), loads its thumbnail and hands every
// item whose thumbnail arrived to the add action. It asks for the next page by itself until 64
// results are in or a page comes back short; a later set of 64 starts at the result after them
// (showResultsFrom). Everything runs on the thread that made it (the
// main thread).
//
// A page that cannot be fetched or read ends the paging and is told to the failure action with a
// sentence for the user. Results whose picture address is not https are left out; a thumbnail
// address that is not https is never fetched (the item stays out of what the client sees).
class CCGoogleSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 8;
    static constexpr int kMaxResults = 64;
    static constexpr qint64 kMaxPictureBytes = qint64(20) * 1024 * 1024;
    static constexpr int kMaxPictureSide = 8192;
    // A thumbnail is small: more bytes or pixels than these are no thumbnail.
    static constexpr qint64 kMaxThumbnailBytes = qint64(4) * 1024 * 1024;
    static constexpr int kMaxThumbnailSide = 2048;
    static constexpr qint64 kMaxPageBytes = qint64(2) * 1024 * 1024;
    static constexpr int kTimeoutMs = 60000;

    explicit CCGoogleSearch(QObject *parent = nullptr);
    ~CCGoogleSearch() override;

    // The service's host (with an optional port) from the preference.
    static QString serviceHost();
    // The address of the page whose first result is number `start`.
    static QUrl pageUrl(const QString &query, int start);

    // One result of a reply, as the service names it.
    struct Result
    {
        QString thumbnail, url, site, content, title;
    };
    // The results of a page's body. False, with a sentence in `error`, when the body is no JSON
    // object; a reply without a "results" array (or a null one) is read as no results.
    static bool parseResults(const QByteArray &body, std::vector<Result> *results, QString *error);

    void setAddAction(std::function<void(CCGoogleSearch *, CCGoogleSearchItem *)> action) { m_addAction = std::move(action); }
    // Called once when paging ends: normally (a short page or 64 results), or after a failure
    // (then with the sentence for the user).
    void setFinishAction(std::function<void(CCGoogleSearch *, const QString &error)> action) { m_finishAction = std::move(action); }

    // Another string than the one held (the same text typed again counts as another) starts a
    // new query: the items and the count are emptied.
    void setSearchString(const QString &text);
    QString searchString() const { return m_searchString; }

    // Starts the query's set of (at most 64) results whose first is number `first` (0 or more):
    // the pending page and the items of the set shown are dropped, and the next page asked for
    // is the set's first. Paging within the set goes on as for a new query.
    void showResultsFrom(int first);
    // The number of the first result of the set shown.
    int firstResult() const { return m_first; }
    // Whether the set shown ended full (64 results), so the service may hold more after it.
    bool hasMoreResults() const { return m_hasMore; }

    // Requests the next page unless one is pending.
    void feachNextTuples();
    // Cancels a pending page and every thumbnail still loading; nothing when no page is pending.
    void stop();

    const QList<CCGoogleSearchItem *> &parsedItems() const { return m_parsedItems; }
    int itemCount() const { return int(m_parsedItems.size()); }
    int current() const { return m_current; }
    bool isInUse() const { return m_inUse; }
    QString lastError() const { return m_lastError; }

    // Called by an item whose thumbnail arrived.
    void thumbnailDidFinishLoading(CCGoogleSearchItem *item);

private:
    void pageFinished(FTHttpReply *reply);
    void failPage(const QString &why);
    void clearItems();
    FTHttpClient *m_network;
    QList<CCGoogleSearchItem *> m_parsedItems;
    int m_current = 0;
    int m_first = 0;
    bool m_hasMore = false;
    bool m_inUse = false;
    QPointer<FTHttpReply> m_URLConnection;
    QByteArray m_receivedData;
    QString m_searchString;
    bool m_hasSearchString = false;
    QString m_lastError;
    std::function<void(CCGoogleSearch *, CCGoogleSearchItem *)> m_addAction;
    std::function<void(CCGoogleSearch *, const QString &)> m_finishAction;
};
