#include "shell/CCApplication.h"

#include "foundation/FTBundle.h"
#include "platform/ProcessTag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <exception>

namespace {

void tellInternalError(const QString &message)
{
    QMessageBox::critical(QApplication::activeWindow(), FTLocalizedString("Internal error", "cc"), message);
}

CCApplication::Teller &teller()
{
    static CCApplication::Teller t = &tellInternalError;
    return t;
}

bool g_crashed = false;
int g_crashWhenException = -1; // -1: as the bundle says

void fatalSignal(int signal)
{
    // The marker written at start stays; the default action ends the process.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

CCApplication::CCApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

CCApplication::~CCApplication() = default;

bool CCApplication::notify(QObject *receiver, QEvent *event)
{
    // A widget shown asks to be drawn by an event it posts to itself; when the window system
    // exposes the window before those are handled (offscreen at once, on X as soon as the window
    // is mapped), the window's first frame draws every widget and the requests then draw them all
    // again. Handled before the expose, they only mark what the first frame draws anyway. The
    // layouts that the widgets put together asked to be redone likewise: redone after the first
    // frame, a scroll area's layout raises its scroll bars and the controls beside them, which
    // are drawn a second time. Redone first, the first frame shows the window as laid out.
    if (event->type() == QEvent::Expose && receiver->isWindowType()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void CCApplication::failedDelivery(const QString &what)
{
    if (reportException(what))
        std::abort();
}

bool CCApplication::reportException(const QString &what)
{
    qCritical("Exception in an event handler: %s", qPrintable(what));
    if (crashWhenException())
        return true;
    const QString message =
        FTLocalizedString("An internal error occurred: %@. Save your work; Lumora goes on running.", "cc")
            .replace(QStringLiteral("%@"), what);
    // Told from the event loop, not from inside the handler that failed.
    QTimer::singleShot(0, qApp, [message] { teller()(message); });
    return false;
}

bool CCApplication::crashWhenException()
{
    if (g_crashWhenException >= 0)
        return g_crashWhenException == 1;
    return FTBundleInfo(QStringLiteral("FTCrashWhenException")).toBool();
}

void CCApplication::setCrashWhenException(bool crash)
{
    g_crashWhenException = crash ? 1 : 0;
}

void CCApplication::setExceptionTeller(Teller t)
{
    teller() = t ? std::move(t) : Teller(&tellInternalError);
}

namespace {

const QString kMarkerPrefix = QStringLiteral("running-");
// The marker of releases that kept one for all instances; it holds the pid.
const QString kSharedMarker = QStringLiteral("running");

QDir markerFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace

QString CCApplication::crashMarkerPath()
{
    return markerFolder().filePath(kMarkerPrefix + ProcessTag::current());
}

QStringList CCApplication::crashedMarkers()
{
    QStringList crashed;
    const QDir folder = markerFolder();
    // Picked by name here: a name filter would build a regular expression for one look.
    for (const QString &name : folder.entryList(QDir::Files)) {
        if (!name.startsWith(kMarkerPrefix) && name != kSharedMarker)
            continue;
        QString tag = name.mid(kMarkerPrefix.size());
        if (name == kSharedMarker) {
            QFile marker(folder.filePath(name));
            tag = marker.open(QIODevice::ReadOnly) ? QString::fromLatin1(marker.read(64)).trimmed() : QString();
        }
        // Another instance that still runs has not crashed.
        if (!ProcessTag::isAlive(tag))
            crashed << folder.filePath(name);
    }
    return crashed;
}

bool CCApplication::previousLaunchCrashed()
{
    return !crashedMarkers().isEmpty();
}

void CCApplication::forgetCrashes(const QStringList &markers)
{
    const QString own = QFileInfo(crashMarkerPath()).absoluteFilePath();
    for (const QString &marker : markers)
        if (QFileInfo(marker).absoluteFilePath() != own)
            QFile::remove(marker);
}

void CCApplication::writeCrashMarker()
{
    QDir().mkpath(QFileInfo(crashMarkerPath()).absolutePath());
    QFile marker(crashMarkerPath());
    if (marker.open(QIODevice::WriteOnly))
        marker.write(ProcessTag::current().toLatin1());
}

void CCApplication::removeCrashMarker()
{
    if (!g_crashed)
        QFile::remove(crashMarkerPath());
}

void CCApplication::installCrashHandlers()
{
    std::set_terminate([] {
        g_crashed = true;
        std::abort();
    });
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, fatalSignal);
}
