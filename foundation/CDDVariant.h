#pragma once

#include "foundation/CDDString.h"

#include <QVariant>

// The value handed to a smart field: page number and count, author and title of the design
// element, or the current date and time. Copies share the object and the strings.
class CDDVariant
{
public:
    enum Type { None = 0, Integers = 1, Object = 3 };

    CDDVariant(); // type 0, the current date and time as object
    explicit CDDVariant(int n); // type 1, first value n
    explicit CDDVariant(const QVariant &object); // type 3

    void SetIntValues(int first, int second);
    void SetIntValues(int first, int second, int third);
    void SetStringValue1(const CDDString &string) { string1 = string.getData(); }
    void SetStringValue2(const CDDString &string) { string2 = string.getData(); }

    // Type 1: the first value in decimal; type 3: the object as the user's locale writes it
    // (a date in the long system format); otherwise empty.
    QString GetStringValue() const;

    int type = None;
    int value1 = 0; // page number
    int value2 = 0; // page count
    int value3 = 0;
    QVariant object;
    bool showPlaceholders = false;
    QString string1; // author (null when never set)
    QString string2; // title (null when never set)

    bool operator==(const CDDVariant &other) const;
    bool operator!=(const CDDVariant &other) const { return !(*this == other); }
};

Q_DECLARE_TYPEINFO(CDDVariant, Q_RELOCATABLE_TYPE);
