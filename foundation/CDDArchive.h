#pragma once

#include "foundation/CDDArchiveKeys.h"
#include "foundation/FTDocumentType.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class CDDColor;
class CDDPen;
class CDDPicture;
class CDDString;
class CDDText;

// Where an archive's data ends up: kept in memory (pasteboard, duplicates, drag and drop,
// clones: pictures travel inline) or a document package on disk (documents, templates,
// collages, backgrounds, previews: pictures become files of the package).
enum packageType : int {
    kPackageInMemory = 0,
    kPackageDocument = 1,
};

// One file that belongs into the document package beside "doc.thread".
struct CDDPackageEntry
{
    QByteArray data;
    QString dataRef; // plain file name inside the package
    friend bool operator==(const CDDPackageEntry &a, const CDDPackageEntry &b)
    {
        return a.data == b.data && a.dataRef == b.dataRef;
    }
};

// The keyed archive through which every model object writes and reads itself.
//
// One archive wraps one level of a property-list tree: a dictionary of readable keys whose
// values are strings, data, arrays or dictionaries. `storing` tells the direction; every model
// class has one Serialize operation that asks it. Nested objects get sub-archives, arrays of
// objects are collected with BeginArrayData / SetData(nullptr, child) / EndArrayData and read
// back element by element with CDDArchive(&parent, i).
//
// Serialize operations receive the archive as a const reference, so writing through it changes
// only the level's contents (dictionary, package list, open array), which are mutable.
//
// Getters answer false and leave their target unchanged when the key is absent, when the stored
// value is not of the kind the getter reads, or when it does not parse.
class CDDArchive
{
public:
    // Writing or reading root archive. The version is the running application's.
    CDDArchive(bool storing, ::packageType type, const QString &path = QString());
    CDDArchive(bool storing, ::packageType type, const CDDString &path);
    // The archive of element `index` of the parent's open array. An index outside the array,
    // or an element that is no dictionary, gives an empty archive (every getter answers
    // false). A null parent gives a writing root archive kept in memory.
    CDDArchive(const CDDArchive *parent, int index);
    // A child archive for writing one object: made like an element archive, then the object's
    // Serialize(child, list) runs at once. The caller adds the child with SetData.
    template <class Component, class List>
    CDDArchive(const CDDArchive *parent, Component *component, List *list) : CDDArchive(parent, -1)
    {
        if (component)
            component->Serialize(*this, list);
    }
    CDDArchive(const CDDArchive &other);
    CDDArchive &operator=(const CDDArchive &other);
    ~CDDArchive();

    // --- direction, version, package ---
    bool storing = false;
    int bundleVersion = 0;
    int designElementIndex = -1; // -1: every design element
    ::packageType packageType = kPackageInMemory;

    // Reading: the archive's level becomes the given dictionary; "Bundle Version", when
    // present, replaces the version.
    void Attach(const QVariantMap &dictionary);
    // Writing: stores the version under "Bundle Version" and answers the dictionary.
    QVariantMap Dettach() const;

    void SetArchivePath(const QString &path) { m_archivePath = path; }
    void SetArchivePath(const CDDString &path);
    QString GetArchivePath() const { return m_archivePath; }

    QVariantMap dictionary() const { return m_dictionary; }
    void setDictionary(const QVariantMap &dictionary) { m_dictionary = dictionary; }
    QList<CDDPackageEntry> packageContent() const { return m_packageContent; }
    void setPackageContent(const QList<CDDPackageEntry> &content);
    QVariantList array() const { return m_array.value_or(QVariantList()); }
    void setArray(const QVariantList &array) { m_array = array; }

    // Shared by a root archive and every archive derived from it: saved identifiers of
    // extended text boxes and the objects read for them.
    QHash<qint64, void *> &forSerializeTextExt() const;

    // --- scalar values; every one is stored as a string ---
    void SetData(const char *key, int value) const;
    void SetData(const char *key, unsigned int value) const;
    void SetData(const char *key, long value) const;
    void SetData(const char *key, unsigned long value) const;
    void SetData(const char *key, long long value) const;
    void SetData(const char *key, unsigned long long value) const;
    void SetData(const char *key, double value) const; // three decimals
    void SetData(const char *key, float value) const;  // three decimals
    void SetData(const char *key, bool value) const;   // "YES" / "NO"
    void SetData(const char *key, const QString &value) const; // nothing for a null string
    void SetData(const char *key, const char *utf8) const;     // nothing for null
    void SetData(const char *key, const CDDString &value) const; // nothing when it holds nil
    void SetData(const char *key, const QVariantList &value) const;
    void SetData(const char *key, const QFont &font) const;
    void SetData(const char *key, const QColor &color) const; // "r, g, b, a"; "" for no colour
    void SetData(const char *key, const CDDColor &color) const;
    void SetData(const char *key, const CDDPen &pen) const;   // "%.2f,%d": width, dash style
    void SetRectData(const char *key, double x, double y, double width, double height) const;
    void SetPointData(const char *key, const QPointF &point) const;

    bool GetData(const char *key, int *value) const;
    bool GetData(const char *key, unsigned int *value) const;
    bool GetData(const char *key, long *value) const;
    bool GetData(const char *key, unsigned long *value) const;
    bool GetData(const char *key, long long *value) const;
    bool GetData(const char *key, unsigned long long *value) const;
    bool GetData(const char *key, double *value) const;
    bool GetData(const char *key, float *value) const;
    bool GetData(const char *key, bool *value) const;
    bool GetData(const char *key, QString *value) const;
    bool GetData(const char *key, CDDString *value) const;
    bool GetData(const char *key, QVariantList *value) const;
    bool GetData(const char *key, QFont *font) const;
    bool GetData(const char *key, QColor *color) const;
    bool GetData(const char *key, CDDColor *color) const;
    bool GetData(const char *key, CDDPen *pen) const;
    bool GetRectData(const char *key, double *x, double *y, double *width, double *height) const;
    bool GetPointData(const char *key, QPointF *point) const;

    // --- texts (the text engine gives these their bodies) ---
    void SetData(const char *key, const CDDText &text) const;
    bool GetData(const char *key, CDDText &text) const;

    // The storage rules of texts, on encoded text storages. Writing: an empty content stores
    // only the default text, under the key followed by "::DefValue". Reading: a key other than
    // "Label" that is absent falls back to "Text Storage"; when no content is found the
    // "::DefValue" form is answered with `isDefaultText` set.
    void SetTextData(const char *key, bool contentIsEmpty, const QByteArray &encodedContent,
                     const QByteArray &encodedDefaultText) const;
    bool GetTextData(const char *key, QByteArray *encoded, bool *isDefaultText) const;

    // --- pictures ---
    void SetData(const char *key, CDDPicture &picture) const;
    bool GetData(const char *key, CDDPicture &picture) const;

    // --- identity ---
    bool SetClassID(int id) const;
    bool GetClassID(int *id) const;
    // "Document Type" holds the kind's key string; nothing is stored for a kind without one.
    void SetDocumentType(documentType type) const;
    bool GetDocumentType(documentType *type) const;

    // --- sub-archives and arrays ---
    void BeginArrayData() const;
    void SetData(const char *key, const CDDArchive &child) const;
    void EndArrayData(const char *key) const;
    bool GetData(const char *key, CDDArchive &child) const;
    int countObjectsInArray() const;

    static bool oldVersionCounterFileFilde(const CDDArchive &) { return false; }

    // --- package files ---
    // Adds a file for the package and answers the name it is stored under: `preferredName`
    // (reduced to its last path component) unless another file of different bytes already
    // took that name in this archive tree, in which case a free "name-N.ext" is chosen. The
    // same bytes under the same name are added once. An empty answer means the name was no
    // usable file name.
    QString addPackageEntry(const QByteArray &data, const QString &preferredName) const;

    // A name read from a document names a file inside the package only when it is a plain
    // file name: not empty, no "/", not "." or "..", not the archive's own "doc.thread".
    static bool isPlainPackageName(const QString &name);
    // The path of the package file `name`, or an empty string when the name is not plain, no
    // archive path is set, or the file resolves outside the package through a link.
    QString packageFilePath(const QString &name) const;
    // The bytes of the package file `name`; false when the name is refused, the file is
    // missing or unreadable, or it is larger than `maxBytes`.
    bool readPackageFile(const QString &name, QByteArray *data, qint64 maxBytes = qint64(1) << 30) const;

    // Whether the package file `name` can be taken: a regular file (never a pipe or device)
    // inside the package, of at most `maxBytes`. When it cannot, `why` tells the reason.
    bool isReadablePackageFile(const QString &name, QString *why = nullptr, qint64 maxBytes = qint64(1) << 30) const;

    // --- read report ---
    // What reading left out of the document (a picture that is no regular file or too large,
    // a damaged text), in sentences for the user. Shared by the whole archive tree.
    void noteLeftOut(const QString &note) const;
    QStringList readNotes() const;

    // --- a document read only to be shown ---
    // A preview reads a document it never saves: its pictures are taken from the package as they
    // are, with no copies put aside for a later save. Shared by the whole archive tree.
    void setShownOnly(bool shownOnly);
    bool isShownOnly() const;

    // The raw value stored under `key` (an invalid QVariant when absent).
    QVariant value(const char *key) const;

private:
    struct Shared;

    void init(bool storing, ::packageType type, const QString &path, int version);
    void store(const char *key, const QVariant &value) const;
    bool stringValue(const char *key, QString *out) const;
    template <class T>
    bool integerValue(const char *key, T *out) const;

    mutable QVariantMap m_dictionary;
    mutable QList<CDDPackageEntry> m_packageContent;
    mutable std::optional<QVariantList> m_array;
    QString m_archivePath;
    std::shared_ptr<Shared> m_shared;
};
