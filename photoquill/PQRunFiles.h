#pragma once

#include <QByteArray>
#include <QString>

#include <csignal>

class QFileInfo;

// The files a run of the command makes besides its output: the new list it writes beside the
// output, and the private copy of a library left half-written (in the temporary folder). They
// go whatever way the run ends: at its own end through the code that made them; on a signal
// that ends it (or the time limit) through removeNoted(), which the signal handlers call; after
// a run killed outright (SIGKILL, a power cut) through the next run, which removes only what
// provably is such a file of a run that is over, never a file that another program made or
// that a run still uses.
namespace PQRunFiles {

// The signals that end a run: SIGTERM (Lumora's Cancel and time-out), SIGINT, SIGHUP and the
// time limit's SIGALRM. They are held back while a file is made and noted, so that a handler
// never misses a file that exists.
sigset_t endingSignals();

// Removes every file noted below. Async-signal-safe: unlink() and rmdir() of paths noted
// beforehand, nothing else.
void removeNoted();

// --- The new list beside the output ---------------------------------------------------------

// Makes the new file beside `target`, ".NAME.photoquill-INODE" (INODE: the file's own inode
// number in hexadecimal, a mark that a copy, a backup or another program's file cannot carry),
// locked while it is written, and notes it. Its descriptor and, in `path`, its name; -1 with
// errno set when it cannot be made.
int createTemporary(const QFileInfo &target, QByteArray *path);
// The new file is renamed or removed: nothing more to remove on a signal.
void forgetTemporary();
// Removes the new files of runs killed while they wrote `target`: files of that name that
// carry their own inode number, belong to this user and are locked by no run.
void removeLeftTemporaries(const QFileInfo &target);

// --- The private copy of a library -----------------------------------------------------------

// A folder of this run's own in the temporary folder ($TMPDIR), "photoquill-XXXXXX", made
// owner-only and noted. It holds the mark "photoquill.lock", locked for the folder's life and
// naming the folder's inode number, beside the copy "photo.db" and its journals; removed with
// them when the object goes.
class CopyFolder
{
public:
    CopyFolder();
    ~CopyFolder();
    CopyFolder(const CopyFolder &) = delete;
    CopyFolder &operator=(const CopyFolder &) = delete;

    bool isValid() const { return m_mark >= 0; }
    // The copy of the database; its journals take the same name with "-journal" or "-wal".
    QString databasePath() const;

private:
    QByteArray m_folder;
    int m_mark = -1;
    bool m_noted = false;
};

// Removes the private folders of runs killed while they read a copy: folders of that name,
// owner-only and of this user, holding their own mark unlocked and only the files a run makes.
void removeLeftCopyFolders();

} // namespace PQRunFiles
