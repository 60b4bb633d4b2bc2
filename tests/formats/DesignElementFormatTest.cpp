// Design-element formats: kinds and names, the database reader and the lookups.

#include "FormatsTestSupport.h"

#include "formats/CCDCustomElementList.h"
#include "formats/CCDDesignElementFormat.h"

#include <gtest/gtest.h>

using namespace formatstest;

// The answer 3 has two meanings: it is the kind of "CDDisc", and it is also what a null, empty or
// unknown identifier gets. A caller therefore cannot tell from a 3 whether the identifier was
// recognised.
TEST(DesignElementFormat, DocumentTypeById)
{
    const struct
    {
        QString id;
        int kind;
    } cases[] = {
        {QString(), 3},     {QStringLiteral(""), 3},         {QStringLiteral("cddisc"), 3},
        {QStringLiteral("Nonsense"), 3}, {QStringLiteral("Label"), 0}, {QStringLiteral("DiscT@2"), 29},
        {QStringLiteral("CDDisc"), 3},   {QStringLiteral("CDTrayInsert"), 5},
        {QStringLiteral("SuperJewelBoxDVDTrayInsertOutside"), 24},     {QStringLiteral("CDDVDEnvelope"), 40},
        {QStringLiteral("BluRayMultipageBooklet"), 43}, {QStringLiteral("Blu-RayInsert"), 16},
        {QStringLiteral("LightScribeTitle"), 27},
    };
    for (const auto &c : cases)
        EXPECT_EQ(documentTypeById(c.id), c.kind) << c.id.toStdString();
    // Every identifier string maps back to its kind.
    for (int kind = 0; kind <= 47; ++kind) {
        const QString id = documentTypeIdentifier(kind);
        // Kinds 1, 2 and 44 to 47 have no identifier, so they stay out of the round trip: their
        // empty string would come back as 3, as the first cases show.
        if (kind == 1 || kind == 2 || kind >= 44)
            EXPECT_TRUE(id.isEmpty()) << kind;
        else
            EXPECT_EQ(documentTypeById(id), kind) << kind;
    }
}

// Kinds without a name ignore the text passed in and answer one fixed phrase, while 44 hands the
// caller's text back unchanged, even when it is empty.
TEST(DesignElementFormat, Names)
{
    for (int kind : {1, 2, 45, 46, 47}) {
        EXPECT_EQ(CCDDesignElementFormat::designElementUserName(kind, QStringLiteral("x")),
                  QStringLiteral("Unknown document type"));
        EXPECT_EQ(CCDDesignElementFormat::designElementUserNameForMenu(kind, QStringLiteral("x")),
                  QStringLiteral("Unknown document type"));
    }
    EXPECT_EQ(CCDDesignElementFormat::designElementUserName(44, QStringLiteral("My shape")), QStringLiteral("My shape"));
    EXPECT_EQ(CCDDesignElementFormat::designElementUserNameForMenu(44, QStringLiteral("")), QStringLiteral(""));
    EXPECT_EQ(CCDDesignElementFormat::designElementUserName(3, {}), QStringLiteral("CD/DVD Label or Disc"));
    // The menu form is a text of its own: for kind 3 it lacks the "CD/DVD" of the full name.
    EXPECT_EQ(CCDDesignElementFormat::designElementUserNameForMenu(3, {}), QStringLiteral("Label or Disc"));
    EXPECT_EQ(CCDDesignElementFormat::designElementUserNameForMenu(41, {}), QStringLiteral("CD"));
    EXPECT_EQ(CCDDesignElementFormat::designElementUserName(28, {}), QString::fromUtf8("Labelflash\u2122 Full Label"));
}

TEST(DesignElementFormat, ReaderFollowsTheDatabaseConvention)
{
    // The sample mixes a lower-case width tag, inch suffixes beside bare numbers, unknown and
    // comment tags, an empty hole diameter and a partly filled fold line. Its three DesignElement
    // entries must give three formats, with the Empty sibling adding none.
    const QByteArray bytes = R"(<?xml version="1.0" encoding="UTF-8"?>
<DesignElements>
  <DesignElement>
    <ID>CDCover</ID><width>4.75in</width><Height>120</Height><Description>Cover</Description>
    <Unknown>1</Unknown><Comment>x</Comment><InnerDiameterLarge/>
  </DesignElement>
  <DesignElement>
    <EnvelopeWidth>4.75in</EnvelopeWidth><EnvelopeHeight>1in</EnvelopeHeight><IsHorizontal>0</IsHorizontal>
    <IsEllipse>1</IsEllipse><LeftIndent>10</LeftIndent><SkewLength>0.5in</SkewLength>
    <FoldLines>
      <FoldLine><X1>1</X1><Y1>2</Y1><X2>3</X2><Y2>4</Y2></FoldLine>
      <FoldLine/>
      <FoldLine><X1>5</X1><Comment>no Y2: the previous one's</Comment></FoldLine>
    </FoldLines>
  </DesignElement>
  <Empty/>
  <DesignElement><Name>CDCover</Name><Width>1</Width></DesignElement>
</DesignElements>)";
    const std::optional<QList<CCDDesignElementFormat>> list = CCDDesignElementFormat::parseDesignElementFormats(bytes);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3);
    const CCDDesignElementFormat &a = list->at(0);
    EXPECT_EQ(a.getID(), QStringLiteral("CDCover"));
    EXPECT_EQ(a.getDesignType(), 4);
    EXPECT_EQ(a.getDescription(), QStringLiteral("Cover"));
    // An "in" suffix counts 72 points to the inch, so 4.75 gives 342; a bare number is taken as
    // millimetres, so 120 gives about 340.157.
    EXPECT_DOUBLE_EQ(a.getWidth(), 342);
    EXPECT_NEAR(a.getHeight(), 120 * 72 / 25.4, 1e-4);
    EXPECT_EQ(a.getUnits(), 0) << "the height, in millimetres, was read last";
    // The first element has no IsHorizontal tag, so this is the default; the second has to write 0
    // to turn it off.
    EXPECT_TRUE(a.isHorizontal());
    const CCDDesignElementFormat &b = list->at(1);
    EXPECT_EQ(b.getDesignType(), 3) << "no identifier: a disc";
    EXPECT_TRUE(b.getID().isEmpty());
    EXPECT_DOUBLE_EQ(b.getWidth(), 342);
    EXPECT_DOUBLE_EQ(b.getHeight(), 72);
    // The fold lines after SkewLength are bare millimetre numbers, yet the units stay at 1, so
    // fold line coordinates take no part in choosing them.
    EXPECT_EQ(b.getUnits(), 1);
    EXPECT_FALSE(b.isHorizontal());
    EXPECT_TRUE(b.isEllipse());
    EXPECT_DOUBLE_EQ(b.getSkewLength(), 36);
    const double mm = 72.0f / 25.4f;
    const FTFoldLineList lines = b.getFoldLines();
    // Three entries give two lines: the empty one is dropped, and the last takes what it does not
    // set from the line before. Its X1 becomes 5 mm while Y2 stays at the 4 mm of the first entry.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[1].x1, 5 * mm, 1e-4);
    EXPECT_NEAR(lines[1].y2, 4 * mm, 1e-4);
    // This element has a Name tag instead of ID, and the kind is still found from it.
    EXPECT_EQ(list->at(2).getDesignType(), 4);

    // Malformed XML gives an empty optional, not a list of whatever was read up to the error.
    EXPECT_FALSE(CCDDesignElementFormat::parseDesignElementFormats("<?xml version=\"1.0\"?><a><b></a>"));
}

TEST(DesignElementFormat, LookupAnswersCopiesOfTheFirstOfAKind)
{
    // Declared before the scopes and so destroyed after them: the files exist during the lookups,
    // and the caches are dropped before the folder goes.
    TemporaryResources resources;
    resources.write(QStringLiteral("DesignElements"), R"(<?xml version="1.0"?>
<DesignElements>
  <DesignElement><ID>CDCover</ID><Width>120</Width><Height>120</Height></DesignElement>
  <DesignElement><ID>CDCover</ID><Width>10</Width></DesignElement>
  <DesignElement><ID>CDDisc</ID><Width>120</Width><InnerDiameterLarge>0.0011</InnerDiameterLarge></DesignElement>
  <DesignElement><ID>CDMini</ID><Width>80</Width><InnerDiameterLarge>0.001</InnerDiameterLarge></DesignElement>
</DesignElements>)");
    SettingsScope settings;
    ResourceScope scope(resources.path());
    // Two entries are CDCover and the first must win: 120 * 72 / 25.4 = 340.157 points, against
    // about 28.3 for the second.
    std::optional<CCDDesignElementFormat> cover = CCDDesignElementFormat::designElementFormat(4);
    ASSERT_TRUE(cover);
    EXPECT_NEAR(cover->getWidth(), 340.157, 1e-3);
    // Changing the answer must not reach the cached list, so the next lookup still sees 340.157.
    cover->setWidth(1);
    EXPECT_NEAR(CCDDesignElementFormat::designElementFormat(4, QStringLiteral("ignored"))->getWidth(), 340.157, 1e-3);
    EXPECT_FALSE(CCDDesignElementFormat::designElementFormat(5));
    EXPECT_FALSE(CCDDesignElementFormat::designElementFormat(44));
    // 0.0011 mm is about 0.0031 points, which is above the limit of 0.001 points checked below.
    EXPECT_FALSE(CCDDesignElementFormat::designElementFormat(3)->isRectangular()) << "a hole of 0.0011 mm";
    // The threshold is in points.
    CCDDesignElementFormat f;
    // The limit itself still counts as rectangular; the hole has to be larger than 0.001 to change
    // that.
    f.setInnerDiameterLarge(0.001);
    EXPECT_TRUE(f.isRectangular());
    f.setInnerDiameterLarge(0.0011);
    EXPECT_FALSE(f.isRectangular());
    // A custom element of the same name decides.
    QVariantMap element = CCDCustomElement::elementWithName(QStringLiteral("Mine"));
    CCDCustomElement::setRectangular(element, true);
    CCDCustomElementList::getShared().insertElement(element, 0);
    // The hole is still 0.0011, which alone would mean not rectangular. The identifier now matches
    // a custom element, whose flag takes precedence.
    f.setID(QStringLiteral("Mine"));
    EXPECT_TRUE(f.isRectangular());
    for (int kind = 0; kind <= 47; ++kind) {
        CCDDesignElementFormat k;
        k.setDesignType(kind);
        EXPECT_EQ(k.isMultipageBooklet(), kind >= 41 && kind <= 43) << kind;
    }
}

TEST(DesignElementFormat, CustomFormatsFollowTheCustomElements)
{
    SettingsScope settings;
    // Before anything is loaded the answer is a null pointer, not an empty list, so callers must
    // test it.
    EXPECT_EQ(CCDDesignElementFormat::customDesignElementFormats(), nullptr);
    QVariantMap disc = CCDCustomElement::elementWithName(QStringLiteral("Disc"));
    CCDCustomElement::setOuterDiameter(disc, 300);
    CCDCustomElement::setHoleDiameter(disc, 40);
    CCDCustomElement::setInnerDiameter(disc, 100);
    CCDCustomElement::setCornerRadius(disc, 9);
    QVariantMap card = CCDCustomElement::elementWithName(QStringLiteral("Card"));
    CCDCustomElement::setRectangular(card, true);
    CCDCustomElement::setWidth(card, 200);
    CCDCustomElement::setHeight(card, 100);
    CCDCustomElement::setCornerRadius(card, 7);
    CCDCustomElement::setUnits(card, 1);
    CCDCustomElement::setEllipse(card, true);
    CCDCustomElementList::getShared().insertElement(disc, 0);
    CCDCustomElementList::getShared().insertElement(card, 1);
    // The formats are built from the shared list during this call, so the elements have to be
    // inserted first. Their order carries over: disc, then card.
    CCDDesignElementFormat::loadCustomDesignElementFormats();
    const QList<CCDDesignElementFormat> *list = CCDDesignElementFormat::customDesignElementFormats();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    const CCDDesignElementFormat &a = list->at(0), &b = list->at(1);
    EXPECT_EQ(a.getID(), QStringLiteral("Disc"));
    EXPECT_EQ(a.getDesignType(), 44);
    EXPECT_EQ(a.getWidth(), 300);
    EXPECT_EQ(a.getCornerRadius(), 0) << "a valid outer diameter leaves the corner radius 0";
    // The element's hole diameter becomes the small inner diameter, and its inner diameter the
    // large one.
    EXPECT_EQ(a.getInnerDiameterSmall(), 40);
    EXPECT_EQ(a.getInnerDiameterLarge(), 100);
    EXPECT_EQ(b.getCornerRadius(), 7);
    EXPECT_EQ(b.getUnits(), 1);
    EXPECT_TRUE(b.isEllipse());
    EXPECT_TRUE(b.isRectangular());
    EXPECT_FALSE(a.isRectangular());
}
