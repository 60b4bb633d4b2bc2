/*
 * Collects the pictures that belong to a dialog's tracks from file tags, bundle folders, cover
 * files and the desktop's thumbnail cache. gather is the entry point: it returns the kept entries
 * if there are some, otherwise it takes the dialog's tracks, runs artworkOfTrack on them until a
 * limit or a cancel stops it, and keeps the result. Picture files are decoded by readPicture,
 * which applies the size limits. The mutex guards m_cache alone; after the tracks change, clear
 * has to be called or gather returns the old entries.
 */
#include "import/music/CCDArtworkGatherer.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "import/music/CCDAudioTags.h"
#include "import/cd/CCDTrackListDialog.h"
#include "mainwindow/CCImportLinks.h"
#include "widgets/GUIBinder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace {

const QString kName = QStringLiteral("name");
const QString kHint = QStringLiteral("hint");
const QString kImage = QStringLiteral("image");

bool cancelled()
{
    CCEnvironment *environment = CAEnvironment::sharedEnvironment();
    return environment && environment->isTerminateScriptExecutionFlag();
}

// Shrinks only when a side exceeds kMaxSide and keeps the proportions: 3000 by 1500 becomes 2000
// by 1000, while 1200 by 800 is returned as it is.
QImage fitted(QImage image)
{
    if (image.width() > CCDArtworkGatherer::kMaxSide || image.height() > CCDArtworkGatherer::kMaxSide)
        image = image.scaled(CCDArtworkGatherer::kMaxSide, CCDArtworkGatherer::kMaxSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return image;
}

QVariantMap entry(const QString &name, const QString &hint, const QImage &image)
{
    return {{kName, name}, {kHint, hint}, {kImage, fitted(image)}};
}

// "cover.jpg" or "folder.jpg" (any case) beside the file.
QString coverBeside(const QString &path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    const QStringList names = folder.entryList(QDir::Files);
    // The wanted names form the outer loop, so their order decides and not that of the folder:
    // with Folder.JPG and cover.png both present, Folder.JPG is returned.
    for (const char *wanted : {"cover.jpg", "folder.jpg", "cover.jpeg", "folder.jpeg", "cover.png", "folder.png"})
        for (const QString &name : names)
            if (name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
                return folder.filePath(name);
    return QString();
}

bool isPictureFile(const QString &name)
{
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    const QByteArray suffix = QFileInfo(name).suffix().toLower().toLatin1();
    return formats.contains(suffix) || suffix == "jpg";
}

} // namespace

QImage CCDArtworkGatherer::readPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes)
        return QImage();
    QImageReader reader(&file);
    // Asking for the size first lets an oversized picture be refused before read allocates its
    // pixels. A picture whose size can't be told is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

QImage CCDArtworkGatherer::thumbnailOf(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return QImage();
    // A thumbnail is named by the MD5 of the file's encoded URL, so the path has to be absolute
    // and encoded just as the program that stored the thumbnail did it.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::home().filePath(QStringLiteral(".cache"));
    // Largest size first; a thumbnail that exists but can't be read lets the search go on to the
    // next smaller one.
    for (const char *size : {"xx-large", "x-large", "large", "normal"}) {
        const QString thumbnail = cache + QStringLiteral("/thumbnails/") + QLatin1String(size) + QLatin1Char('/') + hash
                                  + QStringLiteral(".png");
        if (QFileInfo::exists(thumbnail)) {
            const QImage image = readPicture(thumbnail);
            if (!image.isNull())
                return image;
        }
    }
    return QImage();
}

QString CCDArtworkGatherer::pathOfTrack(const QVariantMap &record)
{
    const QString location = record.value(QStringLiteral("Location")).toString();
    // A Location that is set decides alone: if it isn't a local file URL the result is empty, and
    // Path isn't consulted.
    if (!location.isEmpty()) {
        const QUrl url(location);
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    return record.value(QStringLiteral("Path")).toString();
}

void CCDArtworkGatherer::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cache.clear();
}

QList<QVariantMap> CCDArtworkGatherer::artworkOfTrack(const QVariantMap &record, int position, Mode mode, QStringList *covers)
{
    QList<QVariantMap> entries;
    const QString name = record.value(QStringLiteral("Name")).toString();
    const QString path = pathOfTrack(record);
    // Never a relative path: nothing is looked up relative to the program's folder.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return entries;
    const QString kind = record.value(QStringLiteral("Kind")).toString();
    if (mode != Mode::AudioFiles && (kind == QLatin1String("iTunes LP") || kind == QLatin1String("iTunes Extras"))) {
        if (!QFileInfo(path).isDir())
            return entries;
        QStringList candidates;
        const QString artwork = QDir(path).filePath(QStringLiteral("iTunesArtwork"));
        // This file has no suffix, so isPictureFile would turn it down; it is added by name and
        // comes first.
        if (QFileInfo::exists(artwork))
            candidates << artwork;
        const QString images = QDir(path).filePath(QStringLiteral("images"));
        QDirIterator it(images, QDir::Files, QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext()) {
            const QString file = it.next();
            if (isPictureFile(file))
                found << file;
        }
        // The directory iterator promises no order; sorting keeps the entries in the same order
        // from run to run.
        found.sort();
        candidates << found;
        for (const QString &candidate : std::as_const(candidates)) {
            const QImage image = readPicture(candidate);
            if (!image.isNull())
                entries << entry(QFileInfo(candidate).completeBaseName(), QFileInfo(candidate).completeBaseName(), image);
        }
        return entries;
    }
    const QFileInfo info(path);
    if (!info.isFile())
        return entries;
    // Library audio of 100 MiB (104857600 bytes) or more skips the tag reading and moves on to the
    // later sources.
    const bool tags = mode == Mode::AudioFiles || (mode == Mode::LibraryAudio && info.size() < (qint64(100) << 20));
    if (tags) {
        const QVariantList images = getDictFromID3Tag(path, true).value(QStringLiteral("Images")).toList();
        for (int k = 0; k < images.size(); ++k)
            entries << entry(name + QString::number(position) + QString::number(k), name, images.at(k).value<QImage>());
    }
    if (mode != Mode::AudioFiles && record.contains(QStringLiteral("Has Video"))) {
        entries << QVariantMap{{kName, QStringLiteral("QT_MOVIE_FILE") + path}, {kHint, name}};
        return entries;
    }
    if (!entries.isEmpty() || mode == Mode::LibraryVideo)
        return entries;
    const QString cover = coverBeside(path);
    if (!cover.isEmpty()) {
        // The cover was already given for another track of this gathering. Returning here also
        // skips the thumbnail, so this track adds nothing.
        if (covers && covers->contains(cover))
            return entries;
        const QImage image = readPicture(cover);
        if (!image.isNull()) {
            // Recorded only after it decoded, so a broken cover file still lets each track fall
            // back to its own thumbnail.
            if (covers)
                *covers << cover;
            entries << entry(name, name, image);
            return entries;
        }
    }
    const QImage thumbnail = thumbnailOf(path);
    if (!thumbnail.isNull())
        entries << entry(name, name, thumbnail);
    return entries;
}

std::optional<QList<QVariantMap>> CCDArtworkGatherer::gather(const CCDTrackListDialog &dialog, Mode mode)
{
    {
        // The lock is dropped before the files are read, so clear doesn't wait for them. An empty
        // list counts as nothing kept and leads to a new gathering.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_cache.isEmpty())
            return m_cache;
    }
    const QList<std::pair<QVariantMap, int>> tracks = dialog.artworkTracks();
    if (tracks.isEmpty())
        return std::nullopt;
    const bool selected = dialog.hasSelectedRows();
    const CCLongWork::Runner *runner = CCLongWork::runner();
    // Progress is reported only while the runner is busy and this is not the dialog's own thread.
    const bool reporting = runner && runner->isRunning() && QThread::currentThread() != dialog.thread();
    const qsizetype count = std::min<qsizetype>(tracks.size(), kMaxEntries);
    if (reporting) {
        runner->setStatus(lableFor(FTLocalizedString("Importing artwork", "vosk"), kLabelEllipsis));
        runner->setCount(quint32(count));
    }
    QList<QVariantMap> gathered;
    QStringList covers;
    int images = 0;
    for (qsizetype t = 0; t < tracks.size(); ++t) {
        // With selected rows the limit counts gathered entries, otherwise tracks visited.
        if (selected ? gathered.size() >= kMaxEntries : t >= count)
            break;
        if (images >= kMaxImages || cancelled())
            break;
        if (reporting)
            runner->increment(1);
        for (const QVariantMap &found : artworkOfTrack(tracks.at(t).first, tracks.at(t).second, mode, &covers)) {
            // Movie entries have no image and don't raise the count. Picture number 201 is dropped
            // with the rest of its track, and the check at the top of the loop then ends the
            // gathering.
            if (found.contains(kImage) && ++images > kMaxImages)
                break;
            gathered << found;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cache = gathered;
    return gathered;
}
