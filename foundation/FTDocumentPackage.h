#pragma once

#include "foundation/CDDArchive.h"
#include "platform/SafeFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A document package on disk: a folder holding the archive's root dictionary as the XML
// property list "doc.thread" and the package files the archive collected (pictures, link data).
//
// Saving writes a complete new package beside the old one (a hidden ".<name>.saving-XXXXXX"
// folder), syncs it to the disk and only then swaps it in, so that at every moment the
// document's path holds a whole package, old or new. Where the file system cannot swap two
// folders in one step the old package is moved aside first; should the program die in between,
// the next read or save of the document puts the package back from the aside copy and says so.
class FTDocumentPackage
{
public:
    using SaveResult = SafeFile::Result;

    // What reading found besides the root dictionary: notes for the user (a package put back
    // after an interrupted save), empty when there is nothing to tell.
    struct ReadReport
    {
        QStringList notes;
        bool recovered = false;
    };

    // Saves the package at `packagePath`. Links, chains of links included, are followed: the
    // real package is replaced and the links stay. Entry names must be plain file names; an
    // entry whose name repeats an earlier one with the same bytes is written once, with other
    // bytes it is refused (the archive hands out distinct names for distinct files). A failed
    // save leaves the old package untouched and says why; stale copies of earlier interrupted
    // saves are removed after a successful one.
    static SaveResult save(const QString &packagePath, const QVariantMap &root, const QList<CDDPackageEntry> &entries);

    // The same, answering only success and the message.
    static bool write(const QString &packagePath, const QVariantMap &root, const QList<CDDPackageEntry> &entries,
                      QString *error = nullptr);

    // Whether reading may put back a package that an interrupted save left missing. A reader
    // that only looks (a previewer) never writes: for it a missing package is missing.
    enum class ReadMode { Repair, LookOnly };

    // The largest "doc.thread" (or plain document file) that is read: a real document keeps its
    // pictures in files of their own (5,000 components come to about 6 MB), and the list's tree
    // takes some forty times its size in memory. A larger one is refused before it is read.
    static constexpr qint64 kMaxListBytes = qint64(64) * 1024 * 1024;
    // The message for a document whose list is larger than that; empty when it is not.
    static QString oversizedListMessage(const QString &documentPath, const QString &listPath);

    // The root dictionary of the package's "doc.thread". Fails with a message for a missing,
    // damaged or oversized list, a root that is no dictionary, or a "doc.thread" that leads
    // outside the package. With ReadMode::Repair a package missing after an interrupted save
    // is put back first (noted in `report`); with ReadMode::LookOnly nothing on disk changes.
    static bool read(const QString &packagePath, QVariantMap *root, QString *error = nullptr, ReadReport *report = nullptr,
                     ReadMode mode = ReadMode::Repair);

    // Puts back a package that an interrupted save left missing, from its finished new copy or
    // from the old one moved aside. Answers whether the path now holds a package; `notes` gains
    // a sentence for the user when one was put back.
    static bool recover(const QString &packagePath, QStringList *notes = nullptr);

    // The path a save writes to: `packagePath` with every link of a chain followed (the last
    // link may dangle). Empty when the chain loops or is too long.
    static QString resolvedPath(const QString &packagePath);

    // Fault injection for tests: pretends the file system cannot swap two folders in one step,
    // and holds the save for `stallMicros` between moving the old package aside and the new in.
    static void setSwapAvailable(bool available, int stallMicros = 0);
};
