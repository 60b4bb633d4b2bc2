#include "foundation/FTBundle.h"

#include <gtest/gtest.h>

TEST(FTBundle, InformationKeysAndVersion)
{
    EXPECT_GT(FTBundleVersion(), 478);
    EXPECT_FALSE(FTBundleInfo(QStringLiteral("FTHomePageURL")).toString().isEmpty());
    EXPECT_FALSE(FTBundleInfo(QStringLiteral("FTCrashWhenException")).toBool());
    EXPECT_FALSE(FTBundleInfo(QStringLiteral("NoSuchKey")).isValid());
}

TEST(FTBundle, StringTablesFallBackToTheKey)
{
    EXPECT_EQ(FTLocalizedString("TextData", "cc"), QStringLiteral("Text"));
    EXPECT_EQ(FTLocalizedString("No such key", "cc"), QStringLiteral("No such key"));
    EXPECT_EQ(FTLocalizedString("TextData", "no-such-table"), QStringLiteral("TextData"));
}
