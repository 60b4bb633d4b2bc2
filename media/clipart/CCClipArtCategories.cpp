/*
 * Turns the index files of a clip-art library into lists for display and writes such files back.
 * Listing walks the folder, derives a name from each index file's path, looks up its title and
 * sorts by it. Reading goes from file to bytes to property list and then filters record by record,
 * so one bad record costs only itself while a bad container fails the whole read. The title table
 * and the name list are built on first use and kept for the life of the process.
 */
#include "media/clipart/CCClipArtCategories.h"

#include "foundation/FTBundle.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcClipArtCategories, "lumora.media.clipart")

namespace CCClipArtCategories {

namespace {

// The limit is inclusive and holds for files and for bytes already in memory.
constexpr qint64 kMaxIndexBytes = qint64(64) * 1024 * 1024;

} // namespace

const QStringList &categoryNames()
{
    static const QStringList names = {
        QStringLiteral("Agriculture"),          QStringLiteral("Animals"),
        QStringLiteral("Architecture"),         QStringLiteral("Art & Culture"),
        QStringLiteral("Backgrounds"),          QStringLiteral("Basic Shapes"),
        QStringLiteral("Borders"),              QStringLiteral("Business & Office"),
        QStringLiteral("Cinema & Media"),       QStringLiteral("Computers"),
        QStringLiteral("Education & Schools"),  QStringLiteral("Flora"),
        QStringLiteral("Food"),                 QStringLiteral("Fun"),
        QStringLiteral("Health & Medical"),     QStringLiteral("Holidays & Celebrations"),
        QStringLiteral("House & Home"),         QStringLiteral("Industry"),
        QStringLiteral("Kids"),                 QStringLiteral("Maps & Flags"),
        QStringLiteral("Military"),             QStringLiteral("Music"),
        QStringLiteral("Nature"),               QStringLiteral("Ornament"),
        QStringLiteral("People"),               QStringLiteral("Pets"),
        QStringLiteral("Religion & Myth"),      QStringLiteral("Science & Technology"),
        QStringLiteral("Sports & Fitness"),     QStringLiteral("Symbols"),
        QStringLiteral("Things"),               QStringLiteral("Tools & Hardware"),
        QStringLiteral("Transportation"),       QStringLiteral("Travel & Leisure"),
    };
    return names;
}

QString localizedClipartCategory(const QString &name)
{
    // Filled once, on the first call, so titles keep the language in force at that moment; a later
    // change of language does not reach them.
    static const QHash<QString, QString> titles = [] {
        QHash<QString, QString> t;
        for (const QString &n : categoryNames())
            t.insert(n, FTLocalizedString(n, QStringLiteral("cc")));
        return t;
    }();
    const auto it = titles.constFind(name);
    if (it == titles.constEnd()) {
        qCWarning(lcClipArtCategories).noquote()
            << QStringLiteral("Localization Error: Category '%1' have no localized string").arg(name);
        return name;
    }
    return it.value();
}

bool sortByCategoryName(const QVariantMap &a, const QVariantMap &b)
{
    // A missing key gives an invalid QVariant, which differs from a title that is present but
    // empty. categoriesList() gives each entry a title, so its sort does not meet this case.
    const QVariant ta = a.value(QStringLiteral("catTitle")), tb = b.value(QStringLiteral("catTitle"));
    if (!ta.isValid() || !tb.isValid())
        return false;
    return ta.toString().compare(tb.toString(), Qt::CaseInsensitive) < 0;
}

QVariantList categoriesList(const QString &folder)
{
    QList<QVariantMap> entries;
    const QDir root(folder);
    if (!folder.isEmpty() && root.exists()) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            // The dot test looks at the start of the relative path, so it also drops what lies in
            // a hidden folder directly below the root. The suffix must match in case: "Music.IDX"
            // is passed over.
            if (relative.startsWith(QLatin1Char('.')) || QFileInfo(path).suffix() != QLatin1String("idx"))
                continue;
            // Cuts the four characters of ".idx": "Music.idx" becomes "Music". A file in a
            // subfolder keeps its path, as "Old/Music", which has no title in the table and is
            // therefore logged and shown as it is.
            const QString name = relative.left(relative.size() - 4);
            entries.append({{QStringLiteral("catName"), name},
                            {QStringLiteral("catTitle"), localizedClipartCategory(name)}});
        }
    }
    // Stable, so entries with equal titles keep the order in which the folder walk met them.
    std::stable_sort(entries.begin(), entries.end(), sortByCategoryName);
    if (entries.isEmpty())
        qCWarning(lcClipArtCategories).noquote() << QStringLiteral("No categories index found in '%1'").arg(folder);
    QVariantList list;
    for (const QVariantMap &e : entries)
        list.append(e);
    return list;
}

bool isPlainPictureName(const QString &name)
{
    // Lets a name be joined to a folder path without leaving that folder. The dot names are
    // compared whole, so "a..b.png" passes.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool readCategoryIndexData(const QByteArray &data, QVariantList *records)
{
    records->clear();
    if (data.size() > kMaxIndexBytes)
        return false;
    const PropertyList::ReadResult result = PropertyList::read(data);
    if (!result.ok || result.value.typeId() != QMetaType::QVariantMap)
        return false;
    // A dictionary without "values" gives an invalid variant, which the type test below refuses.
    // An empty array is accepted and answers true with no records.
    const QVariant values = result.value.toMap().value(QStringLiteral("values"));
    if (values.typeId() != QMetaType::QVariantList)
        return false;
    for (const QVariant &v : values.toList()) {
        if (v.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap record = v.toMap();
        const QVariant name = record.value(QStringLiteral("name"));
        // The default makes an absent hint an empty string, while a hint of another type still
        // fails the test below.
        const QVariant hint = record.value(QStringLiteral("hint"), QString());
        if (name.typeId() != QMetaType::QString || hint.typeId() != QMetaType::QString ||
            !isPlainPictureName(name.toString()))
            continue;
        // Builds a new map, so other keys of the stored record are not passed on.
        records->append(QVariantMap {{QStringLiteral("name"), name}, {QStringLiteral("hint"), hint}});
    }
    return true;
}

bool readCategoryIndex(const QString &path, QVariantList *records)
{
    records->clear();
    QFile file(path);
    // The size is tested before readAll(), which keeps an oversized file out of memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIndexBytes)
        return false;
    return readCategoryIndexData(file.readAll(), records);
}

bool writeCategoryIndex(const QString &path, const QVariantList &records, QString *error)
{
    // The outcome of making the folder is not looked at; the answer is that of writeFile() alone.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return PropertyList::writeFile(QVariantMap {{QStringLiteral("values"), records}}, PropertyList::Format::Binary, path,
                                   error);
}

} // namespace CCClipArtCategories
