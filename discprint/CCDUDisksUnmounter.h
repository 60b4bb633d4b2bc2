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
    // left mounted; no, with the reason in `error`, when UDisks2 cannot be asked or refuses one
    // (the others are then left as they are).
    bool unmountDevice(const QString &device, QString *error = nullptr);
    // The number of filesystems the last call unmounted.
    int unmounted() const { return m_unmounted; }

private:
    QDBusConnection m_bus;
    int m_unmounted = 0;
};
