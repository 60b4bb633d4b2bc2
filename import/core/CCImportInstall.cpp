/*
 * Hands the document window's import links two entry points: a function that runs the open panel
 * and returns the chosen options, and the record formatter's pair of functions.
 */
#include "import/core/CCImportInstall.h"

#include "import/core/CCDCatalogMediaView.h"
#include "import/core/OpenFilesDataAccessoryViewController.h"
#include "mainwindow/CCImportLinks.h"
#include "mainwindow/CCMainWindowController.h"

#include <QFileDialog>
#include <QTextDocument>

#include <memory>

namespace {

std::optional<FTOpenFileDataOptions> chooseDataFile(CCMainWindowController *controller, const FTOpenFileDataOptions &preset)
{
    std::unique_ptr<QFileDialog> panel(newOpenPanelWithOptions(preset));
    const int result = controller ? controller->runSheet(panel.get()) : panel->exec();
    if (result != QDialog::Accepted || panel->selectedFiles().isEmpty())
        return std::nullopt;
    // The accessory is a child of the panel, so its options are read before the panel is destroyed
    // on return.
    return dataFileAccessory(panel.get())->options();
}

} // namespace

void CCImportInstall::install()
{
    CCImportLinks::setDataFileChooser(&chooseDataFile);
    CCImportLinks::setRecordFormatter({&CCDCatalogMediaView::formatList, &CCDCatalogMediaView::isFormatAvailable});
}
