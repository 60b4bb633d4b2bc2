/*
 * Hands a paper reported by the formats catalogs to the shared selection controller as its current
 * format, and installs the printer probe.
 */
#include "document/ui/CCPaperServices.h"

#include "document/CCFormatsCatalogs.h"
#include "formats/ui/CCDPaperInterface.h"
#include "formats/ui/CCDPaperSelectionController.h"

void CCInstallPaperServices()
{
    CCInstallFormatsCatalogs([](const QString &paperId, int kind, CFTADocument *element) {
        CCDPaperSelectionController::sharedPaperSelectionController()->setCurrentFormat(paperId, kind, element, false);
    });
    CCDPaperInterface::installPrinterProbe();
}
