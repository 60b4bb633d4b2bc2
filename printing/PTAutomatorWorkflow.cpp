/*
 * Finds the user's PDF workflows and runs one as a child process, waiting in a local event loop
 * until it ends. A named run checks the name, builds the path inside the workflows folder and
 * passes on to executeWithFiles. There the process, two timers and a progress object meet: a
 * cancel or the time limit asks the process to stop, and its finish ends the loop. The time limit
 * and the progress factory are shared by all runs in the program.
 */
#include "printing/PTAutomatorWorkflow.h"

#include "foundation/CCEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int kDefaultTimeout = 10 * 60 * 1000;
// How long a workflow asked to stop (SIGTERM) has before it is killed.
constexpr int kTerminateGrace = 2000;

// A function static, so it is set up on first use and does not depend on the start-up order of
// other files.
int &timeoutSetting()
{
    static int milliseconds = kDefaultTimeout;
    return milliseconds;
}

PTAutomatorWorkflow::ProgressFactory &progressFactory()
{
    static PTAutomatorWorkflow::ProgressFactory factory;
    return factory;
}

} // namespace

PTAutomatorWorkflow::PTAutomatorWorkflow(const QString &workflowPath) : m_workflowPath(workflowPath) {}

QString PTAutomatorWorkflow::workflowsFolder()
{
    return QDir(CCEnvironment::appLocalPath()).filePath(QStringLiteral("PDF Services"));
}

QStringList PTAutomatorWorkflow::installedWorkflows()
{
    return QDir(workflowsFolder()).entryList(QDir::Files | QDir::Executable, QDir::Name);
}

// "..pdf" passes, while "a/b" and ".." do not. A NUL is refused too, since a file name cannot hold
// one.
bool PTAutomatorWorkflow::isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

int PTAutomatorWorkflow::timeout()
{
    return timeoutSetting();
}

void PTAutomatorWorkflow::setTimeout(int milliseconds)
{
    timeoutSetting() = milliseconds > 0 ? milliseconds : kDefaultTimeout;
}

void PTAutomatorWorkflow::setProgressFactory(ProgressFactory factory)
{
    progressFactory() = std::move(factory);
}

PTAutomatorWorkflow::ProgressFactory PTAutomatorWorkflow::currentProgressFactory()
{
    return progressFactory();
}

QString PTAutomatorWorkflow::executeWorkflow(const QString &fileName, const QStringList &files, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (!isPlainName(fileName))
        return QObject::tr("\"%1\" is not the name of a PDF workflow.").arg(fileName);
    return PTAutomatorWorkflow(QDir(workflowsFolder()).filePath(fileName)).executeWithFiles(files, cancelled);
}

// Blocks the caller until the process has ended, but events are handled meanwhile, so other code
// of the program may run during the call.
QString PTAutomatorWorkflow::executeWithFiles(const QStringList &files, bool *cancelled) const
{
    if (cancelled)
        *cancelled = false;
    const QFileInfo info(m_workflowPath);
    const QString name = info.fileName();
    if (!info.isFile() || !info.isExecutable())
        return QObject::tr("The PDF workflow \"%1\" is not installed.").arg(name);
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(files);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Nothing here reads the workflow's output, so it is discarded; its error text goes to the
    // program's own error stream.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return QObject::tr("The PDF workflow \"%1\" could not be started: %2").arg(name, process.errorString());

    // Watched from an event loop: the windows keep drawing, the progress window's Cancel and the
    // time limit stop the workflow (asked first, killed if it does not end).
    std::unique_ptr<PTWorkflowProgress> progress = progressFactory() ? progressFactory()() : nullptr;
    // Covers both a missing factory and one that returns null, so the rest can use the object
    // without checks.
    if (!progress)
        progress = std::make_unique<PTWorkflowProgress>();
    bool userCancelled = false, timedOut = false;
    QEventLoop loop;
    QTimer limit, grace;
    limit.setSingleShot(true);
    grace.setSingleShot(true);
    // Shared by the cancel and the time limit. A second request while the grace period runs is
    // ignored, so repeated cancels cannot put off the kill.
    auto stop = [&process, &grace] {
        if (process.state() == QProcess::NotRunning || grace.isActive())
            return;
        process.terminate();
        grace.start(kTerminateGrace);
    };
    // With the default limit, a workflow that ignores the request is killed 602 seconds after the
    // wait began.
    QObject::connect(&grace, &QTimer::timeout, &process, [&process] { process.kill(); });
    QObject::connect(&limit, &QTimer::timeout, &process, [&] {
        timedOut = true;
        stop();
    });
    QObject::connect(progress.get(), &PTWorkflowProgress::cancelRequested, &process, [&] {
        userCancelled = true;
        stop();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    limit.start(timeout());
    progress->begin(name);
    // The process may already have ended while the progress was being shown. Its signal to a loop
    // not yet running is lost, so entering the loop then would wait for nothing.
    if (process.state() != QProcess::NotRunning)
        loop.exec(progress->takesUserInput() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    progress->end();
    // The loop can also end for another reason, such as the application quitting; the process must
    // not outlive its QProcess object.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }

    // The order of these checks matters: a stopped process usually counts as crashed, so cancel
    // and time limit are told apart first. Cancel wins when both happened.
    if (userCancelled) {
        if (cancelled)
            *cancelled = true;
        return QString();
    }
    if (timedOut)
        return QObject::tr("The PDF workflow \"%1\" did not finish and was stopped.").arg(name);
    // The exit code has a meaning only after a normal exit, so this comes before it is read.
    if (process.exitStatus() != QProcess::NormalExit)
        return QObject::tr("The PDF workflow \"%1\" crashed.").arg(name);
    if (process.exitCode() != 0)
        return QObject::tr("The PDF workflow \"%1\" failed (exit status %2).").arg(name).arg(process.exitCode());
    return QString();
}
