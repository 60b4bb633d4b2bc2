/*
 * Checks that convertMaskImage rewrites opaque grey and RGB pictures in place as black with
 * varying alpha, and returns false for others, leaving them as they were.
 */
#include "foundation/FTMaskImage.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(FTMaskImage, GreyAndRgbBecomeBlackWithAlphaFromTheFirstSample)
{
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.setPixel(0, 0, qRgb(0, 0, 0));
    grey.setPixel(1, 0, qRgb(200, 200, 200));
    ASSERT_TRUE(convertMaskImage(grey));
    EXPECT_EQ(grey.format(), QImage::Format_ARGB32);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(0, 0, 0, 200));

    QImage rgb(1, 1, QImage::Format_RGB888);
    // The samples differ so that the source of the alpha shows: the red value is 90, while qGray
    // of this colour would be 75.
    rgb.setPixel(0, 0, qRgb(90, 10, 250));
    ASSERT_TRUE(convertMaskImage(rgb));
    EXPECT_EQ(qAlpha(rgb.pixel(0, 0)), 90);
}

TEST(FTMaskImage, PicturesWithAlphaOrOtherDepthsAreLeftAlone)
{
    QImage null;
    EXPECT_FALSE(convertMaskImage(null));
    QImage argb(1, 1, QImage::Format_ARGB32);
    argb.fill(qRgba(1, 2, 3, 4));
    EXPECT_FALSE(convertMaskImage(argb));
    EXPECT_EQ(argb.pixel(0, 0), qRgba(1, 2, 3, 4));
    QImage mono(1, 1, QImage::Format_Mono);
    EXPECT_FALSE(convertMaskImage(mono));
    EXPECT_EQ(mono.format(), QImage::Format_Mono);
}
