// The print dialog's discs burnt in a drive (LightScribe, Labelflash) with drives of a fake
// printer: the medium a disc paper selects and its controls, the media that say why they cannot
// be chosen, the Labelflash disc check and quality, the end codes 3 and 4 with the 300-dpi
// labels handed to the drive, and the quit replies of a running print. File > Print… and File >
// Quit run in the assembled program, in the project's window.
#include "PrintDialogTestSupport.h"
#include "PrintingProgram.h"
#include "PrintingSheetTestSupport.h"

#include "document/ui/CADocumentController.h"
#include "document/ui/CCPrintCommand.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "printing/CCDPrintInfo.h"
#include "printing/CCDTrayPrinters.h"
#include "printing/ui/CCDDirectDiscOutput.h"
#include "printing/ui/CCDPrintViewController.h"
#include "printing/ui/CCDPrinters.h"
#include "printing/ui/CCDValueField.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

using namespace dialogtest;
using namespace sheettest;
namespace disc = CCDDirectDiscOutput;

namespace {

// Drives and a printer of the test's own: what it finds, how it checks a Labelflash disc and
// every print it was asked for.
struct FakeDiscPrinter
{
    QList<disc::Drive> drives;
    disc::DiscCheck check;
    int checks = 0;
    QList<disc::Request> requests;
    bool accepts = true;
    bool printing = false;
    int reply = 1;

    disc::Backend backend()
    {
        disc::Backend b;
        b.drives = [this] { return drives; };
        b.print = [this](const disc::Request &request, QString *whyNot) {
            requests << request;
            if (!accepts && whyNot)
                *whyNot = QStringLiteral("busy");
            return accepts;
        };
        // The Labelflash drive is the one that prints.
        b.isPrinting = [this](disc::Kind kind) { return printing && kind == disc::Labelflash; };
        b.terminateReply = [this](disc::Kind kind) { return printing && kind == disc::Labelflash ? reply : 1; };
        b.checkLabelFlashDisc = [this](int, bool) {
            ++checks;
            return check;
        };
        return b;
    }
};

class DiscMediaDialogTest : public dialogtest::PrintDialogFixture
{
protected:
    void SetUp() override
    {
        PrintDialogFixture::SetUp();
        usePrinters({QStringLiteral("Office")}, [](const QString &) { return QByteArray("*ModelName: \"Office\"\n"); });
        disc::setBackend(fake.backend());
        disc::setAlert([this](const QString &title, const QString &text) { alerts << title + QLatin1Char('|') + text; });
        unshown = emptyProject();
        project = unshown.get();
    }
    void TearDown() override
    {
        printprogram::closeProgramWindows();
        PrintDialogFixture::TearDown();
        // The program's own disc printers and alert again.
        disc::installDiscPrinters();
        disc::setAlert({});
    }

    // File > Print… in the project's window (opened the first time); the dialog shown.
    CCDPrintViewController *openPrint()
    {
        if (unshown) {
            project = printprogram::openInWindow(std::move(unshown));
            EXPECT_TRUE(project);
        }
        CCDPrintViewController *dialog = printprogram::filePrint(project);
        EXPECT_TRUE(dialog);
        return dialog;
    }
    CFTADocument *discElement(int type)
    {
        CFTADocument *e = addElement(project, type, 340.16, 340.16);
        e->SetOuterDiameter(340.16);
        e->SetInnerDiameter(41.0 * 72 / 25.4);
        printingtest::addFilled(e, QRectF(60, 60, 220, 220), Qt::red);
        return e;
    }

    FakeDiscPrinter fake;
    QStringList alerts;
    // The project the test fills; the program's from its first print on.
    std::unique_ptr<CADocument> unshown;
    CADocument *project = nullptr;
};

TEST_F(DiscMediaDialogTest, ALightScribePaperSelectsItsMediumWithItsControls)
{
    fake.drives = {{disc::LightScribe, 0, QStringLiteral("HP DVD Writer 1270")}};
    QSettings().setValue(QStringLiteral("ContrastLevel"), 2);
    CFTADocument *e = discElement(kDocTypeLightScribeTitle);
    e->mPaperFormatName = CDDString(QStringLiteral("LightScribe Title Label"));
    CCDPrintViewController *dialog = openPrint();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->mediaType(), 2);
    EXPECT_TRUE(dialog->isLightScribeMediaSelected());
    EXPECT_TRUE(dialog->isLightScribeSelected());
    EXPECT_EQ(itemsOf(dialog->printerList()), QStringList{QStringLiteral("HP DVD Writer 1270")});
    EXPECT_EQ(itemsOf(dialog->paperList()),
              (QStringList{QStringLiteral("LightScribe Full Label"), QStringLiteral("LightScribe Content Label"),
                           QStringLiteral("LightScribe Title Label"), QString(), CCDPrintViewController::allPapersTitle()}));
    EXPECT_EQ(dialog->paperList()->currentText(), QStringLiteral("LightScribe Title Label"));
    // The LightScribe page, its logo and captions; no zoom, calibration, options or print panel.
    EXPECT_EQ(dialog->printingPropertiesTabView()->currentIndex(), 1);
    EXPECT_TRUE(dialog->printingPropertiesTabView()->isVisible());
    EXPECT_TRUE(dialog->logoBigImageView()->isVisible());
    EXPECT_FALSE(dialog->zoomSlider()->isVisible());
    EXPECT_FALSE(dialog->calibrateButton()->isVisible());
    EXPECT_FALSE(dialog->optionsButtonWidget()->isEnabled());
    EXPECT_FALSE(dialog->printPanelButton()->isEnabled());
    EXPECT_EQ(dialog->selectText()->text(), QStringLiteral("Type:"));
    EXPECT_EQ(dialog->mediaText()->text(), QStringLiteral("Device:"));
    EXPECT_EQ(dialog->contrastLevel()->currentText(), QStringLiteral("Best"));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();

    // The print options record: title label, Best is quality 0, Normal 1, Draft 2.
    for (const auto &[quality, expected] : std::initializer_list<std::pair<int, int>>{{0, 2}, {1, 1}, {2, 0}}) {
        dialog->contrastLevel()->setCurrentIndex(quality);
        Q_EMIT dialog->contrastLevel()->activated(quality);
        EXPECT_EQ(dialog->lightScribeOptions().quality, expected);
        EXPECT_EQ(QSettings().value(QStringLiteral("ContrastLevel")).toInt(), quality);
    }
    EXPECT_EQ(dialog->lightScribeOptions().labelMode, 1);
    choose(dialog->paperList(), QStringLiteral("LightScribe Full Label"));
    EXPECT_EQ(dialog->lightScribeOptions().labelMode, 0);
    choose(dialog->paperList(), QStringLiteral("LightScribe Content Label"));
    EXPECT_EQ(dialog->lightScribeOptions().labelMode, 2);
    EXPECT_EQ(dialog->mediaType(), 2);

    // Paper again: a LightScribe design asks for a disc-label paper; everything comes back.
    choose(dialog->mediaTypePopup(), QStringLiteral("Paper"));
    ASSERT_TRUE(dialog->paperFormat());
    EXPECT_GE(dialog->paperFormat()->labelIndexWithType(kDocTypeDisc), 0);
    EXPECT_TRUE(dialog->zoomSlider()->isVisible());
    EXPECT_TRUE(dialog->calibrateButton()->isVisible());
    EXPECT_FALSE(dialog->printingPropertiesTabView()->isVisible());
    EXPECT_EQ(dialog->mediaText()->text(), QStringLiteral("Printer:"));
}

TEST_F(DiscMediaDialogTest, WithoutDrivesOrTraysTheMediaSayWhy)
{
    discElement(kDocTypeDisc);
    CCDPrintViewController *dialog = openPrint();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->mediaType(), 0);
    EXPECT_EQ(dialog->mediumUnavailableReason(0), QString());
    EXPECT_EQ(dialog->mediumUnavailableReason(1), QStringLiteral("No printer with a CD/DVD tray was found."));
    EXPECT_EQ(dialog->mediumUnavailableReason(2), QStringLiteral("No LightScribe device available"));
    EXPECT_EQ(dialog->mediumUnavailableReason(3), QString::fromUtf8("No Labelflash\u2122 device available"));
    // Without any disc printer in the program both media say so.
    dialog->close();
    disc::setBackend({});
    dialog = openPrint();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->mediumUnavailableReason(2), QStringLiteral("This program cannot print on discs."));

    // A LightScribe medium reached anyway (a remembered paper) shows the alert, and Next stays.
    disc::setBackend(fake.backend());
    choose(dialog->mediaTypePopup(), QStringLiteral("LightScribe"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().startsWith(QStringLiteral("No LightScribe device available|Please check the following:")));
    EXPECT_TRUE(alerts.first().endsWith(QStringLiteral("/downloadSection/mac/index.aspx")));
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->print();
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DiscMediaDialogTest, LightScribePrintEndsWithCode3AndHandsEachCopyAt300Dpi)
{
    fake.drives = {{disc::LightScribe, 0, QStringLiteral("First")}, {disc::LightScribe, 1, QStringLiteral("Second")}};
    CFTADocument *e = discElement(kDocTypeLightScribeFull);
    e->mPaperFormatName = CDDString(QStringLiteral("LightScribe Full Label"));
    CCDPrintViewController *dialog = openPrint();
    ASSERT_TRUE(dialog);
    choose(dialog->printerList(), QStringLiteral("Second"));
    dialog->printView()->addDesignElementIntoMap(0, 0);
    dialog->copiesField()->setValue(2);
    Q_EMIT dialog->copiesField()->committed();
    ASSERT_EQ(dialog->copies(), 2);
    QSignalSpy finished(dialog, &QDialog::finished);
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 3);
    ASSERT_EQ(fake.requests.size(), 1);
    const disc::Request &r = fake.requests.first();
    EXPECT_EQ(r.drive.index, 1);
    EXPECT_EQ(r.lightScribe.driveIndex, 1);
    EXPECT_EQ(r.lightScribe.labelMode, 0);
    EXPECT_EQ(r.lightScribe.copiesNumber, 2);
    ASSERT_EQ(r.labels.size(), 2);
    const QRectF rect = dialog->lightScribeImageRect();
    EXPECT_NEAR(rect.width(), 120 * 72 / 25.4, 0.5);
    for (const QImage &label : r.labels) {
        ASSERT_FALSE(label.isNull());
        EXPECT_NEAR(label.width(), rect.width() * 300 / 72, 1);
        EXPECT_NEAR(label.height(), rect.height() * 300 / 72, 1);
        EXPECT_NEAR(label.dotsPerMeterX() * 0.0254, 300, 0.5);
        // The design's red square around the hole, white outside it.
        EXPECT_EQ(label.pixelColor(int(80 * 300 / 72.0), label.height() / 2), QColor(Qt::red));
        EXPECT_EQ(label.pixelColor(5, label.height() / 2), QColor(Qt::white));
    }
    EXPECT_EQ(project->ftDocumentController()->preferredPaperID.getData(), QStringLiteral("LightScribe Full Label"));
}

TEST_F(DiscMediaDialogTest, LabelflashChecksTheDiscSetsTheQualityAndEndsWithCode4)
{
    fake.drives = {{disc::Labelflash, 0, QStringLiteral("LF Drive")}};
    fake.check.ok = false;
    CFTADocument *e = discElement(kDocTypeLabelFlashFull);
    e->mPaperFormatName = CDDString(QString::fromUtf8("Labelflash\u2122 Full Label"));
    CCDPrintViewController *dialog = openPrint();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->mediaType(), 3);
    EXPECT_EQ(dialog->printingPropertiesTabView()->currentIndex(), 2);
    // No usable disc: the drive's alert, quality and copies off, Next refused.
    EXPECT_FALSE(dialog->isLabelFlashDiscPresent());
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_TRUE(alerts.last().startsWith(QString::fromUtf8("No Labelflash\u2122 device available|Please check")));
    EXPECT_FALSE(dialog->labelFlashContrastLevel()->isEnabled());
    EXPECT_FALSE(dialog->copiesField()->isEnabled());
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->print();
    EXPECT_TRUE(finished.isEmpty());

    // A disc: the mode's 3 passes give Draft 3, Normal 7 (2.5 × 3), Best 12.
    fake.check = {true, 27.5, 2, 3, {}, {}, {}, {}};
    choose(dialog->printerList(), QStringLiteral("LF Drive"));
    EXPECT_TRUE(dialog->isLabelFlashDiscPresent());
    EXPECT_TRUE(dialog->labelFlashContrastLevel()->isEnabled());
    for (const auto &[quality, passes] : std::initializer_list<std::pair<int, unsigned>>{{0, 3}, {1, 7}, {2, 12}}) {
        dialog->labelFlashContrastLevel()->setCurrentIndex(quality);
        Q_EMIT dialog->labelFlashContrastLevel()->activated(quality);
        EXPECT_EQ(dialog->labelFlashPasses(), passes);
        EXPECT_EQ(QSettings().value(QStringLiteral("FTLFPrintQuality")).toInt(), quality);
    }
    dialog->printView()->addDesignElementIntoMap(0, 0);
    const int checksBefore = fake.checks;
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    EXPECT_GT(fake.checks, checksBefore) << "the disc is checked again right before";
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 4);
    ASSERT_EQ(fake.requests.size(), 1);
    const disc::Request &r = fake.requests.first();
    EXPECT_EQ(r.drive.kind, disc::Labelflash);
    EXPECT_EQ(r.labelFlashPasses, 12u);
    EXPECT_DOUBLE_EQ(r.innerRadius, 27.5);
    ASSERT_EQ(r.labels.size(), 1);
    EXPECT_NEAR(r.labels.first().dotsPerMeterX() * 0.0254, 300, 0.5);
    EXPECT_NEAR(r.labels.first().width(), dialog->labelFlashImageRect().width() * 300 / 72, 1);
}

TEST_F(DiscMediaDialogTest, ARefusedLabelflashPrintIsShown)
{
    fake.drives = {{disc::Labelflash, 0, QStringLiteral("LF Drive")}};
    fake.check = {true, 25, 0, 1, {}, {}, {}, {}};
    fake.accepts = false;
    CFTADocument *e = discElement(kDocTypeLabelFlashFull);
    e->mPaperFormatName = CDDString(QString::fromUtf8("Labelflash\u2122 Full Label"));
    CCDPrintViewController *dialog = openPrint();
    ASSERT_TRUE(dialog);
    dialog->printView()->addDesignElementIntoMap(0, 0);
    alerts.clear();
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    ASSERT_EQ(fake.requests.size(), 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().startsWith(QString::fromUtf8("Labelflash\u2122 Error|An initialization error has occurred.")));
}

// The program's quit guard asks the disc printers: 1 quit now while nothing prints, 0 when the
// user keeps the print running, 2 when it is being aborted; the quit goes ahead once the printer
// says so. File > Quit asks the same guard: a print the user keeps running keeps the program.
TEST_F(DiscMediaDialogTest, QuitRepliesWhileADiscPrints)
{
    CADocumentController *controller = CADocumentController::shared();
    ASSERT_TRUE(controller) << "the program's quit guard";
    QSignalSpy quitNow(controller, &CADocumentController::terminateNow);
    EXPECT_EQ(controller->applicationShouldTerminate(), CCDiscPrinter::TerminateNow);
    fake.printing = true;
    fake.reply = 0;
    EXPECT_EQ(controller->applicationShouldTerminate(), CCDiscPrinter::TerminateCancel);

    // File > Quit while the user keeps the print running: the project's window stays.
    discElement(kDocTypeDisc);
    project = printprogram::openInWindow(std::move(unshown));
    ASSERT_TRUE(project);
    ASSERT_TRUE(printprogram::triggerMenuItem(project, QStringLiteral("terminate:")));
    lumora::test::drainEvents();
    ASSERT_EQ(lumora::test::LumoraAppFixture::documents()->documents().size(), 1);
    ASSERT_TRUE(printprogram::windowOf(project));
    EXPECT_TRUE(printprogram::windowOf(project)->window()->isVisible());

    fake.reply = 2;
    EXPECT_EQ(controller->applicationShouldTerminate(), CCDiscPrinter::TerminateLater);
    EXPECT_TRUE(quitNow.isEmpty());
    fake.printing = false;
    disc::quitMayProceed();
    EXPECT_EQ(quitNow.size(), 1);
}

} // namespace
