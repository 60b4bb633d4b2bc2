#pragma once

#include "text/CCTextTagAttribute.h"

#include <QString>

#include <memory>

class QTextDocument;

// The one table of data fields: each field's number (the "FTTextTag" value of text that came
// from it), its two-letter specifier in import formats ("#SN"), its record key ("Name") and its
// label ("Title"). Numbers from 30 are the columns of an imported data file (custom fields),
// named by the formatter's class-wide list of custom field names.
namespace CATextTags {

// Record kinds that settle the labels two fields share ("Title", "Album", "Size").
enum FormatType { kMusic = 1, kPicture = 2, kFile = 3 };

// The two characters after a "#" (any letter case) to a field number; 0 for none.
textTagAttribute textTagAttributeFromFormatSpecifier(const QString &specifier);
// "#" and the specifier of a field ("#SN", "#07"); "#" alone for a number without one.
QString formatSpecifierFromTextTagAttribute(textTagAttribute tag);
// The field's label, translated from the table "vosk" (custom fields: their names); "" for none.
QString labelForTextTagAttribute(textTagAttribute tag);
// The label as text in blue carrying the field's tag.
std::unique_ptr<QTextDocument> extendedLabelForTextTagAttribute(textTagAttribute tag);
// The text of `format` followed by the field's extended label (`format` is not changed).
std::unique_ptr<QTextDocument> appendTextTag(textTagAttribute tag, const QTextDocument *format);
// The key of the field in an imported record; custom fields: their names.
QString keyForTextTagAttribute(textTagAttribute tag);
// A record key back to its field number; 0 for none.
textTagAttribute textTagAttributeFromKey(const QString &key);
// An untranslated label (with the record kind) back to its field number; 0 for none.
textTagAttribute textTagAttributeWithLabel(const QString &label, int formatType);

} // namespace CATextTags
