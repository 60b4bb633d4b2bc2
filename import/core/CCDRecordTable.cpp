#include "import/core/CCDRecordTable.h"

#include <QVariantMap>

CCDRecordTable::CCDRecordTable(QStringList names, std::shared_ptr<const Lines> lines, std::vector<int> rowLines,
                               int firstRecordLine)
    : m_names(std::move(names)), m_lines(std::move(lines)), m_rows(std::move(rowLines)), m_firstRecordLine(firstRecordLine)
{
    if (!m_lines)
        m_rows.clear();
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
