#include "import/CCDAudioTags.h"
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
            if (pictures)
                appendPicture(record, picture->picture());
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
        else if (id == "TDRC" || id == "TYER") {
            if (version >= 4) {
                // A recording time: its year, as a number.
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

// A version 2.3 tag with an extended header, rewritten without it: its size field counts the
// bytes after itself (version 2.4 counts itself too), which TagLib reads the 2.4 way. Nothing
// for every other file.
std::optional<QByteArray> withoutV23ExtendedHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(14);
    if (header.size() < 14 || !header.startsWith("ID3") || header.at(3) != 3 || !(uchar(header.at(5)) & 0x40))
        return std::nullopt;
    quint32 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (uchar(header.at(i)) & 0x7f);
    const quint32 extended = qFromBigEndian<quint32>(header.constData() + 10);
    if (extended > size || size - extended < 4)
        return std::nullopt;
    file.seek(10);
    const QByteArray body = file.read(size);
    QByteArray tag = header.left(10) + body.mid(4 + int(extended));
    tag[5] = char(uchar(tag.at(5)) & ~0x40);
    const quint32 newSize = quint32(tag.size() - 10);
    for (int i = 9; i >= 6; --i)
        tag[i] = char((newSize >> (7 * (9 - i))) & 0x7f);
    return tag;
}

enum class Kind { Mpeg, Mp4, Flac, Ogg, Wav, Aiff };

std::optional<Kind> kindOf(const QString &path, QVariantMap *record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 16)
        return std::nullopt;
    const QByteArray head = file.read(16);
    if (head.size() < 16)
        return std::nullopt;
    if (record)
        record->insert(kPath, path);
    if (head.startsWith("ID3"))
        return Kind::Mpeg;
    if (head.mid(4, 4) == "ftyp")
        return Kind::Mp4;
    if (head.startsWith("fLaC"))
        return Kind::Flac;
    if (head.startsWith("OggS"))
        return Kind::Ogg;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return Kind::Wav;
    if (head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
        return Kind::Aiff;
    return Kind::Mpeg;
}

} // namespace

QVariantMap CCDAvAudioTags::read(const QString &path, bool pictures)
{
    silenceTagLib();
    QVariantMap record;
    const std::optional<Kind> kind = kindOf(path, &record);
    if (!kind)
        return record;
    std::unique_ptr<TagLib::FileStream> stream = openStream(path);
    if (!stream)
        return record;
    switch (*kind) {
    case Kind::Mpeg: {
        TagLib::MPEG::File file(stream.get(), RawGenreFactory::instance(), true);
        if (!file.isValid())
            break;
        if (const std::optional<QByteArray> fixed = withoutV23ExtendedHeader(path)) {
            // The tag alone, read from memory; the audio from the file.
            TagLib::ByteVector bytes(fixed->constData(), uint(fixed->size()));
            TagLib::ByteVectorStream tagStream(bytes);
            TagLib::MPEG::File tagFile(&tagStream, RawGenreFactory::instance(), false);
            if (tagFile.isValid() && tagFile.hasID3v2Tag())
                readId3v2(tagFile.ID3v2Tag(), record, pictures);
        } else if (file.hasID3v2Tag()) {
            readId3v2(file.ID3v2Tag(), record, pictures);
        } else if (file.hasID3v1Tag()) {
            readId3v1(file.ID3v1Tag(), record);
        }
        putDuration(record, file.audioProperties());
        break;
    }
    case Kind::Mp4: {
        TagLib::MP4::File file(stream.get(), true);
        if (!file.isValid())
            break;
        if (file.hasMP4Tag())
            readMp4(file.tag(), record, pictures);
        putDuration(record, file.audioProperties());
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
    const std::optional<Kind> kind = kindOf(path, nullptr);
    if (!kind)
        return QString();
    std::unique_ptr<TagLib::FileStream> stream = openStream(path);
    if (!stream)
        return QString();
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
        return file.isValid() && file.hasID3v2Tag() ? fromId3(file.ID3v2Tag()) : QString();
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
