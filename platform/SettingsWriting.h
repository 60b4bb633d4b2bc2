#pragma once

#include "platform/KeyValueObject.h"

#include <QSettings>
#include <QString>
#include <QVariant>

// Sets `value` under `key` unless the settings already hold it. QSettings rewrites its whole
// file, with its syncs, whenever a value has been set, even to what it was; preferences stored
// at every launch and quit would otherwise cost a file write each time. Values read back from
// the file are text, so flags, numbers and text are compared by their text. Answers whether
// the value was set.
inline bool setSettingIfChanged(QSettings &settings, const QString &key, const QVariant &value)
{
    if (settings.contains(key)) {
        const QVariant stored = settings.value(key);
        if (stored == value)
            return false;
        const bool plain = kv::isNumber(value) || value.typeId() == QMetaType::QString;
        if (plain && stored.typeId() == QMetaType::QString && stored.toString() == value.toString())
            return false;
    }
    settings.setValue(key, value);
    return true;
}
