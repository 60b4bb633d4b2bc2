/*
 * Manages a picture's image, the lookup of its file and the download that replaces a placeholder.
 * setData is the centre: it stops a running loader, takes the image, reads the address from the
 * image's registered name and, for a placeholder, uses the copy already downloaded or starts a
 * loader. setLoadedImage puts the full image in place and rescales the crop. References to files
 * are resolved separately, by getDataFromRef for reading and by prefetchData for the temporary
 * folder.
 */
#include "foundation/CDDPicture.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTClipArtReader.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>

CDDPictureServices CDDPicture::defaultServices()
{
    CDDPictureServices s;
    s.loadClipArtFile = [](const QString &path) { return CDDImage::fromImage(loadHemeraImage(path)); };
    s.loadFullSizedImage = [](const QString &fileName) -> CDDImageRef {
        // The result is only tested for null; the shared image comes from the registry, where
        // "a.png" is looked up as "FULLSIZE_a.png".
        if (CCEnvironment::loadFullSizedImage(fileName).isNull())
            return nullptr;
        const QString prefix = QLatin1String(kImagePrefixFullSize);
        return CDDImageRegistry::imageNamed(fileName.startsWith(prefix) ? fileName : prefix + fileName);
    };
    s.nextTempFileName = [](const QString &fileName) {
        return CCEnvironment::nextTempFileGUID(fileName, CCEnvironment::tempPath());
    };
    return s;
}

CDDPictureServices &CDDPicture::services()
{
    static CDDPictureServices s = defaultServices();
    return s;
}

bool CDDPicture::prefetchData(const CDDString *maskName) const
{
    const QString name = QFileInfo(m_dataRef).fileName();
    if (!m_dataRef.isEmpty() && CCEnvironment::copyToTempPath(m_dataRef))
        return true;
    // A failed copy does no harm when the temporary folder already holds a valid file.
    if (!m_dataRef.isEmpty() && CCEnvironment::isValidateTempFileGUID(m_dataRef))
        return true;
    if (name.isEmpty())
        return false;
    // A clip-art item: from the content library, else from the application's own folder.
    QString clipArt = QDir(CCEnvironment::clipArtPath()).filePath(name);
    if (!QFileInfo::exists(clipArt))
        clipArt = QDir(CCEnvironment::bundleClipArtPath()).filePath(name);
    if (QFileInfo::exists(clipArt)) {
        CCEnvironment::copyFilePathToTempFilePath(clipArt, name);
        if (CCEnvironment::isValidateTempFileGUID(clipArt))
            return true;
    }
    // A mask: by its file name, by the reference inside the masks folder, by the mask's name.
    const QDir masks(CCEnvironment::maskPath());
    // QDir::filePath returns an absolute path unchanged, so a full-path reference stands for
    // itself here rather than for a file in the masks folder.
    QStringList candidates{masks.filePath(name), masks.filePath(m_dataRef)};
    if (maskName && !maskName->getData().isEmpty())
        candidates << masks.filePath(maskName->getData());
    QString last;
    // The loop does not stop at the first match: each candidate that exists is copied, but only
    // the last one is validated, so the mask's own name wins when its file exists.
    for (const QString &candidate : candidates) {
        if (!QFileInfo(candidate).isFile())
            continue;
        CCEnvironment::copyFilePathToTempFilePath(candidate, QFileInfo(candidate).fileName());
        last = candidate;
    }
    return !last.isEmpty() && CCEnvironment::isValidateTempFileGUID(last);
}

CDDPicture::CDDPicture() = default;

CDDPicture::CDDPicture(CDDImageRef image)
    : m_image(std::move(image))
{
}

CDDPicture::CDDPicture(const CDDPicture &other)
{
    *this = other;
}

CDDPicture::~CDDPicture()
{
    // pictureReleased comes before cancelLoading, so that the cancelling no longer touches a
    // picture being destroyed.
    if (m_loader) {
        // The picture may go away inside one of the loader's own callbacks (an observer of
        // the announcement deletes its component): the loader is deleted later.
        m_loader->pictureReleased();
        m_loader->cancelLoading();
        m_loader->deleteLater();
    }
    releaseImage(m_image);
}

CDDPicture &CDDPicture::operator=(const CDDPicture &other)
{
    // Without this check setData would cancel the picture's own download and begin it again.
    if (this == &other)
        return *this;
    // A copied placeholder does not share the other picture's loader; setData starts one for the
    // copy if needed.
    setData(other.m_image);
    m_dataRef = other.m_dataRef;
    m_linkBackData = other.m_linkBackData;
    m_cacheInvalid = true;
    return *this;
}

// Takes the holder's own reference, since a copy would raise the count and the name would never be
// cleared. An image the registry keeps alive has a count of at least 2 here, so its name survives.
void CDDPicture::releaseImage(CDDImageRef &image)
{
    // The last holder lets go: the name goes with it.
    if (image && image.use_count() == 1)
        CDDImageRegistry::clearName(image);
    image.reset();
}

void CDDPicture::cancelLoader()
{
    if (!m_loader)
        return;
    CDDPictureLoader *loader = m_loader.data();
    // Cleared first, so that code run by the cancel announcement finds no loader here. The picture
    // is still alive, so unlike in the destructor the loader is cancelled before it is released.
    m_loader = nullptr;
    loader->cancelLoading();
    loader->pictureReleased();
    loader->deleteLater();
}

void CDDPicture::readURLFields(const QString &name)
{
    m_url.clear();
    m_site.clear();
    // The shorter prefix also matches the NEED_LOAD and LOADED names. "PREFIX_URL_LOADED A B"
    // gives the address A and the site B; a missing field stays empty.
    if (!name.startsWith(QLatin1String(kImagePrefixURL)))
        return;
    const QStringList fields = name.split(QLatin1Char(' '));
    m_url = fields.value(1);
    if (fields.size() > 2)
        m_site = fields.at(2);
}

void CDDPicture::setData(CDDImageRef image)
{
    // Must come first: a loader still working for the old placeholder could otherwise replace the
    // new image.
    cancelLoader();
    m_url.clear();
    m_site.clear();
    if (image != m_image)
        m_image = std::move(image);
    const QString name = m_image ? m_image->name() : QString();
    readURLFields(name);
    if (name.startsWith(QLatin1String(kImagePrefixURLNeedLoad))) {
        const QStringList fields = name.split(QLatin1Char(' '));
        QString loadedName;
        // "PREFIX_URL_NEED_LOAD A B" becomes "PREFIX_URL_LOADED A B". The arguments go into one
        // arg() call because chained calls would take a "%2" inside an address for a place marker.
        if (fields.size() > 2 && !fields.at(2).isEmpty())
            loadedName = QStringLiteral("%1 %2 %3").arg(QLatin1String(kImagePrefixURLLoaded), m_url, fields.at(2));
        else
            loadedName = QStringLiteral("%1 %2").arg(QLatin1String(kImagePrefixURLLoaded), m_url);
        if (CDDImageRef loaded = CDDImageRegistry::imageNamed(loadedName)) {
            // Downloaded before in this run.
            m_image = loaded;
            readURLFields(loadedName);
        } else {
            startLoader(name);
        }
    }
    m_cacheInvalid = true;
}

namespace {
CDDPicture::LoaderMaker &loaderMaker()
{
    static CDDPicture::LoaderMaker maker;
    return maker;
}
} // namespace

void CDDPicture::setLoaderMaker(LoaderMaker maker)
{
    loaderMaker() = std::move(maker);
}

void CDDPicture::startLoader(const QString &name)
{
    CDDPictureLoader *loader = loaderMaker() ? loaderMaker()(this, name) : nullptr;
    if (!loader)
        return; // no usable address: the placeholder stays
    // Both members are set before startLoading, so a loader that ends at once finds the picture in
    // its loading state and nothing here overwrites the outcome.
    m_loader = loader;
    m_loading = true;
    loader->startLoading();
}

void CDDPicture::setSrcRect(double x, double y, double width, double height)
{
    crop = QRectF(x, y, width, height);
    hasCrop = true;
    m_cacheInvalid = true;
}

void CDDPicture::onDelete()
{
    // The loader is only stopped; the destructor or cancelLoader disposes of it.
    if (m_loader)
        m_loader->cancelLoading();
}

void CDDPicture::UpdateNameCash()
{
    // The address and site are copies taken from the name, so they must be read again when the
    // image or its name changes.
    readURLFields(m_image ? m_image->name() : QString());
}

void CDDPicture::setLoadedImage(CDDImageRef image)
{
    const double oldW = getImageSizeX(), oldH = getImageSizeY();
    // Keeps the placeholder until its name can be cleared; once m_image is replaced, this may be
    // the last hold, which releaseImage checks.
    CDDImageRef old = m_image;
    m_image = std::move(image);
    const double newW = getImageSizeX(), newH = getImageSizeY();
    // The crop was set on the placeholder; it keeps its place on the full picture. A
    // placeholder or picture of no size leaves the crop as it is.
    if (oldW > 0 && oldH > 0 && newW > 0 && newH > 0) {
        // From a 100 by 50 placeholder to a 400 by 200 picture both factors are 4, and a crop of
        // (10, 5, 50, 25) becomes (40, 20, 200, 100).
        const double fx = newW / oldW, fy = newH / oldH;
        crop = QRectF(crop.x() * fx, crop.y() * fy, crop.width() * fx, crop.height() * fy);
    }
    releaseImage(old);
    UpdateNameCash();
    m_cacheInvalid = true;
}

void CDDPicture::updateImage()
{
    m_cacheInvalid = true;
    // Kept as the last step, because an observer may delete the component that owns this picture.
    NotificationCenter::defaultCenter()->post(QString::fromLatin1(kImageHasLoadedFromInternet), this,
                                              {{QStringLiteral("url"), m_url}});
}

CDDImageRef CDDPicture::getDataFromRef(const CDDString &refString)
{
    const QString ref = refString.getData();
    if (ref.isEmpty())
        return nullptr;
    const QFileInfo info(ref);
    const CDDPictureServices &s = services();
    if (info.suffix() == QLatin1String("hpi")) {
        if (s.loadClipArtFile)
            if (CDDImageRef img = s.loadClipArtFile(ref))
                return img;
    } else if (info.isFile()) {
        if (CDDImageRef img = CDDImage::fromFile(ref))
            return img;
    }
    // Reached also when the file is missing or unreadable; only the file name counts here, not its
    // folder.
    if (s.loadFullSizedImage)
        if (CDDImageRef img = s.loadFullSizedImage(info.fileName()))
            return img;
    // A package renamed by the system's backup ("Doc.pkg" kept as "Doc~.pkg").
    const QFileInfo dir(info.path());
    const QString base = dir.completeBaseName();
    // "/a/Doc.pkg/p.png" leads to "/a/Doc~.pkg/p.png". A relative "Doc.pkg/p.png" is left out,
    // since its package has "." as its path.
    if (!base.isEmpty() && !dir.path().isEmpty() && dir.path() != QLatin1String(".")) {
        const QString parent = dir.dir().path();
        QString sibling = base + QLatin1Char('~');
        if (!dir.suffix().isEmpty())
            sibling += QLatin1Char('.') + dir.suffix();
        const QString candidate = QDir(QDir(parent).filePath(sibling)).filePath(info.fileName());
        if (QFileInfo(candidate).isFile())
            return CDDImage::fromFile(candidate);
    }
    return nullptr;
}
