#include "import/text/CCDDelimitedText.h"

#include "foundation/FTBundle.h"
#include "model/FTOpenFileDataOptions.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A field without its quotes: the opening one of a field still open at its line's end, or the
// pair around a quoted one.
inline void unquote(const char16_t *chars, bool open, qsizetype *from, qsizetype *length)
{
    if (open && *length > 0 && chars[*from] == u'"') {
        ++*from;
        --*length;
    } else if (*length > 2 && chars[*from] == u'"' && chars[*from + *length - 1] == u'"') {
        ++*from;
        *length -= 2;
    }
}

// The columns of a music library's text export: a first line naming one of them is a header.
const char *const kHeaderNames[] = {
    "Name",        "Artist",      "Composer",   "Album",         "Grouping",   "Genre",      "Size",
    "Time",        "Disc Number", "Disc Count", "Track Number",  "Track Count", "Year",      "Date Modified",
    "Date Added",  "Date Created", "Bit Rate",  "Sample Rate",   "Volume",     "Adjustment", "Kind",
    "Equalizer",   "Comments",    "Play Count", "Last Played",   "My Rating",  "Location",
};

bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Decodes into `text`, reusing its room where it has enough.
bool decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, QString *text)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    text->resize(decoder.requiredSpace(bytes.size()));
    const QChar *end = decoder.appendToBuffer(text->data(), bytes);
    if (decoder.hasError())
        return false;
    text->truncate(end - text->constData());
    return true;
}

// The room of the last file read, once nothing uses it, for the next file. A file's bytes, text
// and fields take megabytes at once; memory a program has not written before costs each page a
// fault as it is first written (in a virtual machine, several times longer than reading and
// splitting the file), and a reader runs on a new worker thread each time, whose heap need not
// be the one the last file's memory went back to. One room is kept, the largest given back, up
// to kMostKeptBytes a buffer.
class SpareRoom
{
public:
    static SpareRoom &shared()
    {
        static SpareRoom *room = new SpareRoom; // alive until the very end, whoever gives back last
        return *room;
    }
    QByteArray takeBytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_bytes, QByteArray());
    }
    std::shared_ptr<CCDRecordTable::Lines> takeLines()
    {
        auto *lines = new CCDRecordTable::Lines;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            lines->text = std::exchange(m_text, QString());
            lines->fields = std::exchange(m_fields, {});
            lines->starts = std::exchange(m_starts, {});
        }
        lines->text.resize(0);
        lines->fields.clear();
        lines->starts.clear();
        return std::shared_ptr<CCDRecordTable::Lines>(lines, [](CCDRecordTable::Lines *done) {
            shared().give(std::move(*done));
            delete done;
        });
    }
    void give(QByteArray &&bytes)
    {
        if (!bytes.isDetached() || !fits(size_t(bytes.capacity())))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (bytes.capacity() > m_bytes.capacity())
            m_bytes = std::move(bytes);
    }
    void give(CCDRecordTable::Lines &&lines)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (lines.text.isDetached() && fits(size_t(lines.text.capacity()) * sizeof(QChar))
            && lines.text.capacity() > m_text.capacity())
            m_text = std::move(lines.text);
        keepLarger(m_fields, lines.fields);
        keepLarger(m_starts, lines.starts);
    }

private:
    static constexpr size_t kMostKeptBytes = size_t(32) << 20;
    static bool fits(size_t bytes) { return bytes <= kMostKeptBytes; }
    template<typename T>
    static void keepLarger(std::vector<T> &kept, std::vector<T> &given)
    {
        if (fits(given.capacity() * sizeof(T)) && given.capacity() > kept.capacity())
            kept = std::move(given);
    }

    std::mutex m_mutex;
    QByteArray m_bytes;
    QString m_text;
    std::vector<CCDRecordTable::Span> m_fields;
    std::vector<quint32> m_starts;
};

} // namespace

QByteArray CCDDelimitedText::readAll(QIODevice &file)
{
    const qint64 size = file.isSequential() ? 0 : file.size() - file.pos();
    if (size <= 0 || size >= qint64(std::numeric_limits<qsizetype>::max()))
        return file.readAll();
    QByteArray bytes = SpareRoom::shared().takeBytes();
    bytes.resize(qsizetype(size));
    const qint64 read = file.read(bytes.data(), size);
    bytes.truncate(qsizetype(std::max<qint64>(read, 0)));
    // A file that grew meanwhile is read to its end.
    if (read == size)
        bytes += file.readAll();
    return bytes;
}

CCDDelimitedText::~CCDDelimitedText()
{
    SpareRoom::shared().give(std::move(m_data));
}

CCDDelimitedText::CCDDelimitedText(const QByteArray &data) : m_data(data)
{
    const unsigned marked = encodingFromByteOrderMark(m_data);
    m_encoding = marked ? marked : kUTF8;
    if (!reloadData()) {
        m_encoding = kISOLatin1;
        reloadData();
    }
    parseHeader();
}

unsigned CCDDelimitedText::encodingFromByteOrderMark(const QByteArray &data)
{
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return kUTF16;
    if (data.startsWith("\xEF\xBB\xBF"))
        return kUTF8;
    return 0;
}

bool CCDDelimitedText::decode(const QByteArray &data, unsigned encoding, QString *text)
{
    switch (encoding) {
    case kUTF8:
        if (!decodeWith(QStringConverter::Utf8, data, text))
            return false;
        if (text->startsWith(QChar(0xFEFF)))
            text->remove(0, 1);
        return true;
    case kISOLatin1:
        return decodeWith(QStringConverter::Latin1, data, text);
    case kUTF16: {
        if (data.size() % 2 != 0)
            return false;
        // The mark says the byte order; without one the bytes are read big-endian.
        const bool little = data.startsWith("\xFF\xFE");
        const QByteArrayView body = data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")
            ? QByteArrayView(data).sliced(2)
            : QByteArrayView(data);
        return decodeWith(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, body, text);
    }
    default:
        return FTDecodeText(data, encoding, text);
    }
}

void CCDDelimitedText::setEncoding(unsigned encoding)
{
    m_encoding = encoding;
    reloadData();
    parseHeader();
}

void CCDDelimitedText::setDelimiter(const QString &delimiter)
{
    if (delimiter.isNull() == m_delimiter.isNull() && delimiter == m_delimiter)
        return;
    m_delimiter = delimiter;
    reloadData();
    parseHeader();
}

bool CCDDelimitedText::reloadData()
{
    // New lines: a table handed out keeps the ones it was made of.
    m_lines = SpareRoom::shared().takeLines();
    m_fieldsName.clear();
    m_hasHeader = false;
    m_report = Report();
    QString &text = m_lines->text;
    if (!decode(m_data, m_encoding, &text) || text.size() > qsizetype(std::numeric_limits<qint32>::max())) {
        text.clear();
        m_report.undecodable = true;
        return false;
    }
    // A UTF-16 byte order mark as it reads in ISO Latin 1.
    if (text.size() >= 2 && ((text.at(0) == QChar(0xFE) && text.at(1) == QChar(0xFF))
                             || (text.at(0) == QChar(0xFF) && text.at(1) == QChar(0xFE))))
        text.remove(0, 2);

    std::vector<Span> &fields = m_lines->fields;
    std::vector<quint32> &starts = m_lines->starts;
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    starts.push_back(0);
    if (m_delimiter.isNull()) {
        // The first line with content decides.
        const QStringList candidates = {QStringLiteral("\t"), QStringLiteral(","), QStringLiteral(";")};
        qsizetype i = 0;
        while (i < n) {
            qsizetype end = i;
            while (end < n && !isLineEnd(chars[end]))
                ++end;
            if (end > i) {
                m_delimiter = determineDelimiter(QStringView(chars + i, end - i), candidates);
                break;
            }
            i = end + 1;
        }
    }
    // One pass: each line is split into its fields as its end is looked for. A quote
    // toggles quoting, a line end ends the line (quoted or not), the delimiter's first
    // character outside quotes ends a field.
    const bool split = !m_delimiter.isEmpty();
    const char16_t delimiter = split ? m_delimiter.at(0).unicode() : 0;
    // Characters above this one (but for the three line ends past ASCII) need no look.
    const char16_t plain = split && delimiter < 0x80 ? std::max(delimiter, char16_t(u'"')) : split ? 0xFFFF : u'"';
    int lineNumber = 0;
    qsizetype i = 0;
    bool sized = false;
    while (i < n) {
        const qsizetype lineStart = i;
        qsizetype fieldStart = i;
        bool quoted = false, anyValue = false;
        const size_t before = fields.size();
        auto push = [&](qsizetype from, qsizetype end, bool open) {
            qsizetype length = end - from;
            if (split)
                unquote(chars, open, &from, &length);
            anyValue = anyValue || length > 0;
            fields.push_back({quint32(from), quint32(length)});
        };
        for (; i < n; ++i) {
#if defined(__SSE2__)
            // Eight characters at a time up to the first that needs a look.
            while (i + 8 <= n) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
                const __m128i zero = _mm_setzero_si128();
                const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(x, _mm_set1_epi16(short(plain))), zero);
                const __m128i nextLine = _mm_cmpeq_epi16(x, _mm_set1_epi16(0x85));
                const __m128i separator =
                    _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(short(0xFFFE))), _mm_set1_epi16(0x2028));
                const int look = _mm_movemask_epi8(_mm_or_si128(low, _mm_or_si128(nextLine, separator)));
                if (look != 0) {
                    i += qCountTrailingZeroBits(quint32(look)) / 2; // the first that needs a look
                    break;
                }
                i += 8;
            }
            if (i >= n)
                break;
#endif
            const char16_t ch = chars[i];
            if (ch > plain && ch != 0x85 && (ch & 0xFFFE) != 0x2028)
                continue;
            if (isLineEnd(ch))
                break;
            if (!split)
                continue;
            if (ch == u'"') {
                quoted = !quoted;
            } else if (!quoted && ch == delimiter) {
                push(fieldStart, i, false);
                fieldStart = i + 1;
            }
        }
        const qsizetype lineEnd = i;
        if (i < n)
            i += (chars[i] == u'\r' && i + 1 < n && chars[i + 1] == u'\n') ? 2 : 1;
        ++lineNumber;
        if (lineEnd == lineStart)
            continue;
        // The last field ends with the line; an open quote keeps the rest of the line in it.
        push(fieldStart, lineEnd, quoted);
        if (quoted && m_report.unclosedQuoteLines++ == 0)
            m_report.firstUnclosedQuoteLine = lineNumber;
        if (anyValue)
            starts.push_back(quint32(fields.size()));
        else
            fields.resize(before); // a line of empty fields is no record
        // Room for the rest, once the first lines tell how many fields the text holds.
        if (!sized && i >= 65536 && i < n) {
            sized = true;
            const double scale = double(n) / double(i) * 1.1;
            fields.reserve(size_t(double(fields.size()) * scale) + 16);
            starts.reserve(size_t(double(starts.size()) * scale) + 16);
        }
    }
    return true;
}

bool CCDDelimitedText::divide(QStringView line, quint32 offset, const QString &delimiter, std::vector<Span> &out)
{
    if (delimiter.isEmpty()) {
        out.push_back({offset, quint32(line.size())});
        return false;
    }
    const char16_t split = delimiter.at(0).unicode();
    const char16_t *chars = reinterpret_cast<const char16_t *>(line.data());
    const qsizetype n = line.size();
    bool quoted = false;
    qsizetype start = 0;
    auto push = [&](qsizetype end, bool open) {
        qsizetype from = start, length = end - start;
        unquote(chars, open, &from, &length);
        out.push_back({offset + quint32(from), quint32(length)});
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = chars[i];
        if (ch == u'"') {
            quoted = !quoted;
        } else if (!quoted && ch == split) {
            push(i, false);
            start = i + 1;
        }
    }
    // The last field ends with the line; an open quote keeps the rest of the line in it.
    push(n, quoted);
    return quoted;
}

QStringList CCDDelimitedText::divideString(QStringView line, const QString &delimiter, bool *unclosed)
{
    std::vector<Span> spans;
    const bool open = divide(line, 0, delimiter, spans);
    if (unclosed)
        *unclosed = open;
    QStringList fields;
    fields.reserve(qsizetype(spans.size()));
    for (const Span &span : spans)
        fields << line.mid(span.start, span.length).toString();
    return fields;
}

QStringList CCDDelimitedText::lineFields(int line) const
{
    QStringList fields;
    const int count = lineFieldCount(line);
    fields.reserve(count);
    for (int f = 0; f < count; ++f)
        fields << field(line, f);
    return fields;
}

QString CCDDelimitedText::determineDelimiter(QStringView line, const QStringList &candidates)
{
    qsizetype best = line.size();
    QString chosen = QStringLiteral("");
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        const QChar c = candidate.at(0);
        bool quoted = false;
        for (qsizetype i = 0; i < line.size() && i < best; ++i) {
            const QChar ch = line.at(i);
            if (ch == QLatin1Char('"')) {
                quoted = !quoted;
                continue;
            }
            if (quoted)
                continue;
            if (ch == c) {
                best = i;
                chosen = candidate;
                break;
            }
        }
    }
    return chosen;
}

bool CCDDelimitedText::parseHeader()
{
    if (lineCount() == 0)
        return false;
    m_fieldsName = lineFields(0);
    for (const QString &field : std::as_const(m_fieldsName)) {
        for (const char *name : kHeaderNames)
            if (field.contains(QLatin1String(name), Qt::CaseInsensitive)) {
                m_hasHeader = true;
                break;
            }
        if (m_hasHeader)
            break;
    }
    if (!m_hasHeader)
        m_fieldsName = generatedNames();
    return m_hasHeader;
}

QStringList CCDDelimitedText::generatedNames() const
{
    QStringList names;
    if (lineCount() == 0)
        return names;
    const QString word = FTLocalizedString("Field", "vosk");
    for (int i = 0; i < lineFieldCount(0); ++i)
        names << QStringLiteral("%1 %2").arg(word).arg(i + 1);
    return names;
}

void CCDDelimitedText::setHasHeader(bool hasHeader)
{
    parseHeader();
    if (lineCount() == 0) {
        m_hasHeader = hasHeader;
        return;
    }
    if (!hasHeader)
        m_fieldsName = generatedNames();
    else if (!m_hasHeader)
        m_fieldsName = lineFields(0);
    m_hasHeader = hasHeader;
}

int CCDDelimitedText::recordsCount() const
{
    const int lines = lineCount();
    return m_hasHeader && lines > 0 ? lines - 1 : lines;
}

std::optional<QString> CCDDelimitedText::dataForLine(int record, int field) const
{
    const int line = m_hasHeader ? record + 1 : record;
    if (record < 0 || line >= lineCount() || field < 0 || field >= lineFieldCount(line))
        return std::nullopt;
    return this->field(line, field);
}

QStringList CCDDelimitedText::record(int record) const
{
    const int line = m_hasHeader ? record + 1 : record;
    if (record < 0 || line >= lineCount())
        return {};
    return lineFields(line);
}

CCDRecordTable CCDDelimitedText::recordTable() const
{
    const int first = m_hasHeader ? 1 : 0;
    std::vector<int> lines;
    lines.reserve(size_t(std::max(0, lineCount() - first)));
    for (int line = first; line < lineCount(); ++line)
        lines.push_back(line);
    return CCDRecordTable(m_fieldsName, m_lines, std::move(lines), first);
}

CCDRecordTable CCDDelimitedText::recordTable(const QList<int> &records) const
{
    const int first = m_hasHeader ? 1 : 0;
    std::vector<int> lines;
    lines.reserve(size_t(records.size()));
    for (const int record : records)
        if (record >= 0 && record + first < lineCount())
            lines.push_back(record + first);
    return CCDRecordTable(m_fieldsName, m_lines, std::move(lines), first);
}

QString CCDDelimitedText::reportText() const
{
    if (m_report.undecodable)
        return FTLocalizedString("The file is not valid text in the chosen encoding.", "vosk");
    if (m_report.unclosedQuoteLines == 1)
        return FTLocalizedString("Line %1 has a quote that is not closed: the rest of the line is its last field.", "vosk")
            .arg(m_report.firstUnclosedQuoteLine);
    if (m_report.unclosedQuoteLines > 1)
        return FTLocalizedString("%1 lines have a quote that is not closed (the first is line %2): the rest of each such line is its last field.", "vosk")
            .arg(m_report.unclosedQuoteLines)
            .arg(m_report.firstUnclosedQuoteLine);
    return QString();
}
