// JPEG and TIFF files of export bitmaps. RGB goes through Qt's image writers; CMYK, converted
// from sRGB to the CMYK profile ghostscript installs, through the CMYK module (lumora-cmyk.so,
// see cmyk/CCCmykModuleApi.h), loaded the first time a CMYK file is written: only the module
// links lcms2 and libtiff, so that a launch does not load them.

#include "document/CCDocumentExport.h"
#include "document/cmyk/CCCmykModuleApi.h"
#include "foundation/FTModule.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

Q_LOGGING_CATEGORY(lcCmykModule, "lumora.document.cmyk", QtWarningMsg)

namespace {

// Null when the module is missing or of another version (said once in the log).
const CCCmykModuleApi *cmykModule()
{
    static const CCCmykModuleApi *api = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList problems;
        api = FTLoadModuleOf<CCCmykModuleApi>(
            FTModuleCandidates(QStringLiteral(LUMORA_CMYK_MODULE_INSTALLED), QStringLiteral(LUMORA_CMYK_MODULE_BUILT)),
            "lumoraCmykModule", [](const CCCmykModuleApi *found) { return found->version == kCCCmykModuleVersion; },
            &problems);
        for (const QString &problem : problems)
            qCWarning(lcCmykModule) << "The CMYK module cannot be used:" << problem;
        if (!api)
            qCWarning(lcCmykModule) << "No CMYK module: CMYK pictures cannot be written.";
    });
    return api;
}

QByteArray readProfile()
{
    QFile file(CCExportEncoding::cmykProfilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An opaque RGB32 picture of the bitmap for the CMYK writers and for JPEG (which has no alpha:
// transparent parts become paper white).
QImage opaque(const QImage &image)
{
    if (image.format() == QImage::Format_RGB32)
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

QByteArray writeWithQt(const QImage &image, const char *format, int quality, int compression)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    return writer.write(image) ? data : QByteArray();
}

QByteArray cmykTiff(const CCExportBitmap &bitmap, bool lzw)
{
    const QByteArray profile = readProfile();
    const CCCmykModuleApi *api = profile.isEmpty() ? nullptr : cmykModule();
    return api ? api->tiff(opaque(bitmap.image), bitmap.dpi, profile, lzw) : QByteArray();
}

QByteArray cmykJpeg(const CCExportBitmap &bitmap, int quality)
{
    const QByteArray profile = readProfile();
    const CCCmykModuleApi *api = profile.isEmpty() ? nullptr : cmykModule();
    return api ? api->jpeg(opaque(bitmap.image), bitmap.dpi, profile, quality) : QByteArray();
}

} // namespace

QString CCExportEncoding::cmykProfilePath()
{
    for (const char *path : {"/usr/share/color/icc/ghostscript/default_cmyk.icc",
                             "/usr/share/color/icc/ghostscript/ps_cmyk.icc"})
        if (QFile::exists(QLatin1String(path)))
            return QLatin1String(path);
    return QString();
}

QByteArray CCExportEncoding::jpeg(const CCExportBitmap &bitmap, double compressionFactor)
{
    if (bitmap.isNull())
        return QByteArray();
    const int quality = std::clamp(int(std::lround(compressionFactor * 10)), 0, 100);
    if (bitmap.colorModel == 1)
        return cmykJpeg(bitmap, quality);
    return writeWithQt(opaque(bitmap.image), "jpeg", quality, -1);
}

QByteArray CCExportEncoding::tiff(const CCExportBitmap &bitmap, bool lzw)
{
    if (bitmap.isNull())
        return QByteArray();
    if (bitmap.colorModel == 1)
        return cmykTiff(bitmap, lzw);
    // Qt's TIFF writer: compression 1 is LZW.
    return writeWithQt(bitmap.image, "tiff", -1, lzw ? 1 : 0);
}
