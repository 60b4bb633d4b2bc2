#include "platform/ProgramEnd.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <string>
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
