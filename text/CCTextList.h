#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

// The kind of a list: 0 none, 1 numbered, 2 lettered, 3 bulleted, 4 hyphenated.
// (The model names the kind listType; here only the values are named.)
enum : int { kListNone = 0, kListNumeric = 1, kListAlpha = 2, kListBullet = 3, kListHyphen = 4 };

// One list of a text. Each list paragraph starts with a marker run (a tab, the number or sign,
// a tab) carrying the character property "FTTextList" whose value refers to the list; all
// markers of one list refer to the same object, so changing its type changes every marker.
class CCTextList
{
public:
    CCTextList() = default;
    explicit CCTextList(int type) : _listType(type) {}

    int listType() const { return _listType; }
    void setListType(int type) { _listType = type; }

    // The marker text for line `n` (counted from 0): "\t3.\t", "\tAB.\t", "\t\u2022\t", "\t-\t";
    // empty for no list. Letters count in base 25 with A to Y (Z never occurs): 0 A, 24 Y,
    // 25 AA, 624 XY; from 625 on three letters continue the same count.
    QString bulletMarkerForLineNumber(int n) const;

private:
    int _listType = kListNone;
};

// The value of the "FTTextList" property: a shared reference to one list. Equal when both refer
// to the same list object, so the markers of one list form runs and two lists stay apart.
//
// Stored form (QDataStream): qint32 list type, quint64 identity of the list within the text.
// Decoding a text makes one fresh list per distinct stored identity (CCTextStorageCoding), so
// read-back lists never join lists of another text.
class CCTextListRef
{
public:
    CCTextListRef() = default;
    explicit CCTextListRef(QSharedPointer<CCTextList> list) : mList(std::move(list)) {}
    static CCTextListRef make(int type) { return CCTextListRef(QSharedPointer<CCTextList>::create(type)); }

    CCTextList *list() const { return mList.data(); }
    bool isNull() const { return mList.isNull(); }
    quint64 identity() const { return quint64(quintptr(mList.data())); }
    // The identity this reference had in the stream it was read from (0 when made here).
    quint64 storedIdentity() const { return mStoredIdentity; }

    friend bool operator==(const CCTextListRef &a, const CCTextListRef &b) { return a.identity() == b.identity(); }
    friend bool operator!=(const CCTextListRef &a, const CCTextListRef &b) { return !(a == b); }

    friend QDataStream &operator<<(QDataStream &out, const CCTextListRef &r);
    friend QDataStream &operator>>(QDataStream &in, CCTextListRef &r);

private:
    QSharedPointer<CCTextList> mList;
    quint64 mStoredIdentity = 0;
};

Q_DECLARE_METATYPE(CCTextListRef)

class QTextCharFormat;
namespace CCText {
bool hasTextList(const QTextCharFormat &f);
CCTextListRef textList(const QTextCharFormat &f);
void setTextList(QTextCharFormat &f, const CCTextListRef &list);
} // namespace CCText
