#include "import/core/CATextTags.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/OpenFilesDataAccessoryViewController.h"
#include "text/CCTextAttributes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using namespace CATextTags;

// The field number carried by the character at `at` (0 for none).
int tagAt(const QTextDocument &text, int at)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&text));
    cursor.setPosition(at + 1);
    const QTextCharFormat format = cursor.charFormat();
    return CCText::hasTextTag(format) ? CCText::textTag(format).tag() : 0;
}

QVariantMap track(const QString &name, const QString &time, const QString &album = QString())
{
    QVariantMap record{{QStringLiteral("Name"), name}, {QStringLiteral("Total Time"), time}};
    if (!album.isNull())
        record.insert(QStringLiteral("Album"), album);
    return record;
}

class ImportFormatTest : public ::testing::Test
{
protected:
    void TearDown() override { CCDCatalogMediaView::setCustomFields({}); }
};

TEST_F(ImportFormatTest, SpecifiersReadAndWriteBack)
{
    const std::pair<const char *, int> reads[] = {{"PR", 9}, {"PS", 8}, {"ps", 8}, {"00", 30}, {"07", 37}, {"7a", 37},
                                                  {"0a", 0},  {"XY", 0}, {"", 0},    {"GP", 23}, {"SD", 18}};
    for (const auto &[specifier, tag] : reads)
        EXPECT_EQ(textTagAttributeFromFormatSpecifier(QString::fromLatin1(specifier)), tag) << specifier;
    const std::pair<int, const char *> writes[] = {{9, "#PR"}, {37, "#07"}, {129, "#99"}, {23, "#GP"}, {130, "#"}, {11, "#"}};
    for (const auto &[tag, specifier] : writes)
        EXPECT_EQ(formatSpecifierFromTextTagAttribute(tag), QLatin1String(specifier)) << tag;
    for (int tag : {1, 6, 12, 18, 27, 30, 99 + 30})
        EXPECT_EQ(textTagAttributeFromFormatSpecifier(formatSpecifierFromTextTagAttribute(tag).mid(1)), tag);
}

TEST_F(ImportFormatTest, LabelsKeysAndCustomFields)
{
    EXPECT_TRUE(labelForTextTagAttribute(23).isEmpty());
    EXPECT_TRUE(keyForTextTagAttribute(23).isEmpty());
    EXPECT_EQ(labelForTextTagAttribute(6), labelForTextTagAttribute(12));
    EXPECT_EQ(textTagAttributeWithLabel(QStringLiteral("Title"), kPicture), 6);
    EXPECT_EQ(textTagAttributeWithLabel(QStringLiteral("Title"), kMusic), 12);
    EXPECT_EQ(textTagAttributeWithLabel(QStringLiteral("Title"), kFile), 0);
    EXPECT_EQ(textTagAttributeWithLabel(QStringLiteral("Show"), kMusic), 0);
    EXPECT_EQ(textTagAttributeWithLabel(QStringLiteral("Series"), kMusic), 27);
    EXPECT_EQ(textTagAttributeFromKey(QStringLiteral("Total Time")), 18);
    EXPECT_TRUE(labelForTextTagAttribute(35).isEmpty());
    EXPECT_EQ(textTagAttributeFromKey(QStringLiteral("Price")), 0);
    CCDCatalogMediaView::setCustomFields({QStringLiteral("Code"), QStringLiteral("Price")});
    EXPECT_EQ(labelForTextTagAttribute(31), QStringLiteral("Price"));
    EXPECT_EQ(keyForTextTagAttribute(31), QStringLiteral("Price"));
    EXPECT_EQ(textTagAttributeFromKey(QStringLiteral("Price")), 31);

    QTextDocument format(QStringLiteral("Track: "));
    const std::unique_ptr<QTextDocument> appended = appendTextTag(12, &format);
    EXPECT_EQ(appended->toPlainText(), QStringLiteral("Track: ") + labelForTextTagAttribute(12));
    EXPECT_EQ(tagAt(*appended, 8), 12);
    EXPECT_EQ(format.toPlainText(), QStringLiteral("Track: "));
}

TEST_F(ImportFormatTest, NumbersTracksAndGluesPunctuationToTheirFields)
{
    const QVariantList tracks{track("Intro", "1:05"), track("Song", "3:30"), track("Outro", "2:00")};
    const auto text = CCDCatalogMediaView::formatList(tracks, QStringLiteral("#NO.\t#SN\t(#SD)"), QStringLiteral("\n"));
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
    EXPECT_EQ(CCDCatalogMediaView::formatList(tracks, QStringLiteral("#GP#SL"), QStringLiteral("\n"))->toPlainText(),
              QStringLiteral("First\nSecond"));
    EXPECT_EQ(CCDCatalogMediaView::formatList(tracks.mid(0, 1), QStringLiteral("#XY #SN #"), QStringLiteral("\n"))
                  ->toPlainText(),
              QStringLiteral("#XY A #"));
    const QVariantList lastNameless{track("A", "1:00"), QVariantMap{{QStringLiteral("Total Time"), QStringLiteral("2:00")}}};
    EXPECT_EQ(CCDCatalogMediaView::formatList(lastNameless, QStringLiteral("#SN"), QStringLiteral(", "))->toPlainText(),
              QStringLiteral("A")) << "an empty last record leaves no delimiter behind";
}

TEST_F(ImportFormatTest, DataFileListsNumberRecordsAndListAllFields)
{
    const QVariantList list{QStringList{QStringLiteral("Code"), QStringLiteral("Price")},
                            QVariantMap{{QStringLiteral("Code"), QStringLiteral("X1")}, {QStringLiteral("Price"), QStringLiteral("9")}},
                            QVariantMap{{QStringLiteral("Code"), QStringLiteral("X2")}, {QStringLiteral("Price"), QStringLiteral("7")}}};
    const auto text = CCDCatalogMediaView::formatList(list, QStringLiteral("#NO\t#AF"), QStringLiteral("\n"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("1\tX1\t9\n2\tX2\t7"));
    EXPECT_EQ(tagAt(*text, 2), 30);
    EXPECT_EQ(tagAt(*text, 5), 31);
    EXPECT_EQ(CCDCatalogMediaView::customFields(), (QStringList{QStringLiteral("Code"), QStringLiteral("Price")}));
    EXPECT_TRUE(CCDCatalogMediaView::isFormatAvailable(list, QStringLiteral("#AF")));
    EXPECT_TRUE(CCDCatalogMediaView::isFormatAvailable(list, QStringLiteral("#01")));

    // One record is its own sample; of two or more the second is.
    EXPECT_TRUE(CCDCatalogMediaView::isFormatAvailable({track("A", "1:00", "X")}, QStringLiteral("#SL")));
    EXPECT_FALSE(CCDCatalogMediaView::isFormatAvailable({track("A", "1:00", "X"), track("B", "1:00")}, QStringLiteral("#SL")));
    EXPECT_FALSE(CCDCatalogMediaView::isFormatAvailable({}, QStringLiteral("#SN")));
}

TEST_F(ImportFormatTest, AccessoryShowsAndReadsOptions)
{
    OpenFilesDataAccessoryViewController accessory;
    accessory.setOptions(FTOpenFileDataOptions(QString(), QStringLiteral(","), 3, 12, true));
    EXPECT_TRUE(accessory.multipleColumnChoice()->isChecked());
    EXPECT_EQ(accessory.columnField()->value(), 3);
    EXPECT_EQ(accessory.delimiterComboBox()->currentText(), QStringLiteral("Comma"));
    EXPECT_TRUE(accessory.skipFirstRowButton()->isChecked());
    EXPECT_EQ(accessory.options().encoding(), 12u);

    accessory.setOptions(FTOpenFileDataOptions());
    EXPECT_TRUE(accessory.singleColumnChoice()->isChecked());
    EXPECT_FALSE(accessory.delimiterComboBox()->isEnabled());
    EXPECT_EQ(accessory.columnField()->value(), 1);
    EXPECT_EQ(accessory.options().column(), 0u);
    EXPECT_TRUE(accessory.options().delimiter().isNull());
    QTest::mouseClick(accessory.multipleColumnChoice(), Qt::LeftButton);
    EXPECT_TRUE(accessory.delimiterComboBox()->isEnabled());
    EXPECT_EQ(accessory.options().delimiter(), QStringLiteral(","));
    EXPECT_EQ(accessory.options().column(), 1u);

    accessory.delimiterComboBox()->setCurrentIndex(1);
    EXPECT_EQ(accessory.options().delimiter(), QStringLiteral("\t"));
    accessory.delimiterComboBox()->clearEditText();
    QTest::keyClicks(accessory.delimiterComboBox(), QStringLiteral(";"));
    EXPECT_EQ(accessory.options().delimiter(), QStringLiteral(";"));
}

} // namespace
