/*
 * Checks that a CDDColor behaves as an independent value, that it hands its colour to a QPainter,
 * and that colours and fonts survive a trip through QSettings. The third test writes an INI file
 * in a temporary directory and reads it back through a second QSettings object. A nil colour, made
 * from an invalid QColor, and a missing or mistyped key are the edge cases pinned here.
 */
#include "foundation/CDDColor.h"
#include "foundation/FTDefaultsColor.h"

#include "common/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CDDColor, ValuesAndEquality)
{
    const CDDColor white;
    EXPECT_FALSE(white.isNil());
    EXPECT_EQ(white.color(), QColor(Qt::white));

    CDDColor red(1, 0, 0, 1);
    red.setOpacity(0.5f);
    EXPECT_NEAR(red.getOpacity(), 0.5f, 1.0 / 65535); // QColor keeps 16 bits a component
    EXPECT_EQ(red.color().red(), 255);
    EXPECT_EQ(red.color().green(), 0);

    EXPECT_EQ(CDDColor(1, 0, 0, 1), CDDColor(1, 0, 0, 1));
    EXPECT_NE(CDDColor(1, 0, 0, 1), CDDColor(QColor::fromHsvF(0, 1, 1))); // same red, another colour model
    EXPECT_NE(CDDColor(1, 0, 0, 1), CDDColor(1, 0, 0, 0.5f));

    CDDColor copy = red;
    copy.setRGBA(0, 0, 1, 1);
    EXPECT_EQ(red.color().blue(), 0); // copies are independent
    // A null source leaves the colour as it was, still the blue set above.
    copy.copy(nullptr);
    EXPECT_EQ(copy, CDDColor(0, 0, 1, 1));
    copy.copy(&red);
    EXPECT_EQ(copy, red);

    const CDDColor none { QColor() };
    EXPECT_TRUE(none.isNil());
    EXPECT_EQ(none, CDDColor(QColor()));
    EXPECT_NE(none, white);
    // An invalid QColor itself reports alpha 255, so the zero has to come from the nil case of
    // getOpacity().
    EXPECT_EQ(none.getOpacity(), 0.f);

    // Out-of-range and NaN components are clamped rather than giving an invalid colour.
    EXPECT_EQ(CDDColor(2, -1, std::nanf(""), 1), CDDColor(1, 0, 0, 1));
}

TEST(CDDColor, SetsThePaintersColours)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3, Qt::DashLine));
    CDDColor(0, 1, 0, 1).set(&painter);
    EXPECT_EQ(painter.brush().color(), QColor(Qt::green));
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.pen().widthF(), 3.0); // width and dashes are the pen's business
    EXPECT_EQ(painter.pen().style(), Qt::DashLine);
    // A default brush has the style Qt::NoBrush and paints nothing whatever its colour; filling
    // with it shows that set() left a brush that paints.
    painter.fillRect(QRectF(0, 0, 4, 4), painter.brush());
    painter.end();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::green));
}

TEST(CDDColor, StoredInPreferences)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat);
    EXPECT_FALSE(my_colorForKey(settings, QStringLiteral("FTNever")).isValid());
    // The key exists but holds plain text, which neither reader may turn into a value.
    settings.setValue(QStringLiteral("FTText"), QStringLiteral("1, 0, 0, 1"));
    EXPECT_FALSE(my_colorForKey(settings, QStringLiteral("FTText")).isValid());
    EXPECT_FALSE(my_fontForKey(settings, QStringLiteral("FTText")).has_value());

    // These fractions are 51, 102, 153 and 204 of 255, so the exact comparison below holds even if
    // eight bits a component are stored.
    const QColor colour = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f);
    my_setColor(settings, QStringLiteral("FTGuideColor"), colour);
    QFont font(QStringLiteral("DejaVu Sans"), 13);
    font.setBold(true);
    my_setFont(settings, QStringLiteral("FTFont"), font);
    settings.sync();

    // A fresh reader of the same file sees the same values.
    QSettings reread(dir.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat);
    EXPECT_EQ(my_colorForKey(reread, QStringLiteral("FTGuideColor")), colour);
    const auto readFont = my_fontForKey(reread, QStringLiteral("FTFont"));
    ASSERT_TRUE(readFont.has_value());
    EXPECT_EQ(readFont->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(readFont->pointSize(), 13);
    EXPECT_TRUE(readFont->bold());
}
