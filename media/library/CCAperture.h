#pragma once

#include "media/library/CCLibraryAlbum.h"

#include <QHash>
#include <QVariantMap>

#include <memory>
#include <optional>

// The Aperture library reader: the library file of the folder set in Preferences
// ("FTApertureLibraryPath"), read with the platform's property-list reader. Aperture's own
// helper albums (types "98", "97", "94", "95") are left out; the library and projects albums
// (types "99" and "5") are named "Photos" and "Projects & Albums" unless a library written by
// version 2 or older was read in this run. Pictures are answered from their master file when it
// exists. Shared and replaced as CCiPhoto's readers are.
class CCAperture
{
public:
    static const QString kLibraryPathKey; // "FTApertureLibraryPath"

    CCAperture();
    explicit CCAperture(const QString &libraryFolder);

    static std::shared_ptr<CCAperture> sharedInstance();
    static void deleteSharedInstance();
    // Whether the shared reader (of the current mode) has been made or put in place.
    static bool hasSharedInstance();
    static void setSharedInstance(std::shared_ptr<CCAperture> reader);
    // Set once a library of version 2 or older was read; never set back during a run.
    static bool isAperture2();

    bool reloadData();
    bool hasLibrary() const { return m_hasLibrary; }

    int albumsCount() const { return int(m_albums.size()); }
    QString albumName(int index) const;
    const QList<CCLibraryAlbumRef> &albumsTree() const { return m_albumsTree; }
    const QList<CCLibraryAlbumRef> &albums() const { return m_albums; }
    int indexOfObjectInAlbumsArray(const CCLibraryAlbum *album) const;
    // The album's keys that have a record; none for an index outside the list.
    std::optional<QStringList> imageKeys(int index) const;
    QString imagePathForKey(const QString &key) const;
    QString thumbPathForKey(const QString &key) const;
    QString captionForKey(const QString &key) const;
    bool isMovieForKey(const QString &key) const;
    std::optional<QStringList> albumsTreeNodeNames() const;

    // The library dictionary with its album list filtered and renamed; none when unreadable.
    static std::optional<QVariantMap> apertureAlbum(const QString &file);
    // The same from a file already read.
    static QVariantMap apertureAlbumOf(QVariantMap library);
    // A reader of a library file already read (fuzzing and tests); no folder is read.
    static std::shared_ptr<CCAperture> withParsedFile(const QVariantMap &library);

private:
    void takeLibrary(std::optional<QVariantMap> library);
    QVariantMap record(const QString &key) const;

    QString m_folder;
    bool m_hasLibrary = false;
    QVariantMap m_masterImages;
    QList<CCLibraryAlbumRef> m_albums;
    QHash<const CCLibraryAlbum *, int> m_albumIndexes; // each album's place in m_albums
    QList<CCLibraryAlbumRef> m_albumsTree;
};
