// The documents reach shapes and papers through the formats catalogs.

#include "PaperUiTestSupport.h"

#include "document/CCFormatsCatalogs.h"
#include "formats/CCDPaperFormats.h"

// Installs the catalogs, fetches them back through CCDocumentServices and checks lookups by kind
// and by paper identifier. A custom paper added after installation must be found too, and a
// chooser request must reach the installed callback.
TEST_F(PaperUiTest, DocumentsReachShapesAndPapersThroughTheCatalogs)
{
    QString shown;
    CCInstallFormatsCatalogs([&](const QString &paperId, int kind, CFTADocument *) {
        shown = paperId + QLatin1Char('/') + QString::number(kind);
    });
    CCDesignElementCatalog *shapes = CCDocumentServices::designElementCatalog();
    CCPaperCatalog *papers = CCDocumentServices::paperCatalog();
    ASSERT_TRUE(shapes && papers);
    const auto disc = shapes->designElementFormat(3, QString());
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->designType, 3);
    EXPECT_GT(disc->width, 300);
    EXPECT_FALSE(shapes->designElementUserName(3, QString()).isEmpty());
    EXPECT_EQ(papers->firstPaperIdForDesignElementType(4), QStringLiteral("Avery Cover Sheet"));
    // 612 x 792 points is 8.5 x 11 inches at 72 points per inch.
    EXPECT_EQ(papers->paperSizeForPaperId(QStringLiteral("Avery Two Discs")), QSizeF(612, 792));
    auto custom = std::make_shared<CCDPaperFormat>();
    custom->setId(QStringLiteral("Mine"));
    // With the size name "Other", the lookup yields the custom size, here 300 x 200.
    custom->setPaperSize(QStringLiteral("Other"));
    custom->setCustomPaperSize(QSizeF(300, 200));
    CCDPaperFormats::sharedCustomFormats() << custom;
    EXPECT_EQ(papers->paperSizeForPaperId(QStringLiteral("Mine")), QSizeF(300, 200));
    // An unknown identifier gives an empty result, not a zero size.
    EXPECT_FALSE(papers->paperSizeForPaperId(QStringLiteral("Nowhere")));
    papers->showInPaperChooser(QStringLiteral("Mine"), 4, nullptr);
    EXPECT_EQ(shown, QStringLiteral("Mine/4"));
    // The callback captures the local string by reference, so both catalogs are unregistered
    // before it goes out of scope.
    CCDocumentServices::setDesignElementCatalog(nullptr);
    CCDocumentServices::setPaperCatalog(nullptr);
}
