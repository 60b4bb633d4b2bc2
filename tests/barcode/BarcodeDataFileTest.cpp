// Data items read from a delimited text file: one decodable barcode per label, the file's
// options in the stored document, and files that cannot give data.
#include "BarcodeTestSupport.h"

#include "barcode/BarcodeTextEncoding.h"
#include "barcode/CFTBarCode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace barcodetest;

namespace {

// The file is closed when the QFile goes out of scope, so the bytes are on disk before the caller
// reads them. EXPECT is used because the ASSERT macros return without a value and cannot stand in
// a function that returns one. The path is good only while the temporary folder exists.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Borrows the pointer: the component still belongs to the unique_ptr and must outlive the result.
// The cast is unchecked and a null stays null, so assert the component first.
CFTBarCode *asBarcode(const std::unique_ptr<CFTComponent> &component)
{
    return static_cast<CFTBarCode *>(component.get());
}

} // namespace

TEST(BarcodeDataFile, ItemsFromAFileGiveOneDecodableBarcodePerLabel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Code 128 from the second column of a header-led file with CRLF line ends and a blank line.
    const QString csv = writeFile(dir, "parts.csv", "name;code;note\r\nbolt;B-100;x\r\n\r\nnut;N-7\r\nwasher;W-42;y\r\n");
    CFTBarCode code(0, 0, 0);
    QString error;
    QVariantList refused;
    const FTOpenFileDataOptions columns(csv, ";", 2, FTOpenFileDataOptions::kUTF8, true);
    ASSERT_TRUE(code.getBarcode()->readDataArrayFromFile(columns, &error, &refused)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(refused.isEmpty());
    // A successful read also stores the options it was given, so the barcode knows where its items
    // came from.
    EXPECT_EQ(code.symbology()->ftOpenFileDataOptions(), columns);
    code.getBarcode()->setInputType(Barcode::kDataItems);
    // After the last item the run starts over: label 4 of three items shows the first one again.
    const QByteArray expected[] = {"B-100", "N-7", "W-42", "B-100"}; // the items repeat
    for (int label = 1; label <= 4; ++label) {
        code.SetValue(label);
        const std::vector<Decoded> found = decodeZbar(renderSymbol(*code.symbology(), 4, 0));
        ASSERT_EQ(found.size(), 1u) << "label " << label;
        EXPECT_EQ(found[0].type, QByteArray("CODE-128"));
        EXPECT_EQ(found[0].data, expected[label - 1]);
    }
    code.Reset();

    // QR Code from whole lines of a Shift-JIS file: the items keep their Japanese text.
    const QByteArray first = "\x93\xfa\x96\x7b"; // 日本
    const QByteArray second = "\x83\x65\x83\x58\x83\x67 2"; // テスト 2
    const QString sjis = writeFile(dir, "titles.txt", first + "\n" + second + "\n");
    CFTBarCode qr(10, 0, 0);
    // Column 0 with an empty delimiter takes each line whole, so the space in the second title
    // stays part of the item.
    ASSERT_TRUE(qr.getBarcode()->readDataArrayFromFile(FTOpenFileDataOptions(sjis, QString(), 0, 8, false), &error))
        << error.toStdString();
    qr.getBarcode()->setInputType(Barcode::kDataItems);
    for (int label = 1; label <= 2; ++label) {
        qr.SetValue(label);
        const std::vector<Decoded> found = decodeZbar(renderSymbol(*qr.symbology(), 4, 0));
        ASSERT_EQ(found.size(), 1u) << "label " << label;
        // The comparison is on raw bytes: the symbol carries the Shift-JIS bytes of the file, not
        // a UTF-8 form of them.
        EXPECT_EQ(found[0].data, label == 1 ? first : second);
    }

    // EAN-13: a line with its own check digit loses it; a short line is dropped and listed.
    const QString numbers = writeFile(dir, "ean.txt", "4006381333931\n12\n5901234123457\n");
    CFTBarCode ean(4, 0, 0);
    ASSERT_TRUE(ean.getBarcode()->readDataArrayFromFile(FTOpenFileDataOptions(numbers, QString(), 0, 4, false),
                                                        &error, &refused));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].toMap().value("strN").toInt(), 2);
    EXPECT_EQ(refused[0].toMap().value("error").toString(), QStringLiteral("Insufficient or excessive number of characters"));
    ean.getBarcode()->setInputType(Barcode::kDataItems);
    ean.SetValue(2);
    const std::vector<Decoded> found = decodeZbar(renderSymbol(*ean.symbology(), 4, 0));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].data, QByteArray("5901234123457"));
}

TEST(BarcodeDataFile, OptionsComeBackFromTheDocument)
{
    CFTBarCode barcode(0, 0, 0);
    barcode.getBarcode()->setDataArray({"A-1", "B-2"});
    // Mac OS Cyrillic: an encoding number beyond the signed 32-bit range.
    const FTOpenFileDataOptions options("/home/user/Data/names list.txt", "\t", 3, 0x80000007u, true);
    // Setting the options only records them. The path need not exist, and the items set above stay
    // as they are.
    barcode.getBarcode()->setFTOpenFileDataOptions(options);

    QVariantMap stored;
    const std::unique_ptr<CFTComponent> back = roundTrip(barcode, &stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(asBarcode(back)->symbology()->ftOpenFileDataOptions(), options);
    EXPECT_EQ(asBarcode(back)->symbology()->dataArray(), (QList<QByteArray>{"A-1", "B-2"}));
    EXPECT_EQ(stored.value("BarCodeOpenFileDataOptionsNumberField").toString(), QStringLiteral("3"));
    EXPECT_EQ(stored.value("BarCodeOpenFileDataOptionsSkipFirstRow").toString(), QStringLiteral("YES"));

    // The stored keys as earlier versions wrote them, and records missing some or all of them.
    struct Case
    {
        const char *what;
        QVariantMap keys;
        FTOpenFileDataOptions expected;
    };
    // A missing or unreadable key falls back on its own: no delimiter, column 0, encoding 4 and no
    // skipped row. A negative encoding is the same 32 bits read as signed: -2147483647 +
    // 4294967296 = 2147483649, which is 0x80000001.
    const Case cases[] = {
        {"no keys", {}, FTOpenFileDataOptions()},
        {"file and column only",
         {{"BarCodeOpenFileDataOptionsFileName", "/tmp/a.csv"}, {"BarCodeOpenFileDataOptionsNumberField", "2"}},
         FTOpenFileDataOptions("/tmp/a.csv", QString(), 2, 4, false)},
        {"signed encoding number",
         {{"BarCodeOpenFileDataOptionsFileName", "/tmp/b.txt"},
          {"BarCodeOpenFileDataOptionsDelimiter", ","},
          {"BarCodeOpenFileDataOptionsEncoding", "-2147483647"},
          {"BarCodeOpenFileDataOptionsSkipFirstRow", "NO"}},
         FTOpenFileDataOptions("/tmp/b.txt", ",", 0, 0x80000001u, false)},
        {"unreadable numbers",
         {{"BarCodeOpenFileDataOptionsNumberField", "three"}, {"BarCodeOpenFileDataOptionsSkipFirstRow", "maybe"}},
         FTOpenFileDataOptions()},
    };
    for (const Case &c : cases) {
        QVariantMap record = stored;
        // The record still holds the options saved above, so all five keys go first. Otherwise a
        // key that a case leaves out would read back the earlier value instead of its default.
        for (const char *key :
             {"BarCodeOpenFileDataOptionsFileName", "BarCodeOpenFileDataOptionsDelimiter",
              "BarCodeOpenFileDataOptionsNumberField", "BarCodeOpenFileDataOptionsEncoding",
              "BarCodeOpenFileDataOptionsSkipFirstRow"})
            record.remove(key);
        record.insert(c.keys);
        const std::unique_ptr<CFTComponent> read = readRecord(record);
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(asBarcode(read)->symbology()->ftOpenFileDataOptions(), c.expected) << c.what;
        // Whatever the options, the stored items stay: the file is not read again.
        EXPECT_EQ(asBarcode(read)->symbology()->dataArray().size(), 2) << c.what;
    }
}

TEST(BarcodeDataFile, AFileThatGivesNoDataChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = writeFile(dir, "good.txt", "X1\nX2\n");
    const QString empty = writeFile(dir, "empty.txt", "");
    // With the first row skipped, only a blank line is left, and that gives no item.
    const QString header = writeFile(dir, "header.txt", "Header\r\n\r\n");
    // The first line is fine, but the bytes 0xFF and 0xFE cannot occur in UTF-8: one bad line
    // fails the whole file instead of being listed as refused.
    const QString badUtf8 = writeFile(dir, "bad.txt", "ok\n\xff\xfe\x80 broken\n");
    const QString huge = dir.filePath("huge.txt");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 300 << 20 is 314572800 bytes. The enclosing block closes the file before it is read.
        ASSERT_TRUE(file.resize(qint64(300) << 20)); // sparse: nothing is written
    }

    struct Case
    {
        const char *what;
        FTOpenFileDataOptions options;
    };
    const Case cases[] = {
        {"no file chosen", FTOpenFileDataOptions()},
        {"missing file", FTOpenFileDataOptions(dir.filePath("gone.txt"), QString(), 0, 4, false)},
        {"a folder", FTOpenFileDataOptions(dir.path(), QString(), 0, 4, false)},
        {"empty file", FTOpenFileDataOptions(empty, QString(), 0, 4, false)},
        {"only a header", FTOpenFileDataOptions(header, QString(), 0, 4, true)},
        {"not UTF-8", FTOpenFileDataOptions(badUtf8, QString(), 0, 4, false)},
        {"unknown encoding", FTOpenFileDataOptions(good, QString(), 0, 12345, false)},
        {"too large", FTOpenFileDataOptions(huge, QString(), 0, 4, false)},
    };

    CFTBarCode barcode(0, 10, 10);
    // The barcode first gets real items and options from a good file; without them, "nothing
    // changed" could not be told from "nothing there".
    const FTOpenFileDataOptions before(good, QString(), 0, 4, false);
    QString error;
    ASSERT_TRUE(barcode.getBarcode()->readDataArrayFromFile(before, &error));
    barcode.getBarcode()->setInputType(Barcode::kDataItems);
    for (const Case &c : cases) {
        // The list starts with a dummy entry, so finding it empty afterwards proves that a failed
        // read clears it too.
        QVariantList refused = {QVariant(1)};
        EXPECT_FALSE(barcode.getBarcode()->readDataArrayFromFile(c.options, &error, &refused)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_TRUE(refused.isEmpty()) << c.what;
        EXPECT_EQ(barcode.symbology()->dataArray(), (QList<QByteArray>{"X1", "X2"})) << c.what;
        EXPECT_EQ(barcode.symbology()->ftOpenFileDataOptions(), before) << c.what;
    }

    // A barcode reading from a file with no items shows the invalid-data mark on the canvas,
    // and nothing in output.
    CFTBarCode fresh(0, 10, 10);
    fresh.getBarcode()->setInputType(Barcode::kDataItems);
    // Uses the missing file by its index in the table, so keep that entry second when adding
    // cases.
    EXPECT_FALSE(fresh.getBarcode()->readDataArrayFromFile(cases[1].options, &error));
    fresh.SetValue(1);
    EXPECT_GT(countPixels(drawComponent(fresh, false), qRgb(255, 0, 0)), 100);
    EXPECT_EQ(countPixels(drawComponent(fresh, true), qRgb(0, 0, 0)), 0);

    // Every line refused: the items are replaced (the list tells why) and the mark shows.
    CFTBarCode ean(4, 10, 10);
    ean.getBarcode()->setInputType(Barcode::kDataItems);
    QVariantList refused;
    // The result is true although no item survives: it says that the file could be read, not that
    // it gave usable items. "X1" and "X2" are not digits, so EAN-13 refuses both; a caller has to
    // look at the refused list or at the items as well.
    EXPECT_TRUE(ean.getBarcode()->readDataArrayFromFile(FTOpenFileDataOptions(good, QString(), 0, 4, false), &error,
                                                        &refused));
    EXPECT_EQ(refused.size(), 2);
    EXPECT_TRUE(ean.symbology()->dataArray().isEmpty());
    ean.SetValue(1);
    EXPECT_GT(countPixels(drawComponent(ean, false), qRgb(255, 0, 0)), 100);
}
