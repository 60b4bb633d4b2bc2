// Where barcode data comes from (value, data items, counter), the item checks, the text
// encodings and the form in which data bytes are stored.
#include "BarcodeTestSupport.h"

#include "barcode/BarcodeArchiveText.h"
#include "barcode/BarcodeTextEncoding.h"
#include "barcode/Barcode_Code128.h"
#include "barcode/Barcode_EAN.h"
#include "barcode/Barcode_i2of5.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <functional>
#include <iconv.h>
#include <limits>
#include <memory>

using namespace barcodetest;

// The conversion reports failure through its return value and through an emptied output, so each
// call here checks both the result and the bytes left behind.
TEST(BarcodeTextEncoding, ConvertsAndRefuses)
{
    QByteArray bytes;
    EXPECT_TRUE(barcodeEncodeText(QStringLiteral("\u00E5\u2206\u00A1\u2022"), BarcodeCharset::MacRoman, &bytes));
    EXPECT_EQ(bytes, QByteArray("\x8C\xC6\xC1\xA5"));
    EXPECT_EQ(barcodeDecodeText(bytes, BarcodeCharset::MacRoman), QStringLiteral("\u00E5\u2206\u00A1\u2022"));
    // Every byte has a Mac OS Roman character, so any bytes come back unchanged.
    QByteArray all(256, '\0');
    // Feeding each byte value through decode and then encode shows the table is one to one: two
    // bytes sharing a character could not both come back.
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    QByteArray back;
    EXPECT_TRUE(barcodeEncodeText(barcodeDecodeText(all, BarcodeCharset::MacRoman), BarcodeCharset::MacRoman, &back));
    EXPECT_EQ(back, all);

    EXPECT_TRUE(barcodeEncodeText(QStringLiteral("\u65E5\u672C"), BarcodeCharset::ShiftJIS, &bytes));
    EXPECT_EQ(bytes, QByteArray("\x93\xFA\x96\x7B"));
    EXPECT_FALSE(barcodeEncodeText(QStringLiteral("\u65E5\u672C"), BarcodeCharset::MacRoman, &bytes));
    // The buffer still held the four Shift-JIS bytes of the call before, so this shows that a
    // refused text clears the output instead of leaving old data in it.
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_FALSE(barcodeEncodeText(QStringLiteral("\u0416"), BarcodeCharset::MacRoman, &bytes));
}

// The built-in Mac OS Roman table gives what the C library's converter gives (with the
// platform's own two characters at 0xC6 and 0xF0), both ways, for every byte and every
// character of the basic plane.
TEST(BarcodeTextEncoding, MacRomanAgreesWithTheCLibrary)
{
    // Converts the whole input in one call and returns false when the converter cannot be opened,
    // meets a character it cannot convert, or leaves input unread.
    const auto viaIconv = [](const char *to, const char *from, const QByteArray &in, QByteArray *out) {
        iconv_t cd = iconv_open(to, from);
        if (cd == iconv_t(-1))
            return false;
        // Room for the longest result: one Mac OS Roman byte gives a 20-byte buffer, while a
        // character of the basic plane needs at most three bytes in UTF-8.
        QByteArray buffer(in.size() * 4 + 16, '\0');
        char *inPtr = const_cast<char *>(in.constData());
        size_t inLeft = size_t(in.size()), outLeft = size_t(buffer.size());
        char *outPtr = buffer.data();
        // iconv moves both pointers as it works, so outPtr ends just past the last byte written
        // and the output length is its distance from the buffer's start.
        const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
        iconv_close(cd);
        *out = buffer.left(outPtr - buffer.data());
        return ok;
    };
    // Maps the C library's choice for 0xC6 (U+0394) and 0xF0 (U+E01E) to the characters the
    // built-in table uses, U+2206 and U+F8FF, so the two can be compared.
    const auto platform = [](QString text) {
        text.replace(QChar(0x0394), QChar(0x2206));
        text.replace(QChar(0xE01E), QChar(0xF8FF));
        return text;
    };
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        QByteArray utf8;
        ASSERT_TRUE(viaIconv("UTF-8", "MACINTOSH", byte, &utf8)) << b;
        EXPECT_EQ(barcodeDecodeText(byte, BarcodeCharset::MacRoman), platform(QString::fromUtf8(utf8))) << b;
    }
    int refused = 0;
    // Zero is left out, and so are the surrogates 0xD800 to 0xDFFF, which are no characters by
    // themselves and have no UTF-8 form.
    for (int u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000)
            continue;
        const QString text{QChar(char16_t(u))};
        QByteArray expected, bytes;
        const bool converts = viaIconv("MACINTOSH", "UTF-8", text.toUtf8(), &expected);
        // The C library refuses these two, yet the encoder has to accept them. Their bytes are not
        // compared here, as there is nothing from iconv to compare with.
        const bool platformOwn = u == 0x2206 || u == 0xF8FF;
        EXPECT_EQ(barcodeEncodeText(text, BarcodeCharset::MacRoman, &bytes), converts || platformOwn) << u;
        if (converts) {
            EXPECT_EQ(bytes, expected) << u;
        }
        refused += !converts && !platformOwn;
    }
    // The loop tries 63,487 characters and the character set has only 256, so over 60,000 must be
    // refused. A converter that put substitutes in place of unknown characters would fail here.
    EXPECT_GT(refused, 60000);
}

TEST(BarcodeArchiveText, ControlAndZeroBytesSurviveAnXmlPropertyList)
{
    // The literal is split after the zero byte because a hex escape takes every hex digit that
    // follows, so the A would become part of it. The length is given because the data starts with
    // a zero byte.
    const QByteArray data("\x00" "A\x01\x1F\tB\n\r\xFF\xC1", 10);
    const QString stored = barcodeDataToArchiveText(data);
    // XML 1.0 allows no control characters below 0x20 except tab, line feed and carriage return,
    // and a parser turns a bare carriage return into a line feed. So the stored text may hold only
    // the first two as themselves.
    for (QChar c : stored)
        EXPECT_TRUE(c.unicode() >= 0x20 || c == '\t' || c == '\n') << int(c.unicode());

    QByteArray xml;
    ASSERT_TRUE(PropertyList::write(QVariantMap{{"BarcodeDataValue", stored}}, PropertyList::Format::Xml, &xml));
    const PropertyList::ReadResult read = PropertyList::read(xml);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    QByteArray back;
    ASSERT_TRUE(barcodeDataFromArchiveText(read.value.toMap().value("BarcodeDataValue").toString(), &back));
    EXPECT_EQ(back, data);

    // The older form: U+FFFF for a zero byte, control characters as themselves.
    ASSERT_TRUE(barcodeDataFromArchiveText(QStringLiteral("a\uFFFFb\u0001"), &back));
    // The explicit length of 4 keeps the bytes after the embedded zero in the comparison.
    EXPECT_EQ(back, QByteArray("a\0b\x01", 4));
    EXPECT_FALSE(barcodeDataFromArchiveText(QStringLiteral("\u65E5"), &back));
}

TEST(BarcodeDataSources, ItemsRepeatOverLabels)
{
    FrameOwner owner;
    Barcode_Code128 code(&owner);
    code.setInputType(Barcode::kDataItems);
    code.setDataArray({"one", "two", "three"});
    QByteArrayList seen;
    // The label index wraps around the number of items: with three items, labels 3 and 6 both
    // start again at "one".
    for (int label = 0; label < 7; ++label) {
        code.setItemIndex(label);
        seen << code.data();
    }
    EXPECT_EQ(seen, (QByteArrayList{"one", "two", "three", "one", "two", "three", "one"}));
    // With no items there is nothing to wrap around, and the result is empty data.
    code.setDataArray({});
    EXPECT_TRUE(code.data().isEmpty());
}

TEST(BarcodeDataSources, CounterTexts)
{
    FrameOwner owner;
    Barcode_Code128 code(&owner);
    code.setInputType(Barcode::kCounter);
    code.setStartNumber(98);
    code.setZerosDigits(3);
    code.setItemIndex(2);
    // The value is start plus index times increment, here 98 + 2 * 1 with the increment left at
    // its default.
    EXPECT_EQ(code.data(), QByteArray("100"));

    Barcode_EAN8 ean(&owner);
    ean.setInputType(Barcode::kCounter);
    ean.setStartNumber(98);
    ean.setItemIndex(2);
    // No digit count is set here: EAN-8 pads to its own seven data digits, and the check digit is
    // not part of the data.
    EXPECT_EQ(ean.data(), QByteArray("0000100"));
    ean.setStartNumber(0);
    ean.setIncrement(-1);
    QByteArrayList labels;
    for (int i = 0; i < 3; ++i) {
        ean.setItemIndex(i);
        labels << ean.data();
    }
    // Below zero the counter continues from the top of the seven-digit range: index 1 gives -1,
    // shown as 9999999, and index 2 gives -2, shown as 9999998.
    EXPECT_EQ(labels, (QByteArrayList{"0000000", "9999999", "9999998"}));
    // Higher digits are cut off: a fixed-length code always gets its digit count.
    ean.setStartNumber(123456789);
    ean.setIncrement(1);
    ean.setItemIndex(0);
    EXPECT_EQ(ean.data(), QByteArray("3456789"));
}

TEST(BarcodeDataSources, CounterAtTheEdgeOfItsRangeGivesNoTextInsteadOfWrapping)
{
    FrameOwner owner;
    Barcode_Code128 code(&owner);
    code.setInputType(Barcode::kCounter);
    code.setStartNumber(std::numeric_limits<qint64>::max() - 1);
    code.setIncrement(1);
    code.setItemIndex(1);
    // Index 1 lands exactly on the largest 64-bit value, which is still valid; index 2 would pass
    // it and so gives empty data.
    EXPECT_EQ(code.data(), QByteArray("9223372036854775807"));
    code.setItemIndex(2);
    EXPECT_TRUE(code.data().isEmpty());
    code.setStartNumber(0);
    // Here the product of index and increment already overflows, before the start number is added,
    // so that step needs its own range check.
    code.setIncrement(std::numeric_limits<qint64>::max());
    code.setItemIndex(3);
    EXPECT_TRUE(code.data().isEmpty());

    // A digit count far beyond any symbol is bounded, not allocated.
    code.setIncrement(1);
    code.setItemIndex(0);
    code.setZerosDigits(4000000000u);
    // The value is 0 and the padding stops at 255 characters, so the number itself still stands at
    // the end of the text.
    EXPECT_EQ(code.data().size(), 255);
    EXPECT_TRUE(code.data().endsWith("0"));
}

TEST(BarcodeDataSources, ItemChecksDropSuppliedCheckDigitsAndReportErrors)
{
    FrameOwner owner;
    const QString unsupported = QStringLiteral("Unsupported character(s)");
    const QString count = QStringLiteral("Insufficient or excessive number of characters");
    struct Case
    {
        // Each case builds its own barcode, so settings such as the checksum flag cannot carry
        // over to the next one.
        std::function<std::unique_ptr<Barcode>()> make;
        QString item;
        QByteArray kept;
        QString error;
    };
    auto i2of5 = [&](bool check) {
        // The flag is captured by value because the returned function runs after the outer call
        // has ended; a reference to the parameter would dangle.
        return [&owner, check] {
            auto b = std::make_unique<Barcode_i2of5>(&owner);
            b->setHaveChecksum(check);
            return std::unique_ptr<Barcode>(std::move(b));
        };
    };
    auto ean13 = [&] { return std::unique_ptr<Barcode>(std::make_unique<Barcode_EAN13>(&owner)); };
    auto upce = [&] { return std::unique_ptr<Barcode>(std::make_unique<Barcode_UPCE>(&owner)); };
    // A surplus character in the check digit's place is dropped unread, which is why "12345X"
    // passes with a checksum and fails without one. For UPC-E, seven digits starting with 0 lose
    // that leading digit, seven others lose the last one, and eight lose both ends. A refused item
    // may still return text, so the error decides.
    const Case cases[] = {
        {i2of5(true), "12345X", "12345", {}},
        {i2of5(false), "12345X", "12345X", unsupported},
        {ean13, "4006381333931", "400638133393", {}},
        {ean13, "40063813339", "40063813339", count},
        {ean13, QStringLiteral("40063813339\u65E5"), "", count},
        {upce, "0123456", "123456", {}},
        {upce, "01234565", "123456", {}},
        {upce, "1234567", "123456", {}},
    };
    for (const Case &c : cases) {
        auto b = c.make();
        QString error;
        EXPECT_EQ(b->validateAndConstructValueForDataArray(c.item, &error), c.kept) << c.item.toStdString();
        EXPECT_EQ(error, c.error) << c.item.toStdString();
    }

    Barcode_EAN13 ean(&owner);
    const QVariantList refused = ean.validateDataArray({"400638133393", "12", "x"});
    ASSERT_EQ(refused.size(), 2);
    // Positions in the error list count from 1, so the second item is reported as 2.
    EXPECT_EQ(refused[0].toMap().value("strN").toInt(), 2);
    EXPECT_EQ(refused[0].toMap().value("error").toString(), count);
    EXPECT_EQ(refused[1].toMap().value("strN").toInt(), 3);
    ean.setDataArray({"400638133393", "12", "4006381333931"});
    // The refused "12" is left out, the third item loses its check digit, and the resulting
    // duplicate stays, since each item stands for a label.
    EXPECT_EQ(ean.dataArray(), (QList<QByteArray>{"400638133393", "400638133393"}));
}

TEST(BarcodeDataSources, SwitchingTheStandardConstraintOnResetsTheBarHeight)
{
    FrameOwner owner;
    Barcode_Code128 code(&owner);
    code.setImageHeight(80);
    code.setConstrainStandard(true);
    // The height of 80 set before is not kept: turning the constraint on puts 18 in its place.
    EXPECT_DOUBLE_EQ(code.imageHeight(), 18.0);
}
