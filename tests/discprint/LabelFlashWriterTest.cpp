/*
 * Runs whole prints against a virtual drive and judges them by the commands and data it recorded.
 * The fixture connects driver, mode page and writer, starts a print with showWindow and pumps the
 * event loop until copyFinished arrives. The first test undoes the interleave of the written
 * sectors and compares them with the picture; the others inject sense errors, slow the writes down
 * or spoil the geometry, then check the addresses, the messages and how the drive is left. The
 * last test goes through the static printer list instead of the fixture.
 */
#include "discprint/CCDDiscPrinters.h"
#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CCDLabelFlashWriter.h"
#include "discprint/CLlsp.h"

#include "VirtualLabelFlashDrive.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Distance, for each of the 24 bytes of a frame, from its place in the written sector to its place
// in the stream before interleaving. The largest is 2593, so a written sector draws on up to two
// sectors after its own.
constexpr int kTableOffsets[24] = {145, 71,  725, 651, 1641, 1567, 2221, 2147, 331,  257,  911,  837,
                                   1827, 1753, 2407, 2333, 517, 443, 1097, 1023, 2013, 1939, 2593, 2519};

// Stands in for the user interface: it keeps what the tests look at and ignores the rest.
struct Recorder : CCDDiscPrintFeedback
{
    QStringList statuses;
    QList<Question> questions;
    QString button;
    int closes = 0;
    void showWindow(const QString &) override {}
    void closeWindow() override { ++closes; }
    void setCaption(const QString &) override {}
    void setStatus(const QString &s) override { statuses << s; }
    void setBar(int, int, bool) override {}
    void setButton(const QString &t, bool) override { button = t; }
    void ask(const Question &q, std::function<void(int)> answered) override
    {
        questions << q;
        // Answers at once, inside the call, so a print that raises a question never waits for a
        // user.
        answered(Default);
    }
    void openUrl(const QUrl &) override {}
};

// A print of a narrow ring (57-58 mm: 84 turns of 27 sectors) on a virtual drive.
struct WriterFixture
{
    // Shared with the device source, so the recorded commands stay readable after the driver has
    // released the drive.
    std::shared_ptr<VirtualLabelFlashDrive::Shared> drive = std::make_shared<VirtualLabelFlashDrive::Shared>();
    CCDLabelFlashIODriver *driver = nullptr;
    CLlsp page;
    Recorder feedback;
    std::unique_ptr<CCDLabelFlashWriter> writer;
    QList<bool> ends;
    QImage picture;

    WriterFixture()
    {
        auto source = std::make_unique<VirtualDeviceSource>();
        source->devices[QStringLiteral("/dev/sr0")] = drive;
        driver = new CCDLabelFlashIODriver(std::move(source));
        driver->setLongWriteRetry(1, 0);
        // The drive must be found and selected before the page can be read through the driver, and
        // the page must be filled before the writer plans with it.
        driver->InitializeScsi();
        driver->SelectDrive(0);
        page.setDrive(driver);
        page.GetLLSPageInfomation();
        writer = std::make_unique<CCDLabelFlashWriter>(*driver, page);
        writer->setFeedback(&feedback);
        writer->setTimings(2000, 0);
        // A list instead of a flag, so an empty one means that the print has not ended yet.
        QObject::connect(writer.get(), &CCDDiscPrintJob::copyFinished, [this](int, bool printed) { ends << printed; });
        // Left half white (burned), right half black.
        picture = QImage(600, 600, QImage::Format_RGB32);
        picture.fill(Qt::black);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 300; ++x)
                picture.setPixel(x, y, qRgb(255, 255, 255));
        writer->label().setInnerRadius(57);
        writer->setImage(picture);
        // Finding the drive and reading the page also left commands behind. Clearing both lists
        // leaves the print's own traffic, which the address and data checks rely on.
        drive->commands.clear();
        drive->dataOut.clear();
    }
    ~WriterFixture()
    {
        // The writer holds a reference to the driver, so it has to go first.
        writer.reset();
        delete driver;
    }
    bool run()
    {
        writer->showWindow();
        QElapsedTimer t;
        t.start();
        // The time limit turns a print that never ends into a failed test instead of a hang.
        while (ends.isEmpty() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !ends.isEmpty();
    }
    std::vector<unsigned> writeAddresses() const
    {
        std::vector<unsigned> lbas;
        // 0xAA is WRITE(12), whose address is stored high byte first from byte 2. The lower three
        // bytes are enough here: with the ring starting at 57 mm the addresses are near 2.4
        // million, below the 24-bit limit.
        for (const auto &c : drive->commands)
            if (c[0] == 0xAA)
                lbas.push_back((unsigned(c[3]) << 16) | (unsigned(c[4]) << 8) | c[5]);
        return lbas;
    }
    std::vector<uint8_t> lastOpcodes(size_t n) const
    {
        std::vector<uint8_t> ops;
        // If fewer than n commands were recorded, this starts at the first one and returns them
        // all.
        for (size_t i = drive->commands.size() >= n ? drive->commands.size() - n : 0; i < drive->commands.size(); ++i)
            ops.push_back(drive->commands[i][0]);
        return ops;
    }
};

} // namespace

TEST(LabelFlashWriter, WholePrintMatchesThePictureAndEndsTheDrive)
{
    WriterFixture f;
    ASSERT_TRUE(f.run());
    EXPECT_TRUE(f.ends.first());
    EXPECT_EQ(f.feedback.statuses.last(), "Label printed successfully.");
    EXPECT_TRUE(f.feedback.questions.isEmpty());

    const CCDLabelFlashPrinting &label = f.writer->label();
    const unsigned start = label.startSector();
    const unsigned blocks = label.trnsBlks();
    ASSERT_EQ(blocks, 9u);
    const std::vector<unsigned> lbas = f.writeAddresses();
    ASSERT_FALSE(lbas.empty());
    // The data begins one group of 9 sectors after the start sector.
    EXPECT_EQ(lbas.front(), start + 9);
    // The last two sectors cannot be interleaved, as that needs the two sectors following them,
    // and a partial group is not written: (84 * 27 - 2) / 9 = 251 writes.
    EXPECT_EQ(lbas.size(), size_t((label.transSector() - 2) / blocks));

    // The end: SYNCHRONIZE CACHE, TEST UNIT READY, STOP, write select 0, eject.
    EXPECT_EQ(f.lastOpcodes(7), (std::vector<uint8_t>{0x35, 0x00, 0x1E, 0x1B, 0x55, 0x1E, 0x1B}));
    // In START STOP UNIT, 0x02 sets the load/eject bit with the start bit clear, which opens the
    // tray.
    EXPECT_EQ(f.drive->commands.back()[4], 0x02);
    EXPECT_EQ(f.drive->page[16], 0);
    EXPECT_EQ(f.driver->driveCount(), 0); // released

    // Undo the interleave of the written sectors and read the spiral back at 20 angles.
    std::map<unsigned, std::vector<uint8_t>> written; // ring index -> sector as written
    // Index into the data transfers. Both the mode page (0x55) and the sector writes send data, so
    // the index must move on for each or the sectors would be paired with the wrong buffers.
    size_t w = 0;
    for (const auto &c : f.drive->commands) {
        if (c[0] == 0x55)
            ++w; // the page's own transfers
        if (c[0] != 0xAA)
            continue;
        // Subtracting the start and the first group of 9 makes the first written sector number 0,
        // which is sector 0 of turn 0.
        const unsigned lba = (unsigned(c[3]) << 16) | (unsigned(c[4]) << 8) | c[5];
        const std::vector<uint8_t> &data = f.drive->dataOut[w++];
        for (unsigned b = 0; b < blocks; ++b)
            written[lba - start - 9 + b].assign(data.begin() + b * 2448, data.begin() + (b + 1) * 2448);
    }
    std::map<unsigned, std::vector<uint8_t>> raw;
    for (const auto &[d, sector] : written)
        for (int fr = 0; fr < 98; ++fr)
            for (int k = 0; k < 24; ++k) {
                // For frame 0, byte 0 gives position 145 in the same sector, while byte 22 gives
                // 22 + 2593 = 2615, which is byte 263 of the next sector.
                const int p = 24 * fr + k + kTableOffsets[k];
                auto &target = raw[d + unsigned(p / 2352)];
                target.resize(2352);
                target[size_t(p % 2352)] = sector[size_t(24 * fr + k)];
            }
    // A turn in the middle, 42 of 84, has written sectors on both sides, so the bytes scattered
    // over its neighbours are all there.
    const int turn = label.trackCluster() / 2;
    const double r = turn * label.trackStepLength() + 57000.0;
    int checked = 0;
    for (int probe = 0; probe < 20; ++probe) {
        // Angles away from the picture's dividing line.
        const double angle = (probe < 10 ? -60.0 + probe * 12.0 : 120.0 + (probe - 10) * 12.0) * kPi / 180.0;
        // Negative angles are moved up by one turn: -60 degrees is sample -882, which becomes
        // 4410. The modulo catches a result that rounds up to a full turn.
        const unsigned k = unsigned(std::lround(angle < 0 ? angle / (2 * kPi) * 5292 + 5292 : angle / (2 * kPi) * 5292))
                           % 5292;
        // Sample 4410 of turn 42 lies in sector 42 * 27 + 22 = 1156, at half frame 98, since a
        // sector holds 196 half frames.
        const unsigned sector = unsigned(turn) * 27 + k / 196;
        const auto it = raw.find(sector);
        ASSERT_NE(it, raw.end()) << probe;
        const uint8_t *half = it->second.data() + (k % 196) * 12;
        int burned = 0;
        for (int i = 0; i < 12; ++i)
            burned += half[i] == 0x54;
        // The same mapping from disc to picture, written out independently. Sample 4410 at radius
        // 57498.75 gives x = -148 + 300 = 152, in the white half, so all 12 bytes must be burned.
        const int x = int(-(r * std::cos(2 * kPi * k / 5292)) * (600 / 116000.0)) + 300;
        EXPECT_EQ(burned, x < 300 ? 12 : 0) << "probe " << probe;
        ++checked;
    }
    EXPECT_EQ(checked, 20);
}

TEST(LabelFlashWriter, UnderrunSkipsToTheNextRevolution)
{
    // A revolution is three groups. After an underrun on group 4, groups 5 and 6 are left out and
    // writing goes on with 7; after one on group 6, that group is sent again and 7 follows.
    struct Case
    {
        int group;
        std::vector<int> groupsWritten; // the first writes, by group
    };
    for (const Case &c : {Case{4, {1, 2, 3, 4, 7, 8}}, Case{6, {1, 2, 3, 4, 5, 6, 6, 7}}}) {
        WriterFixture f;
        // Sense 3/0C/09 reports a loss of streaming. The writer is expected to recover from it and
        // finish the print as successful.
        f.drive->senseAtWrite[c.group] = {3, 0x0C, 0x09};
        ASSERT_TRUE(f.run());
        EXPECT_TRUE(f.ends.first());
        const std::vector<unsigned> lbas = f.writeAddresses();
        ASSERT_GE(lbas.size(), c.groupsWritten.size());
        for (size_t i = 0; i < c.groupsWritten.size(); ++i)
            EXPECT_EQ(lbas[i], f.writer->label().startSector() + 9u * unsigned(c.groupsWritten[i]))
                << "underrun on " << c.group << ", write " << i;
    }
}

// A drive that takes each write in 1 ms, burning at its own pace, never waits for the label:
// after the first revolution the ring always holds the next de-interleaved sectors.
TEST(LabelFlashWriter, StreamsAtTheDrivesRateWithTheRingNeverEmpty)
{
    WriterFixture f;
    f.drive->writeDelayMs = 1;
    // A wider ring makes the print long enough: 505 turns give 13635 sectors and 1514 writes.
    f.writer->label().setInnerRadius(52);
    ASSERT_TRUE(f.run());
    EXPECT_TRUE(f.ends.first());
    EXPECT_EQ(f.writeAddresses().size(), size_t((f.writer->label().transSector() - 2) / 9));
    // Makes sure the next check means something: the print must be more than twice the size of the
    // ring, or the ring would hardly be refilled.
    EXPECT_GT(f.writeAddresses().size(), 2u * CCDLabelFlashWriter::kRingSlots / 9) << "the ring is refilled many times over";
    EXPECT_EQ(f.writer->ringEmptyWaits(), 0u);
}

TEST(LabelFlashWriter, ASenseErrorMidPrintIsShownAndEndsTheDrive)
{
    WriterFixture f;
    f.drive->senseAtWrite[5] = {3, 0x11, 0x00};
    ASSERT_TRUE(f.run());
    EXPECT_FALSE(f.ends.first());
    ASSERT_EQ(f.feedback.questions.size(), 1);
    EXPECT_TRUE(f.feedback.questions.first().title.startsWith("Labelflash"));
    EXPECT_TRUE(f.feedback.questions.first().text.contains("Writing Error[Sense=3,Asc=11,Ascq=0]"));
    // The fifth write is the last, so this error is neither retried nor skipped like an underrun.
    EXPECT_EQ(f.writeAddresses().size(), 5u);
    // Stopped, write select 0, ejected, released.
    EXPECT_EQ(f.lastOpcodes(5), (std::vector<uint8_t>{0x1E, 0x1B, 0x55, 0x1E, 0x1B}));
    EXPECT_EQ(f.drive->page[16], 0);
    EXPECT_EQ(f.driver->driveCount(), 0);
    EXPECT_FALSE(f.writer->isProgressLaunching());
    EXPECT_GE(f.feedback.closes, 1);
}

TEST(LabelFlashWriter, AnErrorOnTheFirstGroupsIsReportedToo)
{
    WriterFixture f;
    // The second write still belongs to the first revolution of three groups, where an error has
    // to stop the print just as it does later on.
    f.drive->senseAtWrite[2] = {5, 0x21, 0x00};
    ASSERT_TRUE(f.run());
    EXPECT_FALSE(f.ends.first());
    ASSERT_EQ(f.feedback.questions.size(), 1);
    EXPECT_TRUE(f.feedback.questions.first().text.contains("Writing Error[Sense=5,Asc=21,Ascq=0]"));
    EXPECT_EQ(f.writeAddresses().size(), 2u);
}

TEST(LabelFlashWriter, ARefusedGeometryStartsNothing)
{
    WriterFixture f;
    f.writer->label().setInnerRadius(21.9);
    // The run still ends through copyFinished, with printed false, even though no sector was
    // written.
    ASSERT_TRUE(f.run());
    EXPECT_FALSE(f.ends.first());
    EXPECT_TRUE(f.writeAddresses().empty());
    EXPECT_EQ(f.feedback.questions.size(), 1);
    EXPECT_FALSE(f.writer->isProgressLaunching());
}

TEST(DiscPrinters, ListsLabelflashDrivesAndPrintsOnThem)
{
    auto shared = std::make_shared<VirtualLabelFlashDrive::Shared>();
    auto source = std::make_unique<VirtualDeviceSource>();
    source->devices[QStringLiteral("/dev/sr0")] = shared;
    // Kept as a plain pointer because the source moves into the driver on the next line, and its
    // count of opens is needed later.
    VirtualDeviceSource *src = source.get();
    CCDDiscPrinters::setLabelFlashDriver(new CCDLabelFlashIODriver(std::move(source)));
    const QList<CCDDiscDrive> drives = CCDDiscPrinters::drives();
    ASSERT_EQ(drives.size(), 1); // no LightScribe library in the tests
    EXPECT_EQ(drives.first().kind, CCDDiscDrive::Labelflash);
    // The trailing spaces belong to the name: the inquiry fields are padded to 8 and 16
    // characters.
    EXPECT_EQ(drives.first().name, "LUMTEST DVD LF-100      ");
    const int opens = src->opens;
    EXPECT_EQ(CCDDiscPrinters::drives(), drives); // held: no new scan
    EXPECT_EQ(src->opens, opens);

    QString why;
    CCDDiscPrintRequest request;
    request.drive = drives.first();
    // The request has no label picture yet, so it must be refused with a reason.
    EXPECT_FALSE(CCDDiscPrinters::print(request, &why));
    EXPECT_FALSE(why.isEmpty());

    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    request.labels = {picture};
    request.innerRadius = 57;
    CCDDiscPrintJob *job = CCDDiscPrinters::job(CCDDiscDrive::Labelflash);
    ASSERT_NE(job, nullptr);
    bool done = false, printed = false;
    // Connected before the print starts, so that the end cannot be missed.
    QObject::connect(job, &CCDDiscPrintJob::copyFinished, [&](int, bool p) {
        done = true;
        printed = p;
    });
    ASSERT_TRUE(CCDDiscPrinters::print(request, &why)) << why.toStdString();
    // The call returns while the print is still running; the loop below lets it finish.
    EXPECT_TRUE(CCDDiscPrinters::isPrinting());
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(printed);
    EXPECT_FALSE(CCDDiscPrinters::isPrinting());
    // With no print running any more, nothing stands in the way of closing the program and the
    // reply is 1.
    EXPECT_EQ(CCDDiscPrinters::terminateReply(), 1);
    // The driver is held in static state, so it is taken out again and later tests do not find
    // this virtual drive.
    CCDDiscPrinters::setLabelFlashDriver(nullptr);
}
