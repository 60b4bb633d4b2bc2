// PDF export of every page: page sizes with bleed, text where it was laid out, barcodes as
// vectors, masters under pages, cut marks, cancel and failures; EPS; the FIM barcode.
#include "PrintingTestSupport.h"

#include "foundation/CDDDrawer.h"
#include "printing/CCRenderingView.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

using namespace printingtest;

namespace {

// Each test gets its own temporary directory, which is removed together with the fixture, so a
// file left by one test cannot satisfy a check in another.
class PdfExportTest : public PrintingTest
{
protected:
    std::unique_ptr<CADocument> labelDocument(int pages)
    {
        auto document = std::make_unique<CADocument>();
        fillLabel(document->ftDocument(), 200, 100, pages);
        return document;
    }
    QTemporaryDir dir;
};

// Cancels when the export thread starts the given page, and tries a second export meanwhile.
class CancellingProgress : public CCPDFExportProgress
{
public:
    explicit CancellingProgress(int cancelAt) : m_cancelAt(cancelAt) {}
    void exportThreadPageBegins(int page) override
    {
        // The cancel is requested before the base class handles the page.
        // ProgressShowsTheRangeOfPages passes 0, which matches none of its pages 1 to 4, so that
        // export runs to its end.
        if (page == m_cancelAt)
            cancel();
        CCPDFExportProgress::exportThreadPageBegins(page);
    }
    bool showModal() override
    {
        // The second export has to start here, before the base class waits for the first one: the
        // first operation already exists at this point and has not finished. An empty function
        // skips the attempt.
        if (second)
            secondRefused = !second();
        return CCPDFExportProgress::showModal();
    }
    std::function<bool()> second;
    bool secondRefused = false;

private:
    int m_cancelAt;
};

} // namespace

TEST_F(PdfExportTest, RenderingViewPageRanges)
{
    CFTADocument element;
    fillLabel(&element, 200, 100, 3);
    CCRenderingView view(QRectF(0, 0, 200, 100), &element, 0, nullptr);
    struct Case
    {
        int visible;
        int location, length;
    };
    int location = 0, length = 0;
    ASSERT_TRUE(view.knowsPageRange(&location, &length));
    EXPECT_EQ(std::make_pair(location, length), std::make_pair(1, 3));
    // Once a visible page is set, the range shrinks to that one page. A number outside 1 to 3 is
    // no error: both 5 and 0 fall back to page 1, still with length 1.
    for (const Case &c : {Case{2, 2, 1}, Case{5, 1, 1}, Case{0, 1, 1}}) {
        view.setRenderVisiblePage(c.visible);
        view.knowsPageRange(&location, &length);
        EXPECT_EQ(std::make_pair(location, length), std::make_pair(c.location, c.length)) << c.visible;
    }
    // A view built without an element still reports one page, so a caller need not handle an empty
    // range.
    CCRenderingView empty(QRectF(0, 0, 10, 10));
    empty.knowsPageRange(&location, &length);
    EXPECT_EQ(std::make_pair(location, length), std::make_pair(1, 1));
    // Asking for the rectangle of a page also makes that page the current one, as the next line
    // checks. The rectangle itself is the view's full 200 by 100.
    EXPECT_EQ(view.rectForPage(3), QRectF(0, 0, 200, 100));
    EXPECT_EQ(view.currentPage(), 3);
}

TEST_F(PdfExportTest, RenderingViewScalesAboutTheCentreAndDrawsMarksOnlyInAWideMargin)
{
    FTComponentList shapes;
    CFTFilledBasicShape full(0, 0, 200, 100, nullptr);
    CDDColor blue{QColor(Qt::blue)};
    full.SetFillColor(&blue);
    full.SetFilled(true);
    full.SetStroked(false);
    shapes.push_back(&full);
    // The view grows by the margin on every side and the image has one pixel per point, so with
    // margin 9 the label's top-left corner lies at pixel (9, 9). The list holds the address of the
    // shape above, which therefore has to outlive each call.
    auto render = [&](double margin, bool marks, double scale) {
        CCRenderingView view(QRectF(0, 0, 200 + 2 * margin, 100 + 2 * margin), margin, &shapes, nullptr, std::nullopt,
                             marks, 0, false, scale, nullptr);
        QImage image(int(200 + 2 * margin), int(100 + 2 * margin), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.drawRect(&painter, view.bounds());
        return image;
    };
    // Halved about the centre (100, 50), the shape covers x 50 to 150 and y 25 to 75. So (52, 27)
    // is just inside, while (48, 23) and (152, 77) are just outside. Scaled about the origin it
    // would cover 0 to 100 by 0 to 50 and paint (48, 23) blue.
    const QImage half = render(0, false, 0.5);
    EXPECT_EQ(half.pixel(100, 50), qRgb(0, 0, 255));
    EXPECT_EQ(half.pixel(52, 27), qRgb(0, 0, 255));
    EXPECT_EQ(half.pixel(48, 23), qRgb(255, 255, 255));
    EXPECT_EQ(half.pixel(152, 77), qRgb(255, 255, 255));
    // Margin 9: marks 4.5 points long in the margin; margin 4.5: none.
    const QImage wide = render(9, true, 1.0);
    // The horizontal mark lies level with the label's top edge at y = 9 and spans x 0 to 4.5, so
    // it crosses (2, 9). The point (6, 3) is in the margin but on neither mark of the corner.
    EXPECT_LT(qGray(wide.pixel(2, 9)), 200);
    EXPECT_EQ(wide.pixel(6, 3), qRgb(255, 255, 255));
    const QImage narrow = render(4.5, true, 1.0);
    EXPECT_EQ(narrow.pixel(2, 4), qRgb(255, 255, 255));
}

TEST_F(PdfExportTest, EveryPageWithBleedTextWhereLaidOutBarcodesAsVectors)
{
    auto document = labelDocument(3);
    // The export takes its options from the settings, so they must be stored before writeToURL is
    // called.
    QSettings().setValue(QStringLiteral("FTExportPDFOptions"),
                         QVariantMap{{"UseBleeds", true}, {"BleedsSize", 9.0}, {"PrintCutMarks", true}});
    const QString path = dir.filePath(QStringLiteral("label.pdf"));
    CCExportReport report;
    ASSERT_TRUE(document->writeToURL(path, QLatin1String(CCExportType::kPDF), &report)) << qPrintable(report.error);

    const QByteArray bytes = fileBytes(path);
    // A search of the raw bytes is enough, because the dictionary of an image object stands
    // uncompressed in a PDF even when its pixel data is compressed.
    EXPECT_FALSE(bytes.contains("/Subtype /Image")) << "barcodes and shapes must stay vectors";
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 3);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        std::unique_ptr<Poppler::Page> page = pdf->page(p);
        // The bleed is added on both sides: 200 + 2 * 9 = 218 and 100 + 2 * 9 = 118.
        EXPECT_NEAR(page->pageSizeF().width(), 218, 0.01);
        EXPECT_NEAR(page->pageSizeF().height(), 118, 0.01);
        // The text where it was laid out: inside its box, 9 points of bleed in.
        bool found = false;
        for (const std::unique_ptr<Poppler::TextBox> &box : page->textList()) {
            if (box->text() == QStringLiteral("Page%1").arg(p + 1)) {
                found = true;
                // Less the 9 points of bleed, the limits put the box at 20 from the left and 10
                // from the top of the label. Poppler measures from the top of the page downwards,
                // so top is the smaller value.
                EXPECT_GE(box->boundingBox().left(), 29 - 0.5);
                EXPECT_LE(box->boundingBox().left(), 29 + 12);
                EXPECT_GE(box->boundingBox().top(), 19 - 0.5);
                EXPECT_LE(box->boundingBox().bottom(), 19 + 30);
            }
        }
        EXPECT_TRUE(found);
        const QImage image = renderPage(page.get(), 300);
        // The code holds the page number, so a page written twice or out of order fails here even
        // though its shapes look alike.
        EXPECT_TRUE(decodeBarcodes(image).contains(QStringLiteral("LUMORA-%1").arg(p + 1)));
        // The master's band under the page, and a cut mark in the bleed beside the top-left corner.
        const double k = 300 / 72.0;
        // At 300 dpi a point is about 4.17 pixels, so this reads pixel (416, 437). Without the
        // bleed that is 96 points down the 100-point label, close to its bottom edge.
        EXPECT_EQ(image.pixel(int(100 * k), int(105 * k)), qRgb(0, 255, 0));
        EXPECT_LT(qGray(image.pixel(int(2 * k), int(9 * k))), 128);
        EXPECT_EQ(image.pixel(int(6 * k), int(3 * k)), qRgb(255, 255, 255));
        if (p == 0)
            lumora::test::saveArtifact(image, QStringLiteral("pdf-export-page1.png"));
    }

    // Without a title the PDF carries no document information; with one, title and creator.
    EXPECT_TRUE(pdf->info(QStringLiteral("Title")).isEmpty());
    EXPECT_TRUE(pdf->info(QStringLiteral("Creator")).isEmpty());
    // The title is the document's file name without its extension, so it appears only after a path
    // has been set.
    document->setFilePath(dir.filePath(QStringLiteral("Summer Tour.voskdoc")));
    ASSERT_TRUE(document->writeToURL(path, QLatin1String(CCExportType::kPDF), &report));
    pdf = Poppler::Document::load(path);
    EXPECT_EQ(pdf->info(QStringLiteral("Title")), QStringLiteral("Summer Tour"));
    EXPECT_EQ(pdf->info(QStringLiteral("Creator")), QStringLiteral("Lumora"));

    // Text as curves: nothing for a text extractor to find.
    QSettings().setValue(QStringLiteral("FTExportPDFOptions"), QVariantMap{{"ConvertTextToCurves", true}});
    ASSERT_TRUE(document->writeToURL(path, QLatin1String(CCExportType::kPDF), &report));
    pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf);
    // The new map replaces the old one as a whole. It has no UseBleeds entry, so the page is back
    // to the label's own 200 points.
    EXPECT_EQ(pdf->page(0)->pageSizeF().width(), 200);
    EXPECT_TRUE(pdf->page(0)->textList().empty());
}

TEST_F(PdfExportTest, CancelAtPageTwoOfFiveKeepsTheEarlierFileAndASecondExportIsRefused)
{
    auto document = labelDocument(5);
    const QString path = dir.filePath(QStringLiteral("earlier.pdf"));
    QFile earlier(path);
    // The file is written and closed before the export, so its exact bytes can be compared after
    // the cancel.
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("%PDF-1.4 an earlier file\n");
    earlier.close();

    CCExportReport secondReport;
    // The factory is static and its lambda refers to locals of this test. It is reset before the
    // last export, which would otherwise be cancelled at page 2 as well.
    CCPDFWriteOperation::setProgressFactory([&] {
        auto made = std::make_unique<CancellingProgress>(2);
        // The second export has its own path and report, so its refusal cannot be mistaken for the
        // result of the first.
        made->second = [&] {
            return document->writeToURL(dir.filePath(QStringLiteral("second.pdf")),
                                        QLatin1String(CCExportType::kPDF), &secondReport);
        };
        return made;
    });
    CCExportReport report;
    EXPECT_FALSE(document->writeToURL(path, QLatin1String(CCExportType::kPDF), &report));
    // A cancelled export returns false like a failed one; the flag together with an empty error
    // tells the two apart. UnwritableTargetIsReported checks the opposite combination.
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(report.error.isEmpty());
    EXPECT_EQ(fileBytes(path), QByteArray("%PDF-1.4 an earlier file\n"));
    // The refusal reaches the caller as an error text, and the refused export leaves no file
    // behind.
    EXPECT_FALSE(secondReport.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("second.pdf"))));
    // The next export runs again.
    CCPDFWriteOperation::setProgressFactory(nullptr);
    // This succeeds only if the cancelled operation has given up its place as the current one;
    // otherwise it would be refused like the second export.
    EXPECT_TRUE(document->writeToURL(path, QLatin1String(CCExportType::kPDF), &report));
    EXPECT_EQ(Poppler::Document::load(path)->numPages(), 5);
}

TEST_F(PdfExportTest, ProgressShowsTheRangeOfPages)
{
    auto document = labelDocument(4);
    std::pair<int, int> range;
    CCPDFWriteOperation::setProgressFactory([&] {
        auto made = std::make_unique<CancellingProgress>(0);
        // The raw pointer is captured because made is moved out when the factory returns. With the
        // progress object as context, the connection ends when that object is destroyed.
        QObject::connect(made.get(), &CCPDFExportProgress::pagesChanged, made.get(), [&, p = made.get()] {
            range = {p->lowPageNumber(), p->highPageNumber()};
        });
        return made;
    });
    CCExportReport report;
    EXPECT_TRUE(document->writeToURL(dir.filePath(QStringLiteral("four.pdf")), QLatin1String(CCExportType::kPDF),
                                     &report));
    EXPECT_EQ(range, std::make_pair(1, 4));
}

TEST_F(PdfExportTest, OneChosenPageIsTheOnlyPageWritten)
{
    auto document = labelDocument(3);
    // The view receives the element as a plain pointer, so the document must outlive the operation
    // that takes over the view.
    auto view = std::make_unique<CCRenderingView>(QRectF(0, 0, 200, 100), document->ftDocument(), 0, nullptr);
    view->setRenderVisiblePage(2);
    std::pair<int, int> range;
    CCPDFWriteOperation::setProgressFactory([&] {
        auto made = std::make_unique<CCPDFExportProgress>();
        QObject::connect(made.get(), &CCPDFExportProgress::pagesChanged, made.get(), [&, p = made.get()] {
            range = {p->lowPageNumber(), p->highPageNumber()};
        });
        return made;
    });
    const QString path = dir.filePath(QStringLiteral("second.pdf"));
    auto operation = CCPDFWriteOperation::operationWithView(std::move(view), path, CCPrintInfo());
    // The operation is current as soon as it is created, before it runs. A second one is therefore
    // refused with an exception even though nothing has been written yet.
    EXPECT_EQ(CCPDFWriteOperation::currentOperation(), operation);
    EXPECT_THROW(CCPDFWriteOperation::operationWithView(std::make_unique<CCRenderingView>(QRectF(0, 0, 1, 1)),
                                                       dir.filePath(QStringLiteral("other.pdf")), CCPrintInfo()),
                 CCPDFWriteOperationExistsException);
    EXPECT_TRUE(operation->runOperation());
    // Running the operation clears the current one, which lets a later export be created.
    EXPECT_FALSE(CCPDFWriteOperation::currentOperation());
    // Progress counts in the document's numbering, hence 2 to 2, while the file holds a single
    // page at index 0.
    EXPECT_EQ(range, std::make_pair(2, 2));
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_EQ(pdf->numPages(), 1);
    EXPECT_TRUE(pdf->page(0)->text(QRectF()).contains(QStringLiteral("Page2")));
}

TEST_F(PdfExportTest, UnwritableTargetIsReported)
{
    auto document = labelDocument(1);
    CCExportReport report;
    // The folders in the path do not exist and are not created. The failure must come back as an
    // error, not as a cancel, and must not leave a current operation that blocks later exports.
    EXPECT_FALSE(document->writeToURL(dir.filePath(QStringLiteral("missing/folder/x.pdf")),
                                      QLatin1String(CCExportType::kPDF), &report));
    EXPECT_FALSE(report.cancelled);
    EXPECT_FALSE(report.error.isEmpty());
    EXPECT_FALSE(CCPDFWriteOperation::currentOperation());
}

TEST_F(PdfExportTest, EpsHasItsHeaderAndFrameAndRendersLikeThePdf)
{
    auto document = labelDocument(1);
    document->setExport(true);
    QSettings().setValue(QStringLiteral("FTExportEPSOptions"), QVariantMap{{"Resolution", 72}});
    const QByteArray eps = document->dataOfType(QLatin1String(CCExportType::kEPS));
    ASSERT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    EXPECT_TRUE(eps.contains("%%BoundingBox: 0 0 200 100\n")) << eps.left(400).constData();

    CDDDrawer drawer(false);
    const QByteArray pdf = CCDocument::PDFDataForComponents(nullptr, document->ftDocument(), 0, false, 0, &drawer);
    // Both drawn by the same renderer, at the same resolution.
    auto render = [&](const QByteArray &data, const QString &name) {
        const QString in = dir.filePath(name), png = in + QStringLiteral(".png");
        QFile out(in);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        out.close();
        QProcess gs;
        // With -dEPSCrop Ghostscript takes the page size from the EPS bounding box. At 72 dpi a
        // point is one pixel, so the 200 by 100 box gives an image of exactly that size.
        gs.start(QStringLiteral("gs"), {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r72",
                                        "-sOutputFile=" + png, in});
        // This is false when gs cannot be started or needs more than 60 seconds. The image is then
        // null and the size check below stops the test.
        EXPECT_TRUE(gs.waitForFinished(60000));
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    };
    const QImage actual = render(eps, QStringLiteral("page.eps"));
    const QImage expected = render(pdf, QStringLiteral("page.pdf"));
    ASSERT_EQ(actual.size(), QSize(200, 100));
    // Equal sizes are required before the loop, which reads both images at the same coordinates.
    ASSERT_EQ(actual.size(), expected.size());
    lumora::test::saveArtifact(actual, QStringLiteral("eps-page.png"));
    qint64 difference = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            difference += std::abs(qGray(actual.pixel(x, y)) - qGray(expected.pixel(x, y)));
    // The mean grey difference per pixel must stay below 2 of 255. Over 20000 pixels the sum has
    // to be under 40000: 156 pixels turned from black to white (39780) would pass, 157 (40035)
    // would not.
    EXPECT_LT(double(difference) / (actual.width() * actual.height()), 2.0);
}

TEST_F(PdfExportTest, FimBarcodeIsDrawnOnlyWhereTheElementAllowsIt)
{
    class FimElement : public CFTADocument
    {
    public:
        bool isFIMBarcodeAllow() const override { return true; }
    };
    // Both rounds use the same envelope size and type, so the element's permission is the only
    // difference between them.
    for (bool allowed : {true, false}) {
        std::unique_ptr<CFTADocument> element = allowed ? std::make_unique<FimElement>() : std::make_unique<CFTADocument>();
        element->setDocumentType(kDocTypeEnvelope);
        element->setDocumentSizeX(400, 0, false);
        element->setDocumentSizeY(200, 0, false);
        CDDDrawer drawer(false);
        const QByteArray pdf = CCDocument::PDFDataForComponents(nullptr, element.get(), 0, false, 0, &drawer);
        EXPECT_FALSE(pdf.contains("/Subtype /Image"));
        // At 144 dpi a point is two pixels, hence the factor 2 in the coordinates below. The
        // temporary document lives until the end of this statement, long enough for its page to be
        // rendered.
        const QImage image = renderPage(Poppler::Document::loadFromData(pdf)->page(0).get(), 144);
        // FIM A: bars at positions 0, 1, 4, 7 and 8 from x = 400 - 184.5, in the top 45 points.
        const double x0 = 215.5;
        for (int i = 0; i < 9; ++i) {
            const bool bar = allowed && (i == 0 || i == 1 || i == 4 || i == 7 || i == 8);
            // Row 40 is 20 points down, inside the bars. Position 4 is sampled at x = (215.5 + 18)
            // * 2 = 467. Gaps are checked as strictly as bars, and without permission all nine
            // positions must be light.
            EXPECT_EQ(qGray(image.pixel(int((x0 + 4.5 * i) * 2), 40)) < 128, bar) << "position " << i;
        }
        EXPECT_GT(qGray(image.pixel(int((x0 + 4.5 * 4) * 2), 100)), 128); // below the 45 points
    }
}
