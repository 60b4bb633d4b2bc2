/*
 * Finds optical drives that answer both INQUIRY and the 200-byte mode page, keeps them open and
 * turns each operation into a SCSI command for the one selected. InitializeScsi opens and probes
 * the devices, and the commands then go through run to m_target, a bare pointer into m_drives.
 * MODE SELECT and WRITE(12) take their data from the shared send buffer, while MODE SENSE fills
 * the receive buffer. UnmountOpticalVolumes belongs before discovery, because the devices it could
 * not unmount are skipped there. Clear drops the drives and the cached list, so the next
 * InitializeScsi scans again.
 */
#include "discprint/CCDLabelFlashIODriver.h"

#include "discprint/CCDUDisksUnmounter.h"
#include "discprint/LFSenseTexts.h"
#include "foundation/FTBundle.h"

#include <QThread>
#include <QVariantMap>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {

using Direction = ScsiTransport::Direction;

// Milliseconds: commands that carry data get the long limit, those without data the short one.
constexpr unsigned kLongTimeout = 10000;
constexpr unsigned kShortTimeout = 5000;
constexpr int kModePage = 0x2D;
constexpr double kPi = 3.14159265358979323846;

QString latin1Field(const uint8_t *bytes, int length)
{
    // INQUIRY text fields have a fixed width and need not end in a zero byte, so the length bounds
    // the search.
    int n = 0;
    while (n < length && bytes[n] != 0)
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char *>(bytes), n);
}

uint32_t be32(const uint8_t *p)
{
    // Each byte is widened before the shift; a first byte of 0x80 or more would otherwise overflow
    // a signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace

CCDLabelFlashIODriver::CCDLabelFlashIODriver(std::unique_ptr<ScsiDeviceSource> source)
    : m_source(std::move(source))
    , m_defaultPage(CLlsp::defaultPage())
    , m_send(zeroPages())
    , m_receive(zeroPages())
{
    // The buffers are already members here, so if just one mapping succeeded, throwing still
    // unmaps it.
    if (!m_send || !m_receive)
        throw std::bad_alloc();
}

uint8_t *CCDLabelFlashIODriver::zeroPages()
{
    void *pages = mmap(nullptr, kBufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mmap answers MAP_FAILED, not null; it is turned into null so that the constructor's
    // test catches it.
    return pages == MAP_FAILED ? nullptr : static_cast<uint8_t *>(pages);
}

void CCDLabelFlashIODriver::FreeBytes::operator()(uint8_t *bytes) const
{
    // The size must equal the one zeroPages mapped, or part of the buffer would stay mapped.
    if (bytes)
        munmap(bytes, kBufferBytes);
}

CCDLabelFlashIODriver::~CCDLabelFlashIODriver()
{
    Clear();
}

void CCDLabelFlashIODriver::setLongWriteRetry(int attempts, int pauseMs)
{
    // At least one attempt, since WriteData's loop would otherwise never send the command.
    m_longWriteAttempts = attempts < 1 ? 1 : attempts;
    m_longWritePauseMs = pauseMs < 0 ? 0 : pauseMs;
}

QVariantList CCDLabelFlashIODriver::InitializeScsi()
{
    // Held drives are not probed again; call Clear first to force a new scan.
    if (!m_names.isEmpty())
        return m_names;
    if (!m_source)
        return {};
    const QStringList devices = m_source->deviceNames();
    if (devices.isEmpty())
        return {};
    Clear();
    for (const QString &device : devices) {
        // A disc the last unmount left mounted keeps its drive from being held: not tried.
        if (m_stillMounted.contains(device))
            continue;
        std::unique_ptr<ScsiTransport> drive = m_source->open(device);
        if (!drive)
            continue; // exclusive access refused
        // GetInquiry and ModeSense speak to m_target, so the candidate becomes the target for its
        // probe. A drive that fails gives the place back to the last accepted one and is closed
        // when `drive` goes out of scope.
        ScsiTransport *previous = m_target;
        m_target = drive.get();
        const QString text = GetInquiry();
        // The text is empty just when INQUIRY failed, because a good answer holds at least the
        // separating blank.
        if (!text.isEmpty() && ModeSense(kModePage, CLlsp::kLength)) {
            m_names.append(QVariantMap{{QStringLiteral("User Name"), text},
                                       {QStringLiteral("System Name"), QString()}});
            // Names, drives and device names grow together, so one index serves all three. With
            // sr0 and sr2 accepted and sr1 refused, index 1 is sr2.
            m_drives.push_back(std::move(drive));
            m_deviceNames << device;
        } else {
            m_target = previous;
        }
    }
    if (!m_drives.empty())
        m_selected = int(m_drives.size()) - 1;
    return m_names;
}

void CCDLabelFlashIODriver::SelectDrive(int n)
{
    if (n < 0 || n >= int(m_drives.size()))
        return;
    m_target = m_drives[size_t(n)].get();
    m_selected = n;
}

void CCDLabelFlashIODriver::Clear()
{
    // m_stillMounted is left alone: InitializeScsi calls this before its loop and still needs that
    // list to skip devices.
    m_selected = -1;
    m_target = nullptr;
    m_drives.clear();
    m_deviceNames.clear();
    m_names.clear();
}

QString CCDLabelFlashIODriver::deviceName(int n) const
{
    return n >= 0 && n < m_deviceNames.size() ? m_deviceNames.at(n) : QString();
}

bool CCDLabelFlashIODriver::UnmountOpticalVolumes(QString *error)
{
    if (!m_source)
        return true;
    CCDUDisksUnmounter unmounter(m_unmountBus ? *m_unmountBus : QDBusConnection::systemBus());
    if (!m_mountTable.isEmpty())
        unmounter.setMountTable(m_mountTable);
    bool all = true;
    // Built anew by each call, so a device that unmounts this time is open to discovery again.
    m_stillMounted.clear();
    for (const QString &device : m_source->deviceNames()) {
        QString why;
        if (unmounter.unmountDevice(device, &why))
            continue;
        // A refusal does not end the loop: the other devices are still unmounted, and `error`
        // keeps the first reason.
        m_stillMounted << device;
        if (all && error)
            *error = why;
        all = false;
    }
    return all;
}

bool CCDLabelFlashIODriver::UnmountDisk(QString *error)
{
    // Works only after InitializeScsi has found a drive, as the device name comes from the
    // selected index.
    const QString device = deviceName(m_selected);
    if (device.isEmpty()) {
        if (error)
            *error = FTLocalizedString("No Labelflash\u2122 device available", "vosk");
        return false;
    }
    CCDUDisksUnmounter unmounter(m_unmountBus ? *m_unmountBus : QDBusConnection::systemBus());
    if (!m_mountTable.isEmpty())
        unmounter.setMountTable(m_mountTable);
    return unmounter.unmountDevice(device, error);
}

ScsiTransport::Outcome CCDLabelFlashIODriver::run(const std::vector<uint8_t> &cdb, Direction direction, uint8_t *data,
                                                  size_t length, unsigned timeoutMs)
{
    if (!m_target)
        return {};
    return m_target->execute(cdb.data(), int(cdb.size()), direction, data, length, timeoutMs);
}

QString CCDLabelFlashIODriver::GetInquiry()
{
    // Standard INQUIRY data: vendor in bytes 8 to 15, product in 16 to 31. The vendor is cut at
    // its first blank, while the product keeps its padding.
    uint8_t reply[36] = {};
    if (!run({0x12, 0, 0, 0, 36, 0}, Direction::In, reply, sizeof reply, kLongTimeout).good())
        return {};
    QString vendor = latin1Field(reply + 8, 8);
    const int blank = vendor.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        vendor.truncate(blank);
    const QString product = latin1Field(reply + 16, 16);
    return vendor + QLatin1Char(' ') + product;
}

bool CCDLabelFlashIODriver::ModeSense(int page, int length)
{
    // The command has a 16-bit length field, so 65535 is the effective limit although the buffer
    // is larger.
    if (length < 0 || length > kBufferBytes || length > 0xFFFF)
        return false;
    // The two top bits of the page byte stay 0, which asks for the current values. The length goes
    // high byte first: 200 is sent as 0x00, 0xC8.
    return run({0x5A, 0, uint8_t(page & 0x3F), 0, 0, 0, 0, uint8_t(length >> 8), uint8_t(length), 0},
               Direction::In, m_receive.get(), size_t(length), kLongTimeout)
        .good();
}

bool CCDLabelFlashIODriver::ModeSelect(int length)
{
    if (length < 0 || length > kBufferBytes || length > 0xFFFF)
        return false;
    // 0x10 sets the page format bit; the save bit stays clear, so the drive is not asked to store
    // the page permanently.
    return run({0x55, 0x10, 0, 0, 0, 0, 0, uint8_t(length >> 8), uint8_t(length), 0}, Direction::Out,
               m_send.get(), size_t(length), kLongTimeout)
        .good();
}

bool CCDLabelFlashIODriver::GetLLSModePage(uint8_t *buf)
{
    if (!ModeSense(kModePage, CLlsp::kLength))
        return false;
    // Copied only after success, so a failed read leaves the caller's page as it was.
    std::memcpy(buf, m_receive.get(), CLlsp::kLength);
    return true;
}

bool CCDLabelFlashIODriver::SetLLSModePage(const uint8_t *buf)
{
    // Overwrites the first 200 bytes of the buffer WriteData sends, so sectors must be filled in
    // after this call.
    std::memcpy(m_send.get(), buf, CLlsp::kLength);
    return ModeSelect(CLlsp::kLength);
}

int CCDLabelFlashIODriver::ReadTocLength(int format, int track, int length)
{
    if (length < 4 || length > kBufferBytes || length > 0xFFFF)
        return 0;
    std::vector<uint8_t> reply(size_t(length), 0);
    if (!run({0x43, 0, uint8_t(format & 0x0F), 0, 0, 0, uint8_t(track), uint8_t(length >> 8), uint8_t(length), 0},
             Direction::In, reply.data(), reply.size(), kLongTimeout)
             .good())
        return 0;
    // The length field does not count its own two bytes: a reply starting 0x00, 0x12 gives 20.
    return 2 + ((reply[0] << 8) | reply[1]);
}

double CCDLabelFlashIODriver::ReadToc(int format, int track, int length, int profile)
{
    if (length < 4 || length > kBufferBytes || length > 0xFFFF)
        return -1;
    std::vector<uint8_t> reply(size_t(length), 0);
    if (!run({0x43, 0, uint8_t(format & 0x0F), 0, 0, 0, uint8_t(track), uint8_t(length >> 8), uint8_t(length), 0},
             Direction::In, reply.data(), reply.size(), kLongTimeout)
             .good())
        return -1;
    // What the drive says it sent, within what was asked for.
    const size_t held = std::min(size_t(length), size_t(2 + ((reply[0] << 8) | reply[1])));
    if (format == 0) {
        // Four header bytes, then eight per track descriptor; reply[3] is the last track number,
        // and the lead-out's address is the second half of its descriptor. With one track it
        // starts at byte 16, so 20 bytes must be held.
        const size_t at = 8 + 8 * size_t(reply[3]);
        if (at + 4 > held)
            return -1; // no lead-out descriptor in the reply
        double address = be32(reply.data() + at);
        if (profile == 0x1B)
            address += 5120;
        // Spiral area turned into a radius in millimetres; address 0 gives 24.
        const double r = 1000.0 * std::sqrt(address * 7.4e-7 * 0.0051584 / kPi + 0.000576);
        const double margin = (profile == 0x1B || r >= 57.5) ? r + 0.5 : r + 1.0;
        // Adding 0.09 before cutting to tenths rounds up nearly all fractions. For address 0
        // outside profile 0x1B: 24 + 1 = 25, cut to 25.0, and the last millimetre makes 26.0.
        return std::trunc((margin + 0.09) * 10.0) / 10.0 + 1.0;
    }
    if (format == 2)
        return (held > 8 && reply[8] == 0x70) ? 1 : -1;
    return -1;
}

int CCDLabelFlashIODriver::GetConfiguration()
{
    uint8_t reply[8] = {};
    // Eight bytes are the feature header alone, whose last two hold the current profile.
    if (!run({0x46, 0, 0, 0, 0, 0, 0, 0, 8, 0}, Direction::In, reply, sizeof reply, kLongTimeout).good())
        return -1;
    return (reply[6] << 8) | reply[7];
}

void CCDLabelFlashIODriver::SynchronizeCache()
{
    run({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Direction::None, nullptr, 0, kShortTimeout);
}

bool CCDLabelFlashIODriver::TestUnitReady()
{
    return run({0, 0, 0, 0, 0, 0}, Direction::None, nullptr, 0, kShortTimeout).good();
}

bool CCDLabelFlashIODriver::WriteData(unsigned lba, int bytes, int blocks, RETCD &result,
                                      const std::function<bool()> &stop)
{
    // Stays 0xFF in all three fields unless the drive answers with success or enough sense data.
    result = RETCD{0xFF, 0xFF, 0xFF};
    // `bytes` and `blocks` are not compared, so the caller keeps them in step at 2448 bytes a
    // sector; 133 sectors fit the buffer.
    if (bytes < 0 || bytes > kBufferBytes || blocks < 0 || blocks > 0xFFFF || lba > 0xFFFFFF)
        return false;
    const std::vector<uint8_t> cdb{0xAA, 0, 0, uint8_t(lba >> 16), uint8_t(lba >> 8), uint8_t(lba), 0, 0,
                                   uint8_t(blocks >> 8), uint8_t(blocks), 0, 0};
    // The send buffer is untouched between attempts, so each repeats the same sectors. The
    // defaults allow 600 pauses of 50 ms, about 30 seconds.
    for (int attempt = 0; attempt < m_longWriteAttempts; ++attempt) {
        const ScsiTransport::Outcome out = run(cdb, Direction::Out, m_send.get(), size_t(bytes), kLongTimeout);
        if (out.good()) {
            result = RETCD{};
            return true;
        }
        // ASCQ is byte 13, so shorter sense data cannot show the busy state and ends the write at
        // once.
        if (out.senseLength > 13) {
            result = RETCD{uint8_t(out.senseKey()), uint8_t(out.asc()), uint8_t(out.ascq())};
            if (out.asc() == 0x04 && out.ascq() == 0x08) { // long write in progress
                if (stop && stop())
                    return false;
                if (m_longWritePauseMs > 0)
                    QThread::msleep(unsigned(m_longWritePauseMs));
                continue;
            }
        }
        return false;
    }
    return false;
}

void CCDLabelFlashIODriver::MediumRemoval()
{
    const ScsiTransport::Outcome out = run({0x1E, 0, 0, 0, 0, 0}, Direction::None, nullptr, 0, kShortTimeout);
    if (out.executed && out.status == 0x02)
        PrintSenseString(0x1B, out.sense.data(), out.senseLength, false);
}

void CCDLabelFlashIODriver::OpenTray()
{
    // Removal is allowed first, as a drive with its medium locked refuses to eject.
    MediumRemoval();
    run({0x1B, 0, 0, 0, 0x02, 0}, Direction::None, nullptr, 0, kShortTimeout);
}

void CCDLabelFlashIODriver::Stop()
{
    MediumRemoval();
    run({0x1B, 0, 0, 0, 0, 0}, Direction::None, nullptr, 0, kShortTimeout);
}

QString CCDLabelFlashIODriver::SenseString(uint8_t opcode, const uint8_t *sense, int senseLength, bool withCodes)
{
    // Fixed-format sense positions; a field beyond the received length counts as 0.
    const int key = senseLength > 2 ? sense[2] & 0x0F : 0;
    const int asc = senseLength > 12 ? sense[12] : 0;
    const int ascq = senseLength > 13 ? sense[13] : 0;
    QString line;
    if (withCodes)
        line += QString::asprintf("Key: $%02x, ASC: $%02x, ASCQ: $%02x  ", key, asc, ascq);
    line += LFCommandName(opcode);
    line += LFSenseKeyName(key);
    const QString description = LFAdditionalSenseText(asc, ascq);
    if (!description.isEmpty())
        line += QStringLiteral(", ") + description;
    return line;
}

void CCDLabelFlashIODriver::PrintSenseString(uint8_t opcode, const uint8_t *sense, int senseLength, bool withCodes)
{
    // The named byte array keeps the text alive while fprintf reads it.
    const QByteArray line = SenseString(opcode, sense, senseLength, withCodes).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
}
