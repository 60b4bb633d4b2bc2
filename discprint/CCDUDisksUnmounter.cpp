/*
 * Frees an optical drive by fetching UDisks2's whole object tree in one call and walking it twice:
 * first to find the drive that owns the device, then to unmount what is mounted on that drive's
 * blocks. The second walk judges mounts by that one snapshot, not by fresh queries. When the
 * service gives no usable answer, the text mount table decides whether a disc really stands in the
 * way. The D-Bus calls block the calling thread.
 */
#include "discprint/CCDUDisksUnmounter.h"

#include "foundation/FTBundle.h"

#include <QDBusArgument>
#include <QFile>
#include <QFileInfo>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QVariantMap>

namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
// Applies to each call by itself: a drive with two mounted volumes can hold the caller for up to 3
// x 25 s, one object query and two unmounts.
constexpr int kTimeoutMs = 25000;

// "ay" values come as byte arrays holding a NUL-terminated path.
QString bytePath(const QVariant &value)
{
    // The nine bytes of "/dev/sr0" and its NUL become the eight-character name that unmountDevice
    // compares with its argument; bytes without a NUL are taken whole.
    QByteArray bytes = value.toByteArray();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromLocal8Bit(bytes);
}

// A list of byte arrays nested in a property map arrives as a still packed QDBusArgument and has
// to be streamed out; a plain variant list is read item by item. A missing property gives an empty
// list, which the caller takes as not mounted.
QList<QByteArray> mountPoints(const QVariant &value)
{
    QList<QByteArray> points;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        arg >> points;
    } else {
        for (const QVariant &v : value.toList())
            points << v.toByteArray();
    }
    return points;
}

QString objectPath(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

const char *const CCDUDisksUnmounter::kService = "org.freedesktop.UDisks2";

CCDUDisksUnmounter::CCDUDisksUnmounter(const QDBusConnection &bus)
    : m_bus(bus)
{
    // The reply to GetManagedObjects converts to the nested map only when QtDBus knows both
    // levels, so they are registered before any call; registering them again is harmless.
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
}

bool CCDUDisksUnmounter::unmountDevice(const QString &device, QString *error)
{
    m_unmounted = 0;
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Without UDisks2 only a disc that is mounted stands in the way.
    const auto unreachable = [&] {
        // A mount table that cannot be opened counts as not mounted, so the call then succeeds.
        if (!isMounted(device, m_mountTable))
            return true;
        return fail(FTLocalizedString(
            "The disc's volumes could not be unmounted: the system's disk service cannot be reached.", "vosk"));
    };
    if (!m_bus.isConnected())
        return unreachable();
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QStringLiteral("/org/freedesktop/UDisks2"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    const QDBusReply<ManagedObjects> reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
    // Also taken on a timeout or a reply of another signature, not just when the service is
    // absent.
    if (!reply.isValid())
        return unreachable();
    const ManagedObjects objects = reply.value();

    // The drive that holds the device, then every mounted filesystem on a block of that drive.
    QString drive;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const QVariantMap block = it.value().value(kBlock);
        if (!block.isEmpty() && bytePath(block.value(QStringLiteral("Device"))) == device) {
            drive = objectPath(block.value(QStringLiteral("Drive")));
            break;
        }
    }
    // "/" is the path UDisks2 gives a block that belongs to no drive. Going on with it would match
    // every other driveless block, such as loop devices, and unmount those.
    if (drive.isEmpty() || drive == QLatin1String("/"))
        return true; // UDisks2 knows no disc in that drive: nothing mounted
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const Interfaces &interfaces = it.value();
        if (!interfaces.contains(kFilesystem) || !interfaces.contains(kBlock))
            continue;
        if (objectPath(interfaces.value(kBlock).value(QStringLiteral("Drive"))) != drive)
            continue;
        // Asking UDisks2 to unmount an idle filesystem brings an error reply, which would make the
        // whole call fail.
        if (mountPoints(interfaces.value(kFilesystem).value(QStringLiteral("MountPoints"))).isEmpty())
            continue;
        QDBusMessage unmount =
            QDBusMessage::createMethodCall(QLatin1String(kService), it.key().path(), kFilesystem, QStringLiteral("Unmount"));
        // Unmount takes an options map, which must be sent even when it is empty.
        unmount << QVariantMap();
        const QDBusMessage answer = m_bus.call(unmount, QDBus::Block, kTimeoutMs);
        if (answer.type() == QDBusMessage::ErrorMessage) {
            // A refusal (busy, not allowed) is not asked again: the user is told why.
            return fail(FTLocalizedString("The disc's volume could not be unmounted:", "vosk") + QLatin1Char(' ')
                        + answer.errorMessage());
        }
        ++m_unmounted;
    }
    return true;
}

bool CCDUDisksUnmounter::isMounted(const QString &device, const QString &mountTable)
{
    QFile table(mountTable);
    if (device.isEmpty() || !table.open(QIODevice::ReadOnly))
        return false;
    // Resolves links on both sides, so /dev/cdrom and /dev/sr0 compare equal when one points to
    // the other. A path that does not exist resolves to nothing and is compared as written.
    const auto canonical = [](const QString &path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? path : resolved;
    };
    const QString disc = canonical(device);
    // Each line: source, mount point, type, options; blanks in the source written as \040.
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QByteArray field = line.left(line.indexOf(' '));
        // Skips sources that are no path, such as proc or tmpfs, and the empty piece after the
        // last newline.
        if (!field.startsWith('/'))
            continue;
        QString source = QString::fromLocal8Bit(field);
        source.replace(QLatin1String("\\040"), QLatin1String(" "));
        source = canonical(source);
        if (source == disc)
            return true;
        // A partition: the device's name followed by its number (sr0p1, sr01).
        if (source.startsWith(disc)) {
            QString rest = source.mid(disc.size());
            if (rest.startsWith(QLatin1Char('p')))
                rest.remove(0, 1);
            bool number = false;
            rest.toInt(&number);
            if (number)
                return true;
        }
    }
    return false;
}
