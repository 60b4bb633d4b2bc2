#include "platform/ProgramEnd.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_journal;

void note(const char *what)
{
    if (FILE *file = std::fopen(g_journal.c_str(), "a")) {
        std::fprintf(file, "%s ", what);
        std::fclose(file);
    }
}

void first() { note("first"); }
void second() { note("second"); }
void removeScratch() { note("scratch"); }

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// A process ended at once does itself what taking the application down would have done besides
// freeing memory: the application-end routines run (last registered first, a routine registered
// twice once), then the process-end ones; a preference set through a settings object that is
// never destroyed is written, and what waits in the standard streams' buffers is written out.
TEST(ProgramEnd, EndingAtOnceRunsTheEndRoutinesAndWritesWhatIsPending)
{
    QTemporaryDir dir;
    g_journal = dir.filePath(QStringLiteral("journal")).toStdString();
    const QString out = dir.filePath(QStringLiteral("out"));
    std::fflush(nullptr);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ProgramEnd::atProcessEnd(removeScratch);
        ProgramEnd::atApplicationEnd(first);
        ProgramEnd::atApplicationEnd(second);
        ProgramEnd::atApplicationEnd(first);
        auto *kept = new QSettings; // as the main thread's own settings object, never destroyed
        kept->setValue(QStringLiteral("ProgramEndTest"), 42);
        if (!std::freopen(QFile::encodeName(out).constData(), "w", stdout))
            ::_exit(90);
        std::printf("printed");
        std::cout << " and streamed";
        ProgramEnd::endNow(7);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(contents(QString::fromStdString(g_journal)), QByteArray("first second scratch "));
    EXPECT_EQ(contents(out), QByteArray("printed and streamed"));
    QSettings settings;
    settings.sync(); // reads the file the child wrote
    EXPECT_EQ(settings.value(QStringLiteral("ProgramEndTest")).toInt(), 42);
}

// A process that hands its memory over ends as usual for whoever waits for it, and its output
// ends with it: the helper holds none of its descriptors, even while it is kept waiting (here by
// a child of the process that holds the other end of its pipe, as a fork would). The helper
// ends, unharmed, once nothing of the process is left.
TEST(ProgramEnd, HandingTheMemoryOverEndsTheProcessAsUsualAndTheHelperAfterIt)
{
    // Orphans come to this process, to be waited for here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Restore
    {
        ~Restore() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } restore;
    int output[2], release[2];
    ASSERT_EQ(::pipe(output), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(output[0]);
        ::close(release[1]);
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[1]);
        // Memory worth handing over.
        const size_t size = size_t(32) << 20;
        char *memory = static_cast<char *>(std::malloc(size));
        if (!memory)
            ::_exit(91);
        std::memset(memory, 1, size);
        const bool handed = ProgramEnd::handOverMemory();
        // Holds the process's copy of the helper's pipe until the test lets it go.
        if (::fork() == 0) {
            ::close(STDOUT_FILENO);
            char byte;
            ::_exit(::read(release[0], &byte, 1) == 1 ? 0 : 92);
        }
        const char *said = handed && !ProgramEnd::handOverMemory() ? "handed over once" : "not handed over";
        ssize_t written = ::write(STDOUT_FILENO, said, std::strlen(said));
        (void)written;
        ::_exit(7);
    }
    ::close(output[1]);
    ::close(release[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);

    std::string said;
    for (;;) {
        pollfd ready{output[0], POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 20000), 1) << "the output did not end with the process";
        char buffer[64];
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        ASSERT_GE(got, 0);
        if (got == 0)
            break;
        said.append(buffer, size_t(got));
    }
    ::close(output[0]);
    EXPECT_EQ(said, "handed over once");

    // Let the holder go: the helper then ends too. Both come here once their parent has ended.
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    ::close(release[1]);
    int ended = 0;
    for (int wait = 0; ended < 2 && wait < 2000; ++wait) {
        const pid_t pid = ::waitpid(-1, &status, __WALL | WNOHANG);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::usleep(10000);
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << pid << " ended with " << status;
        ++ended;
    }
    EXPECT_EQ(ended, 2) << "the helper did not end after the process";
}
