#pragma once

// Reading and writing the application's preferences, through the store of the thread (some
// preferences are read per component while dragging).

#include "platform/Preferences.h"
#include "platform/SettingsWriting.h"

#include <QSettings>
#include <QString>
#include <QVariant>

namespace lumora::prefs {

// The stored value of `key`; when absent, `fallback`, which is stored first when `writeBack`.
inline QVariant read(const QString &key, const QVariant &fallback, bool writeBack)
{
    QSettings &settings = store();
    if (settings.contains(key))
        return settings.value(key);
    if (writeBack)
        settings.setValue(key, fallback);
    return fallback;
}

inline void write(const QString &key, const QVariant &value, bool sync = false)
{
    QSettings &settings = store();
    setSettingIfChanged(settings, key, value);
    if (sync)
        settings.sync(); // writes only what is pending
}

inline bool readBool(const char *key, bool fallback, bool writeBack)
{
    return read(QLatin1String(key), fallback, writeBack).toBool();
}

// An integer; a stored value that is no number reads as 0.
inline int readInt(const char *key, int fallback, bool writeBack)
{
    return read(QLatin1String(key), fallback, writeBack).toInt();
}

// The text form of whatever is stored (a number comes back as its digits).
inline QString readText(const char *key, const QString &fallback, bool writeBack)
{
    return read(QLatin1String(key), fallback, writeBack).toString();
}

// Setters of identifiers ignore a null text and write the file at once.
inline void writeIdentifier(const char *key, const QString &value)
{
    if (!value.isNull())
        write(QLatin1String(key), value, true);
}

} // namespace lumora::prefs
