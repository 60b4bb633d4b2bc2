#pragma once

#include <QDateTime>
#include <QString>

// Writes a date with a date-formatter pattern (ICU pattern syntax: "dd.MM.yyyy", "EEEE",
// "HH:mm", ...) in the user's locale and time zone. A pattern the formatter refuses gives the
// pattern itself.
QString FTFormatDateWithPattern(const QDateTime &date, const QString &pattern);

// How much of a date or a time the user's locale writes (none leaves that half out).
enum class FTDateStyle { None, Short, Medium, Long, Full };
// The user's locale's pattern for a date and a time of these styles, in the same ICU pattern
// syntax FTFormatDateWithPattern reads; empty when the locale has none.
QString FTDatePatternForStyles(FTDateStyle date, FTDateStyle time);
