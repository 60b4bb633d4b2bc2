#pragma once

#include "tests/photoquill/ShotwellFixture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

namespace lumora::test {

// The fixture Shotwell library where Photoquill looks for the user's (the test's private home),
// with real pictures for its thumbnails. With `halfWrittenBulk` of 0 or more, the library with
// that many more photos, left half-written by a Shotwell that stopped (its journal beside it).
inline void writeShotwellLibrary(int halfWrittenBulk = -1)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(data + "/shotwell/data");
    const QString database = data + "/shotwell/data/photo.db";
    QFile::remove(database);
    QFile::remove(database + "-journal");
    const QString thumbnails = cache + "/shotwell/thumbs/thumbs360";
    QString error;
    const bool written = halfWrittenBulk < 0
        ? ShotwellFixture::writeStandardLibrary(database, thumbnails, &error)
        : ShotwellFixture::writeHalfWrittenLibrary(database, thumbnails, halfWrittenBulk, &error);
    ASSERT_TRUE(written) << qPrintable(error);
    // Real pictures for the thumbnails the fixture made, so that screenshots show them.
    int shade = 0;
    for (const QFileInfo &thumb : QDir(thumbnails).entryInfoList(QDir::Files)) {
        QImage picture(360, 240, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((shade++ * 47) % 360, 160, 220));
        ASSERT_TRUE(picture.save(thumb.filePath(), thumb.suffix() == "png" ? "PNG" : "JPEG"));
    }
}

} // namespace lumora::test
