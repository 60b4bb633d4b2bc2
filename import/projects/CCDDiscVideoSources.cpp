/*
 * Pairs four dialog names with factories, each of which makes a new dialog owned by the QObject
 * parent it is passed.
 */
#include "import/projects/CCDDiscVideoSources.h"

#include "import/cd/CCDCDDBImportDialog.h"
#include "import/projects/CCDDiscProjectImport.h"
#include "import/core/CCDImportDialogController.h"
#include "import/video/CCDVideoFilesImportDialog.h"

void installDiscAndVideoSources()
{
    // The lambdas here capture nothing, so a factory stays valid after this function returns.
    CCDImportDialogs::registerDialog(QStringLiteral("music cd"),
                                     [](QObject *parent) { return new CCDCDDBImportDialog(parent); });
    CCDImportDialogs::registerDialog(QStringLiteral("video folder"),
                                     [](QObject *parent) { return new CCDVideoFilesImportDialog(parent); });
    // Both disc project kinds share one class; the constructor's first argument selects Brasero
    // here and IDVD below.
    CCDImportDialogs::registerDialog(QStringLiteral("music crispel"), [](QObject *parent) {
        return new CCDDiscProjectImport(CCDDiscProjectImport::Brasero, parent);
    });
    CCDImportDialogs::registerDialog(QStringLiteral("video iDvd"), [](QObject *parent) {
        return new CCDDiscProjectImport(CCDDiscProjectImport::IDVD, parent);
    });
}
