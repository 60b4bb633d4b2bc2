#include "foundation/CDDImage.h"
#include "foundation/FTJpeg.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

namespace {

// A picture with a different colour in each corner and a gradient across, so that any turn,
// mirror or shift of the rows shows.
QImage pattern(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) % 256));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 4, height / 4, Qt::red);
    painter.fillRect(width - width / 4, 0, width / 4, height / 4, Qt::green);
    painter.fillRect(0, height - height / 4, width / 4, height / 4, Qt::blue);
    painter.end();
    return image.convertToFormat(format);
}

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// The file with an Exif block after its start that gives the orientation (1 to 8), in either
// byte order.
QByteArray withOrientation(QByteArray file, int orientation, bool bigEndian)
{
    const auto u16 = [bigEndian](unsigned v) {
        QByteArray two(2, '\0');
        two[bigEndian ? 0 : 1] = char(v >> 8);
        two[bigEndian ? 1 : 0] = char(v & 0xff);
        return two;
    };
    QByteArray tiff = bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
    tiff += bigEndian ? QByteArray("\0\0\0\x08", 4) : QByteArray("\x08\0\0\0", 4);
    tiff += u16(1);                                                    // one entry
    tiff += u16(0x0112) + u16(3) + (bigEndian ? QByteArray("\0\0\0\x01", 4) : QByteArray("\x01\0\0\0", 4));
    tiff += u16(unsigned(orientation)) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    const QByteArray block = QByteArray("Exif\0\0", 6) + tiff;
    const unsigned length = unsigned(block.size()) + 2;
    QByteArray marker("\xff\xe1\0\0", 4);
    marker[2] = char(length >> 8);
    marker[3] = char(length & 0xff);
    file.insert(2, marker + block);
    return file;
}

// What Qt's JPEG plugin reads from the same bytes, at the same size.
QImage pluginRead(const QByteArray &bytes, const QSize &scaled = QSize())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    return reader.read();
}

// A CMYK JPEG picture, which Qt's writer does not make.
QByteArray cmykJpeg(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(width * 4);
    for (int x = 0; x < width; ++x) {
        row[x * 4] = 255; // no cyan (Adobe's inverted values)
        row[x * 4 + 1] = 0;
        row[x * 4 + 2] = 255;
        row[x * 4 + 3] = 255;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(out), int(size));
    std::free(out);
    return bytes;
}

} // namespace

// The decoder gives the pixels, size, turn and resolution Qt's JPEG plugin gives for the same
// file: every orientation, reductions whose sides round up, grey pictures, a resolution.
TEST(FTJpeg, DecodesAsTheImagePluginDoes)
{
    QImage dense = pattern(256, 176);
    dense.setDotsPerMeterX(11811); // 300 dpi
    dense.setDotsPerMeterY(5906);  // 150 dpi
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int sideLimit;
        QSize file, decoded;
    };
    const QImage colour = pattern(256, 176);
    std::vector<Case> cases;
    // Orientations 1 to 8 of the Exif tag: upright, mirrored, turned 180, flipped, flipped and
    // turned 90, turned 90, mirrored and turned 90, turned 270.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QByteArray bytes = withOrientation(jpeg(colour), orientation, orientation % 2 == 0);
        const char *name = orientation == 1 ? "orientation 1" : orientation == 6 ? "orientation 6" : "an orientation";
        cases.push_back({name, bytes, 0, {256, 176}, {256, 176}});
        cases.push_back({name, bytes, 60, {256, 176}, {64, 44}}); // a quarter
    }
    cases.push_back({"a half", jpeg(colour), 100, {256, 176}, {128, 88}});
    cases.push_back({"an eighth at most", jpeg(colour), 1, {256, 176}, {32, 22}});
    cases.push_back({"limit above the picture", jpeg(colour), 400, {256, 176}, {256, 176}});
    cases.push_back({"grey", jpeg(pattern(99, 61, QImage::Format_Grayscale8)), 0, {99, 61}, {99, 61}});
    cases.push_back({"grey, a half", jpeg(pattern(96, 64, QImage::Format_Grayscale8)), 40, {96, 64}, {48, 32}});
    cases.push_back({"resolution", jpeg(dense), 0, {256, 176}, {256, 176}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + std::to_string(&c - cases.data()));
        const FTJpeg::Decoded decoded = FTJpeg::decode(c.bytes, c.sideLimit, qint64(1) << 30);
        ASSERT_FALSE(decoded.image.isNull());
        EXPECT_EQ(decoded.filePixels, c.file);
        EXPECT_EQ(decoded.decoded, c.decoded);
        const QImage expected = pluginRead(c.bytes, c.decoded == c.file ? QSize() : c.decoded);
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(decoded.image.format(), expected.format());
        EXPECT_EQ(decoded.image.size(), expected.size());
        EXPECT_EQ(decoded.image.dotsPerMeterX(), expected.dotsPerMeterX());
        EXPECT_EQ(decoded.image.dotsPerMeterY(), expected.dotsPerMeterY());
        EXPECT_TRUE(decoded.image == expected);
    }
    // Sides that do not divide round up (libjpeg's reduction), where the plugin decodes larger
    // and scales down: the same picture, a quarter of 250 x 170.
    const QByteArray odd = jpeg(pattern(250, 170));
    const FTJpeg::Decoded quarter = FTJpeg::decode(odd, 60, qint64(1) << 30);
    EXPECT_EQ(quarter.decoded, QSize(63, 43));
    EXPECT_EQ(quarter.filePixels, QSize(250, 170));
    const QImage scaled = pluginRead(odd, QSize(63, 43));
    ASSERT_EQ(quarter.image.size(), scaled.size());
    for (const QPoint at : {QPoint(4, 4), QPoint(58, 4), QPoint(4, 38), QPoint(40, 30)}) {
        const QColor a = quarter.image.pixelColor(at), b = scaled.pixelColor(at);
        EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 40)
            << at.x() << "," << at.y();
    }
}

// Pictures the decoder does not take come back null, and the picture is then read through the
// image plugins as before: CMYK pictures (turned into RGB there), damaged data (refused there
// with its reason), a size over the limit.
TEST(FTJpeg, LeavesOtherPicturesToThePlugins)
{
    const QByteArray cmyk = cmykJpeg(40, 30);
    EXPECT_TRUE(FTJpeg::decode(cmyk, 0, qint64(1) << 30).image.isNull());
    const auto cmykPicture = CDDImage::fromData(cmyk);
    ASSERT_TRUE(cmykPicture);
    EXPECT_EQ(cmykPicture->image().size(), QSize(40, 30));

    const QByteArray good = jpeg(pattern(64, 48));
    EXPECT_TRUE(FTJpeg::decode(good, 0, 64 * 48 - 1).image.isNull());
    for (const QByteArray &bad : {QByteArray("\xff\xd8\xff", 3), QByteArray("\xff\xd8\xff\xe0garbage", 11),
                                  good.left(good.size() / 8), QByteArray(good).replace(200, 300, QByteArray(300, '\xff'))}) {
        const FTJpeg::Decoded decoded = FTJpeg::decode(bad, 0, qint64(1) << 30);
        QString error;
        const auto picture = CDDImage::fromData(bad, &error);
        if (decoded.image.isNull()) {
            EXPECT_EQ(bool(picture), !pluginRead(bad).isNull()) << error.toStdString();
        }
    }
    // A file cut short keeps its rows decoded so far (libjpeg fills the rest), as the plugin does.
    const QByteArray cut = good.left(good.size() * 3 / 4);
    const FTJpeg::Decoded partial = FTJpeg::decode(cut, 0, qint64(1) << 30);
    ASSERT_FALSE(partial.image.isNull());
    EXPECT_TRUE(partial.image == pluginRead(cut));
}
