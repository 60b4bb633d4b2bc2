#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>

namespace lumora::test {

// Calls `message` through `client` (another connection than the program's own) and waits for
// the reply, at most `ms`, while the program's event loop runs.
inline QDBusMessage callOverTheBus(const QDBusConnection &client, const QDBusMessage &message, int ms = 10000)
{
    QDBusPendingCall pending = client.asyncCall(message, ms);
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!pending.isFinished())
        loop.exec();
    return pending.reply();
}

} // namespace lumora::test
