#pragma once

// A small clip-art library for tests, made by the library maker from 20 SVG pictures with
// titles and keywords in their metadata, one PNG with transparency (which becomes the one
// ".hpi" picture), a copy of one SVG (kept once) and a "BasicShapes" folder.

#include "media/clipart/CCClipArtLibraryMaker.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

namespace clipart_fixture {

struct Picture
{
    const char *folder;
    const char *file;
    const char *title;
    const char *keywords; // comma-separated
    const char *colour;
};

inline const Picture kPictures[] = {
    {"transportation", "red_car.svg", "Red car", "red,car,vehicle", "#d01010"},
    {"transportation", "blue_car.svg", "Blue car", "blue,car,vehicle", "#1010d0"},
    {"transportation", "red_cart.svg", "Red cart", "red,cart,shopping", "#c02020"},
    {"transportation", "racing_cars.svg", "Racing cars", "racing,cars,red", "#e04040"},
    {"transportation", "bus.svg", "Bus", "bus,vehicle", "#e0c010"},
    {"transportation", "bicycle.svg", "Bicycle", "bicycle,bike", "#10a010"},
    {"animals", "ox.svg", "Ox", "ox,animal,farm", "#805020"},
    {"animals/mammals", "cat.svg", "Cat", "cat,animal", "#404040"},
    {"animals", "dog.svg", "Dog", "dog,animal", "#a07040"},
    {"animals/birds", "robin.svg", "Robin", "bird,red", "#c04010"},
    {"recreation/music", "guitar.svg", "Guitar", "guitar,instrument", "#a05010"},
    {"recreation/music", "note.svg", "Music note", "note,music", "#101010"},
    {"Music", "drum.svg", "Drum", "drum,instrument", "#803080"},
    {"food", "apple.svg", "Apple", "apple,fruit,red", "#d02020"},
    {"food", "banana.svg", "Banana", "banana,fruit", "#f0e020"},
    {"plants", "tree.svg", "Tree", "tree,plant", "#208020"},
    {"plants", "rose.svg", "Red rose", "rose,flower,red", "#e01040"},
    {"office", "phone.svg", "Telephone", "telephone,office", "#303030"},
    {"unsorted", "star.svg", "Gold star", "star,gold", "#e0b000"},
    {"unsorted", "untitled_thing.svg", "", "", "#707070"},
};
inline constexpr int kPictureCount = 20;

inline QByteArray svgOf(const Picture &p)
{
    QByteArray keywords;
    for (const QString &k : QString::fromUtf8(p.keywords).split(QLatin1Char(','), Qt::SkipEmptyParts))
        keywords += "<rdf:li>" + k.toUtf8() + "</rdf:li>";
    return QByteArray("<?xml version=\"1.0\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                      "xmlns:cc=\"http://web.resource.org/cc/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                      "width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
                      "<metadata><rdf:RDF><cc:Work rdf:about=\"\"><dc:title>") +
           p.title + "</dc:title><dc:description></dc:description><dc:subject><rdf:Bag>" + keywords +
           "</rdf:Bag></dc:subject><dc:creator><cc:Agent><dc:title>Someone Else</dc:title></cc:Agent>"
           "</dc:creator></cc:Work></rdf:RDF></metadata>"
           "<ellipse cx=\"100\" cy=\"50\" rx=\"90\" ry=\"40\" fill=\"" +
           p.colour + "\"/></svg>\n";
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The PNG with transparency: a red disc on a clear ground, titled "Red car badge".
inline QImage badge()
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(QRect(0, 0, 40, 40));
    p.end();
    image.setText(QStringLiteral("Title"), QStringLiteral("Red car badge"));
    image.setText(QStringLiteral("Keywords"), QStringLiteral("red,car,badge"));
    return image;
}

// Writes the source folder.
inline void writeSource(const QString &folder)
{
    for (const Picture &p : kPictures)
        writeFile(folder + QLatin1Char('/') + QLatin1String(p.folder) + QLatin1Char('/') + QLatin1String(p.file),
                  svgOf(p));
    // A copy of the red car elsewhere: the library keeps it once.
    writeFile(folder + QStringLiteral("/unsorted/duplicates/red_car_copy.svg"), svgOf(kPictures[0]));
    // A file that holds no picture.
    writeFile(folder + QStringLiteral("/unsorted/broken.svg"), "<svg this is not");
    badge().save(folder + QStringLiteral("/transportation/red_car_badge.png"));
    QImage shape(20, 20, QImage::Format_ARGB32);
    shape.fill(Qt::blue);
    QDir().mkpath(folder + QStringLiteral("/BasicShapes"));
    shape.save(folder + QStringLiteral("/BasicShapes/Circle.png"));
    shape.save(folder + QStringLiteral("/BasicShapes/Arrow.png"));
}

// Makes the library in `library` from a source written into `source`.
inline CCClipArtLibraryMaker::Result make(const QString &source, const QString &library)
{
    writeSource(source);
    CCClipArtLibraryMaker::Options options;
    options.jobs = 2;
    return CCClipArtLibraryMaker::make(source, library, options);
}

} // namespace clipart_fixture
