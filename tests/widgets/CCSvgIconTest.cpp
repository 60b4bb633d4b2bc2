#include "widgets/CCSvgIcon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

// A picture of one colour filling a viewBox of the given size.
QByteArray solidSvg(const char *colour, int width = 16, int height = 16)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(colour))
        .toUtf8();
}

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QRgb centre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

// The file is read when the icon is first drawn, not when it is made, and only then: what the
// file holds at the first drawing is what every later drawing shows.
TEST(CCSvgIcon, TheFileIsReadAtTheFirstDrawingAndOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.svg"));
    ASSERT_TRUE(write(path, solidSvg("#ff0000")));
    const QIcon icon = CCSvgIcon(path);
    ASSERT_TRUE(write(path, solidSvg("#0000ff")));
    const QPixmap first = icon.pixmap(QSize(24, 24));
    ASSERT_EQ(first.size(), QSize(24, 24));
    EXPECT_EQ(centre(first), qRgb(0, 0, 255));
    ASSERT_TRUE(write(path, solidSvg("#00ff00")));
    EXPECT_EQ(centre(icon.pixmap(QSize(48, 48))), qRgb(0, 0, 255));
}

// Drawn into a painter, the icon fills the rectangle at the device's pixel ratio; a wide picture
// keeps its proportions.
TEST(CCSvgIcon, DrawsAtThePaintersRatioAndKeepsItsProportions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.svg"));
    ASSERT_TRUE(write(path, solidSvg("#000000", 32, 16)));
    const QIcon icon = CCSvgIcon(path);
    EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(64, 32));

    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        icon.paint(&painter, QRect(0, 0, 20, 20));
    }
    // 20 by 10 points, centred: rows 5 to 14 in points, 10 to 29 in pixels.
    EXPECT_EQ(canvas.pixel(20, 4), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(2, 12), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(37, 27), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(20, 35), qRgb(255, 255, 255));
}

// The disabled look is the style's, as for any other icon; the normal one is left as drawn.
TEST(CCSvgIcon, TheDisabledLookComesFromTheStyle)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("red.svg"));
    ASSERT_TRUE(write(path, solidSvg("#ff0000")));
    const QIcon icon = CCSvgIcon(path);
    const QRgb normal = centre(icon.pixmap(QSize(16, 16), QIcon::Normal));
    const QRgb disabled = centre(icon.pixmap(QSize(16, 16), QIcon::Disabled));
    EXPECT_EQ(normal, qRgb(255, 0, 0));
    EXPECT_NE(disabled, normal);
}

// A missing file makes a null icon; a damaged one draws nothing.
TEST(CCSvgIcon, AMissingOrDamagedFileDrawsNothing)
{
    QTemporaryDir dir;
    EXPECT_TRUE(CCSvgIcon(dir.filePath(QStringLiteral("none.svg"))).isNull());
    const QString damaged = dir.filePath(QStringLiteral("damaged.svg"));
    ASSERT_TRUE(write(damaged, QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=")));
    const QIcon icon = CCSvgIcon(damaged);
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.pixmap(QSize(16, 16)).isNull());
    QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        icon.paint(&painter, canvas.rect());
    }
    EXPECT_EQ(canvas.pixel(8, 8), qRgb(255, 255, 255));
}

// A picture drawn ahead on the icons' thread is the very picture drawn in place, in every look,
// and keeps the file's proportions; at a size other than the one asked for, or from a damaged
// file, the icon draws as one not drawn ahead.
TEST(CCSvgIcon, APictureDrawnAheadIsThePictureDrawnInPlace)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray content;
        QSize ahead;
        QSize drawn;
    };
    const QByteArray circle("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
                            "<circle cx=\"10\" cy=\"5\" r=\"4\" fill=\"#3080c0\" stroke=\"#000\"/></svg>");
    const Case cases[] = {
        {"wide", circle, QSize(24, 24), QSize(24, 24)},
        {"another size", circle, QSize(24, 24), QSize(40, 40)},
        {"square", solidSvg("#20a040"), QSize(16, 16), QSize(16, 16)},
        {"damaged", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width="), QSize(16, 16), QSize(16, 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString aheadPath = dir.filePath(QStringLiteral("ahead-%1.svg").arg(QLatin1String(c.name)));
        const QString inPlacePath = dir.filePath(QStringLiteral("in-place-%1.svg").arg(QLatin1String(c.name)));
        ASSERT_TRUE(write(aheadPath, c.content));
        ASSERT_TRUE(write(inPlacePath, c.content));
        const QIcon ahead = CCSvgIcon(aheadPath, c.ahead);
        const QIcon inPlace = CCSvgIcon(inPlacePath);
        EXPECT_EQ(ahead.actualSize(c.drawn), inPlace.actualSize(c.drawn));
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage a = ahead.pixmap(c.drawn, mode).toImage(), b = inPlace.pixmap(c.drawn, mode).toImage();
            EXPECT_EQ(a.isNull(), b.isNull());
            EXPECT_EQ(a, b) << "mode " << int(mode);
        }
    }
    CCFinishSvgIconsAhead();
}

// An icon drawn ahead at several sizes (a window icon) has each of them ready before it is first
// drawn: with its file gone by then, every size asked for ahead still draws, as it would in
// place, while a size not asked for has nothing to draw from.
TEST(CCSvgIcon, AnIconDrawnAheadAtSeveralSizesHasEachReady)
{
    QTemporaryDir dir;
    const QByteArray content("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
                             "<circle cx=\"32\" cy=\"32\" r=\"28\" fill=\"#c04020\" stroke=\"#000\" stroke-width=\"3\"/></svg>");
    const QString aheadPath = dir.filePath(QStringLiteral("ahead.svg"));
    const QString inPlacePath = dir.filePath(QStringLiteral("in-place.svg"));
    ASSERT_TRUE(write(aheadPath, content));
    ASSERT_TRUE(write(inPlacePath, content));
    const QList<QSize> sizes{QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128)};
    const QIcon ahead = CCSvgIcon(aheadPath, sizes);
    CCFinishSvgIconsAhead();
    ASSERT_TRUE(QFile::remove(aheadPath));
    const QIcon inPlace = CCSvgIcon(inPlacePath);
    for (const QSize &size : sizes) {
        SCOPED_TRACE(size.width());
        const QImage a = ahead.pixmap(size).toImage(), b = inPlace.pixmap(size).toImage();
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(a.size(), size);
        EXPECT_EQ(a, b);
    }
    EXPECT_TRUE(ahead.pixmap(QSize(48, 48)).isNull());
}
