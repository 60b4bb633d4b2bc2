#pragma once

#include "text/CCTextTagAttribute.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The formats the import pane offers for a source and the fields its format editor lists.
// A format is a map: "description" (its title; "" makes a separator), "format" (the #-code
// text) and "delimiter" (what stands between two records).
namespace CCDImportDataFormats {

// The kind of a source ID, its first word: "music", "photo", "video" or "data" ("" for none).
QString groupOfSource(const QString &sourceId);

// The built-in formats of a group; `sourceId` picks the rows that depend on the source
// ("music crispel", "data file").
QList<QVariantMap> builtInFormats(const QString &group, const QString &sourceId);

// The user's formats of a kind, from "CustomImportFormats" (the editor and the pane use the
// same kind names: "music", "photo", "video", "data").
QList<QVariantMap> userFormats(const QString &kind);
// Stores a kind's formats (those with an empty format are left out); the other kinds stay.
void setUserFormats(const QString &kind, const QList<QVariantMap> &formats);

// What the pane offers: the built-in rows, then a separator and the user's formats when there
// are any, and a final separator; nothing for no group.
QList<QVariantMap> dataFormats(const QString &group, const QString &sourceId);

// The fields offered for a source ("data file": number, then one per custom field).
QList<textTagAttribute> textTagAttributes(const QString &group, const QString &sourceId, int customFieldCount);

// The settings key of a group's last chosen format title ("VoskImportMusicFormatTitle"...).
QString formatTitleKey(const QString &group);

} // namespace CCDImportDataFormats
