#pragma once

#include "photoquill/MLMediaLibrary.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class PQShotwellLibrary;

// The photo-library listing tool: converts a library's group tree into the property list that
// Lumora's Photos source reads, and writes it.
//
// Group dictionary: "iconName", "MediaSourceIdentifier", "AlbumName", "AlbumId",
// "TypeIdentifier" (each only when it has a value), "KeyList" (the group's items, possibly
// empty) and "Folders" (the child groups, only when there is at least one).
// Item dictionary: "AlbumName" (the owning group's), "Identifier", "MediaSourceIdentifier",
// "Caption", "MediaType" ("Image", "Movie" or "Music"), "ThumbPath", "ImagePath" (each but
// "MediaType" only when it has a value).
class MLPhotoquill
{
public:
    // Exit statuses of the command.
    enum Status {
        Written = 0,
        BadCommandLine = 1,
        NoLibrary = 2,
        LibraryUnreadable = 3,  // unreadable, locked, damaged or not a photo library
        WriteFailed = 4,
        TimeLimit = 5,
    };

    // The longest the command reads before it gives up (seconds).
    static constexpr unsigned kTimeLimitSeconds = 300;

    MLPhotoquill() = default;

    QString cachePath() const { return m_cachePath; }
    void setCachePath(const QString &path) { m_cachePath = path; }

    // The group dictionary of `group` and, recursively, of its descendants, with the objects
    // of `objects` that the groups refer to.
    static QVariantMap recursiveConvertMediaGroupToDictionary(const MLMediaGroup &group,
                                                              const QVector<MLMediaObject> &objects);
    // The icon name for a group's kind, or an empty string for none.
    static QString groupIconName(const MLMediaGroup &group);
    // The root group's dictionary of a loaded library.
    static QVariantMap libraryDictionary(const PQShotwellLibrary &library);

    // Writes `root` to cachePath() as an XML property list, through a temporary file that
    // replaces the target only when it is whole. False with `error` set when it cannot.
    bool writeDictionary(const QVariantMap &root, QString *error) const;

    // Receives the bytes of a property list as they are made; answers false to stop.
    using ByteSink = std::function<bool(const char *data, qsizetype size)>;
    // Writes the XML property list of `group` (the bytes PropertyList::write gives for
    // recursiveConvertMediaGroupToDictionary()) piece by piece, without building the tree.
    // False with `error` set when a string cannot be stored or the sink stops.
    static bool streamMediaGroup(const MLMediaGroup &group, const QVector<MLMediaObject> &objects,
                                 const ByteSink &sink, QString *error);

    // Why an output path is not used: empty when cachePath() may be written. Only a regular file
    // (links followed) or a free name in an existing folder is ever replaced; never the library
    // at `databasePath` (nor its journal files).
    QString outputRefusal(const QString &databasePath) const;

    // Streams the library's property list into a new file beside cachePath() and renames it
    // over cachePath() once it is whole and on the disk (checking the target again just before).
    // False with `error` set when it cannot; the target is then left as it was.
    bool writeLibrary(const PQShotwellLibrary &library, const QString &databasePath, QString *error) const;

    // The whole command: `arguments` as main() gets them (program name first). Messages go to
    // standard error as "photoquill: ..."; answers the exit status.
    static int run(const QStringList &arguments);

private:
    QString m_cachePath;
};
