#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Clip-art files with a grey mask (extension "hpi"): an 8-byte signature, then at 12, 16, 20 and
// 24 the offset and length of the picture and of the mask (32-bit unsigned, little-endian), each
// part a complete image file. The reader gives the picture the mask's grey levels as alpha.
//
// Offsets and lengths are checked in 64 bits against the file's size, so a header whose offset
// plus length wraps 32 bits never reaches outside the file. Parts are decoded only when their
// declared pixel size is within kMaxSide a side and kMaxPixels in all.
namespace CCClipArtFile {

inline constexpr qint64 kHeaderBytes = 28;
inline constexpr qint64 kMaxFileBytes = qint64(256) * 1024 * 1024;
inline constexpr int kMaxSide = 16384;
inline constexpr qint64 kMaxPixels = qint64(64) * 1024 * 1024;

// The picture with its mask applied (ARGB32 premultiplied, the mask's pixel size, the picture
// stretched to it); the picture alone when the mask is absent, empty, outside the file or
// unreadable; null when the signature, the header or the picture part is wrong.
QImage fromData(const QByteArray &data);
// The same for a file; null for a file that cannot be read or is larger than kMaxFileBytes.
QImage read(const QString &path);

// The bytes of a clip-art file holding `picture` and `mask` (each an encoded image file; the
// mask may be empty).
QByteArray make(const QByteArray &picture, const QByteArray &mask);

// Installs read() as the program's reader of clip-art files (foundation's loadHemeraImage).
void install();

} // namespace CCClipArtFile
