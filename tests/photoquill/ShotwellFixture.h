#pragma once

#include <QString>
#include <QStringList>

// Writes small Shotwell libraries with Shotwell's own table definitions, the way Shotwell
// stores photos, videos, events and tags (trashed items stay in the tables; photos and videos
// use different flag bits; a parent tag's member list holds its children's items too).
namespace ShotwellFixture {

QString photoSourceId(qint64 id);
QString videoSourceId(qint64 id);

// Creates Shotwell's tables in a new database at `path`; false with `error` on failure.
bool createSchema(const QString &path, QString *error);

// Runs statements against the database at `path`.
bool exec(const QString &path, const QStringList &statements, QString *error);

// The standard library of the tests:
//   events 1 "Summer Trip" (July 2023, photos 1-8), 2 unnamed (December 2023, photos 9-14 and
//   video 1), 3 "Spring" (April 2024, photos 15-20 and video 2, which comes first), 4 "Gone"
//   (only trashed photo 21);
//   photo 21 trashed and flagged; video 3 trashed; photo 5 with the photo-only "hidden" bit
//   (0x01, which for a video would mean trashed); video 2 flagged with 0x04 (the bit that
//   would mean trashed for a photo); photos 2 and 10 flagged; photo 3 with the old favourite
//   bit only (not flagged);
//   imports: photos 1-14 in 1000, photos 15-20 and videos 1-2 in 2000, trashed items in 3000;
//   tags "/Family" (1, 2, 9, 15, video 2, trashed 21), "/Family/Kids" (9, 15, video 2),
//   "/Family/Kids/School" (15), "/Travel/Europe" (3, 4 and the older bare id "5"; "/Travel"
//   itself is missing), "Landscape" (16, 17) and "/Empty" (none);
//   thumbnails in `thumbnailFolder`: JPEG for photos 1-10 and video 1, PNG for photo 11,
//   none for photos 12-20 and video 2.
// Photo n has the file "/home/me/Pictures/IMG_%04d.jpg", video n "/home/me/Videos/clip%d.mp4";
// photo 1 has the title "Beach".
bool writeStandardLibrary(const QString &path, const QString &thumbnailFolder, QString *error);

// Adds `count` photos to the library at `path`: ids from 1000, in event 1 and import 1000, files
// "/home/me/Pictures/bulk/IMG_<id>.jpg".
bool addPhotos(const QString &path, int count, QString *error);

// The standard library with `bulkPhotos` more photos (as addPhotos adds them), left
// half-written by a Shotwell that stopped in the middle of a write: its journal ("-journal")
// lies beside it and part of the interrupted write (every title changed, 200 new photos)
// already reached the database file. Read whole, it is the library before that write.
bool writeHalfWrittenLibrary(const QString &path, const QString &thumbnailFolder, int bulkPhotos, QString *error);

// Exposure time (seconds since the epoch, local time) of the standard library's items.
qint64 photoTime(int photo);
qint64 videoTime(int video);

} // namespace ShotwellFixture
