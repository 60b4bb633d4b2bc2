/*
 * Runs the LabelFlash driver against virtual drives that record each command block and the data
 * sent, and that answer with prepared pages, tables of contents and sense codes. Most tests scan
 * for drives first, since the driver answers nothing without one, then call a driver method and
 * compare the recorded bytes. The page object and the label printer are also set on top of the
 * driver, to check what finally reaches the drive. State is shared with the virtual drive, so a
 * test can change its answers between calls.
 */
#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CCDLabelFlashPrinting.h"
#include "discprint/CLlsp.h"

#include "VirtualLabelFlashDrive.h"

#include <QImage>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Shared = VirtualLabelFlashDrive::Shared;

// One driver with one virtual drive at /dev/sr0. The driver takes ownership of the device source;
// `source` only observes it and is valid as long as `driver` lives. The 5 given to
// `setLongWriteRetry` is the number of times a write is sent before it is given up, which the
// write test counts.
struct DriverFixture
{
    VirtualDeviceSource *source = nullptr;
    std::unique_ptr<CCDLabelFlashIODriver> driver;
    std::shared_ptr<Shared> drive = std::make_shared<Shared>();

    DriverFixture()
    {
        auto s = std::make_unique<VirtualDeviceSource>();
        source = s.get();
        source->devices[QStringLiteral("/dev/sr0")] = drive;
        driver = std::make_unique<CCDLabelFlashIODriver>(std::move(s));
        driver->setLongWriteRetry(5, 0);
    }
};

} // namespace

TEST(LabelFlashDriver, FindsOnlyDrivesThatAnswerThePage)
{
    DriverFixture f;
    auto noPage = std::make_shared<Shared>();
    noPage->answersPage = false;
    auto spaced = std::make_shared<Shared>();
    std::memcpy(spaced->vendor, "LUM TST ", 8);
    // Of the four devices only sr0 and sr3 can be listed: this one cannot be opened, and sr2 does
    // not answer the page.
    f.source->devices[QStringLiteral("/dev/sr1")] = nullptr; // refuses exclusive access
    f.source->devices[QStringLiteral("/dev/sr2")] = noPage;
    f.source->devices[QStringLiteral("/dev/sr3")] = spaced;

    const QVariantList names = f.driver->InitializeScsi();
    ASSERT_EQ(names.size(), 2);
    // The vendor is cut at its first blank while the product keeps its padding to 16 characters.
    // So "LUM TST " contributes only "LUM" to the second name below.
    EXPECT_EQ(names[0].toMap().value(QStringLiteral("User Name")).toString(), QStringLiteral("LUMTEST DVD LF-100      "));
    EXPECT_EQ(names[0].toMap().value(QStringLiteral("System Name")).toString(), QString());
    EXPECT_EQ(names[1].toMap().value(QStringLiteral("User Name")).toString(), QStringLiteral("LUM DVD LF-100      "));
    EXPECT_EQ(f.driver->selectedIndex(), 1); // the last drive probed stays the target
    ASSERT_GE(f.drive->commands.size(), 2u);
    // INQUIRY for 24h = 36 bytes, then MODE SENSE (10) for page 2Dh with room for C8h = 200 bytes:
    // the drive is identified first and then asked for the page.
    EXPECT_EQ(f.drive->commands[0], (Bytes{0x12, 0, 0, 0, 0x24, 0}));
    EXPECT_EQ(f.drive->commands[1], (Bytes{0x5A, 0, 0x2D, 0, 0, 0, 0, 0, 0xC8, 0}));

    // Held drives: the list again, without a new scan.
    const int opens = f.source->opens;
    EXPECT_EQ(f.driver->InitializeScsi(), names);
    EXPECT_EQ(f.source->opens, opens);

    f.driver->SelectDrive(0);
    EXPECT_EQ(f.driver->selectedIndex(), 0);
    f.driver->SelectDrive(2); // no such drive: nothing changes
    EXPECT_EQ(f.driver->selectedIndex(), 0);

    // Clearing drops the drives as well as the selection, so the next `InitializeScsi` has to open
    // the devices again and the count of opens rises.
    f.driver->Clear();
    EXPECT_EQ(f.driver->selectedIndex(), -1);
    EXPECT_EQ(f.driver->driveCount(), 0);
    EXPECT_FALSE(f.driver->TestUnitReady());
    EXPECT_EQ(f.driver->InitializeScsi().size(), 2);
    EXPECT_GT(f.source->opens, opens);
}

// Without a drive each call returns its own kind of failure: -1, 0, an empty value or false. The
// FFh in the sense key cannot come from a drive, whose sense keys have four bits and end at 15.
TEST(LabelFlashDriver, NoDriveNoAnswers)
{
    CCDLabelFlashIODriver driver(std::make_unique<VirtualDeviceSource>());
    EXPECT_TRUE(driver.InitializeScsi().isEmpty());
    EXPECT_FALSE(driver.TestUnitReady());
    EXPECT_EQ(driver.GetConfiguration(), -1);
    EXPECT_EQ(driver.ReadToc(0, 0, 12, 0x11), -1);
    EXPECT_EQ(driver.ReadTocLength(0, 0, 4), 0);
    EXPECT_TRUE(driver.GetInquiry().isEmpty());
    RETCD result;
    EXPECT_FALSE(driver.WriteData(0x30000, 2448, 1, result));
    EXPECT_EQ(result.senseKey, 0xFF); // never reached a drive
    uint8_t page[200];
    EXPECT_FALSE(driver.GetLLSModePage(page));
}

TEST(LabelFlashDriver, ModePageTravelsThroughTheDriver)
{
    DriverFixture f;
    f.drive->page[85] = 3; // overwrite count 3
    ASSERT_EQ(f.driver->InitializeScsi().size(), 1);
    CLlsp page;
    page.setDrive(f.driver.get());
    ASSERT_TRUE(page.GetLLSPageInfomation());
    EXPECT_EQ(page.GetOverWriteNum(), 3u);
    ASSERT_TRUE(page.SetReadPower(1.15));
    ASSERT_TRUE(page.SetLLSPageInfomation());
    // MODE SELECT (10): 10h in the second byte says that the data has the standard page format,
    // and C8h announces the 200 bytes checked next.
    EXPECT_EQ(f.drive->commands.back(), (Bytes{0x55, 0x10, 0, 0, 0, 0, 0, 0, 0xC8, 0}));
    ASSERT_EQ(f.drive->dataOut.back().size(), 200u);
    // The block must arrive whole and unchanged, with the read power set above in byte 31.
    EXPECT_EQ(f.drive->page, page.block());
    EXPECT_EQ(f.drive->page[31], 20);
}

TEST(LabelFlashDriver, TableOfContentsGivesTheRecordedRadius)
{
    struct Case { const char *what; Bytes reply; int format; int profile; double expected; };
    const auto toc = &VirtualLabelFlashDrive::tocReply;
    // The first two cases differ only in the profile, 11h for DVD-R and 1Bh for DVD+R, and must
    // give 29.4 and 29.0. The third has the address bytes FFh and 80h, which would turn negative
    // if read as signed. In the full TOC a 70h in the ninth byte decides between 1 and -1.
    const Case cases[] = {
        {"one track", toc(1, 0x23080, 2), 0, 0x11, 29.4},
        {"DVD+R shifts the lead-out", toc(1, 0x23080, 2), 0, 0x1B, 29.0},
        {"bytes of 80h and more", toc(1, 0x3FF80, 2), 0, 0x11, 31.9},
        {"near the rim", toc(1, 0x230540, 2), 0, 0x11, 59.5},
        {"lead-out beyond the reply", toc(5, 0x23080, 2), 0, 0x11, -1},
        {"full TOC", Bytes{0, 10, 1, 1, 0, 0, 0, 0, 0x70, 0, 0, 0}, 2, 0x11, 1},
        {"full TOC without 70h", Bytes{0, 10, 1, 1, 0, 0, 0, 0, 0x10, 0, 0, 0}, 2, 0x11, -1},
        {"other format", toc(1, 0x23080, 2), 1, 0x11, -1},
    };
    for (const Case &c : cases) {
        // A new fixture for each case, so that no reply or drive state is carried over from the
        // one before.
        DriverFixture f;
        f.drive->toc = c.reply;
        ASSERT_EQ(f.driver->InitializeScsi().size(), 1);
        // Reading takes two steps: the first asks for 4 bytes to learn the length of the whole
        // reply, the second asks for just that many. The length therefore reappears in the ninth
        // byte of the last command.
        const int length = f.driver->ReadTocLength(c.format, 0, 4);
        EXPECT_EQ(length, int(c.reply.size())) << c.what;
        EXPECT_NEAR(f.driver->ReadToc(c.format, 0, length, c.profile), c.expected, 1e-9) << c.what;
        EXPECT_EQ(f.drive->commands.back(), (Bytes{0x43, 0, uint8_t(c.format), 0, 0, 0, 0, 0, uint8_t(length), 0}))
            << c.what;
    }
}

TEST(LabelFlashDriver, WritesAndTheirSenseAnswers)
{
    DriverFixture f;
    ASSERT_EQ(f.driver->InitializeScsi().size(), 1);
    // The data to write is placed in the driver's own buffer beforehand; `WriteData` is given only
    // its size, here 9 sectors of 2448 bytes, 22032 in all.
    std::memset(f.driver->sendBuffer(), 0x54, 9 * 2448);
    RETCD result;
    ASSERT_TRUE(f.driver->WriteData(0x39D90, 9 * 2448, 9, result));
    // WRITE (12) carries the address with its high byte first, 39D90h as 00 03 9D 90, followed by
    // the count of 9 sectors in four bytes.
    EXPECT_EQ(f.drive->commands.back(), (Bytes{0xAA, 0, 0, 0x03, 0x9D, 0x90, 0, 0, 0, 9, 0, 0}));
    EXPECT_EQ(f.drive->dataOut.back(), Bytes(9 * 2448, 0x54));

    // A long write in progress is asked again until the drive takes the data.
    f.drive->writeSense = {{2, 0x04, 0x08}, {2, 0x04, 0x08}};
    // Sense 2/04/08 means not ready, long write in progress. Two such answers and then an accepted
    // write make the three commands expected below.
    size_t before = f.drive->commands.size();
    EXPECT_TRUE(f.driver->WriteData(0x39D99, 9 * 2448, 9, result));
    EXPECT_EQ(f.drive->commands.size() - before, 3u);

    // ... but not for ever.
    f.drive->repeatLastWriteSense = true;
    f.drive->lastWriteSenseRepeats = {2, 0x04, 0x08};
    before = f.drive->commands.size();
    EXPECT_FALSE(f.driver->WriteData(0x39DA2, 9 * 2448, 9, result));
    // Just the limit of five set in the fixture; the sense of the last attempt is handed to the
    // caller.
    EXPECT_EQ(f.drive->commands.size() - before, 5u);
    EXPECT_EQ(result.senseKey, 2);
    EXPECT_EQ(result.asc, 0x04);
    EXPECT_EQ(result.ascq, 0x08);

    // Any other answer ends the write at once with its sense.
    f.drive->repeatLastWriteSense = false;
    f.drive->writeSense = {{3, 0x0C, 0x09}};
    before = f.drive->commands.size();
    EXPECT_FALSE(f.driver->WriteData(0x39DAB, 9 * 2448, 9, result));
    EXPECT_EQ(f.drive->commands.size() - before, 1u);
    EXPECT_EQ(result.senseKey, 3);
    EXPECT_EQ(result.asc, 0x0C);
    EXPECT_EQ(result.ascq, 0x09);

    // 1000000h is the first address that needs a 25th bit. The line after it asks for one byte
    // more than the buffer holds.
    EXPECT_FALSE(f.driver->WriteData(0x1000000, 2448, 1, result)); // beyond 24 bits
    EXPECT_FALSE(f.driver->WriteData(0, CCDLabelFlashIODriver::kBufferBytes + 1, 1, result));
}

TEST(LabelFlashDriver, TrayAndEndCommands)
{
    DriverFixture f;
    f.drive->profile = 0x1B;
    ASSERT_EQ(f.driver->InitializeScsi().size(), 1);
    // Removes the commands of the scan, so that the comparison at the end covers just the calls
    // below, in order.
    f.drive->commands.clear();
    f.driver->SynchronizeCache();
    EXPECT_TRUE(f.driver->TestUnitReady());
    f.driver->Stop();
    f.driver->OpenTray();
    EXPECT_EQ(f.driver->GetConfiguration(), 0x1B);
    // `Stop` and `OpenTray` each send two commands: 1Eh with zeros allows the medium to be
    // removed, then 1Bh stops the drive, or with 02h in its fifth byte ejects. Ejecting could fail
    // if the removal were still locked. The last line is GET CONFIGURATION for 8 bytes, the header
    // that holds the current profile.
    const std::vector<Bytes> expected{
        {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
        {0x1E, 0, 0, 0, 0, 0},             {0x1B, 0, 0, 0, 0, 0},
        {0x1E, 0, 0, 0, 0, 0},             {0x1B, 0, 0, 0, 0x02, 0},
        {0x46, 0, 0, 0, 0, 0, 0, 0, 8, 0},
    };
    EXPECT_EQ(f.drive->commands, expected);
}

TEST(LabelFlashDriver, SenseLines)
{
    // Builds the sense data that a failing command would leave and returns the driver's text for
    // it; `codes` puts the three numbers in front.
    const auto line = [](uint8_t opcode, uint8_t key, uint8_t asc, uint8_t ascq, bool codes) {
        const ScsiTransport::Outcome o = VirtualLabelFlashDrive::check(key, asc, ascq);
        return CCDLabelFlashIODriver::SenseString(opcode, o.sense.data(), o.senseLength, codes);
    };
    EXPECT_EQ(line(0xAA, 3, 0x0C, 0x09, true),
              QStringLiteral("Key: $03, ASC: $0c, ASCQ: $09  Write (12) Medium Error, Write error - loss of streaming"));
    EXPECT_EQ(line(0x1B, 5, 0x53, 0x02, false), QStringLiteral("Stop Unit Illegal Request, Medium removal prevented"));
    // For some codes the ASCQ is a value and not a fixed meaning: here it names the component, and
    // with 4Dh below it is the queue tag. That next case also has an unknown opcode, 99h, for
    // which the command's name is left out.
    EXPECT_EQ(line(0x00, 4, 0x40, 0x05, false),
              QStringLiteral("Test Unit Ready Hardware Error, Diagnostic failure on component $05"));
    EXPECT_EQ(line(0x99, 6, 0x4D, 0x1F, false),
              QStringLiteral("Unit Attention, Tagged overlapped commands, queue tag = $1f"));
    EXPECT_EQ(line(0x35, 15, 0xEE, 0xEE, false), QStringLiteral("Synchronize cache Unknown Sense Code"));
    EXPECT_EQ(line(0x5A, 2, 0x73, 0x06, false), QStringLiteral("Mode Sense Not Ready, Program memory area is (almost) full"));
}

// The label printer sends write select 1 through the driver only when the page is taken; a
// refusal ejects the tray and lets go of the drives.
TEST(LabelFlashDriver, PrintStartThroughTheDriver)
{
    QImage white(300, 300, QImage::Format_RGB32);
    white.fill(Qt::white);
    DriverFixture f;
    ASSERT_EQ(f.driver->InitializeScsi().size(), 1);
    CLlsp page;
    page.setDrive(f.driver.get());
    ASSERT_TRUE(page.GetLLSPageInfomation());
    CCDLabelFlashPrinting printer(page);
    printer.setImage(white);
    ASSERT_TRUE(printer.onCalc());
    // Read from the drive itself, not from `page`, so it proves that the changed page was really
    // sent.
    EXPECT_EQ(f.drive->page[16], 1);

    // A second, untouched drive, so that the 0 expected in byte 16 cannot be confused with the 1
    // the first print start wrote.
    DriverFixture g;
    ASSERT_EQ(g.driver->InitializeScsi().size(), 1);
    CLlsp other;
    other.setDrive(g.driver.get());
    ASSERT_TRUE(other.GetLLSPageInfomation());
    CCDLabelFlashPrinting refused(other);
    refused.setImage(white);
    // The radius makes `onCalc` refuse, although the page was read and the image is the same as
    // before.
    refused.setInnerRadius(60);
    g.drive->commands.clear();
    EXPECT_FALSE(refused.onCalc());
    EXPECT_EQ(g.drive->page[16], 0);
    // Removal is allowed and the tray ejected, with no MODE SELECT in between: a refused print
    // leaves the drive's page alone.
    EXPECT_EQ(g.drive->commands, (std::vector<Bytes>{{0x1E, 0, 0, 0, 0, 0}, {0x1B, 0, 0, 0, 0x02, 0}}));
    EXPECT_EQ(g.driver->driveCount(), 0);
}
