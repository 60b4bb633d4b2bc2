#include "media/clipart/CCClipArtFile.h"

#include "foundation/FTClipArtReader.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage solid(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// A grey mask whose left half is black (transparent) and right half white (opaque).
QImage halfMask(QSize size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            mask.scanLine(y)[x] = x < size.width() / 2 ? 0 : 255;
    return mask;
}

void setWord(QByteArray &file, int at, quint32 value)
{
    qToLittleEndian<quint32>(value, file.data() + at);
}

} // namespace

TEST(ClipArtFile, MaskBecomesTransparency)
{
    const QByteArray file =
        CCClipArtFile::make(encoded(solid({8, 4}, Qt::red), "PNG"), encoded(halfMask({8, 4}), "PNG"));
    const QImage image = CCClipArtFile::fromData(file);
    ASSERT_EQ(image.size(), QSize(8, 4));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(QColor(image.pixel(6, 1)), QColor(Qt::red));
}

// The cases of damaged and unusual files: each yields the documented picture or none.
TEST(ClipArtFile, HeaderAndPartsTable)
{
    const QByteArray picture = encoded(solid({8, 4}, Qt::green), "PNG");
    const QByteArray mask = encoded(halfMask({16, 16}), "PNG");
    const QByteArray png = encoded(solid({8, 4}, Qt::green), "PNG");

    QByteArray noMask = CCClipArtFile::make(picture, QByteArray());
    QByteArray otherSize = CCClipArtFile::make(picture, mask);
    // Picture offset 0xFFFFFFF0 + length 0x20 wraps 32 bits to 0x10, inside the file.
    QByteArray pictureWraps = CCClipArtFile::make(picture, mask);
    setWord(pictureWraps, 12, 0xFFFFFFF0u);
    setWord(pictureWraps, 16, 0x20u);
    // The same for the mask: the picture stays, without transparency.
    QByteArray maskWraps = CCClipArtFile::make(picture, mask);
    setWord(maskWraps, 20, 0xFFFFFFF0u);
    setWord(maskWraps, 24, 0x20u);
    QByteArray pictureTooLong = CCClipArtFile::make(picture, QByteArray());
    setWord(pictureTooLong, 16, quint32(picture.size() + 1));
    QByteArray shortHeader = CCClipArtFile::make(picture, mask).left(27);
    QByteArray garbagePicture = CCClipArtFile::make("not an image at all", mask);

    struct Case
    {
        const char *what;
        QByteArray data;
        QSize size;  // empty: no picture
        bool alpha;  // some pixel not opaque
    } cases[] = {
        {"mask length 0", noMask, {8, 4}, false},
        {"mask of another size", otherSize, {16, 16}, true},
        {"PNG named .hpi", png, {}, false},
        {"picture offset+length wraps", pictureWraps, {}, false},
        {"mask offset+length wraps", maskWraps, {8, 4}, false},
        {"picture past the end", pictureTooLong, {}, false},
        {"header of 27 bytes", shortHeader, {}, false},
        {"picture part no image", garbagePicture, {}, false},
        {"empty", QByteArray(), {}, false},
    };
    for (const Case &c : cases) {
        const QImage image = CCClipArtFile::fromData(c.data);
        if (c.size.isEmpty()) {
            EXPECT_TRUE(image.isNull()) << c.what;
            continue;
        }
        ASSERT_EQ(image.size(), c.size) << c.what;
        bool transparent = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                transparent |= qAlpha(image.pixel(x, y)) != 255;
        EXPECT_EQ(transparent, c.alpha) << c.what;
        // A stretched picture keeps its colour where the mask is opaque.
        EXPECT_EQ(QColor(image.pixel(image.width() - 1, 0)), QColor(Qt::green)) << c.what;
    }
}

TEST(ClipArtFile, PictureLargerThanTheLimitIsNotDecoded)
{
    // A PNG header declaring 20000 x 20000 pixels: refused before any pixel is allocated.
    QByteArray big = encoded(solid({4, 4}, Qt::blue), "PNG");
    qToBigEndian<quint32>(20000, big.data() + 16);
    qToBigEndian<quint32>(20000, big.data() + 20);
    EXPECT_TRUE(CCClipArtFile::fromData(CCClipArtFile::make(big, QByteArray())).isNull());
}

// (The program's start-up makes it the reader of every picture path: tests/app/ProgramTest.cpp.)
TEST(ClipArtFile, AMissingFileReadsAsNoPicture)
{
    QTemporaryDir dir;
    EXPECT_TRUE(CCClipArtFile::read(dir.filePath(QStringLiteral("missing.hpi"))).isNull());
}
