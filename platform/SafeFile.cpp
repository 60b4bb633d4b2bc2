/*
 * Saves, reads, checks and copies files with POSIX calls, with QSaveFile supplying the temporary
 * file and the rename. Saving writes and syncs the temporary file's descriptor, commits it over
 * the target, then syncs the folder; a failed step becomes a Result through failed(), which uses
 * classify() for the kind and describe() for the wording. Reading and copying share openRegular(),
 * which checks type and size on the opened descriptor before any byte is read. Error numbers
 * travel through errno, so they are captured before later calls can overwrite them.
 */
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

// Groups errno values by what the user can do about them; describe() keeps finer distinctions, so
// EDQUOT and ENOSPC are both DiskFull here but read differently there.
Failure classify(int osError)
{
    switch (osError) {
    case 0:
        return Failure::None;
    case EACCES:
    case EPERM:
        return Failure::Permission;
    case EROFS:
        return Failure::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Failure::DiskFull;
    case ENOENT:
    case ENOTDIR:
        return Failure::Missing;
    default:
        return Failure::Other;
    }
}

QString describe(int osError)
{
    switch (osError) {
    case EACCES:
    case EPERM:
        return QStringLiteral("you don't have permission to write there");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case ENOSPC:
        return QStringLiteral("there is not enough room on the disk");
    case EDQUOT:
        return QStringLiteral("your disk quota is used up");
    case EFBIG:
        return QStringLiteral("a file would grow larger than the disk or your limits allow");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the folder does not exist");
    case ELOOP:
        return QStringLiteral("its symbolic links lead in a circle");
    case EIO:
        return QStringLiteral("the disk reported an error");
    default:
        // Lower-cased because the text lands in the middle of the sentence that failed() builds.
        return QString::fromLocal8Bit(strerror(osError)).toLower();
    }
}

Result failed(const QString &what, int osError, bool earlierIntact)
{
    Result result;
    // Zero means the cause is unknown. It must not reach classify() as it stands, since that would
    // give None and the failed save would answer ok(); as EIO it becomes Other.
    result.osError = osError ? osError : EIO;
    result.failure = classify(result.osError);
    if (result.failure == Failure::None)
        result.failure = Failure::Other;
    result.message = QStringLiteral("%1 could not be saved because %2.").arg(what, describe(result.osError));
    if (earlierIntact)
        result.message += QStringLiteral(" The earlier version is intact.");
    return result;
}

namespace {

// errno of a failed Qt file step: the system's own when it set one, else one matching Qt's kind.
int errnoOf(const QFileDevice &file, int saved)
{
    // Callers set errno to 0 before the Qt step, so a nonzero value here was set during it.
    if (saved)
        return saved;
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return EACCES;
    case QFileDevice::ResizeError:
    case QFileDevice::WriteError:
        return EIO;
    default:
        return EIO;
    }
}

// Loops because write() may take fewer bytes than asked. Returns true only when everything went
// out, at once for size 0; otherwise osError holds the cause.
bool writeAll(int fd, const char *data, qint64 size, int *osError)
{
    while (size > 0) {
        // Each call is capped at 1 GiB, below the most Linux transfers at once, so 2.5 GiB takes
        // at least three rounds.
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so it is reported as a full disk instead of
        // looping forever.
        if (n <= 0) {
            *osError = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Syncs to the disk; file systems that cannot sync (some network and FUSE mounts, folders on
// some) count as synced, as there is nothing more to be done there.
bool syncDescriptor(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
}

// Returns an open descriptor that the caller must close, or -1 with the reason in why, if given.
// On success size holds the length seen at opening, which callers use as their read bound.
int openRegular(const QString &path, qint64 maxBytes, qint64 *size, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return -1;
    };
    // Non-blocking, so that opening a pipe cannot wait for a writer; checked before any read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(strerror(errno)));
    struct stat st;
    // Checking the descriptor rather than the path ensures that the file examined is the one later
    // read, even if the name is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("it is not a regular file"));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return refuse(QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024)));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *size = st.st_size;
    return fd;
}

} // namespace

Result writeFile(const QString &path, const QByteArray &data, bool earlierIntactOnFailure)
{
    const QString what = QStringLiteral("The file \"%1\"").arg(QFileInfo(path).fileName());
    // Taken before the save starts, so that a failure message promises an intact earlier version
    // only if there was one.
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    // Reset so that errnoOf() does not mistake an older error for the reason this open failed.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(what, errnoOf(file, errno), earlierIntactOnFailure && existed);
    // Written straight to the descriptor, so that no buffer hides a failed write until commit()
    // (which in Qt 6.4 renames the file in even when its last flush failed).
    int osError = 0;
    // The sync has to precede commit(): renaming first could leave the new name pointing at data
    // not yet on the disk after a crash.
    if (!writeAll(file.handle(), data.constData(), data.size(), &osError) || !syncDescriptor(file.handle())) {
        // Still zero when writeAll() succeeded and the sync failed; errno is read before the
        // cleanup below can change it.
        if (!osError)
            osError = errno;
        file.cancelWriting();
        file.commit(); // discards the temporary file
        return failed(what, osError, earlierIntactOnFailure && existed);
    }
    errno = 0;
    if (!file.commit())
        return failed(what, errnoOf(file, errno), earlierIntactOnFailure && existed);
    // Makes the rename itself durable. Its result does not affect the outcome, because the new
    // file is already in place.
    sync(QFileInfo(path).absolutePath());
    return {};
}

bool sync(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool ok = syncDescriptor(fd);
    // close() may overwrite errno, which the caller reads when the sync fails.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool readRegularFile(const QString &path, QByteArray *data, qint64 maxBytes, QString *why)
{
    qint64 size = 0;
    const int fd = openRegular(path, maxBytes, &size, why);
    if (fd < 0)
        return false;
    QByteArray bytes;
    bool ok = true;
    // The whole file is allocated up front, so running out of memory becomes an ordinary failed
    // read.
    try {
        bytes.resize(qsizetype(size));
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    qint64 done = 0;
    while (ok && done < size) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    // A file that shrank or failed midway is refused and data stays untouched. Bytes appended
    // after opening are not read, and an empty file succeeds with empty data.
    if (!ok || done != size) {
        if (why)
            *why = QStringLiteral("it could not be read whole");
        return false;
    }
    if (data)
        *data = std::move(bytes);
    return true;
}

bool isRegularFile(const QString &path, qint64 maxBytes, QString *why)
{
    // stat() follows links and opens nothing, so the answer describes this moment only;
    // readRegularFile() checks again for itself.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (why)
            *why = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        if (why)
            *why = QStringLiteral("it is not a regular file");
        return false;
    }
    if (st.st_size > maxBytes) {
        if (why)
            *why = QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024));
        return false;
    }
    return true;
}

bool copyRegularFile(const QString &source, const QString &destination, qint64 maxBytes)
{
    qint64 size = 0;
    const int in = openRegular(source, maxBytes, &size, nullptr);
    if (in < 0)
        return false;
    const QByteArray to = QFile::encodeName(destination);
    // O_EXCL makes an existing destination fail here, so the unlink at the end can only concern a
    // file this call created.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[64 * 1024];
    bool ok = true;
    int osError = 0;
    for (qint64 left = size; ok && left > 0;) {
        const ssize_t n = ::read(in, buffer, size_t(std::min<qint64>(left, sizeof buffer)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the file shrank meanwhile: copy what there is
        ok = writeAll(out, buffer, n, &osError);
        left -= n;
    }
    // close() comes first in the condition so that it runs even after a failed write; it can also
    // report a write error that surfaced late, which then removes the copy.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

} // namespace SafeFile
