/*
 * Converts track durations and byte counts to display text, and duration text back to seconds.
 * Seconds and milliseconds go through one formatter, durationText, which is told how many counts
 * make a second. Parsing splits at the colons and reads the parts with leadingNumber, capping
 * instead of overflowing.
 */
#include "import/music/CCDTrackValues.h"

#include "foundation/FTBundle.h"
#include "import/text/CCDDirectoryItem.h"

#include <QLocale>
#include <QStringList>

namespace {

// `second` is the number of counts in one second, 1 or 1000. 3725 with 1 leaves 1 hour, 2 minutes
// and 5 seconds: "1:2:05". Only a count of exactly 0 gives the empty text; 500 milliseconds give
// "0:00".
QString durationText(qint64 count, qint64 second)
{
    if (count == 0)
        return QString("");
    // The sign comes off first, so the divisions work on a positive rest and a single "-" leads
    // the text.
    const bool negative = count < 0;
    qint64 rest = negative ? -count : count;
    const qint64 days = rest / (86400 * second);
    rest -= days * 86400 * second;
    const qint64 hours = rest / (3600 * second);
    rest -= hours * 3600 * second;
    const qint64 minutes = rest / (60 * second);
    rest -= minutes * 60 * second;
    const qint64 seconds = rest / second;
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (days > 0)
        return sign + QString::asprintf("%lld:%lld:%lld:%02lld", days, hours, minutes, seconds);
    if (hours > 0)
        return sign + QString::asprintf("%lld:%lld:%02lld", hours, minutes, seconds);
    if (minutes > 0)
        return sign + QString::asprintf("%lld:%02lld", minutes, seconds);
    return sign + QString::asprintf("0:%02lld", seconds);
}

// Skips leading spaces and stops at the first character that is not a digit: " 12ab" gives 12,
// "ab" gives 0. The cap is tested after every digit, so the 64-bit value cannot overflow however
// long the part is.
qint64 leadingNumber(const QString &part)
{
    int i = 0;
    while (i < part.size() && part.at(i).isSpace())
        ++i;
    qint64 value = 0;
    for (; i < part.size() && part.at(i) >= QLatin1Char('0') && part.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (part.at(i).unicode() - '0');
        if (value > 0x7fffffff)
            return 0x7fffffff;
    }
    return value;
}

} // namespace

QString getSecondsString(qint64 seconds)
{
    return durationText(seconds, 1);
}

QString getSecondsStringMicroseconds(qint32 milliseconds)
{
    return durationText(milliseconds, 1000);
}

qint32 getSecondsFromString(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QStringList parts = text.split(QLatin1Char(':'));
    qint64 d = 0, h = 0, m = 0, s = 0;
    // Parts after the fourth are ignored. Parts are not held below 60: "1:75" gives 135.
    if (parts.size() >= 4) {
        d = leadingNumber(parts.at(0));
        h = leadingNumber(parts.at(1));
        m = leadingNumber(parts.at(2));
        s = leadingNumber(parts.at(3));
    } else if (parts.size() == 3) {
        h = leadingNumber(parts.at(0));
        m = leadingNumber(parts.at(1));
        s = leadingNumber(parts.at(2));
    } else if (parts.size() == 2) {
        m = leadingNumber(parts.at(0));
        s = leadingNumber(parts.at(1));
    } else {
        s = leadingNumber(parts.at(0));
    }
    // With parts capped at 0x7fffffff the sum fits in 64 bits, so it can be clamped afterwards.
    const qint64 total = d * 86400 + h * 3600 + m * 60 + s;
    return qint32(std::min<qint64>(total, 0x7fffffff));
}

QString getSizeString(qint64 bytes, const char *zeroText)
{
    if (bytes == 0)
        return zeroText ? QString::fromUtf8(zeroText) : FTLocalizedString("Zero b", "cc");
    const QLocale locale;
    const qint64 magnitude = bytes < 0 ? -bytes : bytes;
    struct Unit
    {
        qint64 size;
        const char *name;
    };
    static const Unit units[] = {{qint64(1) << 30, "GB"}, {qint64(1) << 20, "MB"}, {qint64(1) << 10, "KB"}};
    // Largest unit first, so the first match is the right one. 1536 reaches KB with 15 tenths and
    // gives "1.5 KB"; below 1024 the plain byte count follows the loop.
    for (const Unit &unit : units)
        if (magnitude >= unit.size) {
            // One decimal place, truncated, so that a value never shows as the next unit's
            // worth ("1023.9 KB", not "1024.0 KB").
            const qint64 tenths = magnitude * 10 / unit.size;
            QString number = locale.toString(tenths / 10);
            number += locale.decimalPoint() + QString::number(tenths % 10);
            return (bytes < 0 ? QStringLiteral("-") : QString()) + number + QLatin1Char(' ')
                   + FTLocalizedString(unit.name, "cc");
        }
    return QString::number(bytes) + QLatin1Char(' ') + FTLocalizedString("B", "cc");
}

qint64 getSizeForFolder(const QString &path)
{
    return CCDSizeForFolder(path);
}
