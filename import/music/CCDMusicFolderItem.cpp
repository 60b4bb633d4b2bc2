/*
 * Walks a folder tree on disk and gathers the records of tagged audio files in one shared list.
 * The public constructor does the whole scan: it marks the root as visited, then scan() makes a
 * child for each new subfolder, whose private constructor scans at once with the same list and
 * visited set. A cancelled child marks its parent in turn, so the stop climbs to the root.
 * countEntries() makes the same walk without reading tags, so its count matches the advance()
 * calls of a full scan.
 */
#include "import/music/CCDMusicFolderItem.h"

#include "import/music/CCDAudioTags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const char *const kExtensions[] = {"mp3", "aiff", "aif", "aifc", "mp4", "aac", "m4a", "m4v", "m4b",
                                   "m4p", "m4r", "flac", "ogg", "opus", "wav"};

// The folder's identity through links; false when it cannot be read.
bool identity(const QString &path, std::pair<quint64, quint64> *id)
{
    struct stat st;
    // stat() follows links, so a link and its target give the same pair.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *id = {quint64(st.st_dev), quint64(st.st_ino)};
    return true;
}

QFileInfoList entriesOf(const QString &path)
{
    return QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

quint64 countFolder(const QString &path, QSet<std::pair<quint64, quint64>> &visited, const std::function<bool()> &cancelled)
{
    const QFileInfoList entries = entriesOf(path);
    quint64 count = 0;
    for (const QFileInfo &entry : entries) {
        // Counted before the visited test, as scan() calls advance() before its own. A folder
        // holding a.mp3 and a subfolder with b.mp3 gives 3.
        ++count;
        std::pair<quint64, quint64> id;
        if (entry.isDir() && identity(entry.absoluteFilePath(), &id) && !visited.contains(id)) {
            visited.insert(id);
            count += countFolder(entry.absoluteFilePath(), visited, cancelled);
        }
        // Leaves this level only; the levels above ask the same test after their child returns, so
        // it must go on answering true.
        if (cancelled && cancelled())
            break;
    }
    return count;
}

} // namespace

bool CCDMusicFolderItem::isAudioFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const char *ext : kExtensions)
        if (suffix.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

quint64 CCDMusicFolderItem::countEntries(const QString &path, const std::function<bool()> &cancelled)
{
    QSet<std::pair<quint64, quint64>> visited;
    std::pair<quint64, quint64> id;
    if (identity(path, &id))
        visited.insert(id);
    return countFolder(path, visited, cancelled);
}

CCDMusicFolderItem::CCDMusicFolderItem(const QString &name, const QString &path, const CCDMusicScanContext &context)
    : m_name(name), m_path(path), m_files(std::make_shared<QList<QVariantMap>>())
{
    Visited visited;
    std::pair<quint64, quint64> id;
    if (identity(path, &id))
        visited.insert(id);
    scan(context, visited);
}

// For a subfolder, whose identity the caller has already put in `visited`.
CCDMusicFolderItem::CCDMusicFolderItem(const QString &name, const QString &path, const CCDMusicScanContext &context,
                                       std::shared_ptr<QList<QVariantMap>> files, Visited &visited)
    : m_name(name), m_path(path), m_files(std::move(files))
{
    scan(context, visited);
}

CCDMusicFolderItem *CCDMusicFolderItem::childAtIndex(int index) const
{
    return index >= 0 && index < childCount() ? m_subFolders[size_t(index)].get() : nullptr;
}

void CCDMusicFolderItem::scan(const CCDMusicScanContext &context, Visited &visited)
{
    const QFileInfoList entries = entriesOf(m_path);
    for (const QFileInfo &entry : entries) {
        if (context.advance)
            context.advance();
        const QString full = entry.absoluteFilePath();
        std::pair<quint64, quint64> id;
        if (entry.isDir()) {
            if (identity(full, &id) && !visited.contains(id)) {
                visited.insert(id);
                auto child = std::unique_ptr<CCDMusicFolderItem>(
                    new CCDMusicFolderItem(entry.fileName(), full, context, m_files, visited));
                // Read before the move empties `child`. A stopped child is still added, so its
                // part of the tree stays reachable.
                const bool stopped = child->m_cancelled;
                m_subFolders.push_back(std::move(child));
                if (stopped) {
                    m_cancelled = true;
                    return;
                }
            }
        } else if (entry.isFile() && isAudioFileName(entry.fileName())) {
            QVariantMap record = getDictFromID3Tag(full, false);
            if (hasTagValues(record)) {
                // Only the last extension is dropped: "01. Intro.mp3" becomes "01. Intro".
                if (record.value(QStringLiteral("Name")).toString().isEmpty())
                    record.insert(QStringLiteral("Name"), entry.completeBaseName());
                record.insert(QStringLiteral("File Name"), entry.fileName());
                // Counted before the append, so the first record gets "1"; files without tag
                // values use up no number.
                record.insert(QStringLiteral("Track ID"), QString::number(m_files->size() + 1));
                m_files->append(record);
            }
        }
        if (context.cancelled && context.cancelled()) {
            m_cancelled = true;
            return;
        }
    }
}
