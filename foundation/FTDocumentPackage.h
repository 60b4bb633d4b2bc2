#pragma once

#include "foundation/CDDArchive.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// A document package on disk: a folder holding the archive's root dictionary as the XML
// property list "doc.thread" and the package files the archive collected (pictures, link data).
class FTDocumentPackage
{
public:
    // Writes a complete new package and only then puts it in place of `packagePath`, so that a
    // failed save leaves the old document as it was. Entry names must be plain file names; an
    // entry whose name repeats an earlier one with the same bytes is written once, with other
    // bytes it is refused (the archive hands out distinct names for distinct files).
    static bool write(const QString &packagePath, const QVariantMap &root, const QList<CDDPackageEntry> &entries,
                      QString *error = nullptr);

    // The root dictionary of the package's "doc.thread". Fails with a message for a missing,
    // damaged or oversized list, a root that is no dictionary, or a "doc.thread" that leads
    // outside the package.
    static bool read(const QString &packagePath, QVariantMap *root, QString *error = nullptr);
};
