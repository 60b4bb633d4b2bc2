/*
 * Gives the tests their common tools: answering file dialogs, simulated drags, saved pictures,
 * clean-up at the end and work run in a forked child. Clean-up has two stages: atProgramEnd
 * collects work that runAtProgramEnd runs while the application object lives, and
 * removeAtProcessEnd leaves the private folder to an exit handler. runInChild passes the child's
 * answer back through a pipe and ends the child with _exit, so neither stage runs there.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QFileDialog>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <vector>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora::test {

void chooseInFileDialog(QFileDialog *dialog, const QString &path)
{
    if (QWidget *focus = dialog->focusWidget(); focus && focus->hasFocus())
        focus->clearFocus();
    dialog->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog *>(dialog)->accept();
}

QString artifactDir()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("artifacts"));
    QDir().mkpath(dir);
    return dir;
}

QString saveArtifact(const QImage &image, const QString &fileName)
{
    const QString path = QDir(artifactDir()).filePath(fileName);
    image.save(path);
    return path;
}

void drainEvents(int rounds)
{
    // Handlers may post further events, hence the repeated rounds; the fixed number stops work
    // that keeps posting itself.
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

namespace {

std::vector<std::function<void()>> &programEndWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}

} // namespace

void atProgramEnd(std::function<void()> work)
{
    programEndWork().push_back(std::move(work));
}

void runAtProgramEnd()
{
    std::vector<std::function<void()>> work;
    // The list is emptied before anything runs, so a second call repeats nothing. Work registered
    // as A, then B runs as B, then A.
    work.swap(programEndWork());
    for (auto it = work.rbegin(); it != work.rend(); ++it)
        (*it)();
}

void altDrag(QWidget *widget, QPointF from, QPointF by)
{
    const QPointF to = from + by;
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    // Built by hand so that the move carries both the held left button and Alt. The press before
    // it has no modifier.
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::AltModifier, to.toPoint());
}

namespace {

// Made before main() begins, so that it outlives the handler that reads it.
QString g_processFolder;
pid_t g_processFolderOwner = 0;

void removeProcessFolder()
{
    // A forked child that ends through exit() leaves the folder to the test program.
    if (!g_processFolder.isEmpty() && ::getpid() == g_processFolderOwner)
        QDir(g_processFolder).removeRecursively();
}

} // namespace

void removeAtProcessEnd(QTemporaryDir &folder)
{
    folder.setAutoRemove(false);
    g_processFolder = folder.path();
    g_processFolderOwner = ::getpid();
    // Exit handlers and static destructors run in reverse order, so static objects made after this
    // call are gone before the folder is removed.
    std::atexit(removeProcessFolder);
}

ChildOutcome runInChild(const std::function<QByteArray()> &work, int timeoutMs)
{
    ChildOutcome outcome;
    // The child's temporary files go into a folder of its own, open to a child that gives up the
    // superuser's rights and removed here once the child is done: a child ends without the
    // clean-up that removes the program's temporary folder at its end.
    QTemporaryDir childTemp;
    if (childTemp.isValid())
        QFile::setPermissions(childTemp.path(), QFileDevice::Permissions(0x7777));
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return outcome;
    const pid_t child = ::fork();
    if (child < 0)
        return outcome;
    if (child == 0) {
        ::close(out[0]);
        if (childTemp.isValid())
            ::setenv("TMPDIR", QFile::encodeName(childTemp.path()).constData(), 1);
        const QByteArray answer = work();
        for (qsizetype done = 0; done < answer.size();) {
            const ssize_t n = ::write(out[1], answer.constData() + done, size_t(answer.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(out[1]);
    QElapsedTimer clock;
    clock.start();
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    struct rusage usage {};
    for (;;) {
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // Reading goes on while the child runs: an answer larger than the pipe holds would
        // otherwise block its write until the timeout.
        if (n > 0) {
            outcome.output.append(buffer, n);
            continue;
        }
        const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
        if (done == child) {
            outcome.finished = true;
            break;
        }
        if (clock.elapsed() > timeoutMs) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            break;
        }
        ::usleep(2000);
    }
    // Takes what the child wrote between the last read above and its end.
    for (char buffer[4096];;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        outcome.output.append(buffer, n);
    }
    ::close(out[0]);
    // A child that exits with 3 or dies of a signal by itself has `finished` true and this false.
    // After a timeout both are false.
    outcome.exitedCleanly = outcome.finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome.maxResidentKiB = usage.ru_maxrss;
    return outcome;
}

} // namespace lumora::test
