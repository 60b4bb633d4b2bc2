/*
 * Pins down how the string class treats nil, empty and ordinary text, and what its static helpers
 * return. Nil is a state apart from empty, reached here through setData with a null QString and
 * not through the constructor. The helpers build new strings from their arguments, so these tests
 * compare results and need no set-up or order. Small lambdas fix the arguments that stay the same,
 * which leaves the varying input beside its expected result.
 */
#include "foundation/CDDString.h"

#include "common/TestSupport.h"
#include "foundation/FTBundle.h"

#include <gtest/gtest.h>

TEST(CDDString, ValueSemanticsAndNil)
{
    // The same null QString gives two states: the constructor makes an empty string of it, while
    // setData below makes nil.
    CDDString fromNull { QString() };
    EXPECT_TRUE(fromNull.isEmpty());
    EXPECT_FALSE(fromNull.isNil());
    EXPECT_EQ(fromNull, CDDString(""));

    CDDString nil;
    nil.setData(QString());
    EXPECT_TRUE(nil.isNil());
    // Nil does not count as empty, so code that means "no text" has to ask both questions.
    EXPECT_FALSE(nil.isEmpty());
    EXPECT_NE(nil, CDDString(""));
    // Nil equals no data at all, not even the null QString it was set from.
    EXPECT_FALSE(nil.isEqualToData(QString()));
    EXPECT_FALSE(nil.isEqualToData(QStringLiteral("")));

    CDDString copy = nil; // nil is carried by copies
    EXPECT_TRUE(copy.isNil());

    CDDString a("Title");
    CDDString b = a;
    b.appendString(CDDString(" 2"));
    EXPECT_EQ(a.getData(), QStringLiteral("Title")); // the copy changed alone
    EXPECT_EQ(b.getData(), QStringLiteral("Title 2"));
    // The alias makes source and target one object without writing b = b, which compilers may warn
    // about.
    CDDString &same = b;
    b = same; // self-assignment keeps the value
    EXPECT_EQ(b.getData(), QStringLiteral("Title 2"));
    b.appendString(nil);
    EXPECT_EQ(b.getData(), QStringLiteral("Title 2"));
    EXPECT_EQ(CDDString("é").UTF8String(), QByteArray("\xc3\xa9"));
}

TEST(CDDString, LetterNumbering)
{
    // Numbering is plain base 26 with A as zero and no leading zeros, so Z is followed by BA, not
    // AA: 26 = 1*26 + 0, 675 = 25*26 + 25 gives ZZ, and 676 = 1*676 gives BAA.
    const struct
    {
        int n;
        bool upper;
        const char *letters;
    } cases[] = { { 0, true, "A" }, { 25, true, "Z" }, { 26, true, "BA" }, { 27, true, "BB" }, { 675, true, "ZZ" },
        { 676, true, "BAA" }, { 3, false, "d" } };
    for (const auto &c : cases)
        EXPECT_EQ(CDDString::getAlphasFromInt(c.n, c.upper).getData(), QString::fromLatin1(c.letters)) << c.n;
    EXPECT_EQ(CDDString::getNameForMasterPage(0).getData(), FTLocalizedString("Master", "cc") + QStringLiteral(" A"));
    EXPECT_EQ(CDDString::getNameForMasterPage(26).getData(), FTLocalizedString("Master", "cc") + QStringLiteral(" BA"));
    EXPECT_EQ(CDDString::createDefTextLabel().getData(), FTLocalizedString("TextData", "cc"));
}

TEST(CDDString, AppendingAndRemovingSuffixes)
{
    const QString comma = QStringLiteral(",");
    // With check set, a base that already ends in the comma gets no second one. With require set,
    // the comma is added only if the reference, trimmed of spaces, ends in it: "  John,  "
    // qualifies, "Jo,hn" does not.
    auto append = [&](const char *reference, const char *base, bool check, bool require) {
        return CDDString::createStringByAppendingString(comma, CDDString(reference), CDDString(base), check, require)
            .getData();
    };
    EXPECT_EQ(append("x", "Smith,", false, false), QStringLiteral("Smith,,"));
    EXPECT_EQ(append("x", "Smith", false, false), QStringLiteral("Smith,"));
    EXPECT_EQ(append("x", "Smith,", true, false), QStringLiteral("Smith,"));
    EXPECT_EQ(append("x", "Smith", true, false), QStringLiteral("Smith,"));
    EXPECT_EQ(append("John", "Smith", true, true), QStringLiteral("Smith"));
    EXPECT_EQ(append("  John,  ", "Smith", true, true), QStringLiteral("Smith,"));
    EXPECT_EQ(append("Jo,hn", "Smith", true, true), QStringLiteral("Smith"));

    auto remove = [&](const char *base) {
        return CDDString::createStringByRemovingString(comma, CDDString(), CDDString(base), false, false).getData();
    };
    // The space after the comma does not hide it and goes with it.
    EXPECT_EQ(remove("Smith, "), QStringLiteral("Smith"));
    EXPECT_EQ(remove("Smith,"), QStringLiteral("Smith"));
    EXPECT_EQ(remove("Smith"), QStringLiteral("Smith"));
    EXPECT_EQ(remove(""), QString());
    // With nothing to remove the base comes back whole, trailing space included.
    EXPECT_EQ(CDDString::createStringByRemovingString(QString(), CDDString(), CDDString("a "), false, false).getData(),
        QStringLiteral("a "));
}

TEST(CDDString, CaseHelpers)
{
    auto cap = [](const QString &s, bool upperSingle) {
        return CDDString::createStringWithCapitalize(CDDString(s), upperSingle).getData();
    };
    EXPECT_EQ(cap(QStringLiteral("mcDONald"), false), QStringLiteral("Mcdonald"));
    EXPECT_EQ(cap(QStringLiteral("a"), true), QStringLiteral("A"));
    // The flag decides the case of one-letter strings, so false even lowers a capital.
    EXPECT_EQ(cap(QStringLiteral("A"), false), QStringLiteral("a"));
    EXPECT_EQ(cap(QString(), true), QString());
    EXPECT_EQ(cap(QStringLiteral("élan"), false), QStringLiteral("Élan"));
    // Uppercasing may lengthen the text: ß becomes SS, six characters become seven.
    EXPECT_EQ(CDDString::createStringWithUppercase(CDDString("straße")).getData(), QStringLiteral("STRASSE"));
}

TEST(CDDString, CountryCodes)
{
    auto code = [](const char *s) { return CDDString::getCountryCodeFromString(CDDString(s)).getData(); };
    EXPECT_EQ(code("Germany"), QStringLiteral("DE"));
    EXPECT_EQ(code("  united states \n"), QStringLiteral("US")); // whole string, any case
    EXPECT_EQ(code("10115 Berlin Germany"), QStringLiteral("DE")); // last word
    EXPECT_EQ(code("Berlin Germany Street"), QStringLiteral("DE")); // an earlier word
    EXPECT_EQ(code("Atlantis"), QString());
    CDDString nil;
    nil.setData(QString());
    EXPECT_EQ(CDDString::getCountryCodeFromString(nil).getData(), QString());
}
