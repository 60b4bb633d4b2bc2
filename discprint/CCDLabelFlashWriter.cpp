/*
 * Burns a Labelflash label while the window on the main thread follows the progress. startPrinting
 * resets the state, writeSequence checks the geometry and starts the workers, and sectors then
 * pass through one ring whose counters keep the order read <= de-interleaved <= written. Once the
 * workers run, the transfer thread decides how the print ends: it stops the other two, ejects the
 * disc and posts finishPrinting to the main thread. m_abort is the shared stop signal, set by the
 * user, an error or the destructor. Workers reach the window through posted calls or m_questions.
 */
#include "discprint/CCDLabelFlashWriter.h"

#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CLlsp.h"
#include "foundation/FTBundle.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

QString vosk(const char *text)
{
    return FTLocalizedString(text, "vosk");
}

QString withEllipsis(const char *text)
{
    // The ellipsis is appended after the lookup, so the text looked up is given without it.
    return vosk(text) + QChar(0x2026);
}

constexpr int kDataBytes = CCDLabelFlashPrinting::kFramesPerSector * CCDLabelFlashPrinting::kFrameBytes; // 2352
constexpr int kLabelBarMaximum = 250;
// Offset added for byte position k of a frame when the drive's interleave is undone.
constexpr int kDeIntlvTable[24] = {145, 71,  725, 651, 1641, 1567, 2221, 2147, 331,  257,  911,  837,
                                   1827, 1753, 2407, 2333, 517, 443, 1097, 1023, 2013, 1939, 2593, 2519};
// The blank pattern (level 0) that stands for data after the label's last sector.
constexpr uint8_t kBlank = 0x4A;
// A drive answering "long write in progress" is asked again by the driver (600 times 50 ms
// apart), then by the transfer after a pause, this many times; then its writing error ends the
// print: a drive that never becomes ready holds a print about two minutes (4 x 600 x 50 ms).
// Abort is looked at between all of these tries.
constexpr int kMaxBusyWaits = 3;
constexpr int kBusyPauseMs = 30;
constexpr int kMaxReadyPolls = 255;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

CCDLabelFlashWriter::CCDLabelFlashWriter(CCDLabelFlashIODriver &driver, CLlsp &page, QObject *parent)
    : CCDDiscPrinterBase(parent)
    , m_driver(driver)
    , m_page(page)
    , m_label(page)
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
    , m_questions(this, [this] { return fb(); })
{
}

// The questions are shut down before the join: a transfer thread still waiting for an answer from
// this thread would keep the join from returning.
CCDLabelFlashWriter::~CCDLabelFlashWriter()
{
    m_abort.store(true);
    m_questions.shutdown();
    waitForPrint();
}

void CCDLabelFlashWriter::setTimings(int emptyWaitMs, int readyPollMs)
{
    m_emptyWaitMs = emptyWaitMs;
    m_readyPollMs = readyPollMs;
}

// During a print the workers use m_label, so a new bitmap is ignored. True is returned then as
// well, so true alone does not prove that the bitmap was taken.
bool CCDLabelFlashWriter::setImage(const QImage &bitmap)
{
    if (m_isProgressLaunching.load())
        return true;
    return m_label.setImage(bitmap);
}

// The transfer is joined first because it joins the other two itself in endStages. Once it has
// ended they are normally no longer joinable, and no two threads join the same one at once.
void CCDLabelFlashWriter::waitForPrint()
{
    if (m_transfer.joinable())
        m_transfer.join();
    if (m_reader.joinable())
        m_reader.join();
    if (m_deIntlv.joinable())
        m_deIntlv.join();
}

// Queued calls run in the thread of this object, in the order one worker posted them, so the
// finishPrinting posted last comes after that worker's progress updates. Qt drops calls still
// queued when the object is destroyed.
void CCDLabelFlashWriter::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CCDLabelFlashWriter::showWindow()
{
    fb()->showWindow(vosk("Print Progress"));
    if (!m_isProgressLaunching.load())
        startPrinting();
}

// The join must come first: the plain members reset below are also used by the transfer thread,
// and assigning to a std::thread that is still joinable ends the program.
void CCDLabelFlashWriter::startPrinting()
{
    waitForPrint(); // the previous print's threads have ended
    m_isProgressLaunching.store(true);
    m_abort.store(false);
    m_lastProgress = -1;
    m_progressInitialized = false;
    ++m_currentCopy;
    fb()->setButton(vosk("Abort"), true);
    fb()->showWindow(vosk("Print Progress"));
    fb()->setCaption(vosk("Status") + QLatin1Char(':'));
    const QString status = withEllipsis("Preparing to print");
    fb()->setStatus(status);
    emit statusChanged(status);
    fb()->setBar(0, 0, true);
    emit progressChanged(0, 0);
    if (!writeSequence()) {
        // The label's geometry or the page was refused: the drive is already given up.
        askHere({vosk("Labelflash\u2122 Error"),
                 vosk("The label cannot be printed with this drive's settings or this picture."), vosk("OK"),
                 QString(), true});
        finishPrinting(false);
    }
}

bool CCDLabelFlashWriter::writeSequence()
{
    if (!m_label.onCalc())
        return false;
    // The transfer relies on these limits: a group of trnsBlks sectors must fit the driver's send
    // buffer, and at least 2 + trnsBlks sectors make its total at least one group.
    if (!m_label.prepareSpiral()
        || m_label.trnsBlks() * unsigned(kSectorBytes) > unsigned(CCDLabelFlashIODriver::kBufferBytes)
        || m_label.transSector() < 2 + m_label.trnsBlks()) {
        m_page.SetWriteSelect(0);
        m_page.SetLLSPageInfomation();
        m_driver.OpenTray();
        m_driver.Clear();
        return false;
    }
    m_ring.assign(size_t(kRingSlots) * kSectorBytes, 0);
    {
        std::lock_guard<std::mutex> lock(m_ringLock);
        m_written = m_deinterleaved = m_read = 0;
        m_ringEmptyWaits = 0;
        // Set before the threads start. If a thread set its own flag, the next stage could see it
        // still false and take the label for finished.
        m_readerActive = m_deIntlvActive = true;
        m_readerLoop = m_deIntlvLoop = true;
    }
    m_reader = std::thread([this] { threadReadData(); });
    m_deIntlv = std::thread([this] { threadDeIntlv(); });
    m_transfer = std::thread([this] { threadDataTransfer(); });
    return true;
}

// Blocks while the ring is full. Room is measured against m_read, not m_deinterleaved, so a slot
// is reused only after the transfer has copied it out. At most 4095 of the 4096 slots are filled.
bool CCDLabelFlashWriter::writeRingBuf(const uint8_t *sector)
{
    std::unique_lock<std::mutex> lock(m_ringLock);
    m_ringChanged.wait(lock, [this] { return !m_readerLoop || m_written - m_read < uint64_t(kRingSlots - 1); });
    if (!m_readerLoop)
        return false; // told to stop: the sector is dropped
    std::memcpy(m_ring.data() + (m_written % kRingSlots) * kSectorBytes, sector, kSectorBytes);
    ++m_written;
    m_ringChanged.notify_all();
    return true;
}

// buildTurn hands each sector to writeRingBuf, whose false on a stop ends the loop. Clearing
// m_readerActive under the lock wakes the de-interleaver, which may be waiting for following
// sectors that will not come.
void CCDLabelFlashWriter::threadReadData()
{
    const int turns = m_label.trackCluster();
    for (int t = 0; t < turns; ++t)
        if (!m_label.buildTurn(t, [this](const uint8_t *sector) { return writeRingBuf(sector); }))
            break;
    std::lock_guard<std::mutex> lock(m_ringLock);
    m_readerActive = false;
    m_ringChanged.notify_all();
}

// Rewrites each sector in its own ring slot. Sector d draws on raw sectors d, d + 1 and d + 2, so
// going upwards is essential: by the time slot d is overwritten, no later sector needs its raw
// bytes. The transfer takes a sector only after m_deinterleaved has counted it.
void CCDLabelFlashWriter::threadDeIntlv()
{
    std::vector<uint8_t> in(size_t(3) * kDataBytes), out(kSectorBytes);
    const uint64_t sectors = m_label.transSector();
    for (uint64_t d = 0; d < sectors; ++d) {
        uint64_t available = 0;
        {
            std::unique_lock<std::mutex> lock(m_ringLock);
            // Normally waits for two sectors beyond d. Once the reader has ended, the last two
            // sectors go on without them and get the blank pattern instead.
            m_ringChanged.wait(lock, [&] { return !m_deIntlvLoop || m_written >= d + 3 || !m_readerActive; });
            if (!m_deIntlvLoop || d >= m_written)
                break; // stopped, or the reader ended before this sector
            available = m_written;
            // The three sectors' data parts as one stream; after the label's last sector, blank.
            for (int i = 0; i < 3; ++i) {
                uint8_t *to = in.data() + size_t(i) * kDataBytes;
                if (d + uint64_t(i) < available)
                    std::memcpy(to, m_ring.data() + ((d + uint64_t(i)) % kRingSlots) * kSectorBytes, kDataBytes);
                else
                    std::memset(to, kBlank, kDataBytes);
            }
            const uint8_t *first = m_ring.data() + (d % kRingSlots) * kSectorBytes;
            // The bytes behind the data part are not interleaved and are carried over as they are.
            std::memcpy(out.data() + kDataBytes, first + kDataBytes, kSectorBytes - kDataBytes);
        }
        // Works on private copies without the lock, so the other stages keep moving. The farthest
        // byte read is 24 * 97 + 22 + 2593 = 4943, which lies in the third sector (4704 to 7055),
        // so three sectors of input are enough.
        for (int f = 0; f < CCDLabelFlashPrinting::kFramesPerSector; ++f)
            for (int k = 0; k < 24; ++k)
                out[size_t(24 * f + k)] = in[size_t(24 * f + k + kDeIntlvTable[k])];
        std::lock_guard<std::mutex> lock(m_ringLock);
        std::memcpy(m_ring.data() + (d % kRingSlots) * kSectorBytes, out.data(), kSectorBytes);
        ++m_deinterleaved;
        m_ringChanged.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_ringLock);
    m_deIntlvActive = false;
    m_ringChanged.notify_all();
}

// Copies one group from the ring into the driver's send buffer, freeing each slot as it goes.
// False means that no sector came within m_emptyWaitMs or that the de-interleaver ended early. The
// time limit applies to each sector, not to the whole group.
bool CCDLabelFlashWriter::ReadyTransferData()
{
    uint8_t *to = m_driver.sendBuffer();
    const unsigned blocks = m_label.trnsBlks();
    std::unique_lock<std::mutex> lock(m_ringLock);
    // With 10 groups of 16 sectors per revolution, empty waits are counted from sector 160 on. The
    // first revolution is left out, as the ring is still filling then.
    const uint64_t firstRevolution = uint64_t(std::max(1, m_label.trnsCountPerRot())) * blocks;
    for (unsigned b = 0; b < blocks; ++b) {
        if (m_read >= m_deinterleaved && m_read >= firstRevolution)
            ++m_ringEmptyWaits;
        // Only de-interleaved sectors leave the ring.
        const bool ready = m_ringChanged.wait_for(lock, std::chrono::milliseconds(m_emptyWaitMs), [this] {
            return m_read < m_deinterleaved || !m_deIntlvActive;
        });
        // The wait also ends when the de-interleaver has stopped, so a true result does not yet
        // mean that a sector is there.
        if (!ready || m_read >= m_deinterleaved)
            return false;
        std::memcpy(to + size_t(b) * kSectorBytes, m_ring.data() + (m_read % kRingSlots) * kSectorBytes,
                    kSectorBytes);
        ++m_read;
        m_ringChanged.notify_all();
    }
    return true;
}

// Runs the burn as a small state machine: Read fills the send buffer, Write sends it, and the
// outcome leads to Report or Sense. count is the number of groups taken from the ring, whether
// written or skipped, and address moves along with it. Both must advance together, or later groups
// would land in the wrong place.
void CCDLabelFlashWriter::threadDataTransfer()
{
    enum class Step { Read, Write, Report, Sense, Wait, Underrun, Skip, Finish, End };
    const unsigned blocks = m_label.trnsBlks();
    // The last two sectors, whose interleave reaches into the blank filler, are not counted, and a
    // remainder short of a full group is not sent. With 1000 sectors in groups of 16, (1000 - 2) /
    // 16 gives 62 groups.
    const int64_t total = int64_t((m_label.transSector() - 2) / blocks);
    const int perRotation = m_label.trnsCountPerRot();
    unsigned address = m_label.startSector();
    int64_t count = 0;
    int64_t n = 1;
    const int bytes = int(blocks) * kSectorBytes;
    RETCD result;
    int busyWaits = 0;
    post([this] { fb()->setBar(0, 0, true); });

    Step step = Step::Read;
    while (step != Step::End) {
        switch (step) {
        case Step::Read:
            step = Step::Write;
            // n is 1 except after an underrun. When it is larger, each group overwrites the one
            // before in the send buffer, so only the last of them gets written.
            for (int64_t i = 0; i < n; ++i) {
                ++count;
                address += blocks;
                if (!ReadyTransferData()) {
                    errorHandler(vosk("Buffer Empty Error."));
                    step = Step::End;
                    break;
                }
            }
            break;
        case Step::Write:
            // Every failed write is examined, the first groups' as well.
            step = m_driver.WriteData(address, bytes, int(blocks), result, [this] { return m_abort.load(); })
                ? Step::Report
                : Step::Sense;
            break;
        case Step::Report:
            // The limit on waits applies to one group, so each successful write starts the count
            // again.
            busyWaits = 0;
            printProgressWithCurrent(count, total);
            if (m_abort.load() || count >= total) {
                step = Step::Finish;
            } else {
                n = 1;
                step = Step::Read;
            }
            break;
        case Step::Sense:
            if (m_abort.load()) {
                // Abort is tested before the sense codes, so a write broken off by the user does
                // not bring up an error message.
                step = Step::Finish; // aborted while the drive was busy
            } else if (result.senseKey == 2 && result.asc == 0x04 && result.ascq == 0x08 && busyWaits < kMaxBusyWaits) {
                step = Step::Wait;
            } else if (result.senseKey == 3 && result.asc == 0x0C && result.ascq == 0x09) {
                step = Step::Underrun;
            } else {
                errorHandler(vosk("Writing Error[Sense=%1,Asc=%2,Ascq=%3]")
                                 .arg(QString::number(result.senseKey, 16), QString::number(result.asc, 16),
                                      QString::number(result.ascq, 16)));
                step = Step::End;
            }
            break;
        case Step::Wait:
            // Abort is honoured while the drive is waited for.
            if (m_abort.load()) {
                step = Step::Finish;
                break;
            }
            ++busyWaits;
            sleepMs(kBusyPauseMs);
            // Goes back to Write, not Read: the send buffer still holds the same group for the
            // same address.
            step = Step::Write;
            break;
        case Step::Underrun:
            if (m_abort.load()) {
                step = Step::Finish;
            } else if (m_urunProof && m_urunTransSkip) {
                step = Step::Skip;
            } else if (m_urunProof && busyWaits < kMaxBusyWaits) {
                step = Step::Wait;
            } else {
                errorHandler(vosk("Buffer Underrun Error"));
                step = Step::End;
            }
            break;
        case Step::Skip: {
            // m is the place of the failed group in its revolution, counted from 1, with 0 for the
            // last. With 10 groups per revolution and a failure at group 23, m is 3 and n becomes
            // 8. Groups 24 to 30 are dropped, and group 31, the first of the next revolution, is
            // written.
            const int64_t m = perRotation > 0 ? count % perRotation : 0;
            if (m == 0 || count + (perRotation - m + 1) > total) {
                // The last group of a revolution, or of the label (no next revolution to go
                // to), is written again.
                step = Step::Write;
            } else {
                // The rest of this revolution is taken from the ring unwritten; writing resumes
                // with the next revolution's first group.
                n = perRotation - m + 1;
                step = Step::Read;
            }
            break;
        }
        case Step::Finish:
            // Reached after the last group and after an abort, but not after an error. The drive
            // is polled until it reports ready, at most 255 times; with the default pause of 100
            // ms that adds up to 25.5 seconds.
            m_driver.SynchronizeCache();
            for (int i = 0; i < kMaxReadyPolls && !m_driver.TestUnitReady(); ++i)
                sleepMs(m_readyPollMs);
            step = Step::End;
            break;
        case Step::End:
            break;
        }
    }
    // The other stages may be blocked on a ring that nobody empties any more, so they are woken
    // and joined here.
    endStages();
    m_driver.Stop();
    m_page.SetWriteSelect(0);
    m_page.SetLLSPageInfomation();
    m_driver.OpenTray();
    // errorHandler sets m_abort too, so a failed print and an aborted one both count as not
    // printed.
    const bool printed = !m_abort.load();
    // finishPrinting joins this thread, so it has to run on the main thread; called from here it
    // would wait for itself.
    post([this, printed] { finishPrinting(printed); });
}

void CCDLabelFlashWriter::endStages()
{
    {
        // The flags change under the lock, so a stage cannot test its condition, miss the
        // notification and then sleep on.
        std::lock_guard<std::mutex> lock(m_ringLock);
        m_readerLoop = false;
        m_deIntlvLoop = false;
    }
    m_ringChanged.notify_all();
    if (m_reader.joinable())
        m_reader.join();
    if (m_deIntlv.joinable())
        m_deIntlv.join();
}

// Runs on the transfer thread and holds it until the message is answered. Setting m_abort
// afterwards makes the print end as not printed.
void CCDLabelFlashWriter::errorHandler(const QString &detail)
{
    // The detail says what the drive answered; it is shown under the message.
    askAndWait({vosk("Labelflash\u2122 Error"),
                vosk("An internal error has occurred. Please restart the software application.") + QStringLiteral("\n\n")
                    + detail,
                vosk("OK"), QString(), true});
    m_abort.store(true);
}

void CCDLabelFlashWriter::printProgressWithCurrent(int64_t current, int64_t total)
{
    // The first report only stores its value, and reports that repeat this value are dropped too.
    // Nothing reaches the bar or the estimate until the count has moved on.
    if (m_lastProgress == -1 || m_lastProgress == current) {
        m_lastProgress = current;
        return;
    }
    int value = 0;
    // Group 31 of 62 gives 0.5 * 250 = 125.
    if (total > 0)
        value = int(std::clamp(double(current) / double(total), 0.0, 1.0) * kLabelBarMaximum);
    const int64_t now = m_clock();
    if (!m_progressInitialized) {
        double rev = 4500, enc = 45;
        m_page.GetSpindleModeParam(unsigned(m_page.GetRotEncSelect()), rev, enc);
        const double revolutionsPerMinute = std::trunc(rev);
        m_progressCalc = LFProgressCalculator();
        m_progressCalc.current = current;
        m_progressCalc.total = total;
        m_progressCalc.startTime = now;
        // Each track is counted as one revolution: 9000 tracks at 4500 revolutions per minute make
        // 120 seconds. A speed of zero gives a duration of 0 instead of a division by zero.
        m_progressCalc.expectedDuration =
            revolutionsPerMinute > 0 ? float(m_label.numTracks()) / float(revolutionsPerMinute) * 60.0f : 0.0;
        m_progressCalc.lastMinutes = 100;
        m_progressInitialized = true;
    }
    m_progressCalc.current = current;
    const QString fuzzy = m_progressCalc.getFuzzyEstimate(now);
    post([this, value, fuzzy] {
        fb()->setBar(kLabelBarMaximum, value, false);
        emit progressChanged(value, kLabelBarMaximum);
        if (!fuzzy.isEmpty()) {
            const QString status = vosk("Printing - ") + fuzzy;
            fb()->setStatus(status);
            emit statusChanged(status);
        }
    });
}

void CCDLabelFlashWriter::finishPrinting(bool printed)
{
    // Must precede the clearing of the ring, which the workers use until they end.
    waitForPrint();
    // The drives are let go here, on the main thread, which alone looks for drives.
    m_driver.Clear();
    m_ring.clear();
    m_ring.shrink_to_fit();
    // A quit waiting for this print goes ahead only once the print counts as ended: the quit
    // closes the window, which must not see a burn to abort any more.
    const bool quitWaits = m_appShouldTer.exchange(false);
    m_isProgressLaunching.store(false);
    m_abort.store(false);
    m_lastProgress = -1;
    m_progressInitialized = false;
    // The running state is already cleared, so a receiver of this signal sees the print as over.
    emit copyFinished(m_currentCopy, printed);
    if (printed) {
        // The label is burned: said so, and the window waits for "OK".
        const QString done = vosk("Label printed successfully.");
        fb()->setStatus(done);
        emit statusChanged(done);
        fb()->setBar(kLabelBarMaximum, kLabelBarMaximum, false);
        emit progressChanged(kLabelBarMaximum, kLabelBarMaximum);
        fb()->setButton(vosk("OK"), true);
    } else {
        fb()->setBar(0, 0, false);
        fb()->setStatus(QString());
        fb()->closeWindow();
    }
    if (quitWaits)
        emit quitMayProceed();
}

// Serves the window's one button in both its meanings. The burn goes on while the question is
// open; only "Yes" sets m_abort, which the transfer notices between its steps.
void CCDLabelFlashWriter::abortPrinting()
{
    if (!m_isProgressLaunching.load()) {
        fb()->closeWindow(); // "OK" after a finished label
        return;
    }
    if (m_abort.load())
        return; // stopping already: nothing to ask
    const int answer = askHere({vosk("Printing Alert"), vosk("Abort Printing?"), vosk("Yes"), vosk("No"), false});
    if (answer == CCDDiscPrintFeedback::Default)
        m_abort.store(true);
}

