// JPEG and TIFF files of export bitmaps. RGB goes through Qt's image writers; CMYK is converted
// from sRGB with lcms2 to the CMYK profile ghostscript installs and written with libtiff and
// libjpeg, the profile embedded, one row at a time (no second whole-page buffer).

#include "document/CCDocumentExport.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <lcms2.h>
#include <tiffio.h>

#include <cmath>
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

QByteArray readProfile()
{
    QFile file(CCExportEncoding::cmykProfilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// sRGB (Qt's RGB32 rows, B G R x in memory) to the CMYK profile, ink values 0 (none) to 255.
class CmykConverter
{
public:
    explicit CmykConverter(const QByteArray &profile)
    {
        if (profile.isEmpty())
            return;
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE cmyk = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
        if (srgb && cmyk)
            m_transform = cmsCreateTransform(srgb, TYPE_BGRA_8, cmyk, TYPE_CMYK_8, INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_BLACKPOINTCOMPENSATION);
        if (srgb)
            cmsCloseProfile(srgb);
        if (cmyk)
            cmsCloseProfile(cmyk);
    }
    ~CmykConverter()
    {
        if (m_transform)
            cmsDeleteTransform(m_transform);
    }
    CmykConverter(const CmykConverter &) = delete;
    CmykConverter &operator=(const CmykConverter &) = delete;

    bool isValid() const { return m_transform != nullptr; }

    // One row; paper white stays without ink whatever the profile's white point maps to.
    void convert(const QImage &image, int y, unsigned char *out) const
    {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const int width = image.width();
        auto white = [row](int x) { return (row[x] & 0xFFFFFF) == 0xFFFFFF; };
        // Runs of paper white need no transform.
        for (int x = 0; x < width;) {
            int end = x;
            if (white(x)) {
                while (end < width && white(end))
                    ++end;
                std::memset(out + 4 * x, 0, size_t(end - x) * 4);
            } else {
                while (end < width && !white(end))
                    ++end;
                cmsDoTransform(m_transform, row + x, out + 4 * x, cmsUInt32Number(end - x));
            }
            x = end;
        }
    }

private:
    cmsHTRANSFORM m_transform = nullptr;
};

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

// libtiff over a growing byte array.
struct TiffMemory
{
    QByteArray data;
    toff_t position = 0;

    static tsize_t read(thandle_t, tdata_t, tsize_t) { return 0; }
    static tsize_t write(thandle_t h, tdata_t buffer, tsize_t size)
    {
        auto *m = static_cast<TiffMemory *>(h);
        const qint64 end = qint64(m->position) + size;
        if (end > m->data.size())
            m->data.resize(end);
        std::memcpy(m->data.data() + m->position, buffer, size_t(size));
        m->position = toff_t(end);
        return size;
    }
    static toff_t seek(thandle_t h, toff_t offset, int whence)
    {
        auto *m = static_cast<TiffMemory *>(h);
        qint64 target = qint64(offset);
        if (whence == SEEK_CUR)
            target += qint64(m->position);
        else if (whence == SEEK_END)
            target += m->data.size();
        if (target < 0)
            return toff_t(-1);
        m->position = toff_t(target);
        return m->position;
    }
    static int close(thandle_t) { return 0; }
    static toff_t size(thandle_t h) { return toff_t(static_cast<TiffMemory *>(h)->data.size()); }
    static int map(thandle_t, tdata_t *, toff_t *) { return 0; }
    static void unmap(thandle_t, tdata_t, toff_t) {}
};

QByteArray cmykTiff(const CCExportBitmap &bitmap, bool lzw)
{
    const QByteArray profile = readProfile();
    CmykConverter converter(profile);
    if (!converter.isValid())
        return QByteArray();
    const QImage image = opaque(bitmap.image);
    TiffMemory memory;
    TIFF *tif = TIFFClientOpen("export.tiff", "w", &memory, TiffMemory::read, TiffMemory::write, TiffMemory::seek,
                               TiffMemory::close, TiffMemory::size, TiffMemory::map, TiffMemory::unmap);
    if (!tif)
        return QByteArray();
    const uint32_t width = uint32_t(image.width()), height = uint32_t(image.height());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(bitmap.dpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(bitmap.dpi));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, uint32_t(-1)));
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    std::vector<unsigned char> row(size_t(width) * 4);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        converter.convert(image, int(y), row.data());
        ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
    }
    TIFFClose(tif);
    return ok ? memory.data : QByteArray();
}

struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    static void exit(j_common_ptr cinfo)
    {
        std::longjmp(reinterpret_cast<JpegError *>(cinfo->err)->jump, 1);
    }
    static void silence(j_common_ptr) {}
};

QByteArray cmykJpeg(const CCExportBitmap &bitmap, int quality)
{
    const QByteArray profile = readProfile();
    CmykConverter converter(profile);
    if (!converter.isValid())
        return QByteArray();
    const QImage image = opaque(bitmap.image);
    jpeg_compress_struct cinfo;
    JpegError error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegError::exit;
    error.manager.output_message = JpegError::silence;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row(size_t(image.width()) * 4);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return QByteArray();
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_CMYK); // with the Adobe marker: samples stored inverted
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.density_unit = 1;
    cinfo.X_density = UINT16(std::lround(bitmap.dpi));
    cinfo.Y_density = UINT16(std::lround(bitmap.dpi));
    jpeg_start_compress(&cinfo, TRUE);
    jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET *>(profile.constData()),
                           unsigned(profile.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        converter.convert(image, int(cinfo.next_scanline), row.data());
        for (unsigned char &v : row)
            v = 255 - v;
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray data(reinterpret_cast<const char *>(buffer), int(size));
    std::free(buffer);
    return data;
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
