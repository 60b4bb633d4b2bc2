#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

// What FFmpeg's libraries tell of one video file: its duration, its tags, its picture size and
// a poster (the file's own cover picture, else the frame at 1 % of the duration), made on the
// calling thread (a worker's). Only plain files of the common video containers are read (no
// other protocol, no playlist that names other files), with a limit on the data probed, on
// the packets read and on the time taken, so a damaged or hostile file ends with an error.
struct CCDVideoInfo
{
    bool ok = false;
    QString error;
    double durationSeconds = 0; // 0 when unknown
    QSize size;                 // of the video picture; empty without a video stream
    QVariantMap tags;           // "title", "artist", "album", "comment", "genre", "date", "track"
    QImage poster;              // null without a video stream or when no frame decodes
};

namespace CCDVideoProbe {

constexpr int kProbeSize = 4 << 20;   // bytes read to find the streams
constexpr int kMaxPackets = 2000;     // packets read while looking for the poster frame
constexpr int kTimeLimitMs = 20000;   // for one file
inline const QSize kPosterSize(320, 240);

// Reads `path`; with `wantPoster` also its poster, scaled to fit `posterSize`.
CCDVideoInfo probe(const QString &path, bool wantPoster = true, const QSize &posterSize = kPosterSize);

} // namespace CCDVideoProbe
