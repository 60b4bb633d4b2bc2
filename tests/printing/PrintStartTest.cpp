// The paper a print opens with, and what the print command does around the dialog.
#include "PrintingSheetTestSupport.h"
#include "PrintingTestSupport.h"

#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "printing/CCDDefaultPaper.h"
#include "printing/CCDPrintingSheet.h"
#include "printing/CCDDiscImage.h"
#include "printing/ui/CCDPrintRun.h"

#include <QPrinter>
#include <QTemporaryDir>

using namespace sheettest;

namespace {

// Checks the way from a design to its paper and on to printed pages. A table-driven test gives the
// default-paper choice a stored paper, a preferred one, a remembered medium and scripted drive
// answers, then reads what it leaves in the returned settings map and in QSettings. The other
// tests render disc images per copy, or print a sheet to a PDF file and read that back with
// Poppler. Recent papers, stored settings and drive probes outlive a single call, so they are
// brought to a known state before a paper is chosen.
class PrintStartTest : public printingtest::PrintingTest
{
protected:
    void SetUp() override
    {
        printingtest::PrintingTest::SetUp();
        // Paper ids such as "Avery L6015" are looked up among the formats of the source tree, so
        // the expected titles depend on those resource files.
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        CCDRecentPapers::clear();
    }
    void TearDown() override
    {
        // The probes set in the table test capture a row of a local array by reference; they must
        // be dropped before anything could call them after that test has ended.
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
        // An invalid variant leaves the key unset, which is a different start from a stored 0.
        QVariant media;         // "FTMediaType" before
        bool ignoreMedia;
        bool lightScribeDrive;
        // Plain paper has no format object: the result is null and the settings map alone
        // describes the choice.
        bool plain;
        const char *title;      // paper id or plain title; empty: any paper with a label of `lookupType`
        // Unused, and so 0, in the plain rows, which have no label to look up.
        int lookupType;
        int mediaAfter; // -1: absent
    } cases[] = {
        {"custom element is US plain", kDocTypeCustomElement, "", "A4 Plain", {}, false, false, true, "US Plain", 0, -1},
        {"A4 plain preferred", kDocTypeDisc, "", "A4 Plain", {}, false, false, true, "A4 Plain", 0, -1},
        {"stored paper wins over plain", kDocTypeDisc, "Avery L6015", "A4 Plain", {}, false, false, false,
         "Avery L6015", kDocTypeDisc, -1},
        {"LightScribe without drives is a disc label", kDocTypeLightScribeFull, "", "", 2, false, false, false, "",
         kDocTypeDisc, 0},
        // A remembered burning medium: a cover goes back to paper with a drive, and without the
        // drive any element does.
        {"remembered LightScribe medium, cover", kDocTypeCover, "", "", 2, false, true, false, "", kDocTypeCover, 0},
        {"remembered LightScribe medium, disc label", kDocTypeDisc, "", "", 2, false, true, false,
         "LightScribe Full Label", kDocTypeLightScribeFull, 2},
        {"remembered Labelflash medium without a drive", kDocTypeCover, "", "", 3, false, false, false, "",
         kDocTypeCover, 0},
        {"remembered Labelflash medium, disc label, no drive", kDocTypeDisc, "", "", 3, false, false, false, "",
         kDocTypeDisc, 0},
        {"LightScribe drive takes its medium", kDocTypeLightScribeFull, "", "", 0, false, true, false,
         "LightScribe Full Label", kDocTypeLightScribeFull, 0},
        {"picking a booklet resets a tray job", kDocTypeDoubleCover, "", "", 1, true, false, false, "",
         kDocTypeDoubleCover, 0},
        {"tray medium kept for a disc", kDocTypeDisc, "", "", 1, true, false, false, "", kDocTypeDisc, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A row may leave a medium behind, as the LightScribe disc label does with 2; without
        // clearing, the next row would start from it.
        QSettings().clear();
        if (c.media.isValid())
            QSettings().setValue(QStringLiteral("FTMediaType"), c.media);
        auto doc = emptyProject();
        CFTADocument *e = addElement(doc.get(), c.type, 340, 340);
        e->mPaperFormatName = CDDString(QString::fromLatin1(c.stored));
        doc->ftDocumentController()->preferredPaperID = CDDString(QString::fromLatin1(c.preferred));
        // The first probe answers from the row and the second always says no, so a Labelflash row
        // runs as on a machine without such a drive, whatever hardware is there.
        CCDDefaultPaper::setDriveProbes({[&c] { return c.lightScribeDrive; }, [](int) { return false; }});
        QVariantMap settings;
        CCDPaperFormatPtr paper = CCDDefaultPaper::defaultPaperFormatForFTDocument(e, doc.get(), &settings,
                                                                                 c.ignoreMedia);
        EXPECT_EQ(settings.value(QStringLiteral("Is Plain Paper")).toBool(), c.plain);
        EXPECT_EQ(paper == nullptr, c.plain);
        // Rows with an empty title accept any paper and are held to the label type below instead,
        // so a new paper in the resources need not break them.
        if (*c.title) {
            EXPECT_EQ(settings.value(QStringLiteral("Paper Title")).toString(), QString::fromUtf8(c.title));
        }
        if (paper) {
            EXPECT_GE(paper->labelIndexWithType(c.lookupType), 0);
            EXPECT_EQ(settings.value(QStringLiteral("Paper Title")).toString(), paper->idString());
            EXPECT_EQ(settings.value(QStringLiteral("Default Paper Size")).toString(), paper->paperSize());
            // The choice has a side effect: the paper it returns goes to the front of the recent
            // papers.
            EXPECT_EQ(CCDRecentPapers::recentArray().value(0), paper->idString()) << "recorded as recent";
        } else {
            // The two plain titles imply their sheet: "A4 Plain" gives A4, "US Plain" gives
            // Letter.
            EXPECT_EQ(settings.value(QStringLiteral("Default Paper Size")).toString(),
                      QString::fromLatin1(c.title) == QLatin1String("A4 Plain") ? "A4" : "Letter");
        }
        const QVariant media = QSettings().value(QStringLiteral("FTMediaType"));
        // An absent key would also read as 0 through toInt(), hence the -1. The LightScribe row
        // without a drive goes from 2 to 0, while the first three rows must stay at -1, with
        // nothing written.
        EXPECT_EQ(media.isValid() ? media.toInt() : -1, c.mediaAfter);
    }
}

TEST_F(PrintStartTest, DiscImageHasTheCopysCounter)
{
    auto doc = emptyProject();
    CFTADocument *e = addElement(doc.get(), kDocTypeDisc, 120, 120);
    // A hole of 15 mm in points: 15 × 72 / 25.4 is about 42.5.
    e->SetInnerDiameter(15 * 72 / 25.4);
    auto *counter = new CFTCounterField(nullptr);
    counter->SetNSBoundRect(QRectF(30, 10, 60, 30));
    e->AddObject(counter, 0, false, false);
    const QImage one = CCDDiscImage::render(doc.get(), nullptr, 0, 0, 300, QRectF(0, 0, 120, 120), 1);
    const QImage three = CCDDiscImage::render(doc.get(), nullptr, 0, 0, 300, QRectF(0, 0, 120, 120), 3);
    ASSERT_FALSE(one.isNull());
    // 120 points at 300 dpi are 120 / 72 × 300 = 500 pixels.
    EXPECT_EQ(one.size(), QSize(500, 500));
    // QImage keeps whole dots per metre, so 300 dpi becomes 11811 and reads back as slightly under
    // 300.
    EXPECT_NEAR(one.dotsPerMeterX() * 0.0254, 300, 0.5);
    EXPECT_NE(one, three) << "copy 3 shows its own number";
    // Rendering copy 3 again gives the same pixels, so no count is carried over from one call to
    // the next.
    EXPECT_EQ(three, CCDDiscImage::render(doc.get(), nullptr, 0, 0, 300, QRectF(0, 0, 120, 120), 3));
    EXPECT_TRUE(counter->plainText().isEmpty()) << "the design's counter is as before";
    EXPECT_TRUE(CCDDiscImage::render(doc.get(), nullptr, 1, 0, 300, QRectF(0, 0, 120, 120), 1).isNull());
}

TEST_F(PrintStartTest, PrintingLeavesTheDesignsAsTheyWere)
{
    auto doc = emptyProject();
    CFTADocument *e = addElement(doc.get(), kDocTypeDisc, 333, 333);
    printingtest::addFilled(e, QRectF(100, 20, 10, 10), Qt::red);
    auto *counter = new CFTCounterField(nullptr);
    counter->SetNSBoundRect(QRectF(100, 40, 60, 30));
    e->AddObject(counter, 0, false, false);
    // The serialised project serves as a fingerprint: it is compared byte for byte after printing,
    // so a change to a counter or an element that reaches the file would show.
    const QByteArray before = doc->documentDataForComponents(nullptr);

    CCDPaperFormatPtr paper = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Avery L6015"));
    ASSERT_TRUE(paper);
    CCDPrintingSheet sheet(nullptr, doc.get(), {}, paper.get(), CCDPaperFormat::paperSizeForPaperFormat(*paper), false,
                           false, 300, CCDPrintingSheet::PreviewMode, 0);
    sheet.setCopies(2);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    // Differs from the sheet's 2 copies on purpose. If preparePrinter left it at 3, copies would
    // be multiplied by the printer on top of the pages already made for them.
    printer.setCopyCount(3);
    CCDPrintRun::preparePrinter(&printer, &sheet, false);
    EXPECT_EQ(printer.copyCount(), 1) << "copies are pages";
    ASSERT_TRUE(CCDPrintRun::printSheet(&sheet, &printer));
    // The printer object still exists here, so printSheet must have finished its painting for the
    // file to be complete.
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(dir.filePath(QStringLiteral("out.pdf"))));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 2);
    // Printing takes the sheet out of the state it was made in at most for the duration of the
    // job; the preview goes on using the same object.
    EXPECT_TRUE(sheet.previewMode());
    EXPECT_EQ(doc->documentDataForComponents(nullptr), before);
}

// Three copies of a sheet of four labels with a counter: the printed pages read 1 to 12, label by
// label, and the printer is asked for one copy.
TEST_F(PrintStartTest, CopiesArePagesWithCountersNumberedOn)
{
    auto doc = emptyProject();
    CFTADocument *e = addElement(doc.get(), kDocTypeLabel, 100, 50);
    auto *counter = new CFTCounterField(nullptr);
    counter->SetNSBoundRect(QRectF(10, 10, 60, 30));
    e->AddObject(counter, 0, false, false);
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Four counters"));
    // The labels stand in one column at y = 10, 70, 130 and 190, each 50 high, so they do not
    // overlap and their order on the page is their order from the top.
    for (int i = 0; i < 4; ++i)
        paper.addLabel(label(kDocTypeLabel, 10, 10 + i * 60, 100, 50));
    CCDPrintingSheet sheet(nullptr, doc.get(), {}, &paper, QSizeF(200, 300), true, false, 300,
                           CCDPrintingSheet::PreviewMode, 0);
    for (int k = 0; k < 4; ++k)
        sheet.addDesignElementIntoMap(k, 0);
    sheet.setCopies(3);
    // Starting from the last page shows that the job begins at page 1 and not at the page on view.
    sheet.setCurPage(3); // shown first
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("counters.pdf")));
    CCDPrintRun::preparePrinter(&printer, &sheet, false);
    ASSERT_TRUE(CCDPrintRun::printSheet(&sheet, &printer));
    EXPECT_EQ(sheet.curPage(), 3) << "the preview shows the page it showed";
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(dir.filePath(QStringLiteral("counters.pdf"))));
    ASSERT_TRUE(pdf);
    // Must hold before the loop, which uses pages 0 to 2 without a null check.
    ASSERT_EQ(pdf->numPages(), 3);
    QStringList numbers;
    for (int p = 0; p < 3; ++p) {
        std::unique_ptr<Poppler::Page> page(pdf->page(p));
        auto boxes = page->textList();
        // Text boxes are not relied on to come in label order. With a single column, sorting by
        // the top edge is enough.
        std::sort(boxes.begin(), boxes.end(), [](const auto &a, const auto &b) {
            return a->boundingBox().top() < b->boundingBox().top();
        });
        for (const auto &box : boxes)
            numbers << box->text();
    }
    // Label k of page p, both from 0, reads 4p + k + 1: page 0 ends with 4, page 1 starts with 5,
    // and the last label of page 2 reads 12.
    EXPECT_EQ(numbers.join(QLatin1Char(' ')), QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12"));
}

} // namespace
