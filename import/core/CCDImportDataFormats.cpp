/*
 * Supplies the built-in and the user's own import formats for a source, and the field tags that go
 * with it. groupOfSource() cuts a source id to its group; dataFormats() filters the built-in table
 * by group and source and adds what userFormats() reads from the settings. Both kinds are built by
 * entry(), so they share the keys "description", "format" and "delimiter". setUserFormats() writes
 * the lists that userFormats() reads, and no copy is held in between.
 */
#include "import/core/CCDImportDataFormats.h"

#include "foundation/FTBundle.h"

#include <QSettings>

namespace CCDImportDataFormats {

namespace {

struct Row
{
    const char *group;
    // 0 every source of the group; 1 only where the source is not "music crispel"; 2 only
    // "data file"; 3 every text-data source but "data file".
    int only;
    // Serves as the key for the translated title, so changing it also changes which translation is
    // found; format and delimiter are used as written.
    const char *title;
    const char *format;
    const char *delimiter;
};

constexpr Row kRows[] = {
    {"music", 0, "Title", "#SN", "\n"},
    {"music", 0, "Title,", "#SN", ", "},
    {"music", 0, "Title Time", "#SN\t#SD", "\n"},
    {"music", 0, "Title Time;", "#SN #SD", "; "},
    {"music", 0, "#. Title (Time)", "#NO.\t#SN\t(#SD)", "\n"},
    {"music", 0, "Total Time", "#GP#TD", "\n"},
    {"music", 1, "Artist - Title", "#SA\t-\t#SN", "\n"},
    {"music", 1, "Artist - Title,", "#SA - #SN", ", "},
    {"music", 1, "Artist - Title (Time)", "#SA\t-\t#SN\t(#SD)", "\n"},
    {"music", 1, "All Albums", "#GP#SL", "\n"},
    {"music", 1, "All Artists", "#GP#SA", "\n"},
    {"music", 1, "All Artists - All Albums", "#GP#SA - #SL", "\n"},
    {"music", 0, "All Playlists", "#GP#SP", "\n"},
    {"photo", 0, "All Albums", "#GP#PA", "\n"},
    {"photo", 0, "Title", "#PN", "\n"},
    {"photo", 0, "Title,", "#PN", ", "},
    {"photo", 0, "#. Title", "#NO.\t#PN", "\n"},
    {"photo", 0, "Album - Title,", "#PA - #PN", ", "},
    {"video", 0, "Title", "#SN", "\n"},
    {"video", 0, "Title,", "#SN", ", "},
    {"video", 0, "#. Title Genre Year", "#NO. #SN\t#SG\t#SY", "\n"},
    {"video", 0, "Title Time Year", "#SN\t#SD\t#SY", "; "},
    {"video", 0, "Title Genre Year", "#SN\t#SG\t#SY", "\n"},
    {"video", 0, "#. Title Show Season Time", "#NO. #SN\t#VS\t#VN\t#SD", "\n"},
    {"video", 0, "Show - Season", "#VS - #VN", "\n"},
    {"video", 0, "Show,", "#VS", ","},
    {"video", 0, "All Shows", "#GP#VS", "\n"},
    {"video", 0, "Album - Title,", "#SL - #SN", ","},
    {"video", 0, "Album Year", "#SL\t#SY", "\n"},
    {"data", 2, "First Field Column", "#00", "\n"},
    {"data", 2, "First Field Row", "#00", ", "},
    {"data", 2, "All Fields", "#NO\t#AF", "\n"},
    {"data", 3, "Folders", "#GP#FF", "\n"},
    {"data", 3, "Folders;", "#GP#FF", "; "},
    {"data", 3, "Filename", "#FN", "\n"},
    {"data", 3, "Filename;", "#FN", "; "},
    {"data", 3, "#. Filename", "#NO.\t#FE", "\n"},
    {"data", 3, "Filename Size", "#FN\t#FS", "\n"},
};

// One settings value holds a map from kind to that kind's list of formats.
const QString kCustomFormats = QStringLiteral("CustomImportFormats");

QVariantMap entry(const QString &description, const QString &format, const QString &delimiter)
{
    return {{QStringLiteral("description"), description},
            {QStringLiteral("format"), format},
            {QStringLiteral("delimiter"), delimiter}};
}

} // namespace

// The group is the id's first word: "music crispel" gives "music" and "data file" gives "data".
// Any other first word gives a null string, for which dataFormats() returns an empty list.
QString groupOfSource(const QString &sourceId)
{
    const QString group = sourceId.section(QLatin1Char(' '), 0, 0);
    static const QStringList groups = {QStringLiteral("music"), QStringLiteral("photo"), QStringLiteral("video"),
                                       QStringLiteral("data")};
    return groups.contains(group) ? group : QString();
}

QList<QVariantMap> builtInFormats(const QString &group, const QString &sourceId)
{
    QList<QVariantMap> formats;
    const bool crispel = sourceId == QLatin1String("music crispel");
    const bool dataFile = sourceId == QLatin1String("data file");
    for (const Row &row : kRows) {
        if (group != QLatin1String(row.group))
            continue;
        // Of the data rows, "data file" gets the three marked 2 and other data sources the six
        // marked 3. "music crispel" goes without the six marked 1, which leaves it seven of the
        // thirteen music rows.
        if ((row.only == 1 && crispel) || (row.only == 2 && !dataFile) || (row.only == 3 && dataFile))
            continue;
        formats << entry(FTLocalizedString(row.title, "vosk"), QString::fromUtf8(row.format),
                         QString::fromUtf8(row.delimiter));
    }
    return formats;
}

QList<QVariantMap> userFormats(const QString &kind)
{
    QList<QVariantMap> formats;
    // A missing value or kind turns into an empty map or list, so the loop doesn't run.
    const QVariantMap stored = QSettings().value(kCustomFormats).toMap();
    for (const QVariant &value : stored.value(kind).toList()) {
        const QVariantMap format = value.toMap();
        // Only well-formed entries: a title and a format text.
        if (format.value(QStringLiteral("description")).typeId() != QMetaType::QString
            || format.value(QStringLiteral("format")).toString().isEmpty())
            continue;
        // Rebuilt from the three known keys, so others found in the settings don't get through; a
        // missing delimiter becomes an empty text.
        QVariantMap clean = entry(format.value(QStringLiteral("description")).toString(),
                                  format.value(QStringLiteral("format")).toString(),
                                  format.value(QStringLiteral("delimiter")).toString());
        formats << clean;
    }
    return formats;
}

void setUserFormats(const QString &kind, const QList<QVariantMap> &formats)
{
    QSettings settings;
    // The whole map is read first and written back with one kind replaced; storing a map of the
    // new list alone would lose the other kinds. Passing no formats empties the kind's list.
    QVariantMap stored = settings.value(kCustomFormats).toMap();
    QVariantList list;
    for (const QVariantMap &format : formats)
        if (!format.value(QStringLiteral("format")).toString().isEmpty())
            list << entry(format.value(QStringLiteral("description")).toString(),
                          format.value(QStringLiteral("format")).toString(),
                          format.value(QStringLiteral("delimiter")).toString());
    stored.insert(kind, list);
    settings.setValue(kCustomFormats, stored);
    settings.sync();
}

QList<QVariantMap> dataFormats(const QString &group, const QString &sourceId)
{
    if (group.isEmpty())
        return {};
    QList<QVariantMap> formats = builtInFormats(group, sourceId);
    const QList<QVariantMap> user = userFormats(group);
    // The extra entry between built-in and user formats is added only when there are user formats;
    // the one at the end is added either way. "data file" with two user formats gives 3 + 1 + 2 +
    // 1 = 7 entries, with none 3 + 1 = 4.
    if (!user.isEmpty()) {
        formats << entry(QString(""), QString(""), QString(""));
        formats << user;
    }
    formats << entry(QString(""), QString(""), QString(""));
    return formats;
}

// Tag 22 comes first in each group's list, and an unknown group gives an empty one.
// `customFieldCount` matters only for "data file".
QList<textTagAttribute> textTagAttributes(const QString &group, const QString &sourceId, int customFieldCount)
{
    if (group == QLatin1String("music"))
        return sourceId == QLatin1String("music crispel") ? QList<textTagAttribute>{22, 19, 12, 18, 25}
                                                           : QList<textTagAttribute>{22, 12, 14, 13, 18, 25, 17, 16, 15, 26, 19};
    if (group == QLatin1String("photo"))
        return {22, 6, 10};
    if (group == QLatin1String("video"))
        return {22, 12, 14, 13, 18, 25, 17, 16, 27, 28};
    if (group == QLatin1String("data")) {
        if (sourceId != QLatin1String("data file"))
            return {22, 4, 1, 3};
        QList<textTagAttribute> tags{22};
        // Custom fields take the tags 30 to 129, a hundred at most: a count of 3 gives 22, 30, 31,
        // 32, and a count of 0 or less gives 22 alone.
        for (int i = 0; i < customFieldCount && i < 100; ++i)
            tags << textTagAttribute(30 + i);
        return tags;
    }
    return {};
}

// Returns a key, not a translated text as the format titles are; an unknown group gives a null
// string.
QString formatTitleKey(const QString &group)
{
    if (group == QLatin1String("music"))
        return QStringLiteral("VoskImportMusicFormatTitle");
    if (group == QLatin1String("photo"))
        return QStringLiteral("VoskImportPhotoFormatTitle");
    if (group == QLatin1String("video"))
        return QStringLiteral("VoskImportVideoFormatTitle");
    if (group == QLatin1String("data"))
        return QStringLiteral("VoskImportDataFormatTitle");
    return QString();
}

} // namespace CCDImportDataFormats
