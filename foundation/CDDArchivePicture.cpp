// How pictures are written into the archive and read back.
//
// In a document package a picture becomes a file of the package: its original file bytes
// where it was read from a file (PNG, JPEG, PDF, EPS, SVG ...), an LZW TIFF for a bitmap made in
// memory. The picture's data reference then names that file, and the caller stores the name.
// In memory (pasteboard, duplicates) the same bytes travel inline in a small dictionary. Pictures
// known by name (clip art, art of the application) are stored by name when saving templates.
#include "foundation/CDDArchive.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDArchive_p.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/CDDPicture.h"
#include "foundation/FTMaskImage.h"
#include "platform/PropertyList.h"
#include "platform/SafeFile.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSettings>

namespace {

// Keys of the inline form of a picture and of live-link data.
const QString kPictureVersion = QStringLiteral("Picture Version");
const QString kPictureType = QStringLiteral("Type");
const QString kPictureData = QStringLiteral("Data");
const QString kPictureName = QStringLiteral("Name");
const QString kLinkVersion = QStringLiteral("Link Version");
const QString kLinkData = QStringLiteral("Link Data");

constexpr qint64 kMaxPictureBytes = qint64(1) << 30;

QString lastComponent(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

QString withExtension(const QString &name, const QString &extension)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QLatin1Char('.') + extension;
}

// The bytes of a plain file name inside `folder`, when it is a readable regular file.
bool readFileIn(const QString &folder, const QString &name, QByteArray *data)
{
    if (folder.isEmpty() || !CDDArchive::isPlainPackageName(name))
        return false;
    return SafeFile::readRegularFile(QDir(folder).filePath(name), data, kMaxPictureBytes);
}

struct Encoded
{
    QByteArray data;
    QString extension;
};

// The picture in its best form: the bytes of the file it was read from, or a TIFF of its
// pixels ("FTSavePlainTIFF": uncompressed, otherwise LZW).
Encoded encodeBest(const CDDImage &image)
{
    static const QHash<QString, QString> extensions{
        {QStringLiteral("pdf"), QStringLiteral("pdf")}, {QStringLiteral("eps"), QStringLiteral("eps")},
        {QStringLiteral("svg"), QStringLiteral("svg")}, {QStringLiteral("png"), QStringLiteral("png")},
        {QStringLiteral("jpeg"), QStringLiteral("jpg")}, {QStringLiteral("jpg"), QStringLiteral("jpg")},
        {QStringLiteral("gif"), QStringLiteral("gif")}, {QStringLiteral("tiff"), QStringLiteral("tif")},
        {QStringLiteral("tif"), QStringLiteral("tif")}, {QStringLiteral("bmp"), QStringLiteral("bmp")},
        {QStringLiteral("webp"), QStringLiteral("webp")},
    };
    const QString format = image.fileFormat().toLower();
    const QString ext = extensions.value(format);
    if (!image.fileData().isEmpty() && !ext.isEmpty())
        return {image.fileData(), ext};

    const QImage pixels = image.image();
    if (pixels.isNull())
        return {};
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(QSettings().value(QStringLiteral("FTSavePlainTIFF")).toBool() ? 0 : 1);
    if (!writer.write(pixels))
        return {};
    return {tiff, QStringLiteral("tif")};
}

QByteArray encodeLinkData(const QVariantMap &link)
{
    QByteArray xml;
    QString error;
    if (!PropertyList::write(QVariantMap{{kLinkVersion, QStringLiteral("1")}, {kLinkData, link}},
                             PropertyList::Format::Xml, &xml, &error)) {
        qWarning("The live-link data of a picture cannot be stored: %s", qPrintable(error));
        return QByteArray();
    }
    return xml;
}

bool decodeLinkData(const QByteArray &xml, QVariantMap *link)
{
    const auto parsed = PropertyList::read(xml);
    if (!parsed.ok || parsed.value.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant data = parsed.value.toMap().value(kLinkData);
    if (data.typeId() != QMetaType::QVariantMap)
        return false;
    *link = data.toMap();
    return true;
}

// Gives a read image its registered name, or answers the live image that holds it already.
CDDImageRef named(CDDImageRef image, const QString &name)
{
    if (!image || name.isEmpty())
        return image;
    if (CDDImageRef existing = CDDImageRegistry::imageNamed(name))
        return existing;
    CDDImageRegistry::setName(image, name);
    return image;
}

CDDImageRef loadFullSized(const QString &name)
{
    if (const auto &load = CDDPicture::services().loadFullSizedImage)
        return load(name);
    return CDDImage::fromImage(CCEnvironment::loadFullSizedImage(name));
}

// A picture stored by name: the registry, the application's art and masks, clip art.
CDDImageRef findNamedPicture(const QString &name)
{
    const QString fullSize = QLatin1String(kImagePrefixFullSize) + name;
    const QString fullSizePdf = QLatin1String(kImagePrefixFullSize) + withExtension(name, QStringLiteral("pdf"));
    for (const QString &registered : {fullSize, fullSizePdf})
        if (CDDImageRef image = CDDImageRegistry::imageNamed(registered))
            return image;

    QByteArray bytes;
    for (const QString &folder : {CCEnvironment::postArtPath(), CCEnvironment::maskPath()})
        if (readFileIn(folder, name, &bytes))
            if (CDDImageRef image = CDDImage::fromData(bytes))
                return named(image, fullSize);
    if (CDDImageRef image = loadFullSized(name))
        return named(image, fullSize);

    const QString file = lastComponent(name);
    QString folder = CCEnvironment::clipArtPath();
    if (folder.isEmpty() || !QFileInfo::exists(QDir(folder).filePath(file)))
        folder = CCEnvironment::bundleClipArtPath();
    if (readFileIn(folder, file, &bytes))
        if (CDDImageRef image = CDDImage::fromData(bytes))
            return named(image, fullSize);
    if (readFileIn(folder, withExtension(file, QStringLiteral("pdf")), &bytes))
        if (CDDImageRef image = CDDImage::fromData(bytes))
            return named(image, fullSizePdf);
    return nullptr;
}

} // namespace

void CDDArchive::SetData(const char *key, CDDPicture &picture) const
{
    if (!key)
        return;
    const CDDImageRef image = picture.getData();
    const QString tempPath = CCEnvironment::tempPath();

    if (!image) {
        // A picture not loaded yet: its file in the temporary folder goes into the package.
        const QString ref = picture.getDataRef().getData();
        if (!ref.isEmpty()) {
            QByteArray bytes;
            const QString name = readFileIn(tempPath, lastComponent(ref), &bytes)
                ? addPackageEntry(bytes, lastComponent(ref)) : QString();
            if (!name.isEmpty())
                picture.setDataRef(name);
            else
                qWarning("error saving image data '%s' from prefetch data", qPrintable(ref));
        }
    } else {
        QString pictureName = image->name();
        if (pictureName.startsWith(QLatin1String(kImagePrefixFullSize)))
            pictureName = pictureName.mid(int(qstrlen(kImagePrefixFullSize)));
        const bool byName = !pictureName.isEmpty() && !pictureName.startsWith(QLatin1String(kImagePrefixFile))
            && !pictureName.startsWith(QLatin1String(kImagePrefixURL)) && CCEnvironment::saveAsTemplate();
        if (byName) {
            picture.setDataRef(pictureName);
            store(key, pictureName);
        } else {
            const Encoded best = encodeBest(*image);
            bool inPackage = false;
            if (packageType == kPackageDocument) {
                const QString ref = picture.getDataRef().getData();
                QString name = lastComponent(ref.isEmpty() ? pictureName : ref);
                QByteArray bytes;
                // The copy in the temporary folder is used only when it is this picture's own file;
                // a file that merely has the name may be stale or another picture's.
                // (The package takes the picture's own bytes, not the copy just read.)
                QByteArray copy;
                if (!name.isEmpty() && !image->fileData().isEmpty()
                    && QFileInfo(QDir(tempPath).filePath(name)).size() == image->fileData().size()
                    && readFileIn(tempPath, name, &copy) && copy == image->fileData()) {
                    bytes = image->fileData();
                } else if (!best.extension.isEmpty()) {
                    name = lastComponent(CCEnvironment::nextTempFileGUID(
                        withExtension(CCEnvironment::tempFileGUID(), best.extension), tempPath));
                    bytes = best.data;
                } else {
                    name.clear();
                }
                if (!name.isEmpty() && !bytes.isEmpty()) {
                    const QString stored = addPackageEntry(bytes, name);
                    if (!stored.isEmpty()) {
                        picture.setDataRef(stored);
                        inPackage = true;
                    }
                }
            }
            if (!inPackage && !best.data.isEmpty()) {
                QVariantMap inline_{{kPictureVersion, QStringLiteral("1")}, {kPictureType, best.extension},
                                    {kPictureData, best.data}};
                if (!image->name().isEmpty())
                    inline_.insert(kPictureName, image->name());
                store(key, inline_);
            }
        }
    }

    // Live-editing link data beside the picture.
    const QVariantMap link = picture.linkBackData();
    if (link.isEmpty())
        return;
    const QByteArray linkKey = QByteArray(key) + '-' + key_LinkBackSuffix;
    const QByteArray encoded = encodeLinkData(link);
    if (encoded.isEmpty())
        return;
    if (packageType == kPackageDocument) {
        const QString ref = lastComponent(picture.getDataRef().getData());
        const QString base = withExtension(ref.isEmpty() ? CCEnvironment::tempFileGUID() : ref, QStringLiteral("xml"));
        const QString name = addPackageEntry(encoded, lastComponent(CCEnvironment::nextTempFileGUID(base, tempPath)));
        if (!name.isEmpty())
            store(linkKey.constData(), name);
    } else {
        store(linkKey.constData(), encoded);
    }
}

bool CDDArchive::GetData(const char *key, CDDPicture &picture) const
{
    if (!key)
        return false;
    const QVariant v = value(key);
    bool result = false;
    if (v.typeId() == QMetaType::QString) {
        const QString name = v.toString();
        CDDImageRef image = name.isEmpty() ? nullptr : findNamedPicture(name);
        if (!image || image->size().isEmpty()) {
            qWarning("Picture %s not found", qPrintable(name));
            return false;
        }
        if (qstrcmp(key, key_MaskPicture) == 0 && !image->isVector()) {
            QImage mask = image->image();
            if (convertMaskImage(mask))
                image = CDDImage::fromImage(mask);
        }
        picture.setData(image);
        result = true;
    } else if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QByteArray) {
        QByteArray bytes;
        QString name;
        if (v.typeId() == QMetaType::QVariantMap) {
            const QVariantMap d = v.toMap();
            bool versionOk = false;
            const int version = d.value(kPictureVersion).toString().toInt(&versionOk);
            if (!versionOk || version < 1 || d.value(kPictureData).typeId() != QMetaType::QByteArray)
                return false;
            bytes = d.value(kPictureData).toByteArray();
            if (d.value(kPictureName).typeId() == QMetaType::QString)
                name = d.value(kPictureName).toString();
        } else {
            bytes = v.toByteArray();
        }
        QString error;
        CDDImageRef image = CDDImage::fromData(bytes, &error);
        if (!image) {
            qWarning("A picture of the document cannot be read: %s", qPrintable(error));
            return false;
        }
        picture.setData(named(image, name));
        result = true;
    } else if (v.isValid()) {
        return false;
    }

    const QVariant link = value((QByteArray(key) + '-' + key_LinkBackSuffix).constData());
    QByteArray linkBytes;
    if (link.typeId() == QMetaType::QString)
        readPackageFile(link.toString(), &linkBytes, kMaxPictureBytes);
    else if (link.typeId() == QMetaType::QByteArray)
        linkBytes = link.toByteArray();
    QVariantMap linkData;
    if (!linkBytes.isEmpty() && decodeLinkData(linkBytes, &linkData))
        picture.setLinkBackData(linkData);
    return result;
}
