#include "printing/ui/CCDPrintCommands.h"

#include "document/CADocument.h"
#include "document/ui/CCPrintCommand.h"
#include "formats/FTPaperChoice.h"
#include "model/CFTADocument.h"
#include "printing/CCDPrintInfo.h"
#include "printing/ui/CCDCalibrationController.h"
#include "printing/ui/CCDPrinters.h"
#include "printing/ui/CCDPrintViewController.h"

namespace {

// The program links this library whole, so the menu bar's items find the commands at start-up.
const bool g_printCommandsInstalled = [] {
    CCDPrintCommands::install();
    return true;
}();

} // namespace

namespace CCDPrintCommands {

void install()
{
    // Every printed sheet is moved by the printer's calibration.
    CCDPrintingSheet::setCalibrationProvider(&CCDCalibration::calibrationVectorForPrinter);
    CCPrintCommand::setPrintRunner([](CCDocument *document, QWidget *window) {
        if (auto *project = qobject_cast<CADocument *>(document))
            CCDPrintCommands::printDocument(project, window);
    });
    CCPrintCommand::setCalibrateRunner([](CCDocument *document, QWidget *window) {
        if (auto *project = qobject_cast<CADocument *>(document))
            CCDPrintCommands::calibratePrinter(project, window);
    });
}

void printDocument(CADocument *document, QWidget *window)
{
    if (!document)
        return;
    auto printInfo = std::make_shared<CCDPrintInfo>();
    printInfo->fillFromDefaults();
    const CFTADocument *element = document->currentElement();
    const int type = element ? element->getDocumentType() : 3;
    const CCDPaperFormatPtr paper = type == 44 ? nullptr
        : FTPaperChoice::paperFormatWithDesignElementType(type, element ? element->mPaperFormatName.getData() : QString(), {},
                                                          QString(), CCDPrintDefaults::mediaType());
    auto *dialog = new CCDPrintViewController(document, printInfo, paper, !paper, 0, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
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
    CCDCalibrationController::sharedCalibrationDialog(paper, labelIndex, printInfo->printerName(), element, printInfo)->show();
}

} // namespace CCDPrintCommands
