// The smart field: formats of page numbers, dates, title and author, and the older percent
// date formats.

#include "model/CFTSmartField.h"

#include "foundation/CDDArchive.h"
#include "foundation/FTBundle.h"
#include "model/FTDateFormat.h"

namespace {

QString cc(const char *key)
{
    return FTLocalizedString(key, "cc");
}

// A missing or unreadable date does not fail: the current date and time stand in for it.
QDateTime dateOf(const CDDVariant &value)
{
    const QDateTime date = value.object.toDateTime();
    return date.isValid() ? date : QDateTime::currentDateTime();
}

// The page is shifted to a zero-based index, so page 1 passes 0. Zero and negative pages also pass
// 0 and so give the same letters as page 1.
QString letters(int page, bool upper)
{
    return CDDString::getAlphasFromInt(page > 0 ? page - 1 : 0, upper).getData();
}

// Placeholder mode takes precedence over the real value. Author and title fall back to a localized
// word only when the string is null; an empty but non-null string is written as empty. An unlisted
// code yields an empty string.
QString replacement(QChar code, const CDDVariant &value)
{
    const bool placeholder = value.showPlaceholders;
    switch (code.unicode()) {
    case 'u':
    case 'U':
        return placeholder ? cc("<AUTHOR>") : (value.string1.isNull() ? cc("Author") : value.string1);
    case 't':
    case 'T':
        return placeholder ? cc("<TITLE>") : (value.string2.isNull() ? cc("Title") : value.string2);
    case 'd':
    case 'D':
        // The conversion to UTC is what makes the fixed "+0000" suffix true: 14:00 at two hours
        // east of UTC is written as 12:00:00 +0000.
        return placeholder ? cc("<DATETIME>")
                           : dateOf(value).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case 'p':
    case 'P':
        return placeholder ? cc("<P>") : QString::number(value.value1);
    case 'A':
        return placeholder ? cc("<CAPITAL>") : letters(value.value1, true);
    case 'a':
        return placeholder ? cc("<SMALL>") : letters(value.value1, false);
    case 'c':
    case 'C':
        return placeholder ? cc("<C>") : QString::number(value.value2);
    default:
        return QString();
    }
}

} // namespace

CFTSmartField::CFTSmartField(const CFTComponent *tmpl) : CFTText(tmpl, false) {}

CFTSmartField::CFTSmartField(double x, double y, const CFTComponent *tmpl, textCategory category)
    : CFTText(x, y, tmpl, false)
{
    SetTextCategory(category);
}

// Changing the category also overwrites the data format, so a custom format has to be set after
// this call.
void CFTSmartField::SetTextCategory(textCategory category)
{
    mTextCategory = category;
    const char *format = category == 131 ? "#n" : category == 132 ? "#c" : "";
    SetDataFormat(CDDString(QString::fromLatin1(format)));
}

QString CFTSmartField::FormatValue(const CDDVariant &value, const QString &format)
{
    if (format.isEmpty())
        return value.GetStringValue();
    QString result;
    result.reserve(format.size());
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) == QLatin1Char('#') && i + 1 < format.size()) {
            result += replacement(format.at(i + 1), value);
            // Skips the code character as well. With value1 = 3 and value2 = 10, "#P/#C" becomes
            // "3/10".
            ++i;
        } else {
            result += format.at(i);
        }
    }
    // A format that comes through unchanged is taken to hold no codes and is used as a date
    // pattern.
    if (result == format)
        return FTFormatDateWithPattern(dateOf(value), format);
    return result;
}

// The text is built here from the format held at this moment. Setting a new format does not
// rewrite the text; the value has to be set again.
void CFTSmartField::SetValue2(CDDVariant value)
{
    mValue = value;
    SetString(CDDString(FormatValue(mValue, mDataFormat)));
}

bool CFTSmartField::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    CFTText::Serialize(archive, list);
    if (archive.storing) {
        archive.SetData(key_TextCategory, int(mTextCategory));
        archive.SetData(key_DataFormat, mDataFormat);
        // Marks the format as already being in the newer pattern style, so that loading does not
        // convert it.
        archive.SetData(key_Version, "2");
        return true;
    }
    archive.GetData(key_TextCategory, &mTextCategory);
    QString format;
    if (archive.GetData(key_DataFormat, &format))
        mDataFormat = format;
    QString version;
    // The category must already be read, because only date fields are converted. Just the presence
    // of the version counts, not its content.
    if (mTextCategory == kTextCategoryDate && !archive.GetData(key_Version, &version))
        mDataFormat = converDateFormat10_3_to_10_5(mDataFormat);
    return true;
}

// Scans once from left to right, copying literals and replacing percent codes: "%d.%m.%Y" gives
// "dd", ".", "MM", ".", "yyyy".
QString converDateFormat10_3_to_10_5(const QString &format)
{
    // "Y" is the calendar year ("yyyy"), not the year of the week ("YYYY").
    static const struct
    {
        char old;
        const char *pattern;
    } table[] = {
        {'a', "EEE"},  {'A', "EEEE"}, {'b', "MMM"}, {'B', "MMMM"},
        {'x', "eeee, MMMM d, yyyy hh:mm:ss a zz"}, {'X', "eeee, MMMM d, yyyy hh:mm:ss a zz"},
        {'c', "eeee, MMMM d, yyyy hh:mm:ss a zz"}, {'d', "dd"}, {'e', "dd"}, {'F', "A"}, {'H', "HH"},
        {'I', "hh"},   {'j', "DDD"},  {'m', "MM"},  {'M', "mm"}, {'p', "a"}, {'S', "ss"}, {'w', "EE"},
        {'y', "y"},    {'Y', "yyyy"}, {'Z', "zz"},  {'z', "ZZ"},
    };
    QString out;
    const int n = format.size();
    int i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < n && format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // One sign and any width digits are dropped, so "%-5d" gives "dd" just like "%d".
        if (i < n && (format.at(i) == QLatin1Char('+') || format.at(i) == QLatin1Char('-')))
            ++i;
        while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128)
            ++i;
        // An incomplete code at the end is dropped: "%d%" gives "dd".
        if (i >= n)
            break;
        const QChar code = format.at(i);
        // Without a match, i stays on the character and the outer loop handles it next, so "%Q"
        // gives "Q".
        for (const auto &entry : table) {
            if (code == QLatin1Char(entry.old)) {
                out += QLatin1String(entry.pattern);
                ++i;
                break;
            }
        }
        // Any other character stays, as the start of the next literal run.
    }
    return out;
}
