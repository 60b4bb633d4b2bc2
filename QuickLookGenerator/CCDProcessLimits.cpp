#include "QuickLookGenerator/CCDProcessLimits.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <malloc.h>
#include <mutex>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using CCDProcessLimits::kExitAborted;

std::mutex g_mutex;
std::condition_variable g_stop;
bool g_stopped = false;
// When the run must have ended; set once by install().
std::chrono::steady_clock::time_point g_deadline = std::chrono::steady_clock::time_point::max();
// Filled once before the watchdog starts; read by it only.
char g_temporaryFolder[4096] = {0};

void say(const char *message)
{
    ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
    (void)ignored;
}

// Removes a folder tree with system calls only: it runs where memory is exhausted or the
// process is dying (no allocation, no locks). The run's folder is shallow and small.
void removeTree(int parent, const char *name, int depth)
{
    if (depth > 16)
        return;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        alignas(8) char entries[4096];
        // Deleting while reading may hide entries from this pass: read again until empty.
        for (int pass = 0; pass < 64; ++pass) {
            ::lseek(fd, 0, SEEK_SET);
            bool removedAny = false;
            long got;
            while ((got = ::syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
                for (long at = 0; at < got;) {
                    const auto *entry = reinterpret_cast<const struct dirent64 *>(entries + at);
                    at += entry->d_reclen;
                    const char *child = entry->d_name;
                    if (std::strcmp(child, ".") == 0 || std::strcmp(child, "..") == 0)
                        continue;
                    if (::unlinkat(fd, child, 0) != 0)
                        removeTree(fd, child, depth + 1);
                    removedAny = true;
                }
            }
            if (!removedAny)
                break;
        }
        ::close(fd);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

void removeTemporaryFolder()
{
    if (g_temporaryFolder[0])
        removeTree(AT_FDCWD, g_temporaryFolder, 0);
}

[[noreturn]] void endRun(const char *message, int status)
{
    say(message);
    removeTemporaryFolder();
    ::_exit(status);
}

void outOfMemory()
{
    endRun("lumorapeek: the document needs more memory than a preview may use\n", CCDProcessLimits::kExitMemoryLimit);
}

void terminated()
{
    // An exception nobody caught: std::bad_alloc from a container or Qt's own checks.
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc &) {
            outOfMemory();
        } catch (...) {
        }
    }
    endRun("lumorapeek: the preview failed unexpectedly\n", kExitAborted);
}

// An abort or a fault (a library's assertion or unchecked pointer, most often after an
// allocation failed under the limit) still ends the run with a message and without leaving
// the temporary folder behind.
void aborted(int)
{
    endRun("lumorapeek: the preview was given up (out of memory or a damaged document)\n", kExitAborted);
}

void makeTemporaryFolder()
{
    // The user's runtime folder is memory-backed where the desktop provides one: copies made
    // during the run cost no disk writes.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString parent = !runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable()
        ? runtime : QDir::tempPath();
    const QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/lumorapeek-XXXXXX"));
    if (pattern.size() >= qsizetype(sizeof g_temporaryFolder))
        return;
    std::memcpy(g_temporaryFolder, pattern.constData(), size_t(pattern.size()) + 1);
    if (!::mkdtemp(g_temporaryFolder)) {
        g_temporaryFolder[0] = 0;
        return;
    }
    // Everything the run puts aside goes here, and so do settings: the model may write
    // defaults back, and a preview changes nothing of the user's.
    ::setenv("TMPDIR", g_temporaryFolder, 1);
    const QString settings = QFile::decodeName(g_temporaryFolder) + QStringLiteral("/settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QByteArray(g_temporaryFolder) + "/runtime";
        if (::mkdir(runtime.constData(), 0700) == 0)
            ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    }
}

} // namespace

namespace CCDProcessLimits {

void install(std::chrono::milliseconds wallClock, std::uint64_t addressSpaceBytes, int imageAllocationMegabytes)
{
    // Few malloc arenas: each reserves address space that would count against the limit.
    ::mallopt(M_ARENA_MAX, 2);
    struct rlimit limit;
#if defined(LUMORA_ADDRESS_SANITIZER)
    (void)addressSpaceBytes;
    if (false) {
#else
    if (::getrlimit(RLIMIT_AS, &limit) == 0) {
#endif
        const rlim_t wanted = rlim_t(addressSpaceBytes);
        if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > wanted) {
            limit.rlim_cur = wanted;
            if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
                limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_AS, &limit);
        }
    }
    std::set_new_handler(outOfMemory);
    std::set_terminate(terminated);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = aborted;
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        ::sigaction(signal, &action, nullptr);
    QImageReader::setAllocationLimit(imageAllocationMegabytes);
    makeTemporaryFolder();

    g_deadline = std::chrono::steady_clock::now() + wallClock;
    std::thread([wallClock] {
        std::unique_lock<std::mutex> lock(g_mutex);
        if (!g_stop.wait_for(lock, wallClock, [] { return g_stopped; }))
            endRun("lumorapeek: the preview took too long and was given up\n", kExitTimeLimit);
    }).detach();
}

namespace {

std::uint64_t tightened(const char *variable, std::uint64_t standard, std::uint64_t unit)
{
    bool ok = false;
    const qlonglong value = qEnvironmentVariable(variable).toLongLong(&ok);
    if (!ok || value <= 0 || std::uint64_t(value) > standard / unit)
        return standard;
    return std::uint64_t(value) * unit;
}

} // namespace

std::chrono::milliseconds wallClockLimit(std::chrono::milliseconds standard)
{
    return std::chrono::milliseconds(tightened("LUMORAPEEK_TIME_LIMIT_MS", std::uint64_t(standard.count()), 1));
}

std::uint64_t addressSpaceLimit(std::uint64_t standardBytes)
{
    return tightened("LUMORAPEEK_MEMORY_LIMIT_MB", standardBytes, std::uint64_t(1) << 20);
}

QString temporaryFolder()
{
    return QFile::decodeName(g_temporaryFolder);
}

void disarm()
{
    {
        // The watchdog holds this lock from the moment it gives up until the process ends.
        std::lock_guard<std::mutex> lock(g_mutex);
        // The watchdog thread may not have been given the processor yet on a busy machine: the
        // limit holds all the same.
        if (!g_stopped && std::chrono::steady_clock::now() >= g_deadline)
            endRun("lumorapeek: the preview took too long and was given up\n", kExitTimeLimit);
        g_stopped = true;
    }
    g_stop.notify_all();
}

void release()
{
    disarm();
    removeTemporaryFolder();
}

} // namespace CCDProcessLimits
