/*
 * Turns an iPhoto or Aperture library file into a flat list of albums, a tree over the same album
 * objects, and a table of picture records looked up by key. A load goes from reloadData through
 * iPhotoAlbum, which parses the file, and iPhotoAlbumOf, which regroups its albums, to
 * takeLibrary, which replaces the reader's library state in one go. Albums hold keys alone; paths,
 * captions and media types come from the record table on demand. Two shared readers, one per mode,
 * sit beside a mode switch that decides which of them the static calls mean.
 */
#include "media/library/CCiPhoto.h"

#include "media/plist/CCSafePropertyList.h"

#include <QFileInfo>

const QString CCiPhoto::kLibraryPathKey = QStringLiteral("FTiPhotoLibraryPath");

namespace {

const QString kMaster = QStringLiteral("Master Image List");
const QString kAlbums = QStringLiteral("List of Albums");
const QString kRolls = QStringLiteral("List of Rolls");
const QString kKeyList = QStringLiteral("KeyList");
const QString kAlbumName = QStringLiteral("AlbumName");
const QString kAlbumId = QStringLiteral("AlbumId");
const QString kAlbumType = QStringLiteral("Album Type");
const QString kParent = QStringLiteral("Parent");

// Slot 0 holds the reader of all media, slot 1 the one for movies only; s_videoOnly picks the
// slot.
std::shared_ptr<CCiPhoto> s_shared[2];
bool s_videoOnly = false;

// True for a dictionary or list with something in it; a missing key or a value of another type
// counts as empty.
bool nonEmpty(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() == QMetaType::QVariantMap)
        return !value.toMap().isEmpty();
    if (value.typeId() == QMetaType::QVariantList)
        return !value.toList().isEmpty();
    return false;
}

// Looks at the type alone, so an empty list passes.
bool hasList(const QVariantMap &map, const QString &key)
{
    return map.value(key).typeId() == QMetaType::QVariantList;
}

} // namespace

CCiPhoto::CCiPhoto(bool videoOnly) : CCiPhoto(CCPhotoLibrary::folderFromSetting(kLibraryPathKey), videoOnly) {}

CCiPhoto::CCiPhoto(const QString &libraryFolder, bool videoOnly) : m_folder(libraryFolder), m_videoOnly(videoOnly)
{
    reloadData();
}

std::shared_ptr<CCiPhoto> CCiPhoto::sharedInstance()
{
    // The slot is chosen at each call, so after a mode switch the same call gives the other
    // reader, while the earlier one stays in its slot.
    std::shared_ptr<CCiPhoto> &shared = s_shared[s_videoOnly ? 1 : 0];
    if (!shared)
        shared = std::make_shared<CCiPhoto>(s_videoOnly);
    return shared;
}

bool CCiPhoto::hasSharedInstance()
{
    return s_shared[s_videoOnly ? 1 : 0] != nullptr;
}

void CCiPhoto::deleteSharedInstance()
{
    s_shared[s_videoOnly ? 1 : 0].reset();
}

void CCiPhoto::setSharedInstance(std::shared_ptr<CCiPhoto> reader)
{
    // The reader's own mode picks the slot, not the current one, so a reader finished on a worker
    // after a mode switch still lands in the right place. A null pointer is ignored and does not
    // clear a slot.
    if (reader)
        s_shared[reader->isVideoOnly() ? 1 : 0] = std::move(reader);
}

bool CCiPhoto::isShowVideoOnly()
{
    return s_videoOnly;
}

void CCiPhoto::setShowVideoOnly(bool videoOnly)
{
    // Changes the switch and nothing else: readers already made keep the mode they were made with.
    s_videoOnly = videoOnly;
}

bool CCiPhoto::reloadData()
{
    m_file = CCPhotoLibrary::libraryFile(m_folder);
    // An unreadable file empties the reader rather than keeping the earlier library. The answer is
    // true even then; hasLibrary() tells whether something was read.
    takeLibrary(iPhotoAlbum(m_file));
    return true;
}

std::shared_ptr<CCiPhoto> CCiPhoto::withParsedFile(const QVariantMap &parsedFile, bool videoOnly)
{
    // The constructor has already done a load with an empty folder; takeLibrary then replaces that
    // result with the parsed file's.
    auto reader = std::make_shared<CCiPhoto>(QString(), videoOnly);
    reader->takeLibrary(iPhotoAlbumOf(parsedFile));
    return reader;
}

void CCiPhoto::takeLibrary(std::optional<QVariantMap> library)
{
    // Filtering comes before anything is derived, so list, indexes and tree agree on which albums
    // exist.
    if (library && m_videoOnly)
        library = getMoviesOnlyiPhotoAlbum(*library);
    m_hasLibrary = library.has_value();
    m_masterImages = library ? library->value(kMaster).toMap() : QVariantMap();
    m_albums = CCPhotoLibrary::albumsOfList(library ? library->value(kAlbums).toList() : QVariantList());
    m_albumIndexes.clear();
    m_albumIndexes.reserve(m_albums.size());
    // Keyed by object address. Each load makes new album objects, so an album kept from before a
    // reload has no place in the new list.
    for (int i = 0; i < m_albums.size(); ++i)
        m_albumIndexes.insert(m_albums.at(i).get(), i);
    // With false, "Parent" 1 is an ordinary number: such an album goes under the album with
    // "AlbumId" 1, and stays out of the tree when there is none.
    m_albumsTree = CCPhotoLibrary::buildTree(m_albums, false);
}

std::optional<QVariantMap> CCiPhoto::iPhotoAlbum(const QString &file)
{
    const std::optional<QVariantMap> parsed = CCSafePropertyList::initSafeWithContentsOfFile(file);
    if (!parsed) {
        qCWarning(lcPhotoLibrary, "can't load AlbumData.xml from '%s'", qUtf8Printable(file));
        return std::nullopt;
    }
    // A file that parses but holds no albums still gives a dictionary, though an empty one, so the
    // reader counts as having a library.
    return iPhotoAlbumOf(*parsed);
}

// The three groups get the numbers -1, -2 and -3 and no "Parent", which makes them the roots in
// buildTree; their members point at them through "Parent".
QVariantMap CCiPhoto::iPhotoAlbumOf(const QVariantMap &parsedFile)
{
    const QVariantMap *parsed = &parsedFile;
    QVariantMap library;
    QVariantList albums;
    const QVariantList fileAlbums = parsed->value(kAlbums).toList();

    // 1. The whole library.
    if (nonEmpty(*parsed, kMaster)) {
        library.insert(kMaster, parsed->value(kMaster));
        for (const QVariant &value : fileAlbums) {
            const QVariantMap album = value.toMap();
            // The album carrying a "Master" entry stands for the whole library. Its own name and
            // number are replaced, and without such an album there is no "Photos" group.
            if (album.contains(QStringLiteral("Master")) && album.contains(kKeyList))
                albums << QVariantMap{{kKeyList, album.value(kKeyList)}, {kAlbumName, QStringLiteral("Photos")},
                                      {kAlbumId, qint64(-1)}};
        }
    }

    // 2. The events, one entry per roll, all under "Events".
    if (nonEmpty(*parsed, kRolls)) {
        const QVariantList rolls = parsed->value(kRolls).toList();
        QVariantList joined;
        // The group's list is its rolls' keys end to end: rolls with keys 1, 2 and 3 give "Events"
        // 1, 2, 3. In video-only mode the group therefore survives whenever one of its events
        // does.
        for (const QVariant &value : rolls)
            joined += value.toMap().value(kKeyList).toList();
        // Rolls that are all empty add neither group nor events. Once one roll has keys, an empty
        // roll gets its entry too, provided it has a "KeyList".
        if (!joined.isEmpty()) {
            albums << QVariantMap{{kKeyList, joined}, {kAlbumName, QStringLiteral("Events")}, {kAlbumId, qint64(-2)},
                                  {kAlbumType, QStringLiteral("Events")}};
            for (const QVariant &value : rolls) {
                const QVariantMap roll = value.toMap();
                if (!roll.contains(kKeyList))
                    continue;
                // Every event has the number -4, so a number does not tell events apart; their
                // place in the list does.
                QVariantMap event{{kKeyList, roll.value(kKeyList)}, {kAlbumId, qint64(-4)}, {kParent, qint64(-2)},
                                  {kAlbumType, QStringLiteral("Event")}};
                const QVariant name = roll.contains(QStringLiteral("RollName")) ? roll.value(QStringLiteral("RollName"))
                                                                                  : roll.value(kAlbumName);
                // A roll with neither name gets no "AlbumName", and its name() is then empty.
                if (name.isValid())
                    event.insert(kAlbumName, name);
                albums << event;
            }
        }
    }

    // 3. The user's albums under "Albums".
    if (!fileAlbums.isEmpty()) {
        QVariantList counting;
        for (const QVariant &value : fileAlbums) {
            const QVariantMap album = value.toMap();
            const QString type = album.value(kAlbumType).toString();
            // Albums of another type, or without a real key list, are left out here.
            if (hasList(album, kKeyList)
                && (type == QLatin1String("Folder") || type == QLatin1String("Regular") || type == QLatin1String("Smart")))
                counting << album;
        }
        if (!counting.isEmpty()) {
            QVariantList joined;
            for (const QVariant &value : counting)
                joined += value.toMap().value(kKeyList).toList();
            albums << QVariantMap{{kKeyList, joined}, {kAlbumName, QStringLiteral("Albums")}, {kAlbumId, qint64(-3)},
                                  {kAlbumType, QStringLiteral("Albums")}};
            for (const QVariant &value : counting) {
                const QVariantMap album = value.toMap();
                // An album's own "Parent" is kept, so nesting survives: folder 10 without a parent
                // goes under -3, and album 11 with "Parent" 10 goes under the folder.
                QVariantMap entry{{kKeyList, album.value(kKeyList)},
                                  {kParent, album.contains(kParent) ? album.value(kParent) : QVariant(qint64(-3))}};
                // Copied only when present, because buildTree tests for the key itself: an album
                // without "AlbumId" must not become a parent by way of an empty number.
                for (const QString &key : {kAlbumName, kAlbumId, kAlbumType})
                    if (album.contains(key))
                        entry.insert(key, album.value(key));
                albums << entry;
            }
        }
    }

    if (!albums.isEmpty())
        library.insert(kAlbums, albums);
    return library;
}

QVariantMap CCiPhoto::getMoviesOnlyiPhotoAlbum(QVariantMap library)
{
    const QVariantMap master = library.value(kMaster).toMap();
    QVariantList kept;
    for (const QVariant &value : library.value(kAlbums).toList()) {
        QVariantMap album = value.toMap();
        QVariantList movies;
        for (const QVariant &key : album.value(kKeyList).toList()) {
            // A key without a record is dropped like a picture's. With record 1 a "Movie" and
            // record 2 an image, the keys 1, 2, 3 leave just 1. The record table itself is not
            // thinned out.
            const QVariant record = master.value(key.toString());
            if (record.isValid() && record.toMap().value(QStringLiteral("MediaType")).toString() == QLatin1String("Movie"))
                movies << key;
        }
        if (movies.isEmpty())
            continue;
        album.insert(kKeyList, movies);
        kept << album;
    }
    // A library that had no album list does not gain an empty one.
    if (library.contains(kAlbums))
        library.insert(kAlbums, kept);
    return library;
}

QString CCiPhoto::albumName(int index) const
{
    if (index < 0 || index >= m_albums.size())
        return QString();
    return m_albums.at(index)->name();
}

int CCiPhoto::indexOfObjectInAlbumsArray(const CCLibraryAlbum *album) const
{
    // Compares addresses, not contents, so an equal copy of an album is not found, and neither is
    // null.
    return m_albumIndexes.value(album, CCPhotoLibrary::kNotFound);
}

CCLibraryAlbumRef CCiPhoto::getAlbumByID(qint64 albumId) const
{
    // The first match in list order wins, so -4 gives the first event. Numbers stored as text are
    // compared by value.
    for (const CCLibraryAlbumRef &album : m_albums)
        if (album->entry.contains(kAlbumId) && CCPhotoLibrary::integerOf(album->entry.value(kAlbumId)) == albumId)
            return album;
    return nullptr;
}

std::optional<QStringList> CCiPhoto::imageKeys(int index) const
{
    if (index < 0 || index >= m_albums.size())
        return std::nullopt;
    return m_albums.at(index)->keyList();
}

QVariantMap CCiPhoto::record(const QString &key) const
{
    // An unknown key gives an empty dictionary, so the getters built on this answer with an empty
    // text or false and need no check of their own.
    return m_masterImages.value(key).toMap();
}

QString CCiPhoto::imagePathForKey(const QString &key) const
{
    const QVariantMap image = record(key);
    const QString path = image.value(QStringLiteral("ImagePath")).toString();
    if (path.isEmpty())
        return QString();
    // Links are resolved before the movie prefix goes on, since the prefixed text is no longer a
    // path. Callers have to take the prefix off before opening the file.
    const QString resolved = CCPhotoLibrary::resolvedPathForAlias(path);
    if (image.value(QStringLiteral("MediaType")).toString() == QLatin1String("Movie"))
        return QStringLiteral("QT_MOVIE_FILE") + resolved;
    return resolved;
}

QString CCiPhoto::thumbPathForKey(const QString &key) const
{
    return record(key).value(QStringLiteral("ThumbPath")).toString();
}

QString CCiPhoto::captionForKey(const QString &key) const
{
    return record(key).value(QStringLiteral("Caption")).toString();
}

bool CCiPhoto::isMovieForKey(const QString &key) const
{
    return record(key).value(QStringLiteral("MediaType")).toString() == QLatin1String("Movie");
}

std::optional<QStringList> CCiPhoto::albumsTreeNodeNames() const
{
    // Separates a failed read, which has no answer, from a library without albums, which gives an
    // empty list.
    if (!m_hasLibrary)
        return std::nullopt;
    return CCPhotoLibrary::albumsTreeNodeNames(m_albumsTree);
}
