#include "media/library/CCLibraryAlbum.h"

#include "media/plist/CCSafePropertyList.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <vector>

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
    // Each number's first two albums in list order: an album's parent is the first album other
    // than itself that carries the number.
    QHash<qint64, std::pair<int, int>> byId;
    byId.reserve(albums.size());
    for (int i = 0; i < albums.size(); ++i) {
        const auto id = albums.at(i)->entry.constFind(idKey);
        if (id == albums.at(i)->entry.constEnd())
            continue;
        auto found = byId.find(integerOf(*id));
        if (found == byId.end())
            byId.insert(integerOf(*id), {i, -1});
        else if (found->second < 0)
            found->second = i;
    }
    QList<CCLibraryAlbumRef> roots;
    std::vector<int> parentOf(size_t(albums.size()), -1);
    for (int i = 0; i < albums.size(); ++i) {
        const CCLibraryAlbumRef &album = albums.at(i);
        const auto parent = album->entry.constFind(parentKey);
        if (parent == album->entry.constEnd() || (parentOneIsRoot && integerOf(*parent) == 1)) {
            roots << album;
            continue;
        }
        const auto found = byId.constFind(integerOf(*parent));
        if (found == byId.constEnd())
            continue;
        // The same album listed twice is still "itself".
        int candidate = found->first;
        if (albums.at(candidate) == album)
            candidate = found->second;
        if (candidate >= 0 && albums.at(candidate) == album)
            candidate = -1;
        parentOf[size_t(i)] = candidate;
    }
    // Parents that name each other (a damaged library) would make each album hold the other:
    // an album whose line of parents comes back to it stays out of the tree. Each album's line
    // is walked once: 1 while on the line being walked, 2 when settled.
    std::vector<char> state(size_t(albums.size()), 0);
    std::vector<bool> onLoop(size_t(albums.size()), false);
    std::vector<int> line;
    for (int start = 0; start < albums.size(); ++start) {
        line.clear();
        int at = start;
        while (at >= 0 && state[size_t(at)] == 0) {
            state[size_t(at)] = 1;
            line.push_back(at);
            at = parentOf[size_t(at)];
        }
        if (at >= 0 && state[size_t(at)] == 1) {
            // The line came back to `at`: the albums from it on form the loop.
            for (auto it = std::find(line.begin(), line.end(), at); it != line.end(); ++it)
                onLoop[size_t(*it)] = true;
        }
        for (int walked : line)
            state[size_t(walked)] = 2;
    }
    for (int i = 0; i < albums.size(); ++i)
        if (parentOf[size_t(i)] >= 0 && !onLoop[size_t(i)])
            albums.at(parentOf[size_t(i)])->folders << albums.at(i);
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
