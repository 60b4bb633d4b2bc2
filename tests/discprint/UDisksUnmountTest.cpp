/*
 * Runs the unmounting of discs against a fake UDisks2 service on a bus of its own and compares the
 * object paths that the service recorded, in order. The calls enter at three levels: the
 * Labelflash driver, the unmounter alone, and the search for a Labelflash device. One test has a
 * bus without the service and replaces the mount table with a file instead. The service's list is
 * read under its lock.
 */
#include "discprint/CCDDiscPrintHelpers.h"
#include "discprint/CCDDiscPrinters.h"
#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CCDUDisksUnmounter.h"

#include "FakeUDisks.h"
#include "VirtualLabelFlashDrive.h"

#include <QDBusConnection>
#include <QFile>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace fakeudisks;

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
    // InitializeScsi builds the list into which SelectDrive's index points, so it has to come
    // first.
    ASSERT_EQ(driver.InitializeScsi().size(), 1);
    driver.SelectDrive(0);
    EXPECT_TRUE(driver.UnmountDisk(&error)) << error.toStdString();
    QMutexLocker guard(&f.udisks->lock);
    // The disc and its partition; the fixture's sr1, which the last test sees unmounted, is left
    // alone.
    EXPECT_EQ(f.udisks->unmounted, (QStringList{"/org/freedesktop/UDisks2/block_devices/sr0",
                                                "/org/freedesktop/UDisks2/block_devices/sr0p2"}));
}

TEST(UDisksUnmount, GivesUpAtARefusalWithTheReason)
{
    UDisksFixture f;
    // This is the first volume that would be unmounted, so sr0p2 must not be tried after it.
    f.udisks->refuse << QStringLiteral("/org/freedesktop/UDisks2/block_devices/sr0");
    ASSERT_TRUE(f.start());
    CCDUDisksUnmounter unmounter(f.client());
    QString error;
    EXPECT_FALSE(unmounter.unmountDevice(QStringLiteral("/dev/sr0"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Target is busy"))) << error.toStdString();
    QMutexLocker guard(&f.udisks->lock);
    EXPECT_TRUE(f.udisks->unmounted.isEmpty()); // not asked again, nothing else touched
}

// Without UDisks2 only a mounted disc (or a mounted partition of it) is a failure, with the
// message; a disc that is not mounted needs no unmounting.
TEST(UDisksUnmount, NoServiceFailsOnlyForAMountedDisc)
{
    // A bus that works but has no disk service on it, so the unmounter has to consult the mount
    // table.
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("lonely"));
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("mounts"));
    struct Case
    {
        const char *mounts;
        bool unmounted;
    };
    // A mount of sr1 does not concern sr0, but one of its partition sr0p2 does. \040 is the mount
    // table's way of writing a space inside a path.
    for (const Case &c : {Case{"", true},
                          Case{"/dev/sda1 / ext4 rw 0 0\n/dev/sr1 /media/other iso9660 ro 0 0\n", true},
                          Case{"/dev/sr0 /media/disc iso9660 ro 0 0\n", false},
                          Case{"/dev/sda1 / ext4 rw 0 0\n/dev/sr0p2 /media/My\\040Disc udf ro 0 0\n", false}}) {
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.mounts);
        // Closing flushes the table to the file before the unmounter reads it by name.
        file.close();
        CCDUDisksUnmounter unmounter(client);
        unmounter.setMountTable(table);
        QString error;
        EXPECT_EQ(unmounter.unmountDevice(QStringLiteral("/dev/sr0"), &error), c.unmounted) << c.mounts;
        EXPECT_EQ(error.contains(QLatin1String("the system's disk service cannot be reached")), !c.unmounted)
            << error.toStdString();
    }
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
        // The braces release the lock before the next look, in which the service records its calls
        // again.
        QMutexLocker guard(&f.udisks->lock);
        EXPECT_TRUE(f.udisks->unmounted.isEmpty());
    }
    driver->Clear();
    EXPECT_TRUE(isLabelFlashDevicePresent(kDiscT2DocumentType));
    {
        QMutexLocker guard(&f.udisks->lock);
        // With no drive chosen, the volumes of both drives go, and their order is part of the
        // check.
        EXPECT_EQ(f.udisks->unmounted, (QStringList{"/org/freedesktop/UDisks2/block_devices/sr0",
                                                    "/org/freedesktop/UDisks2/block_devices/sr0p2",
                                                    "/org/freedesktop/UDisks2/block_devices/sr1"}));
    }
    // The driver is global state and uses this fixture's bus, so it must not outlast the test.
    CCDDiscPrinters::setLabelFlashDriver(nullptr);
}
