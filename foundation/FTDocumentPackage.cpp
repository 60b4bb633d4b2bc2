/*
 * Saves, reads and repairs a document that is a folder on disk. A save follows links to the real
 * path, repairs what an interrupted save left, fills a hidden sibling folder with the list as its
 * last file, and renames that folder into place. Reading follows the same links and can make the
 * same repair before it parses the list. Recovery relies on the sibling names and on the list
 * coming last, so the naming, the write order and the ranking in recover() have to change
 * together. System call failures reach the messages through errno.
 */
#include "foundation/FTDocumentPackage.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by every save in the process; atomic because a save may run on another thread than the
// one that sets them.
std::atomic<bool> g_swapAvailable{true};
std::atomic<int> g_stallMicros{0};

// The loop in resolvedPath() looks at hops 0 to 40, so a chain of 40 links still resolves and one
// of 41 gives an empty path.
constexpr int kMaxLinkHops = 40;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// lstat() looks at the link itself, so a dangling link exists here. An error of whatever kind
// reads as "not there".
bool lexists(const QString &path, struct stat *st = nullptr)
{
    struct stat local;
    return ::lstat(encoded(path).constData(), st ? st : &local) == 0;
}

QString documentName(const QString &path)
{
    return QStringLiteral("The document \"%1\"").arg(QFileInfo(path).fileName());
}

// The hidden siblings a save of `name` makes: ".<name>.saving-XXXXXX" (the package being
// written) and ".<name>.saving-XXXXXX.old" (the old package moved aside).
QString stagingPrefix(const QString &name)
{
    return QLatin1Char('.') + name + QStringLiteral(".saving-");
}

// Matches the new folders and the ".old" ones alike, since both start with the same prefix. Links
// are passed over, so a link that happens to bear such a name is neither put back nor deleted.
QStringList stagingSiblings(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = stagingPrefix(info.fileName());
    QStringList found;
    for (const QFileInfo &entry : QDir(info.absolutePath()).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        if (entry.fileName().startsWith(prefix) && !entry.isSymLink())
            found << entry.absoluteFilePath();
    }
    return found;
}

// Whether `folder` holds a document's list (whole or not): it is a document's package.
bool holdsDocumentList(const QString &folder)
{
    struct stat st;
    // A "doc.thread" that is itself a link does not count, because lstat() reports the link and
    // not the regular file behind it.
    return ::lstat(encoded(QDir(folder).filePath(QLatin1String(kDocumentThreadFileName))).constData(), &st) == 0
        && S_ISREG(st.st_mode);
}

// Whether `folder` holds a whole package: its "doc.thread" is written last, so its presence
// and a readable dictionary in it mean every file before it is there too.
bool isCompletePackage(const QString &folder)
{
    if (!holdsDocumentList(folder))
        return false;
    const QString list = QDir(folder).filePath(QLatin1String(kDocumentThreadFileName));
    PropertyListLimits limits;
    // The same limit as for opening, so an oversized copy is never chosen for recovery.
    limits.maxInputBytes = FTDocumentPackage::kMaxListBytes;
    const auto parsed = PropertyList::readFile(list, limits);
    return parsed.ok && parsed.value.typeId() == QMetaType::QVariantMap;
}

qint64 modified(const QString &folder)
{
    // The list is the last file written, so its time dates the whole copy.
    return QFileInfo(QDir(folder).filePath(QLatin1String(kDocumentThreadFileName))).lastModified().toMSecsSinceEpoch();
}

bool removeAll(const QString &path)
{
    struct stat st;
    // A path that is already gone counts as removed.
    if (::lstat(encoded(path).constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode))
        return QDir(path).removeRecursively();
    // Links end up here too, as lstat() does not follow them: the link goes and what it points to
    // stays.
    return ::unlink(encoded(path).constData()) == 0;
}

// A plain rename() would silently replace an empty folder at `to`; this one fails with EEXIST
// instead and leaves both paths as they were.
bool renameNoReplace(const QString &from, const QString &to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These three errors say that the flag is not supported here, so the fallback below is tried.
    // Another error, such as EEXIST, is the real answer and stays in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
#endif
    if (lexists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

// Swaps the new package in for the old one; afterwards the old one stands at `fresh` (with the
// swap) or at `fresh` + ".old" (without it). Answers that path, or an empty string with errno.
QString exchange(const QString &fresh, const QString &target)
{
    const QByteArray from = encoded(fresh);
    const QByteArray to = encoded(target);
#ifdef RENAME_EXCHANGE
    if (g_swapAvailable.load()) {
        // Both names exist before and after the swap and only their contents change places, so
        // `fresh` now holds the old package and is what the caller has to remove.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
            return fresh;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return QString();
    }
#endif
    // No swap on this file system (FAT, many network and FUSE mounts): move the old package
    // aside, move the new one in. A package missing in between is put back by recover().
    const QString aside = fresh + QStringLiteral(".old");
    if (::rename(to.constData(), encoded(aside).constData()) != 0)
        return QString();
    if (const int stall = g_stallMicros.load())
        ::usleep(useconds_t(stall));
    if (::rename(from.constData(), to.constData()) != 0) {
        // The rename that puts the old package back may overwrite errno, while the caller reports
        // why the new one could not be moved in.
        const int saved = errno;
        ::rename(encoded(aside).constData(), to.constData());
        errno = saved;
        return QString();
    }
    return aside;
}

// Resolves links in the folder part only. The last name is left as it is, because resolvedPath()
// still has to find out whether it is a link. A folder that does not exist has no canonical path
// and keeps its absolute one.
QString parentCanonical(const QString &path)
{
    const QFileInfo info(path);
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? info.absolutePath() : dir;
}

} // namespace

void FTDocumentPackage::setSwapAvailable(bool available, int stallMicros)
{
    g_swapAvailable.store(available);
    g_stallMicros.store(stallMicros);
}

QString FTDocumentPackage::resolvedPath(const QString &packagePath)
{
    if (packagePath.isEmpty())
        return QString();
    QString path = QFileInfo(packagePath).absoluteFilePath();
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        // Such a path, "/" for example, has no last name that could be read as a link, so Qt
        // resolves it as a whole; the answer is empty when nothing exists there.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
            const QString canonical = info.canonicalFilePath();
            return canonical.isEmpty() ? QString() : canonical;
        }
        const QString folder = parentCanonical(path);
        path = QDir(folder).filePath(name);
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(encoded(path).constData(), buffer, sizeof buffer);
        if (n < 0)
            return path; // not a link (or not there): the end of the chain
        // readlink() adds no terminating zero, so the length has to come from its return value.
        const QString target = QFile::decodeName(QByteArray(buffer, int(n)));
        // A relative target counts from the folder of the link. If "/docs/A" points to
        // "../real/A", the next round starts from "/docs/../real/A" and parentCanonical() turns
        // its folder into "/real".
        path = QDir::isAbsolutePath(target) ? target : QDir(folder).filePath(target);
    }
    return QString();
}

bool FTDocumentPackage::recover(const QString &packagePath, QStringList *notes)
{
    const QString target = resolvedPath(packagePath);
    if (target.isEmpty())
        return false;
    // Whatever stands at the path is left alone, without a look at whether it is a whole package.
    if (lexists(target))
        return true;
    // Best the package being saved when the old one was already moved aside for it (that save
    // had finished writing), then the old package, then a finished first save.
    QString chosen;
    bool chosenIsNew = false;
    qint64 newest = LLONG_MIN;
    int rank = 0;
    for (const QString &candidate : stagingSiblings(target)) {
        const bool old = candidate.endsWith(QLatin1String(".old"));
        if (!isCompletePackage(candidate))
            continue;
        // Example: with ".A.saving-x1" and ".A.saving-x1.old" both whole, the new copy ranks 3,
        // the old one 2, and the new one is put back. If the new copy lacks its list it was
        // skipped above and the old one is taken. A whole new copy without an ".old" beside it
        // ranks 1.
        const int r = old ? 2 : (QFileInfo::exists(candidate + QStringLiteral(".old")) ? 3 : 1);
        const qint64 when = modified(candidate);
        // The time decides only between copies of equal rank. As `rank` starts at 0, the first
        // whole copy is always taken.
        if (r > rank || (r == rank && when > newest)) {
            rank = r;
            newest = when;
            chosen = candidate;
            chosenIsNew = !old;
        }
    }
    if (chosen.isEmpty())
        return false;
    // If something has appeared at the path since the check above, it is not overwritten and the
    // copy stays where it is.
    if (!renameNoReplace(chosen, target))
        return false;
    // A rename changes the parent folder, so that is the folder to sync.
    SafeFile::sync(QFileInfo(target).absolutePath());
    if (notes) {
        *notes << QStringLiteral("\"%1\" was missing after a save that did not finish; %2 was put back.")
                      .arg(QFileInfo(target).fileName(),
                           chosenIsNew ? QStringLiteral("the version being saved") : QStringLiteral("the earlier version"));
    }
    return true;
}

FTDocumentPackage::SaveResult FTDocumentPackage::save(const QString &packagePath, const QVariantMap &root,
                                                      const QList<CDDPackageEntry> &entries)
{
    const QString target = resolvedPath(packagePath);
    const QString what = documentName(packagePath);
    if (packagePath.isEmpty())
        return SafeFile::failed(QStringLiteral("The document"), ENOENT, false);
    if (target.isEmpty())
        return SafeFile::failed(what, ELOOP, lexists(packagePath));
    const QString parent = QFileInfo(target).absolutePath();
    if (!QFileInfo(parent).isDir())
        return SafeFile::failed(what, ENOENT, false);

    SaveResult result;
    // Runs before the path is examined: a package put back here makes `replacing` true, so it is
    // kept until the new one is in. The answer is not needed, since on a first save there is
    // nothing to put back.
    recover(target, &result.notes);
    struct stat old;
    // `old` is filled only when this succeeds, so `replacing` has to be tested before each use of
    // `old.st_mode`.
    const bool replacing = lexists(target, &old);
    // A package the user locked stays as it is.
    if (replacing && S_ISDIR(old.st_mode) && ::access(encoded(target).constData(), W_OK) != 0) {
        SaveResult locked = SafeFile::failed(what, errno, true);
        if (locked.failure == SafeFile::Failure::Permission)
            locked.message = QStringLiteral("%1 could not be saved because it is locked (read-only). The earlier version is intact.").arg(what);
        return locked;
    }

    // A folder that holds files but is no document (no "doc.thread") is someone's folder that
    // only shares the document's name: replacing it would delete what it holds.
    if (replacing && S_ISDIR(old.st_mode) && !holdsDocumentList(target)
        && !QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // An empty folder does not get here, as replacing it loses nothing. Neither does a plain
        // file at the path, which the new package then replaces.
        SaveResult refused = SafeFile::failed(what, EEXIST, true);
        refused.message = QStringLiteral("%1 could not be saved: \"%2\" is a folder that is not a Lumora document, and it was left as it is. Choose another name.")
                              .arg(what, QFileInfo(target).fileName());
        return refused;
    }

    // Names are checked before anything is written, because each is joined to the staging folder's
    // path and one with a separator could lead out of it.
    for (const CDDPackageEntry &entry : entries) {
        if (!CDDArchive::isPlainPackageName(entry.dataRef)) {
            SaveResult refused = SafeFile::failed(what, EINVAL, replacing);
            refused.message = QStringLiteral("%1 could not be saved: the package file name \"%2\" is not allowed.")
                                  .arg(what, entry.dataRef);
            return refused;
        }
    }
    QByteArray list;
    QString listError;
    // The list is built in memory first, so a root that cannot be written, or one too large, is
    // refused before a staging folder exists.
    if (!PropertyList::write(root, PropertyList::Format::Xml, &list, &listError)) {
        SaveResult refused = SafeFile::failed(what, EINVAL, replacing);
        refused.message = QStringLiteral("%1 could not be saved: %2").arg(what, listError);
        return refused;
    }

    // What opening refuses is never saved: the document could not be opened again.
    if (list.size() > kMaxListBytes) {
        // The size is rounded up so that the message makes sense just past the limit: 64 MB and
        // one byte is shown as 65 MB against at most 64, not as 64 against 64.
        SaveResult refused = SafeFile::failed(what, EFBIG, replacing);
        refused.message = QStringLiteral("%1 could not be saved: its list of contents would hold %2 MB, and a document "
                                         "holds at most %3 MB (it could not be opened again). Shorten its longest texts "
                                         "or divide it into several documents.")
                              .arg(what)
                              .arg((list.size() + 1024 * 1024 - 1) / (1024 * 1024))
                              .arg(kMaxListBytes / (1024 * 1024));
        if (replacing)
            refused.message += QStringLiteral(" The earlier version is intact.");
        return refused;
    }

    // The staging folder has to be in the target's own parent: rename() cannot cross file systems,
    // and stagingSiblings() looks nowhere else. mkdtemp() replaces the six X in this buffer, so
    // for "/docs/A" it then holds a path like "/docs/.A.saving-k3Tz9b".
    QByteArray pattern = encoded(QDir(parent).filePath(stagingPrefix(QFileInfo(target).fileName()) + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return SafeFile::failed(what, errno, replacing);
    const QString fresh = QFile::decodeName(pattern);
    // Every failure between here and the swap has to leave through this, or the staging folder
    // stays behind. The failure is built before the call, so the removal cannot disturb the errno
    // in it. The notes are carried over because a package may have been put back even though the
    // save failed.
    const auto abandon = [&](SaveResult failure) {
        removeAll(fresh);
        failure.notes = result.notes;
        return failure;
    };

    // The bytes written under each name, kept to tell a harmless repeat from a clash. QByteArray
    // shares its data, so the pictures are not duplicated in memory.
    QHash<QString, QByteArray> written;
    for (const CDDPackageEntry &entry : entries) {
        const auto it = written.constFind(entry.dataRef);
        if (it != written.cend()) {
            if (it.value() == entry.data)
                continue;
            SaveResult refused = SafeFile::failed(what, EINVAL, replacing);
            refused.message = QStringLiteral("%1 could not be saved: two different files are named \"%2\".")
                                  .arg(what, entry.dataRef);
            return abandon(refused);
        }
        const SafeFile::Result file = SafeFile::writeFile(QDir(fresh).filePath(entry.dataRef), entry.data, false);
        if (!file)
            return abandon(SafeFile::failed(what, file.osError, replacing));
        written.insert(entry.dataRef, entry.data);
    }
    // "doc.thread" last: its presence marks the package complete.
    const SafeFile::Result thread = SafeFile::writeFile(QDir(fresh).filePath(QLatin1String(kDocumentThreadFileName)), list, false);
    if (!thread)
        return abandon(SafeFile::failed(what, thread.osError, replacing));

    // mkdtemp() creates the folder for its owner alone (0700). Without this step a new document
    // would be closed to other users, and a replaced one would lose the permissions it had.
    const QFileDevice::Permissions defaults = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(fresh, replacing && S_ISDIR(old.st_mode) ? QFileInfo(target).permissions() : defaults);
    // Has to come before the rename: otherwise a power failure could leave the document's path
    // naming a folder whose contents never reached the disk.
    if (!SafeFile::sync(fresh))
        return abandon(SafeFile::failed(what, errno, replacing));

    if (!replacing) {
        // Something may have been created at the path since it was examined; the save then fails
        // with EEXIST rather than replace it.
        if (!renameNoReplace(fresh, target))
            return abandon(SafeFile::failed(what, errno, false));
        SafeFile::sync(parent);
    } else {
        const QString previous = exchange(fresh, target);
        if (previous.isEmpty())
            return abandon(SafeFile::failed(what, errno, true));
        // The old package is removed only after this sync, so that it is not deleted before the
        // swap itself has been sent to the disk.
        SafeFile::sync(parent);
        // The new package is already in place, so a leftover is only noted and the save still
        // counts as done.
        if (!removeAll(previous))
            result.notes << QStringLiteral("The earlier version of \"%1\" could not be removed; it stays in the hidden folder \"%2\".")
                                .arg(QFileInfo(target).fileName(), QFileInfo(previous).fileName());
    }

    // Copies left by saves that were interrupted or could not clean up go now.
    for (const QString &stale : stagingSiblings(target)) {
        if (!removeAll(stale))
            result.notes << QStringLiteral("An earlier copy of \"%1\" could not be removed; it stays in the hidden folder \"%2\".")
                                .arg(QFileInfo(target).fileName(), QFileInfo(stale).fileName());
    }
    result.notes.removeDuplicates();
    return result;
}

bool FTDocumentPackage::write(const QString &packagePath, const QVariantMap &root,
                              const QList<CDDPackageEntry> &entries, QString *error)
{
    const SaveResult result = save(packagePath, root, entries);
    // On success `error` is left as it was, so callers should go by the return value.
    if (!result && error)
        *error = result.message;
    return result.ok();
}

QString FTDocumentPackage::oversizedListMessage(const QString &documentPath, const QString &listPath)
{
    struct stat st;
    // stat() follows a link, so this measures the file that would be read. Exactly 64 MB still
    // passes, in agreement with the test in save(). A missing or irregular file gives no message
    // here and is left to the caller's own checks.
    if (::stat(encoded(listPath).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= kMaxListBytes)
        return QString();
    const qint64 megabytes = (qint64(st.st_size) + 1024 * 1024 - 1) / (1024 * 1024);
    return QStringLiteral("The document \"%1\" is too large to be opened: its list of contents \"%2\" holds %3 MB, "
                          "and a document holds at most %4 MB.")
        .arg(documentPath, QFileInfo(listPath).fileName())
        .arg(megabytes)
        .arg(kMaxListBytes / (1024 * 1024));
}

bool FTDocumentPackage::read(const QString &packagePath, QVariantMap *root, QString *error, ReadReport *report,
                             ReadMode mode)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // A link that leads back to itself (or round a loop) names no package at all.
    if (!packagePath.isEmpty() && lexists(packagePath) && resolvedPath(packagePath).isEmpty())
        return fail(QStringLiteral("The document \"%1\" cannot be opened: it is a symbolic link that leads back to itself.")
                        .arg(packagePath));
    // exists() follows links, so a dangling link counts as missing too; recover() then searches
    // beside the place the link leads to.
    if (!packagePath.isEmpty() && !QFileInfo::exists(packagePath)) {
        if (mode == ReadMode::LookOnly)
            return fail(QStringLiteral("The document \"%1\" is missing.").arg(packagePath));
        QStringList notes;
        if (recover(packagePath, &notes) && report) {
            report->notes << notes;
            // recover() also succeeds, without a note, when the package has turned up in the
            // meantime; that is not reported as a recovery.
            report->recovered = !notes.isEmpty();
        }
    }
    // Stays empty when the path is no folder, which includes a package that could not be put back;
    // the test below then refuses it.
    const QString listPath = QFileInfo(packagePath).isDir()
        ? QDir(packagePath).filePath(QLatin1String(kDocumentThreadFileName)) : QString();
    // "doc.thread" is not a name the archive hands out, so it is checked here the same way.
    const QFileInfo listInfo(listPath);
    if (listPath.isEmpty() || !listInfo.isFile())
        return fail(QStringLiteral("\"%1\" is no document package.").arg(packagePath));
    // A linked list is accepted only if it ends directly in the package folder: a link to
    // "main.xml" beside it passes, while "sub/main.xml" or a file elsewhere is refused.
    if (listInfo.isSymLink()
        && QFileInfo(listInfo.canonicalFilePath()).path() != QFileInfo(packagePath).canonicalFilePath())
        return fail(QStringLiteral("The document \"%1\" is damaged.").arg(packagePath));
    // Has to precede readFile(), so that an oversized list is never loaded.
    if (const QString oversized = oversizedListMessage(packagePath, listPath); !oversized.isEmpty())
        return fail(oversized);
    const auto result = PropertyList::readFile(listPath);
    if (!result.ok)
        return fail(QStringLiteral("The document \"%1\" cannot be read. %2").arg(packagePath, result.error));
    if (result.value.typeId() != QMetaType::QVariantMap)
        return fail(QStringLiteral("The document \"%1\" is damaged.").arg(packagePath));
    // `root` may be null, for a caller that only wants to know whether the package can be read.
    if (root)
        *root = result.value.toMap();
    return true;
}
