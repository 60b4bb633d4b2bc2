#include "import/core/CCDCatalogMediaView.h"

#include "import/core/CATextTags.h"
#include "text/CCTextAttributes.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTextCursor>
#include <QTextDocument>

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
        const std::vector<int> original = marks;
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

// The formats of the marked runs. Two runs of one field side by side need two tags of their
// own; runs apart may share one. So a long list keeps a handful of distinct formats: every
// distinct format is compared with all the others the document holds (their tag values do not
// hash apart), which made one tag per value quadratic in the number of records.
class RunFormats
{
public:
    QTextCharFormat plain()
    {
        m_lastSide = -1;
        return QTextCharFormat();
    }
    QTextCharFormat marked(textTagAttribute tag)
    {
        auto it = m_formats.find(tag);
        if (it == m_formats.end()) {
            std::pair<QTextCharFormat, QTextCharFormat> pair;
            CCText::setTextTag(pair.first, CCTextTagAttribute(tag));
            CCText::setTextTag(pair.second, CCTextTagAttribute(tag));
            it = m_formats.insert(tag, pair);
        }
        const int side = m_lastSide == 0 && m_lastTag == tag ? 1 : 0;
        m_lastTag = tag;
        m_lastSide = side;
        return side ? it->second : it->first;
    }

private:
    QHash<textTagAttribute, std::pair<QTextCharFormat, QTextCharFormat>> m_formats;
    textTagAttribute m_lastTag = 0;
    int m_lastSide = -1;
};

void appendMarked(QTextCursor &cursor, const MarkedText &t, const std::vector<CCTextTagAttribute> &tags, RunFormats &formats)
{
    qsizetype start = 0;
    const auto n = qsizetype(t.marks.size());
    while (start < n) {
        qsizetype end = start;
        while (end < n && t.marks[size_t(end)] == t.marks[size_t(start)])
            ++end;
        const int mark = t.marks[size_t(start)];
        cursor.insertText(t.text.mid(start, end - start), mark >= 0 ? formats.marked(tags[size_t(mark)].tag()) : formats.plain());
        start = end;
    }
}

QString description(const QVariant &value)
{
    return value.toString();
}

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
    auto result = std::make_unique<QTextDocument>();
    QTextCursor cursor(result.get());
    qsizetype first = 0;
    if (!list.isEmpty() && isHeader(list.first())) {
        setCustomFields(list.first().toStringList());
        first = 1;
    }
    const QStringList custom = customFields();
    bool grouping = false, groupSeen = false, groupTagsSet = false;
    QList<textTagAttribute> groupTags;
    QString groupFormat;
    bool haveGroupFormat = false;
    int number = 1;
    bool wrote = false;
    RunFormats runFormats;
    for (qsizetype r = first; r < list.size(); ++r) {
        if (progress && (r - first) % 1000 == 999 && !progress(r - first))
            return nullptr;
        const QVariantMap record = list.at(r).toMap();
        MarkedText t{format, std::vector<int>(size_t(format.size()), -1)};
        std::vector<CCTextTagAttribute> tags;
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
                // The present values of the custom fields, one tab between two of them (keys
                // that are no custom field, such as a dialog's "Row ID", play no part).
                MarkedText all;
                bool anyValue = false;
                for (qsizetype i = 0; i < custom.size(); ++i) {
                    const auto it = record.constFind(custom.at(i));
                    if (it == record.constEnd())
                        continue;
                    if (anyValue) {
                        all.text += QLatin1Char('\t');
                        all.marks.push_back(-1);
                    }
                    anyValue = true;
                    tags.emplace_back(textTagAttribute(30 + i));
                    const QString value = description(it.value());
                    all.text += value;
                    all.marks.insert(all.marks.end(), size_t(value.size()), int(tags.size() - 1));
                }
                t.text.replace(at, 3, all.text);
                t.marks.erase(t.marks.begin() + at, t.marks.begin() + at + 3);
                t.marks.insert(t.marks.begin() + at, all.marks.begin(), all.marks.end());
                p = at + all.text.size();
            } else if (tag != 0) {
                const auto it = record.constFind(CATextTags::keyForTextTagAttribute(tag));
                if (it != record.constEnd() || tag == 22) {
                    const QString value = it != record.constEnd() ? description(it.value()) : QString::number(number);
                    tags.emplace_back(tag);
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
        t.widen();
        // The delimiter stands between two texts: an empty record adds neither text nor
        // delimiter, so the list never ends in one.
        if (!t.text.isEmpty()) {
            if (wrote && !delimiter.isEmpty())
                cursor.insertText(delimiter, runFormats.plain());
            appendMarked(cursor, t, tags, runFormats);
            wrote = true;
        }
        ++number;
    }
    if (groupSeen && haveGroupFormat && !groupTags.isEmpty())
        return formatListReporting(groupValuesWithTextTagList(groupTags, list), groupFormat, delimiter, progress);
    return result;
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
