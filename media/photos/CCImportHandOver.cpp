/*
 * Routes a finished import dialog into the document window: it finds the source panel, checks the
 * dialog's class, brings the import tab forward and passes the dialog to the pane's media view.
 */
#include "media/photos/CCImportHandOver.h"

#include "import/text/CCDFinderImportDialog.h"
#include "import/video/CCDVideoFilesImportDialog.h"
#include "import/music/CCDiTunesImportDialog.h"
#include "import/music/CCDmp3FilesImportDialog.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "media/photos/CCPhotoImportDialog.h"
#include "media/catalog/CCatalogTabView.h"

bool setImportSources(CCMainWindowController *controller, QObject *dialog)
{
    CCatalogTabView *panel = CCatalogTabView::of(controller);
    if (!panel || !dialog)
        return false;
    // The kinds the assistant embeds; a photo dialog when the pane shows photos.
    auto *import = qobject_cast<CCDImportDialogController *>(dialog);
    const bool photo = qobject_cast<CCPhotoImportDialog *>(dialog) != nullptr;
    const bool known = qobject_cast<CCDiTunesImportDialog *>(dialog) || qobject_cast<CCDmp3FilesImportDialog *>(dialog)
                       || qobject_cast<CCDVideoFilesImportDialog *>(dialog)
                       || qobject_cast<CCDFinderImportDialog *>(dialog) || photo;
    // Tested before the tab calls, so a dialog refused here leaves the shown tab alone. Subclasses
    // of the listed dialogs pass too, as qobject_cast accepts them.
    if (!import || !known)
        return false;
    panel->selectTabViewWithIdentifier(QStringLiteral("import"));
    controller->selectSourceTab(QStringLiteral("import"));
    CCDCatalogMediaController *media = panel->importMediaController();
    // A photo dialog needs the photo group as well; the other kinds need only the media view.
    if (!media || !media->view() || (photo && !media->view()->photoView()))
        return false;
    media->view()->takeImportDialog(import);
    return true;
}
