/*
 * A test builds a `UDisksFixture`, calls `start()`, and gives `client()` to the code under test.
 * The fixture starts a dbus-daemon, fills the fake service with block devices and registers it
 * under the name the unmounter calls. Method calls are then handled in the fixture's thread, while
 * the test inspects the same objects from its own, with a mutex between them. Destruction runs the
 * other way: connections, thread, service, and the daemon last.
 */
#pragma once
// UDisks2 of the test's own on a private bus: the objects of its object manager, Filesystem.Unmount
// (which takes the volume's mount points away) and the volumes it refuses to unmount.

#include "discprint/CCDUDisksUnmounter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace fakeudisks {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

// UDisks2 as far as unmounting needs it: the object manager's objects and Filesystem.Unmount.
class FakeUDisks : public QDBusVirtualObject
{
public:
    ManagedObjects objects;
    QStringList refuse; // object paths whose Unmount fails
    // Paths of the successful Unmount calls, in the order they came; refused ones are left out.
    // The service's thread appends to it under `lock`, so a test that reads it while calls may
    // still arrive needs the lock too.
    QStringList unmounted;
    // Taken by `handleMessage` in the service's thread and by `isMounted` in the caller's.
    // `addBlock` does not take it, so volumes are to be added before the service starts.
    QMutex lock;

    void addBlock(const QString &name, const QString &device, const QString &drive, bool mounted)
    {
        Interfaces i;
        // Paths travel over D-Bus as byte arrays that end in a zero byte, as in UDisks2 itself, so
        // the client has to cope with the terminator.
        i.insert(QStringLiteral("org.freedesktop.UDisks2.Block"),
                 {{QStringLiteral("Device"), QVariant(device.toLocal8Bit() + QByteArray(1, '\0'))},
                  {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drive))}});
        QList<QByteArray> points;
        // The length is given because the zero byte belongs to the value: 11 characters and the
        // terminator make 12.
        if (mounted)
            points << QByteArray("/media/disc\0", 12);
        i.insert(QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                 {{QStringLiteral("MountPoints"), QVariant::fromValue(points)}});
        objects.insert(QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name), i);
    }

    // Whether a volume of `device` ("/dev/sr0") or of a partition of it has a mount point.
    bool isMounted(const QString &device)
    {
        QMutexLocker guard(&lock);
        for (const Interfaces &i : std::as_const(objects)) {
            const QString path = QString::fromLocal8Bit(
                i.value(QStringLiteral("org.freedesktop.UDisks2.Block")).value(QStringLiteral("Device")).toByteArray());
            // Comparing the beginning lets "/dev/sr0" cover "/dev/sr0p2" as well, and makes the
            // zero byte at the end of the stored path harmless.
            if (!path.startsWith(device))
                continue;
            const QVariant points = i.value(QStringLiteral("org.freedesktop.UDisks2.Filesystem")).value(QStringLiteral("MountPoints"));
            if (!points.value<QList<QByteArray>>().isEmpty())
                return true;
        }
        return false;
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QMutexLocker guard(&lock);
        if (message.member() == QLatin1String("GetManagedObjects")) {
            connection.send(message.createReply(QVariant::fromValue(objects)));
            return true;
        }
        if (message.member() == QLatin1String("Unmount")) {
            // A refused volume keeps its mount points, so `isMounted` still reports it afterwards.
            if (refuse.contains(message.path())) {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"),
                                                         QStringLiteral("Target is busy")));
            } else {
                unmounted << message.path();
                auto it = objects.find(QDBusObjectPath(message.path()));
                // A path without an object is still recorded and answered with success; the check
                // only keeps the iterator from being used at the end of the map.
                if (it != objects.end())
                    (*it)[QStringLiteral("org.freedesktop.UDisks2.Filesystem")][QStringLiteral("MountPoints")] =
                        QVariant::fromValue(QList<QByteArray>());
                connection.send(message.createReply());
            }
            return true;
        }
        // Tells Qt that the call was not handled here.
        return false;
    }
};

// A dbus-daemon with its socket in a temporary folder. `address` stays empty when the daemon does
// not start or prints nothing within the time allowed, and that is how `UDisksFixture::start`
// notices.
struct PrivateBus
{
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    PrivateBus()
    {
        // With `--nofork` the daemon stays the child that `QProcess` knows, so the destructor can
        // end it. The address it prints is the one to connect to, as the option only names a
        // folder for the socket.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                      QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                      QStringLiteral("--address=unix:dir=") + dir.path()});
        if (daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000))
            address = QString::fromLocal8Bit(daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        daemon.terminate();
        daemon.waitForFinished(3000);
    }
};

// The fake service on its own connection and thread, so blocking calls of the test reach it.
struct UDisksFixture
{
    // Declared first and therefore destroyed last, after the destructor below has closed the
    // connections that use it.
    PrivateBus bus;
    QThread thread;
    FakeUDisks *udisks = new FakeUDisks;
    // Qt keeps connections by name for the whole process. The fixture's address in the name keeps
    // two fixtures alive at once from sharing one.
    QString serviceName = QStringLiteral("udisks-%1").arg(quintptr(this));
    QString clientName = QStringLiteral("client-%1").arg(quintptr(this));

    UDisksFixture()
    {
        // Qt can only marshal these nested types once they are registered, and the reply to
        // GetManagedObjects contains all of them.
        qDBusRegisterMetaType<QList<QByteArray>>();
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
        // Two volumes share the drive LF, one disc belongs to another drive and one is a disk
        // partition. A test can thus tell whether unmounting reaches every volume of its drive and
        // leaves the others mounted.
        udisks->addBlock(QStringLiteral("sr0"), QStringLiteral("/dev/sr0"), QStringLiteral("/org/freedesktop/UDisks2/drives/LF"), true);
        udisks->addBlock(QStringLiteral("sr0p2"), QStringLiteral("/dev/sr0p2"), QStringLiteral("/org/freedesktop/UDisks2/drives/LF"), true);
        udisks->addBlock(QStringLiteral("sr1"), QStringLiteral("/dev/sr1"), QStringLiteral("/org/freedesktop/UDisks2/drives/Other"), true);
        udisks->addBlock(QStringLiteral("sda1"), QStringLiteral("/dev/sda1"), QStringLiteral("/org/freedesktop/UDisks2/drives/Disk"), true);
    }
    // Call it once, from the thread that made the fixture, since an object can only be moved away
    // by the thread it lives in. Without a bus it returns false before the thread is started, and
    // destruction still works.
    bool start()
    {
        if (bus.address.isEmpty())
            return false;
        QDBusConnection service = QDBusConnection::connectToBus(bus.address, serviceName);
        const bool ok = service.isConnected() && service.registerService(QLatin1String(CCDUDisksUnmounter::kService))
                        && service.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), udisks,
                                                         QDBusConnection::SubPath);
        udisks->moveToThread(&thread);
        thread.start();
        return ok;
    }
    QDBusConnection client() { return QDBusConnection::connectToBus(bus.address, clientName); }
    ~UDisksFixture()
    {
        // The connections go first so that no further call is delivered, then the thread is waited
        // for. Only then can the service be deleted from here without a handler still running in
        // it.
        QDBusConnection::disconnectFromBus(serviceName);
        QDBusConnection::disconnectFromBus(clientName);
        thread.quit();
        thread.wait();
        delete udisks;
    }
};

} // namespace fakeudisks
