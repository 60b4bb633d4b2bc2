/*
 * Draws symbols and components into images, reads symbols back with zbar and libdmtx, and passes
 * components through an archive, so that a test can compare what went in with what comes out. A
 * typical check renders a barcode with renderSymbol and hands the image to one of the decoders,
 * which first repack it as tightly packed grey rows. The archive helpers register the barcode
 * component before they read, because the factory has to know the class. Decoder objects live only
 * within one call, and results are copied out before they are destroyed.
 */
#include "BarcodeTestSupport.h"

#include "barcode/CFTBarCode.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstring>

#include <dmtx.h>
#include <zbar.h>

using namespace zbar;

namespace barcodetest {

QImage renderSymbol(Barcode &barcode, double ppp, int degrees, double margin)
{
    const double w = barcode.GetSizeX(), h = barcode.GetSizeY();
    // Width and height change places for 90 and 270 degrees. With a 100 by 50 symbol, a margin of
    // 20 and 2 pixels per point, 90 degrees gives a box of 90 by 140 points and an image of 180 by
    // 280 pixels. The box fits only multiples of 90 degrees.
    const bool quarter = degrees % 180 != 0;
    const double boxW = (quarter ? h : w) + 2 * margin;
    const double boxH = (quarter ? w : h) + 2 * margin;
    QImage image(int(boxW * ppp + 0.5), int(boxH * ppp + 0.5), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ppp, ppp);
    // Painter transforms act on the drawing in reverse order: the symbol's centre moves to the
    // origin, is turned there, and then goes to the middle of the box. Another order would swing
    // the symbol out of the image.
    painter.translate(boxW / 2, boxH / 2);
    painter.rotate(degrees);
    painter.translate(-w / 2, -h / 2);
    painter.setBrush(Qt::black);
    barcode.draw(painter);
    painter.end();
    return image;
}

namespace {
// The full-ASCII pairs of Code 39 (ISO/IEC 16388), read back into the bytes they stand for.
QByteArray fullAsciiDecode(const QByteArray &basic)
{
    QByteArray out;
    for (qsizetype i = 0; i < basic.size(); ++i) {
        const char c = basic.at(i);
        // A shift character with nothing after it cannot start a pair and is kept as it is.
        if (!std::strchr("$%/+", c) || i + 1 >= basic.size()) {
            out.append(c);
            continue;
        }
        const char n = basic.at(++i);
        const int k = n - 'A';
        // The letter's distance from A selects the byte within the range of its shift character:
        // "$A" gives 1, "+C" gives 'c' and "/B" gives '"'. The percent sign covers several
        // separate ranges, so "%F" gives ';' and "%K" gives '['.
        switch (c) {
        case '$': out.append(char(1 + k)); break;
        case '+': out.append(char('a' + k)); break;
        case '/': out.append(n == 'Z' ? ':' : char('!' + k)); break;
        case '%':
            if (k <= 4) out.append(char(27 + k));
            else if (k <= 9) out.append(char(';' + k - 5));
            else if (k <= 14) out.append(char('[' + k - 10));
            else if (k <= 19) out.append(char('{' + k - 15));
            else if (n == 'U') out.append('\0');
            else if (n == 'V') out.append('@');
            else if (n == 'W') out.append('`');
            else out.append(char(127));
            break;
        }
    }
    return out;
}
} // namespace

std::vector<Decoded> decodeZbar(const QImage &source, bool fullAscii)
{
    const QImage gray = source.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(gray.width() * gray.height());
    // QImage pads each row to a multiple of four bytes, while zbar expects rows without gaps. A
    // 101-pixel row takes 104 bytes in the image, and passing those on would slant the picture.
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());

    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // This applies to every symbology, so it has to come before the settings for single ones,
    // which then override it.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    // Keeps QR Code data as raw bytes, so zbar does not convert it to another character set.
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_CODE39, ZBAR_CFG_MIN_LEN, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_I25, ZBAR_CFG_MIN_LEN, 2);
    zbar_image_scanner_set_config(scanner, ZBAR_UPCA, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_UPCE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_EAN8, ZBAR_CFG_ENABLE, 1);
    // With the ISBN types off, an EAN-13 starting with 978 is reported as EAN-13 and not under a
    // book number type.
    zbar_image_scanner_set_config(scanner, ZBAR_ISBN13, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_ISBN10, ZBAR_CFG_ENABLE, 0);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
    // No cleanup handler is passed, so the pixel buffer stays ours and must live until the image
    // is destroyed.
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    std::vector<Decoded> found;
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t *s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
            // The length is passed because the data may contain zero bytes, and the bytes are
            // copied because the symbol belongs to the image.
            QByteArray data(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s)));
            if (fullAscii && zbar_symbol_get_type(s) == ZBAR_CODE39)
                data = fullAsciiDecode(data);
            found.push_back({QByteArray(zbar_get_symbol_name(zbar_symbol_get_type(s))), data});
        }
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

std::vector<Decoded> decodeDataMatrix(const QImage &source)
{
    const QImage gray = source.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
    std::vector<Decoded> found;
    DmtxImage *img = dmtxImageCreate(reinterpret_cast<unsigned char *>(pixels.data()), gray.width(),
                                     gray.height(), DmtxPack8bppK);
    if (!img)
        return found;
    DmtxDecode *dec = dmtxDecodeCreate(img, 1);
    // The search gives up after 5000 milliseconds, so an image without a symbol gives an empty
    // result instead of holding up the tests.
    DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), 5000);
    if (DmtxRegion *reg = dmtxRegionFindNext(dec, &timeout)) {
        if (DmtxMessage *msg = dmtxDecodeMatrixRegion(dec, reg, DmtxUndefined)) {
            found.push_back({"DataMatrix", QByteArray(reinterpret_cast<const char *>(msg->output),
                                                      int(msg->outputIdx))});
            dmtxMessageDestroy(&msg);
        }
        dmtxRegionDestroy(&reg);
    }
    dmtxDecodeDestroy(&dec);
    dmtxImageDestroy(&img);
    return found;
}

std::unique_ptr<CFTComponent> roundTrip(CFTComponent &component, QVariantMap *stored)
{
    // As a program that reads documents does at start-up.
    FTRegisterBarcodeComponent();
    CDDArchive root(true, kPackageInMemory);
    FTComponentList list;
    CDDArchive child(&root, &component, &list);
    root.SetData("Component", child);
    QByteArray xml;
    EXPECT_TRUE(PropertyList::write(root.Dettach(), PropertyList::Format::Xml, &xml));
    const PropertyList::ReadResult read = PropertyList::read(xml);
    EXPECT_TRUE(read.ok) << read.error.toStdString();
    // Taken from the parsed XML and not from the archive before writing, so the caller sees the
    // record as a document would hold it.
    if (stored)
        *stored = read.value.toMap().value("Component").toMap();
    CDDArchive reading(false, kPackageInMemory);
    reading.Attach(read.value.toMap());
    CDDArchive record(&reading, -1);
    EXPECT_TRUE(reading.GetData("Component", record));
    return std::unique_ptr<CFTComponent>(CFTComponent::SerializeFromArchive(record, nullptr, nullptr));
}

std::unique_ptr<CFTComponent> readRecord(const QVariantMap &record)
{
    FTRegisterBarcodeComponent();
    CDDArchive reading(false, kPackageInMemory);
    // The record itself is the root here, with no "Component" key around it, which matches what
    // roundTrip puts in its stored argument.
    reading.Attach(record);
    return std::unique_ptr<CFTComponent>(CFTComponent::SerializeFromArchive(reading, nullptr, nullptr));
}

QImage drawComponent(CFTBarCode &barcode, bool output, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CDDDrawer drawer(&painter, 1.0);
    barcode.Draw(&drawer, false, false, output);
    painter.end();
    return image;
}

int countPixels(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace barcodetest
