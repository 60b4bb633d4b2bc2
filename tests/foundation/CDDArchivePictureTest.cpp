/*
 * Checks how pictures pass through CDDArchive: a writing archive takes them through SetData, then
 * its values and packageContent() are inspected, and some tests read them back through reader()
 * and GetData. In-memory archives keep the file bytes inside the value, while document packages
 * collect them as entries and set the picture's data reference to the entry's name. The tests
 * share state outside the archives: files in CCEnvironment::tempPath(), the image registry, the
 * save-as-template flag and the FTSavePlainTIFF setting. The flag and the setting must be in place
 * before the SetData call they affect, and are put back afterwards.
 */
#include "foundation/CCEnvironment.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/CDDPicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(2, 2, w / 2, h / 2, QColor(200, 30, 40));
    // Half-transparent blue blends over the white fill, so the pixels stay opaque although the
    // format has an alpha channel. For 20 x 10 this rectangle is 6 x 3 at (10, 5), by integer
    // division.
    p.fillRect(w / 2, h / 2, w / 3, h / 3, QColor(20, 80, 200, 128));
    return img;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void putInTemp(const QString &name, const QByteArray &bytes)
{
    QFile f(QDir(CCEnvironment::tempPath()).filePath(name));
    // A fatal assertion returns from this helper only, so the calling test goes on after a failed
    // open. QFile's destructor closes the file on return, which puts the bytes on disk before an
    // archive looks for them.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The values of the first image's TIFF tags (tag → first value), read from the file's header:
// 259 the compression (1 none, 5 LZW), 277 the samples per pixel.
QHash<int, quint32> tiffTags(const QByteArray &tiff)
{
    QHash<int, quint32> tags;
    // The 8-byte header ends with the offset of the first directory, at byte 4; shorter input
    // gives an empty table.
    if (tiff.size() < 8)
        return tags;
    const bool little = tiff.startsWith("II");
    const auto u16 = [&](qsizetype at) -> quint32 {
        // Reads past the end give 0, so a truncated file yields zeros or no tags instead of an
        // access outside the array.
        if (at + 2 > tiff.size())
            return 0;
        const auto b = reinterpret_cast<const uchar *>(tiff.constData() + at);
        return little ? quint32(b[0] | b[1] << 8) : quint32(b[0] << 8 | b[1]);
    };
    const auto u32 = [&](qsizetype at) -> quint32 {
        if (at + 4 > tiff.size())
            return 0;
        const auto b = reinterpret_cast<const uchar *>(tiff.constData() + at);
        return little ? quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24
                      : quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
    };
    const qsizetype ifd = u32(4);
    const quint32 count = u16(ifd);
    for (quint32 i = 0; i < count; ++i) {
        // A directory is a 2-byte count followed by 12-byte entries: tag at 0, type at 2, value
        // count at 4, value at 8. With the directory at 8, entry 2 starts at 8 + 2 + 24 = 34.
        const qsizetype entry = ifd + 2 + qsizetype(i) * 12;
        const int type = int(u16(entry + 2));
        // Type 3 is a 16-bit value at the start of the 4-byte field. Read as 32 bits in a
        // big-endian file, a 5 would come out as 0x00050000.
        tags.insert(int(u16(entry)), type == 3 ? u16(entry + 8) : u32(entry + 8));
    }
    return tags;
}

CDDArchive reader(const QVariantMap &values, const QString &path = QString())
{
    CDDArchive a(false, kPackageDocument, path);
    a.Attach(values);
    return a;
}

} // namespace

TEST(CDDArchivePicture, InMemoryArchivesKeepPicturesInline)
{
    const QByteArray png = encoded(pattern(20, 10), "png");
    CDDPicture picture(CDDImage::fromData(png));
    picture.setLinkBackData({{QStringLiteral("editor"), QStringLiteral("Glyphora")}});
    CDDArchive w(true, kPackageInMemory);
    w.SetData(key_Picture, picture);
    EXPECT_TRUE(w.packageContent().isEmpty());
    // Equality with the encoded bytes shows that the original file is kept and not encoded again.
    EXPECT_EQ(w.value(key_Picture).toMap().value(QStringLiteral("Data")).toByteArray(), png);
    EXPECT_EQ(w.value("Picture-LinkBack").typeId(), QMetaType::QByteArray);

    CDDPicture back;
    // reader() makes a document-package archive, so this also shows that such a reader accepts the
    // inline form written by an in-memory one.
    ASSERT_TRUE(reader(w.Dettach()).GetData(key_Picture, back));
    ASSERT_TRUE(back.getData());
    EXPECT_EQ(back.getData()->fileData(), png);
    EXPECT_EQ(back.linkBackData(), picture.linkBackData());
}

TEST(CDDArchivePicture, DocumentPackagesTakeOnlyThePicturesOwnFile)
{
    const QByteArray mine = encoded(pattern(16, 16), "png");
    const QByteArray stale = encoded(pattern(8, 8), "png");
    // The temporary folder already has a photo.png with other content, whereas its own.png matches
    // the picture byte for byte. The two writes below differ in just this respect.
    putInTemp(QStringLiteral("photo.png"), stale);
    putInTemp(QStringLiteral("own.png"), mine);

    CDDArchive w(true, kPackageDocument);
    CDDPicture renamed(CDDImage::fromData(mine));
    renamed.setDataRef(QStringLiteral("photo.png"));
    w.SetData(key_Picture, renamed);
    CDDPicture own(CDDImage::fromData(mine));
    own.setDataRef(QStringLiteral("/somewhere/else/own.png"));
    w.SetData(key_MaskPicture, own);

    EXPECT_FALSE(w.value(key_Picture).isValid());
    const QList<CDDPackageEntry> entries = w.packageContent();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].data, mine);
    // Reusing the name would tie the picture to the stale 8 x 8 file, so the entry needs a fresh
    // name that keeps the .png suffix.
    EXPECT_NE(entries[0].dataRef, QStringLiteral("photo.png"));
    EXPECT_TRUE(entries[0].dataRef.endsWith(QLatin1String(".png")));
    EXPECT_EQ(renamed.getDataRef().getData(), entries[0].dataRef);
    // The folder part of the reference is dropped, and the bare name is kept because the file
    // found under it has the same bytes.
    EXPECT_EQ(entries[1], (CDDPackageEntry{mine, QStringLiteral("own.png")}));
    EXPECT_EQ(own.getDataRef().getData(), QStringLiteral("own.png"));
}

TEST(CDDArchivePicture, BitmapsWithoutAFileBecomeTiff)
{
    const QImage pixels = pattern(64, 48).convertToFormat(QImage::Format_RGB32);
    // An earlier value of the setting would change the first write; with the key absent LZW is
    // expected.
    QSettings().remove(QStringLiteral("FTSavePlainTIFF"));
    CDDArchive w(true, kPackageDocument);
    CDDPicture lzw(CDDImage::fromImage(pixels));
    w.SetData(key_Picture, lzw);
    // The setting has taken effect by the time SetData returns: switching it between two writes
    // gives two compressions within one archive, and removing it before packageContent() is called
    // does not alter the second entry.
    QSettings().setValue(QStringLiteral("FTSavePlainTIFF"), true);
    CDDPicture plain(CDDImage::fromImage(pixels));
    w.SetData(key_Mask, plain);
    QSettings().remove(QStringLiteral("FTSavePlainTIFF"));

    const QList<CDDPackageEntry> entries = w.packageContent();
    ASSERT_EQ(entries.size(), 2);
    for (const CDDPackageEntry &e : entries) {
        EXPECT_TRUE(e.dataRef.startsWith(QLatin1String("si")) && e.dataRef.endsWith(QLatin1String(".tif"))) << e.dataRef.toStdString();
        QBuffer buffer;
        buffer.setData(e.data);
        QImageReader r(&buffer, "tiff");
        // Both compressions are lossless, so the pixels must match exactly once the formats agree.
        EXPECT_EQ(r.read().convertToFormat(QImage::Format_RGB32), pixels);
    }
    EXPECT_LT(entries[0].data.size(), entries[1].data.size()); // LZW against uncompressed
    EXPECT_EQ(tiffTags(entries[0].data).value(259), 5u) << "LZW";
    EXPECT_EQ(tiffTags(entries[1].data).value(259), 1u) << "plain";
}

// An opaque photo without its file (a cover decoded from a track's tags) is stored as an LZW
// TIFF of its colour samples only: no alpha channel it does not have.
TEST(CDDArchivePicture, OpaquePhotosBecomeLzwTiffWithoutAnAlphaChannel)
{
    QImage photo(800, 800, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    QSettings().remove(QStringLiteral("FTSavePlainTIFF"));
    CDDArchive w(true, kPackageDocument);
    CDDPicture cover(CDDImage::fromImage(photo));
    w.SetData(key_Picture, cover);
    const QList<CDDPackageEntry> entries = w.packageContent();
    ASSERT_EQ(entries.size(), 1);
    const QHash<int, quint32> tags = tiffTags(entries[0].data);
    EXPECT_EQ(tags.value(259), 5u) << "LZW";
    // Format_RGB32 has a fourth, unused byte per pixel; storing it would make this 4.
    EXPECT_EQ(tags.value(277), 3u) << "samples per pixel";
    QBuffer buffer;
    buffer.setData(entries[0].data);
    QImageReader r(&buffer, "tiff");
    EXPECT_EQ(r.read().convertToFormat(QImage::Format_RGB32), photo);
}

TEST(CDDArchivePicture, PicturesNotLoadedYetComeFromTheTemporaryFolder)
{
    const QByteArray bytes = encoded(pattern(10, 10), "jpg");
    putInTemp(QStringLiteral("scan.jpg"), bytes);
    CDDArchive w(true, kPackageDocument);
    // This picture has a reference but no image, so SetData has to find the bytes by the file name
    // alone in the temporary folder.
    CDDPicture waiting;
    waiting.setDataRef(QStringLiteral("/Volumes/Old/scan.jpg"));
    w.SetData(key_Picture, waiting);
    // The JPEG bytes must arrive unchanged; encoding them again would lose the equality.
    EXPECT_EQ(w.packageContent(), (QList<CDDPackageEntry>{{bytes, QStringLiteral("scan.jpg")}}));
    EXPECT_EQ(waiting.getDataRef().getData(), QStringLiteral("scan.jpg"));

    CDDPicture missing;
    missing.setDataRef(QStringLiteral("../gone.jpg"));
    w.SetData(key_Mask, missing);
    // No file of that name was put in the folder, so no entry is added and the reference keeps its
    // path, unlike the one above.
    EXPECT_EQ(w.packageContent().size(), 1);
    EXPECT_EQ(missing.getDataRef().getData(), QStringLiteral("../gone.jpg"));
}

TEST(CDDArchivePicture, NamedPicturesAndLinkFilesStayInsideTheirFolders)
{
    const QByteArray png = encoded(pattern(12, 12), "png");
    CDDImageRef star = CDDImage::fromData(png);
    ASSERT_TRUE(CDDImageRegistry::setName(star, QStringLiteral("FULLSIZE_Star.png")));
    // The flag has to be on during SetData. The registered image is then stored by name, without
    // its FULLSIZE_ prefix, in place of its bytes.
    CCEnvironment::setSaveAsTemplate(true);
    CDDArchive w(true, kPackageDocument);
    CDDPicture picture(star);
    picture.setLinkBackData({{QStringLiteral("k"), qint64(1)}});
    w.SetData(key_Picture, picture);
    CCEnvironment::setSaveAsTemplate(false);
    EXPECT_EQ(w.value(key_Picture), QStringLiteral("Star.png"));
    // The single entry is the link-back file, not the picture; the value under the link key holds
    // its name.
    ASSERT_EQ(w.packageContent().size(), 1);
    const QString linkName = w.value("Picture-LinkBack").toString();
    EXPECT_EQ(linkName, w.packageContent().at(0).dataRef);
    EXPECT_TRUE(linkName.endsWith(QLatin1String(".xml")));

    CDDPicture back;
    ASSERT_TRUE(reader({{QString::fromLatin1(key_Picture), QStringLiteral("Star.png")}}).GetData(key_Picture, back));
    // The shortened name leads back to the very image registered under the prefixed one.
    EXPECT_EQ(back.getData(), star);

    CDDPicture unknown;
    for (const QString &name : {QStringLiteral("No Such Art.png"), QStringLiteral("../../etc/passwd"), QString()})
        EXPECT_FALSE(reader({{QString::fromLatin1(key_Picture), name}}).GetData(key_Picture, unknown));
    EXPECT_FALSE(unknown.getData());

    // Damaged inline pictures and link names that leave the package are refused.
    const QVariantMap damaged{{QString::fromLatin1(key_Picture), QVariantMap{{QStringLiteral("Picture Version"), QStringLiteral("1")},
                                                                             {QStringLiteral("Data"), QByteArray("not a picture")}}},
                              {QStringLiteral("Picture-LinkBack"), QStringLiteral("../link.xml")}};
    // A real folder is passed as the path so that the "../" in the link name has something to
    // leave.
    EXPECT_FALSE(reader(damaged, QDir::tempPath()).GetData(key_Picture, unknown));
    EXPECT_TRUE(unknown.linkBackData().isEmpty());
    // A picture value is expected as a string or a map, so a list is refused.
    EXPECT_FALSE(reader({{QString::fromLatin1(key_Picture), QStringList{QStringLiteral("x")}}}).GetData(key_Picture, unknown));
}
