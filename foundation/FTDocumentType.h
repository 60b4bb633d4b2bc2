#pragma once

#include <QString>

// The kind of a design element: which printed piece it is. Stored in documents as the key
// string of its kind under "Document Type".
enum documentType : int {
    kDocTypeLabel = 0,
    kDocTypeEnvelope = 1,
    kDocTypeLetterhead = 2,
    kDocTypeDisc = 3,
    kDocTypeCover = 4,
    kDocTypeTrayInsert = 5,
    kDocTypeDoubleCover = 6,
    kDocTypeSlimCaseInsert = 7,
    kDocTypeSpine = 8,
    kDocTypeCore = 9,
    kDocTypeDVDCover = 10,
    kDocTypeDVDDoubleInsert = 11,
    kDocTypeDVDInsert = 12,
    kDocTypeDVDSlimCover = 13,
    kDocTypeBluRayCover = 14,
    kDocTypeBluRayBooklet = 15,
    kDocTypeBluRayInsert = 16,
    kDocTypeMiniDisc = 17,
    kDocTypeBusinessCard = 18,
    kDocTypeSJBooklet = 19,
    kDocTypeSJBoxInsideInsert = 20,
    kDocTypeSJBoxOutsideInsert = 21,
    kDocTypeDVDSJBoxBookletInsert = 22,
    kDocTypeDVDSJBoxInsideInsert = 23,
    kDocTypeDVDSJBoxOutsideInsert = 24,
    kDocTypeLightScribeFull = 25,
    kDocTypeLightScribeContent = 26,
    kDocTypeLightScribeTitle = 27,
    kDocTypeLabelFlashFull = 28,
    kDocTypeDiscT2 = 29,
    kDocTypeVHSWrap = 30,
    kDocTypeVHSFace = 31,
    kDocTypeVHSSpine = 32,
    kDocTypeVizavVinylCD = 33,
    kDocTypeVizavSuperCD = 34,
    kDocTypeVizavPartialShort = 35,
    kDocTypeVizavPartialMedium = 36,
    kDocTypeVizavPartialLong = 37,
    kDocTypeVizavFullShort = 38,
    kDocTypeVizavFullLong = 39,
    kDocTypeCDDVDEnvelope = 40,
    kDocTypeCDMultipageBooklet = 41,
    kDocTypeDVDMultipageBooklet = 42,
    kDocTypeBluRayMultipageBooklet = 43,
    kDocTypeCustomElement = 44,
    kDocTypePostcard = 45,
    kDocTypeReserved1 = 46,
    kDocTypeReserved2 = 47,
    kDocTypeNone = 48, // answer of a failed conversion
};
constexpr int kDocumentTypeCount = 48;

// The archive key string of a kind ("OrbisetteDisc" for 3); a null string outside 0-47.
QString documentSerializationKeyBydocumentType(documentType type);

// The kind whose key string equals `key` exactly (case-sensitive); kDocTypeNone when none does.
documentType documentTypeBydocumentSerializationKey(const QString &key);

// Whether a label of that kind and size (points) has its surface outline and fold lines
// turned by a quarter turn before drawing.
bool designElementPathNeedRotation(double width, double height, documentType type);

// The name under which the kind is shown to the user, localized through the "vosk" table;
// "Unknown document type" for kinds without a name. Kind 44 is shown as `customName`.
QString documentTypeDisplayName(documentType type, const QString &customName = QString());
