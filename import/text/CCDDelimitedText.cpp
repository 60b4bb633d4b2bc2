#include "import/text/CCDDelimitedText.h"

#include "foundation/FTBundle.h"
#include "model/FTOpenFileDataOptions.h"

#include <QStringDecoder>

#include <limits>

namespace {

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

bool decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, QString *text)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    *text = std::move(out);
    return true;
}

} // namespace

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
        *text = QString::fromLatin1(data);
        return true;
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
    m_text.clear();
    m_fields.clear();
    m_lineStarts.clear();
    m_fieldsName.clear();
    m_hasHeader = false;
    m_report = Report();
    if (!decode(m_data, m_encoding, &m_text) || m_text.size() > qsizetype(std::numeric_limits<qint32>::max())) {
        m_text.clear();
        m_report.undecodable = true;
        return false;
    }
    // A UTF-16 byte order mark as it reads in ISO Latin 1.
    if (m_text.size() >= 2 && ((m_text.at(0) == QChar(0xFE) && m_text.at(1) == QChar(0xFF))
                               || (m_text.at(0) == QChar(0xFF) && m_text.at(1) == QChar(0xFE))))
        m_text.remove(0, 2);

    const QStringList candidates = {QStringLiteral("\t"), QStringLiteral(","), QStringLiteral(";")};
    const char16_t *chars = reinterpret_cast<const char16_t *>(m_text.constData());
    const qsizetype n = m_text.size();
    bool first = true;
    int lineNumber = 0;
    qsizetype i = 0;
    m_lineStarts.push_back(0);
    while (i < n) {
        qsizetype end = i;
        while (end < n && !isLineEnd(chars[end]))
            ++end;
        ++lineNumber;
        const QStringView line(chars + i, end - i);
        const quint32 offset = quint32(i);
        if (end < n)
            end += (chars[end] == u'\r' && end + 1 < n && chars[end + 1] == u'\n') ? 2 : 1;
        i = end;
        if (line.isEmpty())
            continue;
        if (first && m_delimiter.isNull())
            m_delimiter = determineDelimiter(line, candidates);
        first = false;
        const size_t before = m_fields.size();
        if (divide(line, offset, m_delimiter, m_fields)) {
            if (m_report.unclosedQuoteLines++ == 0)
                m_report.firstUnclosedQuoteLine = lineNumber;
        }
        bool anyValue = false;
        for (size_t f = before; f < m_fields.size() && !anyValue; ++f)
            anyValue = m_fields[f].length > 0;
        if (anyValue)
            m_lineStarts.push_back(quint32(m_fields.size()));
        else
            m_fields.resize(before); // a line of empty fields is no record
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
        if (open && length > 0 && chars[from] == u'"') {
            ++from;
            --length;
        } else if (length > 2 && chars[from] == u'"' && chars[from + length - 1] == u'"') {
            ++from;
            length -= 2;
        }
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

QString CCDDelimitedText::field(int line, int index) const
{
    const Span &span = m_fields[m_lineStarts[size_t(line)] + size_t(index)];
    return m_text.mid(span.start, span.length);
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
