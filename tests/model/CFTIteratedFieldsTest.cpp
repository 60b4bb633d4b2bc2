/*
 * Checks text fields whose content depends on a label number, and the reader that turns a
 * delimited text file into a list of values. Counter fields compute their text, while file and
 * title fields pick from a list handed over with setDataArray. Reading a file is a separate step:
 * readDataFromFile takes the options, and the caller then gives the field the resulting list.
 * SetValue takes a label that counts from 1 and must come before plainText can show the matching
 * content.
 */
#include "ComponentsTestSupport.h"

#include "model/CFTCounterField.h"
#include "model/CFTFileField.h"
#include "model/CFTPhotoTitleFields.h"
#include "model/FTOpenFileDataOptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <limits>

using namespace componentstest;

namespace {

// The bytes are written unchanged, without text mode, so the calling test controls encoding and
// line ends exactly.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

TEST(CFTCounterField, Values)
{
    struct Case
    {
        qint64 start, increment;
        int digits, label;
        const char *want;
    };
    // The number is start + (label - 1) * increment. Starting at 10 with -5, label 4 gives 10 - 15
    // = -5, and the minus sign counts towards the three digits: "-05". In the last row the product
    // alone, 2147483646 times the largest qint64, overflows before the start is added, so the
    // multiplication needs the limit as well as the sum.
    const Case cases[] = {
        {1, 1, 3, 1, "001"},    {1, 1, 3, 10, "010"},  {10, -5, 3, 3, "000"}, {10, -5, 3, 4, "-05"},
        {7, 0, 1, 99, "7"},     {1, 1, 0, 5, "5"},     // fewer than one digit counts as one
        {std::numeric_limits<qint64>::max() - 1, 5, 1, 3, "9223372036854775807"}, // saturates
        {std::numeric_limits<qint64>::min(), -1, 1, 2, "-9223372036854775808"},
        {1, std::numeric_limits<qint64>::max(), 1, 2147483647, "9223372036854775807"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CFTCounterField::formatCounter(c.start, c.increment, c.digits, c.label), QString::fromLatin1(c.want))
            << c.start << " " << c.increment << " " << c.digits << " " << c.label;
    // A huge digit count from a document is bounded.
    EXPECT_EQ(CFTCounterField::formatCounter(1, 1, 2000000000, 1).size(), CFTCounterField::kMaxDigits);

    CFTCounterField counter(nullptr);
    counter.setDigitsCount(3);
    counter.SetValue(10);
    EXPECT_EQ(counter.plainText(), QStringLiteral("010"));
    counter.Reset();
    EXPECT_TRUE(counter.plainText().isEmpty());
    counter.setStartNumber(5);
    counter.setIncrement(2);
    EXPECT_EQ(counter.getLabel()->getData(), QStringLiteral("Counter 5 by 2"));
    EXPECT_TRUE(counter.haveIterator());

    // Gives the field some content before it is stored, so that the empty text after reading
    // proves a reset.
    counter.SetValue(2);
    QVariantMap record = recordOf(counter);
    record.insert(QStringLiteral("Digits Count"), QStringLiteral("999999999"));
    auto back = readRecord(record);
    ASSERT_TRUE(back);
    auto *read = static_cast<CFTCounterField *>(back.get());
    EXPECT_EQ(read->startNumber(), 5);
    EXPECT_EQ(read->increment(), 2);
    EXPECT_EQ(read->digitsCount(), CFTCounterField::kMaxDigits);
    EXPECT_TRUE(read->plainText().isEmpty()); // read counters are reset
}

TEST(FTOpenFileDataOptions, ReadsColumnsAndLines)
{
    struct Case
    {
        const char *text;
        const char *delimiter;
        unsigned column;
        bool skip;
        QStringList want;
    };
    // Columns count from 1, and 0 takes the whole line. A line with too few columns still gives an
    // empty value, as the second line of the first row does, so values stay in step with lines. A
    // blank line between others is dropped, but one at the very start counts as a value, or as the
    // header when the first line is skipped. A final line break adds nothing.
    const Case cases[] = {
        {"a,,c\na\n", ",", 2, false, {"", ""}},
        {"a,,c", ",", 3, false, {"c"}},
        {"one\r\ntwo\r\n\r\nthree\r\n", "", 0, false, {"one", "two", "three"}},
        {"\nfirst\nsecond", "", 0, false, {"", "first", "second"}},
        {"\nfirst\nsecond", "", 0, true, {"first", "second"}},
        {"name;age\nAnn;4", ";", 2, true, {"4"}},
        {"aXbxc", "x", 3, false, {"c"}}, // letters separate in both cases
        {"\"a,b\",c", ",", 2, false, {"b\""}}, // no quoting
        {"line\x0b" "with\x0c" "breaks\xc2\x85" "next", "", 0, false, {"line", "with", "breaks", "next"}},
        {"  spaced  ", "", 0, false, {"  spaced  "}},
    };
    for (const Case &c : cases) {
        const FTOpenFileDataOptions options(QStringLiteral("x"), QString::fromUtf8(c.delimiter), c.column, 4, c.skip);
        EXPECT_EQ(readDataFromText(QString::fromUtf8(c.text), options), c.want) << c.text;
    }
}

TEST(FTOpenFileDataOptions, FilesEncodingsAndErrors)
{
    QTemporaryDir dir;
    // Options without a path give no list at all, which callers can tell apart from the empty list
    // of a file that failed to read.
    EXPECT_FALSE(readDataFromFile(FTOpenFileDataOptions()).has_value());

    // Mac Roman "é" is 0x8E; Windows Cyrillic "Ж" is 0xC6; UTF-16 with its byte-order mark.
    const QString roman = writeFile(dir, "roman.txt", "caf\x8e\nna\x8eve");
    auto values = readDataFromFile(FTOpenFileDataOptions(roman, QString(), 0, 30, false));
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, QStringList({QStringLiteral("café"), QStringLiteral("naéve")}));
    const QString cyrillic = writeFile(dir, "cp1251.txt", "\xc6");
    EXPECT_EQ(*readDataFromFile(FTOpenFileDataOptions(cyrillic, QString(), 0, 11, false)),
              QStringList(QStringLiteral("Ж")));
    QByteArray utf16("\xff\xfe", 2);
    // Five UTF-16 units make 10 bytes. The length is explicit because every second byte is zero
    // and would end a plain C string.
    utf16.append(reinterpret_cast<const char *>(u"x,y\nz"), 10);
    const QString wide = writeFile(dir, "utf16.txt", utf16);
    EXPECT_EQ(*readDataFromFile(FTOpenFileDataOptions(wide, ",", 1, 10, false)),
              QStringList({QStringLiteral("x"), QStringLiteral("z")}));

    // Outside input that cannot be read: an empty list and a reason.
    QString error;
    // The first line is readable by itself, yet the bad bytes after it must discard the whole
    // list, not just their own line.
    const QString broken = writeFile(dir, "broken.txt", "ok\n\xff\xfe\xfd");
    values = readDataFromFile(FTOpenFileDataOptions(broken, QString(), 0, 4, false), &error);
    ASSERT_TRUE(values);
    EXPECT_TRUE(values->isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // Cleared between the cases so that each failure has to supply its own reason.
    error.clear();
    values = readDataFromFile(FTOpenFileDataOptions(dir.filePath("missing.txt"), QString(), 0, 4, false), &error);
    EXPECT_TRUE(values->isEmpty());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // This file was read correctly above, so the encoding number alone causes the failure.
    values = readDataFromFile(FTOpenFileDataOptions(roman, QString(), 0, 12345, false), &error);
    EXPECT_TRUE(values->isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // A folder is refused like a missing file, and the error pointer may be left out.
    values = readDataFromFile(FTOpenFileDataOptions(dir.path(), QString(), 0, 4, false));
    EXPECT_TRUE(values->isEmpty());

    // Every offered encoding has an iconv name.
    for (const char *number : {"10", "4", "30", "12", "5", "-2147483133", "-2147483121", "-2147483647", "8",
                               "-2147483646", "-2147483641", "11", "-2147481086"})
        EXPECT_FALSE(FTIconvNameForEncoding(unsigned(QByteArray(number).toInt())).isEmpty()) << number;
}

TEST(CFTFileField, LinesRepeatOverTheLabels)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "names.txt", "Ann\nBob\nCid\n");
    const FTOpenFileDataOptions options(path, QString(), 0, 4, false);
    CFTFileField field(nullptr);
    EXPECT_EQ(field.getLabel()->getData(), QStringLiteral("File Data"));
    field.setFTOpenFileDataOptions(options);
    field.setDataArray(*readDataFromFile(options));
    EXPECT_EQ(field.getLabel()->getData(), QStringLiteral("names.txt Each line"));
    QStringList shown;
    // Five labels run over three values by (label - 1) mod 3, so label 4 is back at index 0.
    for (int label = 1; label <= 5; ++label) {
        field.SetValue(label);
        shown << field.plainText();
    }
    EXPECT_EQ(shown, QStringList({"Ann", "Bob", "Cid", "Ann", "Bob"}));
    field.setFTOpenFileDataOptions(FTOpenFileDataOptions(path, ",", 2, 4, false));
    EXPECT_EQ(field.getLabel()->getData(), QStringLiteral("names.txt Col 2"));

    // The values travel with the document; the file is not read again. Without "Version" 2 the
    // delimiter, encoding and header flag are not read.
    field.setFTOpenFileDataOptions(FTOpenFileDataOptions(path, ";", 2, 30, true));
    field.SetValue(2);
    // With the file gone, the list read back can come only from the record.
    QFile::remove(path);
    auto back = roundTrip(field);
    ASSERT_TRUE(back);
    auto *read = static_cast<CFTFileField *>(back.get());
    EXPECT_EQ(read->dataArray(), QStringList({"Ann", "Bob", "Cid"}));
    EXPECT_EQ(read->ftOpenFileDataOptions(), FTOpenFileDataOptions(path, ";", 2, 30, true));
    EXPECT_EQ(read->plainText(), QStringLiteral("Bob")); // a file field keeps its content
    QVariantMap record = recordOf(field);
    record.remove(QStringLiteral("Version"));
    back = readRecord(record);
    // Path and column survive, while the other three fall back to an empty delimiter, 4 and false.
    EXPECT_EQ(static_cast<CFTFileField *>(back.get())->ftOpenFileDataOptions(),
              FTOpenFileDataOptions(path, QString(), 2, 4, false));

    CFTFileField empty(nullptr);
    // An empty list leaves no count to wrap around, so this case must be caught before any modulo.
    empty.SetValue(3);
    EXPECT_TRUE(empty.plainText().isEmpty());
}

TEST(CFTPhotoTitleField, TitlesAndLabels)
{
    CFTiPhotoTitleField iphoto(nullptr);
    CFTApertureTitleField aperture(nullptr);
    CFTPhotosTitleField photos(nullptr);
    EXPECT_EQ(iphoto.getLabel()->getData(), QStringLiteral("iPhoto Title"));
    EXPECT_EQ(aperture.GetTextCategory(), 40);
    EXPECT_EQ(photos.getClassID(), 29);
    photos.setDataArray({"Beach", "Hills"});
    // (3 - 1) mod 2 = 0, the first title.
    photos.SetValue(3);
    EXPECT_EQ(photos.plainText(), QStringLiteral("Beach"));
    auto back = roundTrip(photos);
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<CFTPhotoTitleField *>(back.get())->dataArray(), QStringList({"Beach", "Hills"}));
    // Unlike the file field, a title field comes back with its list but without its content.
    EXPECT_TRUE(static_cast<CFTPhotoTitleField *>(back.get())->plainText().isEmpty());
    // Without titles the content stays.
    CFTiPhotoTitleField none(nullptr);
    none.SetString(CDDString("kept"));
    none.SetValue(1);
    EXPECT_EQ(none.plainText(), QStringLiteral("kept"));
}
