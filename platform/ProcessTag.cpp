#include "platform/ProcessTag.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Field 22 of /proc/<pid>/stat (the start time); empty when it cannot be read.
QByteArray startTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.read(4096);
    // The command name (field 2) may hold spaces and parentheses: count from the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 (the state), so field 22 is fields[19].
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

bool pidRuns(qint64 pid)
{
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

namespace ProcessTag {

QString ofProcess(qint64 pid)
{
    if (!pidRuns(pid))
        return {};
    const QByteArray start = startTime(pid);
    return start.isEmpty() ? QString::number(pid) : QStringLiteral("%1-%2").arg(pid).arg(QString::fromLatin1(start));
}

QString current()
{
    static const QString tag = ofProcess(qint64(::getpid()));
    return tag;
}

bool isAlive(const QString &tag)
{
    const QString pidPart = tag.section(QLatin1Char('-'), 0, 0).trimmed();
    bool ok = false;
    const qint64 pid = pidPart.toLongLong(&ok);
    if (!ok || !pidRuns(pid))
        return false;
    const QString start = tag.section(QLatin1Char('-'), 1, 1).trimmed();
    if (start.isEmpty())
        return true; // a bare pid: all that can be checked
    const QByteArray now = startTime(pid);
    return now.isEmpty() || QString::fromLatin1(now) == start;
}

} // namespace ProcessTag
