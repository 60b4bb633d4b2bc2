#pragma once

#include <QString>
#include <QVariant>

// The application's built-in information and string tables.
//
// Information keys ("CFBundleVersion", "FTHomePageURL", "FTCrashWhenException", ...) come
// from resources/Info.json; user-visible strings from the tables "cc" (shared layer) and
// "vosk" (product layer) in resources/strings/. Both are read once and kept.

// The value of a bundle information key; an invalid QVariant when absent.
QVariant FTBundleInfo(const QString &key);

// The bundle version as an integer (documents written by versions up to 478 use the older layout).
int FTBundleVersion();

// The localized string for `key` in `table` ("cc" or "vosk"); the key itself when the table
// has no entry, so a missing translation shows the English key rather than nothing.
QString FTLocalizedString(const QString &key, const QString &table);

// Reads the string tables on a thread of their own: their first lookups then find them read, or
// wait for that read rather than make their own. A launch starts it before the menus are made;
// FTWaitForPrefetchedStringTables() waits for it to end (before the program ends).
void FTPrefetchStringTables();
void FTWaitForPrefetchedStringTables();

inline QString FTLocalizedString(const char *key, const char *table)
{
    return FTLocalizedString(QString::fromUtf8(key), QString::fromLatin1(table));
}
