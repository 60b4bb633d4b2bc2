#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QSettings;

// Colours and fonts kept in the preferences (QSettings). They are stored as Qt's own
// serialised QColor and QFont values; a key holding anything else (a string, a number)
// reads as absent, like a key that was never written.

void my_setColor(QSettings &settings, const QString &key, const QColor &color);
QColor my_colorForKey(const QSettings &settings, const QString &key); // invalid when absent

void my_setFont(QSettings &settings, const QString &key, const QFont &font);
std::optional<QFont> my_fontForKey(const QSettings &settings, const QString &key);
