/*
 * Turns a list type and a line number into the marker text of that line, and carries list
 * references through data streams and character formats.
 */
#include "text/CCTextList.h"

#include "text/CCTextAttributes.h"

#include <QTextCharFormat>

namespace {
// Registers the stream operators with the metatype before any text is coded.
const int kRegistered = qRegisterMetaType<CCTextListRef>();
} // namespace

QString CCTextList::bulletMarkerForLineNumber(int n) const
{
    switch (_listType) {
    case kListNumeric:
        return QStringLiteral("\t%1.\t").arg(n + 1);
    case kListAlpha: {
        if (n < 0)
            n = 0;
        auto letter = [](int i) { return QChar(u'A' + i); };
        // Counts in base 25 with the letters A to Y: 24 is Y, 25 is AA, 49 is AY and 50 is BA.
        if (n < 25)
            return QStringLiteral("\t%1.\t").arg(letter(n));
        if (n < 625)
            return QStringLiteral("\t%1%2.\t").arg(letter(n / 25 - 1), letter(n % 25));
        // Three letters go on counting in the same base: 625 is AAA.
        const int m = n - 625;
        // The three-letter markers start over after 15625 of them, so 16250 is AAA again.
        return QStringLiteral("\t%1%2%3.\t").arg(letter((m / 625) % 25), letter((m / 25) % 25), letter(m % 25));
    }
    case kListBullet:
        return QStringLiteral("\t\u2022\t");
    case kListHyphen:
        return QStringLiteral("\t-\t");
    default:
        return QString();
    }
}

QDataStream &operator<<(QDataStream &out, const CCTextListRef &r)
{
    out << qint32(r.list() ? r.list()->listType() : 0) << r.identity();
    return out;
}

QDataStream &operator>>(QDataStream &in, CCTextListRef &r)
{
    qint32 type = 0;
    quint64 identity = 0;
    in >> type >> identity;
    // A number outside the known types becomes kListNone, so damaged data still yields a list.
    if (type < kListNone || type > kListHyphen)
        type = kListNone;
    // Each reading makes a list object of its own, so references that shared one when written no
    // longer do; the written identity is kept beside it.
    r.mList = QSharedPointer<CCTextList>::create(type);
    r.mStoredIdentity = identity;
    return in;
}

namespace CCText {
bool hasTextList(const QTextCharFormat &f)
{
    // The property can be present and still hold another type or a null reference, since
    // setTextList stores whatever reference it is given.
    return f.hasProperty(CCTextProperty::TextList) && f.property(CCTextProperty::TextList).canConvert<CCTextListRef>()
           && !f.property(CCTextProperty::TextList).value<CCTextListRef>().isNull();
}

CCTextListRef textList(const QTextCharFormat &f)
{
    return f.property(CCTextProperty::TextList).value<CCTextListRef>();
}

void setTextList(QTextCharFormat &f, const CCTextListRef &list)
{
    f.setProperty(CCTextProperty::TextList, QVariant::fromValue(list));
}
} // namespace CCText
