#pragma once

#include <QString>
#include <QStringList>

// A PDF workflow: an executable the user put in the "PDF Services" folder of the application's
// data folder, run with the paths of the exported files as its arguments (no shell). Only a
// plain file name inside that folder is ever run.
class PTAutomatorWorkflow
{
public:
    explicit PTAutomatorWorkflow(const QString &workflowPath);

    // The user's workflows folder.
    static QString workflowsFolder();
    // The installed workflows (file names), in name order; empty when the folder is missing.
    static QStringList installedWorkflows();
    // A name that stays inside the folder: not empty, no "/", not "." or "..".
    static bool isPlainName(const QString &name);
    // Runs the workflow of that file name on the files; an empty answer when it ran and exited
    // with status 0, otherwise what went wrong.
    static QString executeWorkflow(const QString &fileName, const QStringList &files);

    QString executeWithFiles(const QStringList &files) const;

    // The longest a workflow may run (milliseconds).
    static int timeout();

private:
    QString m_workflowPath;
};
