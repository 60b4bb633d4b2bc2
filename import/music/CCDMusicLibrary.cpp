/*
 * Turns a music library in XML property-list form into ordered playlists with their tracks, in two
 * stages. readMusicLibrary() streams the XML through LibraryReader into tracks keyed by id and
 * playlists that hold only the ids of their items. buildMusicLibraryModel() then orders the
 * playlists, looks the ids up among the tracks, converts each track it takes once, splits the rows
 * into audio and video and makes a tree for both. The stages depend on one stored form: integers
 * are qint64 and a playlist's items are a QList<qint64>. Both ask the cancel test along the way.
 */
#include "import/music/CCDMusicLibrary.h"

#include "import/music/CCDTrackValues.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMaxDepth = 64;

// The names of a library's keys ("Track ID", "Name", …) repeat in every entry: each is made
// once and the entries share it. A file with more names than kMaxNames gets the rest unshared.
class KeyNames
{
public:
    // Open addressing: the search starts at the hash masked to the table size and steps on until
    // it meets the text or an unused slot. Names are never removed, so an unused slot proves the
    // text is new.
    QString name(QStringView text)
    {
        // Keeps the table at most half full, so the search below is sure to end. It starts with 64
        // slots, and once 32 names are in, the next call doubles it to 128. With 4096 names in
        // 8192 slots growth stops, and each later call returns here with a string of its own, even
        // for a known name.
        if (m_used * 2 >= qsizetype(m_slots.size())) {
            if (m_used >= kMaxNames)
                return text.toString();
            grow();
        }
        const size_t hash = qHash(text);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (!slot.used) {
                slot = Slot{hash, text.toString(), true};
                ++m_used;
                return slot.name;
            }
            if (slot.hash == hash && slot.name == text)
                return slot.name;
        }
    }

private:
    static constexpr qsizetype kMaxNames = 4096;
    struct Slot
    {
        size_t hash = 0;
        QString name;
        bool used = false;
    };
    // Places the used slots anew by their stored hashes. The size stays a power of two, which the
    // masking needs, and no texts are compared because the names are already distinct.
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (Slot &slot : old)
            if (slot.used) {
                size_t i = slot.hash & mask;
                while (m_slots[i].used)
                    i = (i + 1) & mask;
                m_slots[i] = std::move(slot);
            }
    }
    std::vector<Slot> m_slots;
    qsizetype m_used = 0;
};

// The date form libraries write ("2012-03-04T05:06:07Z") read directly; any other form through
// the ISO 8601 reader. Either way the same value.
QDateTime readDate(QStringView text)
{
    text = text.trimmed();
    if (text.size() == 20 && text[4] == u'-' && text[7] == u'-' && text[10] == u'T' && text[13] == u':'
        && text[16] == u':' && text[19] == u'Z') {
        bool digits = true;
        // Reads a fixed run of digits: "03" gives 0, then 0 * 10 + 3 = 3. Another character
        // doesn't stop it but clears `digits`, which is tested before the result is used.
        auto number = [&](qsizetype at, qsizetype length) {
            int value = 0;
            for (qsizetype i = at; i < at + length; ++i) {
                const char16_t c = text[i].unicode();
                digits = digits && c >= u'0' && c <= u'9';
                value = value * 10 + (c - u'0');
            }
            return value;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        if (digits && date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC);
    }
    return QDateTime::fromString(text.toString(), Qt::ISODate);
}

// Property-list values read element by element. The texts of elements go through one reused
// buffer, so reading a number, a date or a key allocates nothing.
class LibraryReader
{
public:
    explicit LibraryReader(QIODevice *device) : m_xml(device) {}

    QXmlStreamReader &xml() { return m_xml; }

    // The text of the current element, as QXmlStreamReader::readElementText reads it (an
    // element inside it is an error), into the buffer.
    QStringView readText()
    {
        // Keeps the buffer's memory for the next text. The view returned points into this buffer,
        // so a caller must use or copy it before the next readText().
        m_text.truncate(0);
        for (;;) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                m_text.append(m_xml.text());
                break;
            case QXmlStreamReader::EndElement:
                return m_text;
            case QXmlStreamReader::ProcessingInstruction:
            case QXmlStreamReader::Comment:
                break;
            default:
                // A start element, the end of the input or broken XML leads here. After an error
                // the reader gives no more elements, so the loops of the callers end too.
                if (!m_xml.hasError())
                    m_xml.raiseError(QStringLiteral("Expected character data."));
                return m_text;
            }
        }
    }
    QString readString()
    {
        // An empty element gives a null string, but the variant made of it is valid, so readDict()
        // keeps its key.
        const QStringView text = readText();
        return text.isEmpty() ? QString() : text.toString();
    }
    QString readKey() { return m_keys.name(readText()); }
    // A text of a field whose values repeat from track to track (the kind, the genre, the
    // album, the artist): shared like the key names.
    QString readSharedString()
    {
        // The values have a table apart from the key names, so thousands of artists can't use up
        // the places of the keys.
        const QStringView text = readText();
        return text.isEmpty() ? QString() : m_values.name(text);
    }

    // One value at the current start element (the element is consumed). An element that is no
    // value, or a value that does not read, gives an invalid variant.
    QVariant readValue(int depth)
    {
        const QStringView name = m_xml.name();
        // Bounds the recursion: an element at depth 65 is skipped whole, and its container leaves
        // it out as invalid.
        if (depth > kMaxDepth) {
            m_xml.skipCurrentElement();
            return QVariant();
        }
        if (name == QLatin1String("dict"))
            return readDict(depth);
        if (name == QLatin1String("array")) {
            QVariantList list;
            while (m_xml.readNextStartElement()) {
                QVariant value = readValue(depth + 1);
                if (value.isValid())
                    list << std::move(value);
            }
            return list;
        }
        if (name == QLatin1String("string"))
            return readString();
        if (name == QLatin1String("integer")) {
            bool ok = false;
            // Stored as qint64, the type that isInteger() and readTrackIds() test for. A text such
            // as "12a", or a number beyond 64 bits, gives no value.
            const qint64 value = readText().trimmed().toLongLong(&ok);
            return ok ? QVariant(value) : QVariant();
        }
        if (name == QLatin1String("real")) {
            bool ok = false;
            const double value = readText().trimmed().toDouble(&ok);
            return ok ? QVariant(value) : QVariant();
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool value = name == QLatin1String("true");
            // The element's name is the value, but the reader must still pass its end tag, or the
            // caller's loop would take that tag for its own end.
            m_xml.skipCurrentElement();
            return value;
        }
        if (name == QLatin1String("date")) {
            const QDateTime date = readDate(readText());
            return date.isValid() ? QVariant(date) : QVariant();
        }
        if (name == QLatin1String("data"))
            return QByteArray::fromBase64(readText().toLatin1());
        m_xml.skipCurrentElement();
        return QVariant();
    }

    // The dictionary at the current start element: a key, then its value; a value without a
    // key, or one that does not read, is left out with its key. A playlist's "Playlist Items"
    // become the ids of its items (readTrackIds).
    QVariantMap readDict(int depth, bool playlist = false)
    {
        // A key given twice keeps the last of its values that reads.
        std::map<QString, QVariant> map;
        QString key;
        bool haveKey = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("key")) {
                key = readKey();
                haveKey = true;
                continue;
            }
            QVariant value;
            // At the depth limit the element goes to readValue(), which skips it, so the special
            // readers below can't get past the limit. Without a key they are passed over as well,
            // since `key` then holds nothing that belongs to this value.
            if (!haveKey || depth >= kMaxDepth)
                value = readValue(depth + 1);
            else if (m_xml.name() == QLatin1String("string") && hasRepeatingValues(key))
                value = readSharedString();
            else if (playlist && m_xml.name() == QLatin1String("array") && key == QLatin1String("Playlist Items"))
                value = QVariant::fromValue(readTrackIds(depth + 1));
            else
                value = readValue(depth + 1);
            if (haveKey && value.isValid())
                map.insert_or_assign(std::move(key), std::move(value));
            haveKey = false;
        }
        return QVariantMap(std::move(map));
    }

    // The items of a playlist at the current <array> (read at `depth`): of each dictionary in
    // it, the integer under its last readable "Track ID"; an item without one, and anything
    // that is no dictionary, is left out. No dictionary is made per item.
    QList<qint64> readTrackIds(int depth)
    {
        QList<qint64> ids;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("dict") || depth + 1 > kMaxDepth) {
                readValue(depth + 1);
                continue;
            }
            std::optional<qint64> id;
            bool haveKey = false;
            bool isTrackId = false;
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == QLatin1String("key")) {
                    isTrackId = readText() == QLatin1String("Track ID");
                    haveKey = true;
                    continue;
                }
                // The array is at `depth`, the item's dictionary one below it and the values one
                // further.
                const QVariant value = readValue(depth + 2);
                // A "Track ID" that reads but is no integer clears an id found earlier in the
                // item: 12 followed by a string leaves the item out.
                if (haveKey && isTrackId && value.isValid())
                    id = value.typeId() == QMetaType::LongLong ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
                haveKey = false;
            }
            if (id)
                ids << *id;
        }
        return ids;
    }

private:
    // Decides which strings readDict() shares through m_values; a field not listed, such as
    // "Name", gets a string of its own.
    static bool hasRepeatingValues(const QString &key)
    {
        static const char *const keys[] = {"Kind", "Genre", "Album", "Artist", "Album Artist", "Composer", "Track Type"};
        return std::any_of(std::begin(keys), std::end(keys), [&](const char *k) { return key == QLatin1String(k); });
    }

    QXmlStreamReader m_xml;
    KeyNames m_keys;
    KeyNames m_values;
    QString m_text;
};

// Tests the stored type, not whether the value could be converted: a year given as the string
// "2012" is no integer here.
bool isInteger(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong;
}

} // namespace

// The chosen path counts only while it is a file. Of the two usual places the later modified one
// wins, and the first wins when the times are equal or unknown. When the first is missing the
// second is returned without a test, so the result may name no file.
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
    if (b.exists() && a.lastModified().isValid() && b.lastModified().isValid() && a.lastModified() < b.lastModified())
        return second;
    return first;
}

bool isOldLibraryVersion(const QString &version)
{
    qsizetype digits = 0;
    // Nine digits at most, so toInt() can't overflow. "4.9" gives 4 and is old, "10.6" gives 10
    // and is not, and a text without leading digits gives 0 and counts as old.
    while (digits < version.size() && version.at(digits).isDigit() && digits < 9)
        ++digits;
    return version.left(digits).toInt() <= 4;
}

// Keeps the tracks, the playlists and the version from the top-level dictionary and skips the
// other keys. A cancelled read gives nothing, just like an unreadable document, so a caller that
// must tell them apart has to ask its own cancel test.
std::optional<CCDMusicLibrary> readMusicLibrary(QIODevice *device, const std::function<bool()> &cancelled)
{
    LibraryReader reader(device);
    QXmlStreamReader &xml = reader.xml();
    // <plist> then its dictionary.
    if (!xml.readNextStartElement())
        return std::nullopt;
    if (xml.name() == QLatin1String("plist") && !xml.readNextStartElement())
        return std::nullopt;
    if (xml.name() != QLatin1String("dict"))
        return std::nullopt;
    CCDMusicLibrary library;
    QString key;
    int read = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("key")) {
            key = reader.readKey();
            continue;
        }
        if (key == QLatin1String("Tracks") && xml.name() == QLatin1String("dict")) {
            QString id;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("key")) {
                    // Not read through readKey(): the ids differ from track to track and would
                    // fill the table of shared names.
                    id = reader.readString();
                    continue;
                }
                if (xml.name() == QLatin1String("dict")) {
                    QVariantMap track = reader.readDict(1);
                    if (!id.isEmpty())
                        library.tracks.insert(id, std::move(track));
                } else {
                    reader.readValue(1);
                }
                // Forgotten after each value, so one without a key isn't filed under the id of the
                // track before it.
                id.clear();
                // Asks the cancel test at every 256th entry only, as entries are short and many;
                // playlists below ask it each time.
                if ((++read & 255) == 0 && cancelled && cancelled())
                    return std::nullopt;
            }
        } else if (key == QLatin1String("Playlists") && xml.name() == QLatin1String("array")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("dict"))
                    library.playlists << reader.readDict(1, true);
                else
                    reader.readValue(1);
                if (cancelled && cancelled())
                    return std::nullopt;
            }
        } else if (key == QLatin1String("Application Version") && xml.name() == QLatin1String("string")) {
            library.applicationVersion = reader.readString();
        } else {
            xml.skipCurrentElement();
        }
        key.clear();
    }
    // A document that breaks off keeps what came before the error, with the unfinished track or
    // playlist as far as it was read. Only an error with no track and no playlist is a failure.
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
    // Swaps a special playlist into its fixed place; having the key is enough, whatever its value.
    // In a list of two, "Party Shuffle" with place 3 goes to min(3, 1) = 1.
    for (qsizetype i = 0; i < count; ++i)
        for (int place = 0; place < 4; ++place)
            if (playlists.at(i).contains(QString::fromLatin1(specials[place]))) {
                // A place beyond a short list is its last place.
                playlists.swapItemsAt(i, std::min<qsizetype>(place, count - 1));
                break;
            }
    // The first test that fits decides, so a special playlist that also has "Smart Criteria" is
    // sorted among the smart ones. Those in `kept` hold the order the swaps gave them.
    QList<QVariantMap> kept, folders, smart, plain;
    for (const QVariantMap &playlist : std::as_const(playlists)) {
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
    // Case counts, so "Zebra" comes before "apple", and a playlist without a name sorts first. The
    // stable sorts keep the order of equal names.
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
    // parentOf holds the position of the parent, or -1; inTree marks the roots, the playlists
    // without a parent key. A playlist that names a parent not in the list is neither and gets no
    // node.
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
        // A position in the list passed in, so the tree holds only for that list in the same
        // order.
        n.index = i;
        if (depth < kMaxDepth)
            for (int j = 0; j < playlists.size(); ++j)
                if (parentOf[j] == i)
                    n.children << node(j, depth + 1);
        return n;
    };
    // Two playlists that name each other are left out: neither is a root, and no root leads to
    // them.
    QList<CCDPlaylistNode> roots;
    for (int i = 0; i < playlists.size(); ++i)
        if (inTree[i])
            roots << node(i, 0);
    return roots;
}

namespace {

// The model of a library whose tracks are either kept (`Tracks` const) or given up one by one
// as they are taken: a track read through several playlists is converted once, and its last
// (often only) use takes the converted record instead of a copy.
template <typename Tracks>
CCDMusicLibraryModel buildModel(Tracks &tracks, const QList<QVariantMap> &libraryPlaylists,
                                const std::function<bool()> &cancelled)
{
    using Record = std::conditional_t<std::is_const_v<Tracks>, const QVariantMap, QVariantMap>;
    // Const tracks are copied from and others are moved from, so one body serves both overloads of
    // buildMusicLibraryModel().
    constexpr bool consume = !std::is_const_v<Tracks>;
    const QString yearKey = QStringLiteral("Year");
    const QString timeKey = QStringLiteral("Total Time");
    const QString trackTypeKey = QStringLiteral("Track Type");
    const QString hasVideoKey = QStringLiteral("Has Video");

    // A track as the lists take it: where it goes, its converted record once made (every row
    // of the track shares it), and how many rows still want it.
    enum Kind { Skipped, Audio, Video, Both };
    struct Use
    {
        Record *source = nullptr;
        Kind kind = Audio;
        int uses = 0;
        bool converted = false;
        QVariantMap record;
    };
    constexpr int kMissing = -1; // an id the library lacks: an empty record
    std::vector<Use> uses;
    // Keyed by the address of a track's record, so nothing may be added to or removed from
    // `tracks` during the build.
    std::unordered_map<const QVariantMap *, int> useOf;
    useOf.reserve(size_t(tracks.size()));

    QList<QVariantMap> playlists = libraryPlaylists;
    orderPlaylists(playlists);
    // The rows of each playlist, as uses (or kMissing); items without an integer id are left out.
    std::vector<std::vector<int>> rows(size_t(playlists.size()));
    // This pass only finds the tracks and counts their rows. The counts must be complete before
    // the next pass, which gives a record away at its last use.
    for (qsizetype p = 0; p < playlists.size(); ++p) {
        const QList<qint64> items = playlistTrackIds(playlists.at(p));
        rows[size_t(p)].reserve(size_t(items.size()));
        for (const qint64 value : items) {
            // The id in decimal, as the tracks are keyed, without making a string.
            char16_t digits[24];
            qsizetype at = 24;
            // The unsigned subtraction also holds for the smallest qint64, whose negative doesn't
            // fit the type. Digits go in from the end: -12 writes 2, 1 and the sign, leaving `at`
            // at 21. The do loop gives 0 its one digit.
            quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
            do {
                digits[--at] = char16_t(u'0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude);
            if (value < 0)
                digits[--at] = u'-';
            // Points into `digits` without a copy, so the key is good only within this round of
            // the loop.
            const QString key = QString::fromRawData(reinterpret_cast<const QChar *>(digits + at), 24 - at);
            const auto found = tracks.find(key);
            if (found == tracks.end()) {
                rows[size_t(p)].push_back(kMissing);
                continue;
            }
            Record *track = &found.value();
            // A new track is given the index its Use is about to take, so the push_back below must
            // come before the next lookup.
            auto [place, isNew] = useOf.try_emplace(track, int(uses.size()));
            if (isNew) {
                Use use;
                use.source = track;
                const auto type = track->constFind(trackTypeKey);
                // A track without a type counts as a file. "Has Video" alone makes it a video, and
                // "Music Video" beside it puts it in both lists; for these two the key's presence
                // decides, not its value.
                if (type != track->cend() && type->toString().compare(QLatin1String("File"), Qt::CaseInsensitive) != 0)
                    use.kind = Skipped;
                else if (track->contains(hasVideoKey))
                    use.kind = track->contains(QStringLiteral("Music Video")) ? Both : Video;
                uses.push_back(std::move(use));
            }
            ++uses[size_t(place->second)].uses;
            rows[size_t(p)].push_back(place->second);
        }
    }

    CCDMusicLibraryModel model;
    bool stop = false;
    for (qsizetype p = 0; p < playlists.size() && !stop; ++p) {
        const QVariantMap &playlist = playlists.at(p);
        QList<QVariantMap> audio, video;
        for (const int row : rows[size_t(p)]) {
            // An id the library lacks keeps these defaults, so it takes a row in the audio list
            // with an empty record.
            QVariantMap track;
            Kind kind = Audio;
            if (row != kMissing) {
                Use &use = uses[size_t(row)];
                kind = use.kind;
                if (kind == Skipped)
                    continue;
                // Once per track: when records are moved, a second conversion would start from the
                // emptied source.
                if (!use.converted) {
                    use.converted = true;
                    if constexpr (consume)
                        use.record = std::move(*use.source);
                    else
                        use.record = *use.source;
                    // Each value found once and changed in place.
                    QVariantMap &record = use.record;
                    if (const auto year = record.find(yearKey); year != record.end()) {
                        if (isInteger(*year))
                            *year = QString::number(year->toLongLong());
                        else
                            record.erase(year);
                    }
                    if (const auto time = record.find(timeKey); time != record.end()) {
                        if (isInteger(*time)) {
                            // The clamp keeps the cast to qint32 in range: -5 becomes 0 and
                            // 3000000000 becomes 2147483647. The number stored under "Total Time
                            // Seconds" is this same value, not divided.
                            const qint64 ms = std::clamp<qint64>(time->toLongLong(), 0, 0x7fffffff);
                            *time = getSecondsStringMicroseconds(qint32(ms));
                            record.insert(QStringLiteral("Total Time Seconds"), ms);
                        } else {
                            record.erase(time);
                        }
                    }
                }
                // The last row takes the record itself, earlier ones a copy.
                if (--use.uses == 0)
                    track = std::move(use.record);
                else
                    track = use.record;
            }
            if (kind != Video)
                audio << track;
            if (kind == Video || kind == Both)
                video << track;
            if (cancelled && cancelled()) {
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
        // Serves playlists with no rows or only skipped ones, which don't reach the test in the
        // loop. After a stop inside the loop, the playlist under way has been kept with the rows
        // it got.
        if (!stop && cancelled && cancelled())
            break;
    }
    model.imported = !playlists.isEmpty();
    // Node indexes are positions in these two lists, so the trees are made once the lists are
    // complete.
    model.audioTree = playlistsTree(model.audioPlayList);
    model.videoTree = playlistsTree(model.videoPlayList);
    return model;
}

} // namespace

// Accepts only the form readDict() stores for a playlist; missing items, or items of another type,
// give an empty list.
QList<qint64> playlistTrackIds(const QVariantMap &playlist)
{
    const auto items = playlist.constFind(QStringLiteral("Playlist Items"));
    if (items == playlist.cend() || items->metaType() != QMetaType::fromType<QList<qint64>>())
        return {};
    return items->value<QList<qint64>>();
}

// `row` is taken by value, so the caller's record stays as it was. A playlist without a name gives
// an empty text.
QVariantMap playlistRecord(QVariantMap row, const QVariantMap &playlist)
{
    row.insert(QStringLiteral("PlayList Name"), playlist.value(QStringLiteral("Name")).toString());
    return row;
}

CCDMusicLibraryModel buildMusicLibraryModel(const CCDMusicLibrary &library, const std::function<bool()> &cancelled)
{
    return buildModel(library.tracks, library.playlists, cancelled);
}

CCDMusicLibraryModel buildMusicLibraryModel(CCDMusicLibrary &&library, const std::function<bool()> &cancelled)
{
    // A local that isn't const selects the consuming form. The tracks are spent even when the
    // build is cancelled, so the caller can't build from `library` again.
    CCDMusicLibrary taken = std::move(library);
    return buildModel(taken.tracks, taken.playlists, cancelled);
}
