/*
 * Exercises the mode page as a block of bytes with typed access on top. Quantities are stored as
 * 16-bit numerator and denominator, and switches as bit pairs where 00 means enabled and 11
 * disabled. The tests start mostly from the default page, call a setter and then compare both the
 * getter and the raw bytes, so a setter that touches neighbouring bits is noticed. The last test
 * moves the block to and from a scripted drive.
 */
#include "discprint/CLlsp.h"

#include "LabelFlashTestDrive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

CLlsp defaultLlsp()
{
    CLlsp page;
    page.setBlock(CLlsp::defaultPage());
    return page;
}

// Offsets of the block whose bytes differ between two blocks.
std::vector<int> changedOffsets(const CLlsp::Block &a, const CLlsp::Block &b)
{
    std::vector<int> out;
    for (int i = 0; i < CLlsp::kLength; ++i)
        if (a[i] != b[i])
            out.push_back(i);
    return out;
}

} // namespace

TEST(LabelFlashModePage, StartsAsPageCodeAndZeroBlock)
{
    CLlsp page;
    // The block is still all zero here, so the page code does not come from it. In a loaded block
    // byte 8 is 0xAD, whose low six bits are 0x2D.
    EXPECT_EQ(page.GetPageCode(), 0x2D);
    for (uint8_t b : page.block())
        EXPECT_EQ(b, 0);
    // With all fields zero the current spindle setting must not be taken for a valid mode.
    EXPECT_EQ(page.GetRotEncSelect(), 0);
    EXPECT_EQ(page.GetReadPower(), 0.0); // zero denominator reads as 0
}

TEST(LabelFlashModePage, DefaultPageFields)
{
    const CLlsp page = defaultLlsp();
    const CLlsp::Block &b = page.block();
    EXPECT_EQ(b[0], 0x00);
    EXPECT_EQ(b[1], 0xC6);
    EXPECT_EQ(b[8], 0xAD);
    EXPECT_EQ(b[9], 0xBE);
    EXPECT_EQ(page.GetLdType(), 1);
    EXPECT_DOUBLE_EQ(page.GetReadPower(), 1.4);
    EXPECT_DOUBLE_EQ(page.GetBottomPower(), 1.4);
    EXPECT_DOUBLE_EQ(page.GetPeakPower(), 42.0);
    EXPECT_DOUBLE_EQ(page.GetSpindleRev(), 7875.0);
    EXPECT_DOUBLE_EQ(page.GetEncMag(), 47.25);
    // Together with the divider of 8 below, this gives the track step of 95 / 8 = 11.875 that the
    // geometry tests expect.
    EXPECT_DOUBLE_EQ(page.GetSledRes(), 95.0);
    EXPECT_DOUBLE_EQ(page.GetSwingFreq(), 100.0);
    EXPECT_DOUBLE_EQ(page.GetSwingAmp(), 200.0);
    EXPECT_EQ(page.GetSledDiv(), 8u);
    EXPECT_EQ(page.GetSledDiv_Def(), 8u);
    EXPECT_EQ(page.GetOverWriteNum(), 16u);
    EXPECT_EQ(page.GetBytePerWrite(), 0xD6u);
    EXPECT_EQ(page.GetSpindleModeNumber(), 7);
    EXPECT_TRUE(page.GetEven());
    EXPECT_FALSE(page.GetNega());
    EXPECT_EQ(page.GetWriteSelect(), 0);
    // 13 = 7F: read power off, bottom and peak off; 14 = 0F: spindle and encoder on, sled
    // divider and swing frequency off; 15 = F0: swing amplitude off, DRPP set.
    EXPECT_FALSE(page.GetEnableRPower());
    EXPECT_FALSE(page.GetEnablePPower());
    EXPECT_FALSE(page.GetEnableSledDiv());
    EXPECT_FALSE(page.GetEnableSwFRQ());
    EXPECT_FALSE(page.GetEnableSwAMP());
    EXPECT_TRUE(page.GetDRPP());
    EXPECT_FALSE(page.GetRPOSD());
    EXPECT_FALSE(page.GetCRPV());
}

TEST(LabelFlashModePage, CurrentSpindleFieldsSelectMode)
{
    CLlsp page = defaultLlsp();
    // The selected mode is found by comparing the current spindle fields with the mode entries,
    // and mode 1 is the one that matches here.
    EXPECT_EQ(page.GetRotEncSelect(), 1);

    // Selecting a mode copies its values to the current fields and leaves both enable pairs in the
    // high half of byte 14 at 00. Mode 8 is past the seven modes of the page and is refused.
    ASSERT_TRUE(page.SetRotEncSelect(4));
    EXPECT_EQ(page.GetRotEncSelect(), 4);
    EXPECT_DOUBLE_EQ(page.GetSpindleRev(), 2250.0);
    EXPECT_DOUBLE_EQ(page.GetEncMag(), 45.0);
    EXPECT_EQ(page.block()[14] & 0xF0, 0x00);
    EXPECT_FALSE(page.SetRotEncSelect(8));

    // The value is stored, but the current fields now equal no entry, which reads back as mode 0.
    ASSERT_TRUE(page.SetSpindleRev(123.45)); // matches no mode
    EXPECT_EQ(page.GetRotEncSelect(), 0);
}

TEST(LabelFlashModePage, SpindleModeParameters)
{
    const CLlsp page = defaultLlsp();
    double rev = 0, enc = 0;
    EXPECT_TRUE(page.GetSpindleModeParam(1, rev, enc));
    EXPECT_DOUBLE_EQ(rev, 7875.0);
    EXPECT_DOUBLE_EQ(enc, 47.25);
    EXPECT_TRUE(page.GetSpindleModeParam(6, rev, enc));
    EXPECT_DOUBLE_EQ(rev, 225.0);
    EXPECT_DOUBLE_EQ(enc, 22.5);

    // Clears both values so that the 4500 and 45 below can come from nowhere but the failing call,
    // which fills in defaults even though it returns false.
    rev = enc = 0;
    EXPECT_FALSE(page.GetSpindleModeParam(8, rev, enc));
    EXPECT_DOUBLE_EQ(rev, 4500.0);
    EXPECT_DOUBLE_EQ(enc, 45.0);
    // Mode 7 is all zero: its denominators fail the read and the defaults stay.
    EXPECT_FALSE(page.GetSpindleModeParam(7, rev, enc));
    EXPECT_DOUBLE_EQ(rev, 4500.0);
    EXPECT_DOUBLE_EQ(enc, 45.0);
    EXPECT_EQ(page.GetModeRev(1), 0u);
}

TEST(LabelFlashModePage, SetReadPowerWritesRationalAndEnablesIt)
{
    CLlsp page = defaultLlsp();
    ASSERT_TRUE(page.SetReadPower(1.4));
    const CLlsp::Block &b = page.block();
    // 1.4 is stored as 7/5, high byte first.
    EXPECT_EQ(b[28], 0x00);
    EXPECT_EQ(b[29], 0x07);
    EXPECT_EQ(b[30], 0x00);
    EXPECT_EQ(b[31], 0x05);
    EXPECT_EQ(b[13], 0x4F); // bits 5-4 cleared, the other pairs kept
    // The default page already holds 7/5 as read power, so the enable pair is the sole change:
    // 0x7F with bits 5-4 cleared is 0x4F.
    EXPECT_EQ(changedOffsets(CLlsp::defaultPage(), b), std::vector<int>{13});
    EXPECT_TRUE(page.GetEnableRPower());
}

TEST(LabelFlashModePage, IrreducibleFractionsAreRounded)
{
    // The value is rounded to hundredths and reduced: 47.25 is 4725/100, and dividing by 25 gives
    // 189/4. Rounding is needed because 0.29 * 100 falls just below 29 in floating point and
    // cutting would give 28. Zero reduces to 0/1, which keeps the denominator usable.
    struct Case { double x; unsigned n, d; };
    const Case cases[] = {
        {1.4, 7, 5}, {42, 42, 1}, {47.25, 189, 4}, {22.5, 45, 2}, {1.15, 23, 20},
        {0.29, 29, 100}, {0, 0, 1}, {655.35, 13107, 20}, {0.57, 57, 100}, {655.354, 13107, 20},
    };
    for (const Case &c : cases) {
        uint16_t n = 0, d = 0;
        ASSERT_TRUE(CLlsp::CalcIrreduciblefraction(c.x, n, d)) << c.x;
        EXPECT_EQ(n, c.n) << c.x;
        EXPECT_EQ(d, c.d) << c.x;
    }
}

TEST(LabelFlashModePage, ValuesOutOfRangeAreRefusedAndChangeNothing)
{
    // Values stay below 655.36: their hundredths fill 16 bits.
    const double bad[] = {-0.01, 655.36, 655.355, 655.37, 655.39, 1000.5, 7875, 32768.25, 65535, 65536, 1e9,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    for (double x : bad) {
        // The 7 is a marker that shows a refused conversion leaves its outputs alone.
        uint16_t n = 7, d = 7;
        EXPECT_FALSE(CLlsp::CalcIrreduciblefraction(x, n, d)) << x;
        EXPECT_EQ(n, 7);
        CLlsp page = defaultLlsp();
        EXPECT_FALSE(page.SetReadPower(x));
        EXPECT_FALSE(page.SetEncMag(x));
        EXPECT_FALSE(page.SetSwingAmp(x));
        // Compares the whole block, so neither a value nor its enable pair may change when a
        // setter refuses.
        EXPECT_EQ(page.block(), CLlsp::defaultPage()) << x;
    }
}

TEST(LabelFlashModePage, EnablePairsAndSmallFields)
{
    CLlsp page = defaultLlsp();
    page.SetEnableSledDiv(true);
    // Byte 14 goes from 0x0F to 0x03: bits 3-2 belong to the sled divider, and the pair in bits
    // 1-0 stays disabled.
    EXPECT_EQ(page.block()[14], 0x03);
    page.SetEnableSledDiv(false);
    EXPECT_EQ(page.block()[14], 0x0F);
    page.SetSledDiv(4); // a value setter enables its pair
    EXPECT_EQ(page.GetSledDiv(), 4u);
    EXPECT_TRUE(page.GetEnableSledDiv());
    page.SetEnableSwAMP(true);
    // Bits 7-6 of 0xF0 are cleared. The pair in bits 5-4 stays set, so DRPP is not disturbed.
    EXPECT_EQ(page.block()[15], 0x30);
    page.SetEnablePPower(true);
    EXPECT_EQ(page.block()[13], 0x7C);

    page.SetWriteSelect(1);
    EXPECT_EQ(page.block()[16], 1);
    // Anything but 1 is expected to switch write select off, not to be stored as it stands.
    page.SetWriteSelect(2);
    EXPECT_EQ(page.block()[16], 0);

    page.SetEven(false);
    // The bit is inverted: 1 stands for not even. The nega flag is bit 2, so setting it turns 0x01
    // into 0x05 and keeps the first flag.
    EXPECT_EQ(page.block()[19], 0x01);
    page.SetNega(true);
    EXPECT_EQ(page.block()[19], 0x05);
    EXPECT_FALSE(page.GetEven());
    // The field is four bits wide, so the fifth bit of 0x1F is dropped.
    page.SetLdType(0x1F);
    EXPECT_EQ(page.block()[11], 0x0F);
    page.SetOverWriteNum(4);
    EXPECT_EQ(page.GetOverWriteNum(), 4u);
}

TEST(LabelFlashModePage, ReadsFromTheDriveWithThreeAttempts)
{
    LabelFlashTestDrive drive;
    // Bytes 84 and 85 hold the overwrite count. Using 3 instead of the default 16 shows that the
    // value came from the drive.
    drive.page[84] = 0;
    drive.page[85] = 3;
    CLlsp page;
    EXPECT_FALSE(page.GetLLSPageInfomation()); // no drive
    page.setDrive(&drive);

    // Two failures leave the third and last attempt to succeed.
    drive.readFailures = 2;
    ASSERT_TRUE(page.GetLLSPageInfomation());
    EXPECT_EQ(drive.reads, 3);
    EXPECT_EQ(page.GetOverWriteNum(), 3u);

    const CLlsp::Block before = page.block();
    // The counter adds up over calls, so it is reset to show that three failures end the read
    // without a fourth attempt.
    drive.reads = 0;
    drive.readFailures = 3;
    EXPECT_FALSE(page.GetLLSPageInfomation());
    EXPECT_EQ(drive.reads, 3);
    // The test drive fills the buffer with 0xEE when it fails, so this would break if the read
    // went straight into the block.
    EXPECT_EQ(page.block(), before); // a failed read keeps the block

    // The count was 3 after the read, so the 9 in the recorded page shows that the edited block
    // was sent.
    page.SetOverWriteNum(9);
    ASSERT_TRUE(page.SetLLSPageInfomation());
    ASSERT_EQ(drive.written.size(), 1u);
    EXPECT_EQ(drive.written.back(), page.block());
    drive.refuseWrites = true;
    EXPECT_FALSE(page.SetLLSPageInfomation());
}
