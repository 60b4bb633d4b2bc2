#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the user sees while a PDF workflow runs: its name and a Cancel. The windows library
// installs a window (PTAutomatorWorkflow::setProgressFactory); this base shows nothing and the
// wait keeps user input back.
class PTWorkflowProgress : public QObject
{
    Q_OBJECT
public:
    // Shown before the run waits for the workflow; `name` is the workflow's file name.
    virtual void begin(const QString &name) { Q_UNUSED(name) }
    // The run ended: finished, failed, cancelled or stopped at the time limit.
    virtual void end() {}
    // Whether the wait lets user input through (a window of its own takes the Cancel).
    virtual bool takesUserInput() const { return false; }

Q_SIGNALS:
    // The user asked to stop the workflow.
    void cancelRequested();
};

// A PDF workflow: an executable the user put in the "PDF Services" folder of the application's
// data folder, run with the paths of the exported files as its arguments (no shell). Only a
// plain file name inside that folder is ever run. The workflow runs as a child process watched
// from the event loop (windows keep drawing) behind its progress window, whose Cancel stops it.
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
    // with status 0, otherwise what went wrong. A run the user cancelled answers empty with
    // `cancelled` set.
    static QString executeWorkflow(const QString &fileName, const QStringList &files, bool *cancelled = nullptr);

    QString executeWithFiles(const QStringList &files, bool *cancelled = nullptr) const;

    // The longest a workflow may run (milliseconds); tests shorten it (0 restores 10 minutes).
    static int timeout();
    static void setTimeout(int milliseconds);

    // Makes the progress of each run (null: none shown).
    using ProgressFactory = std::function<std::unique_ptr<PTWorkflowProgress>()>;
    static void setProgressFactory(ProgressFactory factory);
    // The factory in use (a test that replaces it puts this one back).
    static ProgressFactory currentProgressFactory();

private:
    QString m_workflowPath;
};
