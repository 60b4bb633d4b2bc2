#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading and writing user files so that nothing is lost: a write either lands whole and on the
// disk, or fails with the system's reason and leaves the earlier file as it was; a read takes
// only regular files of bounded size, so that a pipe or a device named by a document can neither
// block nor flood the program.
namespace SafeFile {

// Why a save failed, in the words a user can act on.
enum class Failure {
    None,
    Permission,     // no right to write there
    ReadOnlyDisk,   // the file system is mounted read-only
    DiskFull,       // no room left, over quota, or over the file-size limit
    Missing,        // the folder to save into does not exist
    Other,
};

// The outcome of saving a document or a file: whether it landed, why not, a message for the
// user, and notes that the user should read even when the save went well (an earlier version
// put back, leftovers that could not be removed).
struct Result
{
    Failure failure = Failure::None;
    int osError = 0;  // errno of the failed step, 0 when none
    QString message;  // empty when saved
    QStringList notes;

    bool ok() const { return failure == Failure::None; }
    explicit operator bool() const { return ok(); }
};

Failure classify(int osError);
// A sentence naming what happened, e.g. "there is not enough room on the disk".
QString describe(int osError);
// A failed result for `osError`: "<what> could not be saved because <why>." and, when
// `earlierIntact` is set, "The earlier version is intact."
Result failed(const QString &what, int osError, bool earlierIntact);

// Writes `data` to `path` through a temporary file in the same folder, synced to the disk before
// it takes the place of the old file. Unbuffered: every failed write is seen.
Result writeFile(const QString &path, const QByteArray &data, bool earlierIntactOnFailure = true);

// Syncs a file or folder to the disk (a folder: the names in it). False with errno on failure.
bool sync(const QString &path);

// The default cap of reads: larger files are no pictures or lists a document can hold.
constexpr qint64 kMaxReadBytes = qint64(1) << 30;

// Opens `path` only when it is a regular file (links followed) of at most `maxBytes` and reads
// it whole. Never blocks on a pipe or device. On failure `why` (when given) tells the reason.
bool readRegularFile(const QString &path, QByteArray *data, qint64 maxBytes = kMaxReadBytes, QString *why = nullptr);

// Whether `path` is a regular file (links followed) of at most `maxBytes`, without opening it.
bool isRegularFile(const QString &path, qint64 maxBytes = kMaxReadBytes, QString *why = nullptr);

// Copies the regular file `source` (at most `maxBytes`) to the new file `destination`, which
// must not exist yet. The copy is removed again when any step fails.
bool copyRegularFile(const QString &source, const QString &destination, qint64 maxBytes = kMaxReadBytes);

} // namespace SafeFile
