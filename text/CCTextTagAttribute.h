#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QString>

// The number that names a data field (1 file name, 2 extension, 6 title, 27 series, ...; the
// columns of a custom data file count from 30). The import's text-tag table gives each number
// its meaning; the text engine only carries it.
using textTagAttribute = qint32;

// Value of the character property "FTTextTag": marks a run of text as one imported data field.
//
// Two things are kept apart:
//  - the field number (`tag`), compared with isEqualTo();
//  - the occurrence: every tag made with a number is a new occurrence, and copies of a tag share
//    it. operator== compares both, so runs that came from one tag (a field copied or typed into)
//    merge, while two fields of the same kind side by side ("Title" "Title") stay two runs.
//
// Stored form (QDataStream, used by the text-storage coding): qint32 tag, quint64 occurrence.
// The occurrence only matters inside one text; decoding gives each distinct stored occurrence a
// fresh one, so pasted or re-read fields never merge with fields already in a document.
class CCTextTagAttribute
{
public:
    CCTextTagAttribute();                                     // tag 0, new occurrence
    explicit CCTextTagAttribute(textTagAttribute tag);        // new occurrence

    static CCTextTagAttribute textTagAttributeWithTag(textTagAttribute tag) { return CCTextTagAttribute(tag); }
    // The leading decimal number of `key` ("12" -> 12, "12ab" -> 12); 0 when there is none.
    static CCTextTagAttribute textTagAttributeWithKey(const QString &key);

    textTagAttribute tag() const { return _tag; }
    void setTag(textTagAttribute tag) { _tag = tag; }

    // Same field number, whatever the occurrence.
    bool isEqualTo(const CCTextTagAttribute &other) const { return _tag == other._tag; }
    bool isEqualTo(textTagAttribute tag) const { return _tag == tag; }

    // The number in decimal ("27", "0").
    QString description() const { return QString::number(_tag); }

    quint64 occurrence() const { return _occurrence; }
    // A copy with a new occurrence of its own.
    CCTextTagAttribute detached() const { return CCTextTagAttribute(_tag); }

    friend bool operator==(const CCTextTagAttribute &a, const CCTextTagAttribute &b)
    {
        return a._tag == b._tag && a._occurrence == b._occurrence;
    }
    friend bool operator!=(const CCTextTagAttribute &a, const CCTextTagAttribute &b) { return !(a == b); }

    friend QDataStream &operator<<(QDataStream &out, const CCTextTagAttribute &t);
    friend QDataStream &operator>>(QDataStream &in, CCTextTagAttribute &t);

private:
    friend class CCTextStorageCoding;
    textTagAttribute _tag = 0;
    quint64 _occurrence = 0;
};

Q_DECLARE_METATYPE(CCTextTagAttribute)
