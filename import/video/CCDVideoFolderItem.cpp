/*
 * Walks a folder tree depth first and turns each accepted video file into a record. Building the
 * root item does all the work: the constructor marks its folder as visited and calls list(), which
 * builds a child item for each sub-folder, so constructor and list() recurse through each other.
 * The items keep only the folder structure. Records, posters, sizes and both visited sets go into
 * the one CCDVideoScan passed down by reference, so duplicates are caught across the whole tree. A
 * cancelled walk leaves whatever was collected so far in the scan.
 */
#include "import/video/CCDVideoFolderItem.h"

#include "import/text/CCDDirectoryItem.h"
#include "import/music/CCDTrackValues.h"
#include "import/video/CCDVideoProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#include <mutex>

CCDVideoFolderItem::CCDVideoFolderItem(const QString &name, const QString &path, CCDVideoScan &scan)
    : m_name(name), m_path(path)
{
    // The canonical path has links resolved and is empty when the folder does not exist; such an
    // item stays without children.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || scan.visitedFolders.contains(canonical))
        return;
    // This must come before list(), or a link inside the folder that points back to it would be
    // followed again.
    scan.visitedFolders.insert(canonical);
    list(scan);
}

CCDVideoFolderItem *CCDVideoFolderItem::childAtIndex(int index) const
{
    // The item keeps ownership of the child; an index out of range gives null.
    return index >= 0 && index < childCount() ? m_subFolders.at(size_t(index)).get() : nullptr;
}

const QStringList &CCDVideoFolderItem::movieTypes()
{
    static const QStringList types = {
        QStringLiteral("mov"), QStringLiteral("qt"),   QStringLiteral("mp4"),  QStringLiteral("m4v"),
        QStringLiteral("3gp"), QStringLiteral("3g2"),  QStringLiteral("dv"),   QStringLiteral("dif"),
        QStringLiteral("mpeg"), QStringLiteral("mpg"), QStringLiteral("mpe"),  QStringLiteral("m1v"),
        QStringLiteral("m2v"), QStringLiteral("vob"),  QStringLiteral("ts"),   QStringLiteral("mts"),
        QStringLiteral("m2ts"), QStringLiteral("flv"), QStringLiteral("wmv"),  QStringLiteral("asf"),
        QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("avi"),  QStringLiteral("ogv"),
    };
    return types;
}

bool CCDVideoFolderItem::isVideoFile(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not count, so a file named just ".mov" is refused, while "Clip.MOV"
    // passes as "mov".
    return dot > 0 && movieTypes().contains(fileName.mid(dot + 1).toLower());
}

bool CCDVideoFolderItem::isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    // The closing slash keeps "/a/Movies2" from counting as inside "/a/Movies". The test compares
    // text only and resolves no links.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

namespace {

// The kind text of a file by its extension: the MIME database is asked once per extension
// (matching a name against its patterns costs about as much as probing a short video; every
// listed file has one of the plain video extensions, which its patterns map one to one).
QString kindOf(const QFileInfo &file)
{
    static std::mutex mutex;
    static QHash<QString, QString> kinds;
    const QString extension = file.suffix().toLower();
    {
        // The lock is released before the database is asked. Two threads may then look up the same
        // extension, but both store the same text.
        std::lock_guard<std::mutex> lock(mutex);
        const auto known = kinds.constFind(extension);
        if (known != kinds.constEnd())
            return known.value();
    }
    static const QMimeDatabase mimes;
    const QString kind = mimes.mimeTypeForFile(file, QMimeDatabase::MatchExtension).comment();
    std::lock_guard<std::mutex> lock(mutex);
    kinds.insert(extension, kind);
    return kind;
}

} // namespace

QVariantMap CCDVideoFolderItem::videoRecord(const QFileInfo &file, const CCDVideoInfo &info)
{
    QVariantMap record;
    const QString title = info.tags.value(QStringLiteral("title")).toString();
    // Only the last extension is cut: "trip.part1.mov" without a title becomes "trip.part1".
    record.insert(QStringLiteral("Name"), title.isEmpty() ? file.completeBaseName() : title);
    record.insert(QStringLiteral("File Name"), file.fileName());
    record.insert(QStringLiteral("Path"), file.filePath());
    record.insert(QStringLiteral("File Size"), CCDSizeString(file.size()));
    record.insert(QStringLiteral("File Kind"), kindOf(file));
    if (info.durationSeconds > 0) {
        record.insert(QStringLiteral("Total Time"), getSecondsString(qint64(info.durationSeconds)));
        record.insert(QStringLiteral("Total Time Seconds"), info.durationSeconds);
    }
    if (info.size.isValid() && !info.size.isEmpty())
        record.insert(QStringLiteral("Size"), QStringLiteral("%1 × %2").arg(info.size.width()).arg(info.size.height()));
    const std::pair<const char *, const char *> tags[] = {{"artist", "Artist"}, {"album", "Album"},
                                                          {"comment", "Comment"}, {"genre", "Genre"},
                                                          {"date", "Year"},     {"track", "TrackNumber"}};
    for (const auto &[tag, key] : tags) {
        const QString value = info.tags.value(QString::fromLatin1(tag)).toString();
        if (!value.isEmpty())
            record.insert(QString::fromLatin1(key), value);
    }
    return record;
}

void CCDVideoFolderItem::list(CCDVideoScan &scan)
{
    // Files and folders come mixed in name order, so a sub-folder's videos are numbered at the
    // place where its name falls.
    const QFileInfoList entries = QDir(m_path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot, QDir::Name);
    // A file that is no link stands where its folder really is: no path resolution of its own.
    const QString folderCanonical = QFileInfo(m_path).canonicalFilePath();
    for (const QFileInfo &entry : entries) {
        if (scan.cancelled && scan.cancelled()) {
            scan.wasCancelled = true;
            return;
        }
        if (entry.isDir()) { // links followed
            const QString canonical = entry.canonicalFilePath();
            // The constructor tests this too, but testing here avoids adding an empty child item.
            if (canonical.isEmpty() || scan.visitedFolders.contains(canonical))
                continue; // a link back into the tree, or a folder listed already
            m_subFolders.push_back(std::make_unique<CCDVideoFolderItem>(entry.fileName(), entry.filePath(), scan));
            // Passes the cancellation up through every level of the recursion.
            if (scan.wasCancelled)
                return;
            continue;
        }
        if (!entry.isFile() || !isVideoFile(entry.fileName()))
            continue;
        // A link resolves to its target, so a link and its target count as one video, and
        // whichever is met first is kept.
        const QString canonical = entry.isSymLink() || folderCanonical.isEmpty()
            ? entry.canonicalFilePath()
            : folderCanonical + QLatin1Char('/') + entry.fileName();
        if (canonical.isEmpty() || scan.visitedFiles.contains(canonical))
            continue;
        scan.visitedFiles.insert(canonical);
        const CCDVideoInfo info = CCDVideoProbe::probe(entry.filePath(), scan.wantPosters);
        QVariantMap record = videoRecord(entry, info);
        // Taken before the record is appended: with 4 records present, this one gets "5".
        record.insert(QStringLiteral("Track ID"), QString::number(scan.files.size() + 1));
        if (!info.poster.isNull())
            scan.posters.insert(entry.filePath(), info.poster);
        scan.bytes.insert(entry.filePath(), entry.size());
        scan.files << record;
        if (scan.progress)
            scan.progress(int(scan.files.size()));
    }
}
