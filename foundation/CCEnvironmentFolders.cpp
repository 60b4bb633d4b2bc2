// Folders, the content library and the run's temporary files of the application environment.

#include "foundation/CCEnvironment.h"
#include "foundation/CCContentLibrary.h"

#include "foundation/FTClipArtReader.h"
#include "foundation/FTImageRegistry.h"
#include "platform/Preferences.h"
#include "platform/ProgramEnd.h"
#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString joined(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// The last component of a path, trailing slashes ignored.
QString lastPathComponent(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// A last component that names a file inside a folder (not the folder or its parent).
bool isFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/'));
}

class TempFolder;
TempFolder &tempFolder();

// The run's temporary folder: private to this process (mode 0700, a name nobody can guess)
// and removed with everything in it when the process exits.
class TempFolder
{
public:
    TempFolder()
    {
        const QString pattern = QStringLiteral("mf_refimg.XXXXXX");
        m_dir = std::make_unique<QTemporaryDir>(joined(QDir::tempPath(), pattern));
        if (!m_dir->isValid()) {
            const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
            QDir().mkpath(cache);
            m_dir = std::make_unique<QTemporaryDir>(joined(cache, pattern));
        }
        if (m_dir->isValid())
            m_path = m_dir->path();
        // A program that ends at once runs no destructors: the folder is removed all the same.
        ProgramEnd::atProcessEnd([] { tempFolder().remove(); });
    }

    void remove()
    {
        if (m_dir)
            m_dir->remove();
    }

    const QString &path() const { return m_path; }

    // The folder exists, is ours and is closed to others; it is made again (mode 0700)
    // when something removed it during the run.
    bool ensure() const
    {
        if (m_path.isEmpty())
            return false;
        const QByteArray local = QFile::encodeName(m_path);
        if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st;
        return ::lstat(local.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & 077) == 0;
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

TempFolder &tempFolder()
{
    static TempFolder folder;
    return folder;
}

// Creates `folder` when missing; the temporary folder is checked rather than made by mkpath.
bool ensureFolder(const QString &folder)
{
    if (!folder.isEmpty() && folder == tempFolder().path())
        return tempFolder().ensure();
    return QDir().mkpath(folder);
}

// Gives `copy` the access and modification times of `source`.
bool copyFileTimes(const QString &source, const QString &copy)
{
    struct stat st;
    if (::stat(QFile::encodeName(source).constData(), &st) != 0)
        return false;
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    return ::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0) == 0;
}

} // namespace

// ---- Resource folder ---------------------------------------------------------------------------

QString CCEnvironment::resourcePath()
{
    const QString overridden = qEnvironmentVariable("LUMORA_RESOURCE_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/lumora"));
}

QString CCEnvironment::bundleClipArtPath()
{
    return joined(resourcePath(), QStringLiteral("ClipArt/Images"));
}
QString CCEnvironment::maskPath()
{
    return joined(resourcePath(), QStringLiteral("Masks/Images"));
}
QString CCEnvironment::thumbMaskPath()
{
    return joined(resourcePath(), QStringLiteral("Masks/Thumbnails"));
}
QString CCEnvironment::picturePath()
{
    return joined(resourcePath(), QStringLiteral("Pictures"));
}
QString CCEnvironment::postArtPath()
{
    return joined(resourcePath(), QStringLiteral("PostArt"));
}
QString CCEnvironment::basicShapePath()
{
    return joined(resourcePath(), QStringLiteral("BasicShapes"));
}
QString CCEnvironment::templatePath()
{
    return joined(resourcePath(), QStringLiteral("templates"));
}
QString CCEnvironment::predefinedGeneratorsPath()
{
    return joined(resourcePath(), QStringLiteral("Brindlecove"));
}

// ---- The user's folders ------------------------------------------------------------------------

QString CCEnvironment::appLocalPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString CCEnvironment::userTemplatesPath()
{
    return joined(appLocalPath(), QStringLiteral("My Templates"));
}
QString CCEnvironment::generatorsPath()
{
    return joined(appLocalPath(), QStringLiteral("Brindlecove"));
}
QString CCEnvironment::userSettingsPath()
{
    return joined(appLocalPath(), QStringLiteral("CustomPapers.plist"));
}

// ---- Content library ---------------------------------------------------------------------------

QString CCEnvironment::sharedContentLibraryPath()
{
    const QString stored = lumora::prefs::store().value(QStringLiteral("FTSharedContentLibraryPath")).toString();
    if (stored.isEmpty())
        return QStringLiteral("/usr/share/Varnholt Software");
    const QString resolved = QFileInfo(stored).canonicalFilePath();
    return resolved.isEmpty() ? stored : resolved;
}

namespace {
std::atomic<bool> sharedContentLibraryRefused {false};
}

bool CCEnvironment::clipartIndicesFromBundleAt(const QString &sharedLibrary)
{
    const QString indexPath = joined(sharedLibrary, QStringLiteral("ClipArt/English.lproj/clipart.idx"));
    const QFileInfo index(indexPath);
    if (!(index.isFile() && index.size() > 1000000))
        return true;
    // The property file the index's hits are read from belongs to this index.
    QFile indexFile(indexPath), properties(indexPath + QStringLiteral(".prop"));
    if (!indexFile.open(QIODevice::ReadOnly) || !properties.open(QIODevice::ReadOnly))
        return true;
    const QByteArray stamp = indexFile.read(16).mid(8);
    return stamp.size() != 8 || properties.read(8) != stamp;
}

bool CCEnvironment::clipartIndicesFromBundle()
{
    static const bool fromBundle = clipartIndicesFromBundleAt(sharedContentLibraryPath());
    return fromBundle || sharedContentLibraryRefused.load();
}

void CCContentLibrary::refuseSharedLibrary()
{
    sharedContentLibraryRefused.store(true);
}

QString CCEnvironment::contentLibraryPath()
{
    return clipartIndicesFromBundle() ? resourcePath() : sharedContentLibraryPath();
}

QString CCEnvironment::clipArtPath()
{
    return joined(contentLibraryPath(), QStringLiteral("ClipArt/Images"));
}
QString CCEnvironment::thumbClipArtPath()
{
    return joined(contentLibraryPath(), QStringLiteral("ClipArt/Thumbnails"));
}

QString CCEnvironment::clipArtIndexPath() const
{
    return joined(contentLibraryPath(), QStringLiteral("ClipArt/English.lproj/clipart.idx"));
}

QString CCEnvironment::clipArtCategoriesIndexPath() const
{
    return joined(contentLibraryPath(), QStringLiteral("ClipArt/English.lproj/CategoriesIndex"));
}

// ---- Temporary files ---------------------------------------------------------------------------

int CCEnvironment::baseRandomNumber()
{
    static const int base = static_cast<int>(QRandomGenerator::global()->bounded(99));
    return base;
}

QString CCEnvironment::tempPath()
{
    return tempFolder().path();
}

QString CCEnvironment::tempFileGUID()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("si%1-%2").arg(baseRandomNumber()).arg(counter.fetch_add(1));
}

QString CCEnvironment::nextTempFileGUID(const QString &fileName, const QString &folder)
{
    const QString name = lastPathComponent(fileName);
    // A leading dot starts a hidden name, not an extension.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    QString candidate = name;
    for (int i = 1; !name.isEmpty() && QFileInfo::exists(joined(folder, candidate)); ++i)
        candidate = QStringLiteral("%1-%2.%3").arg(base).arg(i).arg(extension);
    return joined(tempPath(), candidate);
}

bool CCEnvironment::isValidateTempFileGUID(const QString &sourcePath)
{
    const QFileInfo source(sourcePath);
    const QString name = lastPathComponent(sourcePath);
    if (!source.exists() || !isFileName(name) || tempPath().isEmpty())
        return false;
    const QFileInfo copy(joined(tempPath(), name));
    return copy.exists() && copy.lastModified() == source.lastModified() && copy.size() == source.size();
}

bool CCEnvironment::copyToTempPath(const QString &path)
{
    const QString name = lastPathComponent(path);
    if (tempPath().isEmpty() || !isFileName(name) || QFileInfo::exists(joined(tempPath(), name)))
        return false;
    return copyFilePath(path, tempPath());
}

bool CCEnvironment::copyFilePath(const QString &source, const QString &folder)
{
    const QString name = lastPathComponent(source);
    if (folder.isEmpty() || !isFileName(name))
        return false;
    ensureFolder(folder);
    const QString copy = joined(folder, name);
    // Regular files of bounded size only: a pipe named by a document would block the copy for
    // ever, a huge (or sparse) file would fill the temporary folder.
    if (!SafeFile::copyRegularFile(source, copy))
        return false;
    // A copy keeps the original's times, so that it is recognised later as that file's copy.
    copyFileTimes(source, copy);
    return true;
}

bool CCEnvironment::copyFilePathToTempFilePath(const QString &source, const QString &name)
{
    const QString fileName = lastPathComponent(name);
    if (source.isNull() || !isFileName(fileName) || !tempFolder().ensure())
        return false;
    const QString copy = joined(tempPath(), fileName);
    if (!SafeFile::copyRegularFile(source, copy))
        return false;
    copyFileTimes(source, copy);
    return true;
}

bool CCEnvironment::removeFilePathFromTempPath(const QString &name)
{
    const QString fileName = lastPathComponent(name);
    if (isFileName(fileName) && !tempPath().isEmpty())
        QFile::remove(joined(tempPath(), fileName));
    return true;
}

// ---- Pictures and links ------------------------------------------------------------------------

QImage CCEnvironment::loadFullSizedImage(const QString &name)
{
    // A name is looked up inside the clip-art folders only; ".." cannot leave them.
    if (name.isEmpty() || name.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return {};
    const QString prefix = QStringLiteral("FULLSIZE_");
    const QString imageName = name.startsWith(prefix) ? name : prefix + name;
    QImage image = FTImageNamed(imageName);
    if (!image.isNull())
        return image;

    QString file = joined(clipArtPath(), name);
    if (!QFileInfo::exists(file))
        file = joined(bundleClipArtPath(), name);
    if (QFileInfo(name).suffix().compare(QLatin1String("hpi"), Qt::CaseInsensitive) == 0) {
        image = loadHemeraImage(file);
    } else {
        QImageReader reader(file);
        reader.setAutoTransform(true);
        image = reader.read();
    }
    if (!image.isNull())
        FTSetImageNamed(imageName, image);
    return image;
}

QString CCEnvironment::resolvedPathForAlias(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return path;
}
