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
// with real pictures for its thumbnails.
inline void writeShotwellLibrary()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(data + "/shotwell/data");
    QFile::remove(data + "/shotwell/data/photo.db");
    QString error;
    ASSERT_TRUE(ShotwellFixture::writeStandardLibrary(data + "/shotwell/data/photo.db", cache + "/shotwell/thumbs/thumbs360",
                                                      &error))
        << qPrintable(error);
    // Real pictures for the thumbnails the fixture made, so that screenshots show them.
    const QString thumbs = cache + "/shotwell/thumbs/thumbs360";
    int shade = 0;
    for (const QFileInfo &thumb : QDir(thumbs).entryInfoList(QDir::Files)) {
        QImage picture(360, 240, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((shade++ * 47) % 360, 160, 220));
        ASSERT_TRUE(picture.save(thumb.filePath(), thumb.suffix() == "png" ? "PNG" : "JPEG"));
    }
}

} // namespace lumora::test
