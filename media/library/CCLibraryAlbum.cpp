#include "media/library/CCLibraryAlbum.h"

#include "media/plist/CCSafePropertyList.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QSettings>

Q_LOGGING_CATEGORY(lcPhotoLibrary, "lumora.media.library")

QStringList CCLibraryAlbum::keyList() const
{
    QStringList keys;
    for (const QVariant &key : entry.value(QStringLiteral("KeyList")).toList())
        keys << key.toString();
    return keys;
}

namespace CCPhotoLibrary {

QString libraryFile(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    for (const char *name : {"ApertureData.xml", "AlbumData.xml"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        if (QFileInfo(file).isFile())
            return file;
    }
    return folder;
}

QString folderFromSetting(const QString &key)
{
    QString folder = QSettings().value(key).toString();
    if (folder == QLatin1String("~"))
        folder = QDir::homePath();
    else if (folder.startsWith(QLatin1String("~/")))
        folder = QDir::homePath() + folder.mid(1);
    return folder;
}

QString resolvedPathForAlias(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // canonicalFilePath follows the whole chain, each relative target against its own folder,
    // and answers nothing for a chain that ends nowhere or loops.
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

QList<CCLibraryAlbumRef> albumsOfList(const QVariantList &list)
{
    QList<CCLibraryAlbumRef> albums;
    albums.reserve(list.size());
    for (const QVariant &value : list) {
        auto album = std::make_shared<CCLibraryAlbum>();
        album->entry = value.toMap();
        albums << album;
    }
    return albums;
}

qint64 integerOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return CCSafePropertyList::integerValue(value.toString());
    return value.toLongLong();
}

QList<CCLibraryAlbumRef> buildTree(const QList<CCLibraryAlbumRef> &albums, bool parentOneIsRoot)
{
    const QString parentKey = QStringLiteral("Parent");
    const QString idKey = QStringLiteral("AlbumId");
    for (const CCLibraryAlbumRef &album : albums)
        album->folders.clear();
    QList<CCLibraryAlbumRef> roots;
    QHash<const CCLibraryAlbum *, CCLibraryAlbumRef> parents;
    for (const CCLibraryAlbumRef &album : albums) {
        const auto parent = album->entry.constFind(parentKey);
        if (parent == album->entry.constEnd() || (parentOneIsRoot && integerOf(*parent) == 1)) {
            roots << album;
            continue;
        }
        const qint64 parentId = integerOf(*parent);
        for (const CCLibraryAlbumRef &other : albums) {
            if (other != album && other->entry.contains(idKey) && integerOf(other->entry.value(idKey)) == parentId) {
                parents.insert(album.get(), other);
                break;
            }
        }
    }
    // Parents that name each other (a damaged library) would make each album hold the other:
    // an album whose line of parents comes back to it stays out of the tree.
    for (const CCLibraryAlbumRef &album : albums) {
        const CCLibraryAlbumRef parent = parents.value(album.get());
        if (!parent)
            continue;
        bool loops = false;
        const CCLibraryAlbum *above = parent.get();
        for (qsizetype steps = 0; above && steps <= albums.size(); ++steps) {
            if (above == album.get()) {
                loops = true;
                break;
            }
            above = parents.value(above).get();
        }
        if (!loops)
            parent->folders << album;
    }
    return roots;
}

void recursiveAddNodeNamesOfAlbum(const CCLibraryAlbum &album, QStringList &names, const QString &prefix)
{
    names << prefix + album.name();
    // The tree is built from a flat list by parent numbers; a library whose parents name each
    // other would loop, so the depth is bounded.
    if (prefix.size() >= 4 * 32)
        return;
    for (const CCLibraryAlbumRef &folder : album.folders)
        recursiveAddNodeNamesOfAlbum(*folder, names, prefix + QStringLiteral("    "));
}

QStringList albumsTreeNodeNames(const QList<CCLibraryAlbumRef> &roots)
{
    QStringList names;
    for (const CCLibraryAlbumRef &root : roots)
        recursiveAddNodeNamesOfAlbum(*root, names, QString());
    return names;
}

} // namespace CCPhotoLibrary
