#pragma once

#include <QByteArray>
#include <QString>

// The value type through which the model holds plain text: names, data references of
// pictures, format and delimiter strings, archive paths, smart-field values.
//
// Copies share the string (implicit sharing). A wrapper made by a constructor always holds
// a string, possibly empty; it holds no string ("nil") only after setData() with a null
// QString or assignment from such a wrapper. A nil wrapper is not empty and equals no
// string but another nil wrapper.
class CDDString
{
public:
    CDDString();
    CDDString(const QString &string); // a null QString gives an empty string
    CDDString(const char *utf8);

    QString getData() const { return m_nil ? QString() : m_string; }
    void setData(const QString &string); // a null QString makes the wrapper nil
    bool isNil() const { return m_nil; }

    bool isEmpty() const { return !m_nil && m_string.isEmpty(); }
    bool operator==(const CDDString &other) const;
    bool operator!=(const CDDString &other) const { return !(*this == other); }
    bool isEqualToData(const QString &string) const;

    QByteArray UTF8String() const { return m_string.toUtf8(); }

    // Replaces the string by itself followed by `other`; a nil wrapper stays nil and a nil
    // `other` appends nothing.
    CDDString &appendString(const CDDString &other);

    // The default text of new text fields ("TextData" of the "cc" table).
    static CDDString createDefTextLabel();
    // `n` in base 26 with the digits A-Z (a-z), most significant first: 0 "A", 26 "BA".
    // Negative numbers are written as "-" followed by the letters of their magnitude.
    static CDDString getAlphasFromInt(int n, bool upper);
    // The localized "Master", a blank and the index in upper-case letters.
    static CDDString getNameForMasterPage(int index);

    // `base` followed by `suffix`, unless `checkReference` asks to look at `reference`
    // first: then `base` stays unchanged when it already ends with the suffix, or when
    // `requireSuffix` is set and the trimmed reference does not end with it.
    static CDDString createStringByAppendingString(const QString &suffix, const CDDString &reference,
        const CDDString &base, bool checkReference, bool requireSuffix);
    // `base` without a trailing `suffix` (trailing white space ignored and removed with it).
    static CDDString createStringByRemovingString(const QString &suffix, const CDDString &reference,
        const CDDString &base, bool checkReference, bool requireSuffix);
    // First character upper case and the rest lower case; a single character is upper-cased
    // only when `upperSingle` is set.
    static CDDString createStringWithCapitalize(const CDDString &string, bool upperSingle);
    static CDDString createStringWithUppercase(const CDDString &string);
    // The country code whose listed name is the whole string or one of its words (tried from
    // the last); empty when none matches.
    static CDDString getCountryCodeFromString(const CDDString &string);

private:
    QString m_string;
    bool m_nil = false;
};

size_t qHash(const CDDString &string, size_t seed = 0) noexcept;

Q_DECLARE_TYPEINFO(CDDString, Q_RELOCATABLE_TYPE);
