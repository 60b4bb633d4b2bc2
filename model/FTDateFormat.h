#pragma once

#include <QDateTime>
#include <QString>

// Writes a date with a date-formatter pattern (ICU pattern syntax: "dd.MM.yyyy", "EEEE",
// "HH:mm", ...) in the user's locale and time zone. A pattern the formatter refuses gives the
// pattern itself.
QString FTFormatDateWithPattern(const QDateTime &date, const QString &pattern);
