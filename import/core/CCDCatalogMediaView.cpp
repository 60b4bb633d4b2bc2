#include "import/core/CCDCatalogMediaView.h"

#include "import/core/CATextTags.h"
#include "text/CCTextAttributes.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <charconv>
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
        m_out.breaks.push_back(m_out.text.size());
        m_out.text += delimiter;
        m_lastSide = -1;
    }
    void record(const MarkedText &t, const std::vector<textTagAttribute> &tags)
    {
        const qsizetype base = m_out.text.size();
        if (base > 0)
            m_out.breaks.push_back(base);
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
                m_out.runs.push_back({base + start, end - start, tag, side == 1});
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

// Appends a value's text (strings without a copy of their own).
void appendValue(QString &to, const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        to += *static_cast<const QString *>(value.constData());
    else
        to += value.toString();
}

// A record of a list, without a copy when it is a map.
const QVariantMap &recordOf(const QVariant &element, QVariantMap &scratch)
{
    if (element.typeId() == QMetaType::QVariantMap)
        return *static_cast<const QVariantMap *>(element.constData());
    scratch = element.toMap();
    return scratch;
}

// Formats records with a format that groups nothing straight into tagged text: the pieces of
// each record are appended to the text, its values' runs widened over the punctuation glued to
// them (as MarkedText::widen does) and written as runs.
class DirectTaggedWriter
{
public:
    DirectTaggedWriter(CCDCatalogMediaView::TaggedText &out, const FormatPieces &pieces, const QStringList &custom,
                       const QString &delimiter)
        : m_out(out), m_pieces(pieces), m_custom(custom), m_delimiter(delimiter)
    {
        for (qsizetype i = 0; i < custom.size(); ++i)
            m_customIndex.insert(custom.at(i), int(i));
        // With a name twice, each of its columns looks the name up.
        m_walkRecords = m_customIndex.size() == custom.size();
    }

    void record(const QVariantMap &record, int number)
    {
        QString &text = m_out.text;
        const qsizetype before = text.size();
        if (m_wrote && !m_delimiter.isEmpty())
            text += m_delimiter;
        const qsizetype start = text.size();
        m_values.clear();
        for (const FormatPieces::Piece &piece : m_pieces.pieces) {
            if (piece.tag == 0) {
                text += piece.literal;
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
                            text += QLatin1Char('\t');
                        anyValue = true;
                        value(textTagAttribute(30 + i), *m_columns[size_t(i)]);
                    }
                } else {
                    for (qsizetype i = 0; i < m_custom.size(); ++i) {
                        const auto it = record.constFind(m_custom.at(i));
                        if (it == record.constEnd())
                            continue;
                        if (anyValue)
                            text += QLatin1Char('\t');
                        anyValue = true;
                        value(textTagAttribute(30 + i), it.value());
                    }
                }
            } else {
                const auto it = record.constFind(piece.key);
                if (it != record.constEnd()) {
                    value(piece.tag, it.value());
                } else if (piece.tag == 22) {
                    const qsizetype at = text.size();
                    char digits[16];
                    const auto done = std::to_chars(digits, digits + sizeof digits, number);
                    text += QLatin1StringView(digits, done.ptr - digits);
                    m_values.push_back({at, text.size(), piece.tag});
                }
            }
        }
        const qsizetype end = text.size();
        // The delimiter stands between two texts: an empty record adds neither text nor
        // delimiter, so the list never ends in one.
        if (end == start) {
            text.truncate(before);
            return;
        }
        if (start != before) {
            m_out.breaks.push_back(before);
            m_lastSide = -1;
        }
        if (start > 0)
            m_out.breaks.push_back(start);
        m_wrote = true;
        const QChar *c = text.constData();
        qsizetype taken = start; // the end of the last run, widened
        for (size_t v = 0; v < m_values.size(); ++v) {
            Value &value = m_values[v];
            if (value.end == value.start)
                continue;
            // Up to the next value with text (an empty one marks nothing).
            size_t following = v + 1;
            while (following < m_values.size() && m_values[following].end == m_values[following].start)
                ++following;
            const qsizetype next = following < m_values.size() ? m_values[following].start : end;
            while (value.start > taken && !c[value.start - 1].isSpace())
                --value.start;
            while (value.end < next && !c[value.end].isSpace())
                ++value.end;
            if (value.start > taken)
                m_lastSide = -1;
            const int side = m_lastSide == 0 && m_lastTag == value.tag ? 1 : 0;
            m_lastTag = value.tag;
            m_lastSide = side;
            m_out.runs.push_back({value.start, value.end - value.start, value.tag, side == 1});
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
    void value(textTagAttribute tag, const QVariant &value)
    {
        const qsizetype at = m_out.text.size();
        appendValue(m_out.text, value);
        m_values.push_back({at, m_out.text.size(), tag});
    }

    CCDCatalogMediaView::TaggedText &m_out;
    const FormatPieces &m_pieces;
    const QStringList &m_custom;
    const QString &m_delimiter;
    std::vector<Value> m_values;
    QHash<QString, int> m_customIndex;
    bool m_walkRecords = true;
    std::vector<const QVariant *> m_columns;
    bool m_wrote = false;
    textTagAttribute m_lastTag = 0;
    int m_lastSide = -1;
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
    TaggedTextWriter writer(result);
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
        result.runs.reserve(fields * size_t(list.size() - first));
        result.breaks.reserve(2 * size_t(list.size() - first));
        DirectTaggedWriter direct(result, pieces, custom, delimiter);
        QVariantMap scratch;
        for (qsizetype r = first; r < list.size(); ++r) {
            if (progress && (r - first) % 1000 == 999 && !progress(r - first))
                return std::nullopt;
            direct.record(recordOf(list.at(r), scratch), number++);
        }
        return result;
    }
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
                writer.delimiter(delimiter);
            writer.record(t, tags);
            wrote = true;
        }
        ++number;
    }
    if (groupSeen && haveGroupFormat && !groupTags.isEmpty())
        return formatTaggedText(groupValuesWithTextTagList(groupTags, list), groupFormat, delimiter, progress);
    return result;
}

std::unique_ptr<QTextDocument> CCDTaggedText::toDocument() const
{
    auto document = std::make_unique<QTextDocument>();
    // Built in one edit, without recording each insertion for undo.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    QHash<textTagAttribute, std::pair<QTextCharFormat, QTextCharFormat>> formats;
    const QTextCharFormat plain;
    // The untagged text from..to, inserted in the pieces the records and delimiters make.
    std::size_t next = 0;
    auto insertPlain = [&](qsizetype from, qsizetype to) {
        while (from < to) {
            while (next < breaks.size() && breaks[next] <= from)
                ++next;
            const qsizetype cut = next < breaks.size() ? std::min(breaks[next], to) : to;
            cursor.insertText(text.mid(from, cut - from), plain);
            from = cut;
        }
    };
    qsizetype at = 0;
    for (const Run &run : runs) {
        insertPlain(at, run.start);
        auto it = formats.find(run.tag);
        if (it == formats.end()) {
            std::pair<QTextCharFormat, QTextCharFormat> pair;
            CCText::setTextTag(pair.first, CCTextTagAttribute(run.tag));
            CCText::setTextTag(pair.second, CCTextTagAttribute(run.tag));
            it = formats.insert(run.tag, pair);
        }
        cursor.insertText(text.mid(run.start, run.length), run.second ? it->second : it->first);
        at = run.start + run.length;
    }
    insertPlain(at, text.size());
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    return document;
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
