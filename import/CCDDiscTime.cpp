/*
 * Turns a number of seconds into track-time text and back, with two stateless functions.
 */
#include "import/CCDDiscTime.h"

#include <QStringList>

namespace CCDDiscTime {

QString text(qint64 seconds)
{
    if (seconds <= 0)
        return QString();
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds / 60) % 60;
    const qint64 rest = seconds % 60;
    // Minutes are padded in neither form, seconds in both: 3725 gives "1:2:05" and 125 gives
    // "2:05".
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

qint64 seconds(const QString &text)
{
    qint64 total = 0;
    for (const QString &part : text.trimmed().split(QLatin1Char(':'))) {
        qint64 value = 0;
        for (const QChar c : part.trimmed()) {
            // A part ends at its first non-digit; the bound of 2^40 stops value long before it
            // could overflow.
            if (!c.isDigit() || value > (qint64(1) << 40))
                break;
            value = value * 10 + c.digitValue();
        }
        // Each further part shifts the sum by 60: "1:02:03" goes 1, 62, 3723.
        total = total * 60 + value;
        if (total > (qint64(1) << 40))
            return 0;
    }
    return total;
}

} // namespace CCDDiscTime
