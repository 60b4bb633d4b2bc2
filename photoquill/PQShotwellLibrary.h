#pragma once

#include "photoquill/MLMediaLibrary.h"

#include <QString>
#include <QVector>

// Reads Shotwell's library database (SQLite, opened read-only through Qt SQL, in one read
// transaction so that the tables agree with each other) into the group tree the listing tool
// writes:
//
//   "Photos" (root)    every photo and video that is not in the trash and not offline
//     "Moments"        one group per event that holds such items
//     "Years"          one group per year of the items' exposure times (local time)
//     "Albums"         the tags; a hierarchical tag "/a/b" is the group "b" inside folder "a"
//     "Favorites"      the flagged items
//     "Last Import"    the items of the most recent import
//
// The umbrella groups ("Moments", "Years", "Albums") hold no items of their own: their children
// do. Items are in the library's order (exposure time, then photos before videos, then id) in
// every group. A parent tag lists what Shotwell stores for it, which already holds its
// children's items; a parent tag missing from the table is made up from its children.
class PQShotwellLibrary
{
public:
    enum class Failure {
        None,
        Missing,      // no database at the path
        Unreadable,   // not a regular file, no permission, cannot be opened
        Locked,       // another program holds a lock longer than the wait allows
        Damaged,      // not a database, or a damaged one
        NotALibrary,  // a database without Shotwell's photo table
    };

    struct Options
    {
        QString databasePath;
        QString thumbnailFolder;   // where "<source id>.jpg" / ".png" thumbnails are looked for
        int busyTimeoutMs = 2000;  // the longest wait for another program's lock
    };

    // Shotwell's own places: "$XDG_DATA_HOME/shotwell/data/photo.db" and
    // "$XDG_CACHE_HOME/shotwell/thumbs/thumbs360".
    static QString defaultDatabasePath();
    static QString defaultThumbnailFolder();

    // Tags nest at most this deep; deeper levels join the last one's name.
    static constexpr int kMaxTagDepth = 32;

    PQShotwellLibrary() = default;
    PQShotwellLibrary(const PQShotwellLibrary &) = delete;
    PQShotwellLibrary &operator=(const PQShotwellLibrary &) = delete;

    // Reads the whole library; false (see failure() and errorString()) when it cannot.
    bool load(const Options &options);

    Failure failure() const { return m_failure; }
    QString errorString() const { return m_error; }

    const MLMediaGroup &rootMediaGroup() const { return m_root; }
    const QVector<MLMediaObject> &mediaObjects() const { return m_objects; }

private:
    // Reads the database file `file` (the library at `path`, or a private copy of it).
    bool loadFrom(const QString &file, const QString &path, const Options &options, bool readOnly);

    bool m_needsRollback = false;  // a read-only open met a journal it would have to roll back
    Failure m_failure = Failure::None;
    QString m_error;
    MLMediaGroup m_root;
    QVector<MLMediaObject> m_objects;
};
