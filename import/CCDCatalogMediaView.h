#pragma once

#include "text/CCTextTagAttribute.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QTextDocument;

// The import pane's formatting of imported records into text, usable without a pane (the
// document window refills its data holders with it, on the main thread or on the long-work
// runner's worker).
//
// A record list is a QVariantList of records (QVariantMap: record key to value); a list read
// from a data file begins with the list of its field names (a QStringList or QVariantList),
// and its records are keyed by those names. A format is literal text with "#" and a two-letter
// field specifier ("#NO.\t#SN\t(#SD)"); "#GP" groups the records by the fields after it and
// "#AF" stands for all custom fields.
class CCDCatalogMediaView
{
public:
    // The records formatted one after another, joined by `delimiter`. Each value carries the
    // "FTTextTag" of its field, widened over the punctuation glued to it. A data-file list makes
    // its names the class-wide custom field names.
    static std::unique_ptr<QTextDocument> formatList(const QVariantList &list, const QString &format,
                                                     const QString &delimiter);
    // Whether some field of `format` has a value in the list's sample record (its second
    // element when it has more than one, else its first).
    static bool isFormatAvailable(const QVariantList &list, const QString &format);
    // The first record of each distinct value of each field in turn, in list order.
    static QVariantList groupValuesWithTextTagList(const QList<textTagAttribute> &tags, const QVariantList &list);

    // The names of the columns of the last data file formatted (shared by every pane).
    static QStringList customFields();
    static void setCustomFields(const QStringList &names);

    // A record's value for a key (null when absent).
    static QVariant valueFromData(const QVariant &record, const QString &key);
};
