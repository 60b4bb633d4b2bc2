#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The audio CD's table of contents (TOC) and the disc id by which the online CD database knows
// the disc.
//
// The TOC dictionary (`CCDTocData`) holds "CD ID" (eight lower-case hex digits), "CD Tracks"
// (per track "Track Offset", its start in frames as the database counts them, that is with the
// two-second lead-in, "Track Length" as "m:ss", and "Data" for a data track that the disc id
// counts) and "CD Length" (the lead-out in whole seconds).
//
// The id is the one the database servers compute: the tracks from the first to the last audio
// track, a data track among them included (a mixed-mode disc whose first track holds data);
// a data session after the audio ends the disc 11,400 frames before its start (an enhanced CD).

// One entry of the computation: a start in frames and a length (for the lead-out entry, its
// address) as minutes, seconds and frames.
struct track
{
    qint32 start = 0;
    qint32 minutes = 0;
    qint32 seconds = 0;
    qint32 frames = 0;
};

// A frame count as minutes, seconds and frames (75 frames a second); 0 or less gives zeros.
track getFramesString(qint32 frames);
// The sum of the decimal digits of `n` (0 for 0 or less).
int cddb_sum(int n);
// The disc id of `tcount` track entries followed by the lead-out entry (starts in frames,
// lead-in included).
quint32 cddb_discid(int tcount, const track *entries);

// A drive's table of contents as the drive reports it: addresses in logical blocks (frame 0 is
// the end of the lead-in).
struct CCDTocEntry
{
    int number = 0;
    qint32 address = 0;
    bool data = false;
};

struct CCDRawToc
{
    QList<CCDTocEntry> tracks; // in disc order
    qint32 leadout = 0;
};

// The TOC dictionary of a drive's table of contents; empty when it holds no audio track or is
// not a table (a lead-out before a track, addresses going back, more than 99 tracks).
QVariantMap CCDTocData(const CCDRawToc &toc);

// What the drive holds.
struct CCDDiscLookup
{
    enum State { NoDrive, NoDisc, NoAudio, Audio };
    State state = NoDrive;
    QString device;
    QVariantMap toc; // for Audio
};

// Reads a drive's table of contents (opened read-only and non-blocking); none when the drive
// holds no readable disc.
std::optional<CCDRawToc> CCDReadDriveToc(const QString &device);

// The TOC of the first drive that holds an audio disc, or why there is none. Reads the drives
// unless a reader was installed (tests install tables).
CCDDiscLookup getTOCData();
using CCDTocReader = std::function<CCDDiscLookup()>;
void CCDSetTocReader(CCDTocReader reader);
