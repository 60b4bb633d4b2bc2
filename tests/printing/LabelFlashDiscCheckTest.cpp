// The Labelflash disc check before a label is burnt, over a virtual drive: a DiscT@2 disc is a
// recorded DVD±R with room outside its data, where the label starts; any other disc answers its
// table of contents and the label starts at 25 mm; the drive's page gives the spindle mode and
// the passes. Every refusal lets go of the drives.
#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CLlsp.h"
#include "printing/CCDLabelFlashDiscCheck.h"

#include "discprint/VirtualLabelFlashDrive.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(LabelFlashDiscCheck, DiscsTheLabelFitsOnAndThoseItDoesNot)
{
    const Bytes fullToc{0, 10, 1, 1, 0, 0, 0, 0, 0x70, 0, 0, 0};
    struct Case
    {
        const char *what;
        bool discT2;
        int profile;
        Bytes toc;
        bool ok;
        double innerRadius;
        const char *reason; // a part of the DiscT@2 message; empty: none
    } cases[] = {
        {"DiscT@2 on a recorded DVD-R", true, 0x11, VirtualLabelFlashDrive::tocReply(1, 0x23080, 2), true, 29.4, ""},
        {"DiscT@2 on a recorded DVD+R", true, 0x1B, VirtualLabelFlashDrive::tocReply(1, 0x23080, 2), true, 29.0, ""},
        {"DiscT@2 on a CD", true, 0x09, VirtualLabelFlashDrive::tocReply(1, 0x23080, 2), false, 25, "DVD+R/DVD-R required"},
        {"DiscT@2 on a blank disc", true, 0x11, Bytes{}, false, 25, "The disc is blank"},
        {"DiscT@2 without a lead-out", true, 0x11, VirtualLabelFlashDrive::tocReply(5, 0x23080, 2), false, 25,
         "The disc is blank"},
        {"DiscT@2 on a full disc", true, 0x11, VirtualLabelFlashDrive::tocReply(1, 0x230540, 2), false, 25, "Disc is full"},
        {"Labelflash disc", false, 0x11, fullToc, true, 25, ""},
        {"Labelflash disc without its table", false, 0x11, Bytes{0, 10, 1, 1, 0, 0, 0, 0, 0x10, 0, 0, 0}, false, 25, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto drive = std::make_shared<VirtualLabelFlashDrive::Shared>();
        drive->profile = c.profile;
        drive->toc = c.toc;
        drive->page[113] = 3; // passes over each turn of spindle mode 1, stored by the drive
        auto source = std::make_unique<VirtualDeviceSource>();
        source->devices[QStringLiteral("/dev/sr0")] = drive;
        CCDLabelFlashIODriver driver(std::move(source));
        ASSERT_EQ(driver.InitializeScsi().size(), 1);
        CLlsp page;
        const CCDLabelFlashDiscCheckResult result = CCDLabelFlashDiscCheck::check(driver, page, 0, c.discT2);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_NEAR(result.innerRadius, c.innerRadius, 1e-9);
        EXPECT_EQ(result.message.contains(QLatin1String(c.reason)), true) << result.message.toStdString();
        EXPECT_EQ(result.title.isEmpty(), QByteArray(c.reason).isEmpty());
        // A refusal lets go of the drives; a disc that fits keeps its drive for the print.
        EXPECT_EQ(driver.driveCount(), c.ok ? 1 : 0);
        if (c.ok) {
            EXPECT_EQ(result.spindleMode, 1u); // the default page's encoder selection
            EXPECT_EQ(result.baseOverwrite, 3u);
            EXPECT_EQ(drive->commands.back()[0], 0x5A) << "the page is read last";
        }
        // The table asked for: the lead-out (format 0) of a DiscT@2 disc, the full table (format
        // 2, 260 bytes) of any other.
        bool askedToc = false;
        for (const Bytes &command : drive->commands)
            if (command[0] == 0x43)
                askedToc = askedToc || (c.discT2 ? command[2] == 0 : command[2] == 2 && command[7] == 1 && command[8] == 4);
        EXPECT_EQ(askedToc, c.profile != 0x09);
    }
}

TEST(LabelFlashDiscCheck, ADriveThatStopsAnsweringIsRefusedWithoutAReason)
{
    auto drive = std::make_shared<VirtualLabelFlashDrive::Shared>();
    drive->toc = {0, 10, 1, 1, 0, 0, 0, 0, 0x70, 0, 0, 0};
    auto source = std::make_unique<VirtualDeviceSource>();
    source->devices[QStringLiteral("/dev/sr0")] = drive;
    CCDLabelFlashIODriver driver(std::move(source));
    ASSERT_EQ(driver.InitializeScsi().size(), 1);
    CLlsp page;
    EXPECT_FALSE(CCDLabelFlashDiscCheck::check(driver, page, 1, false).ok) << "no such drive";
    EXPECT_EQ(driver.driveCount(), 0);

    ASSERT_EQ(driver.InitializeScsi().size(), 1);
    drive->answersPage = false;
    const CCDLabelFlashDiscCheckResult result = CCDLabelFlashDiscCheck::check(driver, page, 0, false);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.title.isEmpty() && result.message.isEmpty());
    EXPECT_EQ(driver.driveCount(), 0);
}

} // namespace
