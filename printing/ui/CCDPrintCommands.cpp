#include "printing/ui/CCDPrintCommands.h"

#include "document/CADocument.h"
#include "foundation/FTBundle.h"
#include "document/ui/CCPrintCommand.h"
#include "formats/FTPaperChoice.h"
#include "model/CFTADocument.h"
#include "printing/CCDPrintInfo.h"
#include "printing/ui/CCDCalibrationController.h"
#include "printing/ui/CCDPrinters.h"
#include "printing/ui/CCDPrintRun.h"
#include "printing/CCDDefaultPaper.h"
#include "formats/CCDPageSizeFormats.h"
#include "printing/ui/CCDPrintViewController.h"
#include "formats/CCDPaperFormats.h"
#include "formats/ui/CCDFormatsUi.h"
#include "model/CFTDocumentController.h"

#include <QMessageBox>
#include <QPrinter>
#include <QSettings>

namespace CCDPrintCommands {

void install()
{
    // Every printed sheet is moved by the printer's calibration.
    CCDPrintingSheet::setCalibrationProvider(&CCDCalibration::calibrationVectorForPrinter);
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

void endTextEditing(CCDocument *document)
{
    if (document)
        document->endTextEditing();
}

void printDocument(CADocument *document, QWidget *window)
{
    if (!document)
        return;
    endTextEditing(document);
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
    if (code != CCDPrintViewController::PrintOnPaper || !sheet)
        return false;
    const std::shared_ptr<CCDPrintInfo> &info = dialog->printInfo();
    QPrinter printer(QPrinter::HighResolution);
    if (!info->pdfPath().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(info->pdfPath());
    } else if (!info->printerName().isEmpty()) {
        printer.setPrinterName(info->printerName());
    }
    sheet->setPrintSettings(info->dictionary());
    const bool duplex = dialog->isMultipageBookletSelected() && dialog->isDuplexPrintingMode();
    CCDPrintRun::preparePrinter(&printer, sheet, duplex);
    if (info->showsPrintPanel() && !CCDSharedPrintSettings::runPrintPanel(&printer, window))
        return false;
    QString error;
    if (CCDPrintRun::printSheet(sheet, &printer, &error))
        return true;
    QMessageBox::warning(window, FTLocalizedString("Print", "vosk"), error);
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
    // A disc publisher: the current printer when it is one, else the first that is.
    auto isPublisher = [](const QString &name) {
        return name.contains(QLatin1String("Disc_Publisher"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("Primera"), Qt::CaseInsensitive);
    };
    QString printerName = CCDPrinters::defaultName();
    if (!isPublisher(printerName)) {
        const QStringList names = CCDPrinters::names();
        const auto found = std::find_if(names.begin(), names.end(), isPublisher);
        if (found != names.end())
            printerName = *found;
    }
    CCDPrintingSheet sheet(nullptr, document, settings, paper.get(), CCDPaperFormat::paperSizeForPaperFormat(*paper),
                           false, false, 300, CCDPrintingSheet::PrintMode, 0);
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    CCDPrintRun::preparePrinter(&printer, &sheet, false);
    if (showPanels && !CCDSharedPrintSettings::runPrintPanel(&printer, nullptr)) {
        if (error)
            *error = QStringLiteral("cancelled");
        return false;
    }
    return CCDPrintRun::printSheet(&sheet, &printer, error);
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
    CCDCalibrationController::sharedCalibrationDialog(paper, labelIndex, printInfo->printerName(), document, element,
                                                      printInfo)
        ->show();
}

} // namespace CCDPrintCommands
