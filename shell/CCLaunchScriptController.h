#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <atomic>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QWidget;

// The one runner of long work. A caller on the main thread hands it a job (a method of a
// target object) and a window; the runner shows a window-modal progress sheet on that window,
// runs the job on a worker thread of its own and ends the sheet on the main thread when the
// job returns. The job reports progress through the runner (from its thread: every report is
// delivered to the sheet on the main thread) and polls the environment's cancel flag
// (`isTerminateScriptExecutionFlag`), which the sheet's Cancel button sets.
//
// One job at a time: callers ask isProgressLaunching() first and, while a job runs, do their
// work directly (reporting into the running job's sheet).
class CCLaunchScriptController : public QObject
{
    Q_OBJECT
public:
    static CCLaunchScriptController *sharedLaunchScriptController();

    // Starts `method` of `target` (an invokable method or slot taking no argument, or one
    // QVariant when `data` is valid). A target without such a method is logged, beeps and
    // changes nothing. A null `status` keeps the previous status line.
    void launchScript(const char *method, QObject *target, QWidget *window, const QVariant &data = QVariant(),
                      const QString &status = QString());
    // The same with the status "Importing…".
    void launchScriptImporting(const char *method, QObject *target, QWidget *window, const QVariant &data);

    // Called on the main thread by a target that is going away: a job running on it is asked to
    // stop (the cancel flag) and waited for until its method has returned.
    void finishJobOf(QObject *target);
    // From the launch until the end has run on the main thread.
    bool isProgressLaunching() const { return m_isProgressLaunching.load(); }

    // Progress reports, callable from any thread.
    void setStatusString(const QString &status);
    void resetProgressCount();
    void setProgressCount(quint32 count);
    void addProgressCount(quint32 count);
    void setProgressIndex(quint32 index);
    void incrementBy(quint32 delta);

    // The progress sheet and its parts.
    QDialog *window() { return ensureWindow(); }
    QProgressBar *progress() { ensureWindow(); return m_progress; }
    QLabel *statusText() { ensureWindow(); return m_statusText; }
    QPushButton *abortButton() { ensureWindow(); return m_abortButton; }

Q_SIGNALS:
    // Emitted on the main thread after a job's end has run.
    void scriptFinished();

private:
    CCLaunchScriptController();
    ~CCLaunchScriptController() override;

    // The worker thread's body.
    void runJob();
    void scriptDone();
    // Delivers the progress state to the sheet on the main thread (coalesced).
    void requestDisplay();
    void display();

    // The sheet is a child of the window it is shown on; it is made again when that window
    // took it along when it closed.
    QDialog *ensureWindow();

    QPointer<QDialog> m_window;
    QProgressBar *m_progress = nullptr;
    QLabel *m_statusText = nullptr;
    QPushButton *m_abortButton = nullptr;

    QByteArray m_method;
    QPointer<QObject> m_target;
    QVariant m_data;
    bool m_withData = false;
    QThread *m_worker = nullptr;
    // The target whose method the worker is in, while it is.
    std::atomic<QObject *> m_workingOn { nullptr };
    std::atomic<bool> m_isProgressLaunching { false };

    // Progress as reported by the job; the sheet shows it on the main thread.
    std::atomic<quint32> m_value { 0 };
    std::atomic<quint32> m_maximum { 0 };
    std::atomic<bool> m_determinate { false };
    std::atomic<bool> m_displayPending { false };
    QString m_pendingStatus;
    bool m_statusPending = false;
};
