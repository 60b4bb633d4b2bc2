// The import's readers and formatters: the tag table, the built-in formats over fixture
// records, the delimited text reader, the folder listing, the format tokens and the drag
// payloads.
#include "import/core/CATextTags.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/text/CCDDelimitedText.h"
#include "import/text/CCDDirectoryItem.h"
#include "import/core/CCDFormatTokens.h"
#include "import/core/CCDImportDataFormats.h"
#include "import/video/CCDVideoFolderItem.h"
#include "import/video/CCDVideoProbe.h"
#include "import/core/CCImportMimeTypes.h"
#include "text/CCTextAttributes.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using namespace CATextTags;

// Returns the tag number carried by the character at a zero-based index of the text, or 0 when
// that character has no tag. The tests compare tags one character at a time through it.
int tagAt(const QTextDocument &text, int at)
{
    // QTextCursor takes a non-const document pointer, hence the cast. The cursor is used for
    // reading alone, so the document stays as it was.
    QTextCursor cursor(const_cast<QTextDocument *>(&text));
    // Within a line, QTextCursor::charFormat reports the format of the character before the
    // cursor, so index 0 is read from position 1. At the start of a non-empty block it reports the
    // character after the cursor instead, so an index that points at a line break gives the format
    // of the next line's first character.
    cursor.setPosition(at + 1);
    const QTextCharFormat format = cursor.charFormat();
    return CCText::hasTextTag(format) ? CCText::textTag(format).tag() : 0;
}

// Builds a record whose values are strings; a key given twice keeps the later value. Integer
// values such as "Row ID" have to be inserted separately afterwards.
QVariantMap rec(std::initializer_list<std::pair<const char *, const char *>> values)
{
    QVariantMap r;
    for (const auto &[k, v] : values)
        r.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    return r;
}

class ImportReadersTest : public ::testing::Test
{
protected:
    // The custom field names are set through a static call and so outlive a test. Clearing them
    // here keeps the columns of one test's data file from being known in the next.
    void TearDown() override { CCDCatalogMediaView::setCustomFields({}); }
};

TEST_F(ImportReadersTest, TagTableBothWaysAndNoNegativeCustomFields)
{
    // Specifiers are given without their "#". Two digits map to 30 plus their number, so "05" is
    // 35 and "99" is 129. A sign must be refused: read as a plain integer, "-5" would give 30 - 5
    // = 25, which is one of the fixed rows, and "+0" would pass for "00".
    const std::pair<const char *, int> reads[] = {{"ps", 8}, {"00", 30}, {"99", 129}, {"-5", 0}, {"+0", 0}, {"05", 35}};
    for (const auto &[specifier, tag] : reads)
        EXPECT_EQ(textTagAttributeFromFormatSpecifier(QString::fromLatin1(specifier)), tag) << specifier;
    // 129 is the last custom tag. A number past it, a gap in the fixed rows such as 11 or 29, zero
    // and a negative number give a bare "#" with no code after it.
    for (int tag : {129, 130, 11, 29, 0, -5})
        EXPECT_EQ(formatSpecifierFromTextTagAttribute(tag), tag == 129 ? QStringLiteral("#99") : QStringLiteral("#")) << tag;
    // Every fixed row reads back from its specifier.
    for (int tag : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28})
        EXPECT_EQ(textTagAttributeFromFormatSpecifier(formatSpecifierFromTextTagAttribute(tag).mid(1)), tag) << tag;
    // "#-5" in a format is text, not the total duration.
    const std::unique_ptr<QTextDocument> text = CCDCatalogMediaView::formatList(
        {rec({{"Total Duration", "9:00"}})}, QStringLiteral("#-5"), QStringLiteral("\n"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("#-5"));
}

// One expected result: the group and source select the built-in list and the fixture, the title
// must equal a format's description exactly, and the expected value is the plain text of the whole
// document.
struct FormatCase
{
    const char *group;
    const char *source;
    const char *title;
    const char *expected;
};

TEST_F(ImportReadersTest, EveryBuiltInFormatOverFixtureRecords)
{
    // Values repeat on purpose. Two tracks share Ann and two share Beta, so the formats that list
    // distinct values have something to fold: "All Artists - All Albums" yields two lines from
    // three tracks, the second Ann track adding none. The shared total and playlist name must
    // likewise come out once.
    const QVariantList music = {
        rec({{"Name", "One"}, {"Artist", "Ann"}, {"Album", "Alpha"}, {"Total Time", "3:00"}, {"Total Duration", "9:00"}, {"PlayList Name", "Mix"}}),
        rec({{"Name", "Two"}, {"Artist", "Ann"}, {"Album", "Beta"}, {"Total Time", "4:00"}, {"Total Duration", "9:00"}, {"PlayList Name", "Mix"}}),
        rec({{"Name", "Three"}, {"Artist", "Bob"}, {"Album", "Beta"}, {"Total Time", "2:00"}, {"Total Duration", "9:00"}, {"PlayList Name", "Mix"}}),
    };
    // Two photos share album A1, so "All Albums" gives two lines while "Album - Title," still
    // repeats A1 before both of its titles.
    const QVariantList photo = {rec({{"Title", "P1"}, {"Album Name", "A1"}}), rec({{"Title", "P2"}, {"Album Name", "A1"}}),
                                rec({{"Title", "P3"}, {"Album Name", "A2"}})};
    // Both videos have the same series, which separates "All Shows", giving "S" once, from
    // "Show,", giving "S,S".
    const QVariantList video = {
        rec({{"Name", "V1"}, {"Genre", "Drama"}, {"Year", "2001"}, {"Series", "S"}, {"Season", "1"}, {"Total Time", "1:00"}, {"Album", "Al"}}),
        rec({{"Name", "V2"}, {"Genre", "Comedy"}, {"Year", "2002"}, {"Series", "S"}, {"Season", "2"}, {"Total Time", "2:00"}, {"Album", "Al"}}),
    };
    QVariantMap row1 = rec({{"Code", "a1"}, {"Price", "5"}}), row2 = rec({{"Code", "b2"}, {"Price", "7"}});
    row1.insert(QStringLiteral("Row ID"), 0);
    row2.insert(QStringLiteral("Row ID"), 1);
    // A data file's list starts with the column names as a QStringList, followed by the row maps.
    // That first element is not output as a row: "All Fields" starts with number 1 on the a1 row.
    const QVariantList file = {QStringList{QStringLiteral("Code"), QStringLiteral("Price")}, row1, row2};
    // The middle record alone has a "Folder Name", so "Folders" yields just "sub". Its size is an
    // empty string, and "Filename Size" is expected to keep the tab before it: "sub\t".
    const QVariantList folder = {rec({{"File Name", "a.txt"}, {"File Name With Ext", "a.txt"}, {"File Size", "10 B"}}),
                                 rec({{"File Name", "sub"}, {"File Name With Ext", "sub"}, {"Folder Name", "sub"}, {"File Size", ""}}),
                                 rec({{"File Name", "b.png"}, {"File Name With Ext", "b.png"}, {"File Size", "1.6 KB"}})};
    // Trailing commas and semicolons belong to the titles and tell apart rows that differ in
    // layout or delimiter. The expected texts therefore distinguish tabs from spaces: "Title Time"
    // puts a tab before the time, "Title Time;" a space.
    const FormatCase cases[] = {
        {"music", "music iTunes", "Title", "One\nTwo\nThree"},
        {"music", "music iTunes", "Title,", "One, Two, Three"},
        {"music", "music iTunes", "Title Time", "One\t3:00\nTwo\t4:00\nThree\t2:00"},
        {"music", "music iTunes", "Title Time;", "One 3:00; Two 4:00; Three 2:00"},
        {"music", "music iTunes", "#. Title (Time)", "1.\tOne\t(3:00)\n2.\tTwo\t(4:00)\n3.\tThree\t(2:00)"},
        {"music", "music iTunes", "Total Time", "9:00"},
        {"music", "music iTunes", "Artist - Title", "Ann\t-\tOne\nAnn\t-\tTwo\nBob\t-\tThree"},
        {"music", "music iTunes", "Artist - Title,", "Ann - One, Ann - Two, Bob - Three"},
        {"music", "music iTunes", "Artist - Title (Time)", "Ann\t-\tOne\t(3:00)\nAnn\t-\tTwo\t(4:00)\nBob\t-\tThree\t(2:00)"},
        {"music", "music iTunes", "All Albums", "Alpha\nBeta"},
        {"music", "music iTunes", "All Artists", "Ann\nBob"},
        {"music", "music iTunes", "All Artists - All Albums", "Ann - Alpha\nBob - Beta"},
        {"music", "music iTunes", "All Playlists", "Mix"},
        {"photo", "photo folder", "All Albums", "A1\nA2"},
        {"photo", "photo folder", "Title", "P1\nP2\nP3"},
        {"photo", "photo folder", "Title,", "P1, P2, P3"},
        {"photo", "photo folder", "#. Title", "1.\tP1\n2.\tP2\n3.\tP3"},
        {"photo", "photo folder", "Album - Title,", "A1 - P1, A1 - P2, A2 - P3"},
        {"video", "video folder", "Title", "V1\nV2"},
        {"video", "video folder", "Title,", "V1, V2"},
        {"video", "video folder", "#. Title Genre Year", "1. V1\tDrama\t2001\n2. V2\tComedy\t2002"},
        {"video", "video folder", "Title Time Year", "V1\t1:00\t2001; V2\t2:00\t2002"},
        {"video", "video folder", "Title Genre Year", "V1\tDrama\t2001\nV2\tComedy\t2002"},
        {"video", "video folder", "#. Title Show Season Time", "1. V1\tS\t1\t1:00\n2. V2\tS\t2\t2:00"},
        {"video", "video folder", "Show - Season", "S - 1\nS - 2"},
        {"video", "video folder", "Show,", "S,S"},
        {"video", "video folder", "All Shows", "S"},
        {"video", "video folder", "Album - Title,", "Al - V1,Al - V2"},
        {"video", "video folder", "Album Year", "Al\t2001\nAl\t2002"},
        {"data", "data file", "First Field Column", "a1\nb2"},
        {"data", "data file", "First Field Row", "a1, b2"},
        {"data", "data file", "All Fields", "1\ta1\t5\n2\tb2\t7"},
        {"data", "data folder", "Folders", "sub"},
        {"data", "data folder", "Folders;", "sub"},
        {"data", "data folder", "Filename", "a.txt\nsub\nb.png"},
        {"data", "data folder", "Filename;", "a.txt; sub; b.png"},
        {"data", "data folder", "#. Filename", "1.\ta.txt\n2.\tsub\n3.\tb.png"},
        {"data", "data folder", "Filename Size", "a.txt\t10 B\nsub\t\nb.png\t1.6 KB"},
    };
    int covered = 0;
    for (const FormatCase &k : cases) {
        const QString group = QString::fromLatin1(k.group);
        // The data group has two fixtures, so the source decides there; for the other groups the
        // group name is enough.
        const QVariantList &list = group == QLatin1String("music")   ? music
                                   : group == QLatin1String("photo") ? photo
                                   : group == QLatin1String("video") ? video
                                   : QLatin1String(k.source) == QLatin1String("data file") ? file
                                                                                         : folder;
        bool found = false;
        // The loop does not stop at the first match, so if several rows had the same title, the
        // output of every one of them would be compared.
        for (const QVariantMap &format : CCDImportDataFormats::builtInFormats(group, QString::fromLatin1(k.source))) {
            if (format.value(QStringLiteral("description")).toString() != QString::fromUtf8(k.title))
                continue;
            found = true;
            const std::unique_ptr<QTextDocument> text = CCDCatalogMediaView::formatList(
                list, format.value(QStringLiteral("format")).toString(), format.value(QStringLiteral("delimiter")).toString());
            EXPECT_EQ(text->toPlainText(), QString::fromUtf8(k.expected)) << k.group << " " << k.title;
        }
        // Without this check a title that matches no built-in row would compare nothing and still
        // pass.
        EXPECT_TRUE(found) << k.title;
        // Adds one per case, not per matching row. A built-in row without a case, or two rows
        // sharing one title, would therefore leave the count below the number of rows checked
        // after the loop.
        covered += found;
    }
    // The table covers every built-in row of each group.
    int rows = 0;
    // Adds up the rows of the five sources used above. The cases split into 13 music, 5 photo, 11
    // video, 3 data file and 6 data folder rows, 38 in total, so a new built-in format needs a
    // case here too.
    for (const char *source : {"music iTunes", "photo folder", "video folder", "data file", "data folder"})
        rows += int(CCDImportDataFormats::builtInFormats(CCDImportDataFormats::groupOfSource(QString::fromLatin1(source)),
                                                         QString::fromLatin1(source)).size());
    EXPECT_EQ(covered, rows);
    // The source narrows the list within a group: this one offers 7 music formats where "music
    // iTunes" offers 13.
    EXPECT_EQ(CCDImportDataFormats::builtInFormats(QStringLiteral("music"), QStringLiteral("music crispel")).size(), 7);
}

TEST_F(ImportReadersTest, FormattedRunsAndFaultsMended)
{
    const QVariantList tracks = {rec({{"Name", "A"}, {"Total Time", "1:00"}}), rec({{"Name", "B"}, {"Total Time", "2:00"}}),
                                 rec({{"Name", "C"}, {"Total Time", "3:00"}})};
    const std::unique_ptr<QTextDocument> text = CCDCatalogMediaView::formatList(tracks, QStringLiteral("#NO.\t#SN\t(#SD)"),
                                                                                QStringLiteral("\n"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("1.\tA\t(1:00)\n2.\tB\t(2:00)\n3.\tC\t(3:00)"));
    const QString line = QStringLiteral("1.\tA\t(1:00)");
    // One tag for each of the 11 characters of the first line. Punctuation touching a value takes
    // that value's tag: the dot after the number has 22, and both brackets have 18 like the time
    // between them. The two tabs carry no tag.
    const int expected[] = {22, 22, 0, 12, 0, 18, 18, 18, 18, 18, 18};
    for (int i = 0; i < line.size(); ++i)
        EXPECT_EQ(tagAt(*text, i), expected[i]) << i;

    // Two values of one field side by side stay two tags.
    const std::unique_ptr<QTextDocument> twice = CCDCatalogMediaView::formatList({rec({{"Name", "A"}})}, QStringLiteral("#SN#SN"),
                                                                                 QStringLiteral(""));
    // The text has to be exactly two characters before the formats at index 0 and 1 can be
    // compared.
    ASSERT_EQ(twice->toPlainText(), QStringLiteral("AA"));
    // Returns the whole tag object rather than its number, because the two values share the number
    // and can differ only in the rest of the tag.
    auto occurrence = [&](int at) {
        QTextCursor cursor(twice.get());
        cursor.setPosition(at + 1);
        return CCText::textTag(cursor.charFormat());
    };
    EXPECT_EQ(occurrence(0).tag(), 12);
    EXPECT_EQ(occurrence(1).tag(), 12);
    // Qt joins neighbouring text of equal format into one fragment. Tags that compared equal would
    // let the two values run together as one.
    EXPECT_FALSE(occurrence(0) == occurrence(1));

    // An unknown code stays; an empty last record adds no delimiter.
    EXPECT_EQ(CCDCatalogMediaView::formatList(tracks, QStringLiteral("#XY #SN"), QStringLiteral(", "))->toPlainText(),
              QStringLiteral("#XY A, #XY B, #XY C"));
    // The last record has no name, so "#SN" yields nothing for it. The expected text is "A, B" and
    // not "A, B, ".
    const QVariantList lastEmpty = {rec({{"Name", "A"}}), rec({{"Name", "B"}}), rec({{"Artist", "x"}})};
    EXPECT_EQ(CCDCatalogMediaView::formatList(lastEmpty, QStringLiteral("#SN"), QStringLiteral(", "))->toPlainText(),
              QStringLiteral("A, B"));

    // "#AF" over rows that carry "Row ID": one tab between present values, none after.
    QVariantMap r1 = rec({{"X", "1"}, {"Y", "2"}}), r2 = rec({{"Y", "3"}});
    r1.insert(QStringLiteral("Row ID"), 0);
    r2.insert(QStringLiteral("Row ID"), 1);
    // The second row lacks X, and its line is expected to be "3" with no tab in front, so a
    // missing value leaves no empty column behind.
    const QVariantList rows = {QStringList{QStringLiteral("X"), QStringLiteral("Y")}, r1, r2};
    const std::unique_ptr<QTextDocument> all = CCDCatalogMediaView::formatList(rows, QStringLiteral("#AF"), QStringLiteral("\n"));
    EXPECT_EQ(all->toPlainText(), QStringLiteral("1\t2\n3"));
    // A data file's names count for availability before anything was formatted.
    CCDCatalogMediaView::setCustomFields({});
    // The names were cleared just before, so the answer has to come from the name list at the head
    // of the rows. "#01" is the second column, Y.
    EXPECT_TRUE(CCDCatalogMediaView::isFormatAvailable(rows, QStringLiteral("#01")));
    // Columns are tagged from 30 in the order of the name list: index 0 is the value of X with 30,
    // and index 2, after the tab, is the value of Y with 31.
    EXPECT_EQ(tagAt(*all, 0), 30);
    EXPECT_EQ(tagAt(*all, 2), 31);
}

TEST_F(ImportReadersTest, UserFormatsAreStoredAndReadUnderOneKind)
{
    // Stored formats live in the application's settings and survive the test. Removing them at the
    // start as well as at the end matters because a failed ASSERT returns before the final
    // removal.
    QSettings().remove(QStringLiteral("CustomImportFormats"));
    // The second entry has an empty format string. It is stored like the other, which the counts
    // below rely on.
    CCDImportDataFormats::setUserFormats(QStringLiteral("data"),
                                         {{{"description", "Mine"}, {"format", "#FN (#FS)"}, {"delimiter", "\n"}},
                                          {{"description", "Empty"}, {"format", ""}, {"delimiter", "\n"}}});
    CCDImportDataFormats::setUserFormats(QStringLiteral("music"), {{{"description", "M"}, {"format", "#SN"}, {"delimiter", "\n"}}});
    const QList<QVariantMap> data = CCDImportDataFormats::dataFormats(QStringLiteral("data"), QStringLiteral("data folder"));
    const int builtIn = int(CCDImportDataFormats::builtInFormats(QStringLiteral("data"), QStringLiteral("data folder")).size());
    // The extra three are one separator and the two stored formats. This is an ASSERT because the
    // lines below index past the built-in rows.
    ASSERT_EQ(data.size(), builtIn + 3);
    // The separator sits right after the built-in rows and is recognised by its empty description.
    EXPECT_TRUE(data.at(builtIn).value(QStringLiteral("description")).toString().isEmpty());
    EXPECT_EQ(data.at(builtIn + 1).value(QStringLiteral("description")).toString(), QStringLiteral("Mine"));
    // User formats are kept by group, not by source: what was stored for "data" shows up for a
    // data file as well as for a data folder, while the music list keeps its own single entry.
    EXPECT_EQ(CCDImportDataFormats::dataFormats(QStringLiteral("data"), QStringLiteral("data file")).size(),
              CCDImportDataFormats::builtInFormats(QStringLiteral("data"), QStringLiteral("data file")).size() + 3);
    EXPECT_EQ(CCDImportDataFormats::userFormats(QStringLiteral("music")).size(), 1);
    EXPECT_TRUE(CCDImportDataFormats::dataFormats(QString(), QString()).isEmpty());
    // For a data file with two fields the tags on offer are the row number, 22, and one per column
    // counted from 30, giving 30 and 31.
    EXPECT_EQ(CCDImportDataFormats::textTagAttributes(QStringLiteral("data"), QStringLiteral("data file"), 2),
              (QList<textTagAttribute>{22, 30, 31}));
    QSettings().remove(QStringLiteral("CustomImportFormats"));
}

// ---- The delimited text reader ------------------------------------------------------------------

QList<QStringList> rowsOf(const CCDDelimitedText &reader)
{
    QList<QStringList> rows;
    // Records are counted without the header line: when the reader has a header, index 0 is the
    // line after it.
    for (int r = 0; r < reader.recordsCount(); ++r)
        rows << reader.record(r);
    return rows;
}

TEST_F(ImportReadersTest, DelimiterQuotesAndHeader)
{
    struct Case
    {
        const char *bytes;
        const char *delimiter;
        bool header;
        QList<QStringList> rows;
    };
    // The first row has one semicolon and one comma on both lines, and the semicolon is expected
    // to win. Outer quotes are removed, but doubled quotes inside a field stay doubled, and a
    // field of just two quotes stays as it is. Blank lines and lines of bare delimiters are
    // dropped. In the last row the comma is still taken from such a dropped line, which leaves
    // "a\tb" as a single field.
    const Case cases[] = {
        {"a;b,c\nd,e;f\n", ";", false, {{"a", "b,c"}, {"d,e", "f"}}},
        {"\"x;y\",z;w\n", ",", false, {{"x;y", "z;w"}}},
        {"\"a,b\",c\n", ",", false, {{"a,b", "c"}}},
        {"\"a\"\"b\",\"\"\n", ",", false, {{"a\"\"b", "\"\""}}},
        {"Track,Title,Time\n1,One,3:00\n", ",", true, {{"1", "One", "3:00"}}},
        {"1,2,3\n\n,,,\n4,5,6\r\n", ",", false, {{"1", "2", "3"}, {"4", "5", "6"}}},
        {"one\ntwo\r\nthree\rfour", "", false, {{"one"}, {"two"}, {"three"}, {"four"}}},
        {",,\na\tb\n", ",", false, {{"a\tb"}}},
    };
    for (const Case &k : cases) {
        CCDDelimitedText reader(QByteArray(k.bytes));
        EXPECT_EQ(reader.delimiter(), QString::fromLatin1(k.delimiter)) << k.bytes;
        EXPECT_EQ(reader.hasHeader(), k.header) << k.bytes;
        QList<QStringList> expected;
        for (const QStringList &row : k.rows)
            expected << row;
        EXPECT_EQ(rowsOf(reader), expected) << k.bytes;
        EXPECT_FALSE(reader.report().unclosedQuoteLines) << k.bytes;
    }
    // Digits are not taken for a header, so the columns get made-up names counted from 1.
    // Switching the header on turns "1,2" into the names and leaves one record.
    CCDDelimitedText numbers(QByteArrayLiteral("1,2\n3,4\n"));
    EXPECT_EQ(numbers.fieldsName(), (QStringList{QStringLiteral("Field 1"), QStringLiteral("Field 2")}));
    numbers.setHasHeader(true);
    EXPECT_EQ(numbers.fieldsName(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(numbers.recordsCount(), 1);
    // The arguments are the record and then the field, both from zero: (0, 1) is the 4 of "3,4".
    // An index past either end gives no value rather than an empty string.
    EXPECT_EQ(numbers.dataForLine(0, 1), QStringLiteral("4"));
    EXPECT_FALSE(numbers.dataForLine(1, 0).has_value());
    EXPECT_FALSE(numbers.dataForLine(0, 2).has_value());
    // An empty delimiter means no splitting, so a whole line becomes one field.
    numbers.setDelimiter(QStringLiteral(""));
    EXPECT_EQ(numbers.fieldsCount(), 1);
    EXPECT_FALSE(numbers.hasHeader()) << "a new delimiter decides the header afresh";

    // Two words on the only line are taken as a header, which leaves names but no records.
    CCDDelimitedText headerOnly(QByteArrayLiteral("Name,Artist\n"));
    EXPECT_EQ(headerOnly.recordsCount(), 0);
    // Braces are needed here: with parentheses this line would declare a function instead of
    // creating a reader.
    CCDDelimitedText empty{QByteArray()};
    EXPECT_EQ(empty.recordsCount(), 0);
    EXPECT_TRUE(empty.fieldsName().isEmpty());
}

TEST_F(ImportReadersTest, UnclosedQuoteKeepsTheRestOfTheLineAndIsReported)
{
    CCDDelimitedText reader(QByteArrayLiteral("a,b\nc,\"d,e\nf,g\nh,\"i\n"));
    EXPECT_EQ(rowsOf(reader), (QList<QStringList>{{"a", "b"}, {"c", "d,e"}, {"f", "g"}, {"h", "i"}}));
    EXPECT_EQ(reader.report().unclosedQuoteLines, 2);
    // Line numbers in the report count from 1. The number of affected lines is also 2 here, so the
    // text check below is satisfied by either figure.
    EXPECT_EQ(reader.report().firstUnclosedQuoteLine, 2);
    EXPECT_TRUE(reader.reportText().contains(QStringLiteral("2")));
    EXPECT_TRUE(CCDDelimitedText(QByteArrayLiteral("a,b\n")).reportText().isEmpty());
}

// Encodes text as UTF-16 with a byte order mark in front, in the chosen byte order. It works on
// QChar units, so a character outside the basic plane would be written as its two surrogates.
QByteArray utf16(const QString &text, bool little)
{
    QByteArray out = little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (QChar c : text) {
        // Splits the unit into its bytes: "ö" is 0x00F6, giving 00 and F6, which are written F6 00
        // in little endian and 00 F6 in big endian.
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(little ? lo : hi);
        out.append(little ? hi : lo);
    }
    return out;
}

TEST_F(ImportReadersTest, EncodingsReadTheSameRows)
{
    // The accented letters used here exist in Latin-1 too, so the conversion below loses nothing
    // and the same rows can be expected from all five byte forms.
    const QString text = QStringLiteral("Name;Größe\nCafé;1\nNaïve;2\n");
    const QList<QStringList> expected = {{QStringLiteral("Café"), QStringLiteral("1")}, {QStringLiteral("Naïve"), QStringLiteral("2")}};
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // The number the reader reports for the encoding it found by itself. UTF-8 gives 4 with or
        // without a mark, and UTF-16 gives 10 in both byte orders.
        unsigned encoding;
    };
    const Case cases[] = {
        {"UTF-8", text.toUtf8(), 4},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), 4},
        {"Latin-1", text.toLatin1(), 5},
        {"UTF-16 LE", utf16(text, true), 10},
        {"UTF-16 BE", utf16(text, false), 10},
    };
    for (const Case &k : cases) {
        CCDDelimitedText reader(k.bytes);
        EXPECT_EQ(reader.encoding(), k.encoding) << k.name;
        EXPECT_TRUE(reader.hasHeader()) << k.name;
        EXPECT_EQ(reader.fieldsName().value(1), QStringLiteral("Größe")) << k.name;
        EXPECT_EQ(rowsOf(reader), expected) << k.name;
    }
    // The encodings QStringDecoder lacks go through iconv.
    CCDDelimitedText macRoman(QByteArray("Caf\x8E,1\n"));
    // The encoding can be changed after construction: the reader decodes its bytes again and
    // rebuilds the rows, so the record read next already shows the new text.
    macRoman.setEncoding(30);
    EXPECT_EQ(macRoman.record(0).value(0), QStringLiteral("Café"));
    CCDDelimitedText koi8(QByteArray("\xF0\xD2\xC9\xD7\xC5\xD4,1\n"));
    // The cast wraps the negative number to 4294967296 - 2147481086 = 2147486210, the unsigned
    // value handed to the reader.
    koi8.setEncoding(unsigned(-2147481086));
    EXPECT_EQ(koi8.record(0).value(0), QStringLiteral("Привет"));
    CCDDelimitedText sjis(QByteArray("\x93\xFA\x96\x7B,1\n"));
    sjis.setEncoding(8);
    EXPECT_EQ(sjis.record(0).value(0), QStringLiteral("日本"));
    // An encoding that cannot read the bytes empties the table and says so.
    CCDDelimitedText bad(QByteArray("\xFF\xFF\xFF,1\n"));
    // The byte FF cannot occur in UTF-8, so decoding must fail here.
    bad.setEncoding(4);
    EXPECT_EQ(bad.recordsCount(), 0);
    EXPECT_TRUE(bad.report().undecodable);
    EXPECT_FALSE(bad.reportText().isEmpty());
}

// ---- Folder listing ---------------------------------------------------------------------------

TEST_F(ImportReadersTest, FolderListingSkipsDotFilesAndEndsLinkLoops)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // The file object is destroyed when the lambda returns, which closes the file, so its bytes
    // are on disk before a listing reads them. An ASSERT in here leaves just the lambda; the test
    // goes on with the failure recorded.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(root + QStringLiteral("/.hidden"), "x");
    write(root + QStringLiteral("/song.txt"), QByteArray(2048, 'a'));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("sub/deeper")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral(".cache")));
    write(root + QStringLiteral("/sub/inner.csv"), "1,2");
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/song.txt"), root + QStringLiteral("/sub/link.txt")));
    // Makes a cycle: root, sub, deeper, up and back to root. A walk that followed links would not
    // end.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/sub/deeper/up")));

    CCDListingContext context;
    context.calculateFolderSize = false;
    CCDDirectoryItem item(QStringLiteral("root"), root, context);
    // The two entries are song.txt and sub; the names starting with a dot are left out. Only the
    // folder counts as a child.
    ASSERT_EQ(item.folderContent().size(), 2);
    ASSERT_EQ(item.childCount(), 1);
    QVariantMap file, folder;
    // Tells the folder from the file by its "Root Item" flag, so the test does not depend on the
    // order of the listing.
    for (const QVariantMap &r : item.folderContent())
        (r.value(QStringLiteral("Root Item")).toBool() ? folder : file) = r;
    EXPECT_EQ(file.value(QStringLiteral("File Name")), QStringLiteral("song.txt"));
    EXPECT_EQ(file.value(QStringLiteral("File Extension")), QStringLiteral("txt"));
    EXPECT_FALSE(file.value(QStringLiteral("File Size")).toString().isEmpty());
    EXPECT_FALSE(file.contains(QStringLiteral("Folder Name")));
    EXPECT_EQ(folder.value(QStringLiteral("Folder Name")), QStringLiteral("sub"));
    EXPECT_EQ(folder.value(QStringLiteral("File Size")), QString(""));
    // This counts what lies directly in sub: inner.csv, link.txt and deeper. The link is included
    // here, although listing sub itself leaves it out.
    EXPECT_EQ(item.subFolders().first().value(QStringLiteral("Folder Child Count")).toInt(), 3);
    QStringList ids;
    for (const QVariantMap &r : item.folderContent())
        ids << r.value(QStringLiteral("File ID")).toString();
    // Sorted because the order of the entries is not fixed by the test; the IDs just have to be 1
    // and 2 without a repeat.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    // The link to a file is skipped; the link back to the root lists as a folder but cannot be
    // opened again, so walking down always ends.
    CCDDirectoryItem *sub = item.childAtIndex(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->folderContent().size(), 2); // inner.csv and deeper
    int depth = 0;
    // Steps from sub to deeper and then to null at the link. The limit of 50 turns an endless
    // chain into a failure of the check below instead of a hang.
    for (CCDDirectoryItem *at = sub; at && depth < 50; ++depth)
        at = at->childCount() ? at->childAtIndex(0) : nullptr;
    EXPECT_LT(depth, 5);
    // There is one child folder, so index 1 is past the end and gives null.
    EXPECT_EQ(item.childAtIndex(1), nullptr);

    EXPECT_TRUE(item.sizesToMeasure().isEmpty());

    // With sizes on, the listing measures nothing itself: the folder waits for its size, which
    // is the bytes of the files below it (links not followed), in the records' one size form.
    context.calculateFolderSize = true;
    CCDDirectoryItem measured(QStringLiteral("root"), root, context);
    ASSERT_EQ(measured.sizesToMeasure(), QStringList{root + QStringLiteral("/sub")});
    const qint64 bytes = CCDSizeForFolder(root + QStringLiteral("/sub"));
    // These are the 3 bytes of "1,2" in inner.csv. Following link.txt would add the 2048 bytes of
    // song.txt, and following the link upwards would lead round the cycle.
    EXPECT_EQ(bytes, 3);
    EXPECT_TRUE(measured.setFolderSize(root + QStringLiteral("/sub"), bytes));
    // A path that is not a folder of this listing is refused with false.
    EXPECT_FALSE(measured.setFolderSize(root + QStringLiteral("/nothing"), bytes));
    for (const QVariantMap &r : measured.folderContent())
        EXPECT_EQ(r.value(QStringLiteral("File Size")).toString(),
                  QLatin1String(r.value(QStringLiteral("Root Item")).toBool() ? "3 B" : "2.0 KB"));
    EXPECT_EQ(CCDSizeForFolder(root, [] { return true; }), 0) << "a cancelled walk ends at once";
    // One size text for every record: folders, files and videos alike ("#FS" shows it as is).
    const std::pair<qint64, const char *> sizes[] = {{740, "740 B"}, {1640, "1.6 KB"}, {0, ""}};
    // Zero bytes gives an empty text rather than "0 B".
    for (const auto &[size, text] : sizes)
        EXPECT_EQ(CCDSizeString(size), QString::fromLatin1(text)) << size;
    write(root + QStringLiteral("/clip.mp4"), QByteArray(1640, 'v'));
    // The video information is left at its defaults, so the size text has to come from the file
    // itself and match the 1640-byte example above.
    EXPECT_EQ(CCDVideoFolderItem::videoRecord(QFileInfo(root + QStringLiteral("/clip.mp4")), CCDVideoInfo())
                  .value(QStringLiteral("File Size")),
              QStringLiteral("1.6 KB"));
    // The cancel test stops the listing.
    context.cancelled = [] { return true; };
    // The test cancels from the first call, so the constructor must return with an empty list and
    // the cancelled mark set.
    CCDDirectoryItem stopped(QStringLiteral("root"), root, context);
    EXPECT_TRUE(stopped.wasCancelled());
    EXPECT_TRUE(stopped.folderContent().isEmpty());
}

// ---- Tokens and payloads -----------------------------------------------------------------------

TEST_F(ImportReadersTest, FormatTokensBothWays)
{
    using T = CCDFormatToken;
    // Starts as true so that the false expected below shows that the call has written the flag.
    bool grouping = true;
    // Spaces become the field -1, and -2 further down stands for a tab. Other text between fields
    // becomes a literal, so " - " turns into three tokens.
    EXPECT_EQ(CCDFormatTokens::fromFormatString(QStringLiteral("#SA - #SN"), &grouping),
              (QList<T>{T::field(13), T::field(-1), T::literal(QStringLiteral("-")), T::field(-1), T::field(12)}));
    EXPECT_FALSE(grouping);
    EXPECT_EQ(CCDFormatTokens::toFormatString(CCDFormatTokens::fromFormatString(QStringLiteral("#SA - #SN")), false),
              QStringLiteral("#SA - #SN"));
    // An unknown code loses its "#" and stays as literal text together with what follows it.
    EXPECT_EQ(CCDFormatTokens::fromFormatString(QStringLiteral("#XYz"), &grouping), (QList<T>{T::literal(QStringLiteral("XYz"))}));
    // "#GP" produces no token. It is reported through the flag, and has to be handed back as the
    // second argument of toFormatString to reappear in the format.
    EXPECT_EQ(CCDFormatTokens::fromFormatString(QStringLiteral("#GP#SL\t(#SD)"), &grouping),
              (QList<T>{T::field(14), T::field(-2), T::literal(QStringLiteral("(")), T::field(18), T::literal(QStringLiteral(")"))}));
    EXPECT_TRUE(grouping);
    EXPECT_EQ(CCDFormatTokens::toFormatString(CCDFormatTokens::fromFormatString(QStringLiteral("#GP#SL\t(#SD)")), true),
              QStringLiteral("#GP#SL\t(#SD)"));
    // Spaces are not merged: two in a row give two tokens. The flag pointer may be left out.
    EXPECT_EQ(CCDFormatTokens::fromFormatString(QStringLiteral("a  b")),
              (QList<T>{T::literal(QStringLiteral("a")), T::field(-1), T::field(-1), T::literal(QStringLiteral("b"))}));
}

TEST_F(ImportReadersTest, TagListPayloadIsCheckedWhole)
{
    // Separator tags such as -1 and both ends of the custom range, 30 and 129, must survive the
    // round trip.
    EXPECT_EQ(CCImportMimeTypes::decodeTagList(CCImportMimeTypes::encodeTagList({12, -1, 30, 129})), (QList<int>{12, -1, 30, 129}));
    // One bad entry rejects the whole list, as does an empty payload, a stray comma or space, or
    // another separator. Being in the tag table is not enough: 23 has a specifier there and is
    // still refused here.
    for (const char *bad : {"", "12,", "12,,13", "11", "23", "130", "-5", "1e3", "12;13", " 12", "99999", "--1", "20"})
        EXPECT_FALSE(CCImportMimeTypes::decodeTagList(QByteArray(bad)).has_value()) << bad;
}

} // namespace
