// How a lumorapeek run ends for whoever started it: a file manager, or a shell reading its
// output through $(…).
#include "PeekFixtures.h"

#include "foundation/CDDString.h"
#include "model/CFTADocument.h"
#include "model/CFTTextExt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// The processes whose parent is this one, running or ended and not yet waited for.
std::vector<pid_t> childrenOfThisProcess()
{
    std::vector<pid_t> children;
    const QString self = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && QString::fromLatin1(fields[1]) == self)
            children.push_back(pid);
    }
    return children;
}

// What is left in a pipe whose write ends should all be closed: false when one is still open.
bool readToTheEnd(int fd, std::string *text)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (;;) {
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            text->append(buffer, size_t(got));
        else if (got == 0)
            return true;
        else if (errno != EINTR)
            return false;
    }
}

} // namespace

// Thumbnailing file managers run the thumbnailer with its output and errors on pipes and count
// it done when the pipes end and it has been waited for. Once it has been waited for, nothing of
// it is left: no process (orphans come to this test, made their subreaper as a session manager
// or a service manager is), and both pipes are at their end at once, as nothing else holds them.
// The same whether the thumbnail is written or the request fails.
TEST(Lumorapeek, NothingOfTheRunOutlivesItForWhoeverWaits)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Disc.voskdoc"));
    ASSERT_TRUE(peek::writeProject(package, {[](CFTADocument &e) {
        peek::makeDisc(e, QColor(250, 220, 120));
        auto *text = new CFTTextExt(40, 250, 260, 60);
        text->SetString(CDDString(QStringLiteral("Summer Mix")));
        e.AddObject(text, 0, false, false);
    }}));
    ASSERT_TRUE(childrenOfThisProcess().empty()) << "a process of an earlier test is still here";
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Restore
    {
        ~Restore() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } restore;

    struct Case
    {
        const char *name;
        QString package;
        int status;
    };
    const std::vector<Case> cases{{"a thumbnail written", package, 0},
                                  {"a package missing", dir.filePath(QStringLiteral("Missing.voskdoc")), 2}};
    for (const Case &c : cases) {
        const std::string png = QFile::encodeName(dir.filePath(QStringLiteral("thumb.png"))).toStdString();
        const std::string input = QFile::encodeName(c.package).toStdString();
        std::vector<std::string> arguments{LUMORAPEEK_PATH, "--thumbnail", "256", input, png};
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int output[2], errors[2];
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        pid_t program = 0;
        const int spawned = ::posix_spawn(&program, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        ::close(errors[1]);
        ASSERT_EQ(spawned, 0) << std::strerror(spawned);

        int status = 0;
        pid_t waited = 0;
        for (int tries = 0; tries < 2000 && waited == 0; ++tries) {
            waited = ::waitpid(program, &status, WNOHANG);
            if (waited == 0)
                ::usleep(10000);
        }
        if (waited == 0) {
            ::kill(program, SIGKILL);
            ::waitpid(program, &status, 0);
        }
        // The moment the file manager learns of the end: what is left now outlives the run.
        const std::vector<pid_t> left = childrenOfThisProcess();
        std::string said, complaints;
        const bool outputEnded = readToTheEnd(output[0], &said);
        const bool errorsEnded = readToTheEnd(errors[0], &complaints);
        ::close(output[0]);
        ::close(errors[0]);
        for (const pid_t pid : left) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, __WALL);
        }

        ASSERT_EQ(waited, program) << c.name << ": the run did not end";
        ASSERT_TRUE(WIFEXITED(status)) << c.name << ": " << status;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name << ": " << complaints;
        EXPECT_TRUE(left.empty()) << c.name << ": " << left.size() << " process(es) of the run left after it";
        EXPECT_TRUE(outputEnded) << c.name << ": the output is still held open";
        EXPECT_TRUE(errorsEnded) << c.name << ": the errors are still held open";
        EXPECT_EQ(said, "") << c.name;
        EXPECT_EQ(complaints.rfind("lumorapeek: ", 0) == 0, c.status != 0) << c.name << ": " << complaints;
    }
}
