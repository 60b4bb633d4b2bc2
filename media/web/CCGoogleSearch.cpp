/*
 * Searches a picture service page by page and turns the results into items, each of which fetches
 * and decodes its own thumbnail. A finished page makes its items and asks for the next one until
 * the result limit is reached or a short page shows the end; then the finish callback runs. A
 * thumbnail is decoded on a pool thread and handed back on the main thread, where the search
 * passes it on through the add callback. Replies are recognised by their pointer and decodes by a
 * generation number, so work of a stopped or replaced request is dropped when it arrives.
 */
#include "media/web/CCGoogleSearch.h"

#include "foundation/FTBundle.h"
#include "foundation/FTUserAgent.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>
#include <QUrlQuery>

#include <algorithm>

Q_LOGGING_CATEGORY(lcWebSearch, "lumora.media.websearch")

namespace {

const QString kHostKey = QStringLiteral("FTImageSearchHost");
const QString kDefaultHost = QStringLiteral("api.openverse.org");
constexpr int kMaxRedirects = 5;

QString cc(const char *key)
{
    return FTLocalizedString(key, "cc");
}

// Applied to the address a reply ended at as well as to addresses found in results, since a
// redirect can change where an answer comes from. An address without a host is refused.
bool isHttps(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

// A GET that never leaves https, cached as the protocol says, with the search's time-out.
FTHttpRequest httpsRequest(const QUrl &url)
{
    FTHttpRequest request(url);
    request.cache = FTHttpRequest::Cache::PreferNetwork;
    request.maxRedirects = kMaxRedirects;
    request.transferTimeoutMs = CCGoogleSearch::kTimeoutMs;
    request.setHeader("Accept", "application/json, image/*;q=0.9");
    request.setHeader("User-Agent", FTUserAgent().toUtf8());
    return request;
}

// Watches a reply's size: the declared length and what has arrived stay within `limit`.
bool withinLimit(FTHttpReply *reply, const QByteArray &received, qint64 limit)
{
    // The declared length can be missing or wrong, so the bytes that came are counted as well.
    // Exactly `limit` bytes still pass.
    if (reply->contentLength() > limit)
        return false;
    return received.size() <= limit;
}

// A missing field, a null or a number gives an empty string, so callers need no test of their own.
QString text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

// ---- Items ------------------------------------------------------------------------------------

CCGoogleSearchItem::CCGoogleSearchItem(const QString &thumbnail, const QString &image, const QString &webSite,
                                       const QString &content, const QString &title, QObject *parent)
    : QObject(parent)
    , m_urlThumbnail(thumbnail.isEmpty() ? QUrl() : QUrl(thumbnail, QUrl::StrictMode))
    , m_urlImage(image.isEmpty() ? QUrl() : QUrl(image, QUrl::StrictMode))
    , m_webSite(webSite)
    , m_content(content)
    , m_title(title)
{
}

CCGoogleSearchItem::~CCGoogleSearchItem()
{
    // A decode still on the pool is not waited for: it holds a guarded pointer and finds the item
    // gone.
    stopLoading();
}

// False means that nothing was started: a load is already under way, there is no client, or the
// address is not https.
bool CCGoogleSearchItem::startLoading(FTHttpClient *network)
{
    if (m_reply || !network)
        return false;
    if (!isHttps(m_urlThumbnail)) {
        if (!m_urlThumbnail.isEmpty())
            qCInfo(lcWebSearch) << "thumbnail not fetched, not an https address:" << m_urlThumbnail.toString();
        return false;
    }
    m_receivedData.clear();
    // A new number makes the result of any earlier decode of this item stale.
    ++m_generation;
    FTHttpReply *reply = network->get(httpsRequest(m_urlThumbnail));
    m_reply = reply;
    connect(reply, &FTHttpReply::metaDataChanged, this, [this, reply] {
        // New headers start the body over, so bytes received before them are not decoded along
        // with the picture.
        m_receivedData.clear();
        if (!withinLimit(reply, m_receivedData, CCGoogleSearch::kMaxThumbnailBytes)) {
            qCInfo(lcWebSearch) << "thumbnail larger than the limit:" << m_urlThumbnail.toString();
            endReply();
        }
    });
    connect(reply, &FTHttpReply::readyRead, this, [this, reply] {
        m_receivedData += reply->readAll();
        // Counted at each arrival, so an oversized answer is ended on the way and not first
        // collected in full.
        if (!withinLimit(reply, m_receivedData, CCGoogleSearch::kMaxThumbnailBytes)) {
            qCInfo(lcWebSearch) << "thumbnail larger than the limit:" << m_urlThumbnail.toString();
            endReply();
        }
    });
    connect(reply, &FTHttpReply::finished, this, [this, reply] { finish(reply); });
    return true;
}

void CCGoogleSearchItem::finish(FTHttpReply *reply)
{
    // A reply that is no longer the current one has been ended or replaced, and its data is not
    // this load's.
    if (reply != m_reply)
        return;
    const int status = reply->statusCode();
    const bool ok = reply->error() == FTHttpReply::NoError && status >= 200 && status < 300 && isHttps(reply->url());
    if (ok)
        m_receivedData += reply->readAll();
    // The reply is let go only after its status and last bytes have been read, and before
    // thumbnailDecoded() is called, which drops results while a reply is held.
    endReply();
    if (!ok) {
        thumbnailDecoded(m_generation, QImage(), QStringLiteral("the server answered %1").arg(status));
        return;
    }
    // Decoded on a worker: a picture that is slow to decode never holds up the window.
    const QByteArray data = m_receivedData;
    // The worker gets copies of the data and the number, and does not touch the item's members,
    // which may change meanwhile.
    const quint64 generation = m_generation;
    QPointer<CCGoogleSearchItem> item(this);
    QThreadPool::globalInstance()->start([data, generation, item] {
        QString why;
        const QImage image = decodeThumbnail(data, &why);
        // Posted to the application object and not to the item, because the item may be destroyed
        // during the decode. The guarded pointer is tested only once back on the main thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [item, generation, image, why] {
            if (item)
                item->thumbnailDecoded(generation, image, why);
        }, Qt::QueuedConnection);
    });
}

void CCGoogleSearchItem::thumbnailDecoded(quint64 generation, const QImage &image, const QString &why)
{
    // The number differs when the item was stopped or started again during the decode. The result
    // is then dropped without a word to the delegate.
    if (generation != m_generation || m_reply)
        return;
    m_thumbnail = image;
    if (m_thumbnail.isNull()) {
        // A failed thumbnail ends silently: the item stays out of what the client sees.
        qCInfo(lcWebSearch) << "thumbnail" << m_urlThumbnail.toString() << "not taken:" << why;
        m_receivedData.clear();
        return;
    }
    if (m_delegate)
        m_delegate->thumbnailDidFinishLoading(this);
}

// Runs on a pool thread and works only on its arguments, so it must not come to use item state.
QImage CCGoogleSearchItem::decodeThumbnail(const QByteArray &data, QString *why)
{
    // finish() adds the last bytes without measuring them, so the size is tested once more here.
    if (data.isEmpty() || data.size() > CCGoogleSearch::kMaxThumbnailBytes) {
        if (why)
            *why = QStringLiteral("no picture or larger than the limit");
        return {};
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture. That may swap width and height, which does no
    // harm to the checks because both have the same limit.
    reader.setAutoTransform(true);
    // Room for one picture of the largest thumbnail size at 4 bytes a pixel, and no more.
    reader.setAllocationLimit(int(4LL * CCGoogleSearch::kMaxThumbnailSide * CCGoogleSearch::kMaxThumbnailSide / (1024 * 1024)) + 1);
    // The size is taken from the header, so an oversized picture is refused before its pixels are
    // decoded. Some formats do not tell it in advance; such a picture passes here and is measured
    // after the read.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > CCGoogleSearch::kMaxThumbnailSide || size.height() > CCGoogleSearch::kMaxThumbnailSide)) {
        if (why)
            *why = QStringLiteral("%1 x %2 pixels is beyond the limit").arg(size.width()).arg(size.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() > CCGoogleSearch::kMaxThumbnailSide ||
        image.height() > CCGoogleSearch::kMaxThumbnailSide) {
        if (why)
            *why = image.isNull() ? reader.errorString() : QStringLiteral("beyond the size limit");
        return {};
    }
    return image;
}

void CCGoogleSearchItem::stopLoading()
{
    // Raised even when no reply is held: a decode may be under way, whose reply has already been
    // let go, and this is what discards its result.
    ++m_generation;
    endReply();
}

void CCGoogleSearchItem::endReply()
{
    FTEndReply(m_reply, this);
}

// ---- The search -------------------------------------------------------------------------------

// The client costs nothing until the first search: the network module is loaded by the first
// request.
CCGoogleSearch::CCGoogleSearch(QObject *parent)
    : QObject(parent)
    , m_network(new FTHttpClient(this))
{
}

CCGoogleSearch::~CCGoogleSearch()
{
    // The callbacks go first, so nothing that happens while the search is taken down can reach its
    // owner.
    m_addAction = nullptr;
    m_finishAction = nullptr;
    stop();
    // This only schedules the deletion of the items, but they are children of the search and are
    // destroyed with it at the latest.
    clearItems();
}

QString CCGoogleSearch::serviceHost()
{
    // Read from the settings at each call, so a changed host applies from the next page on. Blanks
    // alone count as no host.
    const QString host = QSettings().value(kHostKey).toString().trimmed();
    return host.isEmpty() ? kDefaultHost : host;
}

QUrl CCGoogleSearch::pageUrl(const QString &query, int start)
{
    QUrl url(QStringLiteral("https://") + serviceHost());
    url.setPath(QStringLiteral("/v1/images/"));
    url.setFragment(QString());
    QUrlQuery parameters;
    // The query is escaped as UTF-8 (spaces included), so no text can add a parameter.
    parameters.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(query)));
    // Turns a position into a page number counted from 1. With a page size of 20, start 0 gives
    // page 1 and start 40 gives page 3; a start of 45 also gives page 3, the page that holds it.
    parameters.addQueryItem(QStringLiteral("page"), QString::number(start / kPageSize + 1));
    parameters.addQueryItem(QStringLiteral("page_size"), QString::number(kPageSize));
    url.setQuery(parameters);
    return url;
}

bool CCGoogleSearch::parseResults(const QByteArray &body, std::vector<Result> *results, QString *error)
{
    // Emptied first, so a failed parse leaves no results of an earlier one behind.
    results->clear();
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = cc("The image search's reply cannot be read.");
        return false;
    }
    const QJsonValue list = document.object().value(QLatin1String("results"));
    if (!list.isArray())
        return true; // null or missing: no results
    const QJsonArray array = list.toArray();
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        Result result;
        // An entry without these fields is still kept: it counts towards the length of the page,
        // and its empty picture address is refused later.
        result.thumbnail = text(entry, "thumbnail");
        result.url = text(entry, "url");
        result.site = text(entry, "foreign_landing_url");
        result.title = text(entry, "title");
        result.content = result.title;
        results->push_back(std::move(result));
        if (results->size() >= size_t(kMaxResults))
            break;
    }
    return true;
}

void CCGoogleSearch::setSearchString(const QString &text)
{
    // The very string handed out by searchString() keeps the query; any other starts anew.
    if (m_hasSearchString && text.constData() == m_searchString.constData() && text.size() == m_searchString.size())
        return;
    // Copies the characters into a buffer of its own instead of sharing the caller's. The test
    // above compares buffers, not text, so with a shared one the caller's own string would pass
    // for the one handed out.
    m_searchString = QString(text.constData(), text.size());
    m_hasSearchString = true;
    m_current = m_first = 0;
    m_hasMore = false;
    m_lastError.clear();
    clearItems();
}

void CCGoogleSearch::showResultsFrom(int first)
{
    // Comes first, because a page still under way would keep feachNextTuples() from starting and
    // would add its results to the new range. Nothing is fetched here; the caller asks for the
    // page.
    stop();
    m_current = m_first = std::max(0, first);
    m_hasMore = false;
    m_lastError.clear();
    clearItems();
}

void CCGoogleSearch::clearItems()
{
    // The list is emptied before the items are touched, so none of them can still be found in it.
    const QList<CCGoogleSearchItem *> items = std::exchange(m_parsedItems, {});
    for (CCGoogleSearchItem *item : items) {
        item->setDelegate(nullptr);
        item->stopLoading();
        // Deferred, since this may run inside a callback that the item itself set off.
        item->deleteLater();
    }
}

void CCGoogleSearch::feachNextTuples()
{
    // One page at a time: a call during a request does nothing.
    if (m_inUse)
        return;
    m_inUse = true;
    m_receivedData.clear();
    FTHttpReply *reply = m_network->get(httpsRequest(pageUrl(m_searchString, m_current)));
    m_URLConnection = reply;
    connect(reply, &FTHttpReply::metaDataChanged, this, [this, reply] {
        if (reply != m_URLConnection)
            return;
        m_receivedData.clear();
        if (!withinLimit(reply, m_receivedData, kMaxPageBytes))
            failPage(cc("The image search's reply is too large."));
    });
    connect(reply, &FTHttpReply::readyRead, this, [this, reply] {
        // Data of a request that was stopped or replaced must not mix with the current page.
        if (reply != m_URLConnection)
            return;
        m_receivedData += reply->readAll();
        if (!withinLimit(reply, m_receivedData, kMaxPageBytes))
            failPage(cc("The image search's reply is too large."));
    });
    connect(reply, &FTHttpReply::finished, this, [this, reply] { pageFinished(reply); });
}

void CCGoogleSearch::pageFinished(FTHttpReply *reply)
{
    if (reply != m_URLConnection)
        return;
    m_URLConnection = nullptr;
    // The reply stays readable for the rest of this function, as the deletion waits for the event
    // loop.
    reply->deleteLater();
    const int status = reply->statusCode();
    if (reply->error() != FTHttpReply::NoError) {
        m_inUse = false;
        failPage(cc("The image search cannot be reached:") + QLatin1Char(' ') + reply->errorString());
        return;
    }
    // The final address is tested, after any redirects.
    if (!isHttps(reply->url()) || status < 200 || status >= 300) {
        m_inUse = false;
        failPage(cc("The image search answered with an error:") + QLatin1Char(' ') + QString::number(status));
        return;
    }
    m_receivedData += reply->readAll();
    // Takes the bytes out and leaves the buffer empty for the next page.
    const QByteArray body = std::exchange(m_receivedData, {});
    std::vector<Result> results;
    QString error;
    if (!parseResults(body, &results, &error)) {
        m_inUse = false;
        qCInfo(lcWebSearch) << "page of" << m_searchString << "at" << m_current << "unreadable";
        failPage(error);
        return;
    }
    int taken = 0;
    for (const Result &result : results) {
        if (m_current - m_first >= kMaxResults)
            break;
        // Results left out below are counted too, so that m_current stays in step with the
        // service's own positions. With a page size of 20 and 3 refused pictures, 17 items are
        // made but the position moves by 20 and the next request is for the next page.
        ++taken;
        ++m_current;
        // Only https pictures are offered: the full picture is fetched from this address later.
        const QUrl image(result.url, QUrl::StrictMode);
        if (!isHttps(image)) {
            qCInfo(lcWebSearch) << "result left out, its picture is not an https address:" << result.url;
            continue;
        }
        auto *item = new CCGoogleSearchItem(result.thumbnail, result.url, result.site, result.content, result.title, this);
        // Set before the load starts, so that the thumbnail has someone to report to.
        item->setDelegate(this);
        m_parsedItems.append(item);
        item->startLoading(m_network);
    }
    // Must be cleared before the call below, which returns at once while a page is in use.
    m_inUse = false;
    const bool full = m_current - m_first >= kMaxResults;
    // Only a full page leads to another: with a page size of 20, 20 results go on and 19 end the
    // search. When the last page happens to be full, one more is asked for, and an empty one ends
    // the search.
    if (!full && taken > kPageSize - 1) {
        feachNextTuples();
        return;
    }
    // True only when the result limit ended the search; a short page means that the service has no
    // more.
    m_hasMore = full;
    // Runs when the pages are done, not the thumbnails, so the add callback may still be called
    // afterwards. An empty text stands for success.
    if (m_finishAction)
        m_finishAction(this, QString());
}

void CCGoogleSearch::failPage(const QString &why)
{
    FTEndReply(m_URLConnection, this);
    m_inUse = false;
    m_receivedData.clear();
    m_lastError = why;
    qCInfo(lcWebSearch).noquote() << "image search of" << m_searchString << "ended:" << why;
    // Called last, when the state is already that of an idle search, so the callback may start a
    // new one. Items of earlier pages are kept.
    if (m_finishAction)
        m_finishAction(this, why);
}

void CCGoogleSearch::stop()
{
    if (!m_inUse)
        return;
    // Ends the page without calling the finish callback, so whoever stops a search must not wait
    // for it. The items found so far stay, but their thumbnails stop loading.
    FTEndReply(m_URLConnection, this);
    for (CCGoogleSearchItem *item : std::as_const(m_parsedItems))
        item->stopLoading();
    m_inUse = false;
    m_receivedData.clear();
}

void CCGoogleSearch::thumbnailDidFinishLoading(CCGoogleSearchItem *item)
{
    // An item that has been taken off the list belongs to an earlier search and is not passed on.
    if (m_addAction && m_parsedItems.contains(item))
        m_addAction(this, item);
}
