#pragma once
// Pictures of a document's package, for the tests of reading a document only to show it.

#include "foundation/CCEnvironment.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

namespace lumora::test {

// A photograph of one colour as its JPEG file holds it: placed from its file, a picture keeps
// these bytes in the package.
inline QByteArray jpegOf(const QColor &colour, const QSize &size = QSize(64, 64))
{
    QImage photo(size, QImage::Format_RGB32);
    photo.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 90);
    return jpeg;
}

// The files in the program's temporary folder named after a JPEG picture of `package`: the copies
// a reading put aside. Empty where the package holds no such picture, which the caller checks.
inline QStringList copiesOfPackagePictures(const QString &package, int *pictures = nullptr)
{
    const QStringList own = QDir(package).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    if (pictures)
        *pictures = int(own.size());
    QStringList copies;
    const QStringList temporary = QDir(CCEnvironment::tempPath()).entryList(QDir::Files);
    for (const QString &picture : own)
        for (const QString &name : temporary)
            if (name.startsWith(QFileInfo(picture).completeBaseName()))
                copies << name;
    return copies;
}

} // namespace lumora::test
