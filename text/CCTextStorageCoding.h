#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Lossless binary form of a whole text storage: every paragraph with its paragraph style and
// every run with all its character properties, the data-field tags ("FTTextTag"), list markers
// ("FTTextList"), list tab stops ("FTTextListTab") and anchors ("FTAnchorText") included.
// The document archive stores texts in this form; copying components goes through it too.
//
// Layout: "LTXS", quint32 format version, then a QDataStream (Qt 6.4 encoding) of the storage's
// default font, the paragraph count and per paragraph its block format, its paragraph-mark
// character format and its runs (text, character format).
// Version 1 writes each paragraph's and each run's format whole. Version 2 (written now) numbers
// the distinct paragraph styles and character formats in the order met: a format is a qint32
// number, followed by the format itself where it is met first (its number is then the count
// met so far). A list of many records, whose million runs share a handful of formats, is stored
// in a sixth of the room.
class CCTextStorageCoding
{
public:
    static constexpr quint32 kVersion = 2;

    // An empty answer, with a message in `error`, when a property value cannot be written (a
    // type without QDataStream operators registered with its metatype).
    static QByteArray encode(const QTextDocument &storage, QString *error = nullptr);

    // Replaces the content of `storage` with the decoded text. On damaged or unknown data answers
    // false with a message in `error` and leaves `storage` as it was.
    static bool decode(const QByteArray &data, QTextDocument *storage, QString *error = nullptr);
};
