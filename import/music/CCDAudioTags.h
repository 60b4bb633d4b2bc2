#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

// The tags of one audio file as an import record. Read through TagLib, never written.
//
// Keys (those the tag holds): "Path", "Name", "Artist", "Album", "Composer", "Year", "Genre",
// "Comment", "BPM", "TrackNumber", "TotalTracks", "DiscNumber", "TotalDiscs", and the duration
// as "Total Time" (display text) and "Total Time Seconds" (whole seconds, from the audio
// properties), "Images" (a list of QImage) when pictures are asked for.
//
// ID3v2 (2.2 to 2.4, at the start of an MPEG file or in a WAV/AIFF chunk) wins over an ID3v1
// tag; MP4 files give their atoms (©nam ©ART ©alb ©cmt ©gen ©day ©wrt trkn disk tmpo covr);
// FLAC, Ogg Vorbis and Opus their comments and pictures. "TRCK" "3/12" gives "TrackNumber" 3
// and "TotalTracks" 12; an ID3v2.4 date "2004-05-12" gives "Year" as the number 2004 (other
// versions keep the text); genres "(17)(20)" read as "Rock/Alternative", "Indie(17)" as
// "Indie/Rock". An ID3v1 tag sets "Composer", "BPM", "DiscNumber", "TotalDiscs" and
// "TotalTracks" to "".
//
// A file that does not open or has 16 bytes or fewer gives an empty record; one without tags
// gives a record with "Path" and its duration. A damaged tag gives what could be read.
QVariantMap getDictFromID3Tag(const QString &path, bool pictures);

// Whether a record from getDictFromID3Tag holds anything read from a tag (not only the path
// and the duration).
bool hasTagValues(const QVariantMap &record);

// A genre text of an ID3v2 frame: free-text parts first, then the genres referenced by number
// ("(17)"), joined by "/"; numbers outside the list are "Other".
QString getGenresFromString(const QString &text);
// The genre list's name for a number; "Other" outside 0 to 125.
QString genreName(int number);

// The lyrics stored in the file's own tag (ID3v2 USLT, MP4 ©lyr, Vorbis LYRICS), or "".
QString lyricsOfFile(const QString &path);

// A picture from tag data: refused (a null image) when the data is larger than
// kMaxPictureBytes, or its width or height exceeds kMaxPictureSide, or it does not decode.
constexpr qint64 kMaxPictureBytes = qint64(32) << 20;
constexpr int kMaxPictureSide = 8192;
QImage decodeTagPicture(const QByteArray &data);
