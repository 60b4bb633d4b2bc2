// The CMYK writers of the export (see CCCmykModuleApi.h): sRGB converted with lcms2 to the
// CMYK profile, written with libtiff and libjpeg, the profile embedded, one row at a time (no
// second whole-page buffer).

#include "document/cmyk/CCCmykModuleApi.h"

#include <QByteArray>
#include <QImage>

#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

// sRGB (Qt's RGB32 rows, B G R x in memory) to the CMYK profile, ink values 0 (none) to 255.
class CmykConverter
{
public:
    // Leaves the transform null when the profile is empty, cannot be opened or does not suit a
    // CMYK output. isValid() reports this, and it must be checked before convert(), which uses the
    // transform unchecked.
    explicit CmykConverter(const QByteArray &profile)
    {
        if (profile.isEmpty())
            return;
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE cmyk = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
        if (srgb && cmyk)
            m_transform = cmsCreateTransform(srgb, TYPE_BGRA_8, cmyk, TYPE_CMYK_8, INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_BLACKPOINTCOMPENSATION);
        // The finished transform does not need its profiles, so both are closed here. Each is
        // tested on its own because one may have opened when the other did not.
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
    // The destructor frees the transform handle, so a copy would free it a second time.
    CmykConverter(const CmykConverter &) = delete;
    CmykConverter &operator=(const CmykConverter &) = delete;

    bool isValid() const { return m_transform != nullptr; }

    // One row; paper white stays without ink whatever the profile's white point maps to.
    void convert(const QImage &image, int y, unsigned char *out) const
    {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const int width = image.width();
        // The mask drops the top byte, so 0xFFFFFFFF and 0x00FFFFFF both count as white.
        auto white = [row](int x) { return (row[x] & 0xFFFFFF) == 0xFFFFFF; };
        // Runs of paper white need no transform.
        for (int x = 0; x < width;) {
            // Each pass takes the longest run of one sort from x on, at least one pixel, so the
            // loop moves forward. With pixels white, white, red, red, white, it clears output
            // bytes 0 to 7, transforms two pixels into bytes 8 to 15, then clears bytes 16 to 19.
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

// libtiff over a growing byte array.
struct TiffMemory
{
    QByteArray data;
    toff_t position = 0;

    static tsize_t read(thandle_t, tdata_t, tsize_t) { return 0; }
    // Writes at the current position, growing the array only when the block passes its end. With
    // 100 bytes held, 4 bytes at position 8 overwrite in place, while 10 bytes at position 96 grow
    // it to 106. libtiff relies on the overwriting to go back and fill in offsets.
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
        // toff_t is unsigned, so a backward step arrives as a huge number; the signed cast makes
        // it negative again. SEEK_SET needs no branch, as the offset is then the target itself.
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
    // Nothing to release: the bytes belong to the TiffMemory, which is still read after TIFFClose.
    static int close(thandle_t) { return 0; }
    static toff_t size(thandle_t h) { return toff_t(static_cast<TiffMemory *>(h)->data.size()); }
    // Zero tells libtiff that the data cannot be memory-mapped.
    static int map(thandle_t, tdata_t *, toff_t *) { return 0; }
    static void unmap(thandle_t, tdata_t, toff_t) {}
};

QByteArray cmykTiff(const QImage &image, double dpi, const QByteArray &profile, bool lzw)
{
    CmykConverter converter(profile);
    if (!converter.isValid())
        return QByteArray();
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
    // With this ink set 0 means no ink and 255 full ink, just what convert() delivers, so the rows
    // are written unchanged, unlike in cmykJpeg.
    TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
    // The default strip height is worked out from the row size, so width, samples and bits must be
    // set before this.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, uint32_t(-1)));
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    std::vector<unsigned char> row(size_t(width) * 4);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        converter.convert(image, int(y), row.data());
        ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
    }
    // Closing flushes the last strip and writes the directory, so memory.data is a complete file
    // only after this call. It also runs after a failed row, to free the handle.
    TIFFClose(tif);
    return ok ? memory.data : QByteArray();
}

struct JpegError
{
    // Must stay the first member: libjpeg hands back only a pointer to the manager, and exit()
    // casts that to the whole JpegError to reach the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // libjpeg expects error_exit not to return, and its default ends the process. The jump goes
    // back to the setjmp in cmykJpeg instead.
    static void exit(j_common_ptr cinfo)
    {
        std::longjmp(reinterpret_cast<JpegError *>(cinfo->err)->jump, 1);
    }
    static void silence(j_common_ptr) {}
};

QByteArray cmykJpeg(const QImage &image, double dpi, const QByteArray &profile, int quality)
{
    CmykConverter converter(profile);
    if (!converter.isValid())
        return QByteArray();
    jpeg_compress_struct cinfo;
    JpegError error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegError::exit;
    error.manager.output_message = JpegError::silence;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Declared before the setjmp, so a jump back skips no destructor and the vector is freed by
    // the normal return.
    std::vector<unsigned char> row(size_t(image.width()) * 4);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return QByteArray();
    }
    // The error manager has to be in place before this call, since creating the compressor can
    // itself report an error.
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults depend on the input colour space, so that is set first; the colour space and
    // quality calls below then adjust them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_CMYK); // with the Adobe marker: samples stored inverted
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.density_unit = 1;
    cinfo.X_density = UINT16(std::lround(dpi));
    cinfo.Y_density = UINT16(std::lround(dpi));
    jpeg_start_compress(&cinfo, TRUE);
    // The profile goes into marker segments, which libjpeg accepts only between the start of
    // compression and the first row.
    jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET *>(profile.constData()),
                           unsigned(profile.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        converter.convert(image, int(cinfo.next_scanline), row.data());
        // Turns ink amounts into the inverted samples: no ink, 0, becomes 255 and full ink, 255,
        // becomes 0. convert() refills the whole row each time, so inverting in place is harmless.
        for (unsigned char &v : row)
            v = 255 - v;
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_finish_compress sets the final buffer and size, so they are read only after it. libjpeg
    // leaves the buffer to the caller, hence the copy and then the free.
    QByteArray data(reinterpret_cast<const char *>(buffer), int(size));
    std::free(buffer);
    return data;
}

} // namespace

// C linkage keeps the symbol name unmangled for lookup by name, and the default visibility exports
// it even if the build hides other symbols. The table is static, so callers must not free it.
extern "C" __attribute__((visibility("default"))) const CCCmykModuleApi *lumoraCmykModule()
{
    static const CCCmykModuleApi api{kCCCmykModuleVersion, &cmykTiff, &cmykJpeg};
    return &api;
}
