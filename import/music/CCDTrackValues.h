#pragma once

#include <QString>
#include <QtGlobal>

// The texts the music imports show and store for track values. Their forms are fixed: they
// are kept in records, formats and user defaults.

// A duration in seconds: "" for 0, "0:05", "1:15", "1:2:05" (hours, then unpadded minutes),
// "1:1:1:01" with days.
QString getSecondsString(qint64 seconds);
// The same for milliseconds (the rest below a second dropped).
QString getSecondsStringMicroseconds(qint32 milliseconds);
// A duration text back to seconds: "d:h:m:s", "h:m:s", "m:s" or "s"; each part by its leading
// digits (0 without any); an empty text gives 0.
qint32 getSecondsFromString(const QString &text);
// A byte count: "512 B", "2.0 KB", "1.5 MB", "3.2 GB" (binary units, one decimal place with
// the locale's decimal separator). A count of 0 gives `zeroText` when one is passed (so ""
// gives ""), else the localized "Zero b".
QString getSizeString(qint64 bytes, const char *zeroText = nullptr);
// The size of a folder and everything in it in bytes, measured by the system's disk-usage
// tool (given the path after "--", never through a shell); 0 when it cannot be measured.
qint64 getSizeForFolder(const QString &path);
