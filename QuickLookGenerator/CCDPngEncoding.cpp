#include "QuickLookGenerator/CCDPngEncoding.h"

#include <png.h>
#include <zlib.h>

#include <QtGlobal>

#include <csetjmp>
#include <limits>
#include <vector>

namespace {

void appendOutput(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<QByteArray *>(png_get_io_ptr(png));
    if (length > png_size_t(std::numeric_limits<int>::max()) - png_size_t(out->size()))
        png_error(png, "The thumbnail is too large.");
    out->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void noFlush(png_structp) {}

void errorExit(png_structp png, png_const_charp message)
{
    auto *error = static_cast<QString *>(png_get_error_ptr(png));
    if (error)
        *error = QStringLiteral("The thumbnail cannot be encoded: %1").arg(QString::fromLatin1(message));
    png_longjmp(png, 1);
}

void noWarning(png_structp, png_const_charp) {}

// The rows written between setjmp and the end hold nothing but plain values, so that libpng's
// jump back on an error skips no destructor.
bool writeRows(png_structp png, png_infop info, const std::vector<png_bytep> &rows, int width, int height, bool opaque,
               QByteArray *out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, appendOutput, noFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast rather than small: each row as its difference from the pixel to the left, compressed
    // as runs. On a drawn design (flat colours, gradients) the differences are mostly runs of
    // zeros; on photos the file comes out within a tenth of a low compression level's, in two
    // thirds of its time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    // A small window and hash: compressing state of 64 KB instead of zlib's 256 KB, fresh memory
    // whose pages cost more than what the larger window would save.
    png_set_compression_window_bits(png, 13);
    png_set_compression_mem_level(png, 6);
    png_write_info(png, info);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // A 32-bit pixel lies in memory as blue, green, red, alpha (or padding).
    png_set_bgr(png);
    if (opaque)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
    png_set_swap_alpha(png);
    if (opaque)
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool CCDEncodePng(const QImage &image, QByteArray *png, QString *error)
{
    // Opaque pictures are written as RGB (the padding byte of each pixel left out by libpng, no
    // copy made): a quarter fewer bytes to compress than with a constant alpha channel.
    const bool opaque = !image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (pixels.isNull()) {
        if (error)
            *error = QStringLiteral("No memory for the thumbnail.");
        return false;
    }
    png->clear();
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, errorExit, noWarning);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        if (error)
            *error = QStringLiteral("No memory for the thumbnail.");
        return false;
    }
    std::vector<png_bytep> rows(size_t(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        rows[size_t(y)] = const_cast<png_bytep>(pixels.constScanLine(y));
    // Room for the picture compressed to a third of its RGB bytes, which most thumbnails stay
    // below: the output then grows without being moved.
    png->reserve(qsizetype(pixels.width()) * pixels.height());
    const bool written = writeRows(writer, info, rows, pixels.width(), pixels.height(), opaque, png);
    png_destroy_write_struct(&writer, &info);
    if (!written)
        png->clear();
    return written;
}
