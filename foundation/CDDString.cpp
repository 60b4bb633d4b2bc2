/*
 * Wraps plain text with a separate nil state and derives new strings from it: letter numbering,
 * suffix handling, case changes and a country lookup. The deriving functions read their inputs
 * through getData(), where nil comes out as a null QString, and the constructors turn null into
 * empty, so a newly built result is not nil. Localized words come from the "cc" table through
 * FTLocalizedString(). The country names come from an embedded XML resource that the first lookup
 * reads and later lookups reuse.
 */
#include "foundation/CDDString.h"

#include "foundation/FTBundle.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QStringList>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcString, "lumora.string")

namespace {

// Blanks, tabs and other horizontal spaces; not line breaks.
bool isBlank(QChar c)
{
    // The category also covers the no-break space; line and paragraph separators have categories
    // of their own and do not count.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedBlanksAtEnd(const QString &s)
{
    int end = s.size();
    while (end > 0 && isBlank(s.at(end - 1)))
        --end;
    return s.left(end);
}

QString trimmedBlanks(const QString &s)
{
    int begin = 0;
    while (begin < s.size() && isBlank(s.at(begin)))
        ++begin;
    return trimmedBlanksAtEnd(s.mid(begin));
}

using CountryTable = std::vector<std::pair<QString, QStringList>>;

// The country table: a property-list dictionary of codes to arrays of names, kept in the
// order of the file.
CountryTable readCountries()
{
    CountryTable table;
    QFile file(QStringLiteral(":/resources/Countries.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcString) << "Countries resource is missing";
        return table;
    }
    QXmlStreamReader xml(&file);
    QString key;
    bool inArray = false;
    // A key applies to the array that follows it, and the strings inside that array become its
    // names. readElementText() also consumes the closing tag, so the end branch has to watch for
    // arrays only.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("key") && !inArray) {
                key = xml.readElementText();
            } else if (name == QLatin1String("array")) {
                inArray = true;
                table.emplace_back(key, QStringList());
            } else if (name == QLatin1String("string") && inArray) {
                table.back().second.append(xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("array")) {
            inArray = false;
        }
    }
    // An XML error also makes atEnd() true, so the loop stops there and the entries read before
    // the damage are still returned.
    if (xml.hasError())
        qCWarning(lcString) << "Countries resource is damaged:" << xml.errorString();
    return table;
}

} // namespace

CDDString::CDDString()
    : m_string(QLatin1String(""))
{ }

CDDString::CDDString(const QString &string)
    : m_string(string.isNull() ? QLatin1String("") : string)
{ }

// A null pointer becomes a null QString in fromUtf8(), which the delegated constructor turns into
// an empty string.
CDDString::CDDString(const char *utf8)
    : CDDString(QString::fromUtf8(utf8))
{ }

void CDDString::setData(const QString &string)
{
    // The flag is set again on each call, so a later non-null string ends the nil state.
    m_nil = string.isNull();
    m_string = string;
}

bool CDDString::operator==(const CDDString &other) const
{
    // Nil has to be settled before the texts are compared, because QString treats null and empty
    // as equal.
    if (m_nil || other.m_nil)
        return m_nil == other.m_nil;
    return m_string == other.m_string;
}

bool CDDString::isEqualToData(const QString &string) const
{
    return !m_nil && !string.isNull() && m_string == string;
}

CDDString &CDDString::appendString(const CDDString &other)
{
    if (!m_nil && !other.m_nil)
        m_string += other.m_string;
    return *this;
}

CDDString CDDString::createDefTextLabel()
{
    return CDDString(FTLocalizedString("TextData", "cc"));
}

CDDString CDDString::getAlphasFromInt(int n, bool upper)
{
    const char16_t first = upper ? u'A' : u'a';
    // Work on the magnitude as an unsigned value so that the smallest int has one too.
    unsigned int value = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
    QString letters;
    // Digits come out lowest first, hence the prepend. For 27 the first pass gives 27 % 26 = 1,
    // "B", and leaves 1, which gives another "B": "BB". The do loop runs once even for 0, which
    // yields "A".
    do {
        letters.prepend(QChar(char16_t(first + value % 26)));
        value /= 26;
    } while (value);
    if (n < 0)
        letters.prepend(QLatin1Char('-'));
    return CDDString(letters);
}

CDDString CDDString::getNameForMasterPage(int index)
{
    return CDDString(FTLocalizedString("Master", "cc") + QLatin1Char(' ') + getAlphasFromInt(index, true).getData());
}

CDDString CDDString::createStringByAppendingString(
    const QString &suffix, const CDDString &reference, const CDDString &base, bool checkReference, bool requireSuffix)
{
    // With suffix "km" and both flags set, reference "5 km " passes after trimming, so base "7 "
    // becomes "7 km", while base "7 km" comes back unchanged. Without checkReference the suffix is
    // appended unconditionally.
    if (checkReference && !suffix.isEmpty()) {
        const QString ref = trimmedBlanks(reference.getData());
        if (requireSuffix && !ref.endsWith(suffix))
            return base;
        if (base.getData().endsWith(suffix))
            return base;
    }
    return CDDString(base.getData() + suffix);
}

CDDString CDDString::createStringByRemovingString(
    const QString &suffix, const CDDString &, const CDDString &base, bool, bool)
{
    const QString text = base.getData();
    if (text.isEmpty() || suffix.isEmpty())
        return base;
    const QString trimmed = trimmedBlanksAtEnd(text);
    if (!trimmed.endsWith(suffix))
        return base;
    // The trimmed text is a prefix of the original, so its length can index the original. "12 km
    // " without "km" trims to 5 characters, and 5 - 2 = 3 keeps "12 " with its inner blank.
    return CDDString(text.left(trimmed.size() - suffix.size()));
}

CDDString CDDString::createStringWithCapitalize(const CDDString &string, bool upperSingle)
{
    const QString text = string.getData();
    if (text.isEmpty())
        return CDDString(text);
    // The first character, as a whole code point.
    const int firstLength = (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) ? 2 : 1;
    // A text of one code point, even when it takes two UTF-16 units, follows upperSingle; longer
    // texts ignore the flag, so "hELLO" gives "Hello".
    if (text.size() == firstLength)
        return CDDString(upperSingle ? text.toUpper() : text.toLower());
    return CDDString(text.left(firstLength).toUpper() + text.mid(firstLength).toLower());
}

CDDString CDDString::createStringWithUppercase(const CDDString &string)
{
    return CDDString(string.getData().toUpper());
}

CDDString CDDString::getCountryCodeFromString(const CDDString &string)
{
    if (string.isNil())
        return CDDString();
    static const CountryTable countries = readCountries();
    const QString whole = string.getData().trimmed();
    const QStringList words = whole.split(QLatin1Char(' '));
    // The words are tried inside the loop over names, so when several countries match, the one
    // earliest in the resource wins, wherever its word stands in the text. A name containing a
    // blank can match only the whole text, since the words are split at blanks.
    for (const auto &[code, names] : countries) {
        for (const QString &name : names) {
            if (name.compare(whole, Qt::CaseInsensitive) == 0)
                return CDDString(code);
            for (int i = words.size() - 1; i >= 0; --i) {
                if (name.compare(words.at(i).trimmed(), Qt::CaseInsensitive) == 0)
                    return CDDString(code);
            }
        }
    }
    return CDDString();
}

size_t qHash(const CDDString &string, size_t seed) noexcept
{
    // Nil wrappers compare equal and so must share one hash. A collision with some text does no
    // harm, as operator== still tells them apart.
    return string.isNil() ? seed : qHash(string.getData(), seed);
}
