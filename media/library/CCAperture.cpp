/*
 * Loads an Aperture library file into album and picture tables and answers lookups by album index
 * or picture key. Data flows from apertureAlbum(), which reads the file, through
 * apertureAlbumOf(), which filters and renames albums, to takeLibrary(), which fills the members.
 * The shared reader and the version flag are static, so the flag set by one library affects the
 * album names and picture paths of every reader.
 */
#include "media/library/CCAperture.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

const QString CCAperture::kLibraryPathKey = QStringLiteral("FTApertureLibraryPath");

namespace {

const QString kMaster = QStringLiteral("Master Image List");
const QString kAlbums = QStringLiteral("List of Albums");
const QString kAlbumType = QStringLiteral("Album Type");
const QString kAlbumName = QStringLiteral("AlbumName");

std::shared_ptr<CCAperture> s_shared;
std::atomic<bool> s_isAperture2{false};

bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace

CCAperture::CCAperture() : CCAperture(CCPhotoLibrary::folderFromSetting(kLibraryPathKey)) {}

CCAperture::CCAperture(const QString &libraryFolder) : m_folder(libraryFolder)
{
    reloadData();
}

// Made on first use. Callers share ownership, so a reader they hold stays alive after it is
// deleted or replaced here.
std::shared_ptr<CCAperture> CCAperture::sharedInstance()
{
    if (!s_shared)
        s_shared = std::make_shared<CCAperture>();
    return s_shared;
}

bool CCAperture::hasSharedInstance()
{
    return s_shared != nullptr;
}

void CCAperture::deleteSharedInstance()
{
    s_shared.reset();
}

// A null reader is ignored; deleteSharedInstance() is the way to clear the shared one.
void CCAperture::setSharedInstance(std::shared_ptr<CCAperture> reader)
{
    if (reader)
        s_shared = std::move(reader);
}

bool CCAperture::isAperture2()
{
    return s_isAperture2.load();
}

// The result is true even when no library could be read; hasLibrary() tells the difference.
bool CCAperture::reloadData()
{
    takeLibrary(apertureAlbum(CCPhotoLibrary::libraryFile(m_folder)));
    return true;
}

// The dictionary replaces whatever the constructor loaded. It isn't kept as a source, so a later
// reloadData() would go back to the empty folder path and lose it.
std::shared_ptr<CCAperture> CCAperture::withParsedFile(const QVariantMap &library)
{
    auto reader = std::make_shared<CCAperture>(QString());
    reader->takeLibrary(apertureAlbumOf(library));
    return reader;
}

// Replaces all the tables together, so without a library they become empty rather than keeping old
// entries. The index is rebuilt each time because it is keyed by album address.
void CCAperture::takeLibrary(std::optional<QVariantMap> library)
{
    m_hasLibrary = library.has_value();
    m_masterImages = library ? library->value(kMaster).toMap() : QVariantMap();
    m_albums = CCPhotoLibrary::albumsOfList(library ? library->value(kAlbums).toList() : QVariantList());
    m_albumIndexes.clear();
    m_albumIndexes.reserve(m_albums.size());
    for (int i = 0; i < m_albums.size(); ++i)
        m_albumIndexes.insert(m_albums.at(i).get(), i);
    m_albumsTree = CCPhotoLibrary::buildTree(m_albums, true);
}

// Gives none for an empty path, a missing file, a failed read or a top level that isn't a
// dictionary; the last two also log a warning.
std::optional<QVariantMap> CCAperture::apertureAlbum(const QString &file)
{
    if (file.isEmpty() || !fileExists(file))
        return std::nullopt;
    const PropertyList::ReadResult read = PropertyList::readFile(file);
    if (!read.ok || read.value.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcPhotoLibrary, "can't load the Aperture library '%s': %s", qUtf8Printable(file),
                  qUtf8Printable(read.error));
        return std::nullopt;
    }
    return apertureAlbumOf(read.value.toMap());
}

QVariantMap CCAperture::apertureAlbumOf(QVariantMap library)
{
    const QVariant version = library.value(QStringLiteral("Application Version"));
    // A missing version leaves the flag as it was. The flag is set before the albums are walked,
    // since it decides whether their names are kept.
    if (version.isValid() && CCPhotoLibrary::integerOf(version) <= 2)
        s_isAperture2.store(true);
    const bool keepNames = s_isAperture2.load();
    QVariantList albums;
    for (const QVariant &value : library.value(kAlbums).toList()) {
        QVariantMap album = value.toMap();
        // Compared as text, so a type stored as the number 98 matches as well as the string.
        const QString type = album.value(kAlbumType).toString();
        if (type == QLatin1String("98") || type == QLatin1String("97") || type == QLatin1String("94")
            || type == QLatin1String("95"))
            continue;
        if (!keepNames && type == QLatin1String("99"))
            album.insert(kAlbumName, QStringLiteral("Photos"));
        else if (!keepNames && type == QLatin1String("5"))
            album.insert(kAlbumName, QStringLiteral("Projects & Albums"));
        albums << album;
    }
    library.insert(kAlbums, albums);
    return library;
}

QString CCAperture::albumName(int index) const
{
    if (index < 0 || index >= m_albums.size())
        return QString();
    return m_albums.at(index)->name();
}

int CCAperture::indexOfObjectInAlbumsArray(const CCLibraryAlbum *album) const
{
    return m_albumIndexes.value(album, CCPhotoLibrary::kNotFound);
}

// None means a bad index, while an empty list means an album with no known pictures. Keys without
// a master record are dropped, and the album's order is kept.
std::optional<QStringList> CCAperture::imageKeys(int index) const
{
    if (index < 0 || index >= m_albums.size())
        return std::nullopt;
    QStringList keys;
    for (const QString &key : m_albums.at(index)->keyList())
        if (m_masterImages.contains(key))
            keys << key;
    return keys;
}

// An unknown key gives an empty record, so the lookups built on it return an empty string or
// false.
QVariantMap CCAperture::record(const QString &key) const
{
    return m_masterImages.value(key).toMap();
}

// Looks for the master file and falls back to the stored path. Outside version 2 mode,
// "/L/Previews/2010/x/pic.jpg" is tried as "/L/Masters/2010/pic.jpg".
QString CCAperture::imagePathForKey(const QString &key) const
{
    if (!m_hasLibrary)
        return QString();
    const QString stored = record(key).value(QStringLiteral("ImagePath")).toString();
    const QString name = QFileInfo(stored).fileName();
    if (stored.isEmpty() || name.isEmpty())
        return stored;
    // The file's own name one folder higher: ".../Previews/2010/x/pic.jpg" -> ".../Previews/2010/pic.jpg".
    const QString parent = stored.section(QLatin1Char('/'), 0, -3);
    // With fewer than two folders above the file there is no parent left, so "/x/pic.jpg" becomes
    // "/pic.jpg" and "x/pic.jpg" becomes "pic.jpg".
    const QString sibling = parent.isEmpty() ? (stored.startsWith(QLatin1Char('/')) ? QStringLiteral("/") + name : name)
                                             : parent + QLatin1Char('/') + name;
    QString candidate;
    if (isAperture2()) {
        const PropertyList::ReadResult apfile = PropertyList::readFile(sibling + QStringLiteral(".apfile"));
        if (!fileExists(sibling + QStringLiteral(".apfile")) || !apfile.ok)
            return stored;
        const QString imagePath = apfile.value.toMap().value(QStringLiteral("imagePath")).toString();
        // The imagePath entry gets a leading slash, so "a/b.jpg" is tried as "/a/b.jpg"; without
        // an entry the sibling itself is tried.
        candidate = imagePath.isEmpty() ? sibling : QStringLiteral("/") + imagePath;
    } else {
        candidate = sibling;
        candidate.replace(QStringLiteral("Previews/"), QStringLiteral("Masters/"));
    }
    return fileExists(candidate) ? candidate : stored;
}

QString CCAperture::thumbPathForKey(const QString &key) const
{
    return record(key).value(QStringLiteral("ThumbPath")).toString();
}

QString CCAperture::captionForKey(const QString &key) const
{
    return record(key).value(QStringLiteral("Caption")).toString();
}

bool CCAperture::isMovieForKey(const QString &key) const
{
    return record(key).value(QStringLiteral("MediaType")).toString() == QLatin1String("Movie");
}

std::optional<QStringList> CCAperture::albumsTreeNodeNames() const
{
    // None marks a reader without a library, as opposed to a library whose tree is empty.
    if (!m_hasLibrary)
        return std::nullopt;
    return CCPhotoLibrary::albumsTreeNodeNames(m_albumsTree);
}
