/*
 * Holds records as row indexes into a shared block of lines, so that reading a field costs no
 * copy. The constructor ties rows to lines that a reader made, and compacted() builds a smaller
 * table with its own block and remembered record numbers. toList() turns either kind into maps
 * through the same accessors.
 */
#include "import/core/CCDRecordTable.h"

#include <QVariantMap>

CCDRecordTable::CCDRecordTable(QStringList names, std::shared_ptr<const Lines> lines, std::vector<int> rowLines,
                               int firstRecordLine)
    : m_names(std::move(names)), m_lines(std::move(lines)), m_rows(std::move(rowLines)), m_firstRecordLine(firstRecordLine)
{
    // The accessors dereference m_lines unchecked; with no rows, loops over rowCount() never reach
    // them.
    if (!m_lines)
        m_rows.clear();
}

CCDRecordTable CCDRecordTable::compacted() const
{
    auto lines = std::make_shared<Lines>();
    // Each row's stretch of text, from its first field to the end of its last, is copied whole.
    qsizetype chars = 0;
    size_t spans = 0;
    for (qsizetype r = 0; r < rowCount(); ++r) {
        const int count = fieldCount(r);
        if (count > 0) {
            const Span *f = fields(r);
            chars += qsizetype(f[count - 1].start + f[count - 1].length - f[0].start);
        }
        spans += size_t(count);
    }
    lines->text.reserve(chars);
    lines->fields.reserve(spans);
    lines->starts.reserve(size_t(rowCount()) + 1);
    // Line i ends where line i + 1 starts, so starts holds one entry more than there are lines.
    lines->starts.push_back(0);
    CCDRecordTable table;
    table.m_names = m_names;
    table.m_rows.reserve(size_t(rowCount()));
    table.m_numbers.reserve(size_t(rowCount()));
    for (qsizetype r = 0; r < rowCount(); ++r) {
        const int count = fieldCount(r);
        const Span *f = fields(r);
        if (count > 0) {
            // Spans are rebased from the old text to the new. Fields at 100 (length 3) and 104
            // (length 5) copy 9 characters; if the new text already holds 20, they land at 20 and
            // 24.
            const quint32 from = f[0].start;
            const auto at = quint32(lines->text.size());
            lines->text.append(QStringView(text()).sliced(from, f[count - 1].start + f[count - 1].length - from));
            for (int i = 0; i < count; ++i)
                lines->fields.push_back({f[i].start - from + at, f[i].length});
        }
        lines->starts.push_back(quint32(lines->fields.size()));
        // Rows are renumbered from 0 here, so the original record number has to be stored beside
        // them.
        table.m_rows.push_back(int(r));
        table.m_numbers.push_back(recordNumber(r));
    }
    table.m_lines = std::move(lines);
    return table;
}

QVariantList CCDRecordTable::toList() const
{
    const bool fileHasRowId = m_names.contains(QStringLiteral("Row ID"));
    QVariantList list{m_names};
    list.reserve(rowCount() + 1);
    for (qsizetype r = 0; r < rowCount(); ++r) {
        QVariantMap row;
        if (!fileHasRowId)
            row.insert(QStringLiteral("Row ID"), recordNumber(r));
        const int count = fieldCount(r);
        for (int f = 0; f < count; ++f)
            row.insert(m_names.at(f), field(r, f).toString());
        list << row;
    }
    return list;
}
