/*
 * Downloads the picture named by a placeholder and hands the decoded image to its CDDPicture.
 * startLoading() sends a request whose callbacks gather the body in m_receivedData and follow
 * redirects one request at a time, until finishLoading() or fail() settles the picture and emits
 * finished(). cancelLoading() is the third way out. The picture is not owned and pictureReleased()
 * can null it during a download, so these paths test the pointer before using it. The size limits
 * are shared by all loaders.
 */
#include "foundation/CImageURL.h"

#include "foundation/CDDImageRegistry.h"
#include "foundation/CDDPicture.h"
#include "foundation/FTBundle.h"
#include "foundation/FTUserAgent.h"
#include "platform/NotificationCenter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <atomic>

Q_LOGGING_CATEGORY(lcImageURL, "lumora.imageurl")

namespace {

// Both limits are atomic, so they can be changed on one thread while a download on another reads
// them.
std::atomic<qint64> g_maxBytes{qint64(50) * 1024 * 1024};
std::atomic<int> g_maxPixelSide{0};

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

FTHttpClient *network()
{
    // One client for the main thread, where all downloads of pictures run.
    static FTHttpClient *client = new FTHttpClient(QCoreApplication::instance());
    return client;
}

// "PREFIX_URL_LOADED url [site]" of a placeholder name.
QString loadedNameFor(const QString &name)
{
    // Field 1 is the address and field 2 the optional site; value(1) gives an empty string when
    // the name has no address field. Pictures with equal fields get the same loaded name, which is
    // how finishLoading() finds a finished download again.
    const QStringList fields = name.split(QLatin1Char(' '));
    const QString u = fields.value(1);
    if (fields.size() > 2 && !fields.at(2).isEmpty())
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(kImagePrefixURLLoaded), u, fields.at(2));
    return QStringLiteral("%1 %2").arg(QLatin1String(kImagePrefixURLLoaded), u);
}

// A raster picture wider or higher than the limit is not decoded.
bool tooManyPixels(const QByteArray &data, QString *why)
{
    const int limit = g_maxPixelSide.load();
    if (limit <= 0)
        return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // size() asks the image format for its dimensions without decoding the whole picture. If the
    // format cannot tell, the size is invalid and the decision is left to the decoder.
    const QSize size = QImageReader(&buffer).size();
    if (!size.isValid() || (size.width() <= limit && size.height() <= limit))
        return false;
    *why = QStringLiteral("%1 x %2 pixels is more than %3 a side").arg(size.width()).arg(size.height()).arg(limit);
    return true;
}

} // namespace

qint64 CImageURL::maxBytes()
{
    return g_maxBytes.load();
}

void CImageURL::setMaxBytes(qint64 bytes)
{
    g_maxBytes = bytes;
}

int CImageURL::maxPixelSide()
{
    return g_maxPixelSide.load();
}

void CImageURL::setMaxPixelSide(int pixels)
{
    // Negative values become 0, which switches the limit off.
    g_maxPixelSide = std::max(0, pixels);
}

void CImageURL::install()
{
    CDDPicture::setLoaderMaker([](CDDPicture *picture, const QString &name) -> CDDPictureLoader * {
        return create(picture, name);
    });
}

CImageURL *CImageURL::create(CDDPicture *picture, const QString &imageName)
{
    // A name without a second field gives an empty, invalid URL and therefore no loader.
    const QUrl url(imageName.split(QLatin1Char(' ')).value(1), QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty())
        return nullptr;
    return new CImageURL(picture, imageName, url);
}

CImageURL::CImageURL(CDDPicture *picture, const QString &name, const QUrl &url)
    : m_imageURL(url)
    , m_imageName(name)
    , m_picture(picture)
{
}

CImageURL::~CImageURL()
{
    // Cleared first, so that nothing set off by ending the reply can reach the picture.
    m_picture = nullptr;
    endReply();
}

void CImageURL::startLoading()
{
    // A second call during a download changes nothing; otherwise the redirect count starts afresh,
    // because request() is also used for each hop and must not reset it.
    if (m_reply)
        return;
    m_redirects = 0;
    request(m_imageURL);
}

void CImageURL::request(const QUrl &url)
{
    FTHttpRequest req(url);
    req.cache = FTHttpRequest::Cache::PreferNetwork;
    // Redirects are followed here, so each one is checked and counted.
    req.redirects = FTHttpRequest::Redirects::Manual;
    req.transferTimeoutMs = 60000;
    req.setHeader("User-Agent", FTUserAgent().toUtf8());
    m_receivedData.clear();
    FTHttpReply *reply = network()->get(req);
    m_reply = reply;
    connect(reply, &FTHttpReply::metaDataChanged, this, [this, reply] {
        // A redirect or a new response starts the data again.
        m_receivedData.clear();
        // A declared length over the limit ends the download before the body arrives.
        if (reply->contentLength() > maxBytes())
            fail(QStringLiteral("the picture is larger than %1 bytes").arg(maxBytes()));
    });
    connect(reply, &FTHttpReply::readyRead, this, [this, reply] {
        m_receivedData += reply->readAll();
        // The length may be undeclared or wrong, so the bytes actually received are counted as
        // well.
        if (m_receivedData.size() > maxBytes())
            fail(QStringLiteral("the picture is larger than %1 bytes").arg(maxBytes()));
    });
    connect(reply, &FTHttpReply::finished, this, [this, reply] {
        // Only the current reply may settle the download; a late signal from an earlier one is
        // dropped.
        if (reply != m_reply)
            return;
        const int status = reply->statusCode();
        const QUrl location = reply->redirectionTarget();
        if (status >= 300 && status < 400 && location.isValid()) {
            // The target may be relative, so it is resolved against the address of this hop, not
            // the one the download began with.
            const QUrl next = reply->url().resolved(location);
            endReply();
            // The count rises before the test: the fifth redirect is followed (5 > 5 is false) and
            // the sixth fails.
            if (++m_redirects > maxRedirects())
                fail(QStringLiteral("more than %1 redirects").arg(maxRedirects()));
            else if (!isWebScheme(next))
                fail(QStringLiteral("redirect to a non-web address %1").arg(next.toString()));
            else if (reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                     && next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("redirect from https to %1").arg(next.toString()));
            else
                this->request(next);
            return;
        }
        if (reply->error() != FTHttpReply::NoError) {
            fail(reply->errorString());
            return;
        }
        // Redirect statuses without a usable target also end here as failures.
        if (status < 200 || status >= 300) {
            fail(QStringLiteral("the server answered %1").arg(status));
            return;
        }
        // Takes bytes that no readyRead delivered, which is why the limit is tested once more.
        m_receivedData += reply->readAll();
        if (m_receivedData.size() > maxBytes()) {
            fail(QStringLiteral("the picture is larger than %1 bytes").arg(maxBytes()));
            return;
        }
        endReply();
        finishLoading();
    });
}

void CImageURL::endReply()
{
    FTEndReply(m_reply, this);
}

void CImageURL::fail(const QString &why)
{
    // Logs the address the download began with, even when a later hop failed.
    qCInfo(lcImageURL) << "picture download from" << m_imageURL.toString() << "failed:" << why;
    endReply();
    m_receivedData.clear();
    if (m_picture) {
        // Cleared before the announcement, so observers of the notification find the picture no
        // longer loading.
        m_picture->m_loading = false;
        announceFailure(m_picture, why);
    }
    emit finished(false);
}

// Observers get the picture as sender, its address under "url" and the reason under "error".
void CImageURL::announceFailure(CDDPicture *picture, const QString &why)
{
    // As the picture's own announcement, with the reason: whoever shows the picture can say it.
    picture->m_cacheInvalid = true;
    NotificationCenter::defaultCenter()->post(QString::fromLatin1(kImageHasLoadedFromInternet), picture,
                                              {{QStringLiteral("url"), picture->m_url}, {QStringLiteral("error"), why}});
}

void CImageURL::cancelLoading()
{
    // Remembered before the reply is ended, since finished(false) is due only if a download was
    // running. The picture is updated in either case.
    const bool running = m_reply != nullptr;
    endReply();
    m_receivedData.clear();
    if (m_picture) {
        m_picture->m_loading = false;
        m_picture->updateImage();
    }
    if (running)
        emit finished(false);
}

void CImageURL::finishLoading()
{
    CDDPicture *picture = m_picture;
    // The picture was released during the download: the data has no taker, and listeners still get
    // their finished signal.
    if (!picture) {
        emit finished(false);
        return;
    }
    picture->m_loading = false;
    const QString loadedName = loadedNameFor(m_imageName);
    bool ok = false;
    QString why;
    if (CDDImageRef found = CDDImageRegistry::imageNamed(loadedName)) {
        // Another picture finished the same download first.
        picture->setLoadedImage(found);
        ok = true;
    } else {
        CDDImageRef image;
        // Whichever step refuses the data, the pixel check or the decoder, leaves its reason in
        // why for the announcement below.
        if (!tooManyPixels(m_receivedData, &why))
            image = CDDImage::fromData(m_receivedData, &why);
        if (image) {
            // Registering the image under the loaded name lets the next picture with the same
            // address take the branch above instead of decoding again.
            CDDImageRegistry::setName(image, loadedName);
            const QString u = m_imageName.split(QLatin1Char(' ')).value(1);
            if (!u.isEmpty()) {
                // Only the path counts, so a query is left out: "/img/cat.png?x=1" gives
                // "cat.png". A path ending in a slash has no file name and gets "picture".
                QString fileName = QFileInfo(QUrl(u).path()).fileName();
                if (fileName.isEmpty())
                    fileName = QStringLiteral("picture");
                // The temp-name service is optional; without it the picture keeps its present data
                // reference.
                const auto &temp = CDDPicture::services().nextTempFileName;
                if (temp)
                    picture->setDataRef(temp(fileName));
            }
            picture->setLoadedImage(image);
            ok = true;
        } else {
            qCInfo(lcImageURL) << "the download from" << m_imageURL.toString() << "is no picture:" << why;
        }
    }
    m_receivedData.clear();
    if (ok)
        picture->updateImage();
    else
        announceFailure(picture, why.isEmpty() ? QStringLiteral("the download is no picture") : why);
    // Emitted last, when the picture already has its image or its failure has been announced.
    emit finished(ok);
}
