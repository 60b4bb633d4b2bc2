// Printing through a real CUPS server of the test's own: a private cupsd on a socket in a
// temporary folder, with queues whose file device receives the PDF the print sends. The program
// runs as main() starts it; File > Print… is triggered in the project's window.
#include "PrintDialogTestSupport.h"
#include "PrintingSheetTestSupport.h"
#include "PrintingTestSupport.h"
#include "PrintingProgram.h"
#include "PrivateCups.h"

#include "document/ui/CCPrintCommand.h"
#include "formats/CCDPaperFormats.h"
#include "formats/ui/CCDFormatsUi.h"
#include "model/CFTDocumentController.h"
#include "printing/CCDPrintInfo.h"
#include "printing/ui/CCDPrintViewController.h"
#include "printing/ui/CCDPrintRun.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>


using namespace dialogtest;
using namespace sheettest;

namespace {

// A coloured square of 4 points at the centre of the ring's left and right sides and at its top.
struct Mark
{
    QPointF at;
    QColor colour;
};

QList<Mark> marksFor(double d)
{
    const double in = d * 0.12;
    return {{{d / 2, in}, QColor(255, 0, 0)}, {{in, d / 2}, QColor(0, 160, 0)}, {{d - in, d / 2}, QColor(0, 0, 255)}};
}

// The centre of the pixels of `colour` within `radius` pixels of `expected`.
std::optional<QPointF> findMark(const QImage &image, QColor colour, QPointF expected, int radius)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = std::max(0, int(expected.y()) - radius); y <= std::min(image.height() - 1, int(expected.y()) + radius); ++y)
        for (int x = std::max(0, int(expected.x()) - radius); x <= std::min(image.width() - 1, int(expected.x()) + radius); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) < 60 && std::abs(p.green() - colour.green()) < 60 && std::abs(p.blue() - colour.blue()) < 60) {
                sx += x + 0.5, sy += y + 0.5;
                ++n;
            }
        }
    return n < 10 ? std::nullopt : std::optional<QPointF>(QPointF(sx / n, sy / n));
}

using CupsPrintTest = PrivateCupsTest;
using lumora::test::ModalCloser;

TEST_F(CupsPrintTest, PrintSendsTheSheetToTheQueueWithEveryMarkOnItsLabelMovedByTheCalibration)
{
    const QString queue = QStringLiteral("lumora_test");
    QString error;
    ASSERT_TRUE(cups.addQueue(queue, &error)) << error.toStdString();
    CCDCalibration::storePosition(queue, false, QPointF(1, 2));

    const CCDPaperFormatPtr paper = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Avery 5931"));
    ASSERT_TRUE(paper);
    const CCDLabelFormat *first = paper->labelAtIndex(0);
    ASSERT_TRUE(first);
    const double d = first->width();
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, d, d);
    disc->SetInnerDiameter(first->holeDiameter());
    disc->mPaperFormatName = CDDString(paper->idString());
    for (const Mark &m : marksFor(d))
        printingtest::addFilled(disc, QRectF(m.at - QPointF(2, 2), QSizeF(4, 4)), m.colour);

    // File > Print… in the project's window: the dialog on the element's paper; the private
    // queue is offered.
    CADocument *shown = printprogram::openInWindow(std::move(project));
    ASSERT_TRUE(shown);
    CCDPrintViewController *dialog = printprogram::filePrint(shown);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ASSERT_EQ(dialog->paperFormat()->idString(), paper->idString());
    const int item = dialog->printerList()->findText(queue);
    ASSERT_GE(item, 0) << "the queue is not listed";
    dialog->printerList()->setCurrentIndex(item);
    Q_EMIT dialog->printerList()->activated(item);
    for (int k = 0; k < paper->labelCount(); ++k)
        if (paper->labelAtIndex(k)->labelType() == kDocTypeDisc)
            dialog->printView()->addDesignElementIntoMap(k, 0);
    const CCDPrintingPage labels = dialog->printView()->pageAt(1);
    QPointer<CCDPrintViewController> closing = dialog;
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_TRUE(!closing || !closing->isVisible());
    EXPECT_EQ(shown->ftDocumentController()->preferredPaperID.getData(), paper->idString());

    std::unique_ptr<Poppler::Document> pdf = cups.waitForOutput(queue);
    ASSERT_TRUE(pdf) << "the queue wrote no PDF";
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    const QSizeF sheet = CCDPaperFormat::paperSizeForPaperFormat(*paper);
    EXPECT_NEAR(page->pageSizeF().width(), sheet.width(), 1.0);
    EXPECT_NEAR(page->pageSizeF().height(), sheet.height(), 1.0);
    const QImage image = printingtest::renderPage(page.get(), 600);
    lumora::test::saveArtifact(image.scaled(image.size() / 6), QStringLiteral("cups-printed-sheet.png"));
    const double px = 600.0 / 72.0;
    // {x 1, y 2} millimetres: 2.85 points to the right and 5.7 up.
    const QPointF offset(2.85, -5.7);
    int checked = 0;
    for (const CCDPrintingDesignElementContainer &container : labels) {
        if (container.designElementIndex != 0)
            continue;
        const CCDLabelFormat *l = &container.paperLabel;
        const int k = checked++;
        for (const Mark &m : marksFor(d)) {
            const QPointF expected = (QPointF(l->x(), l->y()) + m.at + offset) * px;
            const std::optional<QPointF> at = findMark(image, m.colour, expected, int(3 / 25.4 * 600));
            ASSERT_TRUE(at) << "label " << k << " mark " << m.colour.name().toStdString() << " at " << l->x() << ", " << l->y();
            const QPointF off = (*at - expected) / 600.0 * 25.4;
            EXPECT_LE(std::hypot(off.x(), off.y()), 0.25) << "label " << k << " off by " << off.x() << ", " << off.y() << " mm";
        }
    }
    EXPECT_EQ(checked, 2); // both discs of the sheet
}

TEST_F(CupsPrintTest, ScriptedTrayPrintGoesToTheDiscPublisher)
{
    QString error;
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Office"), &error)) << error.toStdString();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Primera_Disc_Publisher"), &error)) << error.toStdString();
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, 340, 340);
    printingtest::addFilled(disc, QRectF(0, 0, 340, 340), Qt::red);

    // What a script's tray print calls, on the project in its window.
    CADocument *shown = printprogram::openInWindow(std::move(project));
    ASSERT_TRUE(shown);
    ASSERT_TRUE(CCPrintCommand::printOnDiscTray(shown, false, &error)) << error.toStdString();
    std::unique_ptr<Poppler::Document> pdf = cups.waitForOutput(QStringLiteral("Primera_Disc_Publisher"));
    ASSERT_TRUE(pdf);
    // The design reached the publisher (the test queue's driver knows A4 and Letter only, so
    // the page is one of those).
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    const QImage image = printingtest::renderPage(page.get(), 72);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y) == QColor(Qt::red) || (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 60);
    EXPECT_GT(red, 1000);
    EXPECT_FALSE(QFileInfo::exists(cups.outputOf(QStringLiteral("Office"))));
}

} // namespace

namespace {

// A sheet two points off A4 in each direction goes to the printer at its own size: the job asks
// for "Custom.597x843" (also of a printer whose driver lists A4 and Letter only), and a printer
// that takes any size receives a page of 597 × 843 points, not A4's 595.3 × 841.9.
TEST_F(CupsPrintTest, TheSheetGoesToThePrinterAtItsExactSize)
{
    const QString queue = QStringLiteral("exact_size");
    QString error;
    ASSERT_TRUE(cups.addQueue(queue, &error, true)) << error.toStdString();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("a4_letter_only"), &error)) << error.toStdString();
    auto paper = std::make_shared<CCDPaperFormat>();
    paper->setId(QStringLiteral("Nearly A4 Discs"));
    paper->setPaperSize(QStringLiteral("Other"));
    paper->setCustomPaperSize(QSizeF(597, 843));
    paper->addLabel(label(kDocTypeDisc, 60, 60, 340, 340, 118));
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(paper));
    ASSERT_EQ(CCDPaperFormat::paperSizeForPaperFormat(*paper), QSizeF(597, 843));
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, 340, 340);
    printingtest::addFilled(disc, QRectF(0, 0, 340, 340), Qt::red);
    disc->mPaperFormatName = CDDString(paper->idString());

    CADocument *shown = printprogram::openInWindow(std::move(project));
    ASSERT_TRUE(shown);
    CCDPrintViewController *dialog = printprogram::filePrint(shown);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->paperFormat()->idString(), paper->idString());
    choose(dialog->printerList(), queue);
    dialog->printView()->addDesignElementIntoMap(0, 0);
    dialog->imageView()->update();
    // What the job asks the printer for (the "media" option is the page size's key).
    for (const QString &printerName : {queue, QStringLiteral("a4_letter_only")}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(printerName);
        CCDPrintRun::preparePrinter(&printer, dialog->printView(), false);
        EXPECT_EQ(printer.pageLayout().pageSize().key(), QStringLiteral("Custom.597x843")) << printerName.toStdString();
        EXPECT_EQ(printer.pageLayout().fullRect(QPageLayout::Point), QRectF(0, 0, 597, 843)) << printerName.toStdString();
    }
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);

    std::unique_ptr<Poppler::Document> pdf = cups.waitForOutput(queue);
    ASSERT_TRUE(pdf) << "the queue wrote no PDF";
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    EXPECT_NEAR(page->pageSizeF().width(), 597, 0.5);
    EXPECT_NEAR(page->pageSizeF().height(), 843, 0.5);
}

// A Letter sheet printed to a queue whose default paper is A4 asks for Letter and comes out on
// Letter, through Print and through the system's print panel (which starts on the queue's
// default paper): the job names one page size, the sheet's.
TEST_F(CupsPrintTest, ALetterSheetPrintsOnLetterWhateverTheQueuesDefault)
{
    const QString queue = QStringLiteral("a4_default");
    QString error;
    ASSERT_TRUE(cups.addQueue(queue, &error)) << error.toStdString();
    ASSERT_TRUE(cups.setDefault(queue, &error)) << error.toStdString();
    const CCDPaperFormatPtr paper = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Avery 5824"));
    ASSERT_TRUE(paper);
    ASSERT_EQ(CCDPaperFormat::paperSizeForPaperFormat(*paper).toSize(), QSize(612, 792));
    const CCDLabelFormat *first = paper->labelAtIndex(0);
    ASSERT_TRUE(first);
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), first->labelType(), first->width(), first->height());
    printingtest::addFilled(disc, QRectF(0, 0, first->width(), first->height()), Qt::red);
    disc->mPaperFormatName = CDDString(paper->idString());
    CADocument *shown = printprogram::openInWindow(std::move(project));
    ASSERT_TRUE(shown);
    QStringList questions;
    CCDQuestion::setAsker([&questions](QWidget *, const QString &, const QString &text, const QString &) {
        questions << text;
        return true;
    });

    for (const bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "through the print panel" : "through Print");
        QFile::remove(cups.outputOf(queue));
        CCDPrintViewController *dialog = printprogram::filePrint(shown);
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->paperFormat()->idString(), paper->idString());
        choose(dialog->printerList(), queue);
        dialog->printView()->addDesignElementIntoMap(0, 0);
        QStringList panels;
        {
            // The system's print panel, accepted as it comes up.
            ModalCloser closer([&panels](QWidget *w) {
                panels << QString::fromLatin1(w->metaObject()->className());
                if (auto *system = qobject_cast<QPrintDialog *>(w))
                    system->accept();
            });
            QTest::mouseClick(panel ? dialog->printPanelButton() : dialog->printButton(), Qt::LeftButton);
            std::unique_ptr<Poppler::Document> pdf = cups.waitForOutput(queue);
            ASSERT_TRUE(pdf) << "the queue wrote no PDF; dialogs seen: " << panels.join(QLatin1Char(' ')).toStdString();
            std::unique_ptr<Poppler::Page> page(pdf->page(0));
            EXPECT_NEAR(page->pageSizeF().width(), 612, 1.0);
            EXPECT_NEAR(page->pageSizeF().height(), 792, 1.0);
        }
        if (panel) {
            EXPECT_TRUE(panels.contains(QStringLiteral("QPrintDialog"))) << panels.join(QLatin1Char(' ')).toStdString();
        }
        const QMap<QString, QStringList> job = cups.lastJobAttributes(queue);
        ASSERT_FALSE(job.isEmpty());
        // The paper's name as the job gives it, or as the server keeps it (its standard name).
        const auto isLetter = [](const QStringList &values) {
            return values.size() == 1 && (values.front() == QLatin1String("Letter") || values.front().startsWith(QLatin1String("na_letter")));
        };
        EXPECT_TRUE(isLetter(job.value(QStringLiteral("media")))) << job.value(QStringLiteral("media")).join(QLatin1Char(',')).toStdString();
        if (job.contains(QStringLiteral("PageSize"))) {
            EXPECT_TRUE(isLetter(job.value(QStringLiteral("PageSize"))))
                << job.value(QStringLiteral("PageSize")).join(QLatin1Char(',')).toStdString();
        }
    }
    CCDQuestion::setAsker({});
    EXPECT_TRUE(questions.isEmpty()) << "the queue takes Letter: " << questions.join(QLatin1Char(' ')).toStdString();
}

// A sheet whose paper the queue does not list is said before printing: declined, no job goes
// to the queue; accepted, the sheet prints.
TEST_F(CupsPrintTest, APaperTheQueueDoesNotListIsSaidBeforePrinting)
{
    const QString queue = QStringLiteral("a4_letter_only");
    QString error;
    ASSERT_TRUE(cups.addQueue(queue, &error)) << error.toStdString();
    auto paper = std::make_shared<CCDPaperFormat>();
    paper->setId(QStringLiteral("Wide Disc Sheet"));
    paper->setPaperSize(QStringLiteral("Other"));
    paper->setCustomPaperSize(QSizeF(700, 500));
    paper->addLabel(label(kDocTypeDisc, 60, 60, 340, 340, 118));
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(paper));
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, 340, 340);
    printingtest::addFilled(disc, QRectF(0, 0, 340, 340), Qt::red);
    disc->mPaperFormatName = CDDString(paper->idString());
    CADocument *shown = printprogram::openInWindow(std::move(project));
    ASSERT_TRUE(shown);

    for (const bool answer : {false, true}) {
        QStringList questions;
        CCDQuestion::setAsker([&questions, answer](QWidget *, const QString &, const QString &text, const QString &) {
            questions << text;
            return answer;
        });
        CCDPrintViewController *dialog = printprogram::filePrint(shown);
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->paperFormat()->idString(), paper->idString());
        choose(dialog->printerList(), queue);
        dialog->printView()->addDesignElementIntoMap(0, 0);
        QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
        lumora::test::drainEvents();
        CCDQuestion::setAsker({});
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions.front().contains(queue)) << questions.front().toStdString();
        EXPECT_TRUE(questions.front().contains(QStringLiteral("246.9 × 176.4 mm"))) << questions.front().toStdString();
        if (!answer) {
            EXPECT_TRUE(cups.lastJobAttributes(queue).isEmpty()) << "a job went to the queue";
        } else {
            EXPECT_TRUE(cups.waitForOutput(queue)) << "the queue wrote no PDF";
        }
    }
}

// The printer pop-up starts on the server's default queue, and on the first queue while the
// server names no default; never on an empty item.
TEST_F(CupsPrintTest, ThePrinterPopUpStartsOnTheDefaultQueue)
{
    QString error;
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Alpha"), &error)) << error.toStdString();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Beta"), &error)) << error.toStdString();
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, 340, 340);
    printingtest::addFilled(disc, QRectF(0, 0, 340, 340), Qt::red);

    CADocument *shown = printprogram::openInWindow(std::move(project));
    ASSERT_TRUE(shown);
    auto shownPrinter = [&] {
        CCDPrintViewController *dialog = printprogram::filePrint(shown);
        if (!dialog)
            return QStringLiteral("(no dialog)");
        const QString shown = dialog->printerList()->currentText();
        EXPECT_EQ(dialog->printInfo()->printerName(), shown) << "the job goes where the pop-up says";
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTest::qWait(0);
        return shown;
    };
    EXPECT_EQ(shownPrinter(), QStringLiteral("Alpha"));
    ASSERT_TRUE(cups.setDefault(QStringLiteral("Beta"), &error)) << error.toStdString();
    EXPECT_EQ(shownPrinter(), QStringLiteral("Beta"));
}

} // namespace
