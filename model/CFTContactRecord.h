#pragma once

#include "model/FTComponentTypes.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// A contact record: named properties (strings, or lists of strings for multi-valued ones such
// as "Email" and "Phone") with guarded access, a vCard form and copying. There is no system
// address book behind it yet; pictures and the map sheet receive records from whatever source
// the application installs later.
//
// Guarded access: reading or writing a property never lets an exception of the record's store
// escape; the failure is logged once and the access answers no value (a read) or false (a
// write).
class CFTContactRecord
{
public:
    CFTContactRecord() = default;
    virtual ~CFTContactRecord() = default;

    // The property names of the record type, the registered extra ones included.
    static QStringList properties();
    // Registers property names with their types (1 string); names already known are kept.
    static void addPropertiesAndTypes(const QMap<QString, int> &types);
    // Registers the ten extra string properties ("Custom1" to "Custom9", "ABDepartment") once
    // per process; answers whether this call did it.
    static bool registerOurTypes();

    QVariant valueForProperty(const QString &property) const;
    bool setValueForProperty(const QVariant &value, const QString &property);

    // The record as vCard 3.0 text (UTF-8).
    QByteArray vCardRepresentation() const;
    // A record read from vCard data; null when the data holds no card.
    static std::unique_ptr<CFTContactRecord> fromVCardRepresentation(const QByteArray &data);
    // A copy made from this record's vCard data, completed with the properties the card does
    // not carry; null ("Invalid person" logged) when the card cannot be read back.
    std::unique_ptr<CFTContactRecord> copy() const;

    // The store's own access, which the guarded accessors call. A subclass backed by another
    // store overrides these; they may throw.
    virtual QVariant rawValue(const QString &property) const;
    virtual bool rawSetValue(const QVariant &value, const QString &property);

private:
    QMap<QString, QVariant> m_values;
};

// A contact's text for a text category; answers no value in this system (`found` is not
// written).
QString stringForPersonCategory(const CFTContactRecord *person, addressType preferred, textCategory category,
                                bool flag, addressType *found);
