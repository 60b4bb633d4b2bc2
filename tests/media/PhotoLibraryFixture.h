#pragma once

// A small iPhoto library written by the tests of the photo views: five pictures, the fourth
// without a thumbnail, the fifth a movie; the albums "Library" (all), "Trip" (1, 2, 5) and
// "Home" (3, 4).
#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>

namespace photofixture {

inline void writeImage(const QString &path, const QSize &size, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
}

inline QByteArray keyList(std::initializer_list<int> keys)
{
    QByteArray xml = "<key>KeyList</key><array>";
    for (int key : keys)
        xml += "<string>" + QByteArray::number(key) + "</string>";
    return xml + "</array>";
}

// Three pictures with thumbnails, one without, and a movie; the albums "Trip" (1, 2, 5) and
// "Home" (3, 4).
inline void writeIPhotoLibrary(const QString &root)
{
    QByteArray master;
    const char *captions[] = {nullptr, "Beach day", "Mountain", "Kitchen", "Garden", "Waves"};
    for (int i = 1; i <= 5; ++i) {
        const QString picture = root + QStringLiteral("/pics/p%1.png").arg(i);
        writeImage(picture, QSize(40, 30), QColor(10 * i, 100, 50));
        const QString thumb = i == 4 ? QString() : root + QStringLiteral("/thumbs/p%1.png").arg(i);
        if (!thumb.isEmpty())
            writeImage(thumb, QSize(40, 30), QColor(10 * i, 100, 50));
        master += "<key>" + QByteArray::number(i) + "</key><dict><key>ImagePath</key><string>" + picture.toUtf8()
            + "</string>" + (thumb.isEmpty() ? QByteArray() : "<key>ThumbPath</key><string>" + thumb.toUtf8() + "</string>")
            + "<key>Caption</key><string>" + captions[i] + "</string><key>MediaType</key><string>"
            + (i == 5 ? "Movie" : "Image") + "</string></dict>";
    }
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Master Image List</key><dict>" + master
        + "</dict><key>List of Albums</key><array>"
          "<dict><key>AlbumId</key><integer>1</integer><key>AlbumName</key><string>Library</string><key>Master</key><true/>"
        + keyList({1, 2, 3, 4, 5})
        + "</dict><dict><key>AlbumId</key><integer>7</integer><key>AlbumName</key><string>Trip</string><key>Album Type</key>"
          "<string>Regular</string>" + keyList({1, 2, 5})
        + "</dict><dict><key>AlbumId</key><integer>8</integer><key>AlbumName</key><string>Home</string><key>Album Type</key>"
          "<string>Regular</string>" + keyList({3, 4}) + "</dict></array></dict></plist>\n";
    QFile file(root + QStringLiteral("/AlbumData.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
}

// A library of `events` events ("Event 1", "Event 2", ...), each holding the one picture (its
// own thumbnail), and the album "Trip".
inline void writeIPhotoEvents(const QString &root, int events)
{
    const QString picture = root + QStringLiteral("/pics/p1.png");
    writeImage(picture, QSize(40, 30), QColor(10, 100, 50));
    QByteArray rolls;
    for (int i = 1; i <= events; ++i)
        rolls += "<dict><key>RollName</key><string>Event " + QByteArray::number(i) + "</string>" + keyList({1}) + "</dict>";
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Master Image List</key><dict>"
                           "<key>1</key><dict><key>ImagePath</key><string>" + picture.toUtf8()
        + "</string><key>ThumbPath</key><string>" + picture.toUtf8()
        + "</string><key>MediaType</key><string>Image</string></dict></dict><key>List of Rolls</key><array>" + rolls
        + "</array><key>List of Albums</key><array>"
          "<dict><key>AlbumId</key><integer>1</integer><key>AlbumName</key><string>Library</string><key>Master</key><true/>"
        + keyList({1})
        + "</dict><dict><key>AlbumId</key><integer>7</integer><key>AlbumName</key><string>Trip</string><key>Album Type</key>"
          "<string>Regular</string>" + keyList({1}) + "</dict></array></dict></plist>\n";
    QFile file(root + QStringLiteral("/AlbumData.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
}

// An Aperture library ("ApertureData.xml") of `albums` albums named `name(i)` for i = 1, 2, ...
// below the library's "Photos", each holding the one picture (its own thumbnail).
inline void writeApertureAlbums(const QString &root, int albums, const std::function<QString(int)> &name)
{
    const QString picture = root + QStringLiteral("/pics/p1.png");
    writeImage(picture, QSize(40, 30), QColor(10, 100, 50));
    QByteArray xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>Master Image List</key><dict><key>1</key><dict><key>ImagePath</key><string>" + picture.toUtf8()
        + "</string><key>ThumbPath</key><string>" + picture.toUtf8()
        + "</string><key>MediaType</key><string>Image</string></dict></dict><key>List of Albums</key><array>"
          "<dict><key>AlbumId</key><integer>1</integer><key>AlbumName</key><string>Library</string>"
          "<key>Album Type</key><string>99</string>" + keyList({1}) + "</dict>";
    for (int i = 1; i <= albums; ++i)
        xml += "<dict><key>AlbumId</key><integer>" + QByteArray::number(i + 1) + "</integer><key>AlbumName</key><string>"
            + name(i).toHtmlEscaped().toUtf8() + "</string><key>Album Type</key><string>1</string><key>Parent</key><integer>1"
            "</integer>" + keyList({1}) + "</dict>";
    xml += "</array></dict></plist>\n";
    QFile file(root + QStringLiteral("/ApertureData.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(xml), xml.size());
}

// The titles of the items a user can reach in `menu` and its submenus, in order. A menu that
// does not fit on the screen (its items laid out in more columns than the screen is wide) is a
// failure, and its items count as out of reach.
inline QStringList reachableTitles(QMenu *menu)
{
    QStringList titles;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::function<void(QMenu *)> walk = [&](QMenu *shown) {
        const QSize size = shown->sizeHint();
        if (size.width() > screen.width() || size.height() > screen.height()) {
            ADD_FAILURE() << "the menu \"" << shown->title().toStdString() << "\" of " << shown->actions().size()
                          << " items needs " << size.width() << " x " << size.height() << " pixels";
            return;
        }
        for (QAction *item : shown->actions()) {
            if (item->isSeparator())
                continue;
            if (item->menu())
                walk(item->menu());
            else
                titles << item->text().trimmed();
        }
    };
    walk(menu);
    return titles;
}

} // namespace photofixture
