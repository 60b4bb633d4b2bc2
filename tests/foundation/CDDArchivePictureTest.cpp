#include "foundation/CCEnvironment.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/CDDPicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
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
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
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
    EXPECT_EQ(w.value(key_Picture).toMap().value(QStringLiteral("Data")).toByteArray(), png);
    EXPECT_EQ(w.value("Picture-LinkBack").typeId(), QMetaType::QByteArray);

    CDDPicture back;
    ASSERT_TRUE(reader(w.Dettach()).GetData(key_Picture, back));
    ASSERT_TRUE(back.getData());
    EXPECT_EQ(back.getData()->fileData(), png);
    EXPECT_EQ(back.linkBackData(), picture.linkBackData());
}

TEST(CDDArchivePicture, DocumentPackagesTakeOnlyThePicturesOwnFile)
{
    const QByteArray mine = encoded(pattern(16, 16), "png");
    const QByteArray stale = encoded(pattern(8, 8), "png");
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
    EXPECT_NE(entries[0].dataRef, QStringLiteral("photo.png"));
    EXPECT_TRUE(entries[0].dataRef.endsWith(QLatin1String(".png")));
    EXPECT_EQ(renamed.getDataRef().getData(), entries[0].dataRef);
    EXPECT_EQ(entries[1], (CDDPackageEntry{mine, QStringLiteral("own.png")}));
    EXPECT_EQ(own.getDataRef().getData(), QStringLiteral("own.png"));
}

TEST(CDDArchivePicture, BitmapsWithoutAFileBecomeTiff)
{
    const QImage pixels = pattern(64, 48).convertToFormat(QImage::Format_RGB32);
    QSettings().remove(QStringLiteral("FTSavePlainTIFF"));
    CDDArchive w(true, kPackageDocument);
    CDDPicture lzw(CDDImage::fromImage(pixels));
    w.SetData(key_Picture, lzw);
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
        EXPECT_EQ(r.read().convertToFormat(QImage::Format_RGB32), pixels);
    }
    EXPECT_LT(entries[0].data.size(), entries[1].data.size()); // LZW against uncompressed
}

TEST(CDDArchivePicture, PicturesNotLoadedYetComeFromTheTemporaryFolder)
{
    const QByteArray bytes = encoded(pattern(10, 10), "jpg");
    putInTemp(QStringLiteral("scan.jpg"), bytes);
    CDDArchive w(true, kPackageDocument);
    CDDPicture waiting;
    waiting.setDataRef(QStringLiteral("/Volumes/Old/scan.jpg"));
    w.SetData(key_Picture, waiting);
    EXPECT_EQ(w.packageContent(), (QList<CDDPackageEntry>{{bytes, QStringLiteral("scan.jpg")}}));
    EXPECT_EQ(waiting.getDataRef().getData(), QStringLiteral("scan.jpg"));

    CDDPicture missing;
    missing.setDataRef(QStringLiteral("../gone.jpg"));
    w.SetData(key_Mask, missing);
    EXPECT_EQ(w.packageContent().size(), 1);
    EXPECT_EQ(missing.getDataRef().getData(), QStringLiteral("../gone.jpg"));
}

TEST(CDDArchivePicture, NamedPicturesAndLinkFilesStayInsideTheirFolders)
{
    const QByteArray png = encoded(pattern(12, 12), "png");
    CDDImageRef star = CDDImage::fromData(png);
    ASSERT_TRUE(CDDImageRegistry::setName(star, QStringLiteral("FULLSIZE_Star.png")));
    CCEnvironment::setSaveAsTemplate(true);
    CDDArchive w(true, kPackageDocument);
    CDDPicture picture(star);
    picture.setLinkBackData({{QStringLiteral("k"), qint64(1)}});
    w.SetData(key_Picture, picture);
    CCEnvironment::setSaveAsTemplate(false);
    EXPECT_EQ(w.value(key_Picture), QStringLiteral("Star.png"));
    ASSERT_EQ(w.packageContent().size(), 1);
    const QString linkName = w.value("Picture-LinkBack").toString();
    EXPECT_EQ(linkName, w.packageContent().at(0).dataRef);
    EXPECT_TRUE(linkName.endsWith(QLatin1String(".xml")));

    CDDPicture back;
    ASSERT_TRUE(reader({{QString::fromLatin1(key_Picture), QStringLiteral("Star.png")}}).GetData(key_Picture, back));
    EXPECT_EQ(back.getData(), star);

    CDDPicture unknown;
    for (const QString &name : {QStringLiteral("No Such Art.png"), QStringLiteral("../../etc/passwd"), QString()})
        EXPECT_FALSE(reader({{QString::fromLatin1(key_Picture), name}}).GetData(key_Picture, unknown));
    EXPECT_FALSE(unknown.getData());

    // Damaged inline pictures and link names that leave the package are refused.
    const QVariantMap damaged{{QString::fromLatin1(key_Picture), QVariantMap{{QStringLiteral("Picture Version"), QStringLiteral("1")},
                                                                             {QStringLiteral("Data"), QByteArray("not a picture")}}},
                              {QStringLiteral("Picture-LinkBack"), QStringLiteral("../link.xml")}};
    EXPECT_FALSE(reader(damaged, QDir::tempPath()).GetData(key_Picture, unknown));
    EXPECT_TRUE(unknown.linkBackData().isEmpty());
    EXPECT_FALSE(reader({{QString::fromLatin1(key_Picture), QStringList{QStringLiteral("x")}}}).GetData(key_Picture, unknown));
}
