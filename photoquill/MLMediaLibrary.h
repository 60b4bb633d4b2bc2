#pragma once

#include <QString>
#include <QVector>

// What the listing tool reads of a photo library: one media source whose root group holds the
// whole library, groups nested below it (moments, years, albums, favourites ...), and media
// objects that groups refer to. A library reader (PQShotwellLibrary on Linux) fills these; the
// tool (MLPhotoquill) only walks them, so another library could stand behind the same shapes.

// The identifier of the one media source the tool lists.
inline const QString MLMediaSourcePhotosIdentifier = QStringLiteral("org.lumora.photoquill.Photos");

// Kinds of groups (the group's type identifier).
inline const QString MLPhotosRootGroupTypeIdentifier = QStringLiteral("org.lumora.photoquill.RootGroup");
inline const QString MLPhotosAllMomentsGroupTypeIdentifier = QStringLiteral("org.lumora.photoquill.AllMomentsGroup");
inline const QString MLPhotosMomentGroupTypeIdentifier = QStringLiteral("org.lumora.photoquill.MomentGroup");
inline const QString MLPhotosAllCollectionsGroupTypeIdentifier =
    QStringLiteral("org.lumora.photoquill.AllCollectionsGroup");
inline const QString MLPhotosCollectionGroupTypeIdentifier = QStringLiteral("org.lumora.photoquill.CollectionGroup");
inline const QString MLPhotosAllYearsGroupTypeIdentifier = QStringLiteral("org.lumora.photoquill.AllYearsGroup");
inline const QString MLPhotosYearGroupTypeIdentifier = QStringLiteral("org.lumora.photoquill.YearGroup");
inline const QString MLPhotosFavoritesGroupTypeIdentifier = QStringLiteral("org.lumora.photoquill.FavoritesGroup");
inline const QString MLPhotosPanoramasGroupTypeIdentifier = QStringLiteral("org.lumora.photoquill.PanoramasGroup");
inline const QString MLPhotosLastImportGroupTypeIdentifier = QStringLiteral("org.lumora.photoquill.LastImportGroup");
inline const QString MLPhotosAlbumsGroupTypeIdentifier = QStringLiteral("org.lumora.photoquill.AlbumsGroup");
inline const QString MLPhotosAlbumTypeIdentifier = QStringLiteral("org.lumora.photoquill.Album");
inline const QString MLPhotosSmartAlbumTypeIdentifier = QStringLiteral("org.lumora.photoquill.SmartAlbum");
inline const QString MLPhotosFolderTypeIdentifier = QStringLiteral("org.lumora.photoquill.Folder");

// Media types of objects.
enum MLMediaType { MLMediaTypeAudio = 1, MLMediaTypeImage = 2, MLMediaTypeMovie = 4 };

struct MLMediaObject
{
    QString identifier;
    QString mediaSourceIdentifier;
    QString name;
    int mediaType = MLMediaTypeImage;
    // File-system paths; empty when the object has none.
    QString thumbnailPath;
    QString originalPath;
    QString path;
};

struct MLMediaGroup
{
    QString name;
    QString identifier;
    QString typeIdentifier;
    QString mediaSourceIdentifier;
    // Indexes into the library's object list, in the library's order.
    QVector<int> mediaObjects;
    QVector<MLMediaGroup> childGroups;
};
