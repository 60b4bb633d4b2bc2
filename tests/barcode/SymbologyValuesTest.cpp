// The values each symbology must produce: code values, check characters, widths and heights.
#include "BarcodeTestSupport.h"

#include "barcode/BarcodeTextEncoding.h"
#include "barcode/Barcode_Code128.h"
#include "barcode/Barcode_Code39.h"
#include "barcode/Barcode_EAN.h"
#include "barcode/Barcode_Matrix.h"
#include "barcode/Barcode_i2of5.h"
#include "platform/RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <memory>

using namespace barcodetest;

namespace {

// Compares the figures the barcode classes compute with fixed numbers, without rendering or
// decoding an image. Most tests build a barcode on a FrameOwner, check what its default data
// gives, then change data, flags or module width and check again, so the steps within a test
// depend on the state left by those before. Widths are counted in modules until multiplied by the
// module width. The helper here makes the Mac OS Roman bytes that stand for typed text, including
// the display characters for Code 128 control and function characters.
QByteArray roman(const QString &text)
{
    QByteArray bytes;
    EXPECT_TRUE(barcodeEncodeText(text, BarcodeCharset::MacRoman, &bytes));
    return bytes;
}

// Takes typed text through both conversions: first the display characters become the bytes they
// stand for, then those become code values. The result is the whole sequence, from the start value
// through the check value to the closing 106, 107.
std::vector<int> code128Values(const QString &display)
{
    const QByteArray v = Barcode_Code128(nullptr).convertUTF8ToCode128(Barcode_Code128::getUTF8Data(roman(display)));
    // Read as unsigned bytes, so that a value above 127 could not turn negative where char is
    // signed.
    return std::vector<int>(reinterpret_cast<const uchar *>(v.constData()),
                            reinterpret_cast<const uchar *>(v.constData()) + v.size());
}

} // namespace

TEST(Code128, ValueSequencesChooseCodeSets)
{
    struct Case
    {
        QString data;
        std::vector<int> values;
    };
    // The value before 106, 107 is the check: the start value plus each later value times its
    // position, modulo 103. For "1234" that is 105 + 1*12 + 2*34 = 185, which leaves 82. Three
    // digits stay in set B (104), while "12345" packs two pairs in set C and switches by 100 to
    // set B for the odd digit. In the last case 65 occurs twice: it is "a" in set B and SOH in set
    // A.
    const Case cases[] = {
        {"Code 128", {104, 35, 79, 68, 69, 0, 17, 18, 24, 64, 106, 107}},
        {"1234", {105, 12, 34, 82, 106, 107}},
        {"12345", {105, 12, 34, 100, 21, 54, 106, 107}},
        {"123", {104, 17, 18, 19, 8, 106, 107}},
        {"A1234B", {104, 33, 99, 12, 34, 100, 34, 78, 106, 107}},
        {QStringLiteral("a\u00E5b"), {104, 65, 101, 65, 100, 66, 60, 106, 107}}, // "å" is SOH
    };
    for (const Case &c : cases)
        EXPECT_EQ(code128Values(c.data), c.values) << c.data.toStdString();

    const std::vector<int> fnc1 = code128Values(QStringLiteral("\u00A1AB"));
    EXPECT_EQ(std::vector<int>(fnc1.begin(), fnc1.begin() + 2), (std::vector<int>{104, 102}));
    // After the start value and the two letters, the first 101 switches from set B to set A and
    // the second is FNC4 in set A.
    const std::vector<int> fnc4 = code128Values(QStringLiteral("ab\u221E"));
    EXPECT_EQ(std::vector<int>(fnc4.begin() + 3, fnc4.begin() + 5), (std::vector<int>{101, 101}));
    // Leaving off the last three values drops the check and the closing pair, so just start C and
    // five digit pairs remain.
    const std::vector<int> tenDigits = code128Values("1234567890");
    EXPECT_EQ(std::vector<int>(tenDigits.begin(), tenDigits.end() - 3), (std::vector<int>{105, 12, 34, 56, 78, 90}));
}

TEST(Code128, DefaultSymbolAndSizes)
{
    FrameOwner owner;
    Barcode_Code128 code(&owner);
    // One entry per module: ten characters of 11 modules and a stop pattern of 13 make 123. The
    // image width below adds 20 modules beside the bars.
    EXPECT_EQ(code.encodedData().size(), 123);
    EXPECT_DOUBLE_EQ(code.qtyModuleWidthForImageWidth(), 143);
    // At a module width of 0.72 the bars are 88.56 wide and 15 % of that is 13.28, so here a floor
    // of 18 decides the height.
    EXPECT_DOUBLE_EQ(code.imageHeight(), 18.0);
    EXPECT_EQ(code.font().family(), QStringLiteral("DejaVu Sans"));

    // Bars 200 pt wide: the minimum height is 15 % of them.
    code.setModuleWidth(200.0 / 123);
    EXPECT_NEAR(code.minImageHeight(), 30.0, 1e-9);

    // A fresh barcode, because the font of the first has already followed its changed module
    // width.
    Barcode_Code128 scaled(&owner);
    const double size = scaled.font().pointSizeF();
    scaled.setModuleWidth(1.44);
    EXPECT_NEAR(scaled.font().pointSizeF(), 2 * size, 1e-9);
    // With the standard enforced, 0.2 is raised to 0.54. The font follows the width really set,
    // not the one asked for: 0.54 / 0.72 = 0.75.
    scaled.setConstrainStandard(true);
    scaled.setModuleWidth(0.2);
    EXPECT_DOUBLE_EQ(scaled.moduleWidth(), 0.54);
    EXPECT_NEAR(scaled.font().pointSizeF(), 0.75 * size, 1e-9);
}

TEST(Code128, DisplayFormAndRefusedCharacters)
{
    FrameOwner owner;
    Barcode_Code128 code(&owner);
    code.setDataValue(roman(QStringLiteral("x\u00E5y")));
    // data() holds the bytes to encode, dataValue() gives back the display form, and the label
    // shows the control character as a blank.
    EXPECT_EQ(code.data(), QByteArray("x\x01y"));
    EXPECT_EQ(code.dataValue(), roman(QStringLiteral("x\u00E5y")));
    EXPECT_EQ(code.visualDataLabel(), QByteArray("x y"));

    // A raw tab is refused although its display character would be the way to enter a control
    // character, and "é" stands for nothing in Code 128. A refusal leaves the former data
    // untouched.
    for (const QByteArray &refused : {QByteArray("a\tb"), roman(QStringLiteral("caf\u00E9"))}) {
        code.setDataValue(refused);
        EXPECT_EQ(code.data(), QByteArray("x\x01y"));
    }
    // A data item typed in display form encodes exactly as the same typed value.
    Barcode_Code128 items(&owner);
    items.setInputType(Barcode::kDataItems);
    items.setDataArray({QStringLiteral("\u00E5bc"), QStringLiteral("\u02DAz")}); // SOH, VT
    Barcode_Code128 typed(&owner);
    typed.setDataValue(roman(QStringLiteral("\u00E5bc")));
    EXPECT_EQ(items.encodedData(), typed.encodedData());
    // Moving the index must make encodedData() follow the new item without the array being set
    // again.
    items.setItemIndex(1);
    typed.setDataValue(roman(QStringLiteral("\u02DAz")));
    EXPECT_EQ(items.encodedData(), typed.encodedData());
}

TEST(Code39, ValuesCheckCharacterAndWidths)
{
    FrameOwner owner;
    Barcode_Code39 code(&owner);
    // The values are those of the six characters of CODE39 (digits 0 to 9, letters from 10); start
    // and stop characters are not among them.
    EXPECT_EQ(code.encodedData(), QByteArray("\x0C\x18\x0D\x0E\x03\x09", 6));
    // With wide elements 2.2 times the narrow ones, a character takes 6 + 3 * 2.2 = 12.6 modules.
    // Six characters with start and stop give 8 * 12.6, seven gaps add 7 and the margins 20:
    // 127.8.
    EXPECT_NEAR(code.qtyModuleWidthForImageWidth(), 127.8, 1e-9);
    EXPECT_DOUBLE_EQ(code.imageHeight(), 18.0);
    code.setHaveChecksum(true);
    // 12 + 24 + 13 + 14 + 3 + 9 = 75, and 75 modulo 43 is 32, the value of "W".
    EXPECT_EQ(code.encodedData().right(1), QByteArray(1, char(32)));
    EXPECT_EQ(code.code2ascii(code.ascii2code(code.data())), QByteArray("CODE39"));

    Barcode_Code39_Ext ext(&owner);
    // The ten lower-case letters of "Code39 Extended" take two characters each, the other five
    // one: 25.
    EXPECT_EQ(ext.encodedData().size(), 25);
    EXPECT_NEAR(ext.qtyModuleWidthForImageWidth(), 386.2, 1e-9);
    // This symbol is wide enough for the 15 % rule to exceed 18; the margins of 20 modules do not
    // count towards it.
    EXPECT_NEAR(ext.imageHeight(), 0.15 * (386.2 - 20) * 0.72, 1e-9);
    EXPECT_NEAR(ext.imageHeight(), 39.55, 0.01);
    EXPECT_EQ(ext.code2ascii(QByteArray()), QByteArray("Code39 Extended"));

    // "*" is no data of the basic variant; "%" is, but the extended one writes it "/E".
    EXPECT_FALSE(code.validStringForData("A*B"));
    EXPECT_TRUE(ext.validStringForData("A*B"));
    EXPECT_EQ(Barcode_Code39_Ext::fullAsciiPair('*'), QByteArray("/J"));
    EXPECT_EQ(code.ascii2code("%"), QByteArray(1, char(42)));
    EXPECT_EQ(Barcode_Code39_Ext::fullAsciiPair('%'), QByteArray("/E"));
    // Even the extended variant ends at ASCII, so a byte above 127 is refused by both.
    EXPECT_FALSE(code.validStringForData(roman(QStringLiteral("\u00E9"))));
    EXPECT_FALSE(ext.validStringForData(roman(QStringLiteral("\u00E9"))));

    const double size = code.font().pointSizeF();
    code.setModuleWidth(1.44);
    EXPECT_NEAR(code.font().pointSizeF(), 2 * size, 1e-9);
}

TEST(Interleaved2of5, PaddingCheckDigitAndBearerBars)
{
    FrameOwner owner;
    Barcode_i2of5 code(&owner);
    // Digits are drawn in pairs, so an odd count gets a leading zero.
    EXPECT_EQ(code.drawnValues(), QByteArray("\0\1\1\1\1\1\1\1\1\1", 10));
    EXPECT_NEAR(code.qtyModuleWidthForImageWidth(), 102.2, 1e-9);
    EXPECT_DOUBLE_EQ(code.imageHeight(), 18.0);
    code.setHaveChecksum(true);
    // Nine ones weighted 3 and 1 sum to 19, so the check digit is 1. It makes the count even and
    // the leading zero disappears.
    EXPECT_EQ(code.drawnValues(), QByteArray(10, char(1)));
    // Switched off again so that the bearer bars alone account for the 6 extra modules.
    code.setHaveChecksum(false);
    code.setHaveBearerBar(true);
    EXPECT_NEAR(code.qtyModuleWidthForImageWidth(), 108.2, 1e-9);
    EXPECT_EQ(code.symbolPath().boundingRect().width(), code.imageWidth());

    code.setDataValue("7");
    EXPECT_EQ(code.drawnValues(), QByteArray("\0\7", 2));
    for (const QByteArray &refused : {QByteArray("12 3"), QByteArray("12a")})
        EXPECT_FALSE(code.validStringForData(refused));
}

TEST(EanUpc, CheckDigitsAndCaption)
{
    FrameOwner owner;
    Barcode_EAN13 ean13(&owner);
    Barcode_EAN8 ean8(&owner);
    Barcode_UPCA upca(&owner);
    Barcode_ISBN13 isbn(&owner);
    // Weighted 3 and 1 from the right, twelve ones sum to 24, and 6 completes the next ten. The
    // seven ones of EAN-8 sum to 15, which gives 5.
    EXPECT_EQ(ean13.encodedData().right(1), QByteArray(1, char(6)));
    EXPECT_EQ(ean8.encodedData().right(1), QByteArray(1, char(5)));
    EXPECT_EQ(upca.encodedData().right(1), QByteArray(1, char(7)));
    EXPECT_EQ(isbn.encodedData().right(1), QByteArray(1, char(3)));
    EXPECT_EQ(isbn.caption(), QStringLiteral("ISBN 978-111111111-3"));
    for (Barcode_EAN *b : std::initializer_list<Barcode_EAN *>{&ean13, &ean8, &upca, &isbn})
        EXPECT_NEAR(b->imageHeight(), 65.52, 1e-9);

    // First digit 0: the same modules as the UPC-A of the other digits.
    ean13.setDataValue("036000291452");
    upca.setDataValue("36000291452");
    EXPECT_EQ(ean13.patternString(), upca.patternString());

    // Too few digits are kept as data but not drawable, so a number can be typed step by step.
    // Thirteen are refused, because the check digit is computed and not entered.
    ean13.setDataValue("12345678901");
    EXPECT_EQ(ean13.data(), QByteArray("12345678901"));
    EXPECT_FALSE(ean13.dataIsReadyForDisplay(ean13.data()));
    EXPECT_FALSE(ean13.validStringForData("1234567890123"));
    EXPECT_FALSE(ean13.validStringForData("12a"));
}

TEST(EanUpc, UpcEExpansionAndParity)
{
    struct Case
    {
        QByteArray data;
        QByteArray expanded;
    };
    // The last digit says where the zeros go. 123453 becomes 0, 123, five zeros, 45; with a final
    // 4 four digits precede the five zeros; with a final 5 all five stay and the 5 itself ends the
    // number.
    const Case cases[] = {{"111111", "01110000111"},
                          {"123450", "01200000345"},
                          {"123453", "01230000045"},
                          {"123454", "01234000005"},
                          {"123455", "01234500005"}};
    for (const Case &c : cases) {
        QByteArray digits;
        // expand() works on values 0 to 9, not characters, hence the conversions on both sides.
        for (char v : Barcode_UPCE::expand(Barcode_EAN13(nullptr).ascii2code(c.data)))
            digits.append(char('0' + v));
        EXPECT_EQ(digits, c.expanded) << c.data.constData();
    }
    FrameOwner owner;
    Barcode_UPCE upce(&owner);
    EXPECT_EQ(upce.encodedData().right(1), QByteArray(1, char(8)));
    // The check digit is not drawn in UPC-E: the choice of set A or B for the six digits carries
    // it.
    EXPECT_EQ(Barcode_UPCE::parity(8), QByteArray("BABAAB"));
}

TEST(EanUpc, TextFollowsModuleWidth)
{
    FrameOwner owner;
    Barcode_EAN13 ean(&owner);
    const double nominal = ean.font().pointSizeF();
    EXPECT_NEAR(barcodeTextWidth(ean.font(), "000000"), 41 * 0.936, 1e-6);
    ean.setModuleWidth(1.872);
    EXPECT_NEAR(ean.font().pointSizeF(), 2 * nominal, 1e-6);
    ean.setConstrainStandard(true);
    // The standard caps the width at 1.872, twice the nominal 0.936.
    ean.setModuleWidth(2.5);
    EXPECT_DOUBLE_EQ(ean.moduleWidth(), 1.872);

    // Asking for a larger font enlarges the bars by the same ratio and keeps the family.
    Barcode_EAN8 ean8(&owner);
    const QFont before = ean8.font();
    ean8.setFont(barcodeFont(QStringLiteral("Liberation Serif"), before.pointSizeF() * 1.5));
    EXPECT_NEAR(ean8.moduleWidth(), 0.936 * 1.5, 1e-9);
    EXPECT_EQ(ean8.font().family(), before.family());

    const double line = ean.font().pointSizeF() + barcodeFontDescent(ean.font());
    EXPECT_NEAR(ean.GetSizeY(), ean.imageHeight() + line, 1e-4);
    ean.setHaveHumanReadableText(false);
    // Without the caption its line is replaced by 5 modules, not by nothing.
    EXPECT_NEAR(ean.GetSizeY(), ean.imageHeight() + 5 * ean.moduleWidth(), 1e-9);
}

TEST(MatrixCodes, DefaultGridsAndLimits)
{
    FrameOwner owner;
    Barcode_QRCode qr(&owner);
    EXPECT_EQ(qr.columns(), 21u);
    EXPECT_EQ(qr.rows(), 21u);
    // 21 modules of 2.16 make 45.36, so no margin is included; the 16 of Data Matrix make 34.56.
    EXPECT_NEAR(qr.GetSizeX(), 45.36, 1e-9);
    EXPECT_NEAR(qr.GetSizeY(), 45.36, 1e-9);

    Barcode_DataMatrix dm(&owner);
    EXPECT_EQ(dm.columns(), 16u);
    EXPECT_EQ(dm.rows(), 16u);
    EXPECT_NEAR(dm.GetSizeX(), 34.56, 1e-9);

    // Always the smallest square: digit pairs take one codeword, other bytes one, bytes of 128
    // and above two.
    struct Square
    {
        QByteArray data;
        uint32_t size;
    };
    // 24 digits need 12 codewords, just what 16 x 16 holds. 24 letters, or 12 bytes at two
    // codewords each, need 24, more than the 22 of a 20 x 20 square. 1558 codewords fill the
    // largest square.
    for (const Square &c : {Square{QByteArray(24, '5'), 16}, Square{QByteArray(24, 'x'), 22},
                            Square{QByteArray(12, '\xE9'), 22}, Square{QByteArray(1558, 'x'), 144}}) {
        dm.setDataValue(c.data);
        dm.setLayoutPending();
        dm.update();
        EXPECT_EQ(dm.columns(), c.size) << c.data.size();
        EXPECT_EQ(dm.rows(), c.size) << c.data.size();
    }

    // 3116 digits are 1558 pairs; one more digit needs a codeword that no square has.
    EXPECT_TRUE(dm.validStringForData(QByteArray(3116, '7')));
    EXPECT_FALSE(dm.validStringForData(QByteArray(3117, '7')));
    EXPECT_FALSE(dm.validStringForData(QByteArray(1559, 'x')));

    qr.setMode(2);
    EXPECT_TRUE(qr.validStringForData(QByteArray(2953, 'q')));
    EXPECT_FALSE(qr.validStringForData(QByteArray(2954, 'q')));
    qr.setMode(3);
    EXPECT_TRUE(qr.validStringForData(QByteArray(1817, 'q')));
    EXPECT_FALSE(qr.validStringForData(QByteArray(1818, 'q')));
}

TEST(MatrixCodes, DataThatCannotBeEncodedIsRefusedOrMarked)
{
    FrameOwner owner;
    // A zero byte would end the text handed to the encoder: such data is refused.
    Barcode_QRCode qr(&owner);
    EXPECT_FALSE(qr.validStringForData(QByteArray("ab\0cd", 5)));
    qr.setDataValue(QByteArray("ab\0cd", 5));
    EXPECT_EQ(qr.data(), QByteArray("QR Code"));

    // Beyond 2331 bytes of 8-bit data no QR Code exists: no grid, and not drawable.
    qr.setMode(2);
    const QByteArray big(2400, 'z');
    qr.setDataValue(big);
    // 2400 bytes pass the length limit of mode 2, so the failure must show in the missing grid.
    // Without this check the lines below could be looking at the default symbol.
    ASSERT_EQ(qr.data(), big);
    qr.setLayoutPending();
    qr.update();
    EXPECT_FALSE(qr.hasGrid());
    EXPECT_FALSE(qr.dataIsReadyForDisplay(big));
    EXPECT_TRUE(qr.symbolPath().isEmpty());
    qr.setDataValue(QByteArray(2331, 'z'));
    EXPECT_TRUE(qr.dataIsReadyForDisplay(qr.data()));
}

TEST(MatrixCodes, WithoutTheirEncoderLibraryNoSymbolIsDrawnAndTheDataIsRefusedWithTheReason)
{
    struct Case
    {
        const char *soname;
        int type;
        const char *says;
    };
    for (const Case &c : {Case{"libqrencode.so.4", 10, "QR Codes cannot be made: libqrencode.so.4"},
                          Case{"libiec16022.so.0", 9, "Data Matrix codes cannot be made: libiec16022.so.0"}}) {
        // Must exist before the barcode is built and last through the checks, so it is a named
        // object; it ends with each pass of the loop.
        const RuntimeLibrary::ScopedUnavailable missing(c.soname);
        FrameOwner owner;
        std::unique_ptr<Barcode_Matrix> code;
        if (c.type == 9)
            code = std::make_unique<Barcode_DataMatrix>(&owner);
        else
            code = std::make_unique<Barcode_QRCode>(&owner);
        EXPECT_FALSE(code->hasGrid()) << c.soname;
        EXPECT_TRUE(code->symbolPath().isEmpty()) << c.soname;
        // Plain digits suit both symbologies, so just the absent library can explain the refusal.
        EXPECT_FALSE(code->dataIsReadyForDisplay(QByteArray("12345"))) << c.soname;
        EXPECT_TRUE(code->unavailableReason().startsWith(QLatin1String(c.says))) << code->unavailableReason().toStdString();
        QString error;
        code->validateAndConstructValueForDataArray(QStringLiteral("12345"), &error);
        EXPECT_TRUE(error.startsWith(QLatin1String(c.says))) << error.toStdString();
    }
    // Both draw again once their library is there.
    FrameOwner owner;
    EXPECT_TRUE(Barcode_QRCode(&owner).hasGrid());
    EXPECT_TRUE(Barcode_DataMatrix(&owner).hasGrid());
    EXPECT_TRUE(Barcode_QRCode(&owner).unavailableReason().isEmpty());
}
