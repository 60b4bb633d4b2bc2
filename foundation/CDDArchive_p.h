#pragma once

#include "foundation/CDDArchive.h"

#include <QHash>

#include <charconv>

// State shared by a root archive and every archive derived from it.
struct CDDArchive::Shared
{
    // Saved identifiers of extended text boxes and the objects read for them.
    QHash<qint64, void *> textExt;
    // Package file names handed out in this archive tree, with their bytes (shared with the
    // package's entries, so holding them costs nothing; they are compared only when a name comes
    // again).
    QHash<QString, QByteArray> packageNames;
    // Items that reading left out, for the read report.
    QStringList readNotes;
    // Read only to be shown: nothing is put aside for a save.
    bool shownOnly = false;
};

namespace FTArchiveFormat {
// The shortest decimal form that reads back to the same value.
QString shortest(double v);
QString shortest(float v);
// A finite decimal number, blanks around it allowed.
bool parseDouble(const QString &text, double *out);
} // namespace FTArchiveFormat
