#include "printing/PTAutomatorWorkflow.h"

#include "foundation/CCEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

PTAutomatorWorkflow::PTAutomatorWorkflow(const QString &workflowPath) : m_workflowPath(workflowPath) {}

QString PTAutomatorWorkflow::workflowsFolder()
{
    return QDir(CCEnvironment::appLocalPath()).filePath(QStringLiteral("PDF Services"));
}

QStringList PTAutomatorWorkflow::installedWorkflows()
{
    return QDir(workflowsFolder()).entryList(QDir::Files | QDir::Executable, QDir::Name);
}

bool PTAutomatorWorkflow::isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

int PTAutomatorWorkflow::timeout()
{
    return 10 * 60 * 1000;
}

QString PTAutomatorWorkflow::executeWorkflow(const QString &fileName, const QStringList &files)
{
    if (!isPlainName(fileName))
        return QObject::tr("\"%1\" is not the name of a PDF workflow.").arg(fileName);
    return PTAutomatorWorkflow(QDir(workflowsFolder()).filePath(fileName)).executeWithFiles(files);
}

QString PTAutomatorWorkflow::executeWithFiles(const QStringList &files) const
{
    const QFileInfo info(m_workflowPath);
    const QString name = info.fileName();
    if (!info.isFile() || !info.isExecutable())
        return QObject::tr("The PDF workflow \"%1\" is not installed.").arg(name);
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(files);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return QObject::tr("The PDF workflow \"%1\" could not be started: %2").arg(name, process.errorString());
    if (!process.waitForFinished(timeout())) {
        process.kill();
        process.waitForFinished();
        return QObject::tr("The PDF workflow \"%1\" did not finish and was stopped.").arg(name);
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return QObject::tr("The PDF workflow \"%1\" crashed.").arg(name);
    if (process.exitCode() != 0)
        return QObject::tr("The PDF workflow \"%1\" failed (exit status %2).").arg(name).arg(process.exitCode());
    return QString();
}
