#pragma once

#include "import/core/CCDRecordTable.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The records of a delimited text file (tab, comma or semicolon separated, as spreadsheets and
// music libraries export them). The reader guesses the encoding (a byte order mark, then UTF-8,
// then ISO Latin 1), the delimiter (the first tab, comma or semicolon outside quotes on the first
// line with content) and whether the first line names the fields; each guess can be overridden,
// and every override reads the kept bytes again.
//
// Quoted fields cannot span lines. A quote left open at the end of a line keeps the rest of the
// line as its last field; the report counts such lines.
class CCDDelimitedText
{
public:
    // The design's encoding numbers the reader guesses between.
    static constexpr unsigned kUTF8 = 4;
    static constexpr unsigned kISOLatin1 = 5;
    static constexpr unsigned kUTF16 = 10;

    explicit CCDDelimitedText(const QByteArray &data);
    // Its bytes and, once no table uses them, its text and fields are kept for the next file read.
    ~CCDDelimitedText();
    CCDDelimitedText(const CCDDelimitedText &) = delete;
    CCDDelimitedText &operator=(const CCDDelimitedText &) = delete;

    unsigned encoding() const { return m_encoding; }
    // Null: not chosen yet (detected at the next read); empty: each line is one field.
    const QString &delimiter() const { return m_delimiter; }
    bool hasHeader() const { return m_hasHeader; }
    const QStringList &fieldsName() const { return m_fieldsName; }

    // Each reads the bytes again and decides the header afresh.
    void setEncoding(unsigned encoding);
    void setDelimiter(const QString &delimiter);
    // Overrides the header decision: false makes the first line a record again, true makes it
    // the field names.
    void setHasHeader(bool hasHeader);

    int fieldsCount() const { return int(m_fieldsName.size()); }
    int recordsCount() const;
    // The value of one field of one record; nothing past the last record or a short line.
    std::optional<QString> dataForLine(int record, int field) const;
    // All fields of one record (empty past the last one).
    QStringList record(int record) const;
    // The records as a table that shares the reader's text (a later read does not change it):
    // all of them, or the given record numbers in their order (those past the last left out).
    CCDRecordTable recordTable() const;
    CCDRecordTable recordTable(const QList<int> &records) const;

    // What the last read found wrong; empty when nothing.
    struct Report
    {
        bool undecodable = false; // the bytes are not valid in the encoding: no lines
        int unclosedQuoteLines = 0; // lines whose last quote was never closed
        int firstUnclosedQuoteLine = -1; // the first of them, counted from 1 over all lines
    };
    const Report &report() const { return m_report; }
    // The report in words for the user ("" when nothing is wrong).
    QString reportText() const;

    // Splits one line at the first character of `delimiter` outside double quotes; a field
    // wrapped in quotes (longer than two characters) loses them. `unclosed` tells whether a
    // quote was left open (its text is then the last field).
    static QStringList divideString(QStringView line, const QString &delimiter, bool *unclosed = nullptr);
    // The candidate that occurs first outside quotes in `line`; "" when none does.
    static QString determineDelimiter(QStringView line, const QStringList &candidates);
    // The byte order mark's encoding (UTF-16 either way, UTF-8), else 0.
    static unsigned encodingFromByteOrderMark(const QByteArray &data);
    // The bytes of an open file from where it stands to its end, as QIODevice::readAll gives
    // them, in the room of a file read before where there is one.
    static QByteArray readAll(QIODevice &file);
    // Text in one of the design's encoding numbers; false when the bytes are not valid in it.
    static bool decode(const QByteArray &data, unsigned encoding, QString *text);

private:
    // A field: where it stands in the decoded text.
    using Span = CCDRecordTable::Span;
    // Splits one line (at `offset` in the text) into spans; answers whether a quote stayed open.
    static bool divide(QStringView line, quint32 offset, const QString &delimiter, std::vector<Span> &out);
    bool reloadData();
    bool parseHeader();
    QStringList generatedNames() const;
    int lineCount() const { return m_lines->count(); }
    QStringList lineFields(int line) const;
    int lineFieldCount(int line) const { return m_lines->fieldCount(line); }
    QString field(int line, int index) const { return m_lines->field(line, index).toString(); }

    QByteArray m_data;
    unsigned m_encoding = kUTF8;
    QString m_delimiter; // null until detected
    // The decoded text and, per kept line, its fields; made anew by each read, so that tables
    // handed out keep theirs.
    std::shared_ptr<CCDRecordTable::Lines> m_lines;
    QStringList m_fieldsName;
    bool m_hasHeader = false;
    Report m_report;
};
