#pragma once

#include <QString>
#include <QtGlobal>

// Track times of the disc and video imports: "m:ss" ("2:00", "13:17"; hours as "h:m:ss"), ""
// for 0; and back from "m:ss", "h:m:ss" or plain seconds (0 for text without digits).
namespace CCDDiscTime {
QString text(qint64 seconds);
qint64 seconds(const QString &text);
} // namespace CCDDiscTime
