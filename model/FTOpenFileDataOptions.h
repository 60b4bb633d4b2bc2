#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How a delimited text file is read: the file, the field delimiter (any length, matched without
// regard to letter case), the column (0 the whole line, n the n-th field from 1), the text
// encoding (the design's encoding numbers, 4 UTF-8) and whether the first line is a header.
// An immutable value.
class FTOpenFileDataOptions
{
public:
    FTOpenFileDataOptions() = default; // no file, no delimiter, column 0, UTF-8, no header
    FTOpenFileDataOptions(const QString &file, const QString &delimiter, unsigned column, unsigned encoding,
                          bool skipFirstRow)
        : _file(file), _delimiter(delimiter), _column(column), _encoding(encoding), _skipFirstRow(skipFirstRow)
    {
    }

    static constexpr unsigned kUTF8 = 4;

    const QString &file() const { return _file; }
    const QString &delimiter() const { return _delimiter; }
    unsigned column() const { return _column; }
    unsigned encoding() const { return _encoding; }
    bool skipFirstRow() const { return _skipFirstRow; }

    friend bool operator==(const FTOpenFileDataOptions &a, const FTOpenFileDataOptions &b)
    {
        return a._file == b._file && a._delimiter == b._delimiter && a._column == b._column
            && a._encoding == b._encoding && a._skipFirstRow == b._skipFirstRow;
    }
    friend bool operator!=(const FTOpenFileDataOptions &a, const FTOpenFileDataOptions &b) { return !(a == b); }

private:
    QString _file;
    QString _delimiter;
    unsigned _column = 0;
    unsigned _encoding = kUTF8;
    bool _skipFirstRow = false;
};

// The iconv name of one of the design's encoding numbers (those the environment offers,
// CAEnvironment::getEncodingList, and ASCII); empty for an unknown number.
QString FTIconvNameForEncoding(unsigned encoding);

// Decodes text in the given encoding; false (with a message) when the encoding is unknown or the
// bytes are not valid in it.
bool FTDecodeText(const QByteArray &bytes, unsigned encoding, QString *text, QString *error = nullptr);

// Reads one column (or whole lines) of the options' file: one value per line, line breaks LF,
// VT, FF, CR and NEL, runs of breaks counting as one. No file: no result. A file that cannot be
// read or decoded: an empty list, with the reason in `error`.
std::optional<QStringList> readDataFromFile(const FTOpenFileDataOptions &options, QString *error = nullptr);

// The same on text already decoded.
QStringList readDataFromText(const QString &text, const FTOpenFileDataOptions &options);
