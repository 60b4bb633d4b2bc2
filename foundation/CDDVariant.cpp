/*
 * Fills, compares and prints the value given to a smart field. The type tag alone decides which
 * member GetStringValue() reads.
 */
#include "foundation/CDDVariant.h"

#include <QDateTime>
#include <QLocale>

// The type stays None, so GetStringValue() returns nothing although the object holds the time.
CDDVariant::CDDVariant()
    : object(QDateTime::currentDateTime())
{ }

CDDVariant::CDDVariant(int n)
    : type(Integers)
    , value1(n)
{ }

CDDVariant::CDDVariant(const QVariant &object)
    : type(Object)
    , object(object)
{ }

// Leaves value3 at whatever it held before.
void CDDVariant::SetIntValues(int first, int second)
{
    type = Integers;
    value1 = first;
    value2 = second;
}

void CDDVariant::SetIntValues(int first, int second, int third)
{
    SetIntValues(first, second);
    value3 = third;
}

QString CDDVariant::GetStringValue() const
{
    switch (type) {
    case Integers:
        return QString::number(value1);
    case Object:
        // Dates are caught before the generic toString(), which would not use the user's locale.
        if (object.metaType().id() == QMetaType::QDateTime)
            return QLocale::system().toString(object.toDateTime(), QLocale::LongFormat);
        if (object.metaType().id() == QMetaType::QDate)
            return QLocale::system().toString(object.toDate(), QLocale::LongFormat);
        return object.toString();
    default:
        return QString();
    }
}

bool CDDVariant::operator==(const CDDVariant &other) const
{
    // QString's == takes null and empty as equal, so isNull() is compared too, keeping "never set"
    // distinct from empty.
    return type == other.type && value1 == other.value1 && value2 == other.value2 && value3 == other.value3
        && object == other.object && showPlaceholders == other.showPlaceholders && string1 == other.string1
        && string1.isNull() == other.string1.isNull() && string2 == other.string2
        && string2.isNull() == other.string2.isNull();
}
