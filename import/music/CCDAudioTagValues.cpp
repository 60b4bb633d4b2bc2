/*
 * Turns raw tag data into values for import records: genre numbers and genre texts into names, and
 * picture bytes into images. getGenresFromString resolves its numbers through genreName, which
 * reads the table; decodeTagPicture and hasTagValues work alone. No function here keeps state
 * between calls.
 */
#include "import/music/CCDAudioTags.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringList>

// The parts of the audio tags that need no tag library: the genre list, genre texts and tag
// pictures. Built into the import library and into the audio and video module, which reads the
// tags with them.

namespace {

// The position in the table is the genre number, so entries can't be sorted or removed: 0 is
// Blues, 17 is Rock, 125 is Dance Hall. genreName repeats the size 126 in its range check.
const char *const kGenres[126] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal", "New Age",
    "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska",
    "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion",
    "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
    "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
    "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
    "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson",
    "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet",
    "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall"};

} // namespace

QString genreName(int number)
{
    return number >= 0 && number < 126 ? QString::fromLatin1(kGenres[number]) : QStringLiteral("Other");
}

// Walks the text once, collecting characters in run until a parenthesised group ends it.
// "Live(17)Indie(20)" puts Live and Indie in free, Rock and Alternative in referenced, and gives
// "Live/Indie/Rock/Alternative".
QString getGenresFromString(const QString &text)
{
    QStringList free;
    QStringList referenced;
    QString run;
    auto endRun = [&] {
        // Runs are separated by the parentheses (and by the unit separator between the fields
        // of a version 2.4 frame).
        for (const QString &piece : run.split(QLatin1Char('\x1f'))) {
            const QString part = piece.trimmed();
            if (!part.isEmpty())
                free << part;
        }
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('(')) {
            const qsizetype close = text.indexOf(QLatin1Char(')'), i + 1);
            // An opening parenthesis without a closing one is kept as ordinary text.
            if (close > i) {
                endRun();
                const QString content = text.mid(i + 1, close - i - 1);
                qsizetype digits = 0;
                // At most 9 digits are taken, so the number fits an int; 999999999 is merely
                // outside the list and becomes Other.
                while (digits < content.size() && content.at(digits).isDigit() && digits < 9)
                    ++digits;
                referenced << genreName(digits ? content.left(digits).toInt() : 0);
                i = close;
                continue;
            }
        }
        run += text.at(i);
    }
    endRun();
    return (free + referenced).join(QLatin1Char('/'));
}

QImage decodeTagPicture(const QByteArray &data)
{
    QByteArray bytes = data;
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes)
        return QImage();
    // QBuffer needs a non-const array that outlives the reader, hence the local copy.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return QImage();
    QImage image;
    // The decoded image is measured again, since it need not have the size its header announced.
    if (!reader.read(&image) || image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return QImage();
    return image;
}

// Only keys are looked at, so a key with an empty value, such as Composer set to "", makes the
// result true; an empty record gives false.
bool hasTagValues(const QVariantMap &record)
{
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (it.key() != QLatin1String("Path") && it.key() != QLatin1String("Total Time") && it.key() != QLatin1String("Total Time Seconds"))
            return true;
    return false;
}
