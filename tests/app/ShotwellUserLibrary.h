#pragma once

#include "tests/photoquill/ShotwellFixture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <functional>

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

// A Shotwell library of `events` events where Photoquill looks for the user's, named `name(i)`
// for i = 1, 2, ... in the order of their photos (one each, a minute apart, in one year, each of
// an import of its own). The photos of `withThumbnails` get a thumbnail. Written in one
// transaction.
inline void writeShotwellEvents(int events, const std::function<QString(int)> &name, const QList<int> &withThumbnails)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString thumbs = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/shotwell/thumbs/thumbs360";
    const QString db = data + "/shotwell/data/photo.db";
    QDir().mkpath(data + "/shotwell/data");
    QString error;
    ASSERT_TRUE(ShotwellFixture::createSchema(db, &error)) << qPrintable(error);
    QStringList sql;
    const qint64 start = QDateTime(QDate(2023, 3, 1), QTime(9, 0)).toSecsSinceEpoch();
    for (int i = 1; i <= events; ++i) {
        sql << QStringLiteral("INSERT INTO EventTable (id, name, time_created) VALUES (%1, '%2', 1)")
                   .arg(i)
                   .arg(name(i).replace(QLatin1Char('\''), QLatin1String("''")));
        sql << QStringLiteral("INSERT INTO PhotoTable (id, filename, width, height, filesize, timestamp, exposure_time, "
                              "orientation, original_orientation, import_id, event_id, time_created, flags) "
                              "VALUES (%1, '/home/me/Pictures/IMG_%1.jpg', 4000, 3000, 1234, %2, %2, 1, 1, %1, %1, %2, 0)")
                   .arg(i)
                   .arg(start + 60 * i);
    }
    ASSERT_TRUE(ShotwellFixture::exec(db, sql, &error)) << qPrintable(error);
    QDir().mkpath(thumbs);
    for (int i : withThumbnails) {
        QImage picture(360, 240, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((i * 47) % 360, 160, 220));
        ASSERT_TRUE(picture.save(thumbs + "/" + ShotwellFixture::photoSourceId(i) + ".jpg", "JPEG"));
    }
}

} // namespace lumora::test
