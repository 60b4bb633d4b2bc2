#include "import/CCDDiscVideoSources.h"

#include "import/CCDCDDBImportDialog.h"
#include "import/CCDImportDialogController.h"

void installDiscAndVideoSources()
{
    CCDImportDialogs::registerDialog(QStringLiteral("music cd"),
                                     [](QObject *parent) { return new CCDCDDBImportDialog(parent); });
}
