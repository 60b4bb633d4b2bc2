/*
 * Checks the label geometry and the conversion of a picture into pattern bytes against a scripted
 * drive. The fixture joins that drive, a mode page and a printer; onCalc derives the geometry and
 * the grey image, prepareSpiral then sets up the spiral, and buildTurn passes the sectors of one
 * turn to a callback, so the tests keep that order. With the default page a revolution has 27
 * sectors of 98 frames, and a frame holds two picture samples of 12 bytes. The free calculation
 * functions and the gradation tables are also tested directly, without a fixture.
 */
#include "discprint/CCDLabelFlashPrinting.h"
#include "discprint/CLlsp.h"
#include "discprint/LFCalculations.h"
#include "discprint/LFGradationTables.h"

#include "LabelFlashTestDrive.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The member order matters: the printer is built from the page, and the page is given a pointer to
// the drive. Members are destroyed in reverse, so the drive outlives both.
struct PrintFixture
{
    LabelFlashTestDrive drive;
    CLlsp page;
    CCDLabelFlashPrinting printer{page};

    explicit PrintFixture(const QImage &image = QImage())
    {
        // The block is loaded directly instead of being read from the drive, so a test can alter
        // single bytes of it before onCalc runs.
        page.setBlock(CLlsp::defaultPage());
        page.setDrive(&drive);
        if (!image.isNull())
            printer.setImage(image);
    }
};

QImage filled(int size, QColor colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, size, format);
    image.fill(colour);
    return image;
}

// Counts the 0x54 bytes without checking that they are adjacent. Tests that care about their
// position compare the row with the gradation table as well.
int runOfT(const uint8_t *row, int length)
{
    int n = 0;
    for (int i = 0; i < length; ++i)
        n += row[i] == 0x54;
    return n;
}

} // namespace

TEST(LabelFlashGeometry, DefaultPageOnePass)
{
    PrintFixture f(filled(600, Qt::white));
    ASSERT_TRUE(f.printer.onCalc());
    // 441000 * 47.25 / 7875 = 2646 frames, which is 27 sectors of 98. The drawing count is double
    // that because a frame holds two samples.
    EXPECT_EQ(f.printer.numEFMFrames(), 2646u);
    EXPECT_EQ(f.printer.drawEFMFrames(), 5292u);
    // The track step is the sled resolution over the sled divider, 95 / 8 = 11.875 micrometres.
    // The ring from 25 to 58 mm then holds 33000 / 11.875 = 2778.9 tracks, cut to 2778 whole ones.
    EXPECT_DOUBLE_EQ(f.printer.trackStepLength(), 11.875);
    EXPECT_EQ(f.printer.numTracks(), 2778);
    // Three transfers of 9 sectors make up the 27 sectors of one revolution.
    EXPECT_EQ(f.printer.trnsCountPerRot(), 3);
    EXPECT_EQ(f.printer.trnsBlks(), 9u);
    EXPECT_DOUBLE_EQ(f.printer.gamma(), 0.26);
    EXPECT_EQ(f.printer.startSector(), 0x39D87u);
    // Sector 0x30000 lies at radius 24 mm, hence the 576 = 24 * 24. The spiral area between there
    // and 25 mm, divided by the track pitch and the sector length, gives 40327 = 0x9D87 further
    // sectors.
    EXPECT_EQ(f.printer.startSector(),
              0x30000u + unsigned(std::trunc(1000 * kPi * (25.0 * 25.0 - 576) / 0.74 / 5.1584)));
    EXPECT_EQ(f.printer.gradMax(), 12u);

    // The values below are read after prepareSpiral, which works from the results of onCalc.
    ASSERT_TRUE(f.printer.prepareSpiral());
    EXPECT_EQ(f.printer.trackCluster(), 2778);
    // 2778 turns of 27 sectors.
    EXPECT_EQ(f.printer.transSector(), 75006u);
    EXPECT_DOUBLE_EQ(f.printer.minRadius(), 25000.0);
    EXPECT_DOUBLE_EQ(f.printer.maxRadius(), 58000.0);
    EXPECT_EQ(f.printer.centerPixelX(), 300);
    // Pixels per micrometre: the picture's 600 pixels span the 116 mm diameter of the outer
    // radius.
    EXPECT_DOUBLE_EQ(f.printer.magW(), 600 / 116000.0);

    // Write select 1 reached the drive once, after everything above held.
    ASSERT_EQ(f.drive.written.size(), 1u);
    EXPECT_EQ(f.drive.written[0][16], 1);
    EXPECT_EQ(f.drive.trayOpened, 0);
    EXPECT_EQ(f.drive.cleared, 0);
}

TEST(LabelFlashGeometry, FourPassesHalveNothingButThePitch)
{
    PrintFixture f(filled(600, Qt::white));
    f.printer.setOverWriteCount(4);
    ASSERT_TRUE(f.printer.onCalc());
    EXPECT_DOUBLE_EQ(f.printer.trackStepLength(), 11.875);
    // The sled still moves 11.875 per turn, but four passes share that step: 11.875 / 4 = 2.96875.
    // The finer pitch is what raises gamma from 0.26 to 0.95, while the number of turns stays at
    // 2778.
    EXPECT_DOUBLE_EQ(f.printer.trackPitch(), 2.96875);
    EXPECT_DOUBLE_EQ(f.printer.gamma(), 0.95);
    ASSERT_TRUE(f.printer.prepareSpiral());
    EXPECT_EQ(f.printer.trackCluster(), 2778);
    // The sector total does grow with the passes, since each turn is written four times.
    EXPECT_EQ(f.printer.transSector(), 4u * 75006u);
}

TEST(LabelFlashGeometry, FreeCalculations)
{
    EXPECT_DOUBLE_EQ(CalcGamma(0.74), 1.65);
    EXPECT_DOUBLE_EQ(CalcGamma(11.875), 0.26);
    EXPECT_DOUBLE_EQ(CalcGamma(25), 0.0); // a coarse pitch gives gamma 0
    // 255 * (128 / 255)^0.26 = 213.2. Results are cut, not rounded: the next line works out at
    // 81.8 and expects 81.
    EXPECT_EQ(GammaCorrection(128, 0.26), 213);
    EXPECT_EQ(GammaCorrection(128, 1.65), 81);
    EXPECT_EQ(GammaCorrection(255, 0.95), 255);
    EXPECT_EQ(CalcMonoTone(255, 255, 255), 255);
    // Red weighs 0.299 and blue 0.114, so 76.2 and 29.1 are cut to 76 and 29. Mixing up the two
    // channels would show here.
    EXPECT_EQ(CalcMonoTone(255, 0, 0), 76);
    EXPECT_EQ(CalcMonoTone(0, 0, 255), 29);
    // 34 mm at a pitch of 0.74 micrometres is 45945.9 tracks, and a partial track does not count.
    EXPECT_EQ(CalcTracks(24, 58, 0.74), 45945);
    unsigned frames = 0;
    // 441000 * 36 / 9000 = 1764. A revolution value of 0 would be the divisor, so it is refused
    // below.
    EXPECT_TRUE(CalcEFMframes(9000, 36, frames));
    EXPECT_EQ(frames, 1764u);
    EXPECT_FALSE(CalcEFMframes(0, 36, frames));
    unsigned sector = 0;
    // A ring that begins at 24 mm has nothing in front of it and starts exactly at the base
    // sector. The refusals cover an inner radius too small, an outer radius too large and a ring
    // of no width.
    EXPECT_TRUE(CalcStartSector(24, 58, sector));
    EXPECT_EQ(sector, 0x30000u);
    EXPECT_FALSE(CalcStartSector(21.9, 58, sector));
    EXPECT_FALSE(CalcStartSector(25, 59.1, sector));
    EXPECT_FALSE(CalcStartSector(40, 40, sector));
}

// Every refusal leaves write select 0, sends nothing with it set, ejects the tray and lets
// go of the drive.
TEST(LabelFlashGeometry, FailuresSendNoWriteSelectAndReleaseTheDrive)
{
    // Each case starts from a fixture that would print and spoils one thing, so a refusal can be
    // put down to that change.
    struct Case
    {
        const char *what;
        std::function<void(PrintFixture &)> spoil;
    };
    const Case cases[] = {
        {"inner radius 21.9", [](PrintFixture &f) { f.printer.setInnerRadius(21.9); }},
        {"inner above outer", [](PrintFixture &f) { f.printer.setInnerRadius(58.5); }},
        {"no bitmap", [](PrintFixture &f) { f.printer.setImage(QImage()); }},
        {"no passes", [](PrintFixture &f) { f.printer.setOverWriteCount(0); }},
        {"spindle rev 0", [](PrintFixture &f) {
             CLlsp::Block b = f.page.block();
             b[104] = b[105] = 0; // mode 1's rev 0/1, and the current fields still match it
             b[44] = b[45] = 0;
             f.page.setBlock(b);
         }},
        {"sled resolution 0", [](PrintFixture &f) {
             // Clears the numerator of the sled resolution. The track step becomes 0, which would
             // otherwise end up as the divisor of the track count.
             CLlsp::Block b = f.page.block();
             b[62] = b[63] = 0;
             f.page.setBlock(b);
         }},
        {"sled divider 0", [](PrintFixture &f) { f.page.SetSledDiv(0); }},
        {"a revolution of millions of frames", [](PrintFixture &f) {
             // Eight bytes from offset 104 hold mode 1 as two 16-bit fractions, 9/1 and 45/1. That
             // makes 441000 * 45 / 9 = 2205000 frames in one revolution.
             CLlsp::Block b = f.page.block(); // mode 1: rev 9, encoder 45
             const uint8_t mode[] = {0, 9, 0, 1, 0, 45, 0, 1};
             std::memcpy(b.data() + 104, mode, sizeof mode);
             f.page.setBlock(b);
             // Copies the altered mode into the current spindle fields. Without it they would
             // still hold the old values and match no mode.
             f.page.SetRotEncSelect(1);
         }},
        {"more sectors than WRITE(12) reaches", [](PrintFixture &f) {
             CLlsp::Block b = f.page.block();
             b[62] = 0, b[63] = 1, b[64] = 0, b[65] = 100; // sled resolution 0.01
             f.page.setBlock(b);
             // The step becomes 0.01 / 1000 = 0.00001 micrometres, so 33000 micrometres would need
             // 3.3 billion turns, far beyond a 32-bit sector address once multiplied by 27.
             f.page.SetSledDiv(1000);
         }},
        {"page refused", [](PrintFixture &f) { f.drive.refuseWrites = true; }},
    };
    for (const Case &c : cases) {
        PrintFixture f(filled(300, Qt::white));
        c.spoil(f);
        EXPECT_FALSE(f.printer.onCalc()) << c.what;
        // This matters most for the refused page, where the drive rejects the transfer and the
        // page in memory must still end with write select 0.
        EXPECT_EQ(f.page.GetWriteSelect(), 0) << c.what;
        // Pages may have been sent before the refusal, which is allowed as long as their write
        // select byte is 0. The refused-page case records none, so the loop is empty there.
        for (const CLlsp::Block &sent : f.drive.written)
            EXPECT_EQ(sent[16], 0) << c.what;
        EXPECT_EQ(f.drive.trayOpened, 1) << c.what;
        EXPECT_EQ(f.drive.cleared, 1) << c.what;
    }
}

TEST(LabelFlashGeometry, GradationTables)
{
    // first and length describe the run of 0x54 bytes expected in the row. In the Even tables the
    // length equals the level; in NonEven it does not, as level 5 gives 1 byte and level 28 gives
    // 22.
    struct Case { LFGradationTable table; int level; int first; int length; };
    const Case cases[] = {
        {LFGradationTable::EvenDouble, 0, 0, 0},  {LFGradationTable::EvenDouble, 1, 6, 1},
        {LFGradationTable::EvenDouble, 9, 1, 9},  {LFGradationTable::EvenDouble, 12, 0, 12},
        {LFGradationTable::Even, 1, 12, 1},       {LFGradationTable::Even, 7, 9, 7},
        {LFGradationTable::Even, 24, 0, 24},      {LFGradationTable::NonEven, 5, 11, 1},
        {LFGradationTable::NonEven, 28, 2, 22},   {LFGradationTable::NonEven, 30, 0, 24},
    };
    for (const Case &c : cases) {
        const int length = LFGradationRowLength(c.table);
        const uint8_t *row = LFGradationRow(c.table, c.level);
        // Checks the whole row, so stray 0x54 bytes outside the run fail too. Level 0 has an empty
        // run and expects 0x4A throughout.
        for (int i = 0; i < length; ++i) {
            const bool t = i >= c.first && i < c.first + c.length;
            EXPECT_EQ(row[i], t ? 0x54 : 0x4A) << int(c.table) << " level " << c.level << " byte " << i;
        }
    }
}

// The grey image is the same whatever depth the bitmap comes in.
TEST(LabelFlashImage, GreyImageReadsEveryDepth)
{
    // Width and height differ and the channels follow different gradients, so swapped axes or
    // channels would change the result. The largest values are 252, 235 and 220, so no channel
    // overflows.
    QImage reference(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            reference.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
    PrintFixture ref(reference);
    ASSERT_TRUE(ref.printer.onCalc());
    const std::vector<uint8_t> expected = ref.printer.grayImage();
    ASSERT_EQ(expected.size(), size_t(64 * 48));
    // Pixel (7, 10) holds red 28, green 50 and blue 34. The index 10 * 64 + 7 also shows that rows
    // are stored without padding.
    EXPECT_EQ(expected[size_t(10 * 64 + 7)], GammaCorrection(CalcMonoTone(28, 50, 34), 0.26));

    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_RGBA8888,
                                  QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBX64}) {
        PrintFixture f(reference.convertToFormat(format));
        ASSERT_TRUE(f.printer.onCalc()) << format;
        EXPECT_EQ(f.printer.grayImage(), expected) << format;
        EXPECT_EQ(f.printer.gradBmpParameters().WidthByte, 64);
        EXPECT_EQ(f.printer.gradBmpParameters().BitCount, 8);
    }
    // A grey picture: every channel the same.
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(128);
    PrintFixture g(grey);
    ASSERT_TRUE(g.printer.onCalc());
    EXPECT_EQ(g.printer.grayImage()[0], GammaCorrection(CalcMonoTone(128, 128, 128), 0.26));
}

// Sectors: 98 frames of two 12-byte patterns and the 96-byte trailer; a level is spread over
// the passes, the earlier passes first, at most 12 a pass.
TEST(LabelFlashImage, SectorsSpreadLevelsOverPasses)
{
    const int grey = 100;
    PrintFixture f(filled(300, QColor(grey, grey, grey)));
    f.printer.setOverWriteCount(4);
    ASSERT_TRUE(f.printer.onCalc());
    ASSERT_TRUE(f.printer.prepareSpiral());
    // Grey 100 becomes about 104 after gamma, and 104 * 4 * 12 / 255 gives level 19. Multiplying
    // before the integer division keeps the precision.
    const unsigned level = unsigned(GammaCorrection(CalcMonoTone(grey, grey, grey), 0.95)) * 4 * 12 / 255;
    // The level must overflow one pass and stay below the full 48, or the spreading would not be
    // exercised.
    ASSERT_GT(level, 12u);
    ASSERT_LT(level, 48u);

    std::vector<std::vector<uint8_t>> sectors;
    // Copies the bytes out, because the callback receives just a pointer to the sector.
    ASSERT_TRUE(f.printer.buildTurn(0, [&](const uint8_t *s) {
        sectors.emplace_back(s, s + CCDLabelFlashPrinting::kSectorBytes);
        return true;
    }));
    ASSERT_EQ(sectors.size(), 4u * 27u);
    unsigned left = level;
    // Level 19 is shared out as 12, 7, 0 and 0. The sectors arrive pass by pass, 27 for the first
    // pass before any of the second.
    for (int pass = 0; pass < 4; ++pass) {
        const unsigned expected = std::min(left, 12u);
        left -= expected;
        for (int s = 0; s < 27; ++s) {
            const std::vector<uint8_t> &sector = sectors[size_t(pass * 27 + s)];
            for (int frame = 0; frame < 98; ++frame)
                for (int half = 0; half < 2; ++half) {
                    const uint8_t *row = sector.data() + frame * 24 + half * 12;
                    ASSERT_EQ(runOfT(row, 12), int(expected)) << pass << ' ' << s << ' ' << frame;
                    // The count alone would accept scattered bytes; this also fixes where the run
                    // lies in the pattern.
                    ASSERT_EQ(std::memcmp(row, LFGradationRow(LFGradationTable::EvenDouble, int(expected)), 12), 0);
                }
            for (int i = 0; i < 96; ++i)
                ASSERT_EQ(sector[size_t(2352 + i)], i % 2 ? 0x4A : 0x54);
        }
    }

    // A callback that returns false stops the turn at once: the fifth sector is offered, refused,
    // and no sixth follows.
    int offered = 0;
    EXPECT_FALSE(f.printer.buildTurn(1, [&](const uint8_t *) { return ++offered < 5; }));
    EXPECT_EQ(offered, 5);
    // Turns count from 0, so trackCluster itself is one past the last and is refused.
    EXPECT_FALSE(f.printer.buildTurn(f.printer.trackCluster(), [](const uint8_t *) { return true; }));
}

// The sample angles map onto the picture as the disc turns: angle 0 on the left, a quarter
// turn further at the bottom. Twenty probe points over four quadrants of different greys.
TEST(LabelFlashImage, SpiralSamplesThePictureWhereTheDiscIs)
{
    const int size = 600;
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, size / 2, size / 2, QColor(255, 255, 255));       // top left
    p.fillRect(size / 2, 0, size / 2, size / 2, QColor(0, 0, 0));      // top right
    p.fillRect(0, size / 2, size / 2, size / 2, QColor(128, 128, 128)); // bottom left
    p.fillRect(size / 2, size / 2, size / 2, size / 2, QColor(64, 64, 64));
    // The painter must finish before the image is handed over and shared.
    p.end();

    PrintFixture f(image);
    ASSERT_TRUE(f.printer.onCalc());
    ASSERT_TRUE(f.printer.prepareSpiral());
    // Repeats the grey conversion for one pass. White gives 255 * 12 / 255 = 12 bytes of 0x54 and
    // black gives 0.
    auto levelOf = [&](int grey) {
        return int(GammaCorrection(CalcMonoTone(uint8_t(grey), uint8_t(grey), uint8_t(grey)), 0.26)) * 12 / 255;
    };
    // The middle of each quadrant is probed, well away from the borders between greys. The angle
    // grows from the left over the bottom and right to the top.
    const struct { double degrees; int grey; } quadrants[] = {{45, 128}, {135, 64}, {225, 0}, {315, 255}};
    const unsigned samples = f.printer.drawEFMFrames();
    int probes = 0;
    // Runs from the first turn to the last, 2777, so the mapping is checked at both the inner and
    // the outer radius.
    for (int turn : {0, 500, 1200, 2000, 2777}) {
        std::vector<std::vector<uint8_t>> sectors;
        ASSERT_TRUE(f.printer.buildTurn(turn, [&](const uint8_t *s) {
            sectors.emplace_back(s, s + CCDLabelFlashPrinting::kSectorBytes);
            return true;
        }));
        ASSERT_EQ(sectors.size(), 27u);
        for (const auto &q : quadrants) {
            // 45 degrees gives sample 662 of 5292: frame 331, which is frame 37 of sector 3, first
            // half, at byte 37 * 24 = 888.
            const unsigned k = unsigned(std::lround(q.degrees / 360.0 * samples));
            const unsigned frame = k / 2, sector = frame / 98;
            const uint8_t *row = sectors[sector].data() + (frame % 98) * 24 + (k % 2) * 12;
            EXPECT_EQ(runOfT(row, 12), levelOf(q.grey)) << "turn " << turn << " at " << q.degrees;
            ++probes;
        }
    }
    // Guards against the loops being cut down unnoticed: five turns times four quadrants.
    EXPECT_EQ(probes, 20);
}
