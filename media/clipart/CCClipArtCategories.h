#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The categories of a clip-art library: one index file per category in the library's category
// folder ("ClipArt/English.lproj/CategoriesIndex/<category>.idx"), a binary property list of
// the dictionary {"values": [{"name": picture file name, "hint": caption}, ...]}.
namespace CCClipArtCategories {

// The 34 category names that have a title (table "cc", each key its own English title).
const QStringList &categoryNames();

// The title of a category; a name without one is answered unchanged and logged
// ("Localization Error: Category '<name>' have no localized string").
QString localizedClipartCategory(const QString &name);

// Whether entry a ({"catName", "catTitle"}) comes before b: their titles ignoring case; false
// when either title is missing.
bool sortByCategoryName(const QVariantMap &a, const QVariantMap &b);

// Every "*.idx" file below `folder` (names starting with "." left out) as
// {"catName": relative path without extension, "catTitle": its title}, sorted by title.
// Logs "No categories index found in '<folder>'" when there is none.
QVariantList categoriesList(const QString &folder);

// The item records of a category index file. A record is kept only when its "name" is a plain
// file name (no "/" and not "." or "..") and its "hint" (absent: empty) a string. Answers false
// (records left empty) when the file is missing, larger than 64 MiB, not a property list or
// not a dictionary holding a "values" array.
bool readCategoryIndex(const QString &path, QVariantList *records);
bool readCategoryIndexData(const QByteArray &data, QVariantList *records);
// Writes the records as a category index (through a temporary file renamed over `path`).
bool writeCategoryIndex(const QString &path, const QVariantList &records, QString *error = nullptr);

// Whether `name` can name a picture of the images folder: not empty, no "/", "\" or NUL, not
// "." or "..".
bool isPlainPictureName(const QString &name);

} // namespace CCClipArtCategories
