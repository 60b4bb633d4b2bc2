/*
 * Fetches an update feed, picks the best entry from it and reports the result through the
 * `finished` signal. A check reads the switch and the address from the preferences, starts a
 * request and, when that ends, hands the bytes to the feed parser, which uses neither the network
 * nor object state. The interactive entry wraps the same check in message boxes. It must connect
 * to the signal before it starts the check, because a check that is off or has a bad address
 * reports before the call returns.
 */
#include "shell/CCUpdater.h"

#include "foundation/CCEnvironmentServices.h"
#include "foundation/FTBundle.h"
#include "foundation/FTHttp.h"
#include "platform/Preferences.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QXmlStreamReader>

namespace {

const QString kEnabledKey = QStringLiteral("FTCheckForUpdates");
const QString kFeedKey = QStringLiteral("FTUpdateFeedURL");

CCUpdater::Result failure(const QString &message)
{
    CCUpdater::Result result;
    result.outcome = CCUpdater::Outcome::Failed;
    result.message = message;
    return result;
}

} // namespace

CCUpdater::CCUpdater(QObject *parent)
    : QObject(parent)
    , m_network(new FTHttpClient(this))
    , m_opener([](const QUrl &page) { QDesktopServices::openUrl(page); })
{
}

CCUpdater *CCUpdater::sharedUpdater()
{
    // The application object owns the instance; the QPointer turns null when the instance is
    // deleted, so a dangling pointer is not handed out.
    static QPointer<CCUpdater> shared;
    if (!shared)
        shared = new CCUpdater(qApp);
    return shared;
}

bool CCUpdater::isEnabled()
{
    return lumora::prefs::store().value(kEnabledKey, false).toBool();
}

void CCUpdater::setEnabled(bool enabled)
{
    QSettings().setValue(kEnabledKey, enabled);
}

QUrl CCUpdater::feedUrl()
{
    return QUrl(CCEnvironmentServices::preference(kFeedKey).toString());
}

bool CCUpdater::isUsableFeed(const QUrl &url)
{
    // QUrl keeps the scheme in lower case, so an address typed with `HTTPS` passes too.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool CCUpdater::hasFeed()
{
    return isUsableFeed(feedUrl());
}

void CCUpdater::setFeedUrl(const QUrl &url)
{
    if (url.isEmpty())
        QSettings().remove(kFeedKey);
    else
        QSettings().setValue(kFeedKey, url.toString());
}

void CCUpdater::finish(const Result &result)
{
    Q_EMIT finished(result);
}

// The link comes from the feed, so an address with another scheme, such as `file`, is dropped
// without a message.
void CCUpdater::openPage(const QUrl &page)
{
    if (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http"))
        m_opener(page);
}

// Walks the feed once and keeps the best item so far. With build 120 running and items 118, 125
// and 123, 118 is not above 120, 125 is taken, and 123 is not above 125. Of two items with the
// same build the first listed stays.
CCUpdater::Result CCUpdater::resultForFeed(const QByteArray &feed, int currentBuild)
{
    QXmlStreamReader xml(feed);
    bool inItem = false, sawItem = false;
    Result best;
    best.outcome = Outcome::UpToDate;
    int build = 0;
    QString title, link;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("item")) {
                inItem = true;
                sawItem = true;
                // Reset for each item, so one without a `build` element counts as 0 instead of
                // inheriting the number of the item before it.
                build = 0;
                title.clear();
                link.clear();
            } else if (inItem && name == QLatin1String("build")) {
                bool ok = false;
                // readElementText stops at the end tag of `build`, so the end of the item is still
                // seen below. Text that is no integer, such as `1.2`, gives 0, which cannot exceed
                // `best.build`.
                build = xml.readElementText().trimmed().toInt(&ok);
                if (!ok)
                    build = 0;
            } else if (inItem && name == QLatin1String("title")) {
                title = xml.readElementText().trimmed();
            } else if (inItem && name == QLatin1String("link")) {
                link = xml.readElementText().trimmed();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            inItem = false;
            // An empty or malformed link fails the test below. Such an item is passed over
            // whatever its build, so a lower build with a usable page can win.
            const QUrl page(link, QUrl::StrictMode);
            const bool pageOk = page.isValid() && (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http"));
            if (build > currentBuild && build > best.build && pageOk) {
                best.outcome = Outcome::NewerAvailable;
                best.build = build;
                best.title = title;
                best.page = page;
            }
        }
    }
    // An XML error discards an item already found: a feed cut off halfway reports a failure, not a
    // partial answer.
    if (xml.hasError())
        return failure(FTLocalizedString("The update information could not be read: %@.", "cc")
                           .replace(QStringLiteral("%@"), xml.errorString()));
    if (!sawItem)
        return failure(FTLocalizedString("The update information lists no version.", "cc"));
    return best;
}

void CCUpdater::checkForUpdates()
{
    if (!isEnabled()) {
        finish(Result());
        return;
    }
    const QUrl url = feedUrl();
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        finish(failure(FTLocalizedString("The update address must be an https address.", "cc")));
        return;
    }
    // The QPointer is null once the earlier reply has been deleted, so abort is called only on a
    // reply that still exists.
    if (m_reply)
        m_reply->abort();
    FTHttpRequest request(url);
    request.maxRedirects = 5;
    request.transferTimeoutMs = 30000;
    request.extraCaCertificates = m_extraCertificates;
    FTHttpReply *reply = m_network->get(request);
    m_reply = reply;
    // Shared by both handlers to tell an abort for size from other failures; it is tested before
    // the reply's error, which would otherwise give the user a less exact message.
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &FTHttpReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        // Either the bytes received or the announced total is enough to stop, so a large feed can
        // be refused before it has arrived.
        if (received > kMaximumFeedSize || total > kMaximumFeedSize) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &FTHttpReply::finished, this, [this, reply, tooLarge] {
        reply->deleteLater();
        if (*tooLarge) {
            finish(failure(FTLocalizedString("The update information is too large.", "cc")));
            return;
        }
        if (reply->error() == FTHttpReply::TooManyRedirectsError) {
            finish(failure(FTLocalizedString("The update address redirects too often.", "cc")));
            return;
        }
        if (reply->error() == FTHttpReply::InsecureRedirectError) {
            finish(failure(FTLocalizedString("The update address redirects to an address that is not secure.", "cc")));
            return;
        }
        if (reply->error() != FTHttpReply::NoError) {
            finish(failure(FTLocalizedString("The update information could not be fetched: %@.", "cc")
                               .replace(QStringLiteral("%@"), reply->errorString())));
            return;
        }
        // Asks for one byte more than the limit: 1048576 bytes pass, while 1048577 show that the
        // feed is too large even if no progress signal did.
        const QByteArray feed = reply->read(kMaximumFeedSize + 1);
        if (feed.size() > kMaximumFeedSize) {
            finish(failure(FTLocalizedString("The update information is too large.", "cc")));
            return;
        }
        // `CFBundleVersion` has to be a plain integer; other text reads as 0, and then each
        // positive build counts as newer.
        finish(resultForFeed(feed, FTBundleInfo(QStringLiteral("CFBundleVersion")).toInt()));
    });
}

void CCUpdater::checkForUpdatesInteractively(QWidget *window, bool quiet)
{
    // Without `quiet` a missing address goes on to the check, which reports it as a failure the
    // user can see.
    if ((!isEnabled() || !hasFeed()) && quiet)
        return;
    if (!isEnabled()) {
        if (QMessageBox::question(window, FTLocalizedString("Check for Updates", "cc"),
                                  FTLocalizedString("Checking for updates is turned off. Turn it on and check now?", "cc"))
            != QMessageBox::Yes)
            return;
        // Must be stored before the check, which reads the setting again and would report Off.
        setEnabled(true);
    }
    // Lets the handler disconnect itself at the first result. Left connected, it would show its
    // box again after each later check on this object.
    auto connection = std::make_shared<QMetaObject::Connection>();
    // The window may be closed before the answer comes; the pointer is then null and the box opens
    // without a parent.
    QPointer<QWidget> parent(window);
    *connection = connect(this, &CCUpdater::finished, this, [this, connection, parent, quiet](const Result &result) {
        disconnect(*connection);
        if (quiet && result.outcome != Outcome::NewerAvailable)
            return;
        const QString title = FTLocalizedString("Check for Updates", "cc");
        switch (result.outcome) {
        case Outcome::NewerAvailable: {
            QMessageBox box(QMessageBox::Information, title,
                            FTLocalizedString("A newer version of Lumora is available: %@.", "cc")
                                .replace(QStringLiteral("%@"), result.title.isEmpty() ? QString::number(result.build) : result.title),
                            QMessageBox::Close, parent);
            QPushButton *open = box.addButton(FTLocalizedString("Open Page", "cc"), QMessageBox::AcceptRole);
            box.exec();
            if (box.clickedButton() == open)
                openPage(result.page);
            break;
        }
        case Outcome::UpToDate:
            QMessageBox::information(parent, title, FTLocalizedString("Lumora is up to date.", "cc"));
            break;
        case Outcome::Failed:
            QMessageBox::warning(parent, title, result.message);
            break;
        case Outcome::Off:
            break;
        }
    });
    checkForUpdates();
}
