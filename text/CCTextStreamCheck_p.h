#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QFont>
#include <QString>
#include <QTextFormat>

// Reads the values of a stored text from a QDataStream over `bytes`, checking every element
// count that a value declares against the bytes that remain before Qt's stream readers see it:
// those reserve room for the declared count at once, so a damaged count of a few bytes would
// ask for gigabytes. Values of kinds a text never holds are refused as damage.
class CCTextStreamCheck
{
public:
    CCTextStreamCheck(QDataStream &in, const QByteArray &bytes)
        : m_in(in), m_bytes(bytes)
    {
    }

    bool readFont(QFont *font);
    bool readFormat(QTextFormat *format);
    bool readString(QString *text);
    // A count of elements that each take at least `elementBytes` more bytes.
    bool readCount(qint32 *count, qint64 elementBytes);

private:
    bool readVariant(QVariant *value, int depth);
    bool fontFits(qint64 at) const;
    qint64 brushLength(qint64 at) const;
    bool brushFits(qint64 at) const;
    bool penFits(qint64 at) const;
    bool countFits(qint64 at, qint64 elementBytes) const;
    bool peek32(qint64 at, quint32 *value) const;
    qint64 stringLength(qint64 at) const;
    qint64 textLength(qint64 at) const;
    qint64 pos() const;
    qint64 remaining() const;

    QDataStream &m_in;
    const QByteArray &m_bytes;
};
