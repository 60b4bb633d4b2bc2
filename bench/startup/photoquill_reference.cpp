// The reference Photoquill is measured against: the same rows read with SQLite's own interface,
// the same groups made with the standard containers, the same property list built with libplist
// and written through a synced temporary file renamed over the output.
//
//   photoquill_reference DATABASE THUMBNAIL_FOLDER OUT.plist
//
// Only the parts of a Shotwell library the benchmark's generated one has are handled (no
// videos, tags whose parents exist); unnamed events are named as Photoquill names them.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <plist/plist.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

const char kSource[] = "org.lumora.photoquill.Photos";

struct Item
{
    // An eventId of -1 marks a photo without an event.
    long long id = 0, exposure = 0, eventId = -1, importId = 0;
    bool flagged = false;
    std::string filename, title, identifier, thumbnail;
};

struct Group
{
    std::string name, identifier, type, icon;
    // Members are positions in the items vector, not database ids, so they hold only once items is
    // sorted and as long as its order stays fixed.
    std::vector<int> members;
    std::vector<Group> children;
};

// Copies the column out, because SQLite's pointer is good only until the statement steps on or is
// finalized. The text is fetched before its byte count, the order SQLite asks for, and NULL
// becomes an empty string.
std::string text(sqlite3_stmt *statement, int column)
{
    const unsigned char *value = sqlite3_column_text(statement, column);
    return value ? std::string(reinterpret_cast<const char *>(value), size_t(sqlite3_column_bytes(statement, column)))
                 : std::string();
}

// The caller owns the returned node until it is put into an array or dict, which then takes it
// over, as this dict takes over each string node made here. An empty albumName leaves its key out.
plist_t itemNode(const Item &item, const std::string &albumName)
{
    // Keys in the order Photoquill writes them.
    plist_t dict = plist_new_dict();
    if (!albumName.empty())
        plist_dict_set_item(dict, "AlbumName", plist_new_string(albumName.c_str()));
    // An untitled photo is captioned with its file name: in "/p/a.jpg" the last slash is at 2, so
    // the text from 3 on, "a.jpg", is used. Without a slash, npos + 1 wraps to 0 and the whole
    // name is kept.
    const std::string caption = item.title.empty() ? item.filename.substr(item.filename.rfind('/') + 1) : item.title;
    plist_dict_set_item(dict, "Caption", plist_new_string(caption.c_str()));
    plist_dict_set_item(dict, "Identifier", plist_new_string(item.identifier.c_str()));
    plist_dict_set_item(dict, "ImagePath", plist_new_string(item.filename.c_str()));
    plist_dict_set_item(dict, "MediaSourceIdentifier", plist_new_string(kSource));
    plist_dict_set_item(dict, "MediaType", plist_new_string("Image"));
    if (!item.thumbnail.empty())
        plist_dict_set_item(dict, "ThumbPath", plist_new_string(item.thumbnail.c_str()));
    return dict;
}

// Builds the group's whole subtree by recursion. A photo gets a new node in each group that lists
// it, with that group's name as AlbumName, so one in an event, a year and the root is written
// three times or more. Folders appears only when there are children, KeyList even when it is
// empty.
plist_t groupNode(const Group &group, const std::vector<Item> &items)
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "AlbumId", plist_new_string(group.identifier.c_str()));
    plist_dict_set_item(dict, "AlbumName", plist_new_string(group.name.c_str()));
    if (!group.children.empty()) {
        plist_t folders = plist_new_array();
        for (const Group &child : group.children)
            plist_array_append_item(folders, groupNode(child, items));
        plist_dict_set_item(dict, "Folders", folders);
    }
    plist_t keyList = plist_new_array();
    for (int index : group.members)
        plist_array_append_item(keyList, itemNode(items[size_t(index)], group.name));
    plist_dict_set_item(dict, "KeyList", keyList);
    plist_dict_set_item(dict, "MediaSourceIdentifier", plist_new_string(kSource));
    plist_dict_set_item(dict, "TypeIdentifier", plist_new_string(group.type.c_str()));
    if (!group.icon.empty())
        plist_dict_set_item(dict, "iconName", plist_new_string(group.icon.c_str()));
    return dict;
}

Group makeGroup(const std::string &name, const std::string &identifier, const char *type, const char *icon)
{
    Group g;
    g.name = name;
    g.identifier = identifier;
    g.type = std::string("org.lumora.photoquill.") + type;
    g.icon = icon;
    return g;
}

std::string lowered(std::string s)
{
    // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
    // undefined.
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 1;
    const std::string thumbs = argv[2];

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 2;
    // One read transaction around the queries makes them see the same state of the database, even
    // if another program writes between them. It is rolled back below, as nothing was changed.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // Runs one statement and hands each row to the callback, which must copy what it needs before
    // the next step. A statement that can't be prepared, for instance because its table is
    // missing, yields no rows and false; the callers go on without them.
    auto query = [db](const char *sql, auto &&row) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        while (sqlite3_step(statement) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
        return true;
    };
    std::vector<Item> items;
    std::unordered_map<long long, std::string> events;
    std::vector<std::pair<long long, std::pair<std::string, std::string>>> tags;
    std::set<std::string> tables;
    query("SELECT name FROM sqlite_master WHERE type = 'table'", [&](sqlite3_stmt *s) { tables.insert(text(s, 0)); });
    query("SELECT id, filename, title, exposure_time, event_id, import_id, flags FROM PhotoTable", [&](sqlite3_stmt *s) {
        const long long flags = sqlite3_column_int64(s, 6);
        // Photos with either of these bits set are left out here, so they reach no group, and tag
        // lists that name them find no match later.
        if (flags & (0x04 | 0x08))
            return;
        Item item;
        item.id = sqlite3_column_int64(s, 0);
        item.filename = text(s, 1);
        item.title = text(s, 2);
        item.exposure = std::max<long long>(0, sqlite3_column_int64(s, 3));
        // SQLite reads NULL as the integer 0, so the column's type is checked first to keep "no
        // event" apart from an id.
        item.eventId = sqlite3_column_type(s, 4) == SQLITE_NULL ? -1 : sqlite3_column_int64(s, 4);
        item.importId = sqlite3_column_int64(s, 5);
        item.flagged = flags & 0x10;
        items.push_back(std::move(item));
    });
    query("SELECT id, filename, title, exposure_time, event_id, import_id, flags FROM VideoTable", [](sqlite3_stmt *) {});
    query("SELECT id, name FROM EventTable", [&](sqlite3_stmt *s) { events[sqlite3_column_int64(s, 0)] = text(s, 1); });
    query("SELECT id, name, photo_id_list FROM TagTable",
          [&](sqlite3_stmt *s) { tags.push_back({sqlite3_column_int64(s, 0), {text(s, 1), text(s, 2)}}); });
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    // Sorts by exposure time, then by id where times are equal. From here on the order must not
    // change: the groups store indices into it, and filling them in index order keeps their
    // members chronological.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.exposure != b.exposure ? a.exposure < b.exposure : a.id < b.id;
    });
    std::unordered_set<std::string> thumbnails;
    // The folder is listed once into a set, so each photo below costs a lookup in memory instead
    // of a file system call. A folder that can't be opened leaves the set empty and the photos
    // without ThumbPath.
    if (DIR *dir = opendir(thumbs.c_str())) {
        while (const dirent *entry = readdir(dir))
            if (entry->d_type == DT_REG)
                thumbnails.insert(entry->d_name);
        closedir(dir);
    }
    std::unordered_map<std::string, int> bySourceId;
    for (size_t i = 0; i < items.size(); ++i) {
        char id[64];
        // The id is written as 16 hexadecimal digits with leading zeros: id 26 gives
        // "thumb000000000000001a". The same string is the plist identifier, the thumbnail's base
        // name and the key by which tag lists refer to the photo.
        std::snprintf(id, sizeof id, "thumb%016llx", static_cast<unsigned long long>(items[i].id));
        items[i].identifier = id;
        // A .jpg wins over a .png of the same base name, since the first match ends the search.
        for (const char *extension : {".jpg", ".png"})
            if (thumbnails.count(items[i].identifier + extension)) {
                items[i].thumbnail = thumbs + "/" + items[i].identifier + extension;
                break;
            }
        bySourceId[items[i].identifier] = int(i);
    }

    Group root = makeGroup("Photos", "photos", "RootGroup", "media_photos");
    for (size_t i = 0; i < items.size(); ++i)
        root.members.push_back(int(i));

    Group moments = makeGroup("Moments", "moments", "AllMomentsGroup", "media_photos_moments");
    std::map<long long, std::vector<int>> byEvent;
    // Photos whose event id is not in EventTable, -1 among them, belong to no moment.
    for (size_t i = 0; i < items.size(); ++i)
        if (events.count(items[i].eventId))
            byEvent[items[i].eventId].push_back(int(i));
    // Events are ordered by their earliest photo, which is the front of each member list. If event
    // 7 has members 4 and 9 and event 3 has member 6, the pairs (4, 7) and (6, 3) put event 7
    // first.
    std::vector<std::pair<int, long long>> order;
    for (const auto &[eventId, members] : byEvent)
        order.push_back({members.front(), eventId});
    std::sort(order.begin(), order.end());
    for (const auto &[first, eventId] : order) {
        std::string name = events[eventId];
        // The date comes from the event's first photo, in local time and the default locale's long
        // format.
        if (name.empty())
            name = QLocale()
                       .toString(QDateTime::fromSecsSinceEpoch(items[size_t(first)].exposure).date(), QLocale::LongFormat)
                       .toStdString();
        Group event = makeGroup(name, "event-" + std::to_string(eventId), "MomentGroup", "media_photos_moments");
        event.members = byEvent[eventId];
        moments.children.push_back(std::move(event));
    }

    Group years = makeGroup("Years", "years", "AllYearsGroup", "media_photos_years");
    std::map<int, std::vector<int>> byYear;
    for (size_t i = 0; i < items.size(); ++i) {
        const time_t when = time_t(items[i].exposure);
        // The year is taken in the local time zone, so a photo near New Year can fall in a
        // different year than in UTC. tm_year counts from 1900: 124 stands for 2024.
        tm local;
        localtime_r(&when, &local);
        byYear[local.tm_year + 1900].push_back(int(i));
    }
    for (const auto &[year, members] : byYear) {
        Group g = makeGroup(std::to_string(year), "year-" + std::to_string(year), "YearGroup", "media_photos_years");
        g.members = members;
        years.children.push_back(std::move(g));
    }

    // Tags "/a" and "/a/b": members parsed from the id lists, children sorted by name.
    Group albums = makeGroup("Albums", "albums", "AlbumsGroup", "");
    std::map<std::string, Group> byPath;
    std::map<std::string, std::vector<std::string>> childrenOf;
    for (const auto &[tagId, row] : tags) {
        const std::string &path = row.first;
        const size_t slash = path.rfind('/');
        Group g = makeGroup(path.substr(slash + 1), "tag-" + std::to_string(tagId), "Album", "media_photos_album");
        // The set drops ids listed twice and puts the members in item order, whatever their order
        // in the tag's list.
        std::set<int> members;
        size_t start = 0;
        // Cuts the list at its commas. A comma at the end adds no empty entry, because start then
        // equals the size and the loop stops.
        while (start < row.second.size()) {
            size_t end = row.second.find(',', start);
            if (end == std::string::npos)
                end = row.second.size();
            const auto found = bySourceId.find(row.second.substr(start, end - start));
            if (found != bySourceId.end())
                members.insert(found->second);
            start = end + 1;
        }
        g.members.assign(members.begin(), members.end());
        byPath[path] = std::move(g);
        // Files the tag under its parent's path: "/a/b" has its last slash at 2 and goes under
        // "/a", while "/a" has it at 0 and goes under the empty string, the key of the top level.
        childrenOf[slash == 0 ? std::string() : path.substr(0, slash)].push_back(path);
    }
    // Compares names without regard to ASCII case. Names that differ only in case fall back to the
    // full path, so the order does not depend on the rows' order.
    auto byName = [&byPath](const std::string &a, const std::string &b) {
        const std::string la = lowered(byPath[a].name), lb = lowered(byPath[b].name);
        return la != lb ? la < lb : a < b;
    };
    // Returns a copy of the tag's group with its subtree filled in. A tag that has children
    // becomes a folder but keeps its own members, so it is written with both Folders and KeyList.
    std::function<Group(const std::string &)> tree = [&](const std::string &path) {
        Group g = byPath[path];
        std::vector<std::string> children = childrenOf[path];
        std::sort(children.begin(), children.end(), byName);
        for (const std::string &child : children)
            g.children.push_back(tree(child));
        if (!g.children.empty()) {
            g.type = "org.lumora.photoquill.Folder";
            g.icon = "media_photos_folder";
        }
        return g;
    };
    std::vector<std::string> top = childrenOf[std::string()];
    std::sort(top.begin(), top.end(), byName);
    for (const std::string &path : top)
        albums.children.push_back(tree(path));

    Group favorites = makeGroup("Favorites", "favorites", "FavoritesGroup", "media_photos_favorites");
    Group lastImport = makeGroup("Last Import", "last-import", "LastImportGroup", "media_photos_lastImport");
    // Stays 0 when no photo has a positive import id, and Last Import is then empty instead of
    // holding all photos with id 0. With import ids 0, 5 and 5 it becomes 5 and takes the last
    // two.
    long long latest = 0;
    for (const Item &item : items)
        latest = std::max(latest, item.importId);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].flagged)
            favorites.members.push_back(int(i));
        if (latest > 0 && items[i].importId == latest)
            lastImport.members.push_back(int(i));
    }
    // The groups are copied into the root, so they must be complete by now; this is also the order
    // in which Folders lists them.
    root.children = {moments, years, albums, favorites, lastImport};

    plist_t plist = groupNode(root, items);
    char *xml = nullptr;
    uint32_t length = 0;
    // The XML is a buffer of its own, so the tree can be freed before writing. It stays null if
    // the conversion fails.
    plist_to_xml(plist, &xml, &length);
    plist_free(plist);
    if (!xml)
        return 3;
    const std::string out = argv[3];
    // The temporary file lies in the output's own folder, because rename can't move a file to
    // another file system.
    const std::string temporary = out + ".reference";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    // A write may take fewer bytes than asked, so the loop goes on from where it ended. On failure
    // done is left alone, since -1 cast to unsigned would become a huge count.
    for (uint32_t done = 0; ok && done < length;) {
        const ssize_t n = ::write(fd, xml + done, length - done);
        ok = n > 0;
        done += ok ? uint32_t(n) : 0;
    }
    // The data is synced before the rename, so after a crash the output's name does not point to
    // contents that never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    plist_to_xml_free(xml);
    return ok && ::rename(temporary.c_str(), out.c_str()) == 0 ? 0 : 4;
}
