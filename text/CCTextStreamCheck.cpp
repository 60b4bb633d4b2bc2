#include "text/CCTextStreamCheck_p.h"

#include <QBrush>
#include <QIODevice>
#include <QMetaType>
#include <QPen>
#include <QStringList>
#include <QVariant>

namespace {
constexpr int kMaxDepth = 16;
constexpr qint64 kColorBytes = 11;     // colour model, alpha, red, green, blue, padding
constexpr qint64 kTransformBytes = 72; // nine doubles
constexpr qint64 kGradientStopBytes = 8 + kColorBytes;
constexpr quint32 kNullLength = 0xffffffffu;
} // namespace

qint64 CCTextStreamCheck::pos() const
{
    return m_in.device() ? m_in.device()->pos() : m_bytes.size();
}

qint64 CCTextStreamCheck::remaining() const
{
    return m_bytes.size() - pos();
}

bool CCTextStreamCheck::peek32(qint64 at, quint32 *value) const
{
    if (at < 0 || at + 4 > m_bytes.size())
        return false;
    const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + at);
    *value = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    return true;
}

// The bytes a stored string or byte array at `at` takes, length included; -1 when it cannot fit.
qint64 CCTextStreamCheck::stringLength(qint64 at) const
{
    quint32 length = 0;
    if (!peek32(at, &length))
        return -1;
    if (length == kNullLength)
        return 4;
    return qint64(length) <= m_bytes.size() - at - 4 ? 4 + qint64(length) : -1;
}

// The same for a stored QString, whose length counts UTF-16 bytes: an odd one is damage. The
// stream stops at such a string without taking its characters, and whatever is read after it
// (a font's sizes and family list) would be read from the wrong place.
qint64 CCTextStreamCheck::textLength(qint64 at) const
{
    const qint64 length = stringLength(at);
    return length > 4 && (length - 4) % 2 != 0 ? -1 : length;
}

bool CCTextStreamCheck::countFits(qint64 at, qint64 elementBytes) const
{
    quint32 count = 0;
    return peek32(at, &count) && qint64(count) * elementBytes <= m_bytes.size() - at - 4;
}

// Family, style name, then 31 bytes of sizes, weights and flags, then the list of families.
bool CCTextStreamCheck::fontFits(qint64 at) const
{
    const qint64 family = textLength(at);
    if (family < 0)
        return false;
    const qint64 style = textLength(at + family);
    return style >= 0 && countFits(at + family + style + 31, 4);
}

// The bytes of a stored brush at `at`, or -1 when a count in it cannot fit or its kind is
// not one a text holds (a texture).
qint64 CCTextStreamCheck::brushLength(qint64 at) const
{
    if (at >= m_bytes.size())
        return -1;
    const int style = uchar(m_bytes.at(at));
    qint64 length = 1 + kColorBytes;
    if (style == Qt::TexturePattern)
        return -1;
    if (style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern || style == Qt::ConicalGradientPattern) {
        quint32 type = 0;
        if (!peek32(at + length, &type))
            return -1;
        length += 16; // type, spread, coordinate mode, interpolation mode
        quint32 stops = 0;
        if (!countFits(at + length, kGradientStopBytes) || !peek32(at + length, &stops))
            return -1;
        length += 4 + qint64(stops) * kGradientStopBytes;
        switch (type) {
        case QGradient::LinearGradient:
            length += 32; // start, final stop
            break;
        case QGradient::RadialGradient:
            length += 48; // centre, focal point, radius, focal radius
            break;
        case QGradient::ConicalGradient:
            length += 24; // centre, angle
            break;
        default:
            return -1;
        }
    }
    length += kTransformBytes;
    return at + length <= m_bytes.size() ? length : -1;
}

bool CCTextStreamCheck::brushFits(qint64 at) const
{
    if (at < m_bytes.size() && uchar(m_bytes.at(at)) == Qt::TexturePattern)
        return false;
    return brushLength(at) >= 0;
}

// Style bits, cosmetic flag, width, brush, miter limit, then the dash pattern.
bool CCTextStreamCheck::penFits(qint64 at) const
{
    const qint64 brush = brushLength(at + 11);
    return brush >= 0 && countFits(at + 11 + brush + 8, 8);
}

bool CCTextStreamCheck::readFont(QFont *font)
{
    if (!fontFits(pos()))
        return false;
    m_in >> *font;
    return m_in.status() == QDataStream::Ok;
}

bool CCTextStreamCheck::readString(QString *text)
{
    if (textLength(pos()) < 0)
        return false;
    m_in >> *text;
    return m_in.status() == QDataStream::Ok;
}

bool CCTextStreamCheck::readCount(qint32 *count, qint64 elementBytes)
{
    m_in >> *count;
    return m_in.status() == QDataStream::Ok && *count >= 0 && qint64(*count) * elementBytes <= remaining();
}

bool CCTextStreamCheck::readFormat(QTextFormat *format)
{
    qint32 type = 0;
    qint32 count = 0;
    m_in >> type;
    if (!readCount(&count, 4 + 5)) // a key and at least a variant's header
        return false;
    QTextFormat read(type);
    for (qint32 i = 0; i < count; ++i) {
        qint32 key = 0;
        QVariant value;
        m_in >> key;
        if (m_in.status() != QDataStream::Ok || !readVariant(&value, 0))
            return false;
        read.setProperty(key, value);
    }
    *format = read;
    return true;
}

bool CCTextStreamCheck::readVariant(QVariant *value, int depth)
{
    if (depth > kMaxDepth)
        return false;
    quint32 typeId = 0;
    qint8 isNull = 0;
    m_in >> typeId >> isNull;
    if (m_in.status() != QDataStream::Ok)
        return false;
    QByteArray userName;
    if (typeId == QMetaType::User) {
        quint32 length = 0;
        m_in >> length;
        if (m_in.status() != QDataStream::Ok || length == 0 || length > 1024 || qint64(length) > remaining())
            return false;
        userName.resize(length);
        if (m_in.readRawData(userName.data(), int(length)) != int(length))
            return false;
        userName.chop(1); // the terminating zero
        typeId = quint32(QMetaType::fromName(userName).id());
    }
    if (typeId == QMetaType::UnknownType) {
        *value = QVariant();
        return userName.isEmpty();
    }

    const qint64 at = pos();
    qint32 count = 0;
    switch (typeId) {
    case QMetaType::QVariantList: {
        if (!readCount(&count, 5))
            return false;
        QVariantList list;
        for (qint32 i = 0; i < count; ++i) {
            QVariant element;
            if (!readVariant(&element, depth + 1))
                return false;
            list.append(element);
        }
        *value = list;
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        if (!readCount(&count, 4 + 5))
            return false;
        QVariantMap map;
        QVariantHash hash;
        for (qint32 i = 0; i < count; ++i) {
            QString key;
            QVariant element;
            if (!readString(&key) || !readVariant(&element, depth + 1))
                return false;
            if (typeId == QMetaType::QVariantMap)
                map.insert(key, element);
            else
                hash.insert(key, element);
        }
        *value = typeId == QMetaType::QVariantMap ? QVariant(map) : QVariant(hash);
        return true;
    }
    case QMetaType::QStringList: {
        if (!readCount(&count, 4))
            return false;
        QStringList list;
        for (qint32 i = 0; i < count; ++i) {
            QString s;
            if (!readString(&s))
                return false;
            list.append(s);
        }
        *value = list;
        return true;
    }
    case QMetaType::QString:
        if (textLength(at) < 0)
            return false;
        break;
    case QMetaType::QByteArray:
    case QMetaType::QUrl: // stored as its encoded bytes
        if (stringLength(at) < 0)
            return false;
        break;
    case QMetaType::QFont:
        if (!fontFits(at))
            return false;
        break;
    case QMetaType::QBrush:
        if (!brushFits(at))
            return false;
        break;
    case QMetaType::QPen:
        if (!penFits(at))
            return false;
        break;
    case QMetaType::QPolygon:
    case QMetaType::QPolygonF:
        if (!countFits(at, 8))
            return false;
        break;
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float: case QMetaType::QChar:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::QColor:
    case QMetaType::QPoint: case QMetaType::QPointF: case QMetaType::QSize: case QMetaType::QSizeF:
    case QMetaType::QRect: case QMetaType::QRectF: case QMetaType::QLine: case QMetaType::QLineF:
    case QMetaType::QTransform: case QMetaType::QTextLength: case QMetaType::QDate: case QMetaType::QTime:
        break;
    default:
        // Registered types of our own have a fixed size; lists of any kind declare a count first.
        if (userName.startsWith("QList<")) {
            if (!countFits(at, 1))
                return false;
        } else if (userName != "CCTextTagAttribute" && userName != "CCTextListRef") {
            return false;
        }
        break;
    }
    const QMetaType type = QMetaType(int(typeId));
    if (!type.isValid())
        return false;
    QVariant loaded(type);
    if (!type.load(m_in, loaded.data()) || m_in.status() != QDataStream::Ok)
        return false;
    *value = loaded;
    return true;
}
