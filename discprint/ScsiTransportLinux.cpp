// SG_IO under the SCSI transport: the Linux stand-in for the system's authoring-device tasks.
#include "discprint/ScsiTransport.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Owns the descriptor it is given: destroying the transport closes it and so ends the exclusive
// hold on the drive.
class SgIoTransport : public ScsiTransport
{
public:
    explicit SgIoTransport(int fd) : m_fd(fd) {}
    ~SgIoTransport() override { ::close(m_fd); }

    Outcome execute(const uint8_t *cdb, int cdbLength, Direction direction, uint8_t *data, size_t length,
                    unsigned timeoutMs) override
    {
        // Starts as not executed with status 0xFF, so each early return below reports a failure.
        Outcome out;
        sg_io_hdr_t io{};
        io.interface_id = 'S';
        io.cmdp = const_cast<unsigned char *>(cdb);
        io.cmd_len = static_cast<unsigned char>(cdbLength);
        io.dxfer_direction = direction == Direction::In    ? SG_DXFER_FROM_DEV
                             : direction == Direction::Out ? SG_DXFER_TO_DEV
                                                           : SG_DXFER_NONE;
        io.dxferp = length ? data : nullptr;
        io.dxfer_len = direction == Direction::None ? 0 : static_cast<unsigned>(length);
        // The driver writes sense bytes straight into the outcome, at most the 32 that the array
        // holds.
        io.sbp = out.sense.data();
        io.mx_sb_len = static_cast<unsigned char>(out.sense.size());
        io.timeout = timeoutMs;
        int rc;
        // A signal can interrupt the ioctl; the same request is then issued again. Other errors
        // leave the loop.
        do {
            rc = ::ioctl(m_fd, SG_IO, &io);
        } while (rc < 0 && errno == EINTR);
        if (rc < 0)
            return out;
        // Set before the checks below, so sense data can be read even from a command reported as
        // not executed.
        out.senseLength = io.sb_len_wr;
        // The mask leaves out bit 0x08, which only says that sense data is present.
        const bool driverError = (io.driver_status & 0x07) != 0; // busy, soft error, time-out ...
        if (io.host_status != 0 || (driverError && io.sb_len_wr == 0))
            return out; // the command did not reach the drive, or came back without a word
        out.executed = true;
        out.status = io.status;
        if (out.status == 0 && (io.info & SG_INFO_OK_MASK) != SG_INFO_OK)
            out.status = 0x02; // CHECK CONDITION reported by the driver alone
        return out;
    }

private:
    int m_fd;
};

} // namespace

QStringList opticalDriveNames(const QString &sysRoot)
{
    QStringList names;
    const QDir block(sysRoot);
    const QDir::Filters filters = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    // Sorted as text, so sr10 comes before sr2. A missing sysRoot gives an empty list.
    for (const QString &entry : block.entryList({QStringLiteral("sr*")}, filters, QDir::Name))
        names << QStringLiteral("/dev/") + entry;
    return names;
}

QStringList LinuxScsiDeviceSource::deviceNames()
{
    return opticalDriveNames();
}

std::unique_ptr<ScsiTransport> LinuxScsiDeviceSource::open(const QString &name)
{
    const QByteArray path = name.toLocal8Bit();
    // O_NONBLOCK lets the open succeed with no disc inserted; O_EXCL makes it fail while the
    // device is mounted or otherwise held exclusively. O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_EXCL | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<SgIoTransport>(fd);
}
