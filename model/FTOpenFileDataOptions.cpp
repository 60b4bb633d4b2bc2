// Delimited text files: the encoding table and the reader.

#include "model/FTOpenFileDataOptions.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <iconv.h>

namespace {

// Files larger than this are refused (the values end up as label texts).
constexpr qint64 kMaxDataFileBytes = qint64(256) << 20;

struct EncodingName
{
    qint32 number;
    const char *iconvName;
};

// The encoding numbers of documents and settings, and their iconv names.
constexpr EncodingName kEncodings[] = {
    {1, "ASCII"},
    {4, "UTF-8"},
    {5, "ISO-8859-1"},
    {8, "CP932"},
    {10, "UTF-16"},
    {11, "CP1251"},
    {12, "CP1252"},
    {30, "MACINTOSH"},
    {-2147483133, "ISO-8859-3"},
    {-2147483121, "ISO-8859-15"},
    {-2147483647, "SHIFT_JIS"},
    {-2147483646, "BIG5"},
    {-2147483641, "MAC-CYRILLIC"},
    {-2147481086, "KOI8-R"},
};

// CR LF counts as two breaks here; the reader makes them one by skipping whole runs.
bool isBreak(QChar c)
{
    const ushort u = c.unicode();
    return u == 10 || u == 11 || u == 12 || u == 13 || u == 0x85;
}

} // namespace

QString FTIconvNameForEncoding(unsigned encoding)
{
    // The number arrives unsigned while the table is signed, so the cast matches them: 2147484163
    // becomes -2147483133, the ISO-8859-3 row.
    for (const EncodingName &e : kEncodings)
        if (qint32(encoding) == e.number)
            return QString::fromLatin1(e.iconvName);
    return QString();
}

// Converts to UTF-8 with iconv and lets QString read that. The output text is written only on
// success and must not be null; the error may be.
bool FTDecodeText(const QByteArray &bytes, unsigned encoding, QString *text, QString *error)
{
    const QString name = FTIconvNameForEncoding(encoding);
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("Unknown text encoding %1").arg(qint32(encoding));
        return false;
    }
    iconv_t cd = iconv_open("UTF-8", name.toLatin1().constData());
    if (cd == iconv_t(-1)) {
        if (error)
            *error = QStringLiteral("The text encoding %1 is not available").arg(name);
        return false;
    }
    QByteArray out;
    // A first guess at the size: 3 bytes get 28. The loop below doubles it when it proves too
    // small.
    out.resize(bytes.size() * 4 + 16);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    bool ok = true;
    while (inLeft > 0) {
        // iconv moves both pointers and lowers both counts as it converts, so the call after a
        // full buffer resumes where the last one stopped.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            if (errno == E2BIG) {
                // Resizing may move the buffer, so the write position is kept as an offset and the
                // pointer is rebuilt from it.
                const ptrdiff_t used = outPtr - out.data();
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
                continue;
            }
            ok = false; // invalid or incomplete sequence
            break;
        }
    }
    iconv_close(cd);
    if (!ok) {
        if (error)
            *error = QStringLiteral("The file is not valid %1 text").arg(name);
        return false;
    }
    out.resize(outPtr - out.data());
    QString decoded = QString::fromUtf8(out);
    // A byte order mark left at the front would become part of the first value.
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    *text = decoded;
    return true;
}

// Cuts the text at breaks and takes one value from each line. With delimiter ";" and column 2,
// "a;b", CR LF, "c" gives "b" and an empty value. A break at the very start gives an empty first
// value, while one at the end adds nothing.
QStringList readDataFromText(const QString &text, const FTOpenFileDataOptions &options)
{
    QStringList values;
    const int n = int(text.size());
    const QString &delimiter = options.delimiter();
    // Without a delimiter the whole line is taken, whatever the column says.
    const bool byColumn = options.column() != 0 && !delimiter.isEmpty();
    int i = 0;
    while (i < n) {
        int end = i;
        while (end < n && !isBreak(text.at(end)))
            ++end;
        const QStringView line = QStringView(text).mid(i, end - i);
        if (byColumn) {
            qsizetype start = 0;
            bool missing = false;
            // Steps over column - 1 delimiters, so column 1 skips none and starts at 0. For column
            // 3 of "a;b;c" the start moves to 2, then to 4.
            for (unsigned skip = 1; skip < options.column(); ++skip) {
                const qsizetype at = line.indexOf(delimiter, start, Qt::CaseInsensitive);
                if (at < 0) {
                    missing = true;
                    break;
                }
                start = at + delimiter.size();
            }
            if (missing) {
                // A line with too few fields still gives a value, so the values stay in step with
                // the lines.
                values << QString();
            } else {
                const qsizetype at = line.indexOf(delimiter, start, Qt::CaseInsensitive);
                // A length of -1 takes the rest of the line, which is the case for the last field.
                values << line.mid(start, at < 0 ? -1 : at - start).toString();
            }
        } else {
            values << line.toString();
        }
        i = end;
        while (i < n && isBreak(text.at(i)))
            ++i;
    }
    // The header goes after the cutting, so it is the first value that is dropped.
    if (!values.isEmpty() && options.skipFirstRow())
        values.removeFirst();
    return values;
}

std::optional<QStringList> readDataFromFile(const FTOpenFileDataOptions &options, QString *error)
{
    if (options.file().isEmpty())
        return std::nullopt;
    const QFileInfo info(options.file());
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("\"%1\" is no readable file").arg(options.file());
        return QStringList();
    }
    // Tested before opening, so an oversized file is refused without loading it.
    if (info.size() > kMaxDataFileBytes) {
        if (error)
            *error = QStringLiteral("\"%1\" is too large for a data file").arg(options.file());
        return QStringList();
    }
    QFile file(options.file());
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("\"%1\" cannot be read: %2").arg(options.file(), file.errorString());
        return QStringList();
    }
    const QByteArray bytes = file.read(kMaxDataFileBytes + 1);
    QString text;
    if (!FTDecodeText(bytes, options.encoding(), &text, error))
        return QStringList();
    return readDataFromText(text, options);
}
