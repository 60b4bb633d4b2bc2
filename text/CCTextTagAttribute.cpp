/*
 * Makes field tags that differ even when their numbers match, reads a tag from the digits at the
 * start of a key, and streams number and occurrence at fixed widths.
 */
#include "text/CCTextTagAttribute.h"

#include <atomic>
#include <limits>

namespace {
quint64 nextOccurrence()
{
    // The first number given is 1, and the atomic step keeps tags made on two threads at once
    // apart.
    static std::atomic<quint64> counter{0};
    return ++counter;
}
} // namespace

CCTextTagAttribute::CCTextTagAttribute() : _tag(0), _occurrence(nextOccurrence()) {}

CCTextTagAttribute::CCTextTagAttribute(textTagAttribute tag) : _tag(tag), _occurrence(nextOccurrence()) {}

CCTextTagAttribute CCTextTagAttribute::textTagAttributeWithKey(const QString &key)
{
    const QString s = key.trimmed();
    int i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    int digitsEnd = i;
    while (digitsEnd < s.size() && s[digitsEnd].isDigit() && s[digitsEnd].unicode() < 128)
        ++digitsEnd;
    if (digitsEnd == i)
        return CCTextTagAttribute(0);
    bool ok = false;
    const qlonglong v = s.left(digitsEnd).toLongLong(&ok);
    // Parsing in 64 bits lets "3000000000" through to this check, which answers 0 where a cast
    // would wrap.
    if (!ok || v > std::numeric_limits<textTagAttribute>::max() || v < std::numeric_limits<textTagAttribute>::min())
        return CCTextTagAttribute(0);
    return CCTextTagAttribute(textTagAttribute(v));
}

QDataStream &operator<<(QDataStream &out, const CCTextTagAttribute &t)
{
    return out << qint32(t._tag) << quint64(t._occurrence);
}

QDataStream &operator>>(QDataStream &in, CCTextTagAttribute &t)
{
    qint32 tag = 0;
    quint64 occurrence = 0;
    in >> tag >> occurrence;
    t._tag = tag;
    t._occurrence = occurrence;
    return in;
}
