#include "discprint/CCDDiscPrintHelpers.h"
#include "discprint/CCDDiscPrinters.h"
#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CCDUDisksUnmounter.h"

#include "VirtualLabelFlashDrive.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

// UDisks2 as far as unmounting needs it: the object manager's objects and Filesystem.Unmount.
class FakeUDisks : public QDBusVirtualObject
{
public:
    ManagedObjects objects;
    QStringList refuse; // object paths whose Unmount fails
    QStringList unmounted;
    QMutex lock;

    void addBlock(const QString &name, const QString &device, const QString &drive, bool mounted)
    {
        Interfaces i;
        i.insert(QStringLiteral("org.freedesktop.UDisks2.Block"),
                 {{QStringLiteral("Device"), QVariant(device.toLocal8Bit() + QByteArray(1, '\0'))},
                  {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drive))}});
        QList<QByteArray> points;
        if (mounted)
            points << QByteArray("/media/disc\0", 12);
        i.insert(QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                 {{QStringLiteral("MountPoints"), QVariant::fromValue(points)}});
        objects.insert(QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name), i);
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
            if (refuse.contains(message.path())) {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"),
                                                         QStringLiteral("Target is busy")));
            } else {
                unmounted << message.path();
                connection.send(message.createReply());
            }
            return true;
        }
        return false;
    }
};

struct PrivateBus
{
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    PrivateBus()
    {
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
    PrivateBus bus;
    QThread thread;
    FakeUDisks *udisks = new FakeUDisks;
    QString serviceName = QStringLiteral("udisks-%1").arg(quintptr(this));
    QString clientName = QStringLiteral("client-%1").arg(quintptr(this));

    UDisksFixture()
    {
        qDBusRegisterMetaType<QList<QByteArray>>();
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
        udisks->addBlock(QStringLiteral("sr0"), QStringLiteral("/dev/sr0"), QStringLiteral("/org/freedesktop/UDisks2/drives/LF"), true);
        udisks->addBlock(QStringLiteral("sr0p2"), QStringLiteral("/dev/sr0p2"), QStringLiteral("/org/freedesktop/UDisks2/drives/LF"), true);
        udisks->addBlock(QStringLiteral("sr1"), QStringLiteral("/dev/sr1"), QStringLiteral("/org/freedesktop/UDisks2/drives/Other"), true);
        udisks->addBlock(QStringLiteral("sda1"), QStringLiteral("/dev/sda1"), QStringLiteral("/org/freedesktop/UDisks2/drives/Disk"), true);
    }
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
        QDBusConnection::disconnectFromBus(serviceName);
        QDBusConnection::disconnectFromBus(clientName);
        thread.quit();
        thread.wait();
        delete udisks;
    }
};

} // namespace

TEST(UDisksUnmount, UnmountsTheChosenDrivesVolumesOnly)
{
    UDisksFixture f;
    ASSERT_TRUE(f.start());
    // Through the driver: the selected drive is /dev/sr0.
    auto source = std::make_unique<VirtualDeviceSource>();
    source->devices[QStringLiteral("/dev/sr0")] = std::make_shared<VirtualLabelFlashDrive::Shared>();
    CCDLabelFlashIODriver driver(std::move(source));
    driver.setUnmountBus(f.client());
    QString error;
    EXPECT_FALSE(driver.UnmountDisk(&error)); // nothing selected yet
    ASSERT_EQ(driver.InitializeScsi().size(), 1);
    driver.SelectDrive(0);
    EXPECT_TRUE(driver.UnmountDisk(&error)) << error.toStdString();
    QMutexLocker guard(&f.udisks->lock);
    EXPECT_EQ(f.udisks->unmounted, (QStringList{"/org/freedesktop/UDisks2/block_devices/sr0",
                                                "/org/freedesktop/UDisks2/block_devices/sr0p2"}));
}

TEST(UDisksUnmount, GivesUpAtARefusalWithTheReason)
{
    UDisksFixture f;
    f.udisks->refuse << QStringLiteral("/org/freedesktop/UDisks2/block_devices/sr0");
    ASSERT_TRUE(f.start());
    CCDUDisksUnmounter unmounter(f.client());
    QString error;
    EXPECT_FALSE(unmounter.unmountDevice(QStringLiteral("/dev/sr0"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Target is busy"))) << error.toStdString();
    QMutexLocker guard(&f.udisks->lock);
    EXPECT_TRUE(f.udisks->unmounted.isEmpty()); // not asked again, nothing else touched
}

TEST(UDisksUnmount, NoServiceIsAFailureWithAMessage)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("lonely"));
    CCDUDisksUnmounter unmounter(client);
    QString error;
    EXPECT_FALSE(unmounter.unmountDevice(QStringLiteral("/dev/sr0"), &error));
    EXPECT_FALSE(error.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
}

TEST(UDisksUnmount, ADiscT2LabelUnmountsTheOpticalDrivesBeforeLooking)
{
    UDisksFixture f;
    ASSERT_TRUE(f.start());
    auto source = std::make_unique<VirtualDeviceSource>();
    source->devices[QStringLiteral("/dev/sr0")] = std::make_shared<VirtualLabelFlashDrive::Shared>();
    source->devices[QStringLiteral("/dev/sr1")] = std::make_shared<VirtualLabelFlashDrive::Shared>();
    auto *driver = new CCDLabelFlashIODriver(std::move(source));
    driver->setUnmountBus(f.client());
    CCDDiscPrinters::setLabelFlashDriver(driver);

    EXPECT_TRUE(isLabelFlashDevicePresent(1)); // another kind of label: nothing unmounted
    {
        QMutexLocker guard(&f.udisks->lock);
        EXPECT_TRUE(f.udisks->unmounted.isEmpty());
    }
    driver->Clear();
    EXPECT_TRUE(isLabelFlashDevicePresent(kDiscT2DocumentType));
    {
        QMutexLocker guard(&f.udisks->lock);
        EXPECT_EQ(f.udisks->unmounted, (QStringList{"/org/freedesktop/UDisks2/block_devices/sr0",
                                                    "/org/freedesktop/UDisks2/block_devices/sr0p2",
                                                    "/org/freedesktop/UDisks2/block_devices/sr1"}));
    }
    CCDDiscPrinters::setLabelFlashDriver(nullptr);
}
