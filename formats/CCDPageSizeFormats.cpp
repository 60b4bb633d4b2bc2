/*
 * Turns an XML table of page sizes into a list held for the life of the process and answers
 * lookups by identifier or position from it. The first lookup that needs the list reads and parses
 * the resource; a failure stores nothing, so the next lookup starts over. Callers of the lookups
 * see no error: a miss gives 612 x 792 points or "A4".
 */
#include "formats/CCDPageSizeFormats.h"

#include "formats/FTFormatsXml.h"
#include "foundation/FTBundle.h"
#include "foundation/FTUnits.h"

namespace {

const QString kDatabase = QStringLiteral("Vosk_PageSizes");

// Unset means not read yet; a table that parsed to no records is set but empty, and is not read
// again.
std::optional<QList<CCDPageSizeFormat>> &table()
{
    static std::optional<QList<CCDPageSizeFormat>> t;
    return t;
}

QList<CCDPageSizeFormat> sizesFromRoot(const FTFormatsXml::Node &root)
{
    QList<CCDPageSizeFormat> list;
    list.reserve(qsizetype(root.children.size()));
    for (const FTFormatsXml::Node &record : root.children) {
        // A record without children adds nothing and so takes up no position for getIdByIndex().
        // One with children always adds an entry, which keeps 612 x 792 for a dimension it lacks.
        if (!record.hasChildNodes)
            continue;
        CCDPageSizeFormat size;
        for (const FTFormatsXml::Node &field : record.children) {
            if (!field.hasChildNodes)
                continue;
            if (field.is(QLatin1StringView("ID")))
                size.setId(field.text);
            else if (field.is(QLatin1StringView("Width")))
                size.setWidth(GetFloatFromCFStringWithUnits(field.text));
            else if (field.is(QLatin1StringView("Height")))
                size.setHeight(GetFloatFromCFStringWithUnits(field.text));
        }
        list.append(size);
    }
    return list;
}

} // namespace

std::optional<QList<CCDPageSizeFormat>> CCDPageSizeFormats::parsePageSizeFormats(const QByteArray &bytes)
{
    FTFormatsXml::Node root;
    if (FTFormatsXml::parse(bytes, &root) != FTFormatsXml::Status::Ok)
        return std::nullopt;
    return sizesFromRoot(root);
}

const QList<CCDPageSizeFormat> *CCDPageSizeFormats::sharedPageSizeFormats()
{
    if (table())
        return &*table();
    QByteArray bytes;
    if (!FTFormatsXml::readResource(kDatabase, &bytes)) {
        FTFormatsXml::log(QStringLiteral("Format XML was not found"));
        return nullptr;
    }
    FTFormatsXml::countParse(kDatabase);
    FTFormatsXml::Node root;
    if (FTFormatsXml::parse(bytes, &root) != FTFormatsXml::Status::Ok)
        return nullptr; // a damaged table is not logged
    // Stored only after a successful parse, so a damaged table leaves the cache unset.
    table() = sizesFromRoot(root);
    return &*table();
}

QSizeF CCDPageSizeFormats::getSizeById(const QString &identifier)
{
    if (!identifier.isNull()) {
        if (const QList<CCDPageSizeFormat> *sizes = sharedPageSizeFormats()) {
            // The first match wins. QString compares null and empty as equal, so without the null
            // test an empty identifier would match a record that has no ID.
            for (const CCDPageSizeFormat &s : *sizes)
                if (s.getId() == identifier && !s.getId().isNull())
                    return QSizeF(s.getWidth(), s.getHeight());
        }
    }
    return QSizeF(612, 792);
}

QString CCDPageSizeFormats::getIdByIndex(int index)
{
    const QList<CCDPageSizeFormat> *sizes = sharedPageSizeFormats();
    if (!sizes || index < 0 || index >= sizes->size())
        return QStringLiteral("A4");
    return sizes->at(index).getId();
}

QString CCDPageSizeFormats::getLocalizedIdFromString(const QString &identifier)
{
    if (identifier.isNull())
        return QString();
    static const char *const kKnown[] = {"A4",
                                         "A4-Long",
                                         "A5",
                                         "A3",
                                         "Letter",
                                         "Tabloid",
                                         "Canon CD Tray",
                                         "HP CD Tray",
                                         "Microboards CD Tray",
                                         "Primera CD Tray",
                                         "DYMO DiscPainter CD Tray",
                                         "CD/DVD Tattoo",
                                         "Other"};
    // Only these exact spellings are looked up for translation.
    for (const char *known : kKnown)
        if (identifier == QLatin1String(known))
            return FTLocalizedString(identifier, QStringLiteral("vosk"));
    return identifier;
}

// Pointers handed out by sharedPageSizeFormats() must not be used after this.
void CCDPageSizeFormats::resetForTesting()
{
    table().reset();
}
