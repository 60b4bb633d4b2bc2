#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

// How one listing runs: the "File ID" numbers (one counter per dialog, so every record of a
// run has its own number), whether folders are to be measured, and the cancel test read after
// each entry.
struct CCDListingContext
{
    std::shared_ptr<std::atomic<quint64>> fileIds = std::make_shared<std::atomic<quint64>>(0);
    bool calculateFolderSize = true;
    std::function<bool()> cancelled;
};

// A byte count as the import records show it (getSizeString: "740 B", "1.6 KB"); "" for 0.
QString CCDSizeString(qint64 bytes);
// The total size of a folder in bytes: the sizes of every file below it, links not followed
// (read in this process; no program is started). 0 when it cannot be read. `cancelled`, when
// given, is asked after each entry and ends the walk early (the sum so far is returned).
qint64 CCDSizeForFolder(const QString &path, const std::function<bool()> &cancelled = {});
// How the folder import orders names, in its tree and in its table alike: without regard to
// case, and runs of digits by their value ("d9" before "d10"). Safe on any thread.
int CCDCompareFileNames(const QString &a, const QString &b);
// A date as the folder import's table writes and searches it ("Mar 4, 2012"; "" for none).
QString CCDDateText(const QDateTime &date);

// One file record as the folder import's table shows, sorts and searches it, made with the
// record when the folder is listed (off the window's thread).
struct CCDFileEntry
{
    QString path;
    QString name;     // "File Name With Ext"
    QString size;     // "File Size"
    QString kind;     // "File Kind"
    QString modified; // "Date Modified" as the table writes it
    QString created;  // "Date Created" the same way
    qint64 modifiedMs = std::numeric_limits<qint64>::min(); // the lowest for none
    qint64 bytes = -1; // the size in bytes; -1 while a folder's or package's is not measured
    // What a search looks in: the name, the size and both dates, case folded, a line each.
    QString searched;

    // The entry of a file record; `bytes` as above.
    static CCDFileEntry of(const QVariantMap &record, qint64 bytes);
    void setSize(qint64 bytes);
};

// One folder of the folder import: listed on creation, in name order, into file records (plain
// folders, packages and files; names starting with "." are skipped) with their table entries,
// and sub-folder records, from which the child folders are made when first asked for: at once
// (`childAtIndex`), or on another thread (`makeChild`) and kept afterwards (`adoptChild`). The
// listing measures no folder: the records of folders and packages start with an empty "File
// Size", and when the context asks for sizes their paths are in `sizesToMeasure()` for the
// dialog's size walker, which hands each size back through `setFolderSize`. A link to a folder
// counts as a folder, but one that leads back to this folder or a folder above it is never
// listed again, so a link loop ends.
class CCDDirectoryItem
{
public:
    CCDDirectoryItem(const QString &name, const QString &path, const CCDListingContext &context,
                     const QStringList &ancestors = {});

    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }
    const QList<QVariantMap> &folderContent() const { return m_folderContent; }
    // The table entry of each file record, in the same order (names in CCDCompareFileNames'
    // order).
    const std::vector<CCDFileEntry> &entries() const { return m_entries; }
    const QList<QVariantMap> &subFolders() const { return m_subFoldersDictionary; }
    int childCount() const { return int(m_subFoldersDictionary.size()); }
    // The child folder at `index`, listed (on the calling thread) when first asked for, with
    // the children before it that are still to make.
    CCDDirectoryItem *childAtIndex(int index);
    // The child folder at `index` when it was made already, else null.
    CCDDirectoryItem *madeChild(int index) const;
    // Lists the child folder of sub-folder record `index` without keeping it (null past the
    // records). It reads only what this folder's listing fixed, so it may run on any thread
    // while the owner's thread uses the folder; `cancelled` ends the child's listing early.
    std::unique_ptr<CCDDirectoryItem> makeChild(int index, const std::function<bool()> &cancelled = {}) const;
    // Keeps a child made by `makeChild` and answers it; a child made meanwhile stays, and is
    // answered instead.
    CCDDirectoryItem *adoptChild(int index, std::unique_ptr<CCDDirectoryItem> child);
    // Whether the listing stopped at the cancel test.
    bool wasCancelled() const { return m_cancelled; }
    // The paths of the folder and package records whose size is still to be measured.
    const QStringList &sizesToMeasure() const { return m_sizesToMeasure; }
    // Puts a measured size into the record of `path` and its entry; false when no record of this
    // folder has that path.
    bool setFolderSize(const QString &path, qint64 bytes);

private:
    QString m_name;
    QString m_path;
    CCDListingContext m_context;
    QStringList m_ancestors; // canonical paths of this folder and those above it
    std::vector<std::unique_ptr<CCDDirectoryItem>> m_subFolders; // one slot per sub-folder record
    QList<QVariantMap> m_subFoldersDictionary;
    QList<QVariantMap> m_folderContent;
    std::vector<CCDFileEntry> m_entries; // one per record of m_folderContent
    QStringList m_sizesToMeasure;
    bool m_cancelled = false;
};
