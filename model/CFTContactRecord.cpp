// Contact records: guarded property access, vCard text and copying.

#include "model/CFTContactRecord.h"

#include <QDebug>

#include <exception>

namespace {

// Keeps a contact's values in a map from property name to QVariant and turns them into vCard text
// and back. The table of property names is shared by the whole process and does not limit access:
// a value can be stored under a name the table lacks, but copy() walks the table and completes its
// result with the listed names. The vCard writer and reader go through the guarded accessors,
// which call the virtual raw ones, so a subclass with another store is still read correctly.
// Copying writes the card, reads it back into a plain record and then fills the gaps.
QMap<QString, int> &propertyTypes()
{
    static QMap<QString, int> types{
        {QStringLiteral("First"), 1},        {QStringLiteral("Last"), 1},  {QStringLiteral("Organization"), 1},
        {QStringLiteral("JobTitle"), 1},     {QStringLiteral("Note"), 1},  {QStringLiteral("Email"), 0x101},
        {QStringLiteral("Phone"), 0x101},    {QStringLiteral("URLs"), 0x101},
    };
    return types;
}

bool &registeredFlag()
{
    static bool registered = false;
    return registered;
}

// vCard text escaping of one value.
QString escaped(const QString &value)
{
    // The backslash must be doubled first: the later replacements add backslashes of their own,
    // which would otherwise be doubled too. The value "a,b" becomes "a\,b".
    QString out = value;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    out.replace(QLatin1Char(','), QLatin1String("\\,"));
    out.replace(QLatin1Char(';'), QLatin1String("\\;"));
    return out;
}

// Reverses escaped() in a single pass, so an escaped backslash followed by the letter n comes back
// as those two characters and not as a line break. A lone backslash at the very end is kept as it
// is.
QString unescaped(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : next;
        } else {
            out += value.at(i);
        }
    }
    return out;
}

// Splits on separators that are not escaped.
QStringList splitUnescaped(const QString &value, QChar separator)
{
    QStringList parts;
    QString current;
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            // The escape pair is copied whole, so an escaped separator does not split, and the
            // parts are still escaped: callers split first and call unescaped() on a part
            // afterwards.
            current += value.at(i);
            current += value.at(++i);
        } else if (value.at(i) == separator) {
            parts << current;
            current.clear();
        } else {
            current += value.at(i);
        }
    }
    // The last part is added even when empty, so "Doe;John;;;" gives five parts and an empty value
    // gives one.
    parts << current;
    return parts;
}

} // namespace

QStringList CFTContactRecord::properties()
{
    return propertyTypes().keys();
}

void CFTContactRecord::addPropertiesAndTypes(const QMap<QString, int> &types)
{
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        if (!propertyTypes().contains(it.key()))
            propertyTypes().insert(it.key(), it.value());
}

bool CFTContactRecord::registerOurTypes()
{
    if (registeredFlag())
        return false;
    // The flag is set before the names are added, so a second call returns false and leaves the
    // table alone.
    registeredFlag() = true;
    QMap<QString, int> extra;
    for (int i = 1; i <= 9; ++i)
        extra.insert(QStringLiteral("Custom%1").arg(i), 1);
    extra.insert(QStringLiteral("ABDepartment"), 1);
    addPropertiesAndTypes(extra);
    return true;
}

QVariant CFTContactRecord::rawValue(const QString &property) const
{
    // A name that is not stored gives an invalid QVariant, which copy() takes as "no value".
    return m_values.value(property);
}

bool CFTContactRecord::rawSetValue(const QVariant &value, const QString &property)
{
    // Storing an invalid value removes the property, so the map holds valid values only; an empty
    // string is valid and stays stored.
    if (!value.isValid())
        m_values.remove(property);
    else
        m_values.insert(property, value);
    return true;
}

QVariant CFTContactRecord::valueForProperty(const QString &property) const
{
    try {
        return rawValue(property);
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
        return QVariant();
    }
}

bool CFTContactRecord::setValueForProperty(const QVariant &value, const QString &property)
{
    try {
        return rawSetValue(value, property);
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
        return false;
    }
}

QByteArray CFTContactRecord::vCardRepresentation() const
{
    QStringList lines{QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:3.0")};
    const QString first = valueForProperty(QStringLiteral("First")).toString();
    const QString last = valueForProperty(QStringLiteral("Last")).toString();
    const QString organization = valueForProperty(QStringLiteral("Organization")).toString();
    // Both names go into one arg() call, which substitutes them together; with chained calls a
    // "%2" inside the last name would be taken for a placeholder.
    lines << QStringLiteral("N:%1;%2;;;").arg(escaped(last), escaped(first));
    // Trimming drops the joining space when one of the names is missing. With both missing, the
    // organization stands in, so the FN line is written in any case.
    const QString full = (first + QLatin1Char(' ') + last).trimmed();
    lines << QStringLiteral("FN:%1").arg(escaped(full.isEmpty() ? organization : full));
    if (!organization.isEmpty())
        lines << QStringLiteral("ORG:%1").arg(escaped(organization));
    const QString title = valueForProperty(QStringLiteral("JobTitle")).toString();
    if (!title.isEmpty())
        lines << QStringLiteral("TITLE:%1").arg(escaped(title));
    for (const QString &mail : valueForProperty(QStringLiteral("Email")).toStringList())
        lines << QStringLiteral("EMAIL:%1").arg(escaped(mail));
    for (const QString &phone : valueForProperty(QStringLiteral("Phone")).toStringList())
        lines << QStringLiteral("TEL:%1").arg(escaped(phone));
    const QString note = valueForProperty(QStringLiteral("Note")).toString();
    if (!note.isEmpty())
        lines << QStringLiteral("NOTE:%1").arg(escaped(note));
    lines << QStringLiteral("END:VCARD");
    return (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
}

std::unique_ptr<CFTContactRecord> CFTContactRecord::fromVCardRepresentation(const QByteArray &data)
{
    // Unfold continuation lines first.
    QString text = QString::fromUtf8(data);
    // Line ends are unified first, because the unfolding below looks for "\n" followed by a space
    // or tab. The folded "NOTE:ab\r\n cd" becomes "NOTE:abcd".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\n "), QString());
    text.replace(QLatin1String("\n\t"), QString());
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool inCard = false, complete = false;
    auto record = std::make_unique<CFTContactRecord>();
    QStringList mails, phones;
    for (const QString &line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // Parameters after the first semicolon are dropped and case is ignored, so
        // "tel;type=home:123" is read as TEL with the value "123". Later colons stay in the value.
        const QString name = line.left(colon).section(QLatin1Char(';'), 0, 0).toUpper();
        const QString value = line.mid(colon + 1);
        if (name == QLatin1String("BEGIN") && value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            inCard = true;
            continue;
        }
        if (!inCard)
            continue;
        if (name == QLatin1String("END")) {
            complete = true;
            // Reading stops at the first END, so further cards in the same data are ignored.
            break;
        }
        if (name == QLatin1String("N")) {
            // The family name comes first: "Doe;John;;;" sets Last to "Doe" and First to "John".
            // Empty parts are not stored, because the writer emits an N line even for a record
            // without names. value() gives an empty string for a part that is absent.
            const QStringList parts = splitUnescaped(value, QLatin1Char(';'));
            if (!parts.value(0).isEmpty())
                record->setValueForProperty(unescaped(parts.value(0)), QStringLiteral("Last"));
            if (!parts.value(1).isEmpty())
                record->setValueForProperty(unescaped(parts.value(1)), QStringLiteral("First"));
        } else if (name == QLatin1String("ORG")) {
            const QStringList parts = splitUnescaped(value, QLatin1Char(';'));
            if (!parts.value(0).isEmpty())
                record->setValueForProperty(unescaped(parts.value(0)), QStringLiteral("Organization"));
        } else if (name == QLatin1String("TITLE")) {
            record->setValueForProperty(unescaped(value), QStringLiteral("JobTitle"));
        } else if (name == QLatin1String("EMAIL")) {
            mails << unescaped(value);
        } else if (name == QLatin1String("TEL")) {
            phones << unescaped(value);
        } else if (name == QLatin1String("NOTE")) {
            record->setValueForProperty(unescaped(value), QStringLiteral("Note"));
        }
    }
    if (!complete)
        return nullptr;
    // Addresses and numbers are gathered over the whole card and stored once as lists, since
    // setting them line by line would replace the earlier ones.
    if (!mails.isEmpty())
        record->setValueForProperty(mails, QStringLiteral("Email"));
    if (!phones.isEmpty())
        record->setValueForProperty(phones, QStringLiteral("Phone"));
    return record;
}

std::unique_ptr<CFTContactRecord> CFTContactRecord::copy() const
{
    // Registration comes first so that properties() below includes the extra names; otherwise
    // their values could be left out of the copy.
    registerOurTypes();
    std::unique_ptr<CFTContactRecord> made = fromVCardRepresentation(vCardRepresentation());
    if (!made) {
        qWarning("Invalid person");
        return nullptr;
    }
    const QStringList names = properties();
    for (const QString &name : names) {
        const QVariant value = valueForProperty(name);
        // Values the card brought back are kept. This fills in what it does not carry, such as
        // "URLs" or "Custom1", and strings that were stored empty.
        if (value.isValid() && !made->valueForProperty(name).isValid())
            made->setValueForProperty(value, name);
    }
    return made;
}

QString stringForPersonCategory(const CFTContactRecord *, addressType, textCategory, bool, addressType *)
{
    return QString();
}
