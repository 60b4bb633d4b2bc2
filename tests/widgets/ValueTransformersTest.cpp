/*
 * Checks the value transformers against tables of inputs and expected outputs, then covers
 * separately an infinite result, chains of transformers and the identity of shared instances. Each
 * table row is passed through its transformer and the result goes to expectSame, which picks the
 * comparison by the kind of value expected. The inputs for the transformers that start a chain
 * come from merged, which builds the two-key map they read.
 */
#include "widgets/ValueTransformers.h"
#include "platform/KeyValueObject.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// Shapes a selection's value the way the chain-starting transformers take it. The flag makes the
// difference: for merged(5, true) OneOrNone is expected to give the multiple-values marker and
// OneOrLast still 5, while a bare 5 without the map counts as no selection for both.
QVariantMap merged(const QVariant &value, bool multiple)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("multipleValue"), multiple}};
}

struct Case
{
    const char *name;
    ValueTransformerPtr transformer;
    QVariant input;
    QVariant expected; // a marker, null, or a number compared to 1e-9
};

// The kind of `expected` alone picks the check. A failed ASSERT in here leaves only this function,
// so the calling test goes on with its next row.
void expectSame(const QVariant &actual, const QVariant &expected)
{
    KeyValueMarker::Kind kind;
    if (kv::isMarker(expected, &kind)) {
        EXPECT_TRUE(kv::isMarker(actual, kind));
    } else if (!expected.isValid()) {
        EXPECT_FALSE(actual.isValid());
    } else if (expected.metaType().id() == QMetaType::Double) {
        ASSERT_TRUE(kv::isNumber(actual));
        // Angles are computed through pi, so an exact comparison would fail on rounding; ints,
        // bools and strings take the exact comparison below.
        EXPECT_NEAR(actual.toDouble(), expected.toDouble(), 1e-9);
    } else {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace

TEST(ValueTransformers, ForwardTable)
{
    const auto none = OneOrNoneTransformer::shared();
    const auto last = OneOrLastTransformer::shared();
    const auto deg = RadianToDegreeAndNormalizeTransformer::shared();
    const auto stroke = StrokSliderTransformer::shared();
    // Degree results run the other way round and wrap: pi/2 becomes 360 - 90 = 270, and -pi/2
    // becomes 90. The stroke slider counts doublings of 0.25 and drops the fraction: 1.0 is 0.25 *
    // 2^2, so 2, while 0.7 lies between 0.5 and 1.0, so 1.
    const std::vector<Case> cases = {
        {"OneOrNone agreeing", none, merged(5, false), 5},
        {"OneOrNone differing", none, merged(5, true), kv::multipleValuesMarker()},
        {"OneOrNone plain value", none, 5, kv::noSelectionMarker()},
        {"OneOrNone marker", none, kv::noSelectionMarker(), kv::noSelectionMarker()},
        {"OneOrLast differing", last, merged(5, true), 5},
        {"OneOrLast plain value", last, 5, kv::noSelectionMarker()},
        {"ContentYES differing", ContentYESTransformer::shared(), merged(false, true), true},
        {"ContentYES yes", ContentYESTransformer::shared(), merged(true, false), true},
        {"ContentYES no", ContentYESTransformer::shared(), merged(false, false), false},
        {"ContentYES marker", ContentYESTransformer::shared(), kv::noSelectionMarker(), false},
        {"ContentYES a number other than YES", ContentYESTransformer::shared(), merged(2, false), false},
        {"ContentNO no", ContentNOTransformer::shared(), merged(false, false), true},
        {"ContentNO yes", ContentNOTransformer::shared(), merged(true, false), false},
        {"degrees of 0", deg, 0.0, 0.0},
        {"degrees of pi/2", deg, kPi / 2, 270.0},
        {"degrees of -pi/2", deg, -kPi / 2, 90.0},
        {"degrees of a string", deg, QStringLiteral("x"), QVariant()},
        {"angle slider of 0", AngleSliderTransformer::shared(), 0.0, -kPi / 2},
        {"angle slider of -pi/2", AngleSliderTransformer::shared(), -kPi / 2, 0.0},
        {"stroke 1pt", stroke, 1.0, 2.0},
        {"stroke 0.7pt rounds down", stroke, 0.7, 1.0},
        {"stroke 0.25pt", stroke, 0.25, 0.0},
        {"IsEqual equal", IsEqualTransformer::transformerWithObject(3), 3, 1},
        {"IsEqual other", IsEqualTransformer::transformerWithObject(3), 4, 0},
        {"IsEqual without object", std::make_shared<IsEqualTransformer>(), 4, 0},
        {"InString", InStringTransformer::transformerWithFormat(QStringLiteral("Column: %@")), 3, QStringLiteral("Column: 3")},
        {"InString multiple", InStringTransformer::transformerWithFormat(QStringLiteral("Column: %@")),
         kv::multipleValuesMarker(), QVariant()},
        {"BoolTitle yes", BoolTitleTransformer::trasformerWithYesState(QStringLiteral("Y"), QStringLiteral("N")), true,
         QStringLiteral("Y")},
        {"BoolTitle null", BoolTitleTransformer::trasformerWithYesState(QStringLiteral("Y"), QStringLiteral("N")), QVariant(),
         QStringLiteral("N")},
        {"BoolTitle string", BoolTitleTransformer::trasformerWithYesState(QStringLiteral("Y"), QStringLiteral("N")),
         QStringLiteral("yes"), QStringLiteral("N")},
    };
    for (const Case &c : cases) {
        // The rows share one assertion site, so the name is what tells which row failed.
        SCOPED_TRACE(c.name);
        expectSame(c.transformer->transformedValue(c.input), c.expected);
    }
}

TEST(ValueTransformers, ReverseTable)
{
    const auto deg = RadianToDegreeAndNormalizeTransformer::shared();
    const auto stroke = StrokSliderTransformer::shared();
    // 360 - 90 = 270 degrees, which is 3 * pi / 2. The 0 below has to come back as 0, not as a
    // full turn.
    expectSame(deg->reverseTransformedValue(90.0), 3 * kPi / 2);
    expectSame(deg->reverseTransformedValue(0.0), 0.0);
    expectSame(deg->reverseTransformedValue(QStringLiteral("x")), QVariant());
    expectSame(stroke->reverseTransformedValue(3.0), 2.0);
    expectSame(stroke->reverseTransformedValue(2.9), 1.0); // truncated to 2: 2^2 * 0.25
    expectSame(AngleSliderTransformer::shared()->reverseTransformedValue(0.0), -kPi / 2);
    EXPECT_FALSE(BoolTitleTransformer().allowsReverseTransformation());
    EXPECT_TRUE(OneOrNoneTransformer().allowsReverseTransformation());
}

TEST(ValueTransformers, StrokeWidthZeroIsMinusInfinityForTheSliderToClamp)
{
    const QVariant v = StrokSliderTransformer::shared()->transformedValue(0.0);
    ASSERT_TRUE(kv::isNumber(v));
    // No power of two times 0.25 gives 0, hence minus infinity. It is tested by kind and sign,
    // because a tolerance means nothing next to infinity.
    EXPECT_TRUE(std::isinf(v.toDouble()) && v.toDouble() < 0);
}

TEST(ValueTransformers, ConveyorChainsForwardInOrderAndReverseBackwards)
{
    ConveyorTransformer empty;
    EXPECT_EQ(empty.transformedValue(7), QVariant(7));
    EXPECT_EQ(empty.reverseTransformedValue(7), QVariant(7));

    // The circular angle slider: merged radians -> knob position in degrees, and back.
    const auto chain = ConveyorTransformer::transformerWithTransformers(
        {OneOrLastTransformer::shared(), AngleSliderTransformer::shared(), RadianToDegreeAndNormalizeTransformer::shared()});
    const double r = 0.5;
    // For r = 0.5 the knob belongs at pi/2 + 0.5, about 2.071 radians or 118.6 degrees. The flag
    // is true, yet OneOrLast still passes the value on.
    const double shown = chain->transformedValue(merged(r, true)).toDouble();
    EXPECT_NEAR(shown, std::fmod(kPi / 2 + r, 2 * kPi) / kPi * 180.0, 1e-9);
    const double back = chain->reverseTransformedValue(shown).toDouble();
    // `back` may lie a whole turn away from r, which is the same angle. std::remainder measures to
    // the nearest turn, so an error just short of a turn counts as near 0 and not as near 2 * pi.
    EXPECT_NEAR(std::remainder(back - r, 2 * kPi), 0.0, 1e-9);

    // The rotation field: differing values become a marker, which the second step turns into null.
    const auto field = ConveyorTransformer::transformerWithTransformers(
        {OneOrNoneTransformer::shared(), RadianToDegreeAndNormalizeTransformer::shared()});
    EXPECT_FALSE(field->transformedValue(merged(1.0, true)).isValid());
}

TEST(ValueTransformers, SharedInstancesAreOnePerClass)
{
    EXPECT_EQ(OneOrNoneTransformer::shared(), OneOrNoneTransformer::shared());
    // Pointers to two classes are compared as plain addresses.
    EXPECT_NE(static_cast<const void *>(OneOrNoneTransformer::shared().get()),
              static_cast<const void *>(OneOrLastTransformer::shared().get()));
}
