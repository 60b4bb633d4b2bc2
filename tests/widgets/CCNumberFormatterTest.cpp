/*
 * Checks how number formatters turn values into shown text and typed text back into values, with
 * limits, factors and units applied on the way. Lengths are held in points and converted to the
 * formatter's unit for display; reading runs the other way and stores a result when the text is
 * accepted. The unit preference is shared by the whole process, so a test that depends on it posts
 * a known unit before making its formatter.
 */
#include "widgets/CCNumberFormatter.h"
#include "foundation/CCEnvironment.h"
#include "platform/NotificationCenter.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QSettings>

namespace {

class FormatterTest : public ::testing::Test
{
protected:
    // The expected strings use a period for decimals, which the machine's own locale might not.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    static void postUnits(int units) { CCEnvironment::setMeasurementUnits(units); }
};

} // namespace

TEST_F(FormatterTest, MeasurementUnitsShowPointsInEachUnit)
{
    struct Row
    {
        int units;
        const char *text;
    };
    // 72 points are one inch, so the rows all show the same length. The number of decimals goes
    // with the unit: one for mm and pt, two for cm, three for in.
    for (const Row &row : {Row{0, "25.4 mm"}, Row{1, "1.000 in"}, Row{2, "72.0 pt"}, Row{4, "2.54 cm"}}) {
        std::unique_ptr<CCMeasurementUnitsFormatter> f(CCMeasurementUnitsFormatter::withUnits(row.units));
        EXPECT_EQ(f->stringForObjectValue(72.0), QString::fromUtf8(row.text)) << row.units;
    }
    std::unique_ptr<CCMeasurementUnitsFormatter> mm(CCMeasurementUnitsFormatter::withUnits(0));
    QVariant points;
    ASSERT_TRUE(mm->getObjectValue(&points, QStringLiteral("30")));
    // Text without a unit is read in the formatter's own: one point is 25.4 / 72 = 0.3528 mm, so
    // 30 mm become about 85.04 points.
    EXPECT_NEAR(points.toDouble(), 30 / 0.35277777777777775, 1e-9);
    ASSERT_TRUE(mm->getObjectValue(&points, QStringLiteral("25.4 mm")));
    EXPECT_NEAR(points.toDouble(), 72.0, 1e-9);
}

TEST_F(FormatterTest, EmptyOrNonNumericTextIsRefused)
{
    CCPercentFormatter percent;
    CCAngleFormatter angle;
    std::unique_ptr<CCMeasurementUnitsFormatter> mm(CCMeasurementUnitsFormatter::withUnits(0));
    for (CCNumberFormatter *f : std::initializer_list<CCNumberFormatter *>{&percent, &angle, mm.get()}) {
        // 42 marks the output as untouched; a parse that cleared it before failing would show.
        QVariant v = 42;
        EXPECT_FALSE(f->getObjectValue(&v, QString()));
        EXPECT_FALSE(f->getObjectValue(&v, QStringLiteral("   ")));
        EXPECT_FALSE(f->getObjectValue(&v, QStringLiteral("abc")));
        EXPECT_EQ(v, QVariant(42)) << "a refused text stores nothing";
    }
}

TEST_F(FormatterTest, PercentShowsWholePercentAndKeepsItsLimits)
{
    CCPercentFormatter f;
    EXPECT_EQ(f.stringForObjectValue(0.5), QStringLiteral("50%"));
    QVariant v;
    ASSERT_TRUE(f.getObjectValue(&v, QStringLiteral("50%")));
    EXPECT_DOUBLE_EQ(v.toDouble(), 0.5);
    // The limits apply to the shown percentage, not the stored fraction: 101 is over 100 although
    // it would be stored as 1.01.
    EXPECT_FALSE(f.getObjectValue(&v, QStringLiteral("101%")));
    EXPECT_FALSE(f.getObjectValue(&v, QStringLiteral("-1")));
    EXPECT_EQ(f.minimum(), QVariant(0.0));
    EXPECT_EQ(f.maximum(), QVariant(100.0));
}

TEST_F(FormatterTest, AngleParsesIntoAFullTurn)
{
    CCAngleFormatter f;
    QVariant v;
    ASSERT_TRUE(f.getObjectValue(&v, QStringLiteral("370")));
    EXPECT_NEAR(v.toDouble(), 10.0, 1e-9);
    EXPECT_EQ(f.stringForObjectValue(v), QStringLiteral("10.0") + QChar(0x00B0));
    ASSERT_TRUE(f.getObjectValue(&v, QStringLiteral("-90")));
    EXPECT_NEAR(v.toDouble(), 270.0, 1e-9);
    // Rounded to one decimal this could come out as -0.0, or as 360.0 if wrapped into a turn
    // first.
    EXPECT_EQ(f.stringForObjectValue(-0.0001), QStringLiteral("0.0") + QChar(0x00B0)) << "no minus zero";
}

TEST_F(FormatterTest, LimitsFollowAChangeOfUnits)
{
    // Limits are given in points; after the unit changes they still mean the same lengths.
    QLineEdit field;
    // Posted before the formatter is made, so that it starts in inches when the limits are set.
    postUnits(1);
    CCMeasurementUnitsFormatter *f = CCMeasurementUnitsFormatter::setFormatterForControl(&field);
    f->setMinimum(0.0);
    f->setMaximum(72.0); // one inch
    QVariant v;
    EXPECT_TRUE(f->getObjectValue(&v, QStringLiteral("1.000 in")));
    EXPECT_FALSE(f->getObjectValue(&v, QStringLiteral("1.1")));

    postUnits(0);
    EXPECT_EQ(f->units(), 0);
    // maximum() answers in the current unit, not in the points given to setMaximum: 72 points now
    // read as 25.4.
    EXPECT_NEAR(f->maximum().toDouble(), 25.4, 1e-9);
    EXPECT_TRUE(f->getObjectValue(&v, QStringLiteral("25"))) << "limit converted with the inch factor would be 1 mm";
    EXPECT_FALSE(f->getObjectValue(&v, QStringLiteral("26")));
    EXPECT_FALSE(f->getObjectValue(&v, QStringLiteral("-1")));
}

TEST_F(FormatterTest, OnlyAFormatterMadeWithAControlFollowsThePreference)
{
    QLineEdit field;
    postUnits(1);
    CCMeasurementUnitsFormatter *following = CCMeasurementUnitsFormatter::setFormatterForControl(&field);
    std::unique_ptr<CCMeasurementUnitsFormatter> fixed(CCMeasurementUnitsFormatter::withUnits(1));
    std::unique_ptr<CCMeasurementUnitsFormatter> once(CCMeasurementUnitsFormatter::withCurrentUnits());
    EXPECT_EQ(CCNumberFormatter::formatterOf(&field), following);

    postUnits(4);
    EXPECT_EQ(following->stringForObjectValue(72.0), QStringLiteral("2.54 cm"));
    EXPECT_EQ(fixed->stringForObjectValue(72.0), QStringLiteral("1.000 in"));
    EXPECT_EQ(once->stringForObjectValue(72.0), QStringLiteral("1.000 in"));

    // Without the unit in the notification the preference is read again.
    QSettings().setValue(QStringLiteral("FTMeasurementUnits"), 0);
    NotificationCenter::defaultCenter()->post(CCMeasurementUnitsFormatter::changeNotificationName());
    EXPECT_EQ(following->stringForObjectValue(72.0), QStringLiteral("25.4 mm"));

    // The unit the notification carries as its object wins over the stored one.
    Notification announced;
    announced.name = CCMeasurementUnitsFormatter::changeNotificationName();
    // The stored unit is still 0, so a result in inches can come from nowhere but this object.
    announced.object = 1;
    NotificationCenter::defaultCenter()->post(announced);
    EXPECT_EQ(following->stringForObjectValue(72.0), QStringLiteral("1.000 in"));
}

TEST_F(FormatterTest, PatternsWithOptionalDecimalsAndGrouping)
{
    std::unique_ptr<CCNumberFormatter> f(CCNumberFormatter::formatterWithFormat(QStringLiteral("#,##0.0#")));
    EXPECT_EQ(f->stringForObjectValue(1234.5), QStringLiteral("1,234.5"));
    EXPECT_EQ(f->stringForObjectValue(1234.567), QStringLiteral("1,234.57"));
    f->setFormat(QStringLiteral("0"));
    // The factor multiplies on display and divides on reading: 1.4 × 2 = 2.8 shows as 3, and 3
    // reads back as 1.5, so the rounding is not undone.
    f->setFactor(2.0);
    EXPECT_EQ(f->stringForObjectValue(1.4), QStringLiteral("3"));
    EXPECT_EQ(f->stringForObjectValue(QStringLiteral("text")), QStringLiteral("text"));
    QVariant v;
    ASSERT_TRUE(f->getObjectValue(&v, QStringLiteral("3")));
    EXPECT_DOUBLE_EQ(v.toDouble(), 1.5);
}
