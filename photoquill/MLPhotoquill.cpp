/*
 * Turns the group tree of a photo library into an XML property list and puts it in the place of an
 * output file. run() parses the arguments, asks outputRefusal() about the path, arms the time
 * limit and signal handlers, loads the library and calls writeLibrary(). That one streams the tree
 * through streamMediaGroup() and an XmlStream into a temporary file, checks the target again and
 * renames the file over it. The same tree can also be built in memory by
 * recursiveConvertMediaGroupToDictionary(). Both ways have to agree on keys, order and omitted
 * values, so a change to one belongs in the other as well.
 */
#include "photoquill/MLPhotoquill.h"

#include "photoquill/PQRunFiles.h"
#include "photoquill/PQShotwellLibrary.h"
#include "platform/PropertyList.h"
#include "platform/SafeFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Not for use in the signal handlers: fprintf and the QString conversion are not
// async-signal-safe, which is why onTimeLimit() writes its text with write().
void say(const QString &message)
{
    std::fprintf(stderr, "photoquill: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Runs as a signal handler, so it may use async-signal-safe calls only, and that holds for
// removeNoted() too. It ends with _exit(), which skips static destructors and stdio buffers that
// the interrupted code may have left half changed.
extern "C" void onTimeLimit(int)
{
    PQRunFiles::removeNoted();
    static const char message[] = "photoquill: the time limit was reached before the library was read\n";
    // The size leaves out the terminating NUL. The result is taken only to keep the compiler
    // quiet, as nothing more can be done about a failed write here.
    const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    ::_exit(MLPhotoquill::TimeLimit);
}

// Lumora's Cancel and time-out send SIGTERM, a terminal SIGINT or SIGHUP: the run's own files
// go, then the process ends by the signal itself, so that the caller sees what ended it.
extern "C" void onEndingSignal(int signal)
{
    PQRunFiles::removeNoted();
    // The signal is blocked while its own handler runs, so the raise() below only makes it
    // pending. It is delivered with the default action as soon as the handler returns.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
}

// Handles `signal` with `handler`, every ending signal held back meanwhile. A signal the caller
// ignores (nohup) stays ignored, unless it is the run's own time limit.
void handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    // With the whole set masked, no second ending signal can interrupt a handler while it is
    // removing files.
    action.sa_mask = PQRunFiles::endingSignals();
    struct sigaction previous {};
    // For SIGALRM the first test is enough and the old action is not even asked for. For the
    // others the handler is installed only when the query worked and the old action was not
    // SIG_IGN.
    if (signal == SIGALRM || (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN))
        ::sigaction(signal, &action, nullptr);
}

// What an existing regular file holds, read from its start: empty when it is a property list
// (or empty), so that replacing it loses nothing of another program's.
QString notAPropertyList(const QString &path)
{
    // An unreadable file counts as foreign: what cannot be looked at is not replaced.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1), so it is left as it is").arg(file.errorString());
    // Only the first 4096 bytes are looked at, so the plist tag of an XML file has to appear
    // within them.
    QByteArray start = file.read(4096);
    // An empty file holds nothing to lose, and "bplist0" begins the binary form of a property
    // list.
    if (start.isEmpty() || start.startsWith("bplist0"))
        return {};
    // A UTF-8 byte order mark would otherwise stand before the "<" that the XML test wants first.
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    const QByteArray text = start.trimmed();
    if (text.startsWith('<') && text.contains("<plist"))
        return {};
    // The length 16 is given because the SQLite header ends in a NUL that belongs to it: 15
    // characters and the NUL. Without it the array would stop before the NUL.
    if (start.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("it is an SQLite database (perhaps a photo library), not a property list, so it is "
                              "left as it is");
    return QStringLiteral("it is not a property list, so it is left as it is");
}

// Makes the item without "AlbumName", since one object may stand in several groups; convert() adds
// the name to each group's own copy.
QVariantMap itemDictionary(const MLMediaObject &object)
{
    QVariantMap item;
    if (!object.identifier.isEmpty())
        item.insert(QStringLiteral("Identifier"), object.identifier);
    if (!object.mediaSourceIdentifier.isEmpty())
        item.insert(QStringLiteral("MediaSourceIdentifier"), object.mediaSourceIdentifier);
    if (!object.name.isEmpty())
        item.insert(QStringLiteral("Caption"), object.name);
    // Whatever is neither audio nor movie is listed as "Image", so "MediaType" always has a value.
    QString type = QStringLiteral("Image");
    if (object.mediaType == MLMediaTypeAudio)
        type = QStringLiteral("Music");
    else if (object.mediaType == MLMediaTypeMovie)
        type = QStringLiteral("Movie");
    item.insert(QStringLiteral("MediaType"), type);
    if (!object.thumbnailPath.isEmpty())
        item.insert(QStringLiteral("ThumbPath"), object.thumbnailPath);
    // The original file wins over the plain path; with neither, the key is left out. itemText()
    // makes the same choice for the streamed form.
    if (!object.originalPath.isEmpty())
        item.insert(QStringLiteral("ImagePath"), object.originalPath);
    else if (!object.path.isEmpty())
        item.insert(QStringLiteral("ImagePath"), object.path);
    return item;
}

// Here `items` runs parallel to `objects`: items.at(i) is the dictionary of objects.at(i), and
// group indexes are checked against the size of `objects`. The two must therefore have the same
// length.
QVariantMap convert(const MLMediaGroup &group, const QVector<MLMediaObject> &objects,
                    const QVector<QVariantMap> &items)
{
    QVariantMap dictionary;
    const QString icon = MLPhotoquill::groupIconName(group);
    if (!icon.isEmpty())
        dictionary.insert(QStringLiteral("iconName"), icon);
    if (!group.mediaSourceIdentifier.isEmpty())
        dictionary.insert(QStringLiteral("MediaSourceIdentifier"), group.mediaSourceIdentifier);
    if (!group.name.isEmpty())
        dictionary.insert(QStringLiteral("AlbumName"), group.name);
    if (!group.identifier.isEmpty())
        dictionary.insert(QStringLiteral("AlbumId"), group.identifier);
    if (!group.typeIdentifier.isEmpty())
        dictionary.insert(QStringLiteral("TypeIdentifier"), group.typeIdentifier);

    QVariantList keyList;
    keyList.reserve(group.mediaObjects.size());
    for (int index : group.mediaObjects) {
        // An index outside the object list is skipped, not reported; with 3 objects, the indexes
        // 0, 3 and -1 give a list of one item.
        if (index < 0 || index >= objects.size())
            continue;
        // A copy, so that the album name set on it stays with this group and does not reach the
        // shared dictionary.
        QVariantMap item = items.at(index);
        if (!group.name.isEmpty())
            item.insert(QStringLiteral("AlbumName"), group.name);
        keyList.append(item);
    }
    // Inserted even when the list is empty, unlike "Folders", so a reader finds "KeyList" in each
    // group.
    dictionary.insert(QStringLiteral("KeyList"), keyList);

    if (!group.childGroups.isEmpty()) {
        QVariantList folders;
        for (const MLMediaGroup &child : group.childGroups)
            folders.append(convert(child, objects, items));
        dictionary.insert(QStringLiteral("Folders"), folders);
    }
    return dictionary;
}


// --- Writing the property list as it is made -----------------------------------------------------
//
// The bytes are those of libplist's XML writer for the same tree (PropertyList::write): one tab
// per level, keys in the order of a QVariantMap, "&", "<" and ">" escaped, empty arrays as
// "<array/>".

class XmlStream
{
public:
    // The sink is kept by reference and must outlive the stream. The buffer is reserved a little
    // above the flush size, because a flush comes after a whole item and so may find somewhat more
    // than that size.
    XmlStream(const MLPhotoquill::ByteSink &sink) : m_sink(sink) { m_buffer.reserve(kFlushBytes + 4096); }

    // A string's text as it stands between tags; false for what a property list cannot hold.
    bool escape(const QString &text, QByteArray *out)
    {
        if (text.contains(QChar(0))) {
            m_error = QStringLiteral("A property list cannot hold a string with a NUL character.");
            return false;
        }
        // Testing single bytes works on UTF-8, because the bytes of a multi-byte character are all
        // above the ASCII range and cannot be mistaken for one of the three characters.
        const QByteArray utf8 = text.toUtf8();
        qsizetype special = 0;
        for (char c : utf8)
            special += (c == '&' || c == '<' || c == '>');
        // Text with nothing to escape is handed on as it is, without a second copy being built.
        if (special == 0) {
            *out = utf8;
            return true;
        }
        out->clear();
        // The longest replacement, "&amp;" for "&", adds 4 bytes, so this size always suffices.
        // For "a&b" it is 3 + 1 * 4 = 7, just the length of "a&amp;b".
        out->reserve(utf8.size() + special * 4);
        for (char c : utf8) {
            if (c == '&')
                out->append("&amp;");
            else if (c == '<')
                out->append("&lt;");
            else if (c == '>')
                out->append("&gt;");
            else
                out->append(c);
        }
        return true;
    }

    void append(const char *text, size_t size) { m_buffer.append(text, size); }
    void append(const char *text) { m_buffer.append(text); }
    void append(const QByteArray &bytes) { m_buffer.append(bytes.constData(), size_t(bytes.size())); }
    void indent(int depth) { m_buffer.append(size_t(depth), '\t'); }
    void line(int depth, const char *text)
    {
        indent(depth);
        m_buffer.append(text);
        m_buffer.push_back('\n');
    }
    // <key>key</key> and <string>value</string>, each on its line at `depth`.
    void keyString(int depth, const char *key, const QByteArray &value)
    {
        indent(depth);
        m_buffer.append("<key>");
        m_buffer.append(key);
        m_buffer.append("</key>\n");
        indent(depth);
        if (value.isEmpty()) {
            m_buffer.append("<string></string>\n");
            return;
        }
        m_buffer.append("<string>");
        m_buffer.append(value.constData(), size_t(value.size()));
        m_buffer.append("</string>\n");
    }
    void key(int depth, const char *key)
    {
        indent(depth);
        m_buffer.append("<key>");
        m_buffer.append(key);
        m_buffer.append("</key>\n");
    }

    // Hands what is gathered to the sink when there is enough of it (or always).
    bool flush(bool always = false)
    {
        if (m_buffer.empty() || (!always && m_buffer.size() < kFlushBytes))
            return true;
        const bool ok = m_sink(m_buffer.data(), qsizetype(m_buffer.size()));
        // Emptied whether or not the sink took the bytes, so a refused block is not offered again;
        // after a false the output is incomplete and the caller has to drop it.
        m_buffer.clear();
        // An error that is already noted, such as one from escape(), is not overwritten by this
        // general one.
        if (!ok && m_error.isEmpty())
            m_error = QStringLiteral("The property list could not be written.");
        return ok;
    }

    QString error() const { return m_error; }

private:
    // One MiB (1,048,576 bytes): many small items share one call of the sink, while the memory
    // held stays far below that of a large listing.
    static constexpr size_t kFlushBytes = 1 << 20;
    const MLPhotoquill::ByteSink &m_sink;
    std::string m_buffer;
    QString m_error;
};

// An object's values, escaped once for every group that lists it.
struct ItemText
{
    QByteArray identifier, source, caption, type, thumbnail, image;
};

// The && chain stops at the first string that cannot be held, and the reason is then in
// xml.error(). `text` may be partly filled in that case and is not to be used.
bool itemText(XmlStream &xml, const MLMediaObject &object, ItemText *text)
{
    const char *type = object.mediaType == MLMediaTypeAudio ? "Music" : object.mediaType == MLMediaTypeMovie ? "Movie" : "Image";
    text->type = QByteArray(type);
    const QString &image = object.originalPath.isEmpty() ? object.path : object.originalPath;
    return xml.escape(object.identifier, &text->identifier) && xml.escape(object.mediaSourceIdentifier, &text->source)
        && xml.escape(object.name, &text->caption) && xml.escape(object.thumbnailPath, &text->thumbnail)
        && xml.escape(image, &text->image);
}

// The item dictionary at `depth`, its keys in a QVariantMap's order.
void streamItem(XmlStream &xml, int depth, const ItemText &item, const QByteArray &albumName)
{
    xml.line(depth, "<dict>");
    const int inner = depth + 1;
    if (!albumName.isEmpty())
        xml.keyString(inner, "AlbumName", albumName);
    if (!item.caption.isEmpty())
        xml.keyString(inner, "Caption", item.caption);
    if (!item.identifier.isEmpty())
        xml.keyString(inner, "Identifier", item.identifier);
    if (!item.image.isEmpty())
        xml.keyString(inner, "ImagePath", item.image);
    if (!item.source.isEmpty())
        xml.keyString(inner, "MediaSourceIdentifier", item.source);
    xml.keyString(inner, "MediaType", item.type);
    if (!item.thumbnail.isEmpty())
        xml.keyString(inner, "ThumbPath", item.thumbnail);
    xml.line(depth, "</dict>");
}

// The group dictionary at `depth` and its descendants.
bool streamGroup(XmlStream &xml, int depth, const MLMediaGroup &group, const QVector<ItemText> &items)
{
    QByteArray icon, source, name, identifier, type;
    if (!xml.escape(MLPhotoquill::groupIconName(group), &icon) || !xml.escape(group.mediaSourceIdentifier, &source)
        || !xml.escape(group.name, &name) || !xml.escape(group.identifier, &identifier)
        || !xml.escape(group.typeIdentifier, &type))
        return false;
    xml.line(depth, "<dict>");
    // Keys and their arrays stand one level below the dictionary, and array members one below
    // that: for the root at depth 0, keys at 1, items and child groups at 2, the items' keys at 3.
    const int inner = depth + 1;
    if (!identifier.isEmpty())
        xml.keyString(inner, "AlbumId", identifier);
    if (!name.isEmpty())
        xml.keyString(inner, "AlbumName", name);
    // The child groups come before the group's own items because "Folders" sorts before "KeyList".
    if (!group.childGroups.isEmpty()) {
        xml.key(inner, "Folders");
        xml.line(inner, "<array>");
        for (const MLMediaGroup &child : group.childGroups)
            if (!streamGroup(xml, inner + 1, child, items))
                return false;
        xml.line(inner, "</array>");
    }
    xml.key(inner, "KeyList");
    bool any = false;
    for (int index : group.mediaObjects) {
        if (index < 0 || index >= items.size())
            continue;
        // The opening tag waits for the first valid index. A group whose indexes are all out of
        // range then still ends as "<array/>", the same as one without any.
        if (!any)
            xml.line(inner, "<array>");
        any = true;
        streamItem(xml, inner + 1, items.at(index), name);
        if (!xml.flush())
            return false;
    }
    xml.line(inner, any ? "</array>" : "<array/>");
    if (!source.isEmpty())
        xml.keyString(inner, "MediaSourceIdentifier", source);
    if (!type.isEmpty())
        xml.keyString(inner, "TypeIdentifier", type);
    // Last although it begins with "i": upper-case letters sort before lower-case ones in a
    // QVariantMap.
    if (!icon.isEmpty())
        xml.keyString(inner, "iconName", icon);
    xml.line(depth, "</dict>");
    // Flushing here as well keeps the buffer bounded for groups without items, which never reach
    // the flush in the loop above.
    return xml.flush();
}

// The file that stands at `path` once links are followed: its path, and whether it exists.
// False with `why` set for a link that leads nowhere.
bool finalTarget(const QString &path, QString *target, struct stat *st, bool *exists, QString *why)
{
    const QByteArray encoded = QFile::encodeName(path);
    *target = path;
    *exists = false;
    // lstat() looks at the name itself, so a link can be told from a free name. ENOENT means the
    // name is free, which is no error; any other failure, such as a folder that may not be
    // searched, is one.
    if (::lstat(encoded.constData(), st) != 0) {
        if (errno != ENOENT) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
    }
    if (S_ISLNK(st->st_mode)) {
        // On success `st` now describes the file behind the link, so the callers' checks of type,
        // permissions and inode are about the file that would be replaced.
        if (::stat(encoded.constData(), st) != 0) {
            *why = QStringLiteral("it is a link to %1, which cannot be reached").arg(QFileInfo(path).symLinkTarget());
            return false;
        }
        *target = QFileInfo(path).canonicalFilePath();
    }
    *exists = true;
    return true;
}

// The full path a name stands for, whether or not the file exists.
QString canonicalName(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

} // namespace

QVariantMap MLPhotoquill::recursiveConvertMediaGroupToDictionary(const MLMediaGroup &group,
                                                                 const QVector<MLMediaObject> &objects)
{
    // Each object's dictionary is made once and shared by every group that lists it.
    QVector<QVariantMap> items;
    items.reserve(objects.size());
    for (const MLMediaObject &object : objects)
        items.append(itemDictionary(object));
    return convert(group, objects, items);
}

QString MLPhotoquill::groupIconName(const MLMediaGroup &group)
{
    // Groups of another media source get no icon, whatever their type.
    if (group.mediaSourceIdentifier != MLMediaSourcePhotosIdentifier)
        return {};
    static const std::pair<QString, QString> table[] = {
        {MLPhotosRootGroupTypeIdentifier, QStringLiteral("media_photos")},
        {MLPhotosAllMomentsGroupTypeIdentifier, QStringLiteral("media_photos_moments")},
        {MLPhotosMomentGroupTypeIdentifier, QStringLiteral("media_photos_moments")},
        {MLPhotosAllCollectionsGroupTypeIdentifier, QStringLiteral("media_photos_collections")},
        {MLPhotosCollectionGroupTypeIdentifier, QStringLiteral("media_photos_collections")},
        {MLPhotosAllYearsGroupTypeIdentifier, QStringLiteral("media_photos_years")},
        {MLPhotosYearGroupTypeIdentifier, QStringLiteral("media_photos_years")},
        {MLPhotosFavoritesGroupTypeIdentifier, QStringLiteral("media_photos_favorites")},
        {MLPhotosPanoramasGroupTypeIdentifier, QStringLiteral("media_photos_panoramas")},
        {MLPhotosLastImportGroupTypeIdentifier, QStringLiteral("media_photos_lastImport")},
        {MLPhotosAlbumsGroupTypeIdentifier, QString()},
        {MLPhotosAlbumTypeIdentifier, QStringLiteral("media_photos_album")},
        {MLPhotosSmartAlbumTypeIdentifier, QStringLiteral("media_photos_album_smart")},
        {MLPhotosFolderTypeIdentifier, QStringLiteral("media_photos_folder")},
        {QStringLiteral("com.apple.Photos.PlacesAlbum"), QStringLiteral("media_photos_place")},
        {QStringLiteral("com.apple.Photos.PlacesCountryAlbum"), QStringLiteral("media_photos_place")},
        {QStringLiteral("com.apple.Photos.PlacesProvinceAlbum"), QStringLiteral("media_photos_place")},
        {QStringLiteral("com.apple.Photos.PlacesCityAlbum"), QStringLiteral("media_photos_place")},
        {QStringLiteral("com.apple.Photos.PlacesPointOfInterestAlbum"), QStringLiteral("media_photos_place")},
        {QStringLiteral("com.apple.Photos.FacesAlbum"), QStringLiteral("media_iphoto_face")},
    };
    // Several kinds share an icon, and a type that is not in the table gives the same empty string
    // as the albums group, which both writers take as "leave the key out".
    for (const auto &[type, icon] : table)
        if (group.typeIdentifier == type)
            return icon;
    return {};
}

QVariantMap MLPhotoquill::libraryDictionary(const PQShotwellLibrary &library)
{
    return recursiveConvertMediaGroupToDictionary(library.rootMediaGroup(), library.mediaObjects());
}

bool MLPhotoquill::writeDictionary(const QVariantMap &root, QString *error) const
{
    if (m_cachePath.isEmpty()) {
        if (error)
            *error = QStringLiteral("no output path");
        return false;
    }
    return PropertyList::writeFile(root, PropertyList::Format::Xml, m_cachePath, error);
}


bool MLPhotoquill::streamMediaGroup(const MLMediaGroup &group, const QVector<MLMediaObject> &objects, const ByteSink &sink,
                                    QString *error)
{
    XmlStream xml(sink);
    // One entry for each object at the same index, as streamGroup() looks items up by the groups'
    // indexes.
    QVector<ItemText> items(objects.size());
    bool ok = true;
    // Every object is escaped before the first byte goes out. A NUL in an object's string thus
    // fails the call with the sink untouched, even if no group lists that object.
    for (qsizetype i = 0; ok && i < objects.size(); ++i)
        ok = itemText(xml, objects.at(i), &items[i]);
    if (ok) {
        xml.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                   "<plist version=\"1.0\">\n");
        ok = streamGroup(xml, 0, group, items);
    }
    if (ok) {
        xml.append("</plist>\n");
        // Forces out the rest, which is usually smaller than the flush size; a short listing
        // reaches the sink only here.
        ok = xml.flush(true);
    }
    if (!ok && error)
        *error = xml.error();
    return ok;
}

// The tests go from cheap to costly and depend on their order: the type is settled before the
// contents are read, because opening a pipe to read it could block until a writer comes.
QString MLPhotoquill::outputRefusal(const QString &databasePath) const
{
    if (m_cachePath.isEmpty())
        return QStringLiteral("no output path");
    QString target, why;
    struct stat st;
    bool exists = false;
    if (!finalTarget(m_cachePath, &target, &st, &exists, &why))
        return why;
    if (exists && S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder");
    if (exists && !S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file (a pipe, a device or a socket), so it is left as it is");
    // Only the last part of the path may be missing; folders are not created.
    if (!exists && !QFileInfo(QFileInfo(m_cachePath).absolutePath()).isDir())
        return QStringLiteral("the folder %1 does not exist").arg(QFileInfo(m_cachePath).absolutePath());
    if (exists) {
        // Another program's file under the name (arguments swapped): only a listing is replaced.
        const QString contents = notAPropertyList(target);
        if (!contents.isEmpty())
            return contents;
    }
    // Without a database path there is nothing to compare with, so the checks so far decide.
    if (databasePath.isEmpty())
        return {};
    // The library, or one of the journals beside it, by its name or as the same file.
    const QString written = canonicalName(target);
    const QString library = canonicalName(databasePath);
    // Two tests, since each finds what the other cannot. Equal device and inode numbers reveal a
    // hard link under another name; equal names catch a journal that does not exist at the moment,
    // such as an output path ending in "-wal" beside the database.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString name = library + QLatin1String(suffix);
        struct stat other;
        const bool sameFile = exists && ::stat(QFile::encodeName(databasePath + QLatin1String(suffix)).constData(), &other) == 0
            && other.st_dev == st.st_dev && other.st_ino == st.st_ino;
        if (sameFile || written == name)
            return *suffix ? QStringLiteral("it is a journal of the photo library %1").arg(databasePath)
                           : QStringLiteral("it is the photo library itself");
    }
    return {};
}

bool MLPhotoquill::writeLibrary(const PQShotwellLibrary &library, const QString &databasePath, QString *error) const
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Asked again although run() has asked before, because loading the library may have taken
    // minutes; finalTarget() then gives the resolved path and the permissions to carry over.
    const QString refusal = outputRefusal(databasePath);
    if (!refusal.isEmpty())
        return failed(refusal);
    QString target, why;
    struct stat st;
    bool exists = false;
    if (!finalTarget(m_cachePath, &target, &st, &exists, &why))
        return failed(why);

    // A new file beside the target, with the target's permissions (a new one's as any file).
    const QFileInfo info(target);
    // The temporary has to be in the target's own folder, because rename() works only within one
    // file system.
    PQRunFiles::removeLeftTemporaries(info);
    QByteArray temporary;
    const int fd = PQRunFiles::createTemporary(info, &temporary);
    if (fd < 0)
        return failed(SafeFile::describe(errno));
    // The lock on the new file lasts until it is renamed or removed, past the close below.
    struct LockHolder
    {
        int fd;
        ~LockHolder()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } lock{::fcntl(fd, F_DUPFD_CLOEXEC, 0)};
    mode_t mode = 0;
    if (exists) {
        // Permission bits together with set-user-ID, set-group-ID and sticky; the file type bits
        // of st_mode are cut off.
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. fchmod() ignores the
        // mask, hence it is applied by hand: 0666 with a mask of 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    int osError = 0;
    const ByteSink sink = [fd, &osError](const char *data, qsizetype size) {
        // write() may take only a part, so the loop goes on with the rest, and an interrupted call
        // is repeated.
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write of 0 bytes sets no errno and would loop for ever, so it is reported as a
                // full disk.
                osError = n < 0 ? errno : ENOSPC;
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    };
    QString streamError;
    bool ok = streamMediaGroup(library.rootMediaGroup(), library.mediaObjects(), sink, &streamError);
    // Keeps the first failure only: once `ok` is false, later steps no longer change osError. The
    // system call is made in the argument, so errno is read directly after it.
    auto step = [&ok, &osError](bool done) {
        if (ok && !done) {
            ok = false;
            osError = errno;
        }
    };
    // The data must be on the disk before the rename; otherwise a power cut could leave the new
    // name on an incomplete file. It is skipped after a failed stream, while the close below is
    // done in either case.
    step(!ok || ::fsync(fd) == 0);
    step(::close(fd) == 0);
    if (ok) {
        // The target may have changed while the library was read: checked again at the last moment.
        const QString late = outputRefusal(databasePath);
        if (!late.isEmpty()) {
            ::unlink(temporary.constData());
            PQRunFiles::forgetTemporary();
            return failed(late);
        }
        // The rename swaps the file in one step, so a reader sees either the old listing or the
        // whole new one. With a link, `target` is the file behind it, and the link itself stays.
        step(::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0);
    }
    if (!ok) {
        ::unlink(temporary.constData());
        PQRunFiles::forgetTemporary();
        // A system error says more than the stream's general text, so it goes first. osError is
        // still 0 when a string could not be held, and then the stream's message is used.
        return failed(osError ? SafeFile::describe(osError) : streamError);
    }
    // The same order on each way out: the temporary is renamed or unlinked first and forgotten
    // after that.
    PQRunFiles::forgetTemporary();
    // The new name is an entry in the folder, which has to reach the disk separately from the
    // file's data. Nothing here changes the result, as the listing is already in place.
    SafeFile::sync(info.absolutePath());
    return true;
}

int MLPhotoquill::run(const QStringList &arguments)
{
    static const QString usage = QStringLiteral("usage: photoquill [--library PATH] [--thumbnails FOLDER] OUT.plist");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lists the photo library (Shotwell's) into a property list."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption library(QStringLiteral("library"),
                                     QStringLiteral("The library database (default: %1).")
                                         .arg(PQShotwellLibrary::defaultDatabasePath()),
                                     QStringLiteral("PATH"));
    const QCommandLineOption thumbnails(QStringLiteral("thumbnails"),
                                        QStringLiteral("The folder of the library's thumbnails (default: %1).")
                                            .arg(PQShotwellLibrary::defaultThumbnailFolder()),
                                        QStringLiteral("FOLDER"));
    parser.addOption(library);
    parser.addOption(thumbnails);
    parser.addPositionalArgument(QStringLiteral("OUT.plist"), QStringLiteral("The property list to write."));
    // parse() only reports, whereas process() would end the program itself; this way the exit
    // status stays one of Status, and help has to be handled below.
    if (!parser.parse(arguments)) {
        say(parser.errorText());
        say(usage);
        return BadCommandLine;
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return Written;
    }
    const QStringList positional = parser.positionalArguments();
    // An empty library path is turned down here, because outputRefusal() takes an empty path as
    // having no library to compare the output with.
    if (positional.size() != 1 || positional.first().isEmpty()
        || (parser.isSet(library) && parser.value(library).isEmpty())) {
        // No path or an empty one prints the usage alone; two paths print the reason and then the
        // usage.
        say(positional.size() > 1 ? QStringLiteral("exactly one output path is expected") : usage);
        if (positional.size() > 1)
            say(usage);
        return BadCommandLine;
    }

    MLPhotoquill tool;
    tool.setCachePath(positional.first());

    // The output is checked before anything is read and replaced only by a whole new listing:
    // a path that is no regular file, or the library itself, is never touched.
    const QString databasePath =
        parser.isSet(library) ? parser.value(library) : PQShotwellLibrary::defaultDatabasePath();
    // Asked this early so that a wrong path is reported at once and not after a long read; no
    // signal handler is needed yet, as no file has been made.
    const QString refusal = tool.outputRefusal(databasePath);
    if (!refusal.isEmpty()) {
        say(QStringLiteral("cannot write %1: %2").arg(tool.cachePath(), refusal));
        return WriteFailed;
    }

    // Every wait inside is bounded (another program's lock by the busy timeout); the limit
    // covers a library on a disk that stops answering. The time limit and a signal that ends
    // the run take the run's own files with them (the private copy of a library, the new list);
    // a file-size limit fails the write (EFBIG) and ends the run with its message instead of
    // killing it.
    handle(SIGALRM, onTimeLimit);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        handle(signal, onEndingSignal);
    std::signal(SIGXFSZ, SIG_IGN);
    ::alarm(kTimeLimitSeconds);
    // What runs killed outright (SIGKILL, a power cut) left in the temporary folder.
    PQRunFiles::removeLeftCopyFolders();

    PQShotwellLibrary::Options options;
    options.databasePath = databasePath;
    options.thumbnailFolder =
        parser.isSet(thumbnails) ? parser.value(thumbnails) : PQShotwellLibrary::defaultThumbnailFolder();
    PQShotwellLibrary photos;
    if (!photos.load(options)) {
        ::alarm(0);
        say(photos.errorString());
        // A missing library has its own status, 2, so that a caller can tell it from one that is
        // there but cannot be read, 3.
        return photos.failure() == PQShotwellLibrary::Failure::Missing ? NoLibrary : LibraryUnreadable;
    }
    ::alarm(0);

    // The alarm is off from here, so the limit covers reading the library and not writing the
    // list. The handlers for the ending signals stay in force while writeLibrary() has its
    // temporary file.
    QString error;
    if (!tool.writeLibrary(photos, databasePath, &error)) {
        say(QStringLiteral("cannot write %1: %2").arg(tool.cachePath(), error));
        return WriteFailed;
    }
    return Written;
}
