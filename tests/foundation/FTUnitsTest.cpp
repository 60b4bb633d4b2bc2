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
    EXPECT_DOUBLE_EQ(convertDotToMeasurementUnits(kMillimeters), 0.35277777777777775);
}

TEST(FTUnits, Names)
{
    EXPECT_EQ(nameOfMeasurementUnit(kMillimeters, false), QStringLiteral("Millimeters"));
    EXPECT_EQ(nameOfMeasurementUnit(kCentimeters, true), QStringLiteral("cm"));
    EXPECT_TRUE(nameOfMeasurementUnit(kPoints2, true).isNull());
    EXPECT_TRUE(nameOfMeasurementUnit(static_cast<cardUnits>(9), false).isNull());
}

} // namespace
