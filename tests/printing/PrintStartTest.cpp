// The paper a print opens with, and what the print command does around the dialog.
#include "PrintingSheetTestSupport.h"
#include "PrintingTestSupport.h"

#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "printing/CCDDefaultPaper.h"
#include "printing/CCDPrintingSheet.h"
#include "printing/ui/CCDPrintStart.h"

#include <QPrinter>
#include <QTemporaryDir>

using namespace sheettest;

namespace {

class PrintStartTest : public printingtest::PrintingTest
{
protected:
    void SetUp() override
    {
        printingtest::PrintingTest::SetUp();
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        CCDRecentPapers::clear();
    }
    void TearDown() override
    {
        CCDDefaultPaper::setDriveProbes({});
        printingtest::PrintingTest::TearDown();
    }
};

TEST_F(PrintStartTest, DefaultPaperOfADesignElement)
{
    struct Case
    {
        const char *name;
        int type;
        const char *stored;     // the element's paper
        const char *preferred;  // the project's
        QVariant media;         // "FTMediaType" before
        bool ignoreMedia;
        bool lightScribeDrive;
        bool plain;
        const char *title;      // paper id or plain title; empty: any paper with a label of `lookupType`
        int lookupType;
        int mediaAfter; // -1: absent
    } cases[] = {
        {"custom element is US plain", kDocTypeCustomElement, "", "A4 Plain", {}, false, false, true, "US Plain", 0, -1},
        {"A4 plain preferred", kDocTypeDisc, "", "A4 Plain", {}, false, false, true, "A4 Plain", 0, -1},
        {"stored paper wins over plain", kDocTypeDisc, "Avery L6015", "A4 Plain", {}, false, false, false,
         "Avery L6015", kDocTypeDisc, -1},
        {"LightScribe without drives is a disc label", kDocTypeLightScribeFull, "", "", 2, false, false, false, "",
         kDocTypeDisc, 0},
        {"remembered LightScribe medium, cover", kDocTypeCover, "", "", 2, false, true, false, "", kDocTypeCover, 0},
        {"remembered Labelflash medium reads as paper", kDocTypeCover, "", "", 3, false, false, false, "",
         kDocTypeCover, 0},
        {"LightScribe drive takes its medium", kDocTypeLightScribeFull, "", "", 0, false, true, false,
         "LightScribe Full Label", kDocTypeLightScribeFull, 0},
        {"picking a booklet resets a tray job", kDocTypeDoubleCover, "", "", 1, true, false, false, "",
         kDocTypeDoubleCover, 0},
        {"tray medium kept for a disc", kDocTypeDisc, "", "", 1, true, false, false, "", kDocTypeDisc, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().clear();
        if (c.media.isValid())
            QSettings().setValue(QStringLiteral("FTMediaType"), c.media);
        auto doc = emptyProject();
        CFTADocument *e = addElement(doc.get(), c.type, 340, 340);
        e->mPaperFormatName = CDDString(QString::fromLatin1(c.stored));
        doc->ftDocumentController()->preferredPaperID = CDDString(QString::fromLatin1(c.preferred));
        CCDDefaultPaper::setDriveProbes({[&c] { return c.lightScribeDrive; }, [](int) { return false; }});
        QVariantMap settings;
        CCDPaperFormatPtr paper = CCDDefaultPaper::defaultPaperFormatForFTDocument(e, doc.get(), &settings,
                                                                                 c.ignoreMedia);
        EXPECT_EQ(settings.value(QStringLiteral("Is Plain Paper")).toBool(), c.plain);
        EXPECT_EQ(paper == nullptr, c.plain);
        if (*c.title)
            EXPECT_EQ(settings.value(QStringLiteral("Paper Title")).toString(), QString::fromUtf8(c.title));
        if (paper) {
            EXPECT_GE(paper->labelIndexWithType(c.lookupType), 0);
            EXPECT_EQ(settings.value(QStringLiteral("Paper Title")).toString(), paper->idString());
            EXPECT_EQ(settings.value(QStringLiteral("Default Paper Size")).toString(), paper->paperSize());
            EXPECT_EQ(CCDRecentPapers::recentArray().value(0), paper->idString()) << "recorded as recent";
        } else {
            EXPECT_EQ(settings.value(QStringLiteral("Default Paper Size")).toString(),
                      QString::fromLatin1(c.title) == QLatin1String("A4 Plain") ? "A4" : "Letter");
        }
        const QVariant media = QSettings().value(QStringLiteral("FTMediaType"));
        EXPECT_EQ(media.isValid() ? media.toInt() : -1, c.mediaAfter);
    }
}

TEST_F(PrintStartTest, OptionsDefaultAndTattooPapersMirror)
{
    QVariantMap options = CCDPrintStart::printOptionsFromDefaults();
    EXPECT_EQ(options, (QVariantMap{{"ReverseOrder", true}, {"DottedMark", false}, {"CutLines", false},
                                   {"MirrorImage", false}}));
    QSettings().setValue(QStringLiteral("ReverseOrder"), false);
    QSettings().setValue(QStringLiteral("CutLines"), true);
    options = CCDPrintStart::printOptionsFromDefaults();
    EXPECT_FALSE(options.value(QStringLiteral("ReverseOrder")).toBool());
    EXPECT_TRUE(options.value(QStringLiteral("CutLines")).toBool());

    auto doc = emptyProject();
    CFTADocument *e = addElement(doc.get(), kDocTypeDisc, 333, 333);
    e->mPaperFormatName = CDDString(QStringLiteral("Avery L6015"));
    CCDPrintStart::Preparation prep = CCDPrintStart::preparePrint(doc.get());
    ASSERT_TRUE(prep.paper);
    EXPECT_FALSE(prep.plainPaper);
    EXPECT_NEAR(prep.paperSize.width(), 595.28, 0.1);
    EXPECT_FALSE(prep.printSettings.value(QStringLiteral("MirrorImage")).toBool());

    CCDPaperFormat tattoo = prep.paper->copy();
    tattoo.setId(QStringLiteral("Transfer tattoos A4"));
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(std::make_shared<CCDPaperFormat>(tattoo)));
    e->mPaperFormatName = CDDString(tattoo.idString());
    prep = CCDPrintStart::preparePrint(doc.get());
    ASSERT_TRUE(prep.paper);
    EXPECT_EQ(prep.paper->idString(), tattoo.idString());
    EXPECT_TRUE(prep.printSettings.value(QStringLiteral("MirrorImage")).toBool());
    CCDPaperFormats::removeCustomPaperFormat(CCDPaperFormats::customFormatByID(tattoo.idString()));
}

TEST_F(PrintStartTest, DiscImageHasTheCopysCounter)
{
    auto doc = emptyProject();
    CFTADocument *e = addElement(doc.get(), kDocTypeDisc, 120, 120);
    e->SetInnerDiameter(15 * 72 / 25.4);
    auto *counter = new CFTCounterField(nullptr);
    counter->SetNSBoundRect(QRectF(30, 10, 60, 30));
    e->AddObject(counter, 0, false, false);
    const QImage one = CCDPrintStart::discImage(doc.get(), nullptr, 0, 0, 300, QRectF(0, 0, 120, 120), 1);
    const QImage three = CCDPrintStart::discImage(doc.get(), nullptr, 0, 0, 300, QRectF(0, 0, 120, 120), 3);
    ASSERT_FALSE(one.isNull());
    EXPECT_EQ(one.size(), QSize(500, 500));
    EXPECT_NEAR(one.dotsPerMeterX() * 0.0254, 300, 0.5);
    EXPECT_NE(one, three) << "copy 3 shows its own number";
    EXPECT_EQ(three, CCDPrintStart::discImage(doc.get(), nullptr, 0, 0, 300, QRectF(0, 0, 120, 120), 3));
    EXPECT_TRUE(counter->plainText().isEmpty()) << "the design's counter is as before";
    EXPECT_TRUE(CCDPrintStart::discImage(doc.get(), nullptr, 1, 0, 300, QRectF(0, 0, 120, 120), 1).isNull());
}

TEST_F(PrintStartTest, AfterPrintingOrCancelOnlyThePreferredPaperChanged)
{
    auto doc = emptyProject();
    CFTADocument *e = addElement(doc.get(), kDocTypeDisc, 333, 333);
    printingtest::addFilled(e, QRectF(100, 20, 10, 10), Qt::red);
    auto *counter = new CFTCounterField(nullptr);
    counter->SetNSBoundRect(QRectF(100, 40, 60, 30));
    e->AddObject(counter, 0, false, false);
    e->mPaperFormatName = CDDString(QStringLiteral("Avery L6015"));
    const QByteArray before = doc->documentDataForComponents(nullptr);

    CCDPrintStart::Preparation prep = CCDPrintStart::preparePrint(doc.get());
    ASSERT_TRUE(prep.paper);
    for (int code : {0, 1}) {
        SCOPED_TRACE(code);
        CCDPrintingSheet sheet(nullptr, doc.get(), prep.printSettings, prep.paper.get(), prep.paperSize, false, false,
                               300, CCDPrintingSheet::PreviewMode, 0);
        sheet.setCopies(2);
        if (code == 1) {
            QTemporaryDir dir;
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
            printer.setCopyCount(3);
            ASSERT_TRUE(CCDPrintStart::printOnPaper(&sheet, &printer, false));
            EXPECT_EQ(printer.copyCount(), 1) << "copies are pages";
            std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(dir.filePath(QStringLiteral("out.pdf"))));
            ASSERT_TRUE(pdf);
            EXPECT_EQ(pdf->numPages(), 2);
        }
        CCDPrintStart::finishPrint(doc.get(), code, prep.paper->idString());
        EXPECT_EQ(doc->ftDocumentController()->preferredPaperID.getData(), prep.paper->idString());
        doc->ftDocumentController()->preferredPaperID = CDDString(QStringLiteral(""));
        EXPECT_EQ(doc->documentDataForComponents(nullptr), before);
    }
}

} // namespace
