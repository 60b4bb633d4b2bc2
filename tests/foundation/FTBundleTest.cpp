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

// Tables read ahead on their own thread answer as tables read by their first lookup, whether the
// lookup comes before, during or after that read; asking again for the read changes nothing.
TEST(FTBundle, TablesReadAheadAnswerAsTablesReadOnFirstUse)
{
    FTPrefetchStringTables();
    EXPECT_EQ(FTLocalizedString("TextData", "cc"), QStringLiteral("Text"));
    FTPrefetchStringTables();
    EXPECT_EQ(FTLocalizedString("Replace Image at Import (MenuItem)", "vosk"), QStringLiteral("Replace Image at Import"));
    EXPECT_EQ(FTLocalizedString("No such key", "vosk"), QStringLiteral("No such key"));
    FTWaitForPrefetchedStringTables();
    EXPECT_EQ(FTLocalizedString("TextData", "cc"), QStringLiteral("Text"));
    EXPECT_EQ(FTLocalizedString("TextData", "no-such-table"), QStringLiteral("TextData"));
    FTWaitForPrefetchedStringTables();
}
