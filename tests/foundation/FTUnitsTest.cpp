/*
 * Checks conversion between measurement units, the units' names, and the parsing of lengths and
 * integers from text. The tests are mostly tables of input and expected result, and failing rows
 * print their input. Odd input such as unknown units, blanks or overflow has a defined result here
 * rather than an error, and callers can rely on it.
 */
#include "foundation/FTUnits.h"

#include <gtest/gtest.h>

namespace {

struct Conversion
{
    float value;
    cardUnits from, to;
    double expected;
};

TEST(FTUnits, ConversionTable)
{
    // Expected values follow from 72 points or 25.4 mm to the inch: 1 mm is 72 / 25.4 = 2.8346
    // points, and 2 inches are 2 * 2.54 = 5.08 cm.
    const Conversion cases[] = {
        {1, kMillimeters, kPoints, 2.834645669291339},
        {25.4f, kMillimeters, kInches, 1.0},
        {1, kCentimeters, kMillimeters, 10.0},
        {72, kPoints, kInches, 1.0},
        {72, kPoints2, kInches, 1.0},
        {2, kInches, kCentimeters, 5.08},
        {5, static_cast<cardUnits>(17), kPoints, 5.0}, // unknown unit converts as points
    };
    for (const auto &c : cases)
        EXPECT_NEAR(SizeToSize(c.value, c.from, c.to), c.expected, 1e-6) << c.from << "->" << c.to;
    // One point in millimetres, 25.4 / 72.
    EXPECT_DOUBLE_EQ(convertDotToMeasurementUnits(kMillimeters), 0.35277777777777775);
}

TEST(FTUnits, Names)
{
    EXPECT_EQ(nameOfMeasurementUnit(kMillimeters, false), QStringLiteral("Millimeters"));
    EXPECT_EQ(nameOfMeasurementUnit(kCentimeters, true), QStringLiteral("cm"));
    // A unit without a name gives a null string, which is stricter than an empty one.
    EXPECT_TRUE(nameOfMeasurementUnit(kPoints2, true).isNull());
    EXPECT_TRUE(nameOfMeasurementUnit(static_cast<cardUnits>(9), false).isNull());
}

} // namespace

TEST(FTUnits, LengthsFromDatabaseStrings)
{
    // A number without a unit counts as millimetres, so "120" is 120 * 72 / 25.4 = 340.157 points,
    // while "4.75in" is 4.75 * 72 = 342.
    const struct
    {
        QString text;
        float points;
        cardUnits unit;
    } cases[] = {
        { QStringLiteral("120"), 120 * (72.0f / 25.4f), kMillimeters },
        { QStringLiteral("4.75in"), 342.0f, kInches },
        { QStringLiteral("-2.5 mm"), -2.5 * (72.0f / 25.4f), kMillimeters },
        { QStringLiteral("1.2.3"), 1.2 * (72.0f / 25.4f), kMillimeters }, // the readable prefix of the run
        { QStringLiteral(" 12"), 0, kMillimeters }, // a leading blank ends the number
        { QStringLiteral("size 3"), 0, kInches }, // "i" anywhere means inches
        { QStringLiteral("-"), 0, kMillimeters },
        { QString(), 0, kMillimeters },
    };
    for (const auto &c : cases) {
        // No row expects points, so a call that left the unit unwritten would fail the check
        // below.
        cardUnits unit = kPoints;
        EXPECT_NEAR(GetFloatFromCFStringWithUnits(c.text, &unit), c.points, 1e-3) << c.text.toStdString();
        EXPECT_EQ(unit, c.unit) << c.text.toStdString();
    }
    EXPECT_NEAR(GetFloatFromCFStringWithUnits(QStringLiteral("120")), 340.15748f, 1e-3);
    // Only the first 255 characters count: an "i" beyond them does not make inches.
    cardUnits unit = kPoints;
    // The "i" stands at index 302, after two digits and 300 blanks.
    GetFloatFromCFStringWithUnits(QStringLiteral("10") + QString(300, QLatin1Char(' ')) + QStringLiteral("in"), &unit);
    EXPECT_EQ(unit, kMillimeters);
}

TEST(FTUnits, IntegersFromDatabaseStrings)
{
    // Parsing skips leading blanks and stops at the first character that does not fit; values
    // beyond the range of int are held at its limits.
    const struct
    {
        const char *text;
        int value;
    } cases[] = { { "42", 42 }, { "  -7x", -7 }, { "+3", 3 }, { "abc", 0 }, { "", 0 }, { "99999999999", 2147483647 },
        { "-99999999999", -2147483647 - 1 }, { "12.9", 12 } };
    for (const auto &c : cases)
        EXPECT_EQ(GetIntFromCFString(QString::fromLatin1(c.text)), c.value) << c.text;
}
