#pragma once

#include "media/library/CCLibraryAlbum.h"

#include <QHash>
#include <QVariantMap>

#include <memory>
#include <optional>

// The iPhoto library reader: the library file ("ApertureData.xml", else "AlbumData.xml") of the
// folder set in Preferences ("FTiPhotoLibraryPath"), read with the tolerant property-list reader
// and rebuilt into three groups: "Photos" (the library), "Events" (with one entry per roll) and
// "Albums" (regular, smart and folder albums). In video-only mode only albums holding movies
// remain, each with its movies alone.
//
// A reader is read when it is made and not changed afterwards except by reloadData on the
// thread that owns it. The shared readers (one per mode) are handed out as shared pointers: a
// view that holds one keeps it usable after deleteSharedInstance, and a library read again on
// a worker is a new reader put in place with setSharedInstance on the main thread.
class CCiPhoto
{
public:
    static const QString kLibraryPathKey; // "FTiPhotoLibraryPath"

    // Reads the library of `libraryFolder` (the folder set in Preferences when none is given).
    explicit CCiPhoto(bool videoOnly = false);
    CCiPhoto(const QString &libraryFolder, bool videoOnly);

    // The shared reader of the current mode, made (and read) on first use; main thread.
    static std::shared_ptr<CCiPhoto> sharedInstance();
    static void deleteSharedInstance();
    // Whether the shared reader (of the current mode) has been made or put in place.
    static bool hasSharedInstance();
    // Puts a reader read elsewhere in place as the shared reader of its mode.
    static void setSharedInstance(std::shared_ptr<CCiPhoto> reader);
    static bool isShowVideoOnly();
    static void setShowVideoOnly(bool videoOnly);

    // Reads the library again; true.
    bool reloadData();
    bool hasLibrary() const { return m_hasLibrary; }
    bool isVideoOnly() const { return m_videoOnly; }
    QString libraryFilePath() const { return m_file; }

    int albumsCount() const { return int(m_albums.size()); }
    // Null for an index outside the list.
    QString albumName(int index) const;
    const QList<CCLibraryAlbumRef> &albumsTree() const { return m_albumsTree; }
    const QList<CCLibraryAlbumRef> &albums() const { return m_albums; }
    // Position of that very album in the list; CCPhotoLibrary::kNotFound when it is not there.
    int indexOfObjectInAlbumsArray(const CCLibraryAlbum *album) const;
    CCLibraryAlbumRef getAlbumByID(qint64 albumId) const;
    // The album's "KeyList"; none for an index outside the list.
    std::optional<QStringList> imageKeys(int index) const;
    // The picture or movie file (symbolic links resolved), movies as "QT_MOVIE_FILE" + path;
    // empty without a record or "ImagePath".
    QString imagePathForKey(const QString &key) const;
    QString thumbPathForKey(const QString &key) const;
    QString captionForKey(const QString &key) const;
    // Whether the key's record is a movie.
    bool isMovieForKey(const QString &key) const;
    // None before a library was read.
    std::optional<QStringList> albumsTreeNodeNames() const;

    // The steps of a load. The library dictionary with "Master Image List" and the rebuilt
    // "List of Albums"; none when the file cannot be read.
    static std::optional<QVariantMap> iPhotoAlbum(const QString &file);
    // The same from a file already parsed by the tolerant reader.
    static QVariantMap iPhotoAlbumOf(const QVariantMap &parsedFile);
    // A reader of a library file already parsed (fuzzing and tests); no folder is read.
    static std::shared_ptr<CCiPhoto> withParsedFile(const QVariantMap &parsedFile, bool videoOnly);
    // The dictionary with every picture key removed and albums left without keys dropped.
    static QVariantMap getMoviesOnlyiPhotoAlbum(QVariantMap library);
    static QString resolvedPathForAlias(const QString &path) { return CCPhotoLibrary::resolvedPathForAlias(path); }

private:
    void takeLibrary(std::optional<QVariantMap> library);
    QVariantMap record(const QString &key) const;

    QString m_folder;
    QString m_file;
    bool m_videoOnly = false;
    bool m_hasLibrary = false;
    QVariantMap m_masterImages;
    QList<CCLibraryAlbumRef> m_albums;
    QHash<const CCLibraryAlbum *, int> m_albumIndexes; // each album's place in m_albums
    QList<CCLibraryAlbumRef> m_albumsTree;
};
