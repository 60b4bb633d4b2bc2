#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcPhotoLibrary)

// One album of an iPhoto or Aperture library: its entry ("AlbumName", "AlbumId", "KeyList",
// "Album Type", "Parent" ...) and the albums inside it. The flat album list and the tree hold the
// same objects, so an album reached through either is the same one.
struct CCLibraryAlbum
{
    QVariantMap entry;
    QList<std::shared_ptr<CCLibraryAlbum>> folders;

    QString name() const { return entry.value(QStringLiteral("AlbumName")).toString(); }
    QStringList keyList() const;
};
using CCLibraryAlbumRef = std::shared_ptr<CCLibraryAlbum>;

// What the iPhoto and Aperture readers share.
namespace CCPhotoLibrary {

// The answer of an index query for an album that is not there.
constexpr int kNotFound = 2147483647;

// The library file of a library folder: "ApertureData.xml" when it exists there, else
// "AlbumData.xml" when it exists, else the folder itself (which reads as no library).
QString libraryFile(const QString &folder);

// A folder named by a setting, with a leading "~" expanded; empty when the setting is empty.
QString folderFromSetting(const QString &key);

// The target of a symbolic link (chains followed, a relative target taken against the link's
// own folder); the path itself when it is no link or the link leads nowhere.
QString resolvedPathForAlias(const QString &path);

// The album entries of a list as shared albums, in order.
QList<CCLibraryAlbumRef> albumsOfList(const QVariantList &list);

// Puts each album into the folders of the first other album whose "AlbumId" has the same
// number as its "Parent"; albums without "Parent" (and, when `parentOneIsRoot`, with "Parent" 1)
// are the roots. An album whose parent is missing, or whose line of parents comes back to
// itself, stays in the list but not in the tree.
QList<CCLibraryAlbumRef> buildTree(const QList<CCLibraryAlbumRef> &albums, bool parentOneIsRoot);

// Album names in tree order, each level indented by four blanks more than its parent.
QStringList albumsTreeNodeNames(const QList<CCLibraryAlbumRef> &roots);
void recursiveAddNodeNamesOfAlbum(const CCLibraryAlbum &album, QStringList &names, const QString &prefix);

// A value as a whole number: numbers as they are, text by its leading digits.
qint64 integerOf(const QVariant &value);

} // namespace CCPhotoLibrary
