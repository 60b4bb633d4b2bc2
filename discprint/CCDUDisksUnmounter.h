#pragma once

#include <QDBusConnection>
#include <QString>

// Unmounts the volumes of one optical drive through UDisks2 (Filesystem.Unmount) before a
// Labelflash print: only the filesystems on the blocks of the drive that holds `device`, none
// of any other drive. The system bus in the program; tests give a private bus.
class CCDUDisksUnmounter
{
public:
    static const char *const kService; // "org.freedesktop.UDisks2"

    explicit CCDUDisksUnmounter(const QDBusConnection &bus = QDBusConnection::systemBus());

    // Unmounts every mounted filesystem of the drive of `device` ("/dev/sr0"). Yes when none is
    // left mounted; no, with the reason in `error`, when UDisks2 refuses one (the others are then
    // left as they are), or cannot be asked while the system's mount table shows the device (or
    // a partition of it) mounted: a disc that is not mounted needs no UDisks2.
    bool unmountDevice(const QString &device, QString *error = nullptr);
    // The mount table read when UDisks2 cannot be asked ("/proc/self/mounts"; tests give theirs).
    void setMountTable(const QString &path) { m_mountTable = path; }
    // Whether the table at `mountTable` lists `device` or one of its partitions as mounted.
    static bool isMounted(const QString &device, const QString &mountTable);
    // The number of filesystems the last call unmounted.
    int unmounted() const { return m_unmounted; }

private:
    QDBusConnection m_bus;
    QString m_mountTable = QStringLiteral("/proc/self/mounts");
    int m_unmounted = 0;
};
