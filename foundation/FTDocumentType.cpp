/*
 * Translates document kinds between enum value, archive key and display name. One table indexed by
 * the enum value serves both directions: keys and names are read by position, and the first
 * reverse lookup builds a hash from the same rows. Values outside the table are caught before
 * indexing. The rotation test stands apart and uses only size and kind.
 */
#include "foundation/FTDocumentType.h"

#include "foundation/FTBundle.h"

#include <QHash>

namespace {

// One row per kind. The position of a row is its enum value, so a row inserted or moved without
// the same change in the enum shifts the meaning of those after it.
struct Kind
{
    // Saved documents contain this string, so changing it makes the kind in existing files
    // unknown.
    const char *key; // archive key string
    const char *name; // English display name, the key into the "vosk" table; null: none
};

// Indexed by documentType. Kind 29 stores "DiscT@2", the identifier its paper formats use.
const Kind kKinds[kDocumentTypeCount] = {
    { "Label", "Label" },
    { "Envelope", nullptr },
    { "Letterhead", nullptr },
    { "OrbisetteDisc", "CD/DVD Label or Disc" },
    { "OrbisetteCover", "CD Cover" },
    { "OrbisetteTrayInsert", "CD Tray Insert" },
    { "OrbisetteDoubleCover", "CD Folding Booklet" },
    { "OrbisetteSlimCaseInsert", "CD Slim Case Insert" },
    { "OrbisetteSpine", "CD Spine" },
    { "OrbisetteCore", "CD Core" },
    { "OrbisetteDVDCover", "DVD Cover" },
    { "OrbisetteDVDDoubleInsert", "DVD Folding Booklet" },
    { "OrbisetteDVDInsert", "DVD Insert" },
    { "OrbisetteDVDSlimCover", "DVD Slim Cover" },
    { "OrbisetteBlu-RayCover", "Blu-Ray Cover" },
    { "OrbisetteBlu-RayBooklet", "Blu-Ray Folding Booklet" },
    { "OrbisetteBlu-RayInsert", "Blu-Ray Insert" },
    { "OrbisetteMiniDisc", "CD Mini" },
    { "OrbisetteBusinessCard", "CD Business Card" },
    { "OrbisetteSJBooklet", "Super Jewel Box CD Booklet" },
    { "OrbisetteSJBoxInsideInsert", "Super Jewel Box CD Insert Front" },
    { "OrbisetteSJBoxOutsideInsert", "Super Jewel Box CD Insert Rear" },
    { "OrbisetteDVDSJBoxBookletInsert", "Super Jewel Box DVD Booklet" },
    { "OrbisetteDVDSJBoxInsideInsert", "Super Jewel Box DVD Insert Front" },
    { "OrbisetteDVDSJBoxOutsideInsert", "Super Jewel Box DVD Insert Rear" },
    { "LightScribeFull", "LightScribe Full Label" },
    { "LightScribeContent", "LightScribe Content Label" },
    { "LightScribeTitle", "LightScribe Title Label" },
    { "LabelFlashFull", "Labelflash\u2122 Full Label" },
    { "DiscT@2", "DiscT@2\u2122 Label" },
    { "OrbisetteVHSWrap", "VHS Wrap" },
    { "OrbisetteVHSFace", "VHS Face Label" },
    { "OrbisetteVHSSpine", "VHS Spine Label" },
    { "VizavVinylCD", "Vizav Vinyl CD" },
    { "VizavSuperCD", "Vizav Super Coverage" },
    { "VizavPartialShort", "Vizav Partial Label short" },
    { "VizavPartialMedium", "Vizav Partial Label medium" },
    { "VizavPartialLong", "Vizav Partial Label long" },
    { "VizavFullShort", "Vizav Full Label short" },
    { "VizavFullLong", "Vizav Full Label long" },
    { "CDDVDEnvelope", "CD/DVD Envelope" },
    { "OrbisetteCDMultipageBooklet", "CD Multipage Booklet" },
    { "OrbisetteDVDMultipageBooklet", "DVD Multipage Booklet" },
    { "OrbisetteBluRayMultipageBooklet", "Blu-Ray Multipage Booklet" },
    { "CustomElement", nullptr },
    { "Postcard", nullptr },
    { "Reserved1", nullptr },
    { "Reserved2", nullptr },
};

// The enum can carry whatever int was cast to it, so it is tested before indexing. kDocTypeNone is
// 48 and fails, as the last row is 47.
bool inRange(documentType type)
{
    return type >= 0 && type < kDocumentTypeCount;
}

} // namespace

QString documentSerializationKeyBydocumentType(documentType type)
{
    return inRange(type) ? QString::fromUtf8(kKinds[type].key) : QString();
}

documentType documentTypeBydocumentSerializationKey(const QString &key)
{
    // Built once, on the first call; C++ makes that initialisation thread-safe. The keys have to
    // stay distinct, since insert() would let a later row replace an earlier one.
    static const QHash<QString, int> byKey = [] {
        QHash<QString, int> h;
        for (int i = 0; i < kDocumentTypeCount; ++i)
            h.insert(QString::fromUtf8(kKinds[i].key), i);
        return h;
    }();
    return static_cast<documentType>(byKey.value(key, kDocTypeNone));
}

bool designElementPathNeedRotation(double width, double height, documentType type)
{
    switch (type) {
    case kDocTypeSlimCaseInsert:
    case kDocTypeBusinessCard:
    case kDocTypeSJBoxInsideInsert:
    case kDocTypeSJBoxOutsideInsert:
    case kDocTypeCDDVDEnvelope:
        // These pieces are turned when taller than wide: 150 by 240 is turned, 240 by 150 is not,
        // nor is a square.
        return height > width;
    case kDocTypeDVDSJBoxInsideInsert:
    case kDocTypeDVDSJBoxOutsideInsert:
        // The opposite test for these two: 240 by 150 is turned.
        return width > height;
    default:
        return false;
    }
}

QString documentTypeDisplayName(documentType type, const QString &customName)
{
    // Comes before the table lookup because this kind has no name there and would be shown as
    // unknown. The custom name is returned untranslated.
    if (type == kDocTypeCustomElement)
        return customName;
    if (!inRange(type) || !kKinds[type].name)
        return FTLocalizedString("Unknown document type", "vosk");
    return FTLocalizedString(QString::fromUtf8(kKinds[type].name), QStringLiteral("vosk"));
}
