// The audio tag reader and the track value texts, on audio files made byte by byte.
#include "import/music/CCDAudioTags.h"
#include "import/music/CCDTrackValues.h"

#include "AudioFixtures.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace audiofixture;

// Fixes the exact text for durations and sizes. The size checks depend on Qt's default locale,
// which is process-wide state, so the test sets it before each group and puts it back at the end.
TEST(TrackValues, DurationsAndSizesHaveTheirFixedForms)
{
    // Zero seconds gives an empty text, not "0:00". Only the last field is padded to two digits:
    // 3725 is 1 hour, 2 minutes and 5 seconds and reads "1:2:05". Days form a fourth field, so
    // 90061 = 86400 + 3600 + 60 + 1 reads "1:1:1:01".
    const std::pair<qint32, const char *> seconds[] = {
        {0, ""}, {5, "0:05"}, {75, "1:15"}, {238, "3:58"}, {3725, "1:2:05"}, {90061, "1:1:1:01"}};
    for (const auto &[value, text] : seconds)
        EXPECT_EQ(getSecondsString(value), QString::fromLatin1(text)) << value;
    // The argument is in thousandths of a second, whatever the function's name says: 75500 is 75.5
    // seconds, and the fraction is dropped.
    EXPECT_EQ(getSecondsStringMicroseconds(75500), QStringLiteral("1:15"));
    // Three track lengths added up: 238 + 293 + 266 = 797 seconds, which is 13 minutes and 17
    // seconds.
    EXPECT_EQ(getSecondsStringMicroseconds((238 + 293 + 266) * 1000), QStringLiteral("13:17"));
    // Less than one second still shows "0:00", unlike the empty text that getSecondsString gives
    // for 0.
    EXPECT_EQ(getSecondsStringMicroseconds(999), QStringLiteral("0:00"));

    // The way back from text accepts one to four fields, with days first when there are four:
    // "1:2:3:4" is 86400 + 7200 + 180 + 4 = 93784. A field that is no number counts as 0, so "
    // 7:x9" is 7 * 60 = 420, and a value too large for 32 bits stops at the largest qint32 instead
    // of wrapping.
    const std::pair<const char *, qint32> texts[] = {{"3:58", 238}, {"1:02:03", 3723}, {"42", 42}, {"1:2:3:4", 93784},
                                                     {"", 0}, {" 7:x9", 420}, {"99999999999", 0x7fffffff}};
    for (const auto &[text, value] : texts)
        EXPECT_EQ(getSecondsFromString(QString::fromLatin1(text)), value) << text;

    // The expected texts below use a decimal point and a comma between thousands, so they hold
    // only under a locale that writes numbers this way, not under whatever the machine is set to.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Units step by 1024 and one decimal is kept. The last entry pins that the decimal is cut off,
    // not rounded: 1023 * 1024 + 1000 bytes is about 1023.98 KB and must read "1,023.9 KB",
    // neither "1,024.0 KB" nor a megabyte value.
    const std::pair<qint64, const char *> sizes[] = {{512, "512 B"},
                                                     {2048, "2.0 KB"},
                                                     {5 * 1024 + 12, "5.0 KB"},
                                                     {(qint64(3) << 20) + (qint64(512) << 10), "3.5 MB"},
                                                     {(qint64(1) << 30) + (qint64(2) << 20), "1.0 GB"},
                                                     {1023 * 1024 + 1000, "1,023.9 KB"}};
    for (const auto &[value, text] : sizes)
        EXPECT_EQ(getSizeString(value), QString::fromLatin1(text)) << value;
    // A size of 0 takes its text from the second argument, even an empty one; without that
    // argument it is "Zero b".
    EXPECT_EQ(getSizeString(0, ""), QString(""));
    EXPECT_EQ(getSizeString(0, "none"), QStringLiteral("none"));
    EXPECT_EQ(getSizeString(0), QStringLiteral("Zero b"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(getSizeString(2048), QStringLiteral("2,0 KB")) << "the locale's own separator";
    // Later tests in the same process would otherwise inherit the German number format. The checks
    // above are EXPECTs, which do not leave the test early, so this line is reached even when one
    // fails.
    QLocale::setDefault(QLocale::c());
}

TEST(TrackValues, FolderSizeTakesAnyNameAsAPath)
{
    QTemporaryDir dir;
    // The folder's name starts with a dash and holds a space, so code that passed it to a command
    // line unquoted would split it or take part of it for an option.
    const QString odd = dir.filePath(QStringLiteral("-d 0"));
    ASSERT_TRUE(QDir().mkpath(odd));
    ASSERT_TRUE(write(odd + QStringLiteral("/data"), QByteArray(100000, 'x')));
    // Only a lower bound, which leaves room for a count that includes more than the file's own
    // bytes, such as whole disk blocks.
    EXPECT_GE(getSizeForFolder(odd), 100000);
    EXPECT_EQ(getSizeForFolder(dir.filePath(QStringLiteral("missing"))), 0);
}

TEST(AudioTags, GenreTextsAndNames)
{
    // Numbers in brackets become genre names, joined by a slash. Free text goes first wherever it
    // stood, so "(12)Eurodisco" gives "Eurodisco/Other", 12 being the genre called Other. An
    // unknown number such as 200 also gives "Other", while "(x)" counts as number 0, which is
    // Blues. Spaces around the text are trimmed.
    const std::pair<const char *, const char *> cases[] = {
        {"(17)", "Rock"}, {"(17)(20)", "Rock/Alternative"}, {"Rock", "Rock"}, {"Indie(17)", "Indie/Rock"},
        {"(200)", "Other"}, {"(x)", "Blues"}, {"", ""}, {"(12)Eurodisco", "Eurodisco/Other"}, {" Jazz ", "Jazz"}};
    for (const auto &[text, genre] : cases)
        EXPECT_EQ(getGenresFromString(QString::fromLatin1(text)), QString::fromLatin1(genre)) << text;
    // 125 is the last number with a name of its own; 126 and -1 on either side of the range both
    // fall back to "Other".
    EXPECT_EQ(genreName(125), QStringLiteral("Dance Hall"));
    // The name is compared letter for letter, so this spelling is part of what the genre table
    // must return.
    EXPECT_EQ(genreName(67), QStringLiteral("Psychadelic"));
    EXPECT_EQ(genreName(126), QStringLiteral("Other"));
    EXPECT_EQ(genreName(-1), QStringLiteral("Other"));
}

class AudioTagsTest : public ::testing::Test
{
protected:
    // Writes the bytes under the given name in the test's folder and returns the full path. The
    // check is an EXPECT because ASSERT can only be used in functions returning void; after a
    // failed write the path is still returned and the reader's own checks fail too.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(write(path, bytes));
        return path;
    }
    // GoogleTest builds a new fixture object for each test, so each has its own folder, deleted
    // with all its files when the test ends. Paths from file() must not be kept beyond that.
    QTemporaryDir dir;
};

TEST_F(AudioTagsTest, RecordsOfEachTagKind)
{
    // The unequal sides, 5 by 4, let the size check at the end of the test recognise this picture.
    const QByteArray jpeg = picture(5, 4, "JPG");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // Only the keys listed here are compared, so a record may hold more. The value's type
        // counts too: the year is the text "2004" from a 2.3 tag but the number 2004 from a 2.4
        // tag.
        QVariantMap expected;
        int images;
    };
    // The 2.3 file also ends in an ID3v1 tag with another title and year, and the ID3v2 values
    // must win. "3/12" splits into track 3 of 12, while a plain "1" or "7" leaves the total as an
    // empty text, not a missing key. Dates are cut to the year: "2004-05-12" gives 2004. The
    // trailing line break of "Old\n" is dropped, and genre byte 255 of the ID3v1 tag reads
    // "Other". The FLAC file's 180 seconds appear both as "3:00" and as a number.
    const QList<Case> cases = {
        {"v23.mp3",
         id3v2(3,
               {{"TIT2", latin1Text("Song")}, {"TPE1", latin1Text("Band")}, {"TRCK", latin1Text("3/12")},
                {"TYER", latin1Text("2004")}, {"TCON", latin1Text("(17)(20)")}, {"TPOS", latin1Text("1")},
                {"COMM", commBody("nice")}, {"TBPM", latin1Text("120")}, {"APIC", apicBody(jpeg)}},
               true, true)
             + mpegFrames() + id3v1("Other Title", "X", "1999", 1, 3),
         {{"Name", "Song"},
          {"Artist", "Band"},
          {"TrackNumber", "3"},
          {"TotalTracks", "12"},
          {"Year", "2004"},
          {"Genre", "Rock/Alternative"},
          {"DiscNumber", "1"},
          {"TotalDiscs", ""},
          {"Comment", "nice"},
          {"BPM", "120"}},
         1},
        {"v24.mp3",
         id3v2(4,
               {{"TIT2", utf16Text(QStringLiteral("Caf\u00e9"), true)}, {"TPE1", utf16Text(QStringLiteral("B\u00e4nd"), false)},
                {"TDRC", latin1Text("2004-05-12")}, {"TCON", latin1Text("Indie(17)")}, {"TCOM", QByteArray(1, 3) + "Composer \xc3\xa9"},
                {"APIC", apicBody(jpeg, true)}, {"APIC", apicBody(picture(2, 2, "PNG"))}},
               true, true)
             + mpegFrames(),
         {{"Name", QStringLiteral("Caf\u00e9")},
          {"Artist", QStringLiteral("B\u00e4nd")},
          {"Year", 2004},
          {"Genre", "Indie/Rock"},
          {"Composer", QStringLiteral("Composer \u00e9")}},
         2},
        {"v22.mp3",
         id3v2(2, {{"TT2", latin1Text("Old\n")}, {"TP1", latin1Text("Oldies")}, {"TYE", latin1Text("1987")},
                   {"TCO", latin1Text("(8)")}, {"TRK", latin1Text("7")}, {"PIC", QByteArray(1, 0) + "JPG" + char(3) + QByteArray(1, 0) + jpeg}})
             + mpegFrames(),
         {{"Name", "Old"}, {"Artist", "Oldies"}, {"Year", "1987"}, {"Genre", "Jazz"}, {"TrackNumber", "7"}, {"TotalTracks", ""}},
         1},
        {"v1.mp3", mpegFrames() + id3v1("Title One", "Artist One", "0000", 9, 255),
         {{"Name", "Title One"},
          {"Artist", "Artist One"},
          {"Album", "Album One"},
          {"Composer", ""},
          {"Genre", "Other"},
          {"TrackNumber", "9"},
          {"TotalTracks", ""},
          {"BPM", ""},
          {"Comment", "a comment"}},
         0},
        {"song.m4a",
         mp4({{"\xa9nam", "M4A Song"}, {"\xa9" "ART", "M4A Artist"}, {"\xa9" "alb", "Album"}, {"\xa9" "day", "2004-01-01T00:00:00Z"},
              {"\xa9gen", "Pop"}, {"\xa9" "cmt", "c"}, {"trkn", be32(5) + be32(0)}, {"covr", jpeg}}),
         {{"Name", "M4A Song"}, {"Artist", "M4A Artist"}, {"Album", "Album"}, {"Year", "2004"}, {"Genre", "Pop"},
          {"Comment", "c"}, {"TrackNumber", "5"}},
         1},
        {"song.flac",
         flac({"TITLE=Flac Song", "ARTIST=Flac Band", "DATE=2010-02-03", "TRACKNUMBER=4", "TRACKTOTAL=9", "GENRE=Folk"}, jpeg),
         {{"Name", "Flac Song"}, {"Artist", "Flac Band"}, {"Year", "2010"}, {"TrackNumber", "4"}, {"TotalTracks", "9"},
          {"Genre", "Folk"}, {"Total Time", "3:00"}, {"Total Time Seconds", 180}},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name), c.bytes);
        const QVariantMap record = getDictFromID3Tag(path, true);
        EXPECT_EQ(record.value(QStringLiteral("Path")).toString(), path);
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            EXPECT_EQ(record.value(it.key()), it.value()) << it.key().toStdString() << " = "
                                                          << record.value(it.key()).toString().toStdString();
            // Comparing two QVariants lets different numeric types be equal, so an int and a
            // 64-bit 2004 would pass the line above. A missing key yields an invalid variant,
            // whose type also differs from that of an expected empty text.
            EXPECT_EQ(record.value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
        }
        const QVariantList images = record.value(QStringLiteral("Images")).toList();
        // ASSERT leaves the whole test, so the cases after a wrong count are not run.
        ASSERT_EQ(images.size(), c.images);
        for (const QVariant &image : images)
            EXPECT_FALSE(image.value<QImage>().isNull());
        // With the second argument false the key itself must be missing, not present with an empty
        // list.
        EXPECT_FALSE(getDictFromID3Tag(path, false).contains(QStringLiteral("Images")));
        EXPECT_TRUE(hasTagValues(record));
    }
    // The first picture of the 2.3 tag survived its unsynchronisation whole.
    const QVariantMap v23 = getDictFromID3Tag(dir.filePath(QStringLiteral("v23.mp3")), true);
    // value(0) on an empty list gives an invalid variant and then a null image, so a lost picture
    // fails the comparison instead of crashing.
    EXPECT_EQ(v23.value(QStringLiteral("Images")).toList().value(0).value<QImage>().size(), QSize(5, 4));
    // MPEG frames give a duration.
    EXPECT_EQ(v23.value(QStringLiteral("Total Time Seconds")).toInt(), 1);
}

// Where TagLib's own reading departs from the reader's rules, the rules hold: one small file
// for each.
TEST_F(AudioTagsTest, TheReadersRulesOverTagLibsReading)
{
    const QByteArray jpeg = picture(6, 5, "JPG");
    // The literal is split after \xa9 in front of ART because a hex escape takes in every hex
    // digit that follows, and A is one; the n of nam is not.
    QByteArray cutM4a = mp4({{"\xa9nam", "Partial"}, {"\xa9" "ART", "Downloader"}, {"covr", jpeg}});
    // Cuts the file 40 bytes from the start of the picture's atom name. Name and artist stand
    // before it and stay whole, while the sizes written ahead of the picture now claim more than
    // the file holds.
    cutM4a = cutM4a.left(cutM4a.indexOf("covr") + 40);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QVariantMap expected;
        // Keys that must be missing altogether, as opposed to those expected with an empty text,
        // which belong in expected.
        QStringList absent;
        int images;
    };
    // Size bytes of FF FF FF FF, in the tag's header or in a frame's: the frames before keep.
    const auto badSize = [](int version, const char *frame) {
        QByteArray tag = id3v2(version, {{"TIT2", latin1Text("Kept")}, {"TPE1", latin1Text("Band")}});
        // A tag header is "ID3", two version bytes and one flags byte, so its size field starts at
        // offset 6. A 2.3 or 2.4 frame starts with a four-letter id, and its size follows at once,
        // hence + 4.
        const qsizetype at = frame ? tag.indexOf(frame) + 4 : 6;
        tag.replace(at, 4, QByteArray(4, '\xff'));
        return tag + mpegFrames();
    };
    // When both year frames are present the tag's version decides: 2.4 takes TDRC as a number, 2.3
    // takes TYER as text. A stray zero byte in front of the JPEG data must not lose the picture.
    // Text encoding bytes beyond the defined 0 to 3, here 5 and 9, are read as Latin-1, so E9
    // becomes é. A frame without any content gives an empty value, and the frames after it are
    // still read.
    const QList<Case> cases = {
        {"tag-size-ff-v23.mp3", badSize(3, nullptr), {{"Name", "Kept"}, {"Artist", "Band"}}, {}, 0},
        {"tag-size-ff-v24.mp3", badSize(4, nullptr), {{"Name", "Kept"}, {"Artist", "Band"}}, {}, 0},
        {"frame-size-ff-v23.mp3", badSize(3, "TPE1"), {{"Name", "Kept"}}, {"Artist"}, 0},
        {"frame-size-ff-v24.mp3", badSize(4, "TPE1"), {{"Name", "Kept"}}, {"Artist"}, 0},
        {"v24-year.mp3",
         id3v2(4, {{"TDRC", latin1Text("2004-05-12")}, {"TYER", latin1Text("1999")}}) + mpegFrames(),
         {{"Year", 2004}},
         {},
         0},
        {"v23-year.mp3",
         id3v2(3, {{"TYER", latin1Text("1999")}, {"TDRC", latin1Text("2004")}}) + mpegFrames(),
         {{"Year", "1999"}},
         {},
         0},
        {"cut.m4a", cutM4a, {{"Name", "Partial"}, {"Artist", "Downloader"}}, {}, 0},
        {"zero-before-picture.mp3",
         id3v2(3, {{"TIT2", latin1Text("Old tagger")}, {"APIC", apicBody(QByteArray(1, 0) + jpeg)}}) + mpegFrames(),
         {{"Name", "Old tagger"}},
         {},
         1},
        {"encoding-5.mp3",
         id3v2(3, {{"TIT2", QByteArray(1, 5) + "Caf\xe9"}, {"TPE1", QByteArray(1, 9) + "\xc9t\xe9"}}) + mpegFrames(),
         {{"Name", QStringLiteral("Caf\u00e9")}, {"Artist", QStringLiteral("\u00c9t\u00e9")}},
         {},
         0},
        {"empty-frame.mp3",
         id3v2(3, {{"TPE1", latin1Text("Artist")}, {"TIT2", QByteArray()}, {"TALB", latin1Text("Album after")}}) + mpegFrames(),
         {{"Artist", "Artist"}, {"Album", "Album after"}, {"Name", ""}},
         {},
         0},
        {"empty-frame-v24.mp3",
         id3v2(4, {{"TPE1", latin1Text("Artist")}, {"TIT2", QByteArray()}, {"TALB", latin1Text("Album after")}}) + mpegFrames(),
         {{"Artist", "Artist"}, {"Album", "Album after"}, {"Name", ""}},
         {},
         0},
        {"v5.mp3",
         [] {
             QByteArray tag = id3v2(4, {{"TIT2", latin1Text("Future")}});
             // Byte 3 of the tag is its major version. With 5 there, neither this tag nor the
             // ID3v1 tag at the file's end may supply a value, which is why title, artist and year
             // are listed as absent.
             tag[3] = 5;
             return tag + mpegFrames() + id3v1("Old title", "X", "1999", 1, 3);
         }(),
         {},
         {"Name", "Artist", "Year"},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name), c.bytes);
        const QVariantMap record = getDictFromID3Tag(path, true);
        EXPECT_EQ(record.value(QStringLiteral("Path")).toString(), path);
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            EXPECT_TRUE(record.contains(it.key())) << it.key().toStdString();
            EXPECT_EQ(record.value(it.key()), it.value()) << it.key().toStdString() << " = "
                                                          << record.value(it.key()).toString().toStdString();
            EXPECT_EQ(record.value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
        }
        for (const QString &key : c.absent)
            EXPECT_FALSE(record.contains(key)) << key.toStdString();
        const QVariantList images = record.value(QStringLiteral("Images")).toList();
        ASSERT_EQ(images.size(), c.images);
        for (const QVariant &image : images)
            EXPECT_EQ(image.value<QImage>().size(), QSize(6, 5));
    }
    // The mended tag is read from memory: the file itself is as it was.
    QFile written(dir.filePath(QStringLiteral("empty-frame.mp3")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The expected bytes are built again with the same calls as in the case above, so a change to
    // that case has to be made here too.
    EXPECT_EQ(written.readAll(), id3v2(3, {{"TPE1", latin1Text("Artist")}, {"TIT2", QByteArray()}, {"TALB", latin1Text("Album after")}})
                                     + mpegFrames());
}

// Every frame up to the tag's end is read, whatever the version and the header's flags: with or
// without an extended header (of the smallest form, with a CRC and restrictions, with a size
// that counts the other version's way or is no sync-safe number), with or without padding after
// the last frame, unsynchronised or not, with size bytes of FF FF FF FF, with a footer. The
// lyrics, the last frame of such a tag, come too.
TEST_F(AudioTagsTest, EveryFrameUpToTheTagsEndIsRead)
{
    // The album, the last frame, is short (TagLib lost the frames within an extended header's
    // length of the end) and ends in FF E9, which unsynchronisation breaks up with a zero byte.
    const QString album = QStringLiteral("A\u00ff\u00e9");
    // ID3v2.2 uses three-letter frame ids, the later versions four-letter ones; the contents are
    // the same, so one set of expectations serves all versions.
    const auto frames = [](int version) -> Frames {
        // In an unsynchronised tag the album's bytes 41 FF E9 are stored as 41 FF 00 E9. A reader
        // that left the zero in would return four characters instead of three.
        const QByteArray data[] = {latin1Text("Title"), latin1Text("Artist"), latin1Text("A\xff\xe9")};
        if (version == 2)
            return {{"TT2", data[0]}, {"TP1", data[1]}, {"TAL", data[2]}};
        return {{"TIT2", data[0]}, {"TPE1", data[1]}, {"TALB", data[2]}};
    };
    // Flags 0x30, then the CRC's length and five bytes, the restrictions' length and one byte.
    const QByteArray crcAndRestrictions = syncsafe(14) + QByteArray("\x01\x30\x05\x01\x7f\x7f\x7f\x7f\x01\x00", 10);
    // By the standard, a 2.3 extended header's size leaves out its own four bytes and a 2.4 one's
    // includes them. With a CRC, 2.3 thus states 10 for 10 bytes that follow, and 2.4 with
    // restrictions states 14 for 4 + 10. The two entries about the size field swap the rules: 2.3
    // states 10 for 4 + 6 bytes, and 2.4 states 2 for the two bytes after the field. The byte
    // strings are given explicit lengths because a zero inside would otherwise end them.
    const struct
    {
        const char *name;
        int version;
        QByteArray extendedHeader;
    } headers[] = {
        {"2.2", 2, {}},
        {"2.3", 3, {}},
        {"2.3, extended header", 3, plainExtendedHeader(3)},
        {"2.3, extended header with a CRC", 3, be32(10) + QByteArray("\x80\0\0\0\0\0\xff\xff\xff\xff", 10)},
        {"2.3, extended header counting its size field", 3, be32(10) + QByteArray(6, 0)},
        {"2.4", 4, {}},
        {"2.4, extended header", 4, plainExtendedHeader(4)},
        {"2.4, extended header with a CRC and restrictions", 4, crcAndRestrictions},
        {"2.4, extended header leaving out its size field", 4, syncsafe(2) + QByteArray("\x01\x00", 2)},
        {"2.4, extended header of size FF FF FF FF", 4, QByteArray(4, '\xff') + QByteArray("\x01\x00", 2)},
    };
    // The album matters most here: it is the last frame, so it is the first to go when the tag's
    // end is set too early.
    auto expectWhole = [&](const QString &path) {
        const QVariantMap record = getDictFromID3Tag(path, false);
        EXPECT_EQ(record.value(QStringLiteral("Name")).toString(), QStringLiteral("Title"));
        EXPECT_EQ(record.value(QStringLiteral("Artist")).toString(), QStringLiteral("Artist"));
        EXPECT_EQ(record.value(QStringLiteral("Album")).toString(), album);
    };
    // Shared by all loops below so that each file gets a name of its own. Ten headers with two
    // paddings, two unsynchronisation settings and two size forms make 80 files before the footer
    // ones.
    int count = 0;
    for (const auto &header : headers)
        for (const int padding : {0, 16})
            for (const bool unsync : {false, true})
                for (const bool sizeFF : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("%1; padding %2%3%4")
                                     .arg(QLatin1String(header.name))
                                     .arg(padding)
                                     .arg(unsync ? QStringLiteral("; unsynchronised") : QString())
                                     .arg(sizeFF ? QStringLiteral("; tag size FF FF FF FF") : QString())
                                     .toStdString());
                    QByteArray tag =
                        id3v2Tag(header.version, frames(header.version), unsync, header.extendedHeader, padding);
                    // Done on the finished tag, so only the size field is spoilt and the frames
                    // stay as built. The reader then has to find where the frames end from the
                    // bytes themselves, with audio following directly.
                    if (sizeFF)
                        tag.replace(6, 4, QByteArray(4, '\xff'));
                    expectWhole(file(QStringLiteral("%1.mp3").arg(++count), tag + mpegFrames(4)));
                }
    // Padding is 0 here because ID3v2.4 does not allow padding together with a footer.
    for (const QByteArray &extendedHeader : {QByteArray(), plainExtendedHeader(4)}) {
        SCOPED_TRACE(extendedHeader.isEmpty() ? "2.4 with a footer" : "2.4 with an extended header and a footer");
        expectWhole(file(QStringLiteral("footer%1.mp3").arg(++count),
                         id3v2Tag(4, frames(4), false, extendedHeader, 0, true) + mpegFrames(4)));
    }

    // The lyrics frame comes last, behind the longest extended header, so a reader that counts
    // that header's length twice would miss it.
    const QString lyrics = file(QStringLiteral("lyrics.mp3"),
                                id3v2Tag(4, {{"TIT2", latin1Text("Song")}, {"USLT", usltBody("Words")}}, false,
                                         crcAndRestrictions, 0)
                                    + mpegFrames(4));
    EXPECT_EQ(lyricsOfFile(lyrics), QStringLiteral("Words"));

    // Extended headers that lead to no frame: the record says where the file is, and no more.
    const QByteArray nowhere[] = {QByteArray("\0\0", 2),
                                  syncsafe(6) + QByteArray("\x01\x00\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f", 10),
                                  QByteArray(24, '\xff')};
    // The first entry is too short for a size field. The second states 6, and whether or not that
    // counts the field itself, only 7F bytes follow, which form no frame id. The third is nothing
    // but FF. Each is tried as a 2.3 and as a 2.4 tag.
    for (const QByteArray &extendedHeader : nowhere)
        for (const int version : {3, 4}) {
            const QString path = file(QStringLiteral("nowhere%1.mp3").arg(++count),
                                      id3v2Tag(version, {}, false, extendedHeader, 0) + mpegFrames(4));
            const QVariantMap record = getDictFromID3Tag(path, true);
            EXPECT_EQ(record.value(QStringLiteral("Path")).toString(), path);
            EXPECT_FALSE(hasTagValues(record)) << extendedHeader.toHex().toStdString();
            EXPECT_EQ(lyricsOfFile(path), QString());
        }
}

TEST_F(AudioTagsTest, EmptyUntaggedDamagedAndOversizedFiles)
{
    // A missing file, and one of just 16 bytes without any audio, give a record with no keys at
    // all, not even the path.
    EXPECT_TRUE(getDictFromID3Tag(dir.filePath(QStringLiteral("missing.mp3")), true).isEmpty());
    EXPECT_TRUE(getDictFromID3Tag(file(QStringLiteral("tiny.mp3"), QByteArray(16, 'x')), true).isEmpty());
    const QString plain = file(QStringLiteral("plain.mp3"), mpegFrames());
    const QVariantMap untagged = getDictFromID3Tag(plain, true);
    EXPECT_EQ(untagged.value(QStringLiteral("Path")).toString(), plain);
    // The path alone does not count as a tag value, so a caller can tell an untagged audio file
    // from a tagged one.
    EXPECT_FALSE(hasTagValues(untagged));
    // A tag that claims more than the file holds keeps what could be read.
    QByteArray cut = id3v2(3, {{"TIT2", latin1Text("Kept")}, {"TPE1", latin1Text("Lost artist name")}});
    // Keeps the ten-byte header of the artist frame and two bytes of its content, so the frame's
    // stated size runs past the end of the file.
    cut = cut.left(cut.indexOf("TPE1") + 12);
    const QVariantMap damaged = getDictFromID3Tag(file(QStringLiteral("cut.mp3"), cut), true);
    EXPECT_EQ(damaged.value(QStringLiteral("Path")).toString(), dir.filePath(QStringLiteral("cut.mp3")));
    // A picture too big to be a cover is refused before it is decoded; so is one of 9000 pixels.
    QByteArray huge = picture(2, 2, "JPG");
    // The zeros go behind a valid small JPEG, and decoders normally ignore bytes after the image's
    // end. The null result therefore comes from the byte limit, which the JPEG's own length pushes
    // the total over.
    huge += QByteArray(int(kMaxPictureBytes), 0);
    EXPECT_TRUE(decodeTagPicture(huge).isNull());
    // One pixel high, so it is small in bytes and in area; it is the length of a side that gets it
    // refused. The 8 by 8 PNG below shows that the format itself is accepted.
    EXPECT_TRUE(decodeTagPicture(picture(9000, 1, "PNG")).isNull());
    EXPECT_FALSE(decodeTagPicture(picture(8, 8, "PNG")).isNull());
    const QString big = file(QStringLiteral("big.mp3"), id3v2(3, {{"TIT2", latin1Text("Big")}, {"APIC", apicBody(huge)}}) + mpegFrames(2));
    const QVariantMap bigRecord = getDictFromID3Tag(big, true);
    EXPECT_EQ(bigRecord.value(QStringLiteral("Name")).toString(), QStringLiteral("Big"));
    // Refusing the picture costs only the picture: the title is still read, and the Images key is
    // left out instead of holding an empty list.
    EXPECT_FALSE(bigRecord.contains(QStringLiteral("Images")));
}

TEST_F(AudioTagsTest, LyricsFromTheFilesOwnTag)
{
    // The two bytes C3 A9 must come back as the single letter é, and the line break inside the
    // lyrics must stay.
    const QString mp3 = file(QStringLiteral("l.mp3"), id3v2(3, {{"USLT", usltBody("First line\nSecond \xc3\xa9")}}) + mpegFrames());
    EXPECT_EQ(lyricsOfFile(mp3), QStringLiteral("First line\nSecond \u00e9"));
    const QString m4a = file(QStringLiteral("l.m4a"), mp4({{"\xa9lyr", "MP4 words"}}));
    EXPECT_EQ(lyricsOfFile(m4a), QStringLiteral("MP4 words"));
    const QString fl = file(QStringLiteral("l.flac"), flac({"LYRICS=Flac words"}, QByteArray()));
    EXPECT_EQ(lyricsOfFile(fl), QStringLiteral("Flac words"));
    // Audio without a tag gives an empty text, so callers need no separate check for a missing
    // tag.
    EXPECT_EQ(lyricsOfFile(file(QStringLiteral("none.mp3"), mpegFrames())), QString());
}

} // namespace
