#include "printing/ui/CCDPrintCommands.h"

#include "discprint/CCDDiscPrintHelpers.h"
#include "document/CADocument.h"
#include "foundation/FTBundle.h"
#include "foundation/FTDocumentType.h"
#include "document/ui/CCPrintCommand.h"
#include "formats/FTPaperChoice.h"
#include "model/CFTADocument.h"
#include "printing/CCDPrintInfo.h"
#include "printing/CCDPrintingSheet.h"
#include "printing/CCDTrayPrinters.h"
#include "printing/CCDDiscImage.h"
#include "printing/ui/CCDDirectDiscOutput.h"
#include "printing/ui/CCDCalibrationController.h"
#include "printing/ui/CCDPrinters.h"
#include "printing/ui/CCDPrintRun.h"
#include "printing/CCDDefaultPaper.h"
#include "formats/CCDPageSizeFormats.h"
#include "printing/ui/CCDPrintViewController.h"
#include "formats/CCDPaperFormats.h"
#include "formats/ui/CCDFormatsUi.h"
#include "formats/ui/CCDCustomPaperView.h"
#include "formats/ui/CCDPrintSupport.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCPageCommands.h"
#include "mainwindow/CCPictureReading.h"
#include "model/CFTDocumentController.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>

namespace CCDPrintCommands {

void install()
{
    // Every printed sheet is moved by the printer's calibration.
    CCDPrintingSheet::setCalibrationProvider(&CCDCalibration::calibrationVectorForPrinter);
    // Quitting asks the disc printers first.
    CCDDirectDiscOutput::installDiscPrinters();
    CCDDirectDiscOutput::installQuitGuard();
    // Outlines printed from the custom paper editor go on a tray paper's tray.
    CCDCustomPaperView::setTrayPageSetup([](QPrinter *printer, const CCDPaperFormat *paper) {
        const CCDPrintSupportApi *module = CCDPrintSupport::module();
        if (!module || !paper || !paper->directToDisc() || module->outputFormat(printer) != QPrinter::NativeFormat)
            return;
        CCDPrintInfo info;
        info.setPrinterName(module->printerName(printer));
        info.setPaperSize(CCDPaperFormat::paperSizeForPaperFormat(*paper));
        CCDTrayPrinters::setEpsonDirectPrintingPageSetup(info, paper);
        CCDPrintRun::setDriverOptions(printer, CCDPrintRun::trayJobOptions(printer, info, paper));
    });
    // A DiscT@2 element is made for the disc in the first Labelflash drive: the label starts
    // where its data ends.
    CCPageCommands::setDiscT2Measurer([](QWidget *) { return measureDiscT2(); });
    // The paper a print opens with knows the drives that burn discs.
    CCDDefaultPaper::setDriveProbes({[] { return !CCDDirectDiscOutput::drives(CCDDirectDiscOutput::LightScribe).isEmpty(); },
                                     [](int type) {
                                         // A DiscT@2 disc may be mounted: unmounted before its drive is held
                                         // (once for a print: File > Print… may have done it).
                                         if (type == kDiscT2DocumentType && !CCDDirectDiscOutput::isPrinting(CCDDirectDiscOutput::Labelflash))
                                             CCDDirectDiscOutput::unmountDiscsForPrint();
                                         return !CCDDirectDiscOutput::drives(CCDDirectDiscOutput::Labelflash).isEmpty();
                                     }});
    CCPrintCommand::setPrintRunner([](CCDocument *document, QWidget *window) {
        if (auto *project = qobject_cast<CADocument *>(document))
            CCDPrintCommands::printDocument(project, window);
    });
    CCPrintCommand::setTrayPrintRunner([](CCDocument *document, bool showPanels, QString *error) {
        auto *project = qobject_cast<CADocument *>(document);
        return project && CCDPrintCommands::printOnDiscTray(project, showPanels, error);
    });
    CCPrintCommand::setCalibrateRunner([](CCDocument *document, QWidget *window) {
        if (auto *project = qobject_cast<CADocument *>(document))
            CCDPrintCommands::calibratePrinter(project, window);
    });
}

double measureDiscT2()
{
    namespace disc = CCDDirectDiscOutput;
    const QString title = InitLabelFlashAlertString(QStringLiteral("LF Title"));
    const QString d2t = InitLabelFlashAlertString(QStringLiteral("D2T Message"));
    // The disc carries data the desktop may have mounted: unmounted before its drive is held.
    if (QString why; !disc::isPrinting(disc::Labelflash) && !disc::unmountDiscs(&why)) {
        disc::showAlert(title, why);
        return -1.0;
    }
    const QList<disc::Drive> drives = disc::drives(disc::Labelflash);
    if (drives.isEmpty() || disc::isPrinting(disc::Labelflash)) {
        disc::showAlert(title, d2t);
        return -1.0;
    }
    const disc::DiscCheck check = disc::checkLabelFlashDisc(drives.first().index, true);
    disc::releaseDrives();
    if (check.ok)
        return check.innerRadius;
    disc::showAlert(check.title.isEmpty() ? title : check.title, check.message.isEmpty() ? d2t : check.message);
    return -1.0;
}

void endTextEditing(CCDocument *document)
{
    if (document)
        document->endTextEditing();
}

// The print dialog over the window, its pictures read.
void showPrintDialog(CADocument *document, QWidget *window);

void printDocument(CADocument *document, QWidget *window)
{
    if (!document)
        return;
    endTextEditing(document);
    // The sheet's preview draws every picture: those not read yet (a document just opened) are
    // read first, behind a progress sheet when that takes long, so the window never waits.
    QPointer<CADocument> project(document);
    QPointer<QWidget> owner(window);
    CCPictureReading::readThen(document, window, [project, owner] {
        if (project)
            showPrintDialog(project, owner);
    });
}

void showPrintDialog(CADocument *document, QWidget *window)
{
    // A disc for a Labelflash label (the element's, or the medium printed on last) may be
    // mounted, as it carries data: unmounted before any drive is looked for (the paper the
    // dialog opens with asks the drives), or its drive is not found. This is the print's one
    // try, and a disc that stays mounted is said once: the dialog's drive list takes this answer.
    namespace disc = CCDDirectDiscOutput;
    disc::forgetUnmount();
    const int kind = document->currentElement() ? document->currentElement()->getDocumentType() : 0;
    if (QString why; (kind == kDocTypeLabelFlashFull || kind == kDiscT2DocumentType || CCDPrintDefaults::mediaType() == disc::Labelflash)
                     && !disc::isPrinting(disc::Labelflash) && !disc::unmountDiscsForPrint(&why)
                     && disc::takeUntoldUnmountFailure())
        disc::showAlert(InitLabelFlashAlertString(QStringLiteral("LF Title")), why);
    auto printInfo = std::make_shared<CCDPrintInfo>();
    printInfo->fillFromDefaults();
    QVariantMap settings;
    const CCDPaperFormatPtr paper = CCDDefaultPaper::defaultPaperFormatForFTDocument(document->currentElement(), document,
                                                                                     &settings, false);
    const bool plain = settings.value(QStringLiteral("Is Plain Paper")).toBool() || !paper;
    printInfo->setPaperSize(plain ? CCDPageSizeFormats::getSizeById(settings.value(QStringLiteral("Default Paper Size")).toString())
                                  : CCDPaperFormat::paperSizeForPaperFormat(*paper));
    if (paper && paper->idString().contains(QLatin1String("Tattoos"), Qt::CaseInsensitive))
        printInfo->setFlag(QStringLiteral("MirrorImage"), true);
    auto *dialog = new CCDPrintViewController(document, printInfo, plain ? nullptr : paper, plain, 0, window);
    dialog->selectPaperPopupItemWithTitle(settings.value(QStringLiteral("Paper Title")).toString());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<QWidget> owner = window;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, owner](int code) { finishPrint(dialog, code, owner); });
    dialog->open();
}

bool finishPrint(CCDPrintViewController *dialog, int code, QWidget *window)
{
    // The paper shown becomes the project's preferred one, printed or not; nothing else changes.
    if (CFTDocumentController *root = dialog->document() ? dialog->document()->ftDocumentController() : nullptr)
        root->preferredPaperID = CDDString(dialog->paperFormatID());
    CCDPrintingSheet *sheet = dialog->printView();
    if (code == CCDPrintViewController::PrintOnLightScribe || code == CCDPrintViewController::PrintOnLabelflash)
        return printOnDisc(dialog, code, window);
    if (code != CCDPrintViewController::PrintOnPaper || !sheet)
        return false;
    const std::shared_ptr<CCDPrintInfo> &info = dialog->printInfo();
    sheet->setPrintSettings(info->dictionary());
    QString error;
    // A PDF file without the print panel: nothing goes to a printer, and no printer is made (a
    // printer asks the print server and the system bus for the default queue as it is made).
    if (!info->pdfPath().isEmpty() && !info->showsPrintPanel()) {
        if (CCDPrintRun::printSheetToPdf(sheet, info->pdfPath(), &error))
            return true;
        QMessageBox::warning(window, FTLocalizedString("Print", "vosk"), error);
        return false;
    }
    const CCDPrintSupport::Printer printer = CCDPrintSupport::makePrinterOrWarn(QPrinter::HighResolution, window);
    if (!printer)
        return false;
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    if (!info->pdfPath().isEmpty()) {
        module->setOutputFormat(printer.get(), QPrinter::PdfFormat);
        module->setOutputFileName(printer.get(), info->pdfPath());
    } else if (!info->printerName().isEmpty()) {
        module->setPrinterName(printer.get(), info->printerName());
    }
    const bool duplex = dialog->isMultipageBookletSelected() && dialog->isDuplexPrintingMode();
    CCDPrintRun::preparePrinter(printer.get(), sheet, duplex);
    if (info->showsPrintPanel()) {
        if (!CCDSharedPrintSettings::runPrintPanel(printer.get(), window))
            return false;
        // The panel starts on the queue's default paper; the job is the sheet's.
        CCDPrintRun::applySheetPaper(printer.get(), sheet);
    }
    // On a disc tray the driver is asked for its tray paper, and for its tray and tray medium
    // where the user left the print panel's at the driver's default.
    const QStringList driverOptions = info->pdfPath().isEmpty()
        ? CCDPrintRun::trayJobOptions(printer.get(), *info, dialog->isPlainPaper() ? nullptr : dialog->paperFormat().get())
        : QStringList();
    // A paper the queue does not list is said before anything goes to it (a disc tray prints on
    // the paper its driver names).
    const QSizeF paper = sheet->printRect().size();
    if (!driverOptions.contains(QStringLiteral("PageSize")) && !CCDPrintRun::takesPaper(printer.get(), paper)
        && !CCDQuestion::ask(window, FTLocalizedString("Print", "vosk"),
                             QCoreApplication::translate("CCDPrintCommands",
                                                         "The printer “%1” lists no paper of %2 × %3 mm, the size of this sheet. "
                                                         "It may print on its own paper size instead.")
                                 .arg(module->printerName(printer.get()))
                                 .arg(paper.width() * 25.4 / 72, 0, 'f', 1)
                                 .arg(paper.height() * 25.4 / 72, 0, 'f', 1),
                             FTLocalizedString("Print", "vosk")))
        return false;
    if (CCDPrintRun::printSheet(sheet, printer.get(), &error, driverOptions))
        return true;
    QMessageBox::warning(window, FTLocalizedString("Print", "vosk"), error);
    return false;
}

bool printOnDisc(CCDPrintViewController *dialog, int code, QWidget *window)
{
    const CCDDirectDiscOutput::Drive *drive = dialog->selectedDrive();
    CADocument *project = dialog->document();
    if (!drive || !project)
        return false;
    CCDDirectDiscOutput::Request request;
    request.drive = *drive;
    const bool lightScribe = code == CCDPrintViewController::PrintOnLightScribe;
    // Each copy's design at 300 dpi over the disc's label area, its counters at the copy's number.
    if (lightScribe) {
        request.lightScribe = dialog->lightScribeOptions();
        const QRectF rect = dialog->lightScribeImageRect();
        for (int n = 1; n <= request.lightScribe.copiesNumber; ++n) {
            const int index = dialog->lightScribeImageIndexForPage(n);
            request.labels << (index < 0 ? QImage() : CCDDiscImage::render(project, nullptr, index, 0, kDiscDpi, rect, n));
        }
    } else {
        const int index = dialog->labelFlashImageIndexForPage(1);
        if (index >= 0)
            request.labels << CCDDiscImage::render(project, nullptr, index, 0, kDiscDpi, dialog->labelFlashImageRect(), 1);
        request.labelFlashPasses = dialog->labelFlashPasses();
        request.innerRadius = dialog->labelFlashInnerRadius();
    }
    const bool anyLabel = std::any_of(request.labels.begin(), request.labels.end(), [](const QImage &i) { return !i.isNull(); });
    // An empty design prints nothing and says nothing.
    if (!anyLabel)
        return false;
    QString whyNot;
    if (CCDDirectDiscOutput::print(request, &whyNot))
        return true;
    if (lightScribe)
        CCDDirectDiscOutput::showAlert(QStringLiteral("LightScribe"), whyNot);
    else
        CCDDirectDiscOutput::showAlert(FTLocalizedString("Labelflash\u2122 Error", "vosk"),
                                       FTLocalizedString("An initialization error has occurred. Please restart the software application.", "vosk")
                                           + (whyNot.isEmpty() ? QString() : QStringLiteral("\n\n") + whyNot));
    Q_UNUSED(window);
    return false;
}

bool printOnDiscTray(CADocument *document, bool showPanels, QString *error)
{
    const CCDPaperFormatPtr paper = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Primera CD/DVD (CD Tray)"));
    if (!document || !paper) {
        if (error)
            *error = QStringLiteral("the disc publisher's tray paper is missing");
        return false;
    }
    endTextEditing(document);
    const QVariantMap settings{{QStringLiteral("DottedMark"), false}, {QStringLiteral("CutLines"), false},
                         {QStringLiteral("MirrorImage"), false}, {QStringLiteral("ReverseOrder"), true},
                         {QStringLiteral("CopiesCount"), 1}};
    // A disc publisher, known by its printer id: the current printer when it is one, else the
    // first of the system's printers that is; none leaves the current printer.
    const auto publisherId = [](const QString &name) {
        const std::optional<QString> id = CCDTrayPrinters::printerId(name);
        return id && isDiscPublisherId(*id) ? *id : QString();
    };
    QString printerName = CCDPrinters::defaultName();
    if (const QString id = publisherId(printerName); !id.isEmpty()) {
        printerName = id;
    } else {
        for (const QString &name : CCDPrinters::names()) {
            if (const QString other = publisherId(name); !other.isEmpty()) {
                printerName = other;
                break;
            }
        }
    }
    CCDPrintingSheet sheet(nullptr, document, settings, paper.get(), CCDPaperFormat::paperSizeForPaperFormat(*paper),
                           false, false, 300, CCDPrintingSheet::PrintMode, 0);
    const CCDPrintSupport::Printer printer = CCDPrintSupport::makePrinter(QPrinter::HighResolution, error);
    if (!printer)
        return false;
    if (!printerName.isEmpty())
        CCDPrintSupport::module()->setPrinterName(printer.get(), printerName);
    CCDPrintRun::preparePrinter(printer.get(), &sheet, false);
    if (showPanels && !CCDSharedPrintSettings::runPrintPanel(printer.get(), nullptr)) {
        if (error)
            *error = QStringLiteral("cancelled");
        return false;
    }
    CCDPrintInfo info;
    info.setPrinterName(printerName);
    return CCDPrintRun::printSheet(&sheet, printer.get(), error, CCDPrintRun::trayJobOptions(printer.get(), info, paper.get()));
}

void calibratePrinter(CADocument *document, QWidget *)
{
    if (!document)
        return;
    CFTADocument *element = document->currentElement();
    const int type = element ? element->getDocumentType() : 3;
    const CCDPaperFormatPtr paper = FTPaperChoice::paperFormatWithDesignElementType(
        type, element ? element->mPaperFormatName.getData() : QString(), {}, QString(), 0);
    int labelIndex = paper ? paper->labelIndexWithType(type) : 0;
    if (labelIndex < 0)
        labelIndex = 0;
    auto printInfo = std::make_shared<CCDPrintInfo>();
    printInfo->setPrinterName(CCDPrinters::defaultName());
    // A paper for a disc tray is calibrated on a printer with a tray: the default one when it
    // has one, else the first.
    if (paper && paper->directToDisc()) {
        const QStringList trays = CCDTrayPrinters::trayPrinters(CCDPrinters::names());
        if (!trays.isEmpty() && !trays.contains(printInfo->printerName()))
            printInfo->setPrinterName(trays.first());
        CCDTrayPrinters::setEpsonDirectPrintingPageSetup(*printInfo, paper.get());
    }
    CCDCalibrationController::sharedCalibrationDialog(paper, labelIndex, printInfo->printerName(), document, element,
                                                      printInfo)
        ->show();
}

} // namespace CCDPrintCommands
