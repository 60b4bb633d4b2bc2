#include "media/CCMediaInstall.h"

#include "import/core/CCDCatalogMediaView.h"
#include "import/core/CCImportSources.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCSourcePanel.h"
#include "media/catalog/CCCatalogClipartController.h"
#include "media/photos/CCDImportPhotoView.h"
#include "media/designs/CCDesignLibrary.h"
#include "media/photos/CCPhotosLoader.h"
#include "media/catalog/CCPictCell.h"
#include "media/photos/CCPhotoImportDialog.h"
#include "media/catalog/CCatalogTabView.h"
#include "media/clipart/CCClipArtFile.h"
#include "platform/KeyValueObjectController.h"
#include "shell/CCMainMenuBar.h"

namespace {

CCMainWindowController *front()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    return holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
}

bool groupOffered(const QString &group)
{
    for (const QString &source : CCDCatalogMediaView::sourcesOfGroup(group))
        if (CCDCatalogMediaView::isSourceAvailable(source))
            return true;
    return false;
}

// A command that shows the Media pane with one group.
void groupCommand(const char *selector, const QString &group)
{
    CCMainMenuBar::setCommand(QString::fromLatin1(selector),
                              {[group](QAction *) {
                                   CCMainWindowController *c = front();
                                   CCatalogTabView *panel = CCatalogTabView::of(c);
                                   if (!panel)
                                       return;
                                   panel->selectTabViewWithIdentifier(QStringLiteral("import"));
                                   panel->selectMediaSubViewWithIdentifier(group);
                                   c->selectSourceTab(QStringLiteral("import")); // shows the panel
                               },
                               [group](QAction *) { return front() && groupOffered(group); },
                               [group] { return front() != nullptr && groupOffered(group); }});
}

// A Window > Clipart command: the Clip art pane with one sub-view ("clipart": the categories,
// "smart shapes"); with a check mark while the window shows that sub-view when `checked`.
void clipartCommand(const char *selector, const QString &subView, bool checked)
{
    CCMainMenuBar::setCommand(QString::fromLatin1(selector),
                              {[subView](QAction *) {
                                   CCMainWindowController *c = front();
                                   CCatalogTabView *panel = CCatalogTabView::of(c);
                                   if (!panel)
                                       return;
                                   panel->selectTabViewWithIdentifier(QStringLiteral("clipart"));
                                   if (CCCatalogClipartController *clipart = panel->clipartController())
                                       clipart->selectClipartViewWithItemId(subView);
                                   c->selectSourceTab(QStringLiteral("clipart")); // shows the panel
                               },
                               [subView, checked](QAction *item) {
                                   CCMainWindowController *c = front();
                                   if (checked) {
                                       CCatalogTabView *panel = CCatalogTabView::of(c);
                                       CCCatalogClipartController *clipart = panel ? panel->clipartController() : nullptr;
                                       item->setCheckable(true);
                                       item->setChecked(clipart && c->isClipartPanelExpanded() &&
                                                        panel->selectedIdentifier() == QLatin1String("clipart") &&
                                                        clipart->clipartViewWithItemId() == subView);
                                   }
                                   return c != nullptr;
                               },
                               [] { return true; }});
}

} // namespace

void installCatalogPanel()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Clip-art files with masks (".hpi") are read from here on, in every picture path.
    CCClipArtFile::install();
    installImportSources();
    installPhotoImportSources();
    // The import pane's photo group shows the pictures of an import below its records.
    CCDCatalogMediaView::setPhotoViewMaker([](QWidget *parent) { return new CCDImportPhotoView(parent); });
    CCDesignLibrary::install();
    clipartCommand("clipArtCollection:", QStringLiteral("clipart"), false);
    clipartCommand("smartShapesCollection:", QStringLiteral("smart shapes"), true);
    CCSourcePanel::setInstaller([](CCMainWindowController *controller) {
        CCatalogTabView::install(controller);
    });
    updateImportCommands();
}

void endCatalogPanel()
{
    CCPictCell::endLoaders();
    CCPhotosLoader::waitForDone();
}

void updateImportCommands()
{
    // A group none of whose sources can be imported has no item (hidden, not dead).
    const std::pair<const char *, const char *> groups[] = {
        {"musicButton:", "music"}, {"photoButton:", "photo"}, {"videoButton:", "video"}, {"filesButton:", "data"}};
    for (const auto &[selector, group] : groups) {
        if (groupOffered(QString::fromLatin1(group)))
            groupCommand(selector, QString::fromLatin1(group));
        else
            CCMainMenuBar::setCommand(QString::fromLatin1(selector), {});
    }
}
