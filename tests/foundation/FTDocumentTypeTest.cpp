/*
 * Checks the mapping between document kinds and the key strings that stand for them, the rule that
 * decides when a design element's path is rotated, and the names shown to the user. One test walks
 * through all kinds in both directions, and the others pin single values, since a round trip alone
 * would also pass if keys were swapped or renamed consistently.
 */
#include "foundation/FTDocumentType.h"

#include "common/TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(FTDocumentType, EveryKindRoundTripsThroughItsKeyString)
{
    // Collects the keys met so far, as two kinds sharing one could not both be read back.
    QSet<QString> seen;
    for (int i = 0; i < kDocumentTypeCount; ++i) {
        const auto type = static_cast<documentType>(i);
        const QString key = documentSerializationKeyBydocumentType(type);
        ASSERT_FALSE(key.isEmpty()) << i; // kind 29 included: a design element of it must read back
        EXPECT_FALSE(seen.contains(key)) << key.toStdString();
        seen.insert(key);
        EXPECT_EQ(documentTypeBydocumentSerializationKey(key), type) << key.toStdString();
    }
    EXPECT_EQ(documentSerializationKeyBydocumentType(kDocTypeDiscT2), QStringLiteral("DiscT@2"));
}

TEST(FTDocumentType, Conversions)
{
    // Compared with a bare number, so that renumbering the enumeration shows up here.
    EXPECT_EQ(documentTypeBydocumentSerializationKey(QStringLiteral("OrbisetteVHSSpine")), 32);
    EXPECT_EQ(documentSerializationKeyBydocumentType(kDocTypeVHSSpine), QStringLiteral("OrbisetteVHSSpine"));
    EXPECT_EQ(documentTypeBydocumentSerializationKey(QStringLiteral("Reserved2")), 47);
    EXPECT_EQ(documentTypeBydocumentSerializationKey(QStringLiteral("OrbisetteDisc")), kDocTypeDisc);
    // Matching is exact: a change of case, an added space or a number as text finds no kind.
    for (const char *unknown : { "orbisettedisc", "", "Orbisette Disc", "48" })
        EXPECT_EQ(documentTypeBydocumentSerializationKey(QString::fromUtf8(unknown)), kDocTypeNone) << unknown;
    EXPECT_EQ(documentTypeBydocumentSerializationKey(QString()), kDocTypeNone);
    // 47 is the last valid kind, so 48 is the first value past the end. The result must be null,
    // not merely empty.
    for (int outside : { -1, 48, 1000 })
        EXPECT_TRUE(documentSerializationKeyBydocumentType(static_cast<documentType>(outside)).isNull()) << outside;
}

// In these cases the slim case, card and envelope kinds rotate when taller than wide, the two
// DVDSJBox kinds when wider than tall, and the cover in neither case. A square, such as 100 x 100,
// stays as it is.
TEST(FTDocumentType, RotationRule)
{
    struct Case
    {
        double w, h;
        documentType type;
        bool rotate;
    } cases[] = {
        { 100, 120, kDocTypeSlimCaseInsert, true },
        { 120, 100, kDocTypeSlimCaseInsert, false },
        { 100, 100, kDocTypeSlimCaseInsert, false },
        { 100, 120, kDocTypeBusinessCard, true },
        { 100, 120, kDocTypeCDDVDEnvelope, true },
        { 120, 100, kDocTypeDVDSJBoxInsideInsert, true },
        { 100, 120, kDocTypeDVDSJBoxInsideInsert, false },
        { 120, 100, kDocTypeDVDSJBoxOutsideInsert, true },
        { 100, 100, kDocTypeDVDSJBoxOutsideInsert, false },
        { 100, 120, kDocTypeCover, false },
        { 120, 100, kDocTypeCover, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(designElementPathNeedRotation(c.w, c.h, c.type), c.rotate) << c.type << " " << c.w << "x" << c.h;
}

TEST(FTDocumentType, DisplayNames)
{
    EXPECT_EQ(documentTypeDisplayName(kDocTypeDisc), QStringLiteral("CD/DVD Label or Disc"));
    EXPECT_EQ(documentTypeDisplayName(kDocTypeDiscT2), QStringLiteral("DiscT@2\u2122 Label"));
    // A valid kind without a display name gets the same fallback text as no kind at all.
    EXPECT_EQ(documentTypeDisplayName(kDocTypeEnvelope), QStringLiteral("Unknown document type"));
    EXPECT_EQ(documentTypeDisplayName(kDocTypeNone), QStringLiteral("Unknown document type"));
    EXPECT_EQ(documentTypeDisplayName(kDocTypeCustomElement, QStringLiteral("My Box")), QStringLiteral("My Box"));
}
