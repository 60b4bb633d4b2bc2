#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

#include <algorithm>
#include <memory>
#include <vector>

// The records of a delimited text file as its reader split them: the field names once, and per
// row the fields as spans of the file's decoded text (shared with the reader, never copied).
// The formatter reads the rows straight from it; toList() gives the same records in the form
// every other source hands over (the names first, then a map per row).
class CCDRecordTable
{
public:
    // A field: where it stands in the text.
    struct Span
    {
        quint32 start;
        quint32 length;
    };
    // The fields of every line of a file: line i has fields[starts[i]] .. fields[starts[i + 1]].
    // Left as it is once read (a reader that reads again makes new lines).
    struct Lines
    {
        QString text;
        std::vector<Span> fields;
        std::vector<quint32> starts;

        int count() const { return int(starts.empty() ? 0 : starts.size() - 1); }
        int fieldCount(int line) const { return int(starts[size_t(line) + 1] - starts[size_t(line)]); }
        QStringView field(int line, int index) const
        {
            const Span &span = fields[starts[size_t(line)] + size_t(index)];
            return QStringView(text.constData() + span.start, qsizetype(span.length));
        }
    };

    CCDRecordTable() = default;
    // The rows are lines of `lines`; a row's record number (its "Row ID") is its line less
    // `firstRecordLine` (the line after a header).
    CCDRecordTable(QStringList names, std::shared_ptr<const Lines> lines, std::vector<int> rowLines, int firstRecordLine);

    const QStringList &names() const { return m_names; }
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // The fields a row has: its line's, up to one per name (a short line has fewer).
    int fieldCount(qsizetype row) const
    {
        return std::min(m_lines->fieldCount(m_rows[size_t(row)]), int(m_names.size()));
    }
    QStringView field(qsizetype row, int column) const { return m_lines->field(m_rows[size_t(row)], column); }
    // A row's fields (fieldCount of them) as spans of text().
    const Span *fields(qsizetype row) const { return m_lines->fields.data() + m_lines->starts[size_t(m_rows[size_t(row)])]; }
    const QString &text() const { return m_lines->text; }
    // The row's record number in the file.
    int recordNumber(qsizetype row) const
    {
        return m_numbers.empty() ? m_rows[size_t(row)] - m_firstRecordLine : m_numbers[size_t(row)];
    }
    // The same rows with text of their own: their fields copied out of the file's text, which
    // this table then no longer keeps (for a few rows of a long file, kept after its reader).
    CCDRecordTable compacted() const;

    // The records as maps: the names first, then per row each field it has under its name, and
    // "Row ID" (its record number) unless a column carries that name.
    QVariantList toList() const;

private:
    QStringList m_names;
    std::shared_ptr<const Lines> m_lines;
    std::vector<int> m_rows;
    int m_firstRecordLine = 0;
    // The rows' record numbers where they are not their lines less m_firstRecordLine (compacted).
    std::vector<int> m_numbers;
};
