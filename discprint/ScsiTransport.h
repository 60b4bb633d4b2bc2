#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// One SCSI/MMC device, held with exclusive access while the object lives. Commands run
// synchronously with sense data and a time-out.
class ScsiTransport
{
public:
    enum class Direction { None, In, Out };

    struct Outcome
    {
        bool executed = false;  // the command reached the device and came back
        uint8_t status = 0xFF;  // SCSI status; 0 is GOOD
        std::array<uint8_t, 32> sense{};
        int senseLength = 0;

        bool good() const { return executed && status == 0; }
        int senseKey() const { return senseLength > 2 ? sense[2] & 0x0F : 0; }
        int asc() const { return senseLength > 12 ? sense[12] : 0; }
        int ascq() const { return senseLength > 13 ? sense[13] : 0; }
    };

    virtual ~ScsiTransport() = default;

    // Runs the command descriptor block `cdb` moving `length` bytes of `data` in `direction`.
    virtual Outcome execute(const uint8_t *cdb, int cdbLength, Direction direction, uint8_t *data,
                            size_t length, unsigned timeoutMs) = 0;
};

// Where the optical drives come from: the system's drives, or a test's virtual ones.
class ScsiDeviceSource
{
public:
    virtual ~ScsiDeviceSource() = default;
    // The drives present now, by name (/dev/sr0 ...).
    virtual QStringList deviceNames() = 0;
    // Opens a drive with exclusive access; none when it is refused or cannot be opened.
    virtual std::unique_ptr<ScsiTransport> open(const QString &name) = 0;
};

// The optical drives of this computer by device name ("/dev/sr0", ...): the "sr" block devices
// under `sysRoot`, by name. The disc printers and the audio CD import list drives through it.
QStringList opticalDriveNames(const QString &sysRoot = QStringLiteral("/sys/class/block"));

// The optical drives of /sys/class/block/sr*, opened O_RDWR | O_NONBLOCK | O_EXCL and driven
// through the SG_IO ioctl.
class LinuxScsiDeviceSource : public ScsiDeviceSource
{
public:
    QStringList deviceNames() override;
    std::unique_ptr<ScsiTransport> open(const QString &name) override;
};
