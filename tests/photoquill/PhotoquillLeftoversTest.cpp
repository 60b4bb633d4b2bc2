// What a run of Photoquill leaves behind: none of its own files, whatever way it ends (a signal
// or the time limit at any moment, or a kill that nothing can catch, after which the next run
// cleans up), and never a file it did not make. The real command runs with a private temporary
// folder (TMPDIR) and is stopped at chosen moments of its work by watching the folders it
// writes in.
#include "ShotwellFixture.h"

#include "common/TestSupport.h"
#include "photoquill/MLPhotoquill.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace ShotwellFixture;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool put(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

// The number of items of the whole library in the list at `path`.
qsizetype itemCount(const QString &path)
{
    return PropertyList::readFile(path).value.toMap().value(QStringLiteral("KeyList")).toList().size();
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The command started as a file manager or Lumora starts it, with `temporaryFolder` as its
// TMPDIR and its standard error into `errorFile`.
class Command
{
public:
    Command(const QStringList &arguments, const QString &temporaryFolder, const QString &errorFile)
    {
        std::vector<QByteArray> strings{QByteArray(PHOTOQUILL_PATH)};
        for (const QString &argument : arguments)
            strings.push_back(QFile::encodeName(argument));
        std::vector<QByteArray> environment;
        for (char **variable = environ; *variable; ++variable)
            if (std::strncmp(*variable, "TMPDIR=", 7) != 0)
                environment.emplace_back(*variable);
        environment.push_back("TMPDIR=" + QFile::encodeName(temporaryFolder));
        std::vector<char *> argv, envp;
        for (QByteArray &s : strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        for (QByteArray &s : environment)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const QByteArray errors = QFile::encodeName(errorFile);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Command()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    bool started() const { return m_pid > 0; }
    void send(int signal) const { ::kill(m_pid, signal); }
    void stop() const { send(SIGSTOP); }
    void resume() const { send(SIGCONT); }
    // Waits for its end: the wait status.
    int wait()
    {
        int status = -1;
        while (m_pid > 0 && ::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
};

// The names that appear in, are written in or leave the folders watched.
class Watch
{
public:
    Watch() : m_fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}
    ~Watch() { ::close(m_fd); }
    int add(const QString &folder, uint32_t mask)
    {
        return ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), mask);
    }
    struct Event
    {
        int watch;
        uint32_t mask;
        QString name;
    };
    // What happened since the last call, waiting up to 20 seconds for something; none when
    // nothing did.
    std::vector<Event> next()
    {
        std::vector<Event> events;
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, 20000) <= 0)
            return events;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                events.push_back({event->wd, event->mask, event->len ? QFile::decodeName(event->name) : QString()});
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return events;
    }

private:
    int m_fd;
};

// The moments of reading a library left half-written, through its private copy.
enum class Moment {
    FolderMade,       // the private folder is there, nothing in it yet
    DatabaseCopying,  // the database is being copied
    JournalCopying,   // the journal is being copied
    RolledBack,       // the copy is rolled back (its journal gone) and read
};
const char *nameOf(Moment moment)
{
    switch (moment) {
    case Moment::FolderMade:
        return "folder made";
    case Moment::DatabaseCopying:
        return "database being copied";
    case Moment::JournalCopying:
        return "journal being copied";
    case Moment::RolledBack:
        return "rolled back";
    }
    return "";
}

// Stops `run` (started after `watch` watched `temporaryFolder` for new folders) at `moment`:
// it is stopped at each change in the folders and let go on until the moment has come.
struct StopPoint
{
    QString copy;         // the private folder's path, once it was seen
    bool reached = false; // stopped at the moment
    bool passed = false;  // the run got past the moment before it could be stopped
};
StopPoint stopAt(Command &run, Watch &watch, int temporaryWatch, const QString &temporaryFolder, Moment moment)
{
    StopPoint point;
    bool journalSeen = false;
    for (;;) {
        const std::vector<Watch::Event> events = watch.next();
        if (events.empty())
            return point;
        run.stop();
        for (const Watch::Event &event : events) {
            if (point.copy.isEmpty() && event.watch == temporaryWatch && (event.mask & IN_ISDIR)
                && event.name.startsWith(QStringLiteral("photoquill-"))) {
                point.copy = temporaryFolder + QLatin1Char('/') + event.name;
                watch.add(point.copy, IN_CREATE | IN_DELETE);
            }
            if (event.name == QLatin1String("photo.db-journal"))
                journalSeen = true;
        }
        if (!point.copy.isEmpty()) {
            // The signal reached the run too late: its folder is gone, or so is the journal.
            const bool gone = !QFileInfo(point.copy).isDir();
            if (gone || (moment == Moment::JournalCopying && journalSeen
                         && !QFileInfo::exists(point.copy + QStringLiteral("/photo.db-journal")))) {
                point.passed = true;
                return point;
            }
            const QStringList now = entriesOf(point.copy);
            const bool journal = now.contains(QStringLiteral("photo.db-journal"));
            const bool database = now.contains(QStringLiteral("photo.db"));
            journalSeen = journalSeen || journal;
            if (moment == Moment::FolderMade || (moment == Moment::DatabaseCopying && database)
                || (moment == Moment::JournalCopying && journal)
                || (moment == Moment::RolledBack && journalSeen && database && !journal)) {
                point.reached = true;
                return point;
            }
        }
        run.resume();
    }
}

// Starts the command and stops it at `moment`: the private folder's path, empty when the moment
// never came. On a busy machine a run can get past a short moment (the journal's copy) before
// the signal reaches it; such a run is ended as the user ends it, with SIGTERM, so that it takes
// its own files with it, `undo` puts back what it may have written, and the command starts again.
QString startStoppedAt(std::unique_ptr<Command> &run, const QStringList &arguments, const QString &temporaryFolder,
                       const QString &errorFile, Moment moment, const std::function<void()> &undo = {})
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        Watch watch;
        const int top = watch.add(temporaryFolder, IN_CREATE);
        run = std::make_unique<Command>(arguments, temporaryFolder, errorFile);
        if (!run->started())
            return {};
        const StopPoint point = stopAt(*run, watch, top, temporaryFolder, moment);
        if (point.reached)
            return point.copy;
        if (!point.passed)
            return {};
        run->send(SIGTERM);
        run->resume();
        run->wait();
        if (undo)
            undo();
    }
    return {};
}

class PhotoquillLeftovers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        library = dir.filePath(QStringLiteral("photo.db"));
        halfWritten = dir.filePath(QStringLiteral("half/photo.db"));
        thumbs = dir.filePath(QStringLiteral("thumbs360"));
        outFolder = dir.filePath(QStringLiteral("out"));
        out = outFolder + QStringLiteral("/Photos.plist");
        errors = dir.filePath(QStringLiteral("errors.txt"));
        QDir().mkpath(outFolder);
        QDir().mkpath(QFileInfo(halfWritten).absolutePath());
        QString error;
        ASSERT_TRUE(writeStandardLibrary(library, thumbs, &error)) << error.toStdString();
        ASSERT_TRUE(writeHalfWrittenLibrary(halfWritten, thumbs, kBulk, &error)) << error.toStdString();
    }

    // A fresh temporary folder for the runs.
    QString temporaryFolder(const QString &name) const
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    static constexpr int kBulk = 3000;
    QTemporaryDir dir;
    QString library;
    QString halfWritten;
    QString thumbs;
    QString outFolder;
    QString out;
    QString errors;
};

TEST_F(PhotoquillLeftovers, ASignalOrTheTimeLimitWhileAHalfWrittenLibraryIsReadLeavesTheTemporaryFolderEmpty)
{
    const QByteArray databaseBytes = contents(halfWritten);
    const QByteArray journalBytes = contents(halfWritten + QStringLiteral("-journal"));
    ASSERT_TRUE(put(out, "<plist>stale</plist>"));
    const int endings[] = {SIGTERM, SIGINT, SIGHUP, SIGALRM};  // SIGALRM: the time limit
    const Moment moments[] = {Moment::FolderMade, Moment::DatabaseCopying, Moment::JournalCopying, Moment::RolledBack};
    for (const int signal : endings) {
        for (const Moment moment : moments) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " when " + nameOf(moment));
            const QString temporary = temporaryFolder(QStringLiteral("tmp-%1-%2").arg(signal).arg(int(moment)));
            std::unique_ptr<Command> run;
            ASSERT_FALSE(startStoppedAt(run, {QStringLiteral("--library"), halfWritten, out}, temporary, errors,
                                        moment, [&] { put(out, "<plist>stale</plist>"); })
                             .isEmpty());
            run->send(signal);
            run->resume();
            const int status = run->wait();
            if (signal == SIGALRM) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == MLPhotoquill::TimeLimit) << status;
                EXPECT_TRUE(contents(errors).contains("time limit")) << contents(errors).toStdString();
            } else {
                // Ended as the signal says, as whoever sent it expects.
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            }
            EXPECT_EQ(entriesOf(temporary), QStringList());
            EXPECT_EQ(entriesOf(outFolder), QStringList{QStringLiteral("Photos.plist")});
            EXPECT_EQ(contents(out), QByteArray("<plist>stale</plist>"));
        }
    }
    EXPECT_EQ(contents(halfWritten), databaseBytes);
    EXPECT_EQ(contents(halfWritten + QStringLiteral("-journal")), journalBytes);
}

TEST_F(PhotoquillLeftovers, APrivateCopyLeftByAKilledRunGoesAtTheNextRunAndNothingElse)
{
    const QString temporary = temporaryFolder(QStringLiteral("tmp"));
    // Other programs' things under names like those of the private copies: a folder without
    // Photoquill's mark (with a database of its own in it) and a plain file.
    const QString unmarked = temporary + QStringLiteral("/photoquill-aB3dE9");
    ASSERT_TRUE(QDir().mkpath(unmarked));
    ASSERT_EQ(::chmod(QFile::encodeName(unmarked).constData(), 0700), 0);
    ASSERT_TRUE(put(unmarked + QStringLiteral("/photo.db"), "someone's own database"));
    const QString plainFile = temporary + QStringLiteral("/photoquill-q1w2e3");
    ASSERT_TRUE(put(plainFile, "notes"));

    // A run killed outright (nothing can catch SIGKILL) while it copies the library.
    QString killedCopy;
    {
        std::unique_ptr<Command> killed;
        killedCopy = startStoppedAt(killed, {QStringLiteral("--library"), halfWritten, out}, temporary, errors,
                                    Moment::DatabaseCopying);
        ASSERT_FALSE(killedCopy.isEmpty());
        killed->send(SIGKILL);
        const int status = killed->wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    ASSERT_TRUE(QFileInfo(killedCopy).isDir());
    // The same files copied into a folder of another name: not what a run left there.
    const QString copied = temporary + QStringLiteral("/photoquill-c0p1ed");
    ASSERT_TRUE(QDir().mkpath(copied));
    ASSERT_EQ(::chmod(QFile::encodeName(copied).constData(), 0700), 0);
    for (const QString &name : entriesOf(killedCopy))
        ASSERT_TRUE(QFile::copy(killedCopy + QLatin1Char('/') + name, copied + QLatin1Char('/') + name));
    const QStringList copiedNames = entriesOf(copied);
    ASSERT_FALSE(copiedNames.isEmpty());

    // A run still reading its copy (stopped meanwhile).
    const QString liveOut = outFolder + QStringLiteral("/Live.plist");
    std::unique_ptr<Command> live;
    const QString liveCopy = startStoppedAt(live, {QStringLiteral("--library"), halfWritten, liveOut}, temporary,
                                            dir.filePath(QStringLiteral("live-errors.txt")), Moment::JournalCopying);
    ASSERT_FALSE(liveCopy.isEmpty());
    const QStringList liveNames = entriesOf(liveCopy);

    // The next run (of a library that needs no copy) removes the killed run's copy only.
    Command next({QStringLiteral("--library"), library, out}, temporary, errors);
    const int nextStatus = next.wait();
    EXPECT_TRUE(WIFEXITED(nextStatus) && WEXITSTATUS(nextStatus) == 0) << contents(errors).toStdString();
    EXPECT_FALSE(QFileInfo::exists(killedCopy));
    const QStringList others{QStringLiteral("photoquill-aB3dE9"), QStringLiteral("photoquill-c0p1ed"),
                             QStringLiteral("photoquill-q1w2e3")};
    QStringList withLive = others;
    withLive << QFileInfo(liveCopy).fileName();
    withLive.sort();
    EXPECT_EQ(entriesOf(temporary), withLive);
    EXPECT_EQ(entriesOf(liveCopy), liveNames);
    EXPECT_EQ(entriesOf(copied), copiedNames);
    EXPECT_EQ(contents(unmarked + QStringLiteral("/photo.db")), QByteArray("someone's own database"));
    EXPECT_EQ(contents(plainFile), QByteArray("notes"));

    // The stopped run goes on, lists the library and takes its copy with it.
    live->resume();
    const int liveStatus = live->wait();
    EXPECT_TRUE(WIFEXITED(liveStatus) && WEXITSTATUS(liveStatus) == 0) << liveStatus;
    EXPECT_EQ(itemCount(liveOut), 22 + kBulk);
    EXPECT_EQ(entriesOf(temporary), others);
}

TEST_F(PhotoquillLeftovers, BesideTheOutputOnlyItsOwnNewFileLeftByAKilledRunIsRemoved)
{
    QString error;
    ASSERT_TRUE(addPhotos(library, kBulk, &error)) << error.toStdString();
    const QString temporary = temporaryFolder(QStringLiteral("tmp"));
    ASSERT_TRUE(put(out, "<plist>stale</plist>"));
    // Files beside the output whose names begin like Photoquill's new files.
    struct Neighbour
    {
        const char *name;
        QByteArray bytes;
        mode_t mode;
    };
    const Neighbour neighbours[] = {
        {".Photos.plist.backup", "precious", 0644},             // a hidden backup the user made
        {".Photos.plist.bak123", "<plist>backup</plist>", 0444},  // six characters, read-only
        {".Photos.plist.k1Lled", "<?xml", 0600},                // six characters, as mkstemp makes them
        {".Photos.plist.Ab12Cd", "half", 0600},                 // another program's file being written
        {".Photos.plist.photoquill-2a", "<?xml", 0600},         // Photoquill's kind of name, not its own file
        {".Photos.plist.photoquill-", "", 0600},                 // ... and with no number at all
    };
    QStringList expected{QStringLiteral("Photos.plist")};
    for (const Neighbour &neighbour : neighbours) {
        const QString path = outFolder + QLatin1Char('/') + QLatin1String(neighbour.name);
        ASSERT_TRUE(put(path, neighbour.bytes, neighbour.mode));
        expected << QLatin1String(neighbour.name);
    }
    struct stat named {};
    const QString ownKindOfName = outFolder + QStringLiteral("/.Photos.plist.photoquill-2a");
    ASSERT_EQ(::stat(QFile::encodeName(ownKindOfName).constData(), &named), 0);
    ASSERT_NE(named.st_ino, 0x2au) << "the name must not carry the file's own number";
    expected.sort();
    const QStringList arguments{QStringLiteral("--library"), library, QStringLiteral("--thumbnails"), thumbs, out};
    // Starts a run and stops it while it writes its new list: the new file's name. A run that
    // got to the end of its list before the signal reached it is let finish, and another starts.
    auto startStoppedWhileWriting = [&](std::unique_ptr<Command> &run, const QString &errorFile) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            Watch watch;
            watch.add(outFolder, IN_MODIFY);
            run = std::make_unique<Command>(arguments, temporary, errorFile);
            if (!run->started())
                return QString();
            QString name;
            for (std::vector<Watch::Event> events; name.isEmpty() && !(events = watch.next()).empty();) {
                for (const Watch::Event &event : events) {
                    if (!expected.contains(event.name)) {
                        run->stop();
                        name = event.name;
                        break;
                    }
                }
            }
            if (name.isEmpty())
                return QString();
            if (QFileInfo::exists(outFolder + QLatin1Char('/') + name))
                return name;
            run->resume();
            run->wait();
        }
        return QString();
    };

    // A run killed outright while it writes the list.
    {
        std::unique_ptr<Command> killed;
        ASSERT_FALSE(startStoppedWhileWriting(killed, errors).isEmpty());
        killed->send(SIGKILL);
        killed->wait();
    }
    QStringList left = entriesOf(outFolder);
    for (const QString &name : expected)
        left.removeOne(name);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();

    // A run writing the same list meanwhile (stopped while it writes).
    std::unique_ptr<Command> live;
    const QString liveNew = startStoppedWhileWriting(live, dir.filePath(QStringLiteral("live-errors.txt")));
    ASSERT_FALSE(liveNew.isEmpty());

    // The next run removes the killed run's file only.
    Command next(arguments, temporary, errors);
    const int status = next.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << contents(errors).toStdString();
    QStringList withLive = expected;
    withLive << liveNew;
    withLive.sort();
    EXPECT_EQ(entriesOf(outFolder), withLive);
    for (const Neighbour &neighbour : neighbours) {
        const QString path = outFolder + QLatin1Char('/') + QLatin1String(neighbour.name);
        EXPECT_EQ(contents(path), neighbour.bytes) << neighbour.name;
        EXPECT_EQ(modeOf(path), neighbour.mode) << neighbour.name;
    }
    EXPECT_EQ(itemCount(out), 22 + kBulk);

    // The stopped run goes on and replaces the list in turn.
    live->resume();
    const int liveStatus = live->wait();
    EXPECT_TRUE(WIFEXITED(liveStatus) && WEXITSTATUS(liveStatus) == 0) << liveStatus;
    EXPECT_EQ(entriesOf(outFolder), expected);
    EXPECT_EQ(entriesOf(temporary), QStringList());
}

} // namespace
