#include "import/music/CCDAudioTags.h"
#include "import/av/CCDAvAudioTags_p.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>
#include <QVariantList>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <memory>

namespace {

const QString kPath = QStringLiteral("Path");
const QString kImages = QStringLiteral("Images");

// TagLib's complaints about damaged files are not the user's business.
class QuietListener : public TagLib::DebugListener
{
public:
    void printMessage(const TagLib::String &) override {}
};

void silenceTagLib()
{
    static QuietListener listener;
    static const bool once = [] {
        TagLib::setDebugListener(&listener);
        return true;
    }();
    Q_UNUSED(once);
}

// Genre frames keep their text as stored: TagLib's own reading of "(17)" forms handles one
// reference per field only, so the frame is given an identifier of our own and read as text.
const TagLib::ByteVector kRawGenre("TGNR");
const TagLib::ByteVector kOtherTime("XDRC");

class RawGenreFactory : public TagLib::ID3v2::FrameFactory
{
public:
    static RawGenreFactory *instance()
    {
        static RawGenreFactory factory;
        return &factory;
    }

protected:
    // The frame header's class is TagLib's own; its type is taken from the base's signature.
    template <typename T>
    struct ArgumentOf;
    template <typename R, typename C, typename A>
    struct ArgumentOf<R (C::*)(A) const>
    {
        using type = A;
    };
    using HeaderPointer = ArgumentOf<decltype(&RawGenreFactory::updateFrame)>::type;

    bool updateFrame(HeaderPointer header) const override
    {
        // Version 2.3 knows no TDRC: TagLib gives TYER that name, so a TDRC of its own is
        // put aside.
        if (header->version() == 3 && header->frameID() == "TDRC")
            header->setFrameID(kOtherTime);
        if (!FrameFactory::updateFrame(header))
            return false;
        if (header->frameID() == "TCON")
            header->setFrameID(kRawGenre);
        return true;
    }
};

QString qstr(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString());
}

// Trimmed of zero characters, blanks, returns and tabs; a single character stays as it is.
QString tidy(const QString &text)
{
    if (text.size() == 1 && text.at(0) != QChar(0))
        return text;
    auto blank = [](QChar c) {
        return c == QChar(0) || c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
               || c == QLatin1Char('\t');
    };
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void putPair(QVariantMap &record, const QString &text, const QString &firstKey, const QString &secondKey)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    record.insert(firstKey, slash < 0 ? text : text.left(slash));
    record.insert(secondKey, slash < 0 ? QString("") : text.mid(slash + 1));
}

void appendPicture(QVariantMap &record, const TagLib::ByteVector &data)
{
    const QImage image = decodeTagPicture(QByteArray::fromRawData(data.data(), int(std::min<size_t>(data.size(), INT_MAX))));
    if (image.isNull())
        return;
    QVariantList images = record.value(kImages).toList();
    images << image;
    record.insert(kImages, images);
}

void readId3v2(const TagLib::ID3v2::Tag *tag, QVariantMap &record, bool pictures)
{
    const unsigned version = tag->header()->majorVersion();
    const TagLib::ID3v2::FrameList &frames = tag->frameList();
    for (const TagLib::ID3v2::Frame *frame : frames) {
        const TagLib::ByteVector id = frame->frameID();
        if (const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(frame)) {
            // Some taggers put a zero byte between the description's end and the picture.
            if (pictures) {
                const TagLib::ByteVector data = picture->picture();
                appendPicture(record, !data.isEmpty() && data[0] == 0 ? data.mid(1) : data);
            }
            continue;
        }
        if (const auto *comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame *>(frame)) {
            record.insert(QStringLiteral("Comment"), qstr(comment->text()));
            continue;
        }
        const auto *textFrame = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame *>(frame);
        if (!textFrame || dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame *>(frame))
            continue;
        if (id == kRawGenre) {
            QString genre;
            for (const TagLib::String &field : textFrame->fieldList()) {
                const QString part = qstr(field);
                bool number = false;
                part.toInt(&number);
                // Version 2.4 writes references as bare numbers.
                genre += number ? QStringLiteral("(%1)").arg(part) : part;
                if (!number)
                    genre += QLatin1Char('\x1f');
            }
            record.insert(QStringLiteral("Genre"), getGenresFromString(genre));
            continue;
        }
        const QString text = tidy(qstr(textFrame->toString()));
        if (id == "TIT2")
            record.insert(QStringLiteral("Name"), text);
        else if (id == "TPE1")
            record.insert(QStringLiteral("Artist"), text);
        else if (id == "TALB")
            record.insert(QStringLiteral("Album"), text);
        else if (id == "TCOM")
            record.insert(QStringLiteral("Composer"), text);
        else if (id == "TBPM")
            record.insert(QStringLiteral("BPM"), text);
        else if (id == "TPOS")
            putPair(record, text, QStringLiteral("DiscNumber"), QStringLiteral("TotalDiscs"));
        else if (id == "TRCK")
            putPair(record, text, QStringLiteral("TrackNumber"), QStringLiteral("TotalTracks"));
        else if (id == "TDRC") {
            // Version 2.4's recording time: its year, as a number. Earlier versions' year frames
            // (TYE, TYER) reach us under this name too, and keep their text.
            if (version >= 4) {
                const QString year = text.section(QLatin1Char('-'), 0, 0);
                bool ok = false;
                const int value = year.toInt(&ok);
                if (!year.isEmpty() && ok)
                    record.insert(QStringLiteral("Year"), value);
            } else if (!text.isEmpty()) {
                record.insert(QStringLiteral("Year"), text);
            }
        }
    }
}

void readId3v1(const TagLib::ID3v1::Tag *tag, QVariantMap &record)
{
    record.insert(QStringLiteral("Name"), tidy(qstr(tag->title())));
    record.insert(QStringLiteral("Artist"), tidy(qstr(tag->artist())));
    record.insert(QStringLiteral("Album"), tidy(qstr(tag->album())));
    record.insert(QStringLiteral("Composer"), QString(""));
    if (tag->year() != 0)
        record.insert(QStringLiteral("Year"), QString::number(tag->year()));
    record.insert(QStringLiteral("Genre"), genreName(int(tag->genreNumber())));
    for (const char *key : {"BPM", "DiscNumber", "TotalDiscs", "TotalTracks"})
        record.insert(QString::fromLatin1(key), QString(""));
    record.insert(QStringLiteral("TrackNumber"), QString::number(tag->track()));
    record.insert(QStringLiteral("Comment"), tidy(qstr(tag->comment())));
}

void readMp4(const TagLib::MP4::Tag *tag, QVariantMap &record, bool pictures)
{
    const TagLib::MP4::ItemMap &items = tag->itemMap();
    auto text = [&](const char *atom) -> std::optional<QString> {
        const auto it = items.find(TagLib::String(atom, TagLib::String::Latin1));
        if (it == items.end())
            return std::nullopt;
        const TagLib::StringList list = it->second.toStringList();
        return list.isEmpty() ? QString("") : qstr(list.back());
    };
    static const std::pair<const char *, const char *> texts[] = {{"\251nam", "Name"}, {"\251ART", "Artist"},
                                                                   {"\251alb", "Album"}, {"\251cmt", "Comment"},
                                                                   {"\251gen", "Genre"}, {"\251wrt", "Composer"}};
    for (const auto &[atom, key] : texts)
        if (const std::optional<QString> value = text(atom))
            record.insert(QString::fromLatin1(key), *value);
    if (!record.contains(QStringLiteral("Genre")))
        if (const auto it = items.find("gnre"); it != items.end() && it->second.toInt() > 0)
            record.insert(QStringLiteral("Genre"), genreName(it->second.toInt() - 1));
    if (const std::optional<QString> day = text("\251day")) {
        bool ok = false;
        const int year = day->section(QLatin1Char('-'), 0, 0).trimmed().toInt(&ok);
        if (ok)
            record.insert(QStringLiteral("Year"), QString::number(year));
    }
    auto pair = [&](const char *atom, const char *first, const char *second) {
        const auto it = items.find(atom);
        if (it == items.end())
            return;
        const TagLib::MP4::Item::IntPair value = it->second.toIntPair();
        record.insert(QString::fromLatin1(first), QString::number(value.first));
        record.insert(QString::fromLatin1(second), value.second > 0 ? QString::number(value.second) : QString(""));
    };
    pair("trkn", "TrackNumber", "TotalTracks");
    pair("disk", "DiscNumber", "TotalDiscs");
    if (const auto it = items.find("tmpo"); it != items.end() && it->second.toInt() > 0)
        record.insert(QStringLiteral("BPM"), QString::number(it->second.toInt()));
    if (pictures)
        if (const auto it = items.find("covr"); it != items.end())
            for (const TagLib::MP4::CoverArt &art : it->second.toCoverArtList())
                appendPicture(record, art.data());
}

void readXiph(TagLib::Ogg::XiphComment *tag, QVariantMap &record, bool pictures)
{
    if (!tag)
        return;
    const TagLib::Ogg::FieldListMap &fields = tag->fieldListMap();
    auto value = [&](const char *name) -> std::optional<QString> {
        const auto it = fields.find(name);
        if (it == fields.end() || it->second.isEmpty())
            return std::nullopt;
        return tidy(qstr(it->second.back()));
    };
    static const std::pair<const char *, const char *> texts[] = {
        {"TITLE", "Name"}, {"ARTIST", "Artist"}, {"ALBUM", "Album"}, {"COMPOSER", "Composer"},
        {"DESCRIPTION", "Comment"}, {"COMMENT", "Comment"}, {"BPM", "BPM"}};
    for (const auto &[field, key] : texts)
        if (const std::optional<QString> v = value(field))
            record.insert(QString::fromLatin1(key), *v);
    if (const std::optional<QString> genre = value("GENRE"))
        record.insert(QStringLiteral("Genre"), getGenresFromString(*genre));
    if (const std::optional<QString> date = value("DATE"); date && !date->section(QLatin1Char('-'), 0, 0).isEmpty())
        record.insert(QStringLiteral("Year"), date->section(QLatin1Char('-'), 0, 0));
    auto pair = [&](const char *field, const char *total, const char *altTotal, const char *first, const char *second) {
        const std::optional<QString> v = value(field);
        if (!v)
            return;
        putPair(record, *v, QString::fromLatin1(first), QString::fromLatin1(second));
        if (const std::optional<QString> t = value(total) ? value(total) : value(altTotal))
            record.insert(QString::fromLatin1(second), *t);
    };
    pair("TRACKNUMBER", "TRACKTOTAL", "TOTALTRACKS", "TrackNumber", "TotalTracks");
    pair("DISCNUMBER", "DISCTOTAL", "TOTALDISCS", "DiscNumber", "TotalDiscs");
    if (pictures)
        for (const TagLib::FLAC::Picture *picture : tag->pictureList())
            appendPicture(record, picture->data());
}

void putDuration(QVariantMap &record, const TagLib::AudioProperties *properties)
{
    if (!properties)
        return;
    const int seconds = properties->lengthInSeconds();
    if (seconds <= 0)
        return;
    // "Total Time", its display text, is added by the import library.
    record.insert(QStringLiteral("Total Time Seconds"), seconds);
}

std::unique_ptr<TagLib::FileStream> openStream(const QString &path)
{
    auto stream = std::make_unique<TagLib::FileStream>(QFile::encodeName(path).constData(), true);
    if (!stream->isOpen())
        return nullptr;
    return stream;
}

quint32 syncsafeAt(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (qsizetype i = at; i < at + 4; ++i)
        value = (value << 7) | (uchar(bytes.at(i)) & 0x7f);
    return value;
}

void putSyncsafe(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 3; i >= 0; --i, value >>= 7)
        bytes[at + i] = char(value & 0x7f);
}

bool isFrameIdentifier(const char *id, int length)
{
    auto upperOrDigit = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (!(id[0] >= 'A' && id[0] <= 'Z'))
        return false;
    for (int i = 1; i < length; ++i)
        if (!upperOrDigit(id[i]))
            return false;
    return true;
}

// Frames whose first data byte names the text encoding.
bool hasEncodingByte(const QByteArray &id)
{
    return id.startsWith('T') || id == "COMM" || id == "APIC" || id == "USLT" || id == "COM" || id == "PIC"
           || id == "ULT";
}

// The bytes with the unsynchronisation scheme undone, as TagLib undoes it: the zero byte after
// each FF goes.
QByteArray resynchronised(const QByteArray &bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    const char *from = bytes.constData();
    const char *const end = from + bytes.size();
    char *to = out.data();
    while (from < end) {
        const char c = *from++;
        *to++ = c;
        if (uchar(c) == 0xff && from < end && *from == 0)
            ++from;
    }
    out.truncate(to - out.data());
    return out;
}

// Where the frames begin after the extended header that starts `body` (the tag after its header),
// or -1 when no frame and no padding can be found after it. Version 2.4's size is sync-safe and
// counts the whole extended header, version 2.3's is a plain number that leaves out its own four
// bytes; a size that leads to no frame (bytes of FF, a writer that followed the other version's
// rule) gives way to the length the header's own flags give, then to the other version's reading.
qsizetype framesAfterExtendedHeader(const QByteArray &body, int version)
{
    if (body.size() < 6)
        return -1;
    const auto *b = reinterpret_cast<const uchar *>(body.constData());
    const quint64 plain = quint64(qFromBigEndian<quint32>(b)) + 4;
    const quint64 syncsafe = (b[0] | b[1] | b[2] | b[3]) & 0x80 ? ~quint64(0) : syncsafeAt(body, 0);
    quint64 byFlags = 0;
    if (version == 4) {
        // The size, the number of flag bytes, the flags; then for each of the flags "update",
        // "CRC" and "restrictions" that is set, a length byte and that many bytes.
        byFlags = 5 + quint64(b[4]);
        for (const uchar flag : {uchar(0x40), uchar(0x20), uchar(0x10)})
            if (b[4] > 0 && (b[5] & flag))
                byFlags = byFlags < quint64(body.size()) ? byFlags + 1 + b[byFlags] : ~quint64(0);
    } else {
        // The size, two flag bytes and the padding's size; a CRC of four bytes when flagged.
        byFlags = 10 + (b[4] & 0x80 ? 4 : 0);
    }
    const quint64 candidates[] = {version == 4 ? syncsafe : plain, byFlags, version == 4 ? plain : syncsafe};
    const quint64 size = quint64(body.size());
    for (const quint64 at : candidates)
        if (at < size && size - at >= 4 && isFrameIdentifier(body.constData() + at, 4))
            return qsizetype(at);
    for (const quint64 at : candidates)
        if (at == size || (at < size && b[at] == 0))
            return qsizetype(at);
    return -1;
}

// The ID3v2 tag at the start of a file, mended where TagLib's reading departs from ours, or
// nothing when the file's own tag can be read as it stands. Every frame up to the tag's end is
// to be read, whatever the version and the header's flags:
// - a tag unsynchronised as a whole (2.2, 2.3) is resynchronised, as TagLib would, so that its
//   frames are walked as they are read;
// - the extended header goes: TagLib ends a 2.4 tag's frames as many bytes early as it has
//   (a tag without padding lost its last frames), reads a 2.3 one's size the 2.4 way, and reads
//   no frame after one whose size is not sync-safe;
// - the footer flag goes: TagLib takes the footer's ten bytes off the frames, which it follows;
// - a frame of no bytes gets one zero byte (TagLib stops at an empty frame; the frames after
//   it are read);
// - a text encoding above 3 becomes 0 (ISO-8859-1), in frames stored without format flags;
// - a tag whose size bytes have their high bit set ends after its last whole frame.
// Only the frame headers are walked; frame data is not read otherwise. Nothing past the tag's
// own bytes (nor the file's) is read, and the mended tag ends in padding.
std::optional<QByteArray> mendedId3v2Tag(TagLib::IOStream *stream)
{
    stream->seek(0);
    const TagLib::ByteVector head = stream->readBlock(10);
    QByteArray header(head.data(), qsizetype(head.size()));
    if (header.size() < 10 || !header.startsWith("ID3"))
        return std::nullopt;
    const int version = header.at(3);
    if (version < 2 || version > 4)
        return std::nullopt;
    uchar flags = uchar(header.at(5));
    // Size bytes with their high bit set (FF FF FF FF) are read by their low seven bits as the
    // others are: the tag runs as far as the file holds and keeps its frames up to the last
    // whole one. TagLib refuses such a header, and the whole tag with it.
    bool badSize = false;
    for (qsizetype i = 6; i < 10; ++i)
        badSize = badSize || (uchar(header.at(i)) & 0x80);
    const TagLib::ByteVector stored = stream->readBlock(syncsafeAt(header, 6));
    QByteArray body(stored.data(), qsizetype(stored.size()));
    bool changed = badSize;
    if (version < 4 && (flags & 0x80)) {
        body = resynchronised(body);
        flags &= ~0x80;
        changed = true;
    }
    // Version 2.2 knows no extended header (its flag 0x40 asks for compression, never defined).
    if (version > 2 && (flags & 0x40)) {
        const qsizetype frames = framesAfterExtendedHeader(body, version);
        body.remove(0, frames < 0 ? body.size() : frames);
        flags &= ~0x40;
        changed = true;
    }
    if (version == 4 && (flags & 0x10)) {
        flags &= ~0x10;
        changed = true;
    }
    qsizetype pos = 0;
    const int idLength = version == 2 ? 3 : 4;
    const int headerLength = version == 2 ? 6 : 10;
    while (pos + headerLength <= body.size() && isFrameIdentifier(body.constData() + pos, idLength)) {
        const QByteArray id = body.mid(pos, idLength);
        quint32 size = 0;
        if (version == 2)
            size = (quint32(uchar(body.at(pos + 3))) << 16) | (quint32(uchar(body.at(pos + 4))) << 8) | uchar(body.at(pos + 5));
        else if (version == 3)
            size = qFromBigEndian<quint32>(body.constData() + pos + 4);
        else
            size = syncsafeAt(body, pos + 4);
        if (size > quint32(body.size() - pos - headerLength))
            break;
        const qsizetype data = pos + headerLength;
        if (size == 0) {
            body.insert(data, '\0');
            size = 1;
            if (version == 2)
                body[pos + 5] = char(1);
            else if (version == 3)
                qToBigEndian<quint32>(1, body.data() + pos + 4);
            else
                putSyncsafe(body, pos + 4, 1);
            changed = true;
        } else if (hasEncodingByte(id) && uchar(body.at(data)) > 3
                   && (version == 2 || (body.at(pos + 8) == 0 && body.at(pos + 9) == 0))) {
            body[data] = 0;
            changed = true;
        }
        pos = data + qsizetype(size);
    }
    if (!changed)
        return std::nullopt;
    // What follows the last whole frame of such a tag is the audio, not the tag's.
    if (badSize)
        body.truncate(pos);
    // Padding after the frames, where TagLib's walk ends (it wants room for a frame header after
    // each frame it reads).
    body.append(QByteArray(10, '\0'));
    header[5] = char(flags);
    putSyncsafe(header, 6, quint32(body.size()));
    return header + body;
}

// The major version of the ID3v2 tag that starts `head`, the file's first bytes; 0 without one.
int id3v2Version(const QByteArray &head)
{
    return head.size() >= 4 && head.startsWith("ID3") ? uchar(head.at(3)) : 0;
}

// The ID3v2 tag of an MPEG file as the reader takes it: a copy mended in memory where TagLib
// would misread the file's own, else the file's own; null without one or for a version to come.
class Id3v2TagReading
{
public:
    Id3v2TagReading(TagLib::MPEG::File &file, TagLib::IOStream *stream, const QByteArray &head)
    {
        if (id3v2Version(head) > 4)
            return; // a tag of a version to come: not read
        if (const std::optional<QByteArray> mended = mendedId3v2Tag(stream)) {
            m_stream = std::make_unique<TagLib::ByteVectorStream>(
                TagLib::ByteVector(mended->constData(), uint(mended->size())));
            m_file = std::make_unique<TagLib::MPEG::File>(m_stream.get(), RawGenreFactory::instance(), false);
            if (m_file->isValid() && m_file->hasID3v2Tag())
                m_tag = m_file->ID3v2Tag();
        } else if (file.hasID3v2Tag()) {
            m_tag = file.ID3v2Tag();
        }
    }
    const TagLib::ID3v2::Tag *tag() const { return m_tag; }

private:
    std::unique_ptr<TagLib::ByteVectorStream> m_stream;
    std::unique_ptr<TagLib::MPEG::File> m_file;
    TagLib::ID3v2::Tag *m_tag = nullptr;
};

// An MP4 file cut short (a partial download): the atoms that hold the metadata list end at
// the file's end, the item the cut runs through goes, and the media data is left out. Only
// the atom headers on the way to the cut are walked. Nothing when the file is not cut.
std::optional<QByteArray> mendedCutMp4(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 length = file.size();
    QByteArray bytes;
    bool cut = false;
    // The top level: every atom but the media data, copied.
    for (qint64 pos = 0; pos + 8 <= length;) {
        file.seek(pos);
        const QByteArray head = file.read(16);
        quint64 size = qFromBigEndian<quint32>(head.constData());
        if (size == 1 && head.size() >= 16)
            size = qFromBigEndian<quint64>(head.constData() + 8);
        else if (size == 0)
            size = quint64(length - pos);
        if (size < 8)
            return std::nullopt;
        const QByteArray type = head.mid(4, 4);
        const bool fits = size <= quint64(length - pos);
        if (type == "mdat" || type == "free" || type == "skip" || type == "wide") {
            if (fits)
                bytes += QByteArray::fromHex("00000008") + type;
            cut = cut || !fits;
            if (!fits)
                break;
        } else {
            if (!fits && size > quint64(kMaxPictureBytes) * 8)
                return std::nullopt;
            file.seek(pos);
            bytes += file.read(qint64(std::min<quint64>(size, quint64(length - pos))));
            if (!fits) {
                cut = true;
                break;
            }
        }
        pos += qint64(size);
    }
    if (!cut)
        return std::nullopt;
    // Down the containers to the atom the cut runs through; that atom goes, and each container
    // on the way ends where the bytes end.
    static const QList<QByteArray> containers = {"moov", "udta", "meta", "ilst", "trak", "mdia", "minf", "stbl"};
    QList<qsizetype> open;
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin + 8 <= end) {
        const quint64 size = qFromBigEndian<quint32>(bytes.constData() + begin);
        const QByteArray type = bytes.mid(begin + 4, 4);
        if (size >= 8 && size <= quint64(end - begin)) {
            begin += qsizetype(size);
            continue;
        }
        const qsizetype content = begin + 8 + (type == "meta" ? 4 : 0);
        if (size < 8 || !containers.contains(type) || content > end) {
            end = begin;
            break;
        }
        open << begin;
        begin = content;
    }
    bytes.truncate(std::min(end, begin));
    for (const qsizetype atom : open)
        qToBigEndian<quint32>(quint32(bytes.size() - atom), bytes.data() + atom);
    return bytes;
}

enum class Kind { Mpeg, Mp4, Flac, Ogg, Wav, Aiff };

// The file's kind from its first bytes, which `head` receives.
std::optional<Kind> kindOf(TagLib::IOStream *stream, const QString &path, QVariantMap *record, QByteArray *head)
{
    if (stream->length() <= 16)
        return std::nullopt;
    stream->seek(0);
    const TagLib::ByteVector first = stream->readBlock(16);
    *head = QByteArray(first.data(), qsizetype(first.size()));
    if (head->size() < 16)
        return std::nullopt;
    if (record)
        record->insert(kPath, path);
    const QByteArray &h = *head;
    if (h.startsWith("ID3"))
        return Kind::Mpeg;
    if (h.mid(4, 4) == "ftyp")
        return Kind::Mp4;
    if (h.startsWith("fLaC"))
        return Kind::Flac;
    if (h.startsWith("OggS"))
        return Kind::Ogg;
    if (h.startsWith("RIFF") && h.mid(8, 4) == "WAVE")
        return Kind::Wav;
    if (h.startsWith("FORM") && (h.mid(8, 4) == "AIFF" || h.mid(8, 4) == "AIFC"))
        return Kind::Aiff;
    return Kind::Mpeg;
}

} // namespace

QVariantMap CCDAvAudioTags::read(const QString &path, bool pictures)
{
    silenceTagLib();
    QVariantMap record;
    // One stream serves the kind, the tag's own reading and TagLib's.
    std::unique_ptr<TagLib::FileStream> stream = openStream(path);
    if (!stream)
        return record;
    QByteArray head;
    const std::optional<Kind> kind = kindOf(stream.get(), path, &record, &head);
    if (!kind)
        return record;
    stream->seek(0);
    switch (*kind) {
    case Kind::Mpeg: {
        TagLib::MPEG::File file(stream.get(), RawGenreFactory::instance(), true);
        if (!file.isValid())
            break;
        // The tag, mended, may be read from memory; the audio is the file's.
        const Id3v2TagReading id3v2(file, stream.get(), head);
        if (id3v2.tag())
            readId3v2(id3v2.tag(), record, pictures);
        else if (id3v2Version(head) <= 4 && file.hasID3v1Tag())
            readId3v1(file.ID3v1Tag(), record); // not beside a tag of a version to come
        putDuration(record, file.audioProperties());
        break;
    }
    case Kind::Mp4: {
        TagLib::MP4::File file(stream.get(), true);
        if (file.isValid()) {
            if (file.hasMP4Tag())
                readMp4(file.tag(), record, pictures);
            putDuration(record, file.audioProperties());
        } else if (const std::optional<QByteArray> mended = mendedCutMp4(path)) {
            // Cut short: what stands before the cut is read.
            TagLib::ByteVector bytes(mended->constData(), uint(mended->size()));
            TagLib::ByteVectorStream mendedStream(bytes);
            TagLib::MP4::File mendedFile(&mendedStream, true);
            if (mendedFile.isValid() && mendedFile.hasMP4Tag())
                readMp4(mendedFile.tag(), record, pictures);
            if (mendedFile.isValid())
                putDuration(record, mendedFile.audioProperties());
        }
        break;
    }
    case Kind::Flac: {
        TagLib::FLAC::File file(stream.get(), RawGenreFactory::instance(), true);
        if (!file.isValid())
            break;
        if (file.hasXiphComment())
            readXiph(file.xiphComment(), record, false);
        else if (file.hasID3v2Tag())
            readId3v2(file.ID3v2Tag(), record, false);
        if (pictures)
            for (const TagLib::FLAC::Picture *picture : file.pictureList())
                appendPicture(record, picture->data());
        putDuration(record, file.audioProperties());
        break;
    }
    case Kind::Ogg: {
        {
            TagLib::Ogg::Vorbis::File file(stream.get(), true);
            if (file.isValid()) {
                readXiph(file.tag(), record, pictures);
                putDuration(record, file.audioProperties());
                break;
            }
        }
        stream = openStream(path);
        if (!stream)
            break;
        TagLib::Ogg::Opus::File file(stream.get(), true);
        if (file.isValid()) {
            readXiph(file.tag(), record, pictures);
            putDuration(record, file.audioProperties());
        }
        break;
    }
    case Kind::Wav: {
        TagLib::RIFF::WAV::File file(stream.get(), true);
        if (!file.isValid())
            break;
        if (file.hasID3v2Tag())
            readId3v2(file.ID3v2Tag(), record, pictures);
        putDuration(record, file.audioProperties());
        break;
    }
    case Kind::Aiff: {
        TagLib::RIFF::AIFF::File file(stream.get(), true);
        if (!file.isValid())
            break;
        if (file.hasID3v2Tag())
            readId3v2(file.tag(), record, pictures);
        putDuration(record, file.audioProperties());
        break;
    }
    }
    return record;
}

QString CCDAvAudioTags::lyrics(const QString &path)
{
    silenceTagLib();
    std::unique_ptr<TagLib::FileStream> stream = openStream(path);
    if (!stream)
        return QString();
    QByteArray head;
    const std::optional<Kind> kind = kindOf(stream.get(), path, nullptr, &head);
    if (!kind)
        return QString();
    stream->seek(0);
    auto fromId3 = [](const TagLib::ID3v2::Tag *tag) {
        QString lyrics;
        if (tag)
            for (const TagLib::ID3v2::Frame *frame : tag->frameList("USLT"))
                if (const auto *uslt = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame *>(frame))
                    lyrics = qstr(uslt->text());
        return lyrics;
    };
    auto fromXiph = [](TagLib::Ogg::XiphComment *tag) {
        if (!tag)
            return QString();
        const TagLib::Ogg::FieldListMap &fields = tag->fieldListMap();
        for (const char *name : {"LYRICS", "UNSYNCEDLYRICS"})
            if (const auto it = fields.find(name); it != fields.end() && !it->second.isEmpty())
                return qstr(it->second.back());
        return QString();
    };
    switch (*kind) {
    case Kind::Mpeg: {
        TagLib::MPEG::File file(stream.get(), RawGenreFactory::instance(), false);
        if (!file.isValid())
            return QString();
        const Id3v2TagReading id3v2(file, stream.get(), head);
        return fromId3(id3v2.tag());
    }
    case Kind::Mp4: {
        TagLib::MP4::File file(stream.get(), false);
        if (!file.isValid() || !file.hasMP4Tag())
            return QString();
        const TagLib::MP4::ItemMap &items = file.tag()->itemMap();
        const auto it = items.find(TagLib::String("\251lyr", TagLib::String::Latin1));
        return it == items.end() || it->second.toStringList().isEmpty() ? QString() : qstr(it->second.toStringList().back());
    }
    case Kind::Flac: {
        TagLib::FLAC::File file(stream.get(), RawGenreFactory::instance(), false);
        if (!file.isValid())
            return QString();
        return file.hasXiphComment() ? fromXiph(file.xiphComment()) : fromId3(file.ID3v2Tag());
    }
    case Kind::Ogg: {
        TagLib::Ogg::Vorbis::File file(stream.get(), false);
        return file.isValid() ? fromXiph(file.tag()) : QString();
    }
    case Kind::Wav: {
        TagLib::RIFF::WAV::File file(stream.get(), false);
        return file.isValid() && file.hasID3v2Tag() ? fromId3(file.ID3v2Tag()) : QString();
    }
    case Kind::Aiff: {
        TagLib::RIFF::AIFF::File file(stream.get(), false);
        return file.isValid() && file.hasID3v2Tag() ? fromId3(file.tag()) : QString();
    }
    }
    return QString();
}
