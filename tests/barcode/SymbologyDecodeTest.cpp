// Every symbology drawn at its nominal and at its smallest module width, upright and turned a
// quarter, must read back with an independent decoder to exactly the data entered.
#include "BarcodeTestSupport.h"

#include "barcode/BarcodeTextEncoding.h"
#include "barcode/Barcode_Code128.h"
#include "barcode/Barcode_Code39.h"
#include "barcode/Barcode_EAN.h"
#include "barcode/Barcode_Matrix.h"
#include "barcode/Barcode_i2of5.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace barcodetest;

namespace {

// Turns rows of a table into barcodes, renders them to images and compares what a decoder reports
// with the bytes and type name in the row. A row holds a factory instead of a finished barcode,
// because the barcode is built on the FrameOwner that lives in the test body. The parameterised
// test picks a row by index, calls its factory, sets the module width, renders, and chooses the
// decoder from the row's type name. Rows added to kCases run without further changes, since the
// instantiation takes its range from the table's size.
struct DecodeCase
{
    const char *name;
    std::function<std::unique_ptr<Barcode>(BarcodeOwner *)> make;
    QByteArray expected; // what the decoder must read
    // Compared with the type the decoder reports; "DataMatrix" also sends the image to
    // decodeDataMatrix instead of decodeZbar.
    QByteArray decoderType;
};

// Value and flags are captured by copy, because the closure runs after this call has returned.
template <class T>
std::function<std::unique_ptr<Barcode>(BarcodeOwner *)> with(const QByteArray &value, bool check = false,
                                                             bool bearer = false)
{
    return [=](BarcodeOwner *owner) {
        auto b = std::make_unique<T>(owner);
        b->setHaveChecksum(check);
        b->setHaveBearerBar(bearer);
        b->setDataValue(value);
        EXPECT_FALSE(b->data().isEmpty()) << "value refused";
        b->setLayoutPending(); // what the component's getBarcode does before every change
        return std::unique_ptr<Barcode>(std::move(b));
    };
}

// Mode 3 turns the text into Shift JIS and other modes into UTF-8, so a row must expect bytes of
// that same encoding.
std::function<std::unique_ptr<Barcode>(BarcodeOwner *)> qr(const QString &text, int mode)
{
    return [=](BarcodeOwner *owner) {
        auto b = std::make_unique<Barcode_QRCode>(owner);
        b->setMode(mode);
        QByteArray bytes;
        EXPECT_TRUE(barcodeEncodeText(text, mode == 3 ? BarcodeCharset::ShiftJIS : BarcodeCharset::UTF8, &bytes));
        b->setDataValue(bytes);
        // A refused value would leave the default data in place, which this comparison catches.
        EXPECT_EQ(b->data(), bytes);
        b->setLayoutPending();
        return std::unique_ptr<Barcode>(std::move(b));
    };
}

// Converts as qr() does in mode 3, so that row tests the symbol and not the character conversion.
QByteArray sjis(const QString &text)
{
    QByteArray bytes;
    barcodeEncodeText(text, BarcodeCharset::ShiftJIS, &bytes);
    return bytes;
}

// The display form of Code 128 function and control characters, typed as Mac OS Roman bytes.
QByteArray macRoman(const QString &text)
{
    QByteArray bytes;
    barcodeEncodeText(text, BarcodeCharset::MacRoman, &bytes);
    return bytes;
}

// Expected bytes are what the symbol carries, not always what was typed. I2of5Bearer: the digits
// of 24681357, weighted 3 and 1 from the right, sum to 80, so the check digit is 0; that makes
// nine digits, and a leading 0 completes the pairs: 0246813570. The literal "ab\x01" "cd\n" is
// split because the hex escape would otherwise swallow the c and d.
const DecodeCase kCases[] = {
    {"Code128SetB", with<Barcode_Code128>("Code 128"), "Code 128", "CODE-128"},
    {"Code128SetC", with<Barcode_Code128>("1234567890"), "1234567890", "CODE-128"},
    {"Code128SetChanges", with<Barcode_Code128>("A1234B12345"), "A1234B12345", "CODE-128"},
    // "å" stands for SOH, "∆" for LF: set A inside set B text.
    {"Code128SetA", with<Barcode_Code128>(macRoman(QStringLiteral("ab\u00E5cd\u2206"))), "ab\x01" "cd\n",
     "CODE-128"},
    {"Code39", with<Barcode_Code39>("CODE-39 $/+%"), "CODE-39 $/+%", "CODE-39"},
    {"Code39LowerCase", with<Barcode_Code39>("abc123"), "ABC123", "CODE-39"},
    {"Code39Check", with<Barcode_Code39>("CODE39", true), "CODE39W", "CODE-39"},
    {"Code39Extended", with<Barcode_Code39_Ext>("Code39 Ext: a*b!"), "Code39 Ext: a*b!", "CODE-39"},
    {"I2of5", with<Barcode_i2of5>("123456"), "123456", "I2/5"},
    {"I2of5OddPadded", with<Barcode_i2of5>("111111111"), "0111111111", "I2/5"},
    {"I2of5Check", with<Barcode_i2of5>("111111111", true), "1111111111", "I2/5"},
    {"I2of5Bearer", with<Barcode_i2of5>("24681357", true, true), "0246813570", "I2/5"},
    {"EAN13", with<Barcode_EAN13>("400638133393"), "4006381333931", "EAN-13"},
    {"EAN13Default", with<Barcode_EAN13>("111111111111"), "1111111111116", "EAN-13"},
    {"EAN8", with<Barcode_EAN8>("1111111"), "11111115", "EAN-8"},
    {"UPCA", with<Barcode_UPCA>("03600029145"), "036000291452", "UPC-A"},
    {"UPCE", with<Barcode_UPCE>("123455"), "01234558", "UPC-E"},
    {"UPCEDefault", with<Barcode_UPCE>("111111"), "01111118", "UPC-E"},
    {"ISBN13", with<Barcode_ISBN13>("978111111111"), "9781111111113", "EAN-13"},
    {"QRLatin", qr(QStringLiteral("QR Code Latin-1: na\u00EFve"), 2), "QR Code Latin-1: na\xC3\xAFve", "QR-Code"},
    {"QRShiftJIS", qr(QStringLiteral("\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8"), 3),
     sjis(QStringLiteral("\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8")), "QR-Code"},
    {"QRUtf8", qr(QStringLiteral("Gr\u00FC\u00DFe \u65E5\u672C \u20AC"), 2),
     QStringLiteral("Gr\u00FC\u00DFe \u65E5\u672C \u20AC").toUtf8(), "QR-Code"},
    {"DataMatrixText", with<Barcode_DataMatrix>("Data Matrix text"), "Data Matrix text", "DataMatrix"},
    {"DataMatrixDigits", with<Barcode_DataMatrix>("0123456789012345678901"), "0123456789012345678901",
     "DataMatrix"},
};

struct Variant
{
    bool smallest;
    int degrees;
};

// The parameters are the index into kCases, whether to use the smallest module width, and the
// rotation in degrees.
class SymbologyDecode : public ::testing::TestWithParam<std::tuple<int, bool, int>>
{
};

TEST_P(SymbologyDecode, ReadsBackTheDataEntered)
{
    const DecodeCase &c = kCases[std::get<0>(GetParam())];
    const bool smallest = std::get<1>(GetParam());
    const int degrees = std::get<2>(GetParam());
    // Declared before the barcode, which is given its address, so that it is destroyed after it.
    FrameOwner owner;
    std::unique_ptr<Barcode> barcode = c.make(&owner);
    barcode->setModuleWidth(smallest ? barcode->minModuleWidth() : barcode->moduleWidthNominal());
    ASSERT_TRUE(barcode->dataIsReadyForDisplay(barcode->data()));
    // Four device pixels per point: the smallest module of the linear codes is about two pixels.
    const QImage image = renderSymbol(*barcode, 4, degrees);
    const bool matrix = c.decoderType == "DataMatrix";
    const std::vector<Decoded> found = matrix ? decodeDataMatrix(image) : decodeZbar(image, barcode->barcodeType() == 2);
    const QString where = QStringLiteral("%1-%2-%3.png").arg(QLatin1String(c.name)).arg(smallest ? "min" : "nominal").arg(degrees);
    // Saved before the assertion below, which leaves the test when the count is wrong.
    if (found.size() != 1)
        lumora::test::saveArtifact(image, where);
    ASSERT_EQ(found.size(), 1u) << where.toStdString();
    EXPECT_EQ(found[0].type, c.decoderType) << where.toStdString();
    EXPECT_EQ(found[0].data, c.expected) << where.toStdString();
}

// Gives names such as EAN13_min_90; GoogleTest wants them unique and made of letters, digits and
// underscores, which binds the names in kCases too.
std::string caseName(const ::testing::TestParamInfo<std::tuple<int, bool, int>> &info)
{
    return std::string(kCases[std::get<0>(info.param)].name) + (std::get<1>(info.param) ? "_min_" : "_nominal_")
           + std::to_string(std::get<2>(info.param));
}

// The cast gives both ends of Range the same type, as the template requires.
INSTANTIATE_TEST_SUITE_P(AllSymbologies, SymbologyDecode,
                         ::testing::Combine(::testing::Range(0, int(std::size(kCases))), ::testing::Bool(),
                                            ::testing::Values(0, 90)),
                         caseName);

} // namespace
