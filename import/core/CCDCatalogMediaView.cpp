#include "import/core/CCDCatalogMediaView.h"

#include "import/core/CATextTags.h"
#include "platform/PopulatedImage.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextLook.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <charconv>
#include <optional>
#include <cstring>
#include <vector>

namespace {

QMutex &fieldsMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList &sharedFields()
{
    static QStringList names;
    return names;
}

using Position = CCDTaggedText::Position;

// How many records tell the length of one, for making room for the rest.
constexpr qsizetype kSampleRecords = 64;

bool isHeader(const QVariant &element)
{
    return element.typeId() == QMetaType::QStringList || element.typeId() == QMetaType::QVariantList;
}

// One record's text with, per character, the index of the field mark it carries (-1 none).
struct MarkedText
{
    QString text;
    std::vector<int> marks;
    std::vector<int> scratch;

    // Empties the text and keeps its room for the next record.
    void clear()
    {
        text.resize(0);
        marks.clear();
    }
    void append(const QString &with, int mark)
    {
        text += with;
        marks.insert(marks.end(), size_t(with.size()), mark);
    }
    void replace(qsizetype at, qsizetype length, const QString &with, int mark)
    {
        text.replace(at, length, with);
        marks.erase(marks.begin() + at, marks.begin() + at + length);
        marks.insert(marks.begin() + at, size_t(with.size()), mark);
    }
    void remove(qsizetype at, qsizetype length) { replace(at, length, QString(), -1); }

    // Punctuation glued to a value belongs to its field: every marked run spreads over the
    // unmarked characters next to it up to white space.
    void widen()
    {
        scratch = marks;
        const std::vector<int> &original = scratch;
        const auto n = qsizetype(marks.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (original[size_t(i)] < 0 || (i > 0 && original[size_t(i - 1)] == original[size_t(i)]))
                continue;
            const int mark = original[size_t(i)];
            qsizetype end = i;
            while (end < n && original[size_t(end)] == mark)
                ++end;
            for (qsizetype j = i - 1; j >= 0 && marks[size_t(j)] < 0 && !text.at(j).isSpace(); --j)
                marks[size_t(j)] = mark;
            for (qsizetype j = end; j < n && marks[size_t(j)] < 0 && !text.at(j).isSpace(); ++j)
                marks[size_t(j)] = mark;
        }
    }
};

// A format read once: its literal text and fields in the order a record's scan meets them
// (what a field leaves behind never changes where the scan goes on). A format that groups
// records ("#GP") is scanned record by record instead.
struct FormatPieces
{
    struct Piece
    {
        QString literal;
        textTagAttribute tag = 0;
        QString key;
    };
    std::vector<Piece> pieces;
    bool grouped = false;

    explicit FormatPieces(const QString &format)
    {
        qsizetype p = 0, literal = 0;
        while (true) {
            const qsizetype at = format.indexOf(QLatin1Char('#'), p);
            if (at < 0 || at + 2 >= format.size())
                break;
            const textTagAttribute tag = CATextTags::textTagAttributeFromFormatSpecifier(format.mid(at + 1, 2));
            if (tag == 23) {
                grouped = true;
                pieces.clear();
                return;
            }
            if (tag == 0) {
                p = at + 1;
                continue;
            }
            if (at > literal)
                pieces.push_back({format.mid(literal, at - literal), 0, QString()});
            pieces.push_back({QString(), tag, tag == 24 ? QString() : CATextTags::keyForTextTagAttribute(tag)});
            p = literal = at + 3;
        }
        if (literal < format.size())
            pieces.push_back({format.mid(literal), 0, QString()});
    }
};

// Appends formatted records to tagged text. Two runs of one field side by side need two tags
// of their own; runs apart may share one (so a long list keeps a handful of distinct formats).
class TaggedTextWriter
{
public:
    explicit TaggedTextWriter(CCDCatalogMediaView::TaggedText &out) : m_out(out) {}

    void delimiter(const QString &delimiter)
    {
        m_out.breaks.push_back(Position(m_out.text.size()));
        m_out.text += delimiter;
        m_lastSide = -1;
    }
    void record(const MarkedText &t, const std::vector<textTagAttribute> &tags)
    {
        const qsizetype base = m_out.text.size();
        if (base > 0)
            m_out.breaks.push_back(Position(base));
        m_out.text += t.text;
        const auto n = qsizetype(t.marks.size());
        qsizetype start = 0;
        while (start < n) {
            const int mark = t.marks[size_t(start)];
            qsizetype end = start + 1;
            while (end < n && t.marks[size_t(end)] == mark)
                ++end;
            if (mark < 0) {
                m_lastSide = -1;
            } else {
                const textTagAttribute tag = tags[size_t(mark)];
                const int side = m_lastSide == 0 && m_lastTag == tag ? 1 : 0;
                m_lastTag = tag;
                m_lastSide = side;
                m_out.runs.push_back({Position(base + start), Position(end - start), tag, side == 1});
            }
            start = end;
        }
    }

private:
    CCDCatalogMediaView::TaggedText &m_out;
    textTagAttribute m_lastTag = 0;
    int m_lastSide = -1;
};

QString description(const QVariant &value)
{
    return value.toString();
}

// A record of a list, without a copy when it is a map.
const QVariantMap &recordOf(const QVariant &element, QVariantMap &scratch)
{
    if (element.typeId() == QMetaType::QVariantMap)
        return *static_cast<const QVariantMap *>(element.constData());
    scratch = element.toMap();
    return scratch;
}

// Appends records with a format that groups nothing straight to tagged text: each record's
// pieces are written to the text between begin() and end() (into room made ahead, not append
// by append), and end() widens its values' runs over the punctuation glued to them (as
// MarkedText::widen does) and writes them as runs. finish() gives the text its length.
class DirectTaggedWriter
{
public:
    DirectTaggedWriter(CCDCatalogMediaView::TaggedText &out, const QString &delimiter)
        : m_out(out), m_delimiter(delimiter)
    {
        m_size = out.text.size();
        m_out.text.resize(m_size);
        m_data = reinterpret_cast<char16_t *>(m_out.text.data());
        m_room = m_size;
    }

    // Room for `characters` more without growing again.
    void reserve(qsizetype characters)
    {
        if (Q_UNLIKELY(m_size + characters > m_room))
            grow(m_size + characters);
    }
    // Room for `records` more records like the `written` ones so far.
    void reserveLike(qsizetype written, qsizetype records)
    {
        if (written > 0)
            reserve(m_size / written * records * 9 / 8 + 64);
    }
    qsizetype size() const { return m_size; }
    void finish() { m_out.text.resize(m_size); }

    void begin()
    {
        m_before = m_size;
        if (m_wrote && !m_delimiter.isEmpty())
            put(m_delimiter);
        m_start = m_size;
        m_valueCount = 0;
    }
    void literal(const QString &text) { put(text); }
    void tab()
    {
        reserve(1);
        m_data[m_size++] = u'\t';
    }
    void value(textTagAttribute tag, QStringView value)
    {
        const qsizetype at = m_size;
        put(value);
        addValue(at, tag);
    }
    void value(textTagAttribute tag, const QVariant &value)
    {
        if (value.typeId() == QMetaType::QString)
            this->value(tag, QStringView(*static_cast<const QString *>(value.constData())));
        else
            this->value(tag, QStringView(value.toString()));
    }
    void number(textTagAttribute tag, int number)
    {
        char digits[16];
        const auto done = std::to_chars(digits, digits + sizeof digits, number);
        const qsizetype at = m_size;
        reserve(done.ptr - digits);
        for (const char *d = digits; d < done.ptr; ++d)
            m_data[m_size++] = char16_t(*d);
        addValue(at, tag);
    }

    void end()
    {
        const qsizetype end = m_size;
        // The delimiter stands between two texts: an empty record adds neither text nor
        // delimiter, so the list never ends in one.
        if (end == m_start) {
            m_size = m_before;
            return;
        }
        if (m_start != m_before) {
            m_out.breaks.push_back(Position(m_before));
            m_lastSide = -1;
        }
        if (m_start > 0)
            m_out.breaks.push_back(Position(m_start));
        m_wrote = true;
        const char16_t *c = m_data;
        qsizetype taken = m_start; // the end of the last run, widened
        const size_t count = m_valueCount;
        for (size_t v = 0; v < count; ++v) {
            Value &value = m_values[v];
            if (value.end == value.start)
                continue;
            // Up to the next value with text (an empty one marks nothing).
            size_t following = v + 1;
            while (following < count && m_values[following].end == m_values[following].start)
                ++following;
            const qsizetype next = following < count ? m_values[following].start : end;
            while (value.start > taken && !isSpace(c[value.start - 1]))
                --value.start;
            while (value.end < next && !isSpace(c[value.end]))
                ++value.end;
            if (value.start > taken)
                m_lastSide = -1;
            const int side = m_lastSide == 0 && m_lastTag == value.tag ? 1 : 0;
            m_lastTag = value.tag;
            m_lastSide = side;
            // Filled in place (a run built aside and copied in stalls on its way).
            CCDTaggedText::Run &run = m_out.runs.emplace_back();
            run.start = Position(value.start);
            run.length = Position(value.end - value.start);
            run.tag = value.tag;
            run.second = side == 1;
            taken = value.end;
        }
        if (taken < end)
            m_lastSide = -1;
    }

private:
    struct Value
    {
        qsizetype start;
        qsizetype end;
        textTagAttribute tag;
    };
    static bool isSpace(char16_t c)
    {
        // Printable ASCII apart from the blank is never white space.
        return c > u' ' && c < 0x7f ? false : QChar(c).isSpace();
    }
    void put(QStringView text)
    {
        const qsizetype n = text.size();
        reserve(n);
        char16_t *to = m_data + m_size;
        const char16_t *from = text.utf16();
        // Most values are short: copied in place rather than through a call.
        if (n <= 16) {
            for (qsizetype i = 0; i < n; ++i)
                to[i] = from[i];
        } else {
            std::memcpy(to, from, size_t(n) * sizeof(char16_t));
        }
        m_size += n;
    }
    void addValue(qsizetype start, textTagAttribute tag)
    {
        if (Q_UNLIKELY(m_valueCount == m_values.size()))
            m_values.resize(m_values.size() * 2 + 8);
        Value &value = m_values[m_valueCount++];
        value.start = start;
        value.end = m_size;
        value.tag = tag;
    }
    Q_DECL_COLD_FUNCTION void grow(qsizetype needed)
    {
        m_room = std::max(needed, m_room + m_room / 2 + 64);
        // Just this room (a resize past the capacity would double it).
        m_out.text.reserve(m_room);
        m_out.text.resize(m_room);
        m_data = reinterpret_cast<char16_t *>(m_out.text.data());
        // The room is written whole: its fresh pages are faulted in at once.
        populateMemory(m_data + m_size, size_t(m_room - m_size) * sizeof(char16_t));
    }

    CCDCatalogMediaView::TaggedText &m_out;
    const QString &m_delimiter;
    char16_t *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_room = 0;
    std::vector<Value> m_values;
    size_t m_valueCount = 0;
    qsizetype m_before = 0;
    qsizetype m_start = 0;
    bool m_wrote = false;
    textTagAttribute m_lastTag = 0;
    int m_lastSide = -1;
};

// Hands the values of records held as maps to the writer, piece by piece of the format.
class MapRecords
{
public:
    MapRecords(DirectTaggedWriter &writer, const FormatPieces &pieces, const QStringList &custom)
        : m_writer(writer), m_pieces(pieces), m_custom(custom)
    {
        for (qsizetype i = 0; i < custom.size(); ++i)
            m_customIndex.insert(custom.at(i), int(i));
        // With a name twice, each of its columns looks the name up.
        m_walkRecords = m_customIndex.size() == custom.size();
    }

    void record(const QVariantMap &record, int number)
    {
        m_writer.begin();
        for (const FormatPieces::Piece &piece : m_pieces.pieces) {
            if (piece.tag == 0) {
                m_writer.literal(piece.literal);
            } else if (piece.tag == 24) {
                // The present values of the custom fields, one tab between two of them.
                bool anyValue = false;
                if (m_walkRecords) {
                    // The record's keys are met once each, in its order, and put in their
                    // columns (a record read from a file shares its keys with the names).
                    m_columns.assign(size_t(m_custom.size()), nullptr);
                    for (auto it = record.cbegin(); it != record.cend(); ++it) {
                        const int column = columnOf(it.key());
                        if (column >= 0)
                            m_columns[size_t(column)] = &it.value();
                    }
                    for (qsizetype i = 0; i < m_custom.size(); ++i) {
                        if (!m_columns[size_t(i)])
                            continue;
                        if (anyValue)
                            m_writer.tab();
                        anyValue = true;
                        m_writer.value(textTagAttribute(30 + i), *m_columns[size_t(i)]);
                    }
                } else {
                    for (qsizetype i = 0; i < m_custom.size(); ++i) {
                        const auto it = record.constFind(m_custom.at(i));
                        if (it == record.constEnd())
                            continue;
                        if (anyValue)
                            m_writer.tab();
                        anyValue = true;
                        m_writer.value(textTagAttribute(30 + i), it.value());
                    }
                }
            } else {
                const auto it = record.constFind(piece.key);
                if (it != record.constEnd())
                    m_writer.value(piece.tag, it.value());
                else if (piece.tag == 22)
                    m_writer.number(piece.tag, number);
            }
        }
        m_writer.end();
    }

private:
    // The custom field a key names (-1 none): the same string as a name first, else an equal one.
    int columnOf(const QString &key) const
    {
        for (qsizetype i = 0; i < m_custom.size(); ++i) {
            const QString &name = m_custom.at(i);
            if (name.constData() == key.constData() && name.size() == key.size())
                return int(i);
        }
        return m_customIndex.value(key, -1);
    }

    DirectTaggedWriter &m_writer;
    const FormatPieces &m_pieces;
    const QStringList &m_custom;
    QHash<QString, int> m_customIndex;
    bool m_walkRecords = true;
    std::vector<const QVariant *> m_columns;
};

// Hands the fields of a record table's rows to the writer. The format is resolved once against
// the table's names: each field of the format, and each custom field of "#AF", to the columns
// of its name, the last first (a row read into a map keeps the last column of a name it has).
class TableRecords
{
public:
    TableRecords(DirectTaggedWriter &writer, const FormatPieces &pieces, const QStringList &custom,
                 const CCDRecordTable &table)
        : m_writer(writer), m_table(table), m_text(table.text().constData())
    {
        const QStringList &names = table.names();
        // The columns named `key`, the last first, as a range of m_columns.
        auto columnsNamed = [&](const QString &key) {
            const auto from = int(m_columns.size());
            for (qsizetype c = names.size() - 1; c >= 0; --c)
                if (names.at(c) == key)
                    m_columns.push_back(int(c));
            return std::make_pair(from, int(m_columns.size()));
        };
        for (const FormatPieces::Piece &piece : pieces.pieces) {
            Step step;
            step.piece = &piece;
            if (piece.tag == 24) {
                step.allFrom = int(m_all.size());
                for (qsizetype i = 0; i < custom.size(); ++i) {
                    const auto [from, to] = columnsNamed(custom.at(i));
                    m_all.push_back({from, to, textTagAttribute(30 + i)});
                }
                step.allTo = int(m_all.size());
            } else if (piece.tag != 0) {
                std::tie(step.from, step.to) = columnsNamed(piece.key);
            }
            m_steps.push_back(step);
        }
    }

    void record(qsizetype row, int number)
    {
        const int fields = m_table.fieldCount(row);
        const CCDRecordTable::Span *spans = m_table.fields(row);
        auto field = [&](int column) {
            return QStringView(m_text + spans[column].start, qsizetype(spans[column].length));
        };
        m_writer.begin();
        for (const Step &step : m_steps) {
            const FormatPieces::Piece &piece = *step.piece;
            if (piece.tag == 0) {
                m_writer.literal(piece.literal);
            } else if (piece.tag == 24) {
                bool anyValue = false;
                for (int a = step.allFrom; a < step.allTo; ++a) {
                    const int column = present(m_all[size_t(a)].from, m_all[size_t(a)].to, fields);
                    if (column < 0)
                        continue;
                    if (anyValue)
                        m_writer.tab();
                    anyValue = true;
                    m_writer.value(m_all[size_t(a)].tag, field(column));
                }
            } else {
                const int column = present(step.from, step.to, fields);
                if (column >= 0)
                    m_writer.value(piece.tag, field(column));
                else if (piece.tag == 22)
                    m_writer.number(piece.tag, number);
            }
        }
        m_writer.end();
    }

    // The most characters a row's record takes (for making room for all of them at once).
    qsizetype length(qsizetype row) const
    {
        const int fields = m_table.fieldCount(row);
        const CCDRecordTable::Span *spans = m_table.fields(row);
        qsizetype length = 0;
        for (const Step &step : m_steps) {
            const FormatPieces::Piece &piece = *step.piece;
            if (piece.tag == 0) {
                length += piece.literal.size();
            } else if (piece.tag == 24) {
                for (int a = step.allFrom; a < step.allTo; ++a) {
                    const int column = present(m_all[size_t(a)].from, m_all[size_t(a)].to, fields);
                    if (column >= 0)
                        length += qsizetype(spans[column].length) + 1;
                }
            } else {
                const int column = present(step.from, step.to, fields);
                length += column >= 0 ? qsizetype(spans[column].length) : piece.tag == 22 ? 11 : 0;
            }
        }
        return length;
    }

private:
    struct Step
    {
        const FormatPieces::Piece *piece = nullptr;
        int from = 0, to = 0;       // a field's columns
        int allFrom = 0, allTo = 0; // "#AF": its custom fields in m_all
    };
    struct Custom
    {
        int from, to;
        textTagAttribute tag;
    };
    // The last column of the range a row of `fields` fields has; -1 none.
    int present(int from, int to, int fields) const
    {
        for (int i = from; i < to; ++i)
            if (m_columns[size_t(i)] < fields)
                return m_columns[size_t(i)];
        return -1;
    }

    DirectTaggedWriter &m_writer;
    const CCDRecordTable &m_table;
    const QChar *m_text;
    std::vector<Step> m_steps;
    std::vector<Custom> m_all;
    std::vector<int> m_columns;
};

} // namespace

QStringList CCDCatalogMediaView::customFields()
{
    QMutexLocker lock(&fieldsMutex());
    return sharedFields();
}

void CCDCatalogMediaView::setCustomFields(const QStringList &names)
{
    QMutexLocker lock(&fieldsMutex());
    sharedFields() = names;
}

QVariant CCDCatalogMediaView::valueFromData(const QVariant &record, const QString &key)
{
    const QVariantMap map = record.toMap();
    const auto it = map.constFind(key);
    return it == map.constEnd() ? QVariant() : it.value();
}

std::unique_ptr<QTextDocument> CCDCatalogMediaView::formatList(const QVariantList &list, const QString &format,
                                                               const QString &delimiter)
{
    return formatListReporting(list, format, delimiter, FormatProgress());
}

std::unique_ptr<QTextDocument> CCDCatalogMediaView::formatListReporting(const QVariantList &list, const QString &format,
                                                                        const QString &delimiter,
                                                                        const FormatProgress &progress)
{
    const std::optional<TaggedText> text = formatTaggedText(list, format, delimiter, progress);
    return text ? text->toDocument() : nullptr;
}

std::optional<CCDCatalogMediaView::TaggedText> CCDCatalogMediaView::formatTaggedText(const QVariantList &list,
                                                                                   const QString &format,
                                                                                   const QString &delimiter,
                                                                                   const FormatProgress &progress)
{
    TaggedText result;
    qsizetype first = 0;
    if (!list.isEmpty() && isHeader(list.first())) {
        setCustomFields(list.first().toStringList());
        first = 1;
    }
    const QStringList custom = customFields();
    const FormatPieces pieces(format);
    bool grouping = false, groupSeen = false, groupTagsSet = false;
    QList<textTagAttribute> groupTags;
    QString groupFormat;
    bool haveGroupFormat = false;
    int number = 1;
    bool wrote = false;
    if (!pieces.grouped) {
        // Room for the runs of every record with all its fields present.
        size_t fields = 0;
        for (const FormatPieces::Piece &piece : pieces.pieces)
            fields += piece.tag == 24 ? size_t(custom.size()) : piece.tag != 0 ? 1 : 0;
        result.reserveRoom(fields * size_t(list.size() - first), 2 * size_t(list.size() - first));
        DirectTaggedWriter writer(result, delimiter);
        MapRecords records(writer, pieces, custom);
        QVariantMap scratch;
        for (qsizetype r = first; r < list.size(); ++r) {
            if (progress && (r - first) % 1000 == 999 && !progress(r - first))
                return std::nullopt;
            // Room for the rest, once a few records tell how long one is.
            if (r - first == kSampleRecords)
                writer.reserveLike(kSampleRecords, list.size() - r);
            records.record(recordOf(list.at(r), scratch), number++);
        }
        writer.finish();
        return result;
    }
    TaggedTextWriter marked(result);
    MarkedText t;
    std::vector<textTagAttribute> tags;
    // The present values of the custom fields, one tab between two of them (keys that are no
    // custom field, such as a dialog's "Row ID", play no part).
    auto allFields = [&](const QVariantMap &record, MarkedText &all) {
        bool anyValue = false;
        for (qsizetype i = 0; i < custom.size(); ++i) {
            const auto it = record.constFind(custom.at(i));
            if (it == record.constEnd())
                continue;
            if (anyValue)
                all.append(QStringLiteral("\t"), -1);
            anyValue = true;
            tags.push_back(textTagAttribute(30 + i));
            all.append(description(it.value()), int(tags.size() - 1));
        }
    };
    for (qsizetype r = first; r < list.size(); ++r) {
        if (progress && (r - first) % 1000 == 999 && !progress(r - first))
            return std::nullopt;
        const QVariantMap record = list.at(r).toMap();
        tags.clear();
        if (!pieces.grouped) {
            t.clear();
            for (const FormatPieces::Piece &piece : pieces.pieces) {
                if (piece.tag == 0) {
                    t.append(piece.literal, -1);
                } else if (piece.tag == 24) {
                    allFields(record, t);
                } else {
                    const auto it = record.constFind(piece.key);
                    if (it != record.constEnd() || piece.tag == 22) {
                        tags.push_back(piece.tag);
                        t.append(it != record.constEnd() ? description(it.value()) : QString::number(number),
                                 int(tags.size() - 1));
                    }
                }
            }
        } else {
            t.text = format;
            t.marks.assign(size_t(format.size()), -1);
            QList<textTagAttribute> recordTags;
            qsizetype p = 0;
            while (true) {
                const qsizetype at = t.text.indexOf(QLatin1Char('#'), p);
                if (at < 0 || at + 2 >= t.text.size())
                    break;
                const textTagAttribute tag = CATextTags::textTagAttributeFromFormatSpecifier(t.text.mid(at + 1, 2));
                if (grouping && tag != 0) {
                    recordTags << tag;
                    t.remove(at, 3);
                    groupSeen = true;
                    p = at;
                } else if (tag == 23) {
                    t.remove(at, 3);
                    if (!haveGroupFormat) {
                        groupFormat = t.text;
                        haveGroupFormat = true;
                    }
                    grouping = true;
                    p = at;
                } else if (tag == 24) {
                    MarkedText all;
                    allFields(record, all);
                    t.text.replace(at, 3, all.text);
                    t.marks.erase(t.marks.begin() + at, t.marks.begin() + at + 3);
                    t.marks.insert(t.marks.begin() + at, all.marks.begin(), all.marks.end());
                    p = at + all.text.size();
                } else if (tag != 0) {
                    const auto it = record.constFind(CATextTags::keyForTextTagAttribute(tag));
                    if (it != record.constEnd() || tag == 22) {
                        const QString value = it != record.constEnd() ? description(it.value()) : QString::number(number);
                        tags.push_back(tag);
                        t.replace(at, 3, value, int(tags.size() - 1));
                        p = at + value.size();
                    } else {
                        t.remove(at, 3);
                        p = at;
                    }
                } else {
                    p = at + 1;
                }
            }
            if (!groupTagsSet) {
                groupTags = recordTags;
                groupTagsSet = true;
            }
        }
        t.widen();
        // The delimiter stands between two texts: an empty record adds neither text nor
        // delimiter, so the list never ends in one.
        if (!t.text.isEmpty()) {
            if (wrote && !delimiter.isEmpty())
                marked.delimiter(delimiter);
            marked.record(t, tags);
            wrote = true;
        }
        ++number;
    }
    if (groupSeen && haveGroupFormat && !groupTags.isEmpty())
        return formatTaggedText(groupValuesWithTextTagList(groupTags, list), groupFormat, delimiter, progress);
    return result;
}

std::optional<CCDCatalogMediaView::TaggedText> CCDCatalogMediaView::formatTaggedText(const CCDRecordTable &table,
                                                                                   const QString &format,
                                                                                   const QString &delimiter,
                                                                                   const FormatProgress &progress)
{
    setCustomFields(table.names());
    const QStringList custom = customFields();
    const FormatPieces pieces(format);
    // Grouping compares whole records: it takes them as maps.
    if (pieces.grouped)
        return formatTaggedText(table.toList(), format, delimiter, progress);
    TaggedText result;
    const qsizetype rows = table.rowCount();
    size_t fields = 0;
    for (const FormatPieces::Piece &piece : pieces.pieces)
        fields += piece.tag == 24 ? size_t(custom.size()) : piece.tag != 0 ? 1 : 0;
    // Room for every record with all its fields present, made once.
    result.reserveRoom(fields * size_t(rows), 2 * size_t(rows));
    DirectTaggedWriter writer(result, delimiter);
    TableRecords records(writer, pieces, custom, table);
    qsizetype characters = 0;
    for (qsizetype r = 0; r < rows; ++r)
        characters += records.length(r) + delimiter.size();
    writer.reserve(characters);
    for (qsizetype r = 0; r < rows; ++r) {
        if (progress && r % 1000 == 999 && !progress(r))
            return std::nullopt;
        records.record(r, int(r + 1));
    }
    writer.finish();
    return result;
}

void CCDTaggedText::reserveRoom(std::size_t runCount, std::size_t breakCount)
{
    runs.reserve(runCount);
    breaks.reserve(breakCount);
    populateMemory(runs.data() + runs.size(), (runs.capacity() - runs.size()) * sizeof(Run));
    populateMemory(breaks.data() + breaks.size(), (breaks.capacity() - breaks.size()) * sizeof(Position));
}

std::unique_ptr<QTextDocument> CCDTaggedText::toDocument() const
{
    return toDocument(QTextCharFormat());
}

std::unique_ptr<QTextDocument> CCDTaggedText::toDocument(const QTextCharFormat &plain) const
{
    auto document = std::make_unique<QTextDocument>();
    writeInto(document.get(), plain);
    return document;
}

void CCDTaggedText::writeInto(QTextDocument *document, const QTextCharFormat &plain) const
{
    RunFormats formats(plain);
    writePart(document, formats, 0, Position(text.size()));
}

struct CCDTaggedText::RunFormats::Formats
{
    QTextCharFormat plain; // as written
    QTextCharFormat unstyled;
    std::optional<CCTextLook> look;
    QHash<textTagAttribute, std::pair<QTextCharFormat, QTextCharFormat>> tagged;
    // The tags whose runs the look changes.
    QSet<textTagAttribute> styled;
};

CCDTaggedText::RunFormats::RunFormats(const QTextCharFormat &plain) : d(std::make_unique<Formats>())
{
    d->plain = plain;
    d->unstyled = plain;
}

CCDTaggedText::RunFormats::RunFormats(const QTextCharFormat &plain, const CCTextLook &look)
    : d(std::make_unique<Formats>())
{
    d->look = look;
    d->unstyled = plain;
    d->plain = look.styled(plain);
}

CCDTaggedText::RunFormats::~RunFormats() = default;

const QTextCharFormat &CCDTaggedText::RunFormats::plain() const
{
    return d->plain;
}

const CCTextLook *CCDTaggedText::RunFormats::look() const
{
    return d->look ? &*d->look : nullptr;
}

QTextCharFormat CCDTaggedText::RunFormats::breakAfter(const QTextCharFormat &before, bool opensText) const
{
    // A break outside the fields belongs to the run it ends (the breaks after it too): a run the
    // look changed takes it along; a run the look leaves as it was leaves it as written, in the
    // text's own format. A break opening the text ends nothing: the look of the format the text
    // begins with decides.
    if (opensText) {
        const QTextCharFormat styled = d->look ? d->look->styled(before) : before;
        return styled != before ? styled : d->unstyled;
    }
    const textTagAttribute tag = CCText::hasTextTag(before) ? CCText::textTag(before).tag() : 0;
    if (tag == 0)
        return CCText::sameFormat(before, d->unstyled) ? d->unstyled : d->plain;
    return d->styled.contains(tag) ? before : d->unstyled;
}

const QTextCharFormat &CCDTaggedText::RunFormats::tagged(const Run &run)
{
    auto it = d->tagged.find(run.tag);
    if (it == d->tagged.end()) {
        std::pair<QTextCharFormat, QTextCharFormat> pair(d->unstyled, d->unstyled);
        CCText::setTextTag(pair.first, CCTextTagAttribute(run.tag));
        CCText::setTextTag(pair.second, CCTextTagAttribute(run.tag));
        if (d->look) {
            const QTextCharFormat own = pair.first;
            pair.first = d->look->styled(pair.first);
            pair.second = d->look->styled(pair.second);
            if (pair.first != own)
                d->styled.insert(run.tag);
        }
        it = d->tagged.insert(run.tag, pair);
    }
    return run.second ? it->second : it->first;
}

void CCDTaggedText::writePart(QTextDocument *document, RunFormats &formats, Position from, Position to) const
{
    // Built in one edit, without recording each insertion for undo: the part's text goes in at
    // once, then each run takes its format (a document's text inserted piece by piece costs its
    // fragment tree an insertion per piece, several microseconds each in a long list).
    to = std::min(to, Position(text.size()));
    if (from >= to)
        return;
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // A document makes one paragraph break of a carriage return and line feed: each pair in the
    // part takes the characters after it one place closer in the document.
    const int origin = cursor.position();
    std::vector<Position> pairs;
    const QStringView part = QStringView(text).mid(from, to - from);
    for (qsizetype i = part.indexOf(QLatin1String("\r\n")); i >= 0; i = part.indexOf(QLatin1String("\r\n"), i + 2))
        pairs.push_back(from + Position(i + 1));
    auto place = [&](Position at) {
        const auto before = std::lower_bound(pairs.begin(), pairs.end(), at) - pairs.begin();
        return origin + int(at - from) - int(before);
    };
    cursor.beginEditBlock();
    cursor.insertText(from == 0 && to == Position(text.size()) ? text : part.toString(), formats.plain());
    // The first run reaching into the part; a run crossing its end is written up to it here and
    // from it on with the next part.
    auto run = std::partition_point(runs.begin(), runs.end(), [from](const Run &r) { return r.start + r.length <= from; });
    for (; run != runs.end() && run->start < to; ++run) {
        const Position start = std::max(run->start, from), end = std::min(run->start + run->length, to);
        if (start >= end)
            continue;
        cursor.setPosition(place(start));
        cursor.setPosition(place(end), QTextCursor::KeepAnchor);
        cursor.setCharFormat(formats.tagged(*run));
    }
    if (formats.look()) {
        // The look laid over the text written at once leaves each paragraph break outside the
        // fields as the run it ends takes it (breaks within a field's value have the field's
        // format already).
        for (QTextBlock block = document->findBlock(origin); block.isValid() && block.next().isValid(); block = block.next()) {
            const int at = block.position() + block.length() - 1;
            if (at < origin)
                continue;
            // The break's own format is the next paragraph's character format.
            const QTextCharFormat written = block.next().charFormat();
            if (CCText::hasTextTag(written))
                continue;
            cursor.setPosition(at);
            const QTextCharFormat format = formats.breakAfter(at == 0 ? block.charFormat() : cursor.charFormat(), at == 0);
            if (!CCText::sameFormat(written, format)) {
                cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
                cursor.setCharFormat(format);
            }
        }
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
}

QVariantList CCDCatalogMediaView::groupValuesWithTextTagList(const QList<textTagAttribute> &tags,
                                                            const QVariantList &list)
{
    QVariantList result;
    const qsizetype first = !list.isEmpty() && isHeader(list.first()) ? 1 : 0;
    for (const textTagAttribute tag : tags) {
        const QString key = CATextTags::keyForTextTagAttribute(tag);
        for (qsizetype r = first; r < list.size(); ++r) {
            const QString value = list.at(r).toMap().value(key).toString();
            const bool present = std::any_of(result.cbegin(), result.cend(), [&](const QVariant &kept) {
                return kept.toMap().value(key).toString() == value;
            });
            if (!present)
                result << list.at(r);
        }
    }
    return result;
}

bool CCDCatalogMediaView::isFormatAvailable(const QVariantList &list, const QString &format)
{
    if (list.isEmpty() || format.isNull())
        return false;
    // As in formatting: a data file's names name its custom fields ("#00" is its first column).
    if (isHeader(list.first()))
        setCustomFields(list.first().toStringList());
    const QVariant sample = list.size() > 1 ? list.at(1) : list.at(0);
    if (sample.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap record = sample.toMap();
    for (qsizetype at = format.indexOf(QLatin1Char('#')); at >= 0 && at + 2 < format.size();
         at = format.indexOf(QLatin1Char('#'), at + 1)) {
        const textTagAttribute tag = CATextTags::textTagAttributeFromFormatSpecifier(format.mid(at + 1, 2));
        if (tag == 24) {
            if (!isHeader(list.first()))
                continue;
            for (const QString &name : list.first().toStringList())
                if (record.contains(name))
                    return true;
        } else if (record.contains(CATextTags::keyForTextTagAttribute(tag))) {
            return true;
        }
    }
    return false;
}
