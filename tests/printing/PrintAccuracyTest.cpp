/*
 * Prints whole label sheets through QPrinter into a PDF, reads the page back with Poppler and
 * measures how far coloured squares lie from where the paper format puts them. The same function
 * supplies the positions for drawing the squares and for looking them up, so the two cannot drift
 * apart. One routine does the complete run: it builds a design for each label type, assigns the
 * designs to the labels, prints, renders and compares. The parameterised test repeats that run
 * over several papers, with vector output on and off, and the calibration test repeats it with an
 * offset added to the expected places.
 */
#include "PrintingSheetTestSupport.h"
#include "PrintingTestSupport.h"

#include "formats/CCDPaperFormats.h"
#include "printing/CCDPrintingSheet.h"
#include "printing/ui/CCDPrintRun.h"

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

using namespace sheettest;

namespace {

// Coloured squares of 3 points at known points of every design, printed through a PDF printer
// and read back with Poppler at 600 dpi: each must lie where the paper's label is.
struct Mark
{
    QPointF at; // the square's centre in the element
    QColor colour;
};

QList<Mark> marksFor(QSizeF size)
{
    // The squares sit 12% of the shorter side in from each edge. For 200 by 100 that is 12 points,
    // giving centres (100, 12), (12, 50), (188, 50) and (100, 88). Each edge has its own colour,
    // so a turned or mirrored design is noticed. On a disc the centres lie at 0.38 of the diameter
    // from the middle.
    const double w = size.width(), h = size.height();
    const double in = std::min(w, h) * 0.12;
    return {{{w / 2, in}, QColor(255, 0, 0)},
            {{in, h / 2}, QColor(0, 160, 0)},
            {{w - in, h / 2}, QColor(0, 0, 255)},
            {{w / 2, h - in}, QColor(255, 0, 255)}};
}

CFTADocument *markedElement(CADocument *doc, int type, QSizeF size, double hole)
{
    CFTADocument *e = addElement(doc, type, size.width(), size.height());
    if (type == kDocTypeDisc) {
        e->SetOuterDiameter(size.width());
        e->SetInnerDiameter(hole);
    }
    for (const Mark &m : marksFor(size))
        printingtest::addFilled(e, QRectF(m.at - QPointF(1.5, 1.5), QSizeF(3, 3)), m.colour);
    // This text is not measured. It shows at the end of checkSheet whether the sheet was printed
    // as text or as an image.
    auto *text = new CFTTextExt(size.width() / 2 - 80, size.height() * 0.25, 160, 40);
    text->SetString(CDDString(QStringLiteral("Marker%1").arg(type)));
    e->AddObject(text, 0, false, false);
    return e;
}

// The centre of the pixels near `colour` within `radius` pixels of `expected`; none when no pixel.
std::optional<QPointF> centroid(const QImage &image, QColor colour, QPointF expected, int radius)
{
    double sx = 0, sy = 0;
    int n = 0;
    // The window is clipped to the image, so no pixel outside it is read. If the expected point
    // lies far off the page, the loops run zero times and the result is none.
    const int x0 = std::max(0, int(expected.x()) - radius), x1 = std::min(image.width() - 1, int(expected.x()) + radius);
    const int y0 = std::max(0, int(expected.y()) - radius), y1 = std::min(image.height() - 1, int(expected.y()) + radius);
    for (int y = y0; y <= y1; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = x0; x <= x1; ++x) {
            const QRgb p = line[x];
            // A tolerance of 60 in each channel accepts slightly blended pixels. Any two mark
            // colours differ by 255 in some channel, so one pixel cannot match both.
            if (std::abs(qRed(p) - colour.red()) < 60 && std::abs(qGreen(p) - colour.green()) < 60
                && std::abs(qBlue(p) - colour.blue()) < 60) {
                // The half moves from a pixel's index to its centre, the scale in which the
                // expected point is given. Without it each result would be 0.02 mm too far left
                // and up at 600 dpi.
                sx += x + 0.5, sy += y + 0.5;
                ++n;
            }
        }
    }
    // A 3-point square covers about 25 by 25 pixels at 600 dpi, so fewer than 10 matching pixels
    // are not a mark.
    if (n < 10)
        return std::nullopt;
    return QPointF(sx / n, sy / n);
}

// The parameters are the paper's id and whether the output is vector. The calibration test uses
// the same class without parameters, so the set-up and tear-down must not call GetParam.
class PrintAccuracyTest : public printingtest::PrintingTest, public ::testing::WithParamInterface<std::tuple<const char *, bool>>
{
protected:
    void SetUp() override
    {
        printingtest::PrintingTest::SetUp();
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
    }
    void TearDown() override
    {
        // The provider is static and may refer to a local of the test that set it. Clearing it
        // here also covers a test that an assertion ended early.
        CCDPrintingSheet::setCalibrationProvider(nullptr);
        printingtest::PrintingTest::TearDown();
    }
    void checkSheet(const QString &paperId, bool vector, QPointF offset);
};

TEST_P(PrintAccuracyTest, EveryMarkLiesOnItsLabel)
{
    checkSheet(QString::fromLatin1(std::get<0>(GetParam())), std::get<1>(GetParam()), QPointF());
}

// The printer's calibration offset moves every printed mark; the preview never moves.
TEST_F(PrintAccuracyTest, CalibrationOffsetMovesThePrintedPage)
{
    QString printer;
    // The offset is in points: about 1 mm to the right and 2 mm up. Both exceed the 0.25 mm that
    // checkSheet allows, so a print that ignored the offset would fail.
    CCDPrintingSheet::setCalibrationProvider([&printer](const QString &name, bool direct) {
        printer = name;
        return direct ? QPointF() : QPointF(2.85, -5.7);
    });
    checkSheet(QStringLiteral("Avery L6015"), true, QPointF(2.85, -5.7));

    auto doc = emptyProject();
    auto *e = addElement(doc.get(), kDocTypeLabel, 100, 50);
    // With the label at (20, 20) the square covers pixels 20 to 23 both ways. Shifted by the
    // offset, which is still set, it would span y 14.3 to 18.3 and miss (21, 21).
    printingtest::addFilled(e, QRectF(0, 0, 4, 4), Qt::black);
    CCDPaperFormat paper;
    paper.addLabel(label(kDocTypeLabel, 20, 20, 100, 50));
    CCDPrintingSheet sheet(nullptr, doc.get(), {}, &paper, QSizeF(200, 100), false, false, 300,
                           CCDPrintingSheet::PreviewMode, 0);
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    sheet.drawPage(&painter, true);
    painter.end();
    EXPECT_LT(qGray(image.pixel(21, 21)), 100) << "the preview stays where the label is";
}

void PrintAccuracyTest::checkSheet(const QString &paperId, bool vector, QPointF offset)
{
    CCDPaperFormatPtr paper = CCDPaperFormats::getShared().paperFormatById(paperId);
    ASSERT_TRUE(paper) << paperId.toStdString();
    // The id is compared as well, so that a different paper returned for this id cannot pass as
    // the one under test.
    ASSERT_EQ(paper->idString(), paperId);

    auto doc = emptyProject();
    QMap<int, int> elementOfKind;
    for (const CCDLabelFormat &l : paper->labelArray())
        if (!elementOfKind.contains(l.labelType())) {
            // The count before the design is added is the index it will get, so this line has to
            // come before markedElement. Later labels of the same type share the design, whose
            // size comes from the first one.
            elementOfKind.insert(l.labelType(), int(doc->designElementsCount()));
            // Spine strips stand upright on the sheet; their designs lie landscape and are turned.
            QSizeF size(l.width(), l.height());
            if (l.labelType() == kDocTypeSpine && size.height() > size.width())
                size.transpose();
            markedElement(doc.get(), l.labelType(), size, l.holeDiameter());
        }

    const QSizeF sheetSize = CCDPaperFormat::paperSizeForPaperFormat(*paper);
    CCDPrintingSheet sheet(nullptr, doc.get(), {}, paper.get(), sheetSize, vector, false, 300,
                           CCDPrintingSheet::PreviewMode, 0);
    for (int k = 0; k < paper->labelCount(); ++k)
        sheet.addDesignElementIntoMap(k, elementOfKind.value(paper->labelAtIndex(k)->labelType()));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    CCDPrintRun::preparePrinter(&printer, &sheet, false);
    QString error;
    ASSERT_TRUE(CCDPrintRun::printSheet(&sheet, &printer, &error)) << error.toStdString();
    // The sheet was created in preview mode, and printing must leave it in that mode.
    EXPECT_TRUE(sheet.previewMode());

    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 1);
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    EXPECT_NEAR(page->pageSizeF().width(), sheetSize.width(), 1.0);
    EXPECT_NEAR(page->pageSizeF().height(), sheetSize.height(), 1.0);
    const QImage image = printingtest::renderPage(page.get(), 600);
    const double px = 600.0 / 72.0;
    int found = 0;
    for (int k = 0; k < paper->labelCount(); ++k) {
        const CCDLabelFormat *l = paper->labelAtIndex(k);
        CFTADocument *e = doc->designByIndex(unsigned(elementOfKind.value(l->labelType())));
        const QSizeF es(e->getDocumentSizeX(0, false), e->getDocumentSizeY(0, false));
        // The design is turned when one of the two is landscape and the other is not. A square
        // counts as not landscape, so a disc on its square label stays unturned.
        const bool turned = (es.width() > es.height()) != (l->width() > l->height());
        // For a 300 by 20 design on an upright label the inset is 2.4, and the top mark (150, 2.4)
        // is expected at (20 - 2.4, 150) = (17.6, 150).
        for (const Mark &m : marksFor(es)) {
            // A turned design lies a quarter turn clockwise: its top along the label's right edge.
            const QPointF inLabel = turned ? QPointF(es.height() - m.at.y(), m.at.x()) : m.at;
            // On a disc tray the label's place is the disc's centre.
            const QPointF origin = paper->directToDisc()
                                       ? QPointF(l->x() - es.width() / 2, l->y() - es.height() / 2)
                                       : QPointF(l->x(), l->y());
            const QPointF expected = (origin + inLabel + offset) * px;
            // The radius is 3 mm, or 70 pixels. It is far wider than the tolerance, so a misplaced
            // mark is still found and its distance reported. Another mark of the same colour
            // inside the window would shift the centre.
            const std::optional<QPointF> at = centroid(image, m.colour, expected, int(3 / 25.4 * 600));
            ASSERT_TRUE(at) << "label " << k << " mark " << m.colour.name().toStdString();
            const QPointF off = (*at - expected) / 600.0 * 25.4;
            // Pixels were converted to millimetres above; 0.25 mm is just under 6 pixels at 600
            // dpi.
            EXPECT_LE(std::hypot(off.x(), off.y()), 0.25)
                << paperId.toStdString() << " label " << k << " off by " << off.x() << ", " << off.y() << " mm";
            ++found;
        }
    }
    EXPECT_EQ(found, paper->labelCount() * 4);
    // An empty rectangle asks Poppler for the text of the whole page. Vector output keeps the text
    // readable there, while the other mode must leave none of it.
    const QString text = page->text(QRectF());
    if (vector)
        EXPECT_TRUE(text.contains(QStringLiteral("Marker"))) << "[" << text.toStdString() << "]";
    else
        EXPECT_FALSE(text.contains(QStringLiteral("Marker")));
}

// Each paper runs once with vector output off and once with it on, eight runs in all.
INSTANTIATE_TEST_SUITE_P(Sheets, PrintAccuracyTest,
                         ::testing::Combine(::testing::Values("Avery L6015", "Avery 5931", "Herma 5078",
                                                              "Primera CD/DVD (CD Tray)"),
                                            ::testing::Bool()));

} // namespace
