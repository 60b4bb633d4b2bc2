#include "photoquill/PQRunFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The new list: ".NAME" + kTemporaryMark + the inode number in hexadecimal.
constexpr char kTemporaryMark[] = ".photoquill-";
constexpr int kInodeDigits = 16;

// The private folder: kCopyPrefix + six random characters, holding only these files.
constexpr char kCopyPrefix[] = "photoquill-";
constexpr size_t kCopyNameLength = sizeof kCopyPrefix - 1 + 6;
constexpr char kMark[] = "photoquill.lock";
constexpr const char *kCopyFiles[] = {"photo.db", "photo.db-journal", "photo.db-wal", "photo.db-shm", kMark};

// Noted for the signal handlers. A path is written while the ending signals are held back and
// counts once its flag is set; a flag is cleared by one store, which a handler sees whole.
char g_temporary[PATH_MAX];
volatile sig_atomic_t g_temporaryNoted = 0;
char g_copyFolder[PATH_MAX];
char g_copyFiles[std::size(kCopyFiles)][PATH_MAX];
volatile sig_atomic_t g_copyNoted = 0;
// One private folder is noted at a time (a run makes one; in-process readers may make more).
std::atomic<bool> s_copyClaimed{false};

// Holds the ending signals back for its life.
class EndingSignalsHeld
{
public:
    EndingSignalsHeld()
    {
        const sigset_t ending = PQRunFiles::endingSignals();
        ::pthread_sigmask(SIG_BLOCK, &ending, &m_previous);
    }
    ~EndingSignalsHeld()
    {
        const int saved = errno;
        ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
        errno = saved;
    }

private:
    sigset_t m_previous;
};

bool note(char (&buffer)[PATH_MAX], const QByteArray &path)
{
    if (size_t(path.size()) >= sizeof buffer)
        return false;
    std::memcpy(buffer, path.constData(), size_t(path.size()) + 1);
    return true;
}

QByteArray hexNumber(ino_t inode)
{
    return QByteArray::number(qulonglong(inode), 16);
}

// What the mark of a private folder holds: the folder's own inode number, which a copy of the
// folder does not have.
QByteArray markText(ino_t folder)
{
    return "photoquill " + QByteArray::number(qulonglong(folder)) + '\n';
}

// "FOLDER/.NAME.photoquill-": NAME shortened (at the start of a character) so that the longest
// inode number still makes a valid file name.
QByteArray temporaryStem(const QFileInfo &target)
{
    QByteArray name = QFile::encodeName(target.fileName());
    const qsizetype room = NAME_MAX - 1 - qsizetype(sizeof kTemporaryMark - 1) - kInodeDigits;
    if (name.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    return QFile::encodeName(target.absolutePath()) + "/." + name + kTemporaryMark;
}

bool isRegularFileOfMine(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Whether the private folder `folder` holds nothing but regular files of the names a run makes.
bool holdsOnlyRunFiles(int folder)
{
    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    bool only = true;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        bool known = false;
        for (const char *name : kCopyFiles)
            known = known || std::strcmp(entry->d_name, name) == 0;
        struct stat st;
        if (!known || ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
            only = false;
            break;
        }
    }
    ::closedir(dir);
    return only;
}

// The mark of `folder`, locked, when the folder is provably the private folder of a run that is
// over: owner-only and this user's, its mark naming the folder itself and locked by no run, and
// nothing in it but what a run makes. -1 otherwise.
int leftMark(int folder)
{
    struct stat st;
    if (::fstat(folder, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
        return -1;
    const int mark = ::openat(folder, kMark, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (mark < 0)
        return -1;
    const QByteArray expected = markText(st.st_ino);
    char text[64];
    struct stat markStat;
    const ssize_t n =
        ::fstat(mark, &markStat) == 0 && isRegularFileOfMine(markStat) ? ::read(mark, text, sizeof text) : -1;
    // A run writes its mark only once it holds the lock: a mark read whole and unlocked is a
    // run's that is over.
    if (n == expected.size() && std::memcmp(text, expected.constData(), size_t(n)) == 0
        && ::flock(mark, LOCK_EX | LOCK_NB) == 0 && holdsOnlyRunFiles(folder))
        return mark;
    ::close(mark);
    return -1;
}

} // namespace

namespace PQRunFiles {

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGALRM})
        sigaddset(&set, signal);
    return set;
}

void removeNoted()
{
    const int saved = errno;
    if (g_temporaryNoted) {
        ::unlink(g_temporary);
        g_temporaryNoted = 0;
    }
    if (g_copyNoted) {
        for (const char *file : g_copyFiles)
            ::unlink(file);
        ::rmdir(g_copyFolder);
        g_copyNoted = 0;
    }
    errno = saved;
}

int createTemporary(const QFileInfo &target, QByteArray *path)
{
    const QByteArray stem = temporaryStem(target);
    QByteArray made = stem + "XXXXXX";
    const EndingSignalsHeld held;
    const int fd = ::mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Locked while it is written, so that a later run can tell it from one a run still writes.
    ::flock(fd, LOCK_EX | LOCK_NB);
    *path = made;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        // The mark: the name takes the file's own inode number, never in place of another file.
        // A file system that cannot rename so gets a second name, and the first one goes; one
        // that has neither keeps the first name, and its file is removed by nothing but its run.
        const QByteArray marked = stem + hexNumber(st.st_ino);
        if (::renameat2(AT_FDCWD, made.constData(), AT_FDCWD, marked.constData(), RENAME_NOREPLACE) == 0) {
            *path = marked;
        } else if ((errno == EINVAL || errno == ENOSYS) && ::link(made.constData(), marked.constData()) == 0) {
            if (::unlink(made.constData()) == 0)
                *path = marked;
            else
                ::unlink(marked.constData());
        }
    }
    g_temporaryNoted = note(g_temporary, *path);
    return fd;
}

void forgetTemporary()
{
    g_temporaryNoted = 0;
}

void removeLeftTemporaries(const QFileInfo &target)
{
    const QByteArray stem = temporaryStem(target);
    const qsizetype slash = stem.lastIndexOf('/');
    const QByteArray prefix = stem.mid(slash + 1);
    DIR *dir = ::opendir(slash > 0 ? stem.left(slash).constData() : "/");
    if (!dir)
        return;
    const int folder = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QByteArray number = name.mid(prefix.size());
        if (!name.startsWith(prefix) || number.isEmpty() || number.size() > kInodeDigits)
            continue;
        const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened, named;
        // A run writing it holds its lock; the name is checked to be still the file locked.
        if (::fstat(fd, &opened) == 0 && isRegularFileOfMine(opened) && hexNumber(opened.st_ino) == number
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

CopyFolder::CopyFolder()
{
    QByteArray folder = QFile::encodeName(QDir::tempPath()) + '/' + kCopyPrefix + "XXXXXX";
    const EndingSignalsHeld held;
    if (!::mkdtemp(folder.data()))
        return;
    const QByteArray mark = folder + '/' + kMark;
    const int fd = ::open(mark.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st;
    // Locked before it is written: a mark that can be read whole is always a locked one while
    // its run goes on.
    bool marked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::stat(folder.constData(), &st) == 0;
    if (marked) {
        const QByteArray text = markText(st.st_ino);
        marked = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    }
    if (!marked) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(mark.constData());
        }
        ::rmdir(folder.constData());
        return;
    }
    m_folder = folder;
    m_mark = fd;
    bool expected = false;
    if (s_copyClaimed.compare_exchange_strong(expected, true)) {
        bool noted = note(g_copyFolder, folder);
        for (size_t i = 0; i < std::size(kCopyFiles); ++i)
            noted = noted && note(g_copyFiles[i], folder + '/' + kCopyFiles[i]);
        g_copyNoted = noted;
        m_noted = true;
    }
}

CopyFolder::~CopyFolder()
{
    if (m_mark < 0)
        return;
    for (const char *name : kCopyFiles)
        ::unlink((m_folder + '/' + name).constData());
    ::rmdir(m_folder.constData());
    if (m_noted) {
        g_copyNoted = 0;
        s_copyClaimed = false;
    }
    ::close(m_mark);
}

QString CopyFolder::databasePath() const
{
    return QFile::decodeName(m_folder + '/' + kCopyFiles[0]);
}

void removeLeftCopyFolders()
{
    DIR *dir = ::opendir(QFile::encodeName(QDir::tempPath()).constData());
    if (!dir)
        return;
    const int temporary = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kCopyPrefix, sizeof kCopyPrefix - 1) != 0
            || std::strlen(entry->d_name) != kCopyNameLength)
            continue;
        const int folder = ::openat(temporary, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        const int mark = leftMark(folder);
        if (mark >= 0) {
            for (const char *name : kCopyFiles)
                ::unlinkat(folder, name, 0);
            ::unlinkat(temporary, entry->d_name, AT_REMOVEDIR);
            ::close(mark);
        }
        ::close(folder);
    }
    ::closedir(dir);
}

} // namespace PQRunFiles
