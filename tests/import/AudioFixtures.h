#pragma once
// Small audio files made byte by byte: MPEG frames of silence behind ID3v2.2/2.3/2.4 tags
// (unsynchronised when asked), ID3v1 tags, an MP4 file with its metadata atoms and a FLAC file
// with comments and a picture. Enough for TagLib to take them as what they claim to be.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QtEndian>

#include <utility>

namespace audiofixture {

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}
inline QByteArray be24(quint32 v)
{
    return be32(v).mid(1);
}
inline QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}
inline QByteArray syncsafe(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 3; i >= 0; --i) {
        b[i] = char(v & 0x7f);
        v >>= 7;
    }
    return b;
}

// A picture of w by h pixels in `format` ("JPG", "PNG").
inline QByteArray picture(int w = 4, int h = 3, const char *format = "JPG", QColor colour = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// `count` MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) of silence: about 26 ms each.
inline QByteArray mpegFrames(int count = 40)
{
    QByteArray frame(417, 0);
    frame[0] = char(0xff);
    frame[1] = char(0xfb);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    QByteArray all;
    for (int i = 0; i < count; ++i)
        all += frame;
    return all;
}

// A text frame's body: encoding byte and text.
inline QByteArray latin1Text(const QByteArray &text)
{
    return QByteArray(1, 0) + text;
}
inline QByteArray utf16Text(const QString &text, bool bigEndian)
{
    QByteArray b(1, 1);
    if (bigEndian) {
        b += "\xfe\xff";
        for (QChar c : text)
            b += char(c.unicode() >> 8), b += char(c.unicode() & 0xff);
    } else {
        b += "\xff\xfe";
        for (QChar c : text)
            b += char(c.unicode() & 0xff), b += char(c.unicode() >> 8);
    }
    return b;
}
inline QByteArray apicBody(const QByteArray &data, bool utf16Description = false)
{
    QByteArray body(1, utf16Description ? 1 : 0);
    body += "image/jpeg";
    body += '\0';
    body += char(3); // front cover
    body += utf16Description ? QByteArray("\xff\xfe\0\0", 4) : QByteArray(1, 0);
    return body + data;
}
inline QByteArray commBody(const QByteArray &text)
{
    return QByteArray(1, 0) + "eng" + QByteArray(1, 0) + text;
}
inline QByteArray usltBody(const QByteArray &text)
{
    return QByteArray(1, 3) + "eng" + QByteArray(1, 0) + text;
}

// Inserts a zero after every 0xFF (the unsynchronisation scheme).
inline QByteArray unsynchronise(const QByteArray &data)
{
    QByteArray out;
    for (int i = 0; i < data.size(); ++i) {
        out += data.at(i);
        if (uchar(data.at(i)) == 0xff && (i + 1 == data.size() || (uchar(data.at(i + 1)) & 0xe0) == 0xe0 || data.at(i + 1) == 0))
            out += '\0';
    }
    return out;
}

using Frames = QList<std::pair<QByteArray, QByteArray>>;

// An ID3v2 tag of `version` (2, 3 or 4) with `extendedHeader` (its bytes as stored, flag 0x40
// set when there are any), `padding` zero bytes after the frames and, for 2.4, a footer when
// asked. With `unsync` the whole tag after its header (2.2, 2.3) or every frame (2.4) is
// unsynchronised.
inline QByteArray id3v2Tag(int version, const Frames &frames, bool unsync, const QByteArray &extendedHeader,
                           int padding, bool footer = false)
{
    QByteArray body;
    for (const auto &[id, data0] : frames) {
        QByteArray data = data0;
        QByteArray flags(2, 0);
        if (version == 4 && unsync) {
            data = unsynchronise(data);
            flags[1] = char(0x02);
        }
        if (version == 2)
            body += id.left(3) + be24(quint32(data.size())) + data;
        else
            body += id.left(4) + (version == 4 ? syncsafe(quint32(data.size())) : be32(quint32(data.size()))) + flags + data;
    }
    body = extendedHeader + body;
    if (version <= 3 && unsync)
        body = unsynchronise(body);
    body += QByteArray(padding, 0);
    char flags = 0;
    if (unsync)
        flags |= char(0x80);
    if (!extendedHeader.isEmpty())
        flags |= 0x40;
    if (footer)
        flags |= 0x10;
    const QByteArray rest = char(version) + QByteArray(1, 0) + flags + syncsafe(quint32(body.size()));
    return "ID3" + rest + body + (footer ? "3DI" + rest : QByteArray());
}

// The smallest extended header of `version` (3 or 4): no CRC, no restrictions.
inline QByteArray plainExtendedHeader(int version)
{
    return version == 4 ? syncsafe(6) + QByteArray("\x01\x00", 2) : be32(6) + QByteArray(6, 0);
}

// An ID3v2 tag of `version` (2, 3 or 4) with 16 bytes of padding. With `unsync` the whole tag
// (2.2, 2.3) or every frame (2.4) is unsynchronised; `extended` adds an extended header.
inline QByteArray id3v2(int version, const Frames &frames, bool unsync = false, bool extended = false)
{
    return id3v2Tag(version, frames, unsync, extended ? plainExtendedHeader(version) : QByteArray(), 16);
}

inline QByteArray id3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &year, int track, int genre)
{
    QByteArray tag("TAG");
    auto field = [&](const QByteArray &v, int n) { tag += v.left(n) + QByteArray(n - std::min<int>(n, int(v.size())), 0); };
    field(title, 30);
    field(artist, 30);
    field("Album One", 30);
    field(year, 4);
    field("a comment", 28);
    tag += char(0);
    tag += char(track);
    tag += char(genre);
    return tag;
}

inline QByteArray atom(const QByteArray &type, const QByteArray &body)
{
    return be32(quint32(body.size() + 8)) + type + body;
}
inline QByteArray dataAtom(quint32 kind, const QByteArray &payload)
{
    return atom("data", be32(kind) + be32(0) + payload);
}

// An MP4 (M4A) file: ftyp, moov with mvhd and the metadata list, and an empty mdat.
inline QByteArray mp4(const QList<std::pair<QByteArray, QByteArray>> &items)
{
    QByteArray ilst;
    for (const auto &[type, payload] : items) {
        const bool picture = type == "covr";
        const bool pair = type == "trkn" || type == "disk";
        ilst += atom(type, dataAtom(picture ? 13 : pair ? 0 : 1, payload));
    }
    const QByteArray meta = atom("meta", QByteArray(4, 0) + atom("hdlr", QByteArray(8, 0) + "mdirappl" + QByteArray(9, 0)) + atom("ilst", ilst));
    QByteArray mvhd = QByteArray(4, 0) + be32(0) + be32(0) + be32(1000) + be32(225000) + QByteArray(80, 0);
    const QByteArray moov = atom("moov", atom("mvhd", mvhd) + atom("udta", meta));
    return atom("ftyp", QByteArray("M4A ") + be32(0) + "M4A mp42isom") + moov + atom("mdat", QByteArray(8, 0));
}

// A FLAC file: stream info (44.1 kHz, 2 channels, 16 bits, `seconds` long), Vorbis comments and
// optionally a picture block; no audio frames.
inline QByteArray flac(const QList<QByteArray> &comments, const QByteArray &pictureData, int seconds = 180)
{
    QByteArray info;
    info += QByteArray("\x10\x00\x10\x00", 4);    // block sizes
    info += QByteArray(6, 0);                     // frame sizes
    const quint64 samples = 44100ull * quint64(seconds);
    // 20 bits rate, 3 bits channels-1, 5 bits bps-1, 36 bits samples
    quint64 packed = (quint64(44100) << 44) | (quint64(1) << 41) | (quint64(15) << 36) | samples;
    for (int i = 7; i >= 0; --i)
        info += char((packed >> (i * 8)) & 0xff);
    info += QByteArray(16, 0); // MD5
    QByteArray vorbis = le32(6) + "Lumora" + le32(quint32(comments.size()));
    for (const QByteArray &c : comments)
        vorbis += le32(quint32(c.size())) + c;
    auto block = [](int type, bool last, const QByteArray &body) {
        return QByteArray(1, char(type | (last ? 0x80 : 0))) + be24(quint32(body.size())) + body;
    };
    QByteArray file = "fLaC" + block(0, false, info) + block(4, pictureData.isEmpty(), vorbis);
    if (!pictureData.isEmpty()) {
        const QByteArray pic = be32(3) + be32(10) + "image/jpeg" + be32(0) + be32(4) + be32(3) + be32(24) + be32(0)
                               + be32(quint32(pictureData.size())) + pictureData;
        file += block(6, true, pic);
    }
    return file;
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace audiofixture
