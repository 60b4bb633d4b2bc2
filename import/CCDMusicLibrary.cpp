/*
 * Finds a music library file, reads its XML property list and turns it into playlists and tracks
 * for the import. readMusicLibrary streams the file into a CCDMusicLibrary, with tracks by id and
 * playlists in file order. buildMusicLibraryModel then orders the playlists, looks up their track
 * ids, splits the tracks into audio and video and builds a playlist tree for both. The two poll an
 * optional cancelled callback: the reader then gives nothing, while the model builder returns what
 * it has so far.
 */
#include "import/CCDMusicLibrary.h"

#include "import/CCDTrackValues.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QXmlStreamReader>

namespace {

// Bounds the recursion of readValue and of the playlist tree, so that deep nesting cannot exhaust
// the stack.
constexpr int kMaxDepth = 64;

// One property-list value at the reader's current start element (the element is consumed).
// An element that is no value, or a value that does not read, gives an invalid variant.
QVariant readValue(QXmlStreamReader &xml, int depth)
{
    const QStringView name = xml.name();
    if (depth > kMaxDepth) {
        // Skipping still consumes the element, so the caller's loop goes on with its next sibling.
        xml.skipCurrentElement();
        return QVariant();
    }
    if (name == QLatin1String("dict")) {
        QVariantMap map;
        QString key;
        bool haveKey = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("key")) {
                key = xml.readElementText();
                haveKey = true;
                continue;
            }
            const QVariant value = readValue(xml, depth + 1);
            // A value counts only when a key came before it; an unreadable one is dropped with its
            // key, and a repeated key keeps the last value.
            if (haveKey && value.isValid())
                map.insert(key, value);
            haveKey = false;
        }
        return map;
    }
    if (name == QLatin1String("array")) {
        QVariantList list;
        while (xml.readNextStartElement()) {
            const QVariant value = readValue(xml, depth + 1);
            if (value.isValid())
                list << value;
        }
        return list;
    }
    if (name == QLatin1String("string"))
        return xml.readElementText();
    if (name == QLatin1String("integer")) {
        bool ok = false;
        const qint64 value = xml.readElementText().trimmed().toLongLong(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    if (name == QLatin1String("real")) {
        bool ok = false;
        const double value = xml.readElementText().trimmed().toDouble(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        // The name is compared before the skip because it is a view into the reader and does not
        // outlast the next read.
        const bool value = name == QLatin1String("true");
        xml.skipCurrentElement();
        return value;
    }
    if (name == QLatin1String("date")) {
        const QDateTime date = QDateTime::fromString(xml.readElementText().trimmed(), Qt::ISODate);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    if (name == QLatin1String("data"))
        return QByteArray::fromBase64(xml.readElementText().toLatin1());
    xml.skipCurrentElement();
    return QVariant();
}

bool isInteger(const QVariant &value)
{
    // readValue stores an integer element as a 64-bit value, so a number from a string or real
    // element does not count here.
    return value.typeId() == QMetaType::LongLong;
}

} // namespace

QString musicLibraryPath()
{
    const QString chosen = QSettings().value(QStringLiteral("FTMusicLibraryPath")).toString();
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        return chosen;
    const QString first = QDir::home().filePath(QStringLiteral("Music/iTunes/iTunes Library.xml"));
    const QString second = QDir::home().filePath(QStringLiteral("Music/iTunes/iTunes Music Library.xml"));
    const QFileInfo a(first), b(second);
    if (!a.exists())
        return second;
    // Of two existing files the one modified later wins; a tie or an unreadable date keeps the
    // first.
    if (b.exists() && a.lastModified().isValid() && b.lastModified().isValid() && a.lastModified() < b.lastModified())
        return second;
    return first;
}

// Goes by the leading digits: "4.9" reads 4 and is old, "12.1" reads 12 and is not. Text without
// leading digits reads 0 and counts as old. Stopping at nine digits keeps toInt within range.
bool isOldLibraryVersion(const QString &version)
{
    qsizetype digits = 0;
    while (digits < version.size() && version.at(digits).isDigit() && digits < 9)
        ++digits;
    return version.left(digits).toInt() <= 4;
}

// Walks the top dictionary once and skips values it does not need without building them, so a
// large file costs little extra memory. The device must already be open for reading.
std::optional<CCDMusicLibrary> readMusicLibrary(QIODevice *device, const std::function<bool()> &cancelled)
{
    QXmlStreamReader xml(device);
    // <plist> then its dictionary.
    if (!xml.readNextStartElement())
        return std::nullopt;
    // The plist wrapper is optional: a root element that is itself a dict passes as well.
    if (xml.name() == QLatin1String("plist") && !xml.readNextStartElement())
        return std::nullopt;
    if (xml.name() != QLatin1String("dict"))
        return std::nullopt;
    CCDMusicLibrary library;
    QString key;
    int read = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("key")) {
            key = xml.readElementText();
            continue;
        }
        if (key == QLatin1String("Tracks") && xml.name() == QLatin1String("dict")) {
            QString id;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("key")) {
                    id = xml.readElementText();
                    continue;
                }
                const bool isDict = xml.name() == QLatin1String("dict");
                const QVariant track = readValue(xml, 1);
                // A track needs both an id and a dictionary; the id is cleared after each value so
                // that it cannot serve for the next one.
                if (isDict && !id.isEmpty())
                    library.tracks.insert(id, track.toMap());
                id.clear();
                // Asks at track 256, 512 and so on, which keeps the cost of the callback low.
                if ((++read & 255) == 0 && cancelled && cancelled())
                    return std::nullopt;
            }
        } else if (key == QLatin1String("Playlists") && xml.name() == QLatin1String("array")) {
            while (xml.readNextStartElement()) {
                const bool isDict = xml.name() == QLatin1String("dict");
                const QVariant playlist = readValue(xml, 1);
                if (isDict)
                    library.playlists << playlist.toMap();
                if (cancelled && cancelled())
                    return std::nullopt;
            }
        } else if (key == QLatin1String("Application Version") && xml.name() == QLatin1String("string")) {
            library.applicationVersion = xml.readElementText();
        } else {
            xml.skipCurrentElement();
        }
        key.clear();
    }
    // A damaged or cut-off file still counts when some tracks or playlists were read before the
    // error.
    if (xml.hasError() && library.playlists.isEmpty() && library.tracks.isEmpty())
        return std::nullopt;
    return library;
}

std::optional<CCDMusicLibrary> readMusicLibraryFile(const QString &path, const std::function<bool()> &cancelled)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readMusicLibrary(&file, cancelled);
}

void orderPlaylists(QList<QVariantMap> &playlists)
{
    static const char *const specials[] = {"Master", "Podcasts", "Videos", "Party Shuffle"};
    const qsizetype count = playlists.size();
    if (count == 0)
        return;
    // Swaps a flagged playlist to the place of its flag: in A, Master, B the second goes to place
    // 0, giving Master, A, B. A playlist with several flags goes by the first one in specials.
    for (qsizetype i = 0; i < count; ++i)
        for (int place = 0; place < 4; ++place)
            if (playlists.at(i).contains(QString::fromLatin1(specials[place]))) {
                // A place beyond a short list is its last place.
                playlists.swapItemsAt(i, std::min<qsizetype>(place, count - 1));
                break;
            }
    QList<QVariantMap> kept, folders, smart, plain;
    for (const QVariantMap &playlist : std::as_const(playlists)) {
        // The order of the tests decides: a playlist with both Folder and Smart Criteria counts as
        // a folder.
        if (playlist.contains(QStringLiteral("Folder")))
            folders << playlist;
        else if (playlist.contains(QStringLiteral("Smart Criteria")))
            smart << playlist;
        else if (std::any_of(std::begin(specials), std::end(specials),
                             [&](const char *k) { return playlist.contains(QString::fromLatin1(k)); }))
            kept << playlist;
        else
            plain << playlist;
    }
    // Case counts, so "Zoo" comes before "abba"; the stable sorts leave equal names in their
    // present order.
    auto byName = [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("Name")).toString().compare(b.value(QStringLiteral("Name")).toString(), Qt::CaseSensitive) < 0;
    };
    std::stable_sort(folders.begin(), folders.end(), byName);
    std::stable_sort(smart.begin(), smart.end(), byName);
    std::stable_sort(plain.begin(), plain.end(), byName);
    playlists = kept + folders + smart + plain;
}

QList<CCDPlaylistNode> playlistsTree(const QList<QVariantMap> &playlists)
{
    const QString parentKey = QStringLiteral("Parent Persistent ID");
    const QString idKey = QStringLiteral("Playlist Persistent ID");
    // A playlist without a parent key becomes a root. One whose parent id matches no other
    // playlist keeps -1 and false, and so appears nowhere in the tree.
    QList<int> parentOf(playlists.size(), -1);
    QList<bool> inTree(playlists.size(), false);
    for (int i = 0; i < playlists.size(); ++i) {
        if (!playlists.at(i).contains(parentKey)) {
            inTree[i] = true;
            continue;
        }
        const QString parent = playlists.at(i).value(parentKey).toString();
        for (int j = 0; j < playlists.size(); ++j)
            if (j != i && playlists.at(j).value(idKey).toString() == parent) {
                parentOf[i] = j;
                break;
            }
    }
    // A node of playlist i with its children; a parent chain that loops is cut.
    std::function<CCDPlaylistNode(int, int)> node = [&](int i, int depth) {
        CCDPlaylistNode n;
        // The index points into the list passed in, so the nodes of audioTree refer to
        // audioPlayList and not to the library's own order.
        n.index = i;
        if (depth < kMaxDepth)
            for (int j = 0; j < playlists.size(); ++j)
                if (parentOf[j] == i)
                    n.children << node(j, depth + 1);
        return n;
    };
    QList<CCDPlaylistNode> roots;
    for (int i = 0; i < playlists.size(); ++i)
        if (inTree[i])
            roots << node(i, 0);
    return roots;
}

CCDMusicLibraryModel buildMusicLibraryModel(const CCDMusicLibrary &library, const std::function<bool()> &cancelled)
{
    CCDMusicLibraryModel model;
    // Sorting happens on a copy, as the library is const and keeps its file order.
    QList<QVariantMap> playlists = library.playlists;
    orderPlaylists(playlists);
    bool stop = false;
    for (const QVariantMap &playlist : std::as_const(playlists)) {
        QList<QVariantMap> audio, video;
        const QVariantList items = playlist.value(QStringLiteral("Playlist Items")).toList();
        const QString playlistName = playlist.value(QStringLiteral("Name")).toString();
        for (const QVariant &item : items) {
            const QVariant id = item.toMap().value(QStringLiteral("Track ID"));
            if (!isInteger(id))
                continue;
            QVariantMap track = library.tracks.value(QString::number(id.toLongLong()));
            const QVariant year = track.value(QStringLiteral("Year"));
            // Users of the model find Year as text or not at all, never as another type.
            if (isInteger(year))
                track.insert(QStringLiteral("Year"), QString::number(year.toLongLong()));
            else
                track.remove(QStringLiteral("Year"));
            const QVariant time = track.value(QStringLiteral("Total Time"));
            if (isInteger(time)) {
                // Fits the number to qint32 before the cast below: -5 becomes 0 and 3000000000
                // becomes 2147483647.
                const qint64 ms = std::clamp<qint64>(time.toLongLong(), 0, 0x7fffffff);
                track.insert(QStringLiteral("Total Time"), getSecondsStringMicroseconds(qint32(ms)));
                // Keeps the clamped number itself, undivided, in the unit of the library's Total
                // Time.
                track.insert(QStringLiteral("Total Time Seconds"), ms);
            } else {
                track.remove(QStringLiteral("Total Time"));
            }
            track.insert(QStringLiteral("PlayList Name"), playlistName);
            const QVariant type = track.value(QStringLiteral("Track Type"));
            // A track stays when it has no type or when its type is File, in upper or lower case;
            // others are dropped from both lists.
            if (track.contains(QStringLiteral("Track Type"))
                && type.toString().compare(QLatin1String("File"), Qt::CaseInsensitive) != 0)
                continue;
            const bool hasVideo = track.contains(QStringLiteral("Has Video"));
            // The presence of the keys decides, not their values: without Has Video a track is
            // audio, with it alone video, and with Music Video as well it goes into both lists.
            if (!hasVideo || track.contains(QStringLiteral("Music Video")))
                audio << track;
            if (hasVideo)
                video << track;
            if (cancelled && cancelled()) {
                // The break leaves just the track loop; stop ends the playlist loop once the
                // tracks gathered so far have been added.
                stop = true;
                break;
            }
        }
        if (!audio.isEmpty()) {
            model.audioPlayList << playlist;
            model.audioList << audio;
        }
        if (!video.isEmpty()) {
            model.videoPlayList << playlist;
            model.videoList << video;
        }
        if (stop || (cancelled && cancelled()))
            break;
    }
    // Tells that the library had playlists, even when no track was kept or the work was cancelled.
    model.imported = !playlists.isEmpty();
    model.audioTree = playlistsTree(model.audioPlayList);
    model.videoTree = playlistsTree(model.videoPlayList);
    return model;
}
