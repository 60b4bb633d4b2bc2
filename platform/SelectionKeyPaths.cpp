/*
 * Builds key paths by appending a suffix to one of three fixed bases, and turns binding markers
 * into null variants. The char-pointer overloads go through fromChars(), so both kinds of suffix
 * meet the same checks in join(). The functions keep no state between calls.
 */
#include "platform/SelectionKeyPaths.h"

#include "platform/KeyValueObject.h"

#include <QFile>
#include <QLoggingCategory>

#include <csignal>

Q_LOGGING_CATEGORY(lcKeyPaths, "lumora.keypaths")

namespace {

const QString kMainWCContent = QStringLiteral("delegate.mainWCController.content");
const QString kMainWCSelection = QStringLiteral("delegate.mainWCController.selection");
const QString kSelComp = QStringLiteral("delegate.mainWCController.selection.selectedComponentsController.selectedObjects");
const QString kSelComp2 = QStringLiteral("delegate.mainWCController.selection.selectedComponents2Controller.selectedObjects");

// Reads the TracerPid entry the kernel keeps for this process: a trimmed value of "0" means no
// tracer, another number is the tracer's process id. An unreadable file counts as no debugger.
bool debuggerAttached()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed() != "0";
    return false;
}

QString join(const QString &base, const QString &suffix)
{
    if (suffix.isNull())
        return base;
    if (suffix == QLatin1String(".")) {
        // A suffix of a lone "." is a slip of the caller: stop in the debugger when there is
        // one, then build the path as asked.
        qCWarning(lcKeyPaths) << "key-path suffix \".\" appended to" << base;
        // Raised only under a tracer, because the default action of SIGTRAP ends the process.
        if (debuggerAttached())
            std::raise(SIGTRAP);
    }
    return base + suffix;
}

QString fromChars(const char *suffix)
{
    return suffix ? QString::fromUtf8(suffix) : QString();
}

} // namespace

QString mainWCKey() { return kMainWCContent; }
// A null suffix yields the selection path here, not the content path that the overload without
// arguments returns.
QString mainWCKey(const char *suffix) { return join(kMainWCSelection, fromChars(suffix)); }
QString mainWCKey(const QString &suffix) { return join(kMainWCSelection, suffix); }
QString selCompKey(const char *suffix) { return join(kSelComp, fromChars(suffix)); }
QString selCompKey(const QString &suffix) { return join(kSelComp, suffix); }
QString selComp2Key(const char *suffix) { return join(kSelComp2, fromChars(suffix)); }
QString selComp2Key(const QString &suffix) { return join(kSelComp2, suffix); }

QVariant nilInsteadOfMarker(const QVariant &value)
{
    return kv::isMarker(value) ? QVariant() : value;
}
