/*
 * Tests how record lists and data-file tables turn into text in which characters carry the number
 * of the field they came from, along with the mapping between two-character codes such as #SN and
 * those numbers, and an options panel for opening data files. Small helpers build records and read
 * the number back from a document. A second formatter written here, which edits a document piece
 * by piece, serves as the yardstick: both results are reduced to strings of runs and compared.
 * Later tests feed the same records in as maps and as table rows and expect equal output. The
 * custom field names are shared static state that formatting a list with a header row replaces, so
 * the fixture clears them after each test.
 */
#include "import/core/CATextTags.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/OpenFilesDataAccessoryViewController.h"
#include "import/text/CCDDelimitedText.h"
#include "text/CCTextAttributes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

namespace {

using namespace CATextTags;

// The field number carried by the character at `at` (0 for none).
int tagAt(const QTextDocument &text, int at)
{
    // QTextCursor takes a non-const document even for reading. The cast is sound here because the
    // cursor just moves and reads a format.
    QTextCursor cursor(const_cast<QTextDocument *>(&text));
    // charFormat() reports the format of the character before the cursor, so the cursor has to
    // stand one past `at`.
    cursor.setPosition(at + 1);
    const QTextCharFormat format = cursor.charFormat();
    return CCText::hasTextTag(format) ? CCText::textTag(format).tag() : 0;
}

QVariantMap track(const QString &name, const QString &time, const QString &album = QString())
{
    // A null album leaves the key out altogether, while an empty but non-null string would be
    // stored. The formatter treats a missing key and an empty value differently, so the
    // distinction matters to the tests.
    QVariantMap record{{QStringLiteral("Name"), name}, {QStringLiteral("Total Time"), time}};
    if (!album.isNull())
        record.insert(QStringLiteral("Album"), album);
    return record;
}

class ImportFormatTest : public ::testing::Test
{
protected:
    // setCustomFields is static and its names would otherwise last into the next test, where
    // numbers from 30 up would then have labels and keys that the test did not set.
    void TearDown() override { CCDCatalogMediaView::setCustomFields({}); }
};

TEST_F(ImportFormatTest, SpecifiersReadAndWriteBack)
{
    // Specifiers are given without the '#', and lower case is accepted. Two digits name a custom
    // field by its position, counted from 0, plus 30: "07" gives 37. "7a" is expected to read as 7
    // and give 37 too, but "0a" gives 0, which means no field.
    const std::pair<const char *, int> reads[] = {{"PR", 9}, {"PS", 8}, {"ps", 8}, {"00", 30}, {"07", 37}, {"7a", 37},
                                                  {"0a", 0},  {"XY", 0}, {"", 0},    {"GP", 23}, {"SD", 18}};
    for (const auto &[specifier, tag] : reads)
        EXPECT_EQ(textTagAttributeFromFormatSpecifier(QString::fromLatin1(specifier)), tag) << specifier;
    // Custom fields end at 129, written "#99" since 129 - 30 = 99. A number with no specifier,
    // such as 130 or 11, gives a bare "#".
    const std::pair<int, const char *> writes[] = {{9, "#PR"}, {37, "#07"}, {129, "#99"}, {23, "#GP"}, {130, "#"}, {11, "#"}};
    for (const auto &[tag, specifier] : writes)
        EXPECT_EQ(formatSpecifierFromTextTagAttribute(tag), QLatin1String(specifier)) << tag;
    // mid(1) drops the '#' that writing adds, because reading expects just the two characters
    // after it.
    for (int tag : {1, 6, 12, 18, 27, 30, 99 + 30})
        EXPECT_EQ(textTagAttributeFromFormatSpecifier(formatSpecifierFromTextTagAttribute(tag).mid(1)), tag);
}

TEST_F(ImportFormatTest, LabelsKeysAndCustomFields)
{
    // Number 23 is the grouping mark #GP. It has a specifier but stands for no value in a record,
    // hence neither label nor key.
    EXPECT_TRUE(labelForTextTagAttribute(23).isEmpty());
    EXPECT_TRUE(keyForTextTagAttribute(23).isEmpty());
    // Two numbers share one label, so a label alone does not identify a field. The media kind
    // passed below decides: "Title" is 6 for pictures, 12 for music and nothing for files.
    EXPECT_EQ(labelForTextTagAttribute(6), labelForTextTagAttribute(12));
    EXPECT_EQ(textTagAttributeWithLabel(QStringLiteral("Title"), kPicture), 6);
    EXPECT_EQ(textTagAttributeWithLabel(QStringLiteral("Title"), kMusic), 12);
    EXPECT_EQ(textTagAttributeWithLabel(QStringLiteral("Title"), kFile), 0);
    EXPECT_EQ(textTagAttributeWithLabel(QStringLiteral("Show"), kMusic), 0);
    EXPECT_EQ(textTagAttributeWithLabel(QStringLiteral("Series"), kMusic), 27);
    EXPECT_EQ(textTagAttributeFromKey(QStringLiteral("Total Time")), 18);
    // No custom fields are set at this point, so number 35 has no name to show and "Price" is an
    // unknown key.
    EXPECT_TRUE(labelForTextTagAttribute(35).isEmpty());
    EXPECT_EQ(textTagAttributeFromKey(QStringLiteral("Price")), 0);
    // The position in this list makes the number: "Price" is at index 1 and becomes 30 + 1 = 31.
    // The same key gave 0 just before.
    CCDCatalogMediaView::setCustomFields({QStringLiteral("Code"), QStringLiteral("Price")});
    EXPECT_EQ(labelForTextTagAttribute(31), QStringLiteral("Price"));
    EXPECT_EQ(keyForTextTagAttribute(31), QStringLiteral("Price"));
    EXPECT_EQ(textTagAttributeFromKey(QStringLiteral("Price")), 31);

    QTextDocument format(QStringLiteral("Track: "));
    const std::unique_ptr<QTextDocument> appended = appendTextTag(12, &format);
    EXPECT_EQ(appended->toPlainText(), QStringLiteral("Track: ") + labelForTextTagAttribute(12));
    // "Track: " fills positions 0 to 6, so the label starts at 7 and position 8 lies inside it.
    // The last check makes sure that the format passed in was left as it was and the label went
    // into the returned document.
    EXPECT_EQ(tagAt(*appended, 8), 12);
    EXPECT_EQ(format.toPlainText(), QStringLiteral("Track: "));
}

TEST_F(ImportFormatTest, NumbersTracksAndGluesPunctuationToTheirFields)
{
    // These records have no field for #NO, so the formatter counts them itself, starting at 1.
    const QVariantList tracks{track("Intro", "1:05"), track("Song", "3:30"), track("Outro", "2:00")};
    const auto text = CCDCatalogMediaView::formatList(tracks, QStringLiteral("#NO.\t#SN\t(#SD)"), QStringLiteral("\n"));
    // The first line, "1.\tIntro\t(1:05)", gives the positions used below: the number at 0, the
    // full stop at 1, a tab at 2, the name from 3 to 7, a tab at 8, and the bracketed time from 9
    // to 14.
    EXPECT_EQ(text->toPlainText(), QStringLiteral("1.\tIntro\t(1:05)\n2.\tSong\t(3:30)\n3.\tOutro\t(2:00)"));
    EXPECT_EQ(tagAt(*text, 0), 22);
    EXPECT_EQ(tagAt(*text, 1), 22); // the full stop belongs to the number
    EXPECT_EQ(tagAt(*text, 2), 0);  // the tab does not
    EXPECT_EQ(tagAt(*text, 9), 18); // "("
    EXPECT_EQ(tagAt(*text, 14), 18); // ")"
}

TEST_F(ImportFormatTest, GroupsUnknownCodesAndEmptyLastRecords)
{
    const QVariantList tracks{track("A", "1:00", "First"), track("B", "1:00", "First"), track("C", "1:00", "Second"),
                              track("D", "1:00", "Second")};
    // Four tracks with two different albums give two lines, because the codes after #GP name the
    // fields to group by.
    EXPECT_EQ(CCDCatalogMediaView::formatList(tracks, QStringLiteral("#GP#SL"), QStringLiteral("\n"))->toPlainText(),
              QStringLiteral("First\nSecond"));
    // An unknown code stays in the text as written, and so does a '#' with fewer than two
    // characters after it.
    EXPECT_EQ(CCDCatalogMediaView::formatList(tracks.mid(0, 1), QStringLiteral("#XY #SN #"), QStringLiteral("\n"))
                  ->toPlainText(),
              QStringLiteral("#XY A #"));
    // The second record has no "Name", so with the format "#SN" its text comes out empty.
    const QVariantList lastNameless{track("A", "1:00"), QVariantMap{{QStringLiteral("Total Time"), QStringLiteral("2:00")}}};
    EXPECT_EQ(CCDCatalogMediaView::formatList(lastNameless, QStringLiteral("#SN"), QStringLiteral(", "))->toPlainText(),
              QStringLiteral("A")) << "an empty last record leaves no delimiter behind";
}

TEST_F(ImportFormatTest, DataFileListsNumberRecordsAndListAllFields)
{
    // A string list as the first entry names the columns; the maps after it are the records. The
    // first record is therefore number 1, not 2.
    const QVariantList list{QStringList{QStringLiteral("Code"), QStringLiteral("Price")},
                            QVariantMap{{QStringLiteral("Code"), QStringLiteral("X1")}, {QStringLiteral("Price"), QStringLiteral("9")}},
                            QVariantMap{{QStringLiteral("Code"), QStringLiteral("X2")}, {QStringLiteral("Price"), QStringLiteral("7")}}};
    const auto text = CCDCatalogMediaView::formatList(list, QStringLiteral("#NO\t#AF"), QStringLiteral("\n"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("1\tX1\t9\n2\tX2\t7"));
    // In "1\tX1\t9" position 2 is the X of the first column and position 5 the 9 of the second,
    // hence 30 and 31.
    EXPECT_EQ(tagAt(*text, 2), 30);
    EXPECT_EQ(tagAt(*text, 5), 31);
    // Formatting a list with a header leaves its names behind as the custom fields. That is also
    // what gives "#01" a meaning.
    EXPECT_EQ(CCDCatalogMediaView::customFields(), (QStringList{QStringLiteral("Code"), QStringLiteral("Price")}));
    EXPECT_TRUE(CCDCatalogMediaView::isFormatAvailable(list, QStringLiteral("#AF")));
    EXPECT_TRUE(CCDCatalogMediaView::isFormatAvailable(list, QStringLiteral("#01")));

    // One record is its own sample; of two or more the second is.
    EXPECT_TRUE(CCDCatalogMediaView::isFormatAvailable({track("A", "1:00", "X")}, QStringLiteral("#SL")));
    EXPECT_FALSE(CCDCatalogMediaView::isFormatAvailable({track("A", "1:00", "X"), track("B", "1:00")}, QStringLiteral("#SL")));
    EXPECT_FALSE(CCDCatalogMediaView::isFormatAvailable({}, QStringLiteral("#SN")));
}

// The records formatted by editing a document run by run, as the pane used to: the reference
// the tagged text must match, character by character and tag by tag.
std::unique_ptr<QTextDocument> formatByCursorEdits(const QVariantList &list, const QString &format, const QString &delimiter)
{
    auto result = std::make_unique<QTextDocument>();
    QTextCursor cursor(result.get());
    qsizetype first = 0;
    // A header row replaces the shared custom fields, and the records then start at index 1. This
    // has to come before the names are read back below. Without a header the names already set
    // stay in force.
    if (!list.isEmpty() && (list.first().typeId() == QMetaType::QStringList || list.first().typeId() == QMetaType::QVariantList)) {
        CCDCatalogMediaView::setCustomFields(list.first().toStringList());
        first = 1;
    }
    const QStringList custom = CCDCatalogMediaView::customFields();
    bool grouping = false, groupSeen = false, groupTagsSet = false, haveGroupFormat = false, wrote = false;
    QList<textTagAttribute> groupTags;
    QString groupFormat;
    int number = 1;
    // Two formats are kept per field, each made from its own tag attribute. Neighbouring text of
    // equal format merges into one fragment, so two values of one field side by side, as "#SN#SN"
    // gives, need different formats to remain two runs.
    QHash<textTagAttribute, std::pair<QTextCharFormat, QTextCharFormat>> formats;
    textTagAttribute lastTag = 0;
    int lastSide = -1;
    for (qsizetype r = first; r < list.size(); ++r) {
        const QVariantMap record = list.at(r).toMap();
        QString text = format;
        // One entry per character of `text`: -1 for literal text, otherwise an index into `tags`.
        // The index, not the field number, is stored so that two uses of one field in the same
        // record can be told apart.
        std::vector<int> marks(size_t(format.size()), -1);
        std::vector<textTagAttribute> tags;
        QList<textTagAttribute> recordTags;
        // Text and marks must change together, or later marks would point at the wrong characters.
        // The caller passes as many marks as `with` has characters.
        auto replace = [&](qsizetype at, qsizetype length, const QString &with, const std::vector<int> &withMarks) {
            text.replace(at, length, with);
            marks.erase(marks.begin() + at, marks.begin() + at + length);
            marks.insert(marks.begin() + at, withMarks.begin(), withMarks.end());
        };
        qsizetype p = 0;
        while (true) {
            const qsizetype at = text.indexOf(QLatin1Char('#'), p);
            // A code needs two more characters after the '#'. With fewer left nothing further can
            // match, and the rest stays as literal text.
            if (at < 0 || at + 2 >= text.size())
                break;
            const textTagAttribute tag = textTagAttributeFromFormatSpecifier(text.mid(at + 1, 2));
            // Once #GP has been met, later codes are not filled in. They are collected as the
            // fields to group by and cut from the text.
            if (grouping && tag != 0) {
                recordTags << tag;
                replace(at, 3, QString(), {});
                groupSeen = true;
                p = at;
            } else if (tag == 23) {
                replace(at, 3, QString(), {});
                if (!haveGroupFormat) {
                    // The text is kept as it stands while the first record that meets #GP is
                    // processed: codes before it are already filled in, codes after it are not.
                    // For "#SL #GP#SN" and a first album "Été" this gives "Été #SN", which becomes
                    // the format for the groups.
                    groupFormat = text;
                    haveGroupFormat = true;
                }
                grouping = true;
                p = at;
            } else if (tag == 24) {
                // #AF becomes the custom fields the record has, joined by tabs. With columns Code,
                // Prix € and Note, a record without Prix € gives "X2", one tab, then the note,
                // tagged 30 and 32: a missing column takes its tab with it but does not shift the
                // numbers.
                QString all;
                std::vector<int> allMarks;
                bool anyValue = false;
                for (qsizetype i = 0; i < custom.size(); ++i) {
                    const auto it = record.constFind(custom.at(i));
                    if (it == record.constEnd())
                        continue;
                    // A flag is used, not a test for empty text, because a field that is present
                    // but empty still counts. An empty Code followed by "ü" gives a tab and then
                    // "ü".
                    if (anyValue) {
                        all += QLatin1Char('\t');
                        allMarks.push_back(-1);
                    }
                    anyValue = true;
                    tags.push_back(textTagAttribute(30 + i));
                    const QString value = it.value().toString();
                    all += value;
                    allMarks.insert(allMarks.end(), size_t(value.size()), int(tags.size() - 1));
                }
                replace(at, 3, all, allMarks);
                // The search goes on behind the inserted values, so a '#' inside a value is not
                // taken for a code.
                p = at + all.size();
            } else if (tag != 0) {
                const auto it = record.constFind(keyForTextTagAttribute(tag));
                // A value in the record wins over the running count for #NO (22). For other fields
                // a missing key just removes the code and leaves the literal text around it.
                if (it != record.constEnd() || tag == 22) {
                    const QString value = it != record.constEnd() ? it.value().toString() : QString::number(number);
                    tags.push_back(tag);
                    replace(at, 3, value, std::vector<int>(size_t(value.size()), int(tags.size() - 1)));
                    p = at + value.size();
                } else {
                    replace(at, 3, QString(), {});
                    p = at;
                }
            } else {
                // Just the '#' is passed over, since one of the two characters after it may itself
                // be the '#' of a code.
                p = at + 1;
            }
        }
        // The grouping fields come from the format, not from the values, so those found for the
        // first record serve for the whole list.
        if (!groupTagsSet) {
            groupTags = recordTags;
            groupTagsSet = true;
        }
        // Punctuation touching a value takes on that value's tag. Values are found in the
        // untouched copy, while `marks` shows what has been claimed, so text between two values
        // goes to the earlier one. In "[Intro]-Été" the "]-" belongs to the name, and the album
        // finds nothing free on its left.
        const std::vector<int> original = marks;
        const auto n = qsizetype(marks.size());
        for (qsizetype i = 0; i < n; ++i) {
            // A value starts where the index differs from that of the character before it, which
            // also separates two values that touch.
            if (original[size_t(i)] < 0 || (i > 0 && original[size_t(i - 1)] == original[size_t(i)]))
                continue;
            qsizetype end = i;
            while (end < n && original[size_t(end)] == original[size_t(i)])
                ++end;
            // White space ends the spread in both directions, as does a character that already has
            // a mark.
            for (qsizetype j = i - 1; j >= 0 && marks[size_t(j)] < 0 && !text.at(j).isSpace(); --j)
                marks[size_t(j)] = original[size_t(i)];
            for (qsizetype j = end; j < n && marks[size_t(j)] < 0 && !text.at(j).isSpace(); ++j)
                marks[size_t(j)] = original[size_t(i)];
        }
        // A record without text writes no delimiter but still uses up its number, so numbers
        // follow the position in the list and not the lines written.
        if (text.isEmpty()) {
            ++number;
            continue;
        }
        // The delimiter is written before a record, and just when something precedes it, so none
        // is left at the end. It also parts the values on either side, so the choice of format
        // starts afresh; an empty delimiter leaves them touching and must not reset it.
        if (wrote && !delimiter.isEmpty()) {
            cursor.insertText(delimiter, QTextCharFormat());
            lastSide = -1;
        }
        for (qsizetype start = 0; start < n;) {
            qsizetype end = start;
            while (end < n && marks[size_t(end)] == marks[size_t(start)])
                ++end;
            QTextCharFormat runFormat;
            if (marks[size_t(start)] < 0) {
                lastSide = -1;
            } else {
                const textTagAttribute tag = tags[size_t(marks[size_t(start)])];
                auto it = formats.find(tag);
                if (it == formats.end()) {
                    std::pair<QTextCharFormat, QTextCharFormat> pair;
                    CCText::setTextTag(pair.first, CCTextTagAttribute(tag));
                    CCText::setTextTag(pair.second, CCTextTagAttribute(tag));
                    it = formats.insert(tag, pair);
                }
                // The second format is used just when the run directly before had the same field
                // and the first format. Three touching values of one field thus get first, second,
                // first.
                const int side = lastSide == 0 && lastTag == tag ? 1 : 0;
                lastTag = tag;
                lastSide = side;
                runFormat = side ? it->second : it->first;
            }
            cursor.insertText(text.mid(start, end - start), runFormat);
            start = end;
        }
        wrote = true;
        ++number;
    }
    // With grouping, the text made so far is dropped. The records are reduced to their groups and
    // formatted again with the kept format, from which the #GP met first has been cut. A #GP with
    // no field code after it leaves the first result standing.
    if (groupSeen && haveGroupFormat && !groupTags.isEmpty())
        return formatByCursorEdits(CCDCatalogMediaView::groupValuesWithTextTagList(groupTags, list), groupFormat, delimiter);
    return result;
}

// A document as its blocks, each as its runs of one format: the text, the field number and
// which of the document's tags (numbered in order of appearance) the run carries, then the tag
// of the block's end.
QStringList runsOf(const QTextDocument &document)
{
    QStringList out;
    // Occurrence values can differ between two documents made separately, so they are replaced by
    // their order of first appearance, which can be compared.
    QList<quint64> occurrences;
    auto tagOf = [&](const QTextCharFormat &format) {
        if (!CCText::hasTextTag(format))
            return QStringLiteral("-");
        const CCTextTagAttribute attribute = CCText::textTag(format);
        if (!occurrences.contains(attribute.occurrence()))
            occurrences << attribute.occurrence();
        return QString::number(attribute.tag()) + QLatin1Char('/') + QString::number(occurrences.indexOf(attribute.occurrence()));
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QStringList runs;
        QString lastTag;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString tag = tagOf(fragment.charFormat());
            // Neighbouring fragments with the same tag are joined, so a difference in how a
            // document splits its text does not count. New text goes before the last '{', where
            // the tag suffix starts; searching from the end keeps a '{' in the text itself from
            // being mistaken for it.
            if (!runs.isEmpty() && tag == lastTag)
                runs.last().insert(runs.last().lastIndexOf(QLatin1Char('{')), fragment.text());
            else
                runs << fragment.text() + QLatin1Char('{') + tag + QLatin1Char('}');
            lastTag = tag;
        }
        out << runs.join(QLatin1Char('|')) + QStringLiteral(" [end ") + tagOf(block.charFormat()) + QLatin1Char(']');
    }
    return out;
}

TEST_F(ImportFormatTest, TaggedTextMatchesTheDocumentMadeByCursorEdits)
{
    const QString name = QStringLiteral("Name"), album = QStringLiteral("Album"), time = QStringLiteral("Total Time");
    // The records mix present, empty and missing fields, one with no fields at all, a tab and a
    // line break inside values, and characters that take two UTF-16 units. Equal albums in
    // neighbouring records exercise grouping.
    const QVariantList tracks{
        QVariantMap{{name, QStringLiteral("Intro")}, {time, QStringLiteral("1:05")}, {album, QStringLiteral("Été")}},
        QVariantMap{{name, QString()}, {time, QStringLiteral("3:30")}, {album, QStringLiteral("Été")}},
        QVariantMap{{name, QStringLiteral("Tab\there")}, {album, QStringLiteral("日本語 😀")}},
        QVariantMap{},
        QVariantMap{{name, QStringLiteral("Two\nlines")}, {time, QString()}, {album, QStringLiteral("(x)")}},
        QVariantMap{{name, QStringLiteral("😀")}, {time, QStringLiteral("0:01")}, {album, QStringLiteral("日本語 😀")}},
    };
    // "Row ID" is not among the column names, so the record holding nothing else gives no text for
    // #AF.
    const QVariantList rows{
        QStringList{QStringLiteral("Code"), QStringLiteral("Prix €"), QStringLiteral("Note")},
        QVariantMap{{QStringLiteral("Code"), QStringLiteral("X1")}, {QStringLiteral("Prix €"), QStringLiteral("9,50")},
                    {QStringLiteral("Note"), QString()}},
        QVariantMap{{QStringLiteral("Code"), QStringLiteral("X2")}, {QStringLiteral("Note"), QStringLiteral("a\tb")}},
        QVariantMap{{QStringLiteral("Row ID"), 7}},
        QVariantMap{{QStringLiteral("Code"), QString()}, {QStringLiteral("Prix €"), QStringLiteral("ü")},
                    {QStringLiteral("Note"), QStringLiteral("«ok»")}},
    };
    // A file naming two columns alike: both show the one value of that name.
    const QVariantList twice{
        QStringList{QStringLiteral("Code"), QStringLiteral("Note"), QStringLiteral("Code")},
        QVariantMap{{QStringLiteral("Code"), QStringLiteral("X1")}, {QStringLiteral("Note"), QStringLiteral("n")}},
        QVariantMap{{QStringLiteral("Note"), QStringLiteral("m")}},
    };
    // These cover one field twice in a row, different fields touching, punctuation and letters
    // next to values, an unknown code, a lone '#', and grouping with and without a field before
    // #GP.
    const char *trackFormats[] = {"#NO.\t#SN\t(#SD)", "#SN#SN", "#SN#SL", "[#SN]-#SL #XY", "#SN, #SL;", "#", "#GP#SL",
                                  "#SL #GP#SN", "x#SDy#SNz", "#SN\t#"};
    const char *rowFormats[] = {"#NO\t#AF", "#AF", "#00#01 (#02)", "<#AF>", "#NO.#00"};
    // With the empty delimiter, values of neighbouring records touch, which brings the alternating
    // formats into play across records.
    const char *delimiters[] = {"\n", ", ", ""};
    auto check = [&](const QVariantList &list, const char *format, const char *delimiter) {
        SCOPED_TRACE(std::string(format) + " / " + delimiter);
        const QString f = QString::fromUtf8(format), d = QString::fromUtf8(delimiter);
        const std::unique_ptr<QTextDocument> before = formatByCursorEdits(list, f, d);
        const std::unique_ptr<QTextDocument> now = CCDCatalogMediaView::formatList(list, f, d);
        EXPECT_EQ(runsOf(*now), runsOf(*before));
        EXPECT_EQ(now->toPlainText(), before->toPlainText());
        const std::optional<CCDCatalogMediaView::TaggedText> tagged = CCDCatalogMediaView::formatTaggedText(list, f, d);
        ASSERT_TRUE(tagged.has_value());
        // The tagged text marks line breaks with the paragraph separator, where toPlainText()
        // gives '\n'. The replacement works on a copy because replace() changes its string.
        EXPECT_EQ(QString(tagged->text).replace(QChar::ParagraphSeparator, QLatin1Char('\n')), before->toPlainText());
        // A break takes one character in both forms, so a run's start can be used directly as a
        // position in the document.
        for (const CCDCatalogMediaView::TaggedText::Run &run : tagged->runs)
            EXPECT_EQ(tagAt(*before, int(run.start)), run.tag) << run.start;
    };
    for (const char *format : trackFormats)
        for (const char *delimiter : delimiters)
            check(tracks, format, delimiter);
    for (const char *format : rowFormats)
        for (const char *delimiter : delimiters) {
            check(rows, format, delimiter);
            check(twice, format, delimiter);
        }
}

// The records of a data file as the reader's table: formatted from its rows they give the very
// text, runs and breaks their maps give (the maps the text-file dialog handed over before: the
// names first, then per record each field it has and its "Row ID").
QVariantList mapsOfReader(const CCDDelimitedText &reader, const QList<int> &records)
{
    const QStringList names = reader.fieldsName();
    QVariantList list{names};
    for (const int record : records) {
        // Record numbers past the end are dropped, so the list can be shorter than the request.
        if (record >= reader.recordsCount())
            continue;
        QVariantMap row;
        // "Row ID" holds the record's number in the file, not its place in the list. A column of
        // that name takes precedence, and a record lacking that column then has no such key.
        if (!names.contains(QStringLiteral("Row ID")))
            row.insert(QStringLiteral("Row ID"), record);
        // Columns that share a name write to the same key, so the last one with a value wins: with
        // the names Code, Name, Code, the line "X1,n,X3" ends with Code as X3.
        for (int f = 0; f < names.size(); ++f)
            if (const std::optional<QString> value = reader.dataForLine(record, f))
                row.insert(names.at(f), *value);
        list << row;
    }
    return list;
}

TEST_F(ImportFormatTest, RowsOfATableFormatAsTheirMaps)
{
    struct Case
    {
        const char *bytes;
        QList<int> records; // empty: all, in file order
    };
    const Case cases[] = {
        // Quoted fields with the delimiter in them, empty fields, a short line, a long one.
        {"Name,Artist,Album\n\"Intro, part 1\",Band,\"Album, 1\"\nSolo,,\"\"\nShort\nA,B,C,D,E\n", {}},
        // A quote left open at a line end keeps the rest of its line; CR LF and CR line ends.
        {"Name;Time\r\n\"Open;quote\r\nNext;3:00\rLast;\"4:00\"\r\n", {}},
        // No header: generated names; rows chosen in another order, one past the end.
        {"x1\t9,50\t\nx2\t\tn\n\t\tonly last\n", {2, 0, 7}},
        // Two columns named alike, and a column named "Row ID".
        {"Code,Name,Code,Row ID\nX1,n,X3,r\nX2,m\n,,,\n", {}},
        // A column without a name (a format's field past the last column names none).
        {"Name,,Genre\na,b,c\nd\n", {}},
        // Text beyond ASCII and white space next to the values.
        {"Name,Genre\n  Été ,«ok»\n日本語 😀,(x)\n", {}},
    };
    // Beside the earlier formats, these use one column twice in a row and a fourth column, #03,
    // which several of the files do not have.
    const char *formats[] = {"#NO\t#AF", "#AF", "#00#01 (#02)", "<#AF>", "#NO.#00", "#NO", "#SN - #SL #XY",
                             "#01#01", "[#03]", "#GP#00", "#"};
    const char *delimiters[] = {"\n", ", ", "", "\t|\t"};
    for (const Case &k : cases) {
        CCDDelimitedText reader{QByteArray(k.bytes)};
        QList<int> records = k.records;
        if (records.isEmpty())
            for (int r = 0; r < reader.recordsCount(); ++r)
                records << r;
        // Both ways of asking for a table are tried: without arguments for the whole file, and
        // with a list of records in a chosen order. `records` holds the same choice written out
        // for the maps.
        const CCDRecordTable table = k.records.isEmpty() ? reader.recordTable() : reader.recordTable(k.records);
        const QVariantList maps = mapsOfReader(reader, records);
        ASSERT_EQ(table.toList(), maps) << k.bytes;
        // The maps begin with the entry of names, which the table does not count as a row.
        EXPECT_EQ(table.rowCount(), maps.size() - 1);
        // The rows with text of their own (as the dialog hands a few rows of a long file) are
        // the same records, also once the reader has gone.
        std::optional<CCDRecordTable> ownText;
        {
            CCDDelimitedText gone{QByteArray(k.bytes)};
            ownText = (k.records.isEmpty() ? gone.recordTable() : gone.recordTable(k.records)).compacted();
        }
        ASSERT_EQ(ownText->toList(), maps) << k.bytes;
        for (const char *format : formats)
            for (const char *delimiter : delimiters) {
                SCOPED_TRACE(std::string(k.bytes) + " / " + format + " / " + delimiter);
                const QString f = QString::fromUtf8(format), d = QString::fromUtf8(delimiter);
                const std::optional<CCDCatalogMediaView::TaggedText> fromMaps = CCDCatalogMediaView::formatTaggedText(maps, f, d);
                const std::optional<CCDCatalogMediaView::TaggedText> fromRows = CCDCatalogMediaView::formatTaggedText(table, f, d);
                const std::optional<CCDCatalogMediaView::TaggedText> fromOwnText =
                    CCDCatalogMediaView::formatTaggedText(*ownText, f, d);
                ASSERT_TRUE(fromMaps && fromRows && fromOwnText);
                EXPECT_EQ(fromRows->text, fromMaps->text);
                EXPECT_EQ(fromOwnText->text, fromMaps->text);
                EXPECT_EQ(fromOwnText->runs.size(), fromMaps->runs.size());
                EXPECT_EQ(fromRows->breaks, fromMaps->breaks);
                // This has to stop the test on a mismatch, because the loop below indexes both
                // lists by the size of one.
                ASSERT_EQ(fromRows->runs.size(), fromMaps->runs.size());
                for (size_t i = 0; i < fromRows->runs.size(); ++i) {
                    const CCDTaggedText::Run &a = fromRows->runs[i], &b = fromMaps->runs[i];
                    EXPECT_EQ(std::tie(a.start, a.length, a.tag, a.second), std::tie(b.start, b.length, b.tag, b.second)) << i;
                }
                // Formatting from a table sets the shared custom fields too, just as a header
                // entry in a list does.
                EXPECT_EQ(CCDCatalogMediaView::customFields(), table.names());
            }
    }
    // The table keeps its rows when the reader reads the file again another way.
    CCDDelimitedText reader{QByteArrayLiteral("Name,Time\nA,1\nB,2\n")};
    const CCDRecordTable table = reader.recordTable();
    reader.setDelimiter(QStringLiteral(";"));
    ASSERT_EQ(table.rowCount(), 2);
    // Row and column both count from 0, so this is the Time of B.
    EXPECT_EQ(table.field(1, 1), QStringLiteral("2"));
    EXPECT_EQ(CCDCatalogMediaView::formatTaggedText(table, QStringLiteral("#NO #SN"), QStringLiteral("\n"))->text,
              QStringLiteral("1 A\n2 B"));

    // A reader gone, the next file is read into its room: a shorter file shows nothing of the
    // longer one before it, and a table kept from the first keeps its rows.
    QByteArray longer = "Name,Time\n";
    // The time is the record number modulo 600, which makes the value expected at the end easy to
    // work out.
    for (int i = 0; i < 5000; ++i)
        longer += "Track " + QByteArray::number(i) + "," + QByteArray::number(i % 600) + "\n";
    // Optionals let these tables outlive the reader they come from, and let `kept` be dropped at a
    // chosen moment, between the second and the third file.
    std::optional<CCDRecordTable> kept;
    std::optional<CCDRecordTable> few;
    {
        CCDDelimitedText first{longer};
        kept = first.recordTable();
        few = first.recordTable({4999, 3}).compacted();
    }
    {
        CCDDelimitedText second{QByteArrayLiteral("Name;Genre\nOne;Rock\n")};
        EXPECT_EQ(second.delimiter(), QStringLiteral(";"));
        EXPECT_EQ(second.recordsCount(), 1);
        EXPECT_EQ(second.record(0), QStringList({QStringLiteral("One"), QStringLiteral("Rock")}));
        // The file before had a record 1 and this one does not, so a value here would be left over
        // from the longer text.
        EXPECT_FALSE(second.dataForLine(1, 0));
    }
    kept.reset(); // its text is free for the next file now
    CCDDelimitedText third{QByteArrayLiteral("Name\tTime\nLast\t9\n")};
    EXPECT_EQ(third.recordsCount(), 1);
    EXPECT_EQ(third.record(0), QStringList({QStringLiteral("Last"), QStringLiteral("9")}));
    ASSERT_EQ(few->rowCount(), 2);
    // Entry 0 is the names, so entry 1 is the first row asked for, record 4999, with the time 4999
    // - 8 * 600 = 199. Reading it after the third file shows that the compacted rows do not depend
    // on text that has since been given up.
    EXPECT_EQ(few->toList().value(1).toMap(),
              QVariantMap({{QStringLiteral("Name"), QStringLiteral("Track 4999")},
                           {QStringLiteral("Time"), QStringLiteral("199")},
                           {QStringLiteral("Row ID"), 4999}}));
    EXPECT_EQ(few->recordNumber(1), 3);
}

TEST_F(ImportFormatTest, AccessoryShowsAndReadsOptions)
{
    OpenFilesDataAccessoryViewController accessory;
    // A delimiter in the options selects the multiple-column choice. The 3 is the column, the 12
    // the encoding, which has to come back unchanged, and the last argument skips the first row.
    accessory.setOptions(FTOpenFileDataOptions(QString(), QStringLiteral(","), 3, 12, true));
    EXPECT_TRUE(accessory.multipleColumnChoice()->isChecked());
    EXPECT_EQ(accessory.columnField()->value(), 3);
    EXPECT_EQ(accessory.delimiterComboBox()->currentText(), QStringLiteral("Comma"));
    EXPECT_TRUE(accessory.skipFirstRowButton()->isChecked());
    EXPECT_EQ(accessory.options().encoding(), 12u);

    // Default options have no delimiter, which means a single column. The column field shows 1
    // while the options report column 0 and a null delimiter, so the reported values depend on the
    // choice and not just on the fields.
    accessory.setOptions(FTOpenFileDataOptions());
    EXPECT_TRUE(accessory.singleColumnChoice()->isChecked());
    EXPECT_FALSE(accessory.delimiterComboBox()->isEnabled());
    EXPECT_EQ(accessory.columnField()->value(), 1);
    EXPECT_EQ(accessory.options().column(), 0u);
    EXPECT_TRUE(accessory.options().delimiter().isNull());
    // Choosing multiple columns makes the same fields count: the column is now the 1 that is
    // shown, and the delimiter is the comma.
    QTest::mouseClick(accessory.multipleColumnChoice(), Qt::LeftButton);
    EXPECT_TRUE(accessory.delimiterComboBox()->isEnabled());
    EXPECT_EQ(accessory.options().delimiter(), QStringLiteral(","));
    EXPECT_EQ(accessory.options().column(), 1u);

    accessory.delimiterComboBox()->setCurrentIndex(1);
    EXPECT_EQ(accessory.options().delimiter(), QStringLiteral("\t"));
    // A typed delimiter is returned as typed, whereas the entries of the list show a name, such as
    // "Comma", and return the character it stands for.
    accessory.delimiterComboBox()->clearEditText();
    QTest::keyClicks(accessory.delimiterComboBox(), QStringLiteral(";"));
    EXPECT_EQ(accessory.options().delimiter(), QStringLiteral(";"));
}

} // namespace
