#include "foundation/FTJpeg.h"

#include "platform/RuntimeLibrary.h"

#include <QColorSpace>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace FTJpeg {

namespace {

struct JpegApi
{
    decltype(&jpeg_std_error) stdError = nullptr;
    decltype(&jpeg_CreateDecompress) create = nullptr;
    decltype(&jpeg_destroy_decompress) destroy = nullptr;
    decltype(&jpeg_mem_src) memorySource = nullptr;
    decltype(&jpeg_save_markers) saveMarkers = nullptr;
    decltype(&jpeg_read_header) readHeader = nullptr;
    decltype(&jpeg_calc_output_dimensions) outputDimensions = nullptr;
    decltype(&jpeg_start_decompress) start = nullptr;
    decltype(&jpeg_read_scanlines) readScanlines = nullptr;
    decltype(&jpeg_read_icc_profile) readIccProfile = nullptr;
};

const JpegApi *jpegApi()
{
    static JpegApi api;
    static const RuntimeLibrary library(
        "libjpeg.so.62",
        {RuntimeLibrary::symbol("jpeg_std_error", api.stdError), RuntimeLibrary::symbol("jpeg_CreateDecompress", api.create),
         RuntimeLibrary::symbol("jpeg_destroy_decompress", api.destroy),
         RuntimeLibrary::symbol("jpeg_mem_src", api.memorySource), RuntimeLibrary::symbol("jpeg_save_markers", api.saveMarkers),
         RuntimeLibrary::symbol("jpeg_read_header", api.readHeader),
         RuntimeLibrary::symbol("jpeg_calc_output_dimensions", api.outputDimensions),
         RuntimeLibrary::symbol("jpeg_start_decompress", api.start),
         RuntimeLibrary::symbol("jpeg_read_scanlines", api.readScanlines),
         RuntimeLibrary::symbol("jpeg_read_icc_profile", api.readIccProfile)});
    return library.isAvailable() ? &api : nullptr;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the decoding, which gives the picture up. Warnings (a truncated file) are not shown.
struct ErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void noMessage(j_common_ptr) {}

// The Exif block of an APP1 marker ("Exif\0\0" and a TIFF header); 1 when it says nothing
// usable.
int exifOrientation(const JOCTET *data, unsigned length)
{
    if (length < 6 + 8 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 1;
    const JOCTET *tiff = data + 6;
    const unsigned size = length - 6;
    bool big;
    if (std::memcmp(tiff, "II*\0", 4) == 0)
        big = false;
    else if (std::memcmp(tiff, "MM\0*", 4) == 0)
        big = true;
    else
        return 1;
    const auto u16 = [&](unsigned at) {
        return big ? unsigned(tiff[at]) << 8 | tiff[at + 1] : unsigned(tiff[at + 1]) << 8 | tiff[at];
    };
    const auto u32 = [&](unsigned at) {
        return big ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at);
    };
    const unsigned ifd = u32(4);
    if (ifd > size || size - ifd < 2)
        return 1;
    const unsigned entries = u16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        const unsigned entry = ifd + 2 + i * 12;
        if (entry > size || size - entry < 12)
            return 1;
        if (u16(entry) == 0x0112) {
            const unsigned type = u16(entry + 2), value = u16(entry + 8);
            return type == 3 && value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

// The picture turned as an Exif orientation says, as Qt's readers turn it.
QImage oriented(QImage image, int orientation)
{
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: return image.mirrored(false, true).transformed(QTransform().rotate(90));
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

// One picture's decompression. libjpeg's fatal errors jump back into the two steps below, which
// hold nothing but plain values, so that the jump skips no destructor.
struct Decoding
{
    const JpegApi *api = nullptr;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    bool created = false;
    explicit Decoding(const JpegApi *a) : api(a)
    {
        info.err = api->stdError(&errors.manager);
        errors.manager.error_exit = errorExit;
        errors.manager.output_message = noMessage;
        errors.manager.emit_message = [](j_common_ptr, int) {};
    }
    ~Decoding()
    {
        if (created)
            api->destroy(&info);
    }
    Decoding(const Decoding &) = delete;
    Decoding &operator=(const Decoding &) = delete;
};

// The header read and the output size chosen; false where the picture is not taken.
bool readHeader(Decoding &d, const QByteArray &data, int sideLimit, qint64 maxPixels)
{
    if (setjmp(d.errors.jump))
        return false;
    d.api->create(&d.info, JPEG_LIB_VERSION, sizeof(d.info));
    d.created = true;
    d.api->memorySource(&d.info, reinterpret_cast<const unsigned char *>(data.constData()),
                        static_cast<unsigned long>(data.size()));
    d.api->saveMarkers(&d.info, JPEG_APP0 + 1, 0xFFFF); // Exif, for the orientation
    d.api->saveMarkers(&d.info, JPEG_APP0 + 2, 0xFFFF); // the ICC profile
    if (d.api->readHeader(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    const JDIMENSION width = d.info.image_width, height = d.info.image_height;
    if (width == 0 || height == 0 || qint64(width) * height > maxPixels)
        return false;
    switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        d.info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        d.info.out_color_space = JCS_EXT_BGRA; // a QImage::Format_RGB32 pixel, the padding 0xFF
        break;
    default: // CMYK and YCCK pictures go through the image plugins, which turn them into RGB
        return false;
    }
    d.info.scale_num = 1;
    d.info.scale_denom = unsigned(reduction(int(std::min<JDIMENSION>(std::max(width, height), INT_MAX)), sideLimit));
    d.api->outputDimensions(&d.info);
    return d.info.output_width > 0 && d.info.output_height > 0;
}

// Every row decoded into `bits`; false where libjpeg gave up.
bool readRows(Decoding &d, uchar *bits, qsizetype bytesPerLine)
{
    if (setjmp(d.errors.jump))
        return false;
    d.api->start(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = bits + qsizetype(d.info.output_scanline) * bytesPerLine;
        if (d.api->readScanlines(&d.info, &row, 1) != 1)
            return false;
    }
    return true;
}

// The ICC profile of the picture, empty without one.
QByteArray iccProfile(Decoding &d)
{
    JOCTET *icc = nullptr;
    unsigned length = 0;
    if (setjmp(d.errors.jump))
        return QByteArray();
    if (!d.api->readIccProfile(&d.info, &icc, &length) || !icc)
        return QByteArray();
    QByteArray profile(reinterpret_cast<const char *>(icc), int(length));
    std::free(icc);
    return profile;
}

} // namespace

int reduction(int longerSide, int sideLimit)
{
    int factor = 1;
    if (sideLimit > 0)
        while (factor < 8 && longerSide / (factor * 2) >= sideLimit)
            factor *= 2;
    return factor;
}

Decoded decode(const QByteArray &data, int sideLimit, qint64 maxPixels, QImage (*makeRaster)(const QSize &, QImage::Format))
{
    const JpegApi *api = jpegApi();
    if (!api || data.size() < 4)
        return {};
    Decoding d(api);
    if (!readHeader(d, data, sideLimit, maxPixels))
        return {};
    const QSize decoded(int(d.info.output_width), int(d.info.output_height));
    const QImage::Format format = d.info.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    QImage raster = makeRaster ? makeRaster(decoded, format) : QImage(decoded, format);
    if (raster.isNull() || raster.size() != decoded || raster.format() != format)
        return {};
    if (!readRows(d, raster.bits(), raster.bytesPerLine()))
        return {};
    // The ICC profile is kept with the pixels, as the image plugin keeps it.
    if (const QByteArray icc = iccProfile(d); !icc.isEmpty())
        raster.setColorSpace(QColorSpace::fromIccProfile(icc));
    if (d.info.density_unit == 1) {
        raster.setDotsPerMeterX(int(100. * d.info.X_density / 2.54));
        raster.setDotsPerMeterY(int(100. * d.info.Y_density / 2.54));
    } else if (d.info.density_unit == 2) {
        raster.setDotsPerMeterX(int(100. * d.info.X_density));
        raster.setDotsPerMeterY(int(100. * d.info.Y_density));
    }
    int orientation = 1;
    for (jpeg_saved_marker_ptr marker = d.info.marker_list; marker && orientation == 1; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1)
            orientation = exifOrientation(marker->data, marker->data_length);
    Decoded result;
    result.filePixels = QSize(int(d.info.image_width), int(d.info.image_height));
    result.decoded = decoded;
    result.image = oriented(std::move(raster), orientation);
    return result;
}

} // namespace FTJpeg
