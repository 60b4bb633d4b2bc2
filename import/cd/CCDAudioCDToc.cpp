/*
 * Reads the table of contents of the CD in a drive and works out the track offsets, lengths and
 * disc id by which the online database finds it. getTOCData goes through the drives, has
 * CCDReadDriveToc fetch the raw addresses by ioctl and CCDTocData turn them into the dictionary,
 * and stops at the first audio disc. Raw addresses count from logical block 0; CCDTocData adds the
 * lead-in before cddb_discid sees them. An installed reader, guarded by a mutex, takes the place
 * of the drives.
 */
#include "import/cd/CCDAudioCDToc.h"

#include "discprint/ScsiTransport.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <mutex>

namespace {

constexpr qint32 kFramesPerSecond = 75;
constexpr qint32 kLeadIn = 150;          // frames before logical block 0
constexpr qint32 kDataSessionGap = 11400; // lead-out and lead-in between an enhanced CD's sessions
constexpr int kMaxTracks = 99;

std::mutex g_readerMutex;
CCDTocReader g_reader;

// Leftover frames are dropped, not rounded: 15074 frames are 200 seconds and 74 frames and give
// "3:20".
QString lengthText(qint32 frames)
{
    const track length = getFramesString(frames);
    return QString::asprintf("%i:%02i", length.minutes, length.seconds);
}

} // namespace

// `start` stays 0 here and is filled in by CCDTocData. 30150 frames, 402 seconds, give 6 minutes,
// 42 seconds and 0 frames.
track getFramesString(qint32 frames)
{
    track result;
    if (frames <= 0)
        return result;
    result.minutes = frames / (kFramesPerSecond * 60);
    result.seconds = (frames / kFramesPerSecond) % 60;
    result.frames = frames % kFramesPerSecond;
    return result;
}

int cddb_sum(int n)
{
    int sum = 0;
    while (n > 0) {
        sum += n % 10;
        n /= 10;
    }
    return sum;
}

// `entries` must hold tcount + 1 elements, as the lead-out is read at entries[tcount]. Two tracks
// at 150 and 15150 with the lead-out at 30150 start at seconds 2 and 202, digit sums 2 + 4 = 6,
// and run for 402 - 2 = 400 seconds, 0x190: the id is 06019002.
quint32 cddb_discid(int tcount, const track *entries)
{
    if (tcount <= 0 || !entries)
        return 0;
    quint32 n = 0;
    for (int i = 0; i < tcount; ++i)
        n += quint32(cddb_sum(entries[i].start / kFramesPerSecond));
    // Whole seconds of each address, as the servers count them.
    const qint32 t = entries[tcount].start / kFramesPerSecond - entries[0].start / kFramesPerSecond;
    return ((n % 0xff) << 24) | (quint32(t) << 8) | quint32(tcount);
}

QVariantMap CCDTocData(const CCDRawToc &toc)
{
    if (toc.tracks.isEmpty() || toc.tracks.size() > kMaxTracks)
        return {};
    int lastAudio = -1;
    for (int i = 0; i < toc.tracks.size(); ++i) {
        if (toc.tracks.at(i).address < 0 || (i > 0 && toc.tracks.at(i).address <= toc.tracks.at(i - 1).address))
            return {};
        if (!toc.tracks.at(i).data)
            lastAudio = i;
    }
    if (lastAudio < 0)
        return {};
    // A data track after the last audio track starts a session of its own: the audio ends
    // before its lead-in.
    const qint32 leadout = lastAudio + 1 < toc.tracks.size() ? toc.tracks.at(lastAudio + 1).address - kDataSessionGap
                                                            : toc.leadout;
    // Also turns away a data track 11,400 frames or less after the last audio track, which would
    // end the audio at or before its own start.
    if (leadout <= toc.tracks.at(lastAudio).address)
        return {};

    std::vector<track> entries;
    QVariantList tracks;
    for (int i = 0; i <= lastAudio; ++i) {
        // Audio at blocks 0 and 15000 and data at 41400 put the lead-out at 30000: both tracks
        // last "3:20", and "CD Length" is 30150 / 75 = 402.
        const qint32 start = toc.tracks.at(i).address + kLeadIn;
        const qint32 next = (i < lastAudio ? toc.tracks.at(i + 1).address : leadout) + kLeadIn;
        track entry = getFramesString(next - start);
        entry.start = start;
        entries.push_back(entry);
        QVariantMap row{{QStringLiteral("Track Offset"), QString::number(start)},
                        {QStringLiteral("Track Length"), lengthText(next - start)}};
        if (toc.tracks.at(i).data)
            row.insert(QStringLiteral("Data"), true);
        tracks << row;
    }
    track out = getFramesString(leadout + kLeadIn);
    out.start = leadout + kLeadIn;
    entries.push_back(out);
    const quint32 id = cddb_discid(lastAudio + 1, entries.data());
    return {{QStringLiteral("CD ID"), QString::asprintf("%08x", id)},
            {QStringLiteral("CD Tracks"), tracks},
            {QStringLiteral("CD Length"), QString::number((leadout + kLeadIn) / kFramesPerSecond)}};
}

std::optional<CCDRawToc> CCDReadDriveToc(const QString &device)
{
    const QByteArray path = QFile::encodeName(device);
    // O_NONBLOCK lets the open succeed without a disc, so that the status call below can tell.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    // A drive that cannot report its status (an error or CDS_NO_INFO) is not given up; reading the
    // header then decides.
    if (status >= 0 && status != CDS_DISC_OK && status != CDS_NO_INFO)
        return std::nullopt;
    cdrom_tochdr header{};
    if (::ioctl(fd, CDROMREADTOCHDR, &header) != 0 || header.cdth_trk0 < 1 || header.cdth_trk1 < header.cdth_trk0
        || header.cdth_trk1 > kMaxTracks)
        return std::nullopt;
    CCDRawToc toc;
    for (int number = header.cdth_trk0; number <= header.cdth_trk1; ++number) {
        cdrom_tocentry entry{};
        entry.cdte_track = quint8(number);
        entry.cdte_format = CDROM_LBA;
        if (::ioctl(fd, CDROMREADTOCENTRY, &entry) != 0)
            return std::nullopt;
        toc.tracks << CCDTocEntry{number, entry.cdte_addr.lba, (entry.cdte_ctrl & CDROM_DATA_TRACK) != 0};
    }
    cdrom_tocentry leadout{};
    leadout.cdte_track = CDROM_LEADOUT;
    leadout.cdte_format = CDROM_LBA;
    if (::ioctl(fd, CDROMREADTOCENTRY, &leadout) != 0)
        return std::nullopt;
    toc.leadout = leadout.cdte_addr.lba;
    return toc;
}

void CCDSetTocReader(CCDTocReader reader)
{
    std::lock_guard<std::mutex> lock(g_readerMutex);
    g_reader = std::move(reader);
}

// The reader runs with the mutex held, so it must not call getTOCData or CCDSetTocReader itself.
// Without one, NoDrive becomes NoDisc at the first drive and NoAudio once a table read gives no
// dictionary; a later empty drive does not undo that.
CCDDiscLookup getTOCData()
{
    {
        std::lock_guard<std::mutex> lock(g_readerMutex);
        if (g_reader)
            return g_reader();
    }
    CCDDiscLookup lookup;
    for (const QString &device : opticalDriveNames()) {
        if (lookup.state == CCDDiscLookup::NoDrive) {
            lookup.state = CCDDiscLookup::NoDisc;
            lookup.device = device;
        }
        const std::optional<CCDRawToc> raw = CCDReadDriveToc(device);
        if (!raw)
            continue;
        const QVariantMap toc = CCDTocData(*raw);
        if (toc.isEmpty()) {
            lookup.state = CCDDiscLookup::NoAudio;
            lookup.device = device;
            continue;
        }
        return {CCDDiscLookup::Audio, device, toc};
    }
    return lookup;
}
