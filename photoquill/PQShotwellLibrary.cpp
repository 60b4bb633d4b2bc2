/*
 * Turns a Shotwell SQLite database into a flat list of media objects and a tree of groups that
 * point into it by index. load() checks the file and has loadFrom() read it read-only; if that
 * attempt sets m_needsRollback, the database and its journals are copied to a private folder and
 * loadFrom() runs again on the copy, writable. loadFrom() gathers rows in one transaction, then
 * sorts the items and builds the rest from memory. Index i means the same photo or video in the
 * sorted items, in m_objects and in a group's mediaObjects, so none of them may be reordered
 * alone.
 */
#include "photoquill/PQShotwellLibrary.h"

#include "photoquill/PQRunFiles.h"
#include "platform/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Shotwell keeps different flag bits for photos and videos.
constexpr qint64 kPhotoTrash = 0x04;
constexpr qint64 kPhotoOffline = 0x08;
constexpr qint64 kPhotoFlagged = 0x10;
constexpr qint64 kVideoTrash = 0x01;
constexpr qint64 kVideoOffline = 0x02;
constexpr qint64 kVideoFlagged = 0x04;

// SQLite's primary result codes that tell the failures apart.
constexpr int kSqliteError = 1;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// One row of the photo or video table that is neither trashed nor offline. The two tables number
// their rows separately, so id identifies an item only together with video.
struct Item
{
    qint64 id = 0;
    bool video = false;
    QString filename;
    QString title;
    qint64 exposure = 0;  // seconds since the epoch; 0 when unknown
    qint64 eventId = -1;
    qint64 importId = 0;
    bool flagged = false;
};

// Shotwell's name of a photo or video everywhere outside its own table: in tag member lists,
// and as the thumbnail's file name.
QString sourceId(bool video, qint64 id)
{
    // Id 26 gives "thumb000000000000001a" for a photo and "video-000000000000001a" for a video.
    // The padding to 16 digits matters: these strings are compared whole with tag members and
    // thumbnail file names.
    return video ? QString::asprintf("video-%016llx", static_cast<unsigned long long>(id))
                 : QString::asprintf("thumb%016llx", static_cast<unsigned long long>(id));
}

// One private connection, closed and removed again whatever way reading ends.
class Connection
{
public:
    // Qt keeps connections in one registry for the whole process, so the atomic counter gives each
    // object a name of its own, also when two threads load at once.
    Connection()
        : m_name(QStringLiteral("photoquill-%1").arg(s_counter.fetch_add(1)))
    {
    }
    ~Connection()
    {
        {
            // The inner block ends this handle before removeDatabase(), which warns and leaves
            // queries broken while a handle is still in use. Closing also ends a transaction left
            // open by an early return; the false keeps a closed connection from being opened here.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isValid())
                db.close();
        }
        if (QSqlDatabase::contains(m_name))
            QSqlDatabase::removeDatabase(m_name);
    }
    QString name() const { return m_name; }

private:
    static std::atomic<int> s_counter;
    QString m_name;
};
std::atomic<int> Connection::s_counter{0};

// Tags by their full name. A hierarchical name ("/a/b") names its parent ("/a"); a flat one
// ("a") stands at the top.
struct TagNode
{
    qint64 id = -1;  // -1: made up for a missing parent
    QString name;    // the last level's name
    QString parentKey;
    // Keys into the map of nodes, not names; each child is added once, when its node is made.
    QVector<QString> children;
    // Indexes into the sorted items. A set, so an item listed twice under a tag counts once.
    QSet<int> members;
};

// The names of the regular files (links followed) in `folder`; none when it cannot be listed.
QSet<QString> regularFilesIn(const QString &folder)
{
    QSet<QString> names;
    const QByteArray encoded = QFile::encodeName(folder);
    DIR *dir = ::opendir(encoded.constData());
    // An unreadable or missing folder is no error: the items merely get no thumbnail path.
    if (!dir)
        return names;
    const int fd = ::dirfd(dir);
    while (const struct dirent *entry = ::readdir(dir)) {
        bool regular = entry->d_type == DT_REG;
        // The entry type saves a stat call for plain files. Links need one to see their target,
        // and some file systems report no type at all; a broken link fails the call and is left
        // out.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = ::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            names.insert(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

} // namespace

QString PQShotwellLibrary::defaultDatabasePath()
{
    // The generic location carries no application name of its own, which is what lets this reach
    // another program's folder; on Linux it follows XDG_DATA_HOME, usually ~/.local/share.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/shotwell/data/photo.db");
}

QString PQShotwellLibrary::defaultThumbnailFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/shotwell/thumbs/thumbs360");
}

bool PQShotwellLibrary::load(const Options &options)
{
    m_failure = Failure::None;
    m_error.clear();
    m_root = MLMediaGroup();
    m_objects.clear();
    m_needsRollback = false;

    const QString path = options.databasePath;
    auto fail = [this](Failure failure, const QString &message) {
        m_failure = failure;
        m_error = message;
        m_root = MLMediaGroup();
        m_objects.clear();
        return false;
    };

    // Only a regular file is opened: a pipe or a device at the path would block or flood.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return fail(Failure::Missing, QStringLiteral("no photo library at %1").arg(path));
    QString why;
    if (!SafeFile::isRegularFile(path, std::numeric_limits<qint64>::max(), &why))
        return fail(Failure::Unreadable, QStringLiteral("the photo library cannot be read: %1 (%2)").arg(path, why));
    {
        // Opened once before SQLite does, so that a permission problem is reported in the system's
        // words. The block closes it again first: closing any descriptor of a file drops the
        // process's POSIX locks on it, and SQLite relies on such locks.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            return fail(Failure::Unreadable,
                        QStringLiteral("the photo library cannot be read: %1 (%2)").arg(path, probe.errorString()));
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(Failure::Unreadable, QStringLiteral("Qt's SQLite driver is not installed"));

    // Only a read-only attempt that asked for a rollback goes on from here; success and every
    // other failure end the call.
    if (loadFrom(path, path, options, true) || !m_needsRollback)
        return m_failure == Failure::None;

    // A program that stopped in the middle of a write left its journal beside the database: the
    // tables are only whole once the journal is rolled back, which a read-only reader may not do.
    // The database and its journal are copied to a private folder and rolled back there; the
    // library itself is never written.
    // The folder goes with its files whatever way the run ends (PQRunFiles).
    const PQRunFiles::CopyFolder copyFolder;
    // copyFolder must outlive the second loadFrom(), since its destructor deletes the copy. That
    // call closes its own connection before it returns.
    const QString copy = copyFolder.isValid() ? copyFolder.databasePath() : QString();
    bool copied = !copy.isEmpty()
        && SafeFile::copyRegularFile(path, copy, std::numeric_limits<qint64>::max());
    // SQLite finds a journal by the database's name plus the suffix, so each must be copied under
    // the copy's name. A missing journal is skipped, but one failed copy stops the rest, because a
    // database without its journal could be read half-written.
    for (const char *suffix : {"-journal", "-wal"}) {
        const QString journal = path + QLatin1String(suffix);
        if (copied && QFileInfo::exists(journal))
            copied = SafeFile::copyRegularFile(journal, copy + QLatin1String(suffix), std::numeric_limits<qint64>::max());
    }
    if (!copied)
        return fail(Failure::Unreadable,
                    QStringLiteral("the photo library %1 was left half-written by a program that stopped, and no "
                                   "private copy of it could be made to read (is the temporary folder full?); "
                                   "open and close Shotwell once so that it repairs the library, then try again")
                        .arg(path));
    m_needsRollback = false;
    // Opened for writing, so SQLite can roll the journal back in the copy. The original path is
    // still passed for the messages, and readOnly being false keeps this attempt from asking for
    // another.
    return loadFrom(copy, path, options, false);
}

// Reads the database at `file` and fills m_root and m_objects; `path` is only the name shown in
// messages. On failure it returns false through fail(), which clears both results, so no partial
// library is left behind.
bool PQShotwellLibrary::loadFrom(const QString &file, const QString &path, const Options &options, bool readOnly)
{
    auto fail = [this](Failure failure, const QString &message) {
        m_failure = failure;
        m_error = message;
        m_root = MLMediaGroup();
        m_objects.clear();
        return false;
    };
    auto sqlFailure = [&](const QSqlError &error) {
        bool ok = false;
        // The low byte is SQLite's primary code; the higher bits say more about the cause. A
        // journal that needs rolling back under a read-only open gives 776, and 776 & 0xff is 8,
        // kSqliteReadOnly.
        const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
        const QString why = error.text().trimmed();
        // Only a note for load(): code 8 matches none of the tests below, so this attempt still
        // ends as Unreadable.
        if (ok && code == kSqliteReadOnly && readOnly)
            m_needsRollback = true;
        if (ok && (code == kSqliteBusy || code == kSqliteLocked))
            return fail(Failure::Locked, QStringLiteral("the photo library is locked by another program: %1").arg(path));
        if (ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase))
            return fail(Failure::Damaged, QStringLiteral("the photo library is damaged: %1 (%2)").arg(path, why));
        // The general SQL error, which a query for a column the file does not have also gives: the
        // file is a database, but not with the tables expected here.
        if (ok && code == kSqliteError)
            return fail(Failure::NotALibrary,
                        QStringLiteral("%1 is not a Shotwell photo library this program can read (%2)").arg(path, why));
        return fail(Failure::Unreadable, QStringLiteral("the photo library cannot be read: %1 (%2)").arg(path, why));
    };

    // Declared before db so that it is destroyed after it; the connection can only be removed
    // cleanly once db and the queries are gone.
    Connection connection;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection.name());
    db.setDatabaseName(file);
    // The options are separated by semicolons, as in
    // "QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000". A negative timeout becomes 0, which means
    // a locked database fails at once.
    db.setConnectOptions(QStringLiteral("%1QSQLITE_BUSY_TIMEOUT=%2")
                             .arg(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;") : QString())
                             .arg(std::max(0, options.busyTimeoutMs)));
    if (!db.open())
        return sqlFailure(db.lastError());
    // One read transaction: Shotwell may write while we read, and the tables must agree.
    if (!db.transaction())
        return sqlFailure(db.lastError());

    QSet<QString> tables;
    QVector<Item> items;
    QHash<qint64, QString> eventNames;
    QVector<std::pair<qint64, std::pair<QString, QString>>> tagRows;  // id, name, member list
    {
        QSqlQuery q(db);
        // Keeps Qt from caching every row it passes, as each row is read once and in order.
        q.setForwardOnly(true);
        // SQLite opens files lazily and a plain BEGIN takes no lock, so a damaged header, another
        // program's lock or a journal to roll back usually first shows at this query. It also
        // fixes the state that the later queries see.
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            return sqlFailure(q.lastError());
        while (q.next())
            tables.insert(q.value(0).toString());
        // next() returns false both at the end and on an error. Without this check a database
        // damaged partway would pass for a shorter one.
        if (q.lastError().isValid())
            return sqlFailure(q.lastError());
    }
    // The only table that must exist. Without the video, event or tag table the groups built from
    // them just stay smaller or empty.
    if (!tables.contains(QStringLiteral("PhotoTable")))
        return fail(Failure::NotALibrary, QStringLiteral("%1 is not a Shotwell photo library (no photo table)").arg(path));

    // Appends the rows of one table to items; false means the failure is already recorded. The
    // table name goes into the SQL text because SQL cannot bind it, so callers must pass fixed
    // names only.
    auto readMedia = [&](const QString &table, bool video) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id, filename, title, exposure_time, event_id, import_id, flags FROM %1").arg(table)))
            return sqlFailure(q.lastError());
        // The same bit differs by table: 0x04 drops a photo as trashed but makes a video a
        // favorite.
        const qint64 trash = video ? kVideoTrash : kPhotoTrash;
        const qint64 offline = video ? kVideoOffline : kPhotoOffline;
        const qint64 flagged = video ? kVideoFlagged : kPhotoFlagged;
        while (q.next()) {
            const qint64 flags = q.value(6).toLongLong();
            // The trash and missing files are not part of the library the user browses.
            if (flags & (trash | offline))
                continue;
            Item item;
            item.id = q.value(0).toLongLong();
            item.video = video;
            item.filename = q.value(1).toString();
            item.title = q.value(2).toString();
            // NULL and times before 1970 both become 0, the value for an unknown time that the
            // years and the event dates test for.
            item.exposure = std::max<qint64>(0, q.value(3).toLongLong());
            // NULL would convert to 0, which could be taken for a real event id; -1 keeps the two
            // apart.
            item.eventId = q.value(4).isNull() ? -1 : q.value(4).toLongLong();
            item.importId = q.value(5).toLongLong();
            item.flagged = (flags & flagged) != 0;
            items.append(item);
        }
        if (q.lastError().isValid())
            return sqlFailure(q.lastError());
        return true;
    };
    if (!readMedia(QStringLiteral("PhotoTable"), false))
        return false;
    if (tables.contains(QStringLiteral("VideoTable")) && !readMedia(QStringLiteral("VideoTable"), true))
        return false;

    if (tables.contains(QStringLiteral("EventTable"))) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id, name FROM EventTable")))
            return sqlFailure(q.lastError());
        // Trimmed, so that a name of blanks counts as empty and the event is named by its date
        // later.
        while (q.next())
            eventNames.insert(q.value(0).toLongLong(), q.value(1).toString().trimmed());
        if (q.lastError().isValid())
            return sqlFailure(q.lastError());
    }
    if (tables.contains(QStringLiteral("TagTable"))) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id, name, photo_id_list FROM TagTable")))
            return sqlFailure(q.lastError());
        // Kept as raw text for now: members can only be turned into indexes once the items are
        // sorted.
        while (q.next())
            tagRows.append({q.value(0).toLongLong(), {q.value(1).toString(), q.value(2).toString()}});
        if (q.lastError().isValid())
            return sqlFailure(q.lastError());
    }
    // Nothing was written, so a rollback simply ends the read and frees the lock before the slower
    // work below. The queries are out of scope by now, as an unfinished one could hold the
    // transaction open.
    db.rollback();

    // The library's order: by exposure time, photos before videos, then by id.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        // Items of unknown time have 0 and therefore come first.
        if (a.exposure != b.exposure)
            return a.exposure < b.exposure;
        if (a.video != b.video)
            return !a.video;
        return a.id < b.id;
    });

    const QString thumbs = options.thumbnailFolder;
    // The thumbnail folder is listed once instead of asked about every item.
    const QSet<QString> thumbnailFiles = thumbs.isEmpty() ? QSet<QString>() : regularFilesIn(thumbs);
    QHash<QString, int> indexBySourceId;
    m_objects.reserve(items.size());
    for (const Item &item : items) {
        MLMediaObject object;
        object.identifier = sourceId(item.video, item.id);
        object.mediaSourceIdentifier = MLMediaSourcePhotosIdentifier;
        // A title of blanks falls back to the file name; any other title is kept as stored, outer
        // spaces included.
        object.name = item.title.trimmed().isEmpty() ? QFileInfo(item.filename).fileName() : item.title;
        object.mediaType = item.video ? MLMediaTypeMovie : MLMediaTypeImage;
        object.originalPath = item.filename;
        object.path = item.filename;
        for (const char *extension : {".jpg", ".png"}) {
            const QString name = object.identifier + QLatin1String(extension);
            if (thumbnailFiles.contains(name)) {
                object.thumbnailPath = thumbs + QLatin1Char('/') + name;
                break;
            }
        }
        // Taken before the append, when the size is still the index this object is about to get.
        // Swapping the two lines would shift every tag member by one.
        indexBySourceId.insert(object.identifier, int(m_objects.size()));
        m_objects.append(object);
    }

    auto group = [](const QString &name, const QString &identifier, const QString &type) {
        MLMediaGroup g;
        g.name = name;
        g.identifier = identifier;
        g.typeIdentifier = type;
        g.mediaSourceIdentifier = MLMediaSourcePhotosIdentifier;
        return g;
    };

    m_root = group(QStringLiteral("Photos"), QStringLiteral("photos"), MLPhotosRootGroupTypeIdentifier);
    for (int i = 0; i < m_objects.size(); ++i)
        m_root.mediaObjects.append(i);

    // Moments: the events, ordered by their first item.
    MLMediaGroup moments = group(QStringLiteral("Moments"), QStringLiteral("moments"), MLPhotosAllMomentsGroupTypeIdentifier);
    {
        std::map<qint64, QVector<int>> byEvent;
        // Items are visited in order, so each list is ascending and its first entry is the
        // earliest. An item whose event is not in the table joins no moment, and an event without
        // items gets no group.
        for (int i = 0; i < items.size(); ++i)
            if (eventNames.contains(items[i].eventId))
                byEvent[items[i].eventId].append(i);
        QVector<std::pair<int, qint64>> order;  // first item, event id
        for (const auto &[eventId, members] : byEvent)
            order.append({members.first(), eventId});
        // Pairs sort by first item: event 7 holding items 3 and 5 gives (3, 7), event 2 holding
        // item 4 gives (4, 2), so event 7 comes first. An item has one event, so first items never
        // tie.
        std::sort(order.begin(), order.end());
        for (const auto &[first, eventId] : order) {
            QString name = eventNames.value(eventId);
            if (name.isEmpty()) {
                // Shotwell shows an unnamed event by its date.
                const qint64 when = items[first].exposure;
                name = when > 0 ? QLocale().toString(QDateTime::fromSecsSinceEpoch(when).date(), QLocale::LongFormat)
                                : QStringLiteral("No Date");
            }
            MLMediaGroup event = group(name, QStringLiteral("event-%1").arg(eventId), MLPhotosMomentGroupTypeIdentifier);
            event.mediaObjects = byEvent[eventId];
            moments.childGroups.append(event);
        }
    }

    // Years, by the local time of the exposure; items without a time have no year.
    MLMediaGroup years = group(QStringLiteral("Years"), QStringLiteral("years"), MLPhotosAllYearsGroupTypeIdentifier);
    {
        std::map<int, QVector<int>> byYear;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].exposure > 0)
                byYear[QDateTime::fromSecsSinceEpoch(items[i].exposure).date().year()].append(i);
        for (const auto &[year, members] : byYear) {
            MLMediaGroup g = group(QString::number(year), QStringLiteral("year-%1").arg(year), MLPhotosYearGroupTypeIdentifier);
            g.mediaObjects = members;
            years.childGroups.append(g);
        }
    }

    // Albums: the tags as a tree.
    MLMediaGroup albums = group(QStringLiteral("Albums"), QStringLiteral("albums"), MLPhotosAlbumsGroupTypeIdentifier);
    {
        QHash<QString, TagNode> nodes;
        QVector<QString> topLevel;
        // Finds the node of `key` or makes it and links it to its parent. Parents must be ensured
        // first: otherwise nodes[parentKey] would insert a nameless node that no list reaches, and
        // an insertion can invalidate `it`. The returned reference holds only until the next
        // insertion.
        auto ensure = [&](const QString &key, const QString &name, const QString &parentKey) -> TagNode & {
            auto it = nodes.find(key);
            if (it == nodes.end()) {
                TagNode node;
                node.name = name;
                node.parentKey = parentKey;
                it = nodes.insert(key, node);
                if (parentKey.isEmpty())
                    topLevel.append(key);
                else
                    nodes[parentKey].children.append(key);
            }
            return *it;
        };
        for (const auto &[tagId, row] : tagRows) {
            const QString &tagName = row.first;
            QStringList levels;
            if (tagName.startsWith(QLatin1Char('/'))) {
                // Empty parts vanish: "/a//b/" gives a and b, while "/" gives nothing and is
                // skipped below.
                levels = tagName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
                // Levels beyond the limit are joined into the last one, which bounds the recursion
                // of convert(). Were the limit 3, "/a/b/c/d" would become a, b and "c/d"; the key
                // built from them is still the full name.
                if (levels.size() > kMaxTagDepth) {
                    const QString tail = levels.mid(kMaxTagDepth - 1).join(QLatin1Char('/'));
                    levels = levels.mid(0, kMaxTagDepth - 1);
                    levels.append(tail);
                }
            } else if (!tagName.trimmed().isEmpty()) {
                levels = QStringList{tagName};
            }
            if (levels.isEmpty())
                continue;
            QString key;
            QString parentKey;
            const bool hierarchical = tagName.startsWith(QLatin1Char('/'));
            for (int level = 0; level < levels.size(); ++level) {
                // "/a/b" makes the keys "/a" and "/a/b", top down as ensure() needs. A flat tag
                // "a" has the key "a", so it stays apart from "/a" although both show the same
                // name.
                key = hierarchical ? parentKey + QLatin1Char('/') + levels[level] : levels[level];
                ensure(key, levels[level], parentKey);
                parentKey = key;
            }
            TagNode &node = nodes[key];
            // Rows such as "/a/b" and "/a//b" share a key: the first gives the id, and the members
            // of both are merged.
            if (node.id < 0)
                node.id = tagId;
            for (const QString &token : row.second.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString member = token.trimmed();
                if (member.isEmpty())
                    continue;
                // Older libraries list bare photo ids.
                QString id = member;
                // "26" becomes "thumb000000000000001a", a photo. A token that starts with a digit
                // but is no number is skipped.
                if (member.at(0).isDigit()) {
                    bool ok = false;
                    const qint64 photoId = member.toLongLong(&ok);
                    if (!ok)
                        continue;
                    id = sourceId(false, photoId);
                }
                // Members that were trashed, offline or deleted are not in the index and drop out
                // here.
                const auto found = indexBySourceId.constFind(id);
                if (found != indexBySourceId.constEnd())
                    node.members.insert(*found);
            }
        }
        auto byName = [&](const QString &a, const QString &b) {
            const TagNode &na = nodes[a];
            const TagNode &nb = nodes[b];
            const int c = QString::compare(na.name, nb.name, Qt::CaseInsensitive);
            if (c != 0)
                return c < 0;
            // Names equal but for case, or equal in full, fall back to the key. Keys are unique,
            // so the order does not depend on the hash.
            return a < b;
        };
        // Depth-first; the depth is bounded by kMaxTagDepth.
        std::function<MLMediaGroup(const QString &)> convert = [&](const QString &key) {
            // This reference stays valid through the recursion because every child key already
            // exists, so nothing is inserted into nodes any more.
            TagNode &node = nodes[key];
            std::sort(node.children.begin(), node.children.end(), byName);
            QVector<MLMediaGroup> children;
            for (const QString &child : node.children)
                children.append(convert(child));
            QSet<int> members = node.members;
            // Children are converted first, so this carries up several levels: if only "/a/b/c" is
            // in the table, b takes the members of c, and a those of b. A parent with a row of its
            // own shows just its own list.
            if (node.id < 0) {
                // A parent missing from the table: what its children hold.
                for (const MLMediaGroup &child : children)
                    for (int index : child.mediaObjects)
                        members.insert(index);
            }
            // The colon keeps a made-up parent, named by its key as in "tag:/a", apart from real
            // tags such as "tag-5".
            const QString identifier = node.id >= 0 ? QStringLiteral("tag-%1").arg(node.id) : QStringLiteral("tag:%1").arg(key);
            MLMediaGroup g = group(node.name, identifier,
                                   children.isEmpty() ? MLPhotosAlbumTypeIdentifier : MLPhotosFolderTypeIdentifier);
            g.mediaObjects = QVector<int>(members.begin(), members.end());
            // A set has no order; ascending indexes restore the library's order.
            std::sort(g.mediaObjects.begin(), g.mediaObjects.end());
            g.childGroups = children;
            return g;
        };
        std::sort(topLevel.begin(), topLevel.end(), byName);
        for (const QString &key : topLevel)
            albums.childGroups.append(convert(key));
    }

    MLMediaGroup favorites = group(QStringLiteral("Favorites"), QStringLiteral("favorites"), MLPhotosFavoritesGroupTypeIdentifier);
    MLMediaGroup lastImport = group(QStringLiteral("Last Import"), QStringLiteral("last-import"), MLPhotosLastImportGroupTypeIdentifier);
    {
        // Only items kept by readMedia() count, so if the newest import is wholly in the trash,
        // the one before it is taken. An id of 0 or less is no import and leaves the group empty.
        qint64 latest = 0;
        for (const Item &item : items)
            latest = std::max(latest, item.importId);
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].flagged)
                favorites.mediaObjects.append(i);
            if (latest > 0 && items[i].importId == latest)
                lastImport.mediaObjects.append(i);
        }
    }

    // All five groups are present even when empty, in this fixed order.
    m_root.childGroups = {moments, years, albums, favorites, lastImport};
    return true;
}
