/*
 * Turns Brasero and iDVD project files into import records and picture entries. readBrasero loads
 * the XML and has braseroRecords make one record per track. readiDVD finds the project data and
 * the files of the package, and readiDVDData gathers menu texts, button texts and file references
 * from the property list. The functions share no state: each result carries its own error text,
 * and bad input is answered with limits on file size, entries and depth. A Budget bounds the walks
 * through the property list and carries the flag by which a caller stops them.
 */
#include "import/projects/CCDDiscProjects.h"

#include "import/music/CCDTrackValues.h"
#include "import/video/CCDVideoFolderItem.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace CCDDiscProjects {

namespace {

// Applied to the tracks of a Brasero project and, through count, to the menus and buttons an iDVD
// project claims to have.
constexpr int kMaxTracks = 10000;
// Limits the files taken from a package folder; paths found inside the project data are not
// counted here.
constexpr int kMaxCandidates = 100000;

// Trims first and decodes afterwards, so blanks written as %20 at the ends survive. "Caf%C3%A9"
// becomes "Café".
QString unescaped(const QString &text)
{
    return QUrl::fromPercentEncoding(text.trimmed().toUtf8());
}

QString fileNameOfUri(const QString &uri)
{
    const QUrl url(uri);
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    // completeBaseName drops just the last suffix: "/m/a.b.mp3" gives "a.b".
    return QFileInfo(path).completeBaseName();
}

// A dictionary's value at a key path ("Menu folder", "Base info", ...).
QVariant at(const QVariant &value, const QStringList &keys)
{
    QVariant current = value;
    for (const QString &key : keys) {
        // A missing key or a value that is no dictionary ends in an invalid QVariant. text turns
        // that into an empty string and count into 0, so callers can follow long key paths without
        // checks of their own.
        if (current.typeId() != QMetaType::QVariantMap)
            return {};
        current = current.toMap().value(key);
    }
    return current;
}

// Only real strings pass. A number or a list gives an empty string instead of Qt's conversion, so
// damaged data adds no odd lines.
QString text(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

int count(const QVariant &value)
{
    const QVariant number = at(value, {QStringLiteral("Count")});
    const qint64 n = number.canConvert<qint64>() ? number.toLongLong() : 0;
    // The number comes from the file, so it is forced into 0 to kMaxTracks before it drives a
    // loop: -3 becomes 0 and 50000 becomes 10000.
    return int(std::clamp<qint64>(n, 0, kMaxTracks));
}

// Counts one step of a read; false once the budget is spent or the read is stopped.
class Steps
{
public:
    explicit Steps(Budget budget) : m_budget(budget) {}
    bool take()
    {
        // A negative budget means no limit. With a budget of 3, three calls return true and the
        // fourth false. The stop flag is read at every 1024th step, so a shorter walk does not
        // notice it.
        if (m_ended || (m_budget.steps >= 0 && m_taken >= m_budget.steps))
            return false;
        ++m_taken;
        // The flag is looked at now and then: it is set once, when the dialog gives up, and the
        // read stays ended from then on (a loop that goes on after its inner loop ended must
        // not start walking again).
        m_ended = m_budget.stop && (m_taken & 1023) == 0 && m_budget.stop->load(std::memory_order_relaxed);
        return !m_ended;
    }

private:
    Budget m_budget;
    qint64 m_taken = 0;
    bool m_ended = false;
};

// Collects the string values of a nested property list depth first; dictionary keys are not
// collected. False means the steps ran out and ends the whole walk, while out keeps what was found
// until then.
bool collectStrings(const QVariant &value, QStringList &out, Steps &steps, int depth = 0)
{
    // Deeper levels are skipped so that nested data cannot exhaust the stack. The result is true,
    // so the walk goes on with the siblings.
    if (depth > 256)
        return true;
    if (!steps.take())
        return false;
    switch (value.typeId()) {
    case QMetaType::QString: out << value.toString(); break;
    case QMetaType::QVariantMap:
        for (const QVariant &child : value.toMap())
            if (!collectStrings(child, out, steps, depth + 1))
                return false;
        break;
    case QMetaType::QVariantList:
        for (const QVariant &child : value.toList())
            if (!collectStrings(child, out, steps, depth + 1))
                return false;
        break;
    default: break;
    }
    return true;
}

// A failure shows in the error text, not in the bytes: an empty file also returns no bytes but
// leaves the error empty. Callers therefore test the error.
QByteArray readLimited(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    if (file.size() > kMaxProjectBytes) {
        *error = QStringLiteral("the project is too large");
        return {};
    }
    // The limit is given again here, so a file that grows after the size check still cannot bring
    // in more.
    return file.read(kMaxProjectBytes);
}

} // namespace

// Reads the whole project before it builds a record, since each record repeats the label and the
// total time. On failure the list is empty and the reason goes to error, which may be null; on
// success error is left as it was.
QVariantList braseroRecords(const QByteArray &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    QString label;
    struct Track
    {
        QString name, artist, composer;
        qint64 start = 0, end = 0;
    };
    QList<Track> tracks;
    bool root = false;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QVariantList();
    };
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (!root) {
            // The first element decides: other XML is turned away before anything is collected
            // from it.
            if (name != QLatin1String("braseroproject"))
                return fail(QStringLiteral("not a Brasero project"));
            root = true;
        } else if (name == QLatin1String("label") && reader.namespaceUri().isEmpty()) {
            // The condition takes a label without a namespace only. If there are several, the last
            // one stays and becomes the playlist name of all records.
            label = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (name == QLatin1String("audio") || name == QLatin1String("video")) {
            if (tracks.size() >= kMaxTracks)
                return fail(QStringLiteral("too many tracks"));
            Track track;
            QString uri;
            // Visits the direct children of the track and stops at its end tag. Each
            // readElementText below consumes its field up to the closing tag, nested elements
            // included, which keeps the loop on this level.
            while (reader.readNextStartElement()) {
                const QString field = reader.name().toString();
                const QString value = reader.readElementText(QXmlStreamReader::SkipChildElements);
                if (field == QLatin1String("uri"))
                    uri = unescaped(value);
                else if (field == QLatin1String("title"))
                    track.name = unescaped(value);
                else if (field == QLatin1String("artist"))
                    track.artist = unescaped(value);
                else if (field == QLatin1String("composer"))
                    track.composer = unescaped(value);
                else if (field == QLatin1String("start"))
                    track.start = value.trimmed().toLongLong();
                else if (field == QLatin1String("end"))
                    track.end = value.trimmed().toLongLong();
            }
            // A track without a title is named after its file.
            if (track.name.isEmpty())
                track.name = fileNameOfUri(uri);
            tracks << track;
        }
    }
    // A parse error ends the loop above like a normal end, so it has to be asked for here. Tracks
    // read before the error are discarded.
    if (reader.hasError())
        return fail(reader.errorString());
    if (!root)
        return fail(QStringLiteral("not a Brasero project"));
    // Times are nanoseconds.
    auto seconds = [](const Track &track) {
        // Cut to whole seconds: start 0 and end 183500000000 give 183. A missing, reversed or
        // negative range counts as 0, and the checks also keep the subtraction from overflowing.
        return track.end > track.start && track.start >= 0 ? (track.end - track.start) / 1000000000 : 0;
    };
    // Adds the already cut values, so the total agrees with the times shown for the single tracks.
    qint64 total = 0;
    for (const Track &track : std::as_const(tracks))
        total += seconds(track);
    QVariantList records;
    for (const Track &track : std::as_const(tracks)) {
        // These three keys are in every record, even with a length of 0. The ones below are added
        // only when they have a value, so a missing key means unknown.
        QVariantMap record{{QStringLiteral("PlayList Name"), label},
                           {QStringLiteral("Name"), track.name},
                           {QStringLiteral("Total Time"), getSecondsString(seconds(track))}};
        if (seconds(track) > 0)
            record.insert(QStringLiteral("Total Time Seconds"), seconds(track));
        if (!track.artist.isEmpty())
            record.insert(QStringLiteral("Artist"), track.artist);
        if (!track.composer.isEmpty())
            record.insert(QStringLiteral("Composer"), track.composer);
        if (total != 0)
            record.insert(QStringLiteral("Total Duration"), getSecondsString(total));
        records << record;
    }
    return records;
}

QStringList iDVD4TextData(const QVariantMap &projectData, Budget budget)
{
    // One counter serves both loops below; when the inner one uses it up, the outer one ends as
    // well and the texts found so far are returned.
    Steps steps(budget);
    QStringList texts;
    const QString disk = text(projectData.value(QStringLiteral("Disk name")));
    if (!disk.isEmpty())
        texts << disk;
    const QVariant menus = at(projectData, {QStringLiteral("Menu folder"), QStringLiteral("Base info"), QStringLiteral("Children")});
    // Children are stored under the keys "1" up to "Count", not as a list. A missing number costs
    // a step and gives an empty text, which is skipped.
    for (int i = 1; i <= count(menus) && steps.take(); ++i) {
        const QVariant menu = at(menus, {QString::number(i)});
        const QString title = text(at(menu, {QStringLiteral("Base info"), QStringLiteral("Inspection property list"),
                                             QStringLiteral("MenuTitle"), QStringLiteral("Value")}));
        if (!title.isEmpty())
            texts << title;
        // A menu's buttons follow its title directly, so the texts keep the order of the project:
        // disk name, title, its buttons, next title.
        const QVariant buttons = at(menu, {QStringLiteral("Button folder"), QStringLiteral("Base info"), QStringLiteral("Children")});
        for (int j = 1; j <= count(buttons) && steps.take(); ++j) {
            const QString button = text(at(buttons, {QString::number(j), QStringLiteral("Inspection property list"),
                                                     QStringLiteral("ButtonName"), QStringLiteral("Value")}));
            if (!button.isEmpty())
                texts << button;
        }
    }
    return texts;
}

QStringList iDVD6TextData(const QVariantMap &projectData, Budget budget)
{
    Steps steps(budget);
    QStringList texts;
    // Keys are compared with their case: "Disk Name" here is a different entry from the "Disk
    // name" that iDVD4TextData looks up.
    const QString disk = text(projectData.value(QStringLiteral("Disk Name")));
    if (!disk.isEmpty())
        texts << disk;
    const QVariantMap menus = projectData.value(QStringLiteral("Doom of Fate Jump Targets")).toMap();
    // A QVariantMap is walked in the order of its keys as text, so a menu "10" comes before a menu
    // "2".
    for (auto menu = menus.cbegin(); menu != menus.cend() && steps.take(); ++menu) {
        const QVariantMap content = menu.value().toMap();
        for (const QVariant &object : content.value(QStringLiteral("Menu Text Object Array")).toList()) {
            if (!steps.take())
                return texts;
            const QString value = text(at(object, {QStringLiteral("TextObject Contents")}));
            // A text equal to one already in the list, the disk name included, is left out. Button
            // labels below are added even when they repeat.
            if (!value.isEmpty() && !texts.contains(value))
                texts << value;
        }
        for (const QVariant &button : content.value(QStringLiteral("Menu Button Array")).toList()) {
            if (!steps.take())
                return texts;
            const QString value = text(at(button, {QStringLiteral("Button Label")}));
            if (!value.isEmpty())
                texts << value;
        }
    }
    return texts;
}

QStringList usedFiles(const QVariant &projectData, const QString &home, Budget budget)
{
    QStringList strings;
    Steps steps(budget);
    // The result is ignored on purpose: if the steps run out, the strings collected so far are
    // still searched.
    collectStrings(projectData, strings, steps);
    QStringList paths;
    QSet<QString> seen;
    // An empty home would match at every position, even at the end of a string, and the loop below
    // would not end.
    if (home.isEmpty())
        return paths;
    for (const QString &value : std::as_const(strings)) {
        // One string may hold several paths. With home "/home/a", the text src="/home/a/p.jpg"
        // alt="/home/a/q.mov" gives both paths without their quotes.
        qsizetype from = value.indexOf(home);
        while (from >= 0) {
            // A path runs to the next double quote or the string's end.
            qsizetype end = value.indexOf(QLatin1Char('"'), from);
            if (end < 0)
                end = value.size();
            const QString path = value.mid(from, end - from);
            // The set answers whether a path is known; the list keeps the order in which the paths
            // were first met.
            if (!seen.contains(path)) {
                seen.insert(path);
                paths << path;
            }
            // The search goes on behind the path just taken, so a second occurrence of home inside
            // that path does not produce another one.
            from = value.indexOf(home, end);
        }
    }
    return paths;
}

// Replaces escapes of a backslash, u or U and four hex digits by the character they stand for.
// Each one gives a single UTF-16 unit, so a character outside the basic plane, written as two
// escapes, comes together again in the result.
QString decodeEscapes(const QString &path)
{
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('\\') && i + 5 < path.size() && (path.at(i + 1) == QLatin1Char('u') || path.at(i + 1) == QLatin1Char('U'))) {
            bool ok = false;
            const ushort code = path.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok && path.mid(i + 2, 4).size() == 4) {
                out += QChar(code);
                // Skips five characters and the loop's own step skips the sixth. If the digits are
                // not valid hex, the backslash is copied and the rest follows as plain text.
                i += 5;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Sorts paths into pictures and movies and drops the rest. Movies are marked by a prefix in
// "name", which CCDDiscProjectImport::loadData looks for; "hint" is the file's name without its
// last suffix.
QList<QVariantMap> pictureEntries(const QStringList &candidates)
{
    // These suffixes are dropped before isVideoFile is asked, so a sound file cannot end up as a
    // movie.
    static const QSet<QString> audio = {QStringLiteral("mp3"), QStringLiteral("m3u"), QStringLiteral("m4p"),
                                        QStringLiteral("m4a")};
    QSet<QString> pictures;
    // The readable formats depend on the Qt image plugins installed, so they are asked for at run
    // time; pdf and eps are added whatever the plugins offer.
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        pictures.insert(QString::fromLatin1(format).toLower());
    pictures << QStringLiteral("pdf") << QStringLiteral("eps");
    QList<QVariantMap> entries;
    for (const QString &candidate : candidates) {
        // A link is followed to the file it names.
        const QFileInfo info(candidate);
        const QString path = info.isSymLink() && !info.symLinkTarget().isEmpty() ? info.symLinkTarget() : candidate;
        // Taken from the link's target, so a link without a suffix is still judged by the file it
        // points to.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix.isEmpty() || audio.contains(suffix))
            continue;
        QString name;
        // Pictures are tested first; a suffix that would pass both tests is treated as a picture.
        if (pictures.contains(suffix))
            name = path;
        else if (CCDVideoFolderItem::isVideoFile(path))
            name = QStringLiteral("QT_MOVIE_FILE") + decodeEscapes(path);
        else
            continue;
        entries << QVariantMap{{QStringLiteral("name"), name},
                               {QStringLiteral("hint"), QFileInfo(decodeEscapes(path)).completeBaseName()}};
    }
    return entries;
}

Project readBrasero(const QString &path, const std::atomic<bool> *)
{
    Project project;
    const QByteArray bytes = readLimited(path, &project.error);
    if (!project.error.isEmpty())
        return project;
    project.records = braseroRecords(bytes, &project.error);
    // braseroRecords leaves the error empty on success, so a project without tracks is still a
    // good read with no records.
    project.ok = project.error.isEmpty();
    return project;
}

Project readiDVDData(const QByteArray &bytes, const QString &home, const QStringList &packageFiles, const std::atomic<bool> *stop)
{
    Project project;
    const PropertyList::ReadResult read = PropertyList::read(bytes);
    // Both walks below start from dictionary keys, so a list or a single value at the top is
    // refused, even though it is a valid property list.
    if (!read.ok || read.value.typeId() != QMetaType::QVariantMap) {
        project.error = read.ok ? QStringLiteral("the project data is no dictionary") : read.error;
        return project;
    }
    const QVariantMap data = read.value.toMap();
    // Each walk of the tree may visit as many entries as the file has bytes.
    const Budget budget {qint64(bytes.size()), stop};
    // Both layouts are tried without asking for a version, and their texts are joined. Each
    // function counts its own steps from a copy of the budget, so the first cannot use up the
    // second's share. The records are plain strings here, not dictionaries as for Brasero.
    for (const QString &line : iDVD4TextData(data, budget) + iDVD6TextData(data, budget))
        project.records << line;
    // Files of the package come first, then the files under the home folder that the project
    // refers to.
    project.pictures = pictureEntries(packageFiles + usedFiles(read.value, home, budget));
    project.ok = true;
    return project;
}

Project readiDVD(const QString &path, const QString &home, const std::atomic<bool> *stop)
{
    Project project;
    QString package = path;
    QString dataPath = QDir(path).filePath(QStringLiteral("Contents/Resources/ProjectData"));
    // The data file itself may be given instead of the package. For
    // "/p/My.dvdproj/Contents/Resources/ProjectData" the package is two levels above the file's
    // folder, and cleanPath below reduces that to "/p/My.dvdproj".
    if (QFileInfo(path).isFile()) {
        dataPath = path;
        package = QFileInfo(path).dir().filePath(QStringLiteral("../.."));
    }
    package = QDir::cleanPath(package);
    const QByteArray bytes = readLimited(dataPath, &project.error);
    // An unreadable data file ends the read before the package folder is walked, which can take
    // long.
    if (!project.error.isEmpty())
        return project;
    QStringList files;
    // Links to folders are not followed, as the flag for that is not set, so a link back to a
    // parent cannot make the walk go round.
    QDirIterator walk(package, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The flag is looked at before each file, since a slow folder is the likely reason for a stop;
    // stop may be null for callers without a time limit.
    while (walk.hasNext() && files.size() < kMaxCandidates && !(stop && stop->load()))
        files << walk.next();
    return readiDVDData(bytes, home, files, stop);
}

} // namespace CCDDiscProjects
