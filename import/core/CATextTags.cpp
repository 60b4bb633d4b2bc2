/*
 * Turns a field number into its specifier, label or record key and back again, by scanning one
 * fixed table and falling back to the custom field names for what the table lacks. Custom fields
 * take the number 30 plus their place in CCDCatalogMediaView's list, which is asked for again at
 * each lookup, so the same number means another field once that list changes. Going from text to
 * number, the fixed table is tried first, and 0 means that nothing matched. The label functions
 * also build rich text, in which the field number travels with the label as a character property.
 */
#include "import/core/CATextTags.h"

#include "foundation/FTBundle.h"
#include "import/core/CCDCatalogMediaView.h"
#include "text/CCTextAttributes.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace CATextTags {

namespace {

struct Row
{
    textTagAttribute tag;
    const char *specifier;
    const char *label;
    // Key in an imported record. It often differs from the label: field 12 is labelled "Title" but
    // keyed "Name".
    const char *key;
};

// In the order specifiers are matched.
constexpr Row kRows[] = {
    {1, "FN", "Filename", "File Name"},          {2, "FX", "Extension", "File Extension"},
    {3, "FS", "Size", "File Size"},              {4, "FF", "Folder", "Folder Name"},
    {5, "FE", "File Name With Ext", "File Name With Ext"},
    {6, "PN", "Title", "Title"},                 {8, "PS", "Size", "Size"},
    {7, "PF", "Format", "Format"},               {9, "PR", "Resolution", "Resolution"},
    {10, "PA", "Album", "Album Name"},           {12, "SN", "Title", "Name"},
    {13, "SA", "Artist", "Artist"},              {14, "SL", "Album", "Album"},
    {15, "SC", "Composer", "Composer"},          {16, "SY", "Year", "Year"},
    {17, "SG", "Genre", "Genre"},                {18, "SD", "Time", "Total Time"},
    {19, "SP", "Playlist", "PlayList Name"},     {25, "TD", "Total Time", "Total Duration"},
    {26, "SB", "Bit Rate", "Bit Rate"},          {27, "VS", "Show", "Series"},
    {28, "VN", "Season", "Season"},              {22, "NO", "Number", "Number"},
    {23, "GP", "", ""},                          {24, "AF", "All Fields", "All Fields"},
};

const Row *rowFor(textTagAttribute tag)
{
    for (const Row &row : kRows)
        if (row.tag == tag)
            return &row;
    return nullptr;
}

// The first of several equal names wins, so a later duplicate can't be reached by name. The third
// name in the list gives 32.
textTagAttribute customIndex(const QString &name)
{
    const qsizetype i = CCDCatalogMediaView::customFields().indexOf(name);
    return i < 0 ? 0 : textTagAttribute(30 + i);
}

// The leading decimal number of a text, as C's atoi reads it.
int leadingInteger(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    // Reading stops once the value reaches 1,000,000, so the result is at most 9,999,999 and fits
    // an int however many digits follow.
    long long value = 0;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9') && value < 1000000)
        value = value * 10 + (text.at(i++).unicode() - '0');
    return int(negative ? -value : value);
}

} // namespace

textTagAttribute textTagAttributeFromFormatSpecifier(const QString &specifier)
{
    for (const Row &row : kRows)
        if (specifier.compare(QLatin1String(row.specifier), Qt::CaseInsensitive) == 0)
            return row.tag;
    // Custom fields are numbered from 00 to 99: a sign ("#-5") names none.
    const int value = leadingInteger(specifier);
    // "07" gives 37.
    if (value > 0 && value <= 99)
        return 30 + value;
    // A result of 0 from leadingInteger may also mean text without digits, so only the exact text
    // "00" stands for field 30; "0" or "xy" gives 0.
    return specifier == QLatin1String("00") ? 30 : 0;
}

QString formatSpecifierFromTextTagAttribute(textTagAttribute tag)
{
    if (const Row *row = rowFor(tag))
        return QLatin1Char('#') + QLatin1String(row->specifier);
    // The unsigned difference lets one comparison reject both sides: 11 - 30 wraps to a huge
    // number, and 130 - 30 is 100, so both end as a bare "#". Number 37 gives "#07".
    const unsigned n = unsigned(tag - 30);
    if (n <= 99)
        return QStringLiteral("#%1").arg(n, 2, 10, QLatin1Char('0'));
    return QStringLiteral("#");
}

QString labelForTextTagAttribute(textTagAttribute tag)
{
    if (const Row *row = rowFor(tag))
        return *row->label ? FTLocalizedString(row->label, "vosk") : QString();
    const QStringList names = CCDCatalogMediaView::customFields();
    const int index = tag - 30;
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

std::unique_ptr<QTextDocument> extendedLabelForTextTagAttribute(textTagAttribute tag)
{
    return appendTextTag(tag, nullptr);
}

std::unique_ptr<QTextDocument> appendTextTag(textTagAttribute tag, const QTextDocument *format)
{
    auto text = std::make_unique<QTextDocument>();
    QTextCursor cursor(text.get());
    if (format && !format->isEmpty())
        cursor.insertFragment(QTextDocumentFragment(format));
    // The label must follow whatever was inserted from the format, so the cursor goes to the end
    // first.
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat label;
    label.setForeground(Qt::blue);
    CCText::setTextTag(label, CCTextTagAttribute(tag));
    // The fresh character format keeps the label from taking over the style of the text before it.
    // An empty label inserts nothing, so the tag is then not in the document either.
    cursor.insertText(labelForTextTagAttribute(tag), label);
    return text;
}

QString keyForTextTagAttribute(textTagAttribute tag)
{
    if (const Row *row = rowFor(tag))
        return QLatin1String(row->key);
    // Custom names are not translated, so for them label and key are the same text.
    return labelForTextTagAttribute(tag);
}

textTagAttribute textTagAttributeFromKey(const QString &key)
{
    for (const Row &row : kRows) {
        // Rows 6 to 9, 22 and 23 are passed over. "Title", "Size", "Format", "Resolution" and
        // "Number" therefore match only a custom field of that name, and an empty key doesn't hit
        // row 23, whose key is empty.
        const bool keyed = (row.tag >= 1 && row.tag <= 5) || row.tag == 10 || (row.tag >= 12 && row.tag <= 19)
            || (row.tag >= 24 && row.tag <= 28);
        if (keyed && key == QLatin1String(row.key))
            return row.tag;
    }
    return customIndex(key);
}

textTagAttribute textTagAttributeWithLabel(const QString &label, int formatType)
{
    static const struct
    {
        const char *label;
        textTagAttribute tag;
    } fixed[] = {{"Filename", 1},  {"Extension", 2},   {"Folder", 4},      {"File Name With Ext", 5},
                 {"Format", 7},    {"Resolution", 9},  {"Artist", 13},     {"Composer", 15},
                 {"Year", 16},     {"Genre", 17},      {"Time", 18},       {"Playlist", 19},
                 {"Total Time", 25}, {"Bit Rate", 26}, {"Series", 27},     {"Season", 28},
                 {"Number", 22},   {"All Fields", 24}};
    // These labels mean the same field for each record kind, and they win over a custom field of
    // the same name.
    for (const auto &entry : fixed)
        if (label == QLatin1String(entry.label))
            return entry.tag;
    // A shared label is settled by the record kind alone: "Size" gives 8 for a picture, 3 for a
    // file and 0 for music, without a look at the custom names.
    if (label == QLatin1String("Size"))
        return formatType == kPicture ? 8 : formatType == kFile ? 3 : 0;
    if (label == QLatin1String("Title"))
        return formatType == kMusic ? 12 : formatType == kPicture ? 6 : 0;
    if (label == QLatin1String("Album"))
        return formatType == kMusic ? 14 : formatType == kPicture ? 10 : 0;
    return customIndex(label);
}

} // namespace CATextTags
