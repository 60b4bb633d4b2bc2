/*
 * Plays a drive that answers each command reading data with the same input bytes, and runs the
 * driver, the label page and the print geometry on those answers. ReplySource gives the driver a
 * ReplyTransport, which ignores the command it is sent. The page is read through the driver and
 * the printer is built from the page, so a failed stage ends the run. Both classes keep a bare
 * pointer into the input, which has to outlive the driver.
 */
#include "LabelFlashFuzzEntry.h"

#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CCDLabelFlashPrinting.h"
#include "discprint/CLlsp.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

class ReplyTransport : public ScsiTransport
{
public:
    ReplyTransport(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    Outcome execute(const uint8_t *, int, Direction direction, uint8_t *data, size_t length, unsigned) override
    {
        if (direction == Direction::In && length > 0) {
            // Zeroing first defines the tail of a short reply: with 20 input bytes and a length of
            // 36, bytes 20 to 35 stay zero.
            std::memset(data, 0, length);
            std::memcpy(data, m_data, std::min(length, m_size));
        }
        Outcome o;
        // Each command counts as carried out with good status, so the driver goes on to the data.
        o.executed = true;
        o.status = 0;
        return o;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
};

class ReplySource : public ScsiDeviceSource
{
public:
    ReplySource(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    QStringList deviceNames() override { return {QStringLiteral("/dev/sr0")}; }
    std::unique_ptr<ScsiTransport> open(const QString &) override
    {
        return std::make_unique<ReplyTransport>(m_data, m_size);
    }

private:
    const uint8_t *m_data;
    size_t m_size;
};

} // namespace

int lumoraFuzzLabelFlashReplies(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int profile = data[0] & 1 ? 0x1B : 0x11;
    CCDLabelFlashIODriver driver(std::make_unique<ReplySource>(data + 1, size - 1));
    if (driver.InitializeScsi().isEmpty())
        return 0;
    // The length is derived from the fuzzed reply and handed to ReadToc unchanged, so ReadToc has
    // to cope with whatever comes back.
    const int length = driver.ReadTocLength(0, 0, 4);
    driver.ReadToc(0, 0, length, profile);
    driver.ReadToc(2, 0, length, profile);
    driver.GetConfiguration();

    CLlsp page;
    page.setDrive(&driver);
    if (!page.GetLLSPageInfomation())
        return 0;
    double rev = 0, enc = 0;
    for (unsigned n = 0; n < 9; ++n) {
        page.GetSpindleModeParam(n, rev, enc);
        page.GetModeRev(n);
    }
    page.GetRotEncSelect();
    page.GetReadPower();
    page.GetSledRes();
    page.GetTrackPicth();

    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(0xFF808080);
    CCDLabelFlashPrinting printer(page);
    printer.setImage(image);
    // The order matters: prepareSpiral runs only once onCalc has succeeded, and the turns only
    // after both.
    if (!printer.onCalc() || !printer.prepareSpiral())
        return 0;
    size_t sectors = 0;
    // Both turns share this count. The 4096th sector makes the sink return false, as does each
    // later one, so the last turn may be refused at its first sector.
    const auto sink = [&sectors](const uint8_t *) { return ++sectors < 4096; };
    printer.buildTurn(0, sink);
    printer.buildTurn(printer.trackCluster() - 1, sink);
    return 0;
}
