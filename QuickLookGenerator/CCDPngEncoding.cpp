#include "QuickLookGenerator/CCDPngEncoding.h"

#include <png.h>

#include <QtGlobal>

#include <cstring>
#include <limits>

bool CCDEncodePng(const QImage &image, QByteArray *png, QString *error)
{
    // An opaque image needs no conversion at all: its 32-bit pixels are 0xffRRGGBB words.
    const QImage pixels = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                                : image.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull()) {
        if (error)
            *error = QStringLiteral("No memory for the thumbnail.");
        return false;
    }
    png_image description;
    std::memset(&description, 0, sizeof description);
    description.version = PNG_IMAGE_VERSION;
    description.width = png_uint_32(pixels.width());
    description.height = png_uint_32(pixels.height());
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    description.format = PNG_FORMAT_BGRA;
#else
    description.format = PNG_FORMAT_ARGB;
#endif
    description.flags = PNG_IMAGE_FLAG_FAST;
    const png_int_32 stride = png_int_32(pixels.bytesPerLine());
    // Written once into room for the largest PNG the pixels can make (compressing is most of the
    // work); only where that bound is out of reach does a first call measure.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(description);
    constexpr png_alloc_size_t kLargestBuffer = png_alloc_size_t(256) * 1024 * 1024;
    if (size == 0 || size > kLargestBuffer) {
        size = 0;
        if (!png_image_write_to_memory(&description, nullptr, &size, 0, pixels.constBits(), stride, nullptr))
            size = 0;
    }
    if (size > 0 && size <= png_alloc_size_t(std::numeric_limits<qsizetype>::max())) {
        png->resize(qsizetype(size));
        if (png_image_write_to_memory(&description, png->data(), &size, 0, pixels.constBits(), stride, nullptr)) {
            png->resize(qsizetype(size));
            return true;
        }
    }
    if (error)
        *error = QStringLiteral("The thumbnail cannot be encoded: %1").arg(QString::fromLatin1(description.message));
    png_image_free(&description);
    png->clear();
    return false;
}
