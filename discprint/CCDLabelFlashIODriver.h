#pragma once

#include "discprint/CCDLabelFlashDriveAccess.h"
#include "discprint/CLlsp.h"
#include "discprint/ScsiTransport.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Sense key, ASC and ASCQ of a failed WRITE(12). A write that never reached the drive (no
// drive selected, or the transport failed without sense data) leaves all three 0xFF.
struct RETCD
{
    uint8_t senseKey = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
};

// Finds the optical drives that can burn Labelflash labels, holds them with exclusive access
// and issues every command the label printer needs to the selected one. A command without a
// selected drive, or one the drive does not complete with status GOOD, answers its failure value
// and changes nothing.
class CCDLabelFlashIODriver : public CCDLabelFlashDriveAccess
{
public:
    static constexpr int kSectorBytes = 2448;
    static constexpr int kBufferBytes = 327680;

    explicit CCDLabelFlashIODriver(std::unique_ptr<ScsiDeviceSource> source);
    ~CCDLabelFlashIODriver() override;

    CCDLabelFlashIODriver(const CCDLabelFlashIODriver &) = delete;
    CCDLabelFlashIODriver &operator=(const CCDLabelFlashIODriver &) = delete;

    // One entry {"User Name": INQUIRY text, "System Name": ""} per drive that answers INQUIRY
    // and the 200-byte mode page 0x2D; empty when none does. While drives are held the list is
    // answered again without a new scan. The last drive probed is the target.
    QVariantList InitializeScsi();
    // Makes drive n the target when there is one.
    void SelectDrive(int n);
    int selectedIndex() const { return m_selected; }
    int driveCount() const { return int(m_drives.size()); }
    // Releases every drive; nothing is selected.
    void Clear() override;
    // The system name (/dev/sr0 ...) of found drive n; empty for none.
    QString deviceName(int n) const;
    // Unmounts the volumes of the selected drive's disc through UDisks2, and only those; no,
    // with the reason, when nothing is selected or a volume refuses (it is not asked again).
    bool UnmountDisk(QString *error = nullptr);
    // Unmounts the volumes of every optical drive of the system (the drives discovery looks at),
    // before discovery: a drive whose disc is mounted cannot be held. No, with the reason of the
    // first refusal. Discovery then leaves the drives whose disc stayed mounted alone (it does
    // not open them) until a later call unmounts them.
    bool UnmountOpticalVolumes(QString *error = nullptr);
    // The bus UDisks2 is asked on (the system bus unless set; tests give a private one).
    void setUnmountBus(const QDBusConnection &bus) { m_unmountBus = bus; }
    // The mount table looked at when UDisks2 cannot be asked (tests give their own).
    void setMountTable(const QString &path) { m_mountTable = path; }

    QString GetInquiry();
    bool ModeSense(int page, int length);
    bool ModeSelect(int length);
    bool GetLLSModePage(uint8_t *buf) override;
    bool SetLLSModePage(const uint8_t *buf) override;
    // 2 + the data length the drive reports for READ TOC/PMA/ATIP; 0 on failure.
    int ReadTocLength(int format, int track, int length);
    // Format 0: the outer radius of the recorded area with its margin, in millimetres to 0.1;
    // format 2: 1 when the full TOC starts with 0x70, else -1. -1 on failure or a short reply.
    double ReadToc(int format, int track, int length, int profile);
    // The current profile, or -1.
    int GetConfiguration();
    void SynchronizeCache();
    bool TestUnitReady();
    // WRITE(12) of `blocks` 2448-byte sectors from the send buffer to `lba` (24 bits). A drive
    // busy with a long write (04h/08h) is asked again, a bounded number of times (600 times
    // 50 ms apart unless set), while `stop` does not answer yes; the result then holds the busy
    // answer.
    bool WriteData(unsigned lba, int bytes, int blocks, RETCD &result, const std::function<bool()> &stop = {});
    void MediumRemoval();
    void OpenTray() override;
    void Stop();

    // Data of MODE SELECT and WRITE; data read by MODE SENSE.
    uint8_t *sendBuffer() { return m_send.get(); }
    const uint8_t *receiveBuffer() const { return m_receive.get(); }

    // How often and how far apart a write is repeated while the drive reports 04h/08h.
    void setLongWriteRetry(int attempts, int pauseMs);

    // The built-in default page, which no operation reads.
    const CLlsp::Block &defaultPage() const { return m_defaultPage; }

    // "Key: $..  " (with codes), the command name, the sense-key name and the description of
    // the ASC/ASCQ pair.
    static QString SenseString(uint8_t opcode, const uint8_t *sense, int senseLength, bool withCodes);
    // SenseString written with a line break to standard error.
    static void PrintSenseString(uint8_t opcode, const uint8_t *sense, int senseLength, bool withCodes);

private:
    ScsiTransport::Outcome run(const std::vector<uint8_t> &cdb, ScsiTransport::Direction direction,
                               uint8_t *data, size_t length, unsigned timeoutMs);

    std::unique_ptr<ScsiDeviceSource> m_source;
    std::vector<std::unique_ptr<ScsiTransport>> m_drives;
    QStringList m_deviceNames;
    std::optional<QDBusConnection> m_unmountBus;
    QString m_mountTable;
    QStringList m_stillMounted; // devices whose disc the last unmount of all left mounted
    ScsiTransport *m_target = nullptr;
    QVariantList m_names;
    int m_selected = -1;
    CLlsp::Block m_defaultPage;
    struct FreeBytes
    {
        void operator()(uint8_t *bytes) const;
    };
    // Fresh zero pages mapped from the system (not the heap, which the program keeps large and
    // would have to clear them): touched, and paid for, only when a transfer first uses them.
    // Every launch makes the driver; few talk to a drive.
    static uint8_t *zeroPages();
    std::unique_ptr<uint8_t[], FreeBytes> m_send;
    std::unique_ptr<uint8_t[], FreeBytes> m_receive;
    int m_longWriteAttempts = 600;
    int m_longWritePauseMs = 50;
};
