/*
 * Sets up the catalog panel once per run: the import sources with their library probes, the makers
 * of the import pane's picture views, and the menu commands that open the panel on one group or
 * clip-art sub-view. The commands keep no window pointer; their actions look up the current main
 * window when they run. The import commands depend on which sources are available at that moment,
 * so they are worked out last and can be worked out again later. The picture grid for music and
 * video collects its entries in a list of its own and switches between a placeholder text and the
 * pictures.
 */
#include "media/CCMediaInstall.h"

#include "import/core/CCDCatalogMediaView.h"
#include "import/music/CCDImportMusicView.h"
#include "import/core/CCImportSources.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCSourcePanel.h"
#include "media/catalog/CCCatalogClipartController.h"
#include "media/photos/CCDImportPhotoView.h"
#include "media/designs/CCDesignLibrary.h"
#include "media/photos/CCPhotosLoader.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/catalog/CCPictCell.h"
#include "media/photos/CCPhotoImportDialog.h"
#include "media/catalog/CCatalogTabView.h"
#include "media/clipart/CCClipArtFile.h"
#include "media/library/CCAperture.h"
#include "media/library/CCLibraryAlbum.h"
#include "media/library/CCPhotos.h"
#include "media/library/CCiPhoto.h"
#include "platform/KeyValueObjectController.h"
#include "shell/CCMainMenuBar.h"
#include "widgets/CCScrollViewWithText.h"

#include <QFileInfo>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Null when there is no main window holder or when its content is of another type, so callers must
// be ready for null.
CCMainWindowController *front()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    return holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
}

// One available source is enough. A group without sources gives false, which hides its menu item.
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
    // The group is captured by value because the closures outlive this call. They ask
    // groupOffered() again each time, so a group that loses its last source later is no longer
    // offered even if updateImportCommands() is not run again.
    CCMainMenuBar::setCommand(QString::fromLatin1(selector),
                              {[group](QAction *) {
                                   CCMainWindowController *c = front();
                                   CCatalogTabView *panel = CCatalogTabView::of(c);
                                   if (!panel)
                                       return;
                                   // The tab and the group are chosen before the panel is brought
                                   // up, so it appears already on the right group.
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
                                   // Besides giving the enabled state, this closure refreshes the
                                   // check mark. When `checked` is false the item's check state is
                                   // left untouched.
                                   CCMainWindowController *c = front();
                                   if (checked) {
                                       CCatalogTabView *panel = CCatalogTabView::of(c);
                                       CCCatalogClipartController *clipart = panel ? panel->clipartController() : nullptr;
                                       item->setCheckable(true);
                                       // The test of clipart comes first because it guards the
                                       // rest: a clipart controller was only fetched from a
                                       // non-null panel. The mark needs all three: panel expanded,
                                       // clip-art tab selected, and this sub-view showing.
                                       item->setChecked(clipart && c->isClipartPanelExpanded() &&
                                                        panel->selectedIdentifier() == QLatin1String("clipart") &&
                                                        clipart->clipartViewWithItemId() == subView);
                                   }
                                   return c != nullptr;
                               },
                               [] { return true; }});
}

// The import pane's music and video pictures in the picture catalog of the other browsers:
// thumbnails in cells, a click selects, a drag puts the picture on the design. The catalog
// keeps what it was given, so that web results arriving one by one add to the grid.
class ImportPictureCatalog : public CCDImportPictureCatalog
{
public:
    explicit ImportPictureCatalog(QWidget *parent)
        : CCDImportPictureCatalog(parent), m_scroll(new CCScrollViewWithText(this)), m_catalog(new CCPictCatalog)
    {
        m_scroll->setObjectName(QStringLiteral("scrollViewPictCatalog"));
        m_catalog->attachToScrollArea(m_scroll);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scroll);
        showPlaceholder();
    }
    // The kept items must go together with the grid, or the next changeBySearch() would bring the
    // old pictures back. The placeholder text stays and shows again.
    void clearMatrix() override
    {
        m_items.clear();
        m_catalog->clearMatrix();
        showPlaceholder();
    }
    // Appends to m_items and hands the whole list over each time: a batch of three and then one of
    // two gives the grid three and then five items. Nothing is checked for duplicates, so a new
    // search has to start with clearMatrix().
    void changeBySearch(const QList<QVariantMap> &entries) override
    {
        for (const QVariantMap &entry : entries) {
            QVariantMap item{{QStringLiteral("name"), entry.value(QStringLiteral("name"))},
                             {QStringLiteral("hint"), entry.value(QStringLiteral("hint"))}};
            // A ready image wins and the name stays as given. Without one, a non-empty path
            // replaces the name: "Cover" with the path "/a/b.png" becomes an item named
            // "/a/b.png", while the hint stays. With neither, the item keeps its plain name and no
            // image.
            const QImage image = entry.value(QStringLiteral("image")).value<QImage>();
            if (!image.isNull())
                item.insert(QStringLiteral("image"), image);
            else if (const QString path = entry.value(QStringLiteral("Image Path")).toString(); !path.isEmpty())
                item.insert(QStringLiteral("name"), path); // a picture file: shown from the file
            m_items << item;
        }
        m_catalog->changeBySearch(m_items, QString());
        showPlaceholder();
    }
    void setPlaceholderText(const QString &text) override
    {
        // Kept here as well as in the document, because showPlaceholder() and placeholderText()
        // decide from this copy, and the scroll view may have no document.
        m_placeholder = text;
        if (QTextDocument *document = m_scroll->emptyString())
            document->setPlainText(text);
        showPlaceholder();
    }
    // Empty as soon as there are pictures, so it tells what is on show and not what was set.
    QString placeholderText() const override { return m_catalog->imagesCount() == 0 ? m_placeholder : QString(); }
    int imagesCount() const override { return m_catalog->imagesCount(); }
    QString hintAt(int index) const override
    {
        const std::shared_ptr<CCPictCell> cell = m_catalog->cellAt(index);
        return cell ? cell->imageHint() : QString();
    }
    QMimeData *dragData(int index) const override { return m_catalog->dragData(index); }
    void scrollToOrigin() override { m_scroll->ensureVisible(0, 0); }

private:
    // Has to run after every change of the picture count or the text, since nothing else keeps the
    // two views apart. With no pictures and no text, neither the grid nor the text is shown.
    void showPlaceholder()
    {
        const bool empty = m_catalog->imagesCount() == 0;
        m_scroll->setDrawEmptyString(empty && !m_placeholder.isEmpty());
        m_catalog->setVisible(!empty);
    }

    CCScrollViewWithText *m_scroll;
    CCPictCatalog *m_catalog;
    QVariantList m_items;
    QString m_placeholder;
};

} // namespace

void installCatalogPanel()
{
    static bool installed = false;
    if (installed)
        return;
    // Set before the work starts, so a second call returns at once, even one made from within the
    // steps below.
    installed = true;
    // Clip-art files with masks (".hpi") are read from here on, in every picture path.
    CCClipArtFile::install();
    installImportSources();
    installPhotoImportSources();
    // The pane starts a group on a photo library only where there is one.
    for (const char *source : {"photo photos", "video photos"})
        CCDCatalogMediaView::setSourceDataProbe(QLatin1String(source), [] { return CCPhotos::hasLibrary(); });
    // Returns a closure holding the key, not an answer: the setting is read and the file looked
    // for each time the probe is asked, so a library that appears or moves during the run is
    // noticed. The key is captured by value because the parameter ends with this call.
    const auto libraryIn = [](const QString &key) {
        return [key] { return QFileInfo(CCPhotoLibrary::libraryFile(CCPhotoLibrary::folderFromSetting(key))).isFile(); };
    };
    for (const char *source : {"photo iPhoto", "video iPhoto"})
        CCDCatalogMediaView::setSourceDataProbe(QLatin1String(source), libraryIn(CCiPhoto::kLibraryPathKey));
    CCDCatalogMediaView::setSourceDataProbe(QStringLiteral("photo aperture"), libraryIn(CCAperture::kLibraryPathKey));
    // The import pane's photo group shows the pictures of an import below its records.
    CCDCatalogMediaView::setPhotoViewMaker([](QWidget *parent) { return new CCDImportPhotoView(parent); });
    // Its music and video groups show their pictures in the picture catalog.
    CCDImportPictureCatalog::setMaker([](QWidget *parent) { return new ImportPictureCatalog(parent); });
    CCDesignLibrary::install();
    clipartCommand("clipArtCollection:", QStringLiteral("clipart"), false);
    clipartCommand("smartShapesCollection:", QStringLiteral("smart shapes"), true);
    CCSourcePanel::setInstaller([](CCMainWindowController *controller) {
        CCatalogTabView::install(controller);
    });
    // Comes after the sources are installed, because groupOffered() asks about them right away.
    updateImportCommands();
}

void endCatalogPanel()
{
    CCPictCell::endLoaders();
    CCPhotosLoader::waitForDone();
    CCLibraryLoader::waitForDone();
}

// May be run any number of times. A group without a source gets an empty command, which also
// replaces one set earlier. Such an empty command holds no closure that could notice a new source,
// so this must be called again once one is registered.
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
