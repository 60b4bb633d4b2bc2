/*
 * Stores colours and fonts as typed QVariants in QSettings and checks the stored type before
 * converting one back.
 */
#include "foundation/FTDefaultsColor.h"

#include <QSettings>

void my_setColor(QSettings &settings, const QString &key, const QColor &color)
{
    settings.setValue(key, color);
}

QColor my_colorForKey(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    // The exact type test stops QVariant from converting a stored string such as "red" into a
    // colour.
    if (value.metaType().id() != QMetaType::QColor)
        return QColor();
    return value.value<QColor>();
}

void my_setFont(QSettings &settings, const QString &key, const QFont &font)
{
    settings.setValue(key, font);
}

std::optional<QFont> my_fontForKey(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.metaType().id() != QMetaType::QFont)
        return std::nullopt;
    return value.value<QFont>();
}
