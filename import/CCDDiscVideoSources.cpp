/*
 * Registers factories for the disc and video source ids with the import pane, so that a dialog is
 * built only when its id is asked for. Registering an id again replaces its factory.
 */
#include "import/CCDDiscVideoSources.h"

#include "import/CCDCDDBImportDialog.h"
#include "import/CCDDiscProjectImport.h"
#include "import/CCDImportDialogController.h"
#include "import/CCDVideoFilesImportDialog.h"

void installDiscAndVideoSources()
{
    CCDImportDialogs::registerDialog(QStringLiteral("music cd"),
                                     [](QObject *parent) { return new CCDCDDBImportDialog(parent); });
    CCDImportDialogs::registerDialog(QStringLiteral("video folder"),
                                     [](QObject *parent) { return new CCDVideoFilesImportDialog(parent); });
    // This id and the next share one class, told apart by the project kind passed to the
    // constructor.
    CCDImportDialogs::registerDialog(QStringLiteral("music crispel"), [](QObject *parent) {
        return new CCDDiscProjectImport(CCDDiscProjectImport::Brasero, parent);
    });
    CCDImportDialogs::registerDialog(QStringLiteral("video iDvd"), [](QObject *parent) {
        return new CCDDiscProjectImport(CCDDiscProjectImport::IDVD, parent);
    });
}
