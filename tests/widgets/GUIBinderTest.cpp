/*
 * Checks the helpers that turn label text, binding options and edited values into what a panel
 * shows or stores. Decorated text comes from one function and is applied by another, so the second
 * test feeds the header string of the first into setLable. Options are inspected through the
 * transformer they carry and their placeholders. Validators are judged by their return value and
 * by the variant they rewrite in place.
 */
#include "widgets/GUIBinder.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QLabel>

#include <cmath>

TEST(GUIBinder, LabelDecorations)
{
    const QString header = lableFor(QStringLiteral("Position"), kLabelHeader);
    // "Position " has 9 characters and 49 line characters follow, 58 in all. Taking off the 8
    // letters of the title leaves 50, so the space counts towards the 50 characters of fill.
    EXPECT_EQ(header, QStringLiteral("Position ") + QString(49, QChar(0x2500)));
    EXPECT_EQ(header.size() - 8, 50);
    EXPECT_EQ(lableFor(QStringLiteral("X"), kLabelColon), QStringLiteral("X:"));
    EXPECT_EQ(lableFor(QStringLiteral("Generate Random"), kLabelEllipsis), QStringLiteral("Generate Random") + QChar(0x2026));
    // A decoration number outside the known ones returns the text unchanged.
    EXPECT_EQ(lableFor(QStringLiteral("Plain"), 7), QStringLiteral("Plain"));
}

TEST(GUIBinder, SetLableChoosesFontAndLineBreakMode)
{
    QLabel label;
    setLable(lableFor(QStringLiteral("Position"), kLabelHeader), &label);
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.property("lineBreakMode").toString(), QStringLiteral("clip"));
    EXPECT_TRUE(label.text().startsWith(QStringLiteral("Position ")));

    QLabel plain;
    // Copied before the call, so the later comparison proves that text without the header
    // decoration leaves the font alone.
    const QFont before = plain.font();
    setLable(QStringLiteral("X:"), &plain);
    EXPECT_EQ(plain.property("lineBreakMode").toString(), QStringLiteral("truncateMiddle"));
    EXPECT_EQ(plain.font(), before);
    EXPECT_EQ(plain.text(), QStringLiteral("X:"));

    QLabel wrapping;
    wrapping.setWordWrap(true);
    setLable(QStringLiteral("A long explanation"), &wrapping);
    EXPECT_EQ(wrapping.property("lineBreakMode").toString(), QStringLiteral("wordWrap"));

    setLable(QString(), &plain); // refused: the label keeps its text
    EXPECT_EQ(plain.text(), QStringLiteral("X:"));
}

TEST(GUIBinder, MakeOptChainsTransformersAndSetsPlaceholders)
{
    const BindingOptions one = makeOpt(kPlaceholderMinusOne, OneOrNoneTransformer::shared());
    // A single transformer is handed through as it is, while none or two arrive wrapped in a
    // ConveyorTransformer that keeps the argument order.
    EXPECT_EQ(one.valueTransformer, OneOrNoneTransformer::shared());
    for (const QVariant &p : {one.multipleValuesPlaceholder, one.noSelectionPlaceholder, one.notApplicablePlaceholder,
                              one.nullPlaceholder})
        EXPECT_EQ(p, QVariant(-1));

    const BindingOptions identity = makeOpt(kPlaceholderEmptyString);
    auto conveyor = std::dynamic_pointer_cast<const ConveyorTransformer>(identity.valueTransformer);
    ASSERT_TRUE(conveyor);
    EXPECT_TRUE(conveyor->transformers().empty());
    EXPECT_EQ(identity.nullPlaceholder, QVariant(QString()));
    // A variant holding an empty QString is still valid, which tells this placeholder apart from
    // none at all.
    EXPECT_TRUE(identity.nullPlaceholder.isValid());

    const auto a = OneOrLastTransformer::shared();
    const auto b = StrokSliderTransformer::shared();
    const BindingOptions two = makeOpt(kPlaceholderNone, a, b);
    conveyor = std::dynamic_pointer_cast<const ConveyorTransformer>(two.valueTransformer);
    ASSERT_TRUE(conveyor);
    ASSERT_EQ(conveyor->transformers().size(), 2u);
    EXPECT_EQ(conveyor->transformers()[0], a);
    EXPECT_EQ(conveyor->transformers()[1], b);
    EXPECT_FALSE(two.multipleValuesPlaceholder.isValid());

    EXPECT_EQ(makeOpt(kPlaceholderWhiteColor).noSelectionPlaceholder, QVariant(QColor(Qt::white)));
    EXPECT_FALSE(makeOpt(9).nullPlaceholder.isValid());
}

TEST(GUIBinder, Validators)
{
    struct Row
    {
        QVariant in;
        bool ok;
        QVariant out;
    };
    // Numbers are clamped into 0..1 and accepted: 1.5 becomes 1.0 and -0.2 becomes 0.0. Text that
    // is no number is refused and left untouched.
    for (const Row &r : {Row{1.5, true, 1.0}, Row{-0.2, true, 0.0}, Row{0.4, true, 0.4},
                         Row{QStringLiteral("x"), false, QStringLiteral("x")}}) {
        QVariant v = r.in;
        EXPECT_EQ(GUIBinder::validateMinMax(&v, nullptr, 0.0, 1.0), r.ok);
        EXPECT_EQ(v, r.out);
    }
    EXPECT_TRUE(GUIBinder::validateMinMax(nullptr, nullptr, 0, 1));

    QVariant angle = 7.0;
    ASSERT_TRUE(GUIBinder::validateAngle(&angle));
    // One full turn is taken off: 7 - 6.283185... = 0.716814...
    EXPECT_NEAR(angle.toDouble(), 0.7168146928204144, 1e-12);
    QVariant text = QStringLiteral("x");
    EXPECT_FALSE(GUIBinder::validateAngle(&text));
    EXPECT_TRUE(GUIBinder::validateAngle(nullptr));
}

TEST(GUIBinder, FormatWithAppName)
{
    EXPECT_EQ(formatWithAppName(QStringLiteral("About %@")), QStringLiteral("About Lumora"));
    EXPECT_EQ(formatWithAppName(QStringLiteral("Quit %1")), QStringLiteral("Quit Lumora"));
}
