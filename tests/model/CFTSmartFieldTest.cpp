/*
 * Turns format strings into field text and checks the results. A CDDVariant carrying a page
 * number, a count and a date, and in one case two strings, goes straight through FormatValue
 * first, then through a field's SetValue2 to its plainText. Archived fields are read back last,
 * where the presence of a version in the record decides whether a percent date format is
 * converted.
 */
#include "ComponentsTestSupport.h"

#include "model/CFTSmartField.h"

#include <QDateTime>

using namespace componentstest;

namespace {

// The page is both the variant's own value and its first integer; the fixed date serves the date
// patterns. Day, month and hour have one digit, so lost zero padding would show.
CDDVariant pages(int page, int count)
{
    CDDVariant value(page);
    value.SetIntValues(page, count);
    value.object = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 0));
    return value;
}

} // namespace

TEST(CFTSmartField, Formats)
{
    CDDVariant named = pages(3, 5);
    named.string1 = QStringLiteral("Ann #P");
    named.string2 = QStringLiteral("Songs");
    struct Case
    {
        const char *format;
        CDDVariant value;
        const char *want;
    };
    // Letter codes count in base 26 with page 1 as A: page 27 is 26 steps after A, digits 1 and 0,
    // hence "BA" and not "AA". Page 0 gives "A" too.
    const Case cases[] = {
        {"#P of #C", pages(3, 5), "3 of 5"},
        {"#A", pages(27, 30), "BA"},
        {"#a/#A", pages(1, 30), "a/A"},
        {"#A", pages(0, 30), "A"},
        {"#n", pages(4, 5), ""},                    // unknown code: removed
        {"#T by #U", named, "Songs by Ann #P"},     // values are not scanned again
        {"#t by #u", pages(1, 1), "Title by Author"},
        {"Page #P#", pages(2, 5), "Page 2#"},       // a trailing "#" stays
        {"dd.MM.yyyy", pages(1, 1), "07.03.2026"},  // no code: a date pattern
        {"HH:mm", pages(1, 1), "09:05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CFTSmartField::FormatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.want))
            << c.format;
    // An empty format falls back to the plain value, here the page.
    EXPECT_EQ(CFTSmartField::FormatValue(pages(3, 5), QString()), QStringLiteral("3"));

    CDDVariant placeholders = pages(3, 5);
    placeholders.showPlaceholders = true;
    EXPECT_EQ(CFTSmartField::FormatValue(placeholders, QStringLiteral("#P of #C")), QStringLiteral("<P> of <C>"));
}

TEST(CFTSmartField, OlderPercentFormats)
{
    // Flags and widths such as "-" and "3" are dropped, the unmapped "%D" loses just its percent
    // sign, and a lone percent at the end vanishes.
    const std::pair<const char *, const char *> cases[] = {
        {"%d.%m.%Y", "dd.MM.yyyy"}, {"%H:%M", "HH:mm"},     {"%A %d %B", "EEEE dd MMMM"}, {"100%%", "100%"},
        {"%D", "D"},                {"%-2d/%3m", "dd/MM"}, {"end %", "end "},            {"%y %j %p", "y DDD a"},
    };
    for (const auto &[from, to] : cases)
        EXPECT_EQ(converDateFormat10_3_to_10_5(QString::fromUtf8(from)), QString::fromUtf8(to)) << from;
}

TEST(CFTSmartField, CategoriesValuesAndArchive)
{
    CFTSmartField count(0, 0, nullptr, 132);
    EXPECT_EQ(count.GetDataFormat().getData(), QStringLiteral("#c"));
    count.SetValue2(pages(2, 9));
    EXPECT_EQ(count.plainText(), QStringLiteral("9"));
    CFTSmartField page(0, 0, nullptr, 131);
    page.SetValue2(pages(2, 9));
    EXPECT_TRUE(page.plainText().isEmpty()); // "#n" shows nothing until another format is chosen
    page.SetDataFormat(CDDString("#P of #C"));
    page.SetValue2(pages(2, 9));
    EXPECT_EQ(page.plainText(), QStringLiteral("2 of 9"));

    auto back = roundTrip(page);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getClassID(), CFTSmartField::kClassID);
    EXPECT_EQ(back->GetTextCategory(), 131);
    EXPECT_EQ(back->GetDataFormat().getData(), QStringLiteral("#P of #C"));

    // A date field of an earlier document (no "Version") has its percent format converted.
    CFTSmartField date(0, 0, nullptr, kTextCategoryDate);
    date.SetDataFormat(CDDString("%d.%m.%Y"));
    QVariantMap record = recordOf(date);
    record.remove(QStringLiteral("Version"));
    EXPECT_EQ(readRecord(record)->GetDataFormat().getData(), QStringLiteral("dd.MM.yyyy"));
    // With "Version" in the record the percent format is kept as stored.
    EXPECT_EQ(roundTrip(date)->GetDataFormat().getData(), QStringLiteral("%d.%m.%Y"));
}
