/*
 * Runs a long job on a worker thread while a window-modal sheet on the main thread shows its
 * progress and offers Cancel. launchScript checks the method, prepares the sheet and starts the
 * worker; runJob calls the method there and then hands over to scriptDone on the main thread,
 * which takes the sheet down. Counts travel between the threads as atomics and the status text
 * under a mutex, and display carries them to the widgets. Callers must check isProgressLaunching
 * first, because a launch overwrites the stored method, target and data.
 */
#include "shell/CCLaunchScriptController.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "widgets/CCWindowPlacement.h"
#include "widgets/GUIBinder.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <exception>

Q_LOGGING_CATEGORY(lcRunner, "lumora.runner")

namespace {

// Guards m_pendingStatus and m_statusPending. The counts are atomics, but a QString must not be
// read by one thread while another assigns it.
QMutex &statusMutex()
{
    static QMutex mutex;
    return mutex;
}

// Returns -1 when the target has no such method. The name "load" becomes "load(QVariant)" with
// data and "load()" without, so a method taking another argument type is not found.
int methodIndex(const QObject *target, const QByteArray &method, bool withData)
{
    const QByteArray signature = method + (withData ? "(QVariant)" : "()");
    return target->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature.constData()).constData());
}

} // namespace

CCLaunchScriptController *CCLaunchScriptController::sharedLaunchScriptController()
{
    static CCLaunchScriptController *shared = new CCLaunchScriptController;
    return shared;
}

CCLaunchScriptController::CCLaunchScriptController()
{
    ensureWindow();
}

QDialog *CCLaunchScriptController::ensureWindow()
{
    // The sheet is deleted along with a window it was shown on, and the QPointer then turns null.
    // The plain pointers to its label, bar and button are stale until they are assigned again
    // below.
    if (m_window)
        return m_window;
    m_window = new QDialog;
    m_window->setObjectName(QStringLiteral("LaunchScript"));
    m_window->setWindowTitle(FTLocalizedString("Importing", "cc"));
    m_window->setWindowFlags(CCWindowPlacement::sheetFlags(m_window->windowFlags()));
    m_window->setWindowModality(Qt::WindowModal);
    m_window->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(m_window);
    m_statusText = new QLabel(m_window);
    m_progress = new QProgressBar(m_window);
    m_progress->setTextVisible(false);
    m_abortButton = new QPushButton(FTLocalizedString("Cancel", "cc"), m_window);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_abortButton);
    layout->addWidget(m_statusText);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    // Cancel only asks the job to stop; it sees the flag at its next poll and returns.
    connect(m_abortButton, &QPushButton::clicked, this,
            [] { CAEnvironment::sharedEnvironment()->setTerminateScriptExecutionFlag(true); });
    // Escape and closing the sheet cancel too, rather than hiding a running job.
    connect(m_window, &QDialog::rejected, this, [this] {
        CAEnvironment::sharedEnvironment()->setTerminateScriptExecutionFlag(true);
        // Rejecting a QDialog hides it, so it is shown again for as long as the job still runs.
        if (isProgressLaunching())
            m_window->show();
    });
    return m_window;
}

CCLaunchScriptController::~CCLaunchScriptController()
{
    delete m_window;
}

void CCLaunchScriptController::launchScriptImporting(const char *method, QObject *target, QWidget *window,
                                                      const QVariant &data)
{
    launchScript(method, target, window, data, lableFor(FTLocalizedString("Importing", "cc"), kLabelEllipsis));
}

void CCLaunchScriptController::launchScript(const char *method, QObject *target, QWidget *window,
                                            const QVariant &data, const QString &status)
{
    const bool withData = data.isValid();
    if (!target || !method || methodIndex(target, method, withData) < 0) {
        qCWarning(lcRunner, "%s don't responds to selector %s", target ? target->metaObject()->className() : "nil",
                  method ? method : "nil");
        QApplication::beep();
        return;
    }
    ensureWindow();
    if (!status.isNull())
        m_statusText->setText(status);
    m_abortButton->setText(FTLocalizedString("Cancel", "cc"));
    m_method = method;
    m_target = target;
    m_data = data;
    m_withData = withData;

    QWidget *sheetParent = window ? window->window() : nullptr;
    if (m_window->parentWidget() != sheetParent) {
        // Setting a parent without flags would make the dialog an ordinary child widget. The flags
        // are kept and handed back, and the show() below is needed because setParent hides the
        // widget.
        const Qt::WindowFlags flags = m_window->windowFlags();
        m_window->setParent(sheetParent, flags);
    }
    m_value = 0;
    m_maximum = 0;
    m_determinate = false;
    display();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();

    m_isProgressLaunching = true;
    m_worker = QThread::create([this] { runJob(); });
    connect(m_worker, &QThread::finished, m_worker, &QObject::deleteLater);
    m_worker->start();
}

void CCLaunchScriptController::runJob()
{
    // The flag keeps its value after a job ends. Without this a job started after a cancelled one
    // would stop at its first poll.
    CAEnvironment::sharedEnvironment()->setTerminateScriptExecutionFlag(false);
    resetProgressCount();
    // A job that throws is logged and ends like any other: the sheet must not stay up.
    try {
        QObject *target = m_target.data();
        m_workingOn = target;
        // Looked up again because the target may have been destroyed since the launch. A null
        // target skips the call, and the job still ends through scriptDone.
        const int index = target ? methodIndex(target, m_method, m_withData) : -1;
        if (index >= 0) {
            const QMetaMethod method = target->metaObject()->method(index);
            // A direct connection runs the method here on the worker, whatever thread the target
            // belongs to.
            if (m_withData)
                method.invoke(target, Qt::DirectConnection, Q_ARG(QVariant, m_data));
            else
                method.invoke(target, Qt::DirectConnection);
        }
    } catch (const std::exception &e) {
        qCWarning(lcRunner) << "a long job ended with an error:" << e.what();
    } catch (...) {
        qCWarning(lcRunner) << "a long job ended with an unknown error";
    }
    // Must be cleared before the blocking call below. finishJobOf holds the main thread while it
    // waits for this, so the other order would leave both threads waiting for each other.
    m_workingOn = nullptr;
    QMetaObject::invokeMethod(this, [this] { scriptDone(); }, Qt::BlockingQueuedConnection);
}

void CCLaunchScriptController::finishJobOf(QObject *target)
{
    if (!target || m_workingOn.load() != target)
        return;
    CAEnvironment::sharedEnvironment()->setTerminateScriptExecutionFlag(true);
    // The worker's last step waits for the main thread, so this waits for the job's method only.
    while (m_workingOn.load() == target)
        QThread::msleep(2);
}

void CCLaunchScriptController::scriptDone()
{
    // Flushes a status still pending, which would otherwise replace the status line of the next
    // job.
    display();
    if (m_window) {
        m_window->hide();
        m_window->setParent(nullptr, m_window->windowFlags());
    }
    // Cleared before updateControls and scriptFinished, so code run by them already sees the
    // runner as free.
    m_isProgressLaunching = false;
    if (QObject *target = m_target.data()) {
        if (target->metaObject()->indexOfMethod("updateControls()") >= 0)
            QMetaObject::invokeMethod(target, "updateControls", Qt::DirectConnection);
    }
    // The script cancel flag stays as the job left it, so the caller can tell it was cancelled.
    CAEnvironment::sharedEnvironment()->setTerminateLightScribePrintingFlag(false);
    Q_EMIT scriptFinished();
}

void CCLaunchScriptController::setStatusString(const QString &status)
{
    if (!status.isNull()) {
        QMutexLocker lock(&statusMutex());
        m_pendingStatus = status;
        m_statusPending = true;
    }
    requestDisplay();
}

void CCLaunchScriptController::resetProgressCount()
{
    m_value = 0;
    m_maximum = 0;
    m_determinate = false;
    requestDisplay();
}

void CCLaunchScriptController::setProgressCount(quint32 count)
{
    m_value = 0;
    m_maximum = count;
    m_determinate = true;
    requestDisplay();
}

void CCLaunchScriptController::addProgressCount(quint32 count)
{
    // Extends the total and leaves the value alone: 40 of 100 with 50 added becomes 40 of 150.
    m_maximum += count;
    m_determinate = true;
    requestDisplay();
}

void CCLaunchScriptController::setProgressIndex(quint32 index)
{
    m_value = index;
    requestDisplay();
}

void CCLaunchScriptController::incrementBy(quint32 delta)
{
    m_value += delta;
    requestDisplay();
}

void CCLaunchScriptController::requestDisplay()
{
    // The report that turns the flag on posts the call and later ones return. A thousand quick
    // reports can thus share one redraw.
    if (m_displayPending.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this] { display(); }, Qt::QueuedConnection);
}

void CCLaunchScriptController::display()
{
    // Cleared before the values are read, so a report that arrives during the redraw posts another
    // one and is not lost.
    m_displayPending = false;
    ensureWindow();
    {
        QMutexLocker lock(&statusMutex());
        if (m_statusPending) {
            m_statusText->setText(m_pendingStatus);
            m_statusPending = false;
        }
    }
    if (m_determinate.load()) {
        const quint32 maximum = m_maximum.load();
        m_progress->setRange(0, int(qMin<quint32>(maximum, INT_MAX)));
        m_progress->setValue(int(qMin(m_value.load(), maximum)));
    } else {
        // A range of 0 to 0 makes QProgressBar show a busy indicator, used while no count is
        // known.
        m_progress->setRange(0, 0);
    }
}
