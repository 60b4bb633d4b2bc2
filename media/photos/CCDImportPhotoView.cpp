/*
 * Shows the imported records above the pictures of one source at a time, with a pull-down of
 * albums or folders over a stack of picture pages. A refresh runs in a fixed order:
 * fillPhotoCategoryPopup rebuilds the menu for m_currentImportSource, selectPhotoCategoryPopup
 * picks the remembered entry, and photoCategoryPopupAction loads the catalog, stores the choice
 * and turns to the page. A library not yet read is loaded in the background, and its callback
 * repeats these steps if the source is still the same. For the custom folder, prepareCustomFolder
 * fills m_listing on a worker, so the folder and its listing are guarded by m_folderMutex.
 */
#include "media/photos/CCDImportPhotoView.h"

#include "media/photos/CCMenuPages.h"

#include "foundation/FTBundle.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/core/CCDImportSplitPosition.h"
#include "media/photos/CCLibraryCatalog.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/catalog/CCPictCell.h"
#include "media/photos/CCPhotosLoader.h"
#include "media/library/CCAperture.h"
#include "media/library/CCPhotos.h"
#include "media/library/CCiPhoto.h"
#include "widgets/CCScrollViewWithText.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Caps the recursion through nested folders. An album at the limit is still listed or collected,
// but its children are not visited.
constexpr int kMaxDepth = 32;
const char *const kImportResultsProperty = "importResults";
// The custom folder's entries: 100 for the folder itself, 0 for a subfolder.
const char *const kFolderTagProperty = "folderTag";
constexpr int kFolderTag = 100;

// Read at each call, so a changed preference counts from the next listing on; off when never set.
// A FolderListing records the value it was made with, so loadPictures can tell when it no longer
// fits.
bool recursively()
{
    return QSettings().value(QStringLiteral("OpenRecursivelyFolders"), false).toBool();
}

QString importResults()
{
    return FTLocalizedString("Import Results", "vosk");
}

// The albums of a library in the order of its tree, each with its position in the reader's list
// and its depth.
struct TreeAlbum
{
    QString name;
    int index;
    int depth;
};

// Flattens the tree depth first, each parent before its children. A root "Albums" holding "Trips",
// which holds "Rome", gives the depths 0, 1 and 2. A template, because the iPhoto and Aperture
// readers are both passed in.
template <typename Reader>
QList<TreeAlbum> treeAlbums(const Reader &reader)
{
    QList<TreeAlbum> list;
    // A std::function, since the lambda has to call itself by name.
    std::function<void(const QList<CCLibraryAlbumRef> &, int)> walk = [&](const QList<CCLibraryAlbumRef> &albums, int depth) {
        for (const CCLibraryAlbumRef &album : albums) {
            list << TreeAlbum{album->name(), reader.indexOfObjectInAlbumsArray(album.get()), depth};
            if (depth < kMaxDepth)
                walk(album->folders, depth + 1);
        }
    };
    walk(reader.albumsTree(), 0);
    return list;
}

// Gathers the pictures of an album and its subfolders by identifier. The map is shared by the
// whole recursion, so a picture that sits in several albums is kept once, as first met.
void collectItems(const QVariantMap &album, QHash<QString, QVariantMap> &items, int depth)
{
    for (const QVariant &value : album.value(QStringLiteral("KeyList")).toList()) {
        const QVariantMap item = value.toMap();
        const QString id = item.value(QStringLiteral("Identifier")).toString();
        // An item without an identifier could not be matched to an imported key, so it is left
        // out.
        if (!id.isEmpty() && !items.contains(id))
            items.insert(id, item);
    }
    if (depth < kMaxDepth)
        for (const QVariant &folder : album.value(QStringLiteral("Folders")).toList())
            collectItems(folder.toMap(), items, depth + 1);
}

} // namespace

// Builds the widgets and catalogs first, then restores the folder and source from the settings,
// then runs the usual refresh. The catalogs must exist by then, because the refresh sets readers
// and loads pictures in them.
CCDImportPhotoView::CCDImportPhotoView(QWidget *parent) : CCDPhotoGroupView(parent)
{
    setObjectName(QStringLiteral("photo"));
    m_importObjectView = new CCDDragTextImageView(this);
    m_importObjectView->setObjectName(QStringLiteral("photoRecords"));

    m_imagesView = new QWidget(this);
    m_photoCategoryPopup = new QToolButton(m_imagesView);
    m_photoCategoryPopup->setObjectName(QStringLiteral("photoCategoryPopup"));
    m_photoCategoryPopup->setToolTip(FTLocalizedString("Specify a folder or album to view.", "vosk"));
    m_photoCategoryPopup->setPopupMode(QToolButton::InstantPopup);
    m_photoCategoryPopup->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_photoCategoryPopup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_categoryMenu = new QMenu(m_photoCategoryPopup);
    m_photoCategoryPopup->setMenu(m_categoryMenu);

    m_tabView = new QStackedWidget(m_imagesView);
    auto makeScroll = [this](CCLibraryCatalog *catalog, const char *name) {
        auto *scroll = new CCScrollViewWithText(m_tabView);
        scroll->setObjectName(QString::fromLatin1(name));
        catalog->attachToScrollArea(scroll);
        // Hidden until showPlaceholders finds that the catalog has pictures.
        catalog->hide();
        return scroll;
    };
    m_iPhotoCatalog = new CCiPhotoCatalog;
    m_apertureCatalog = new CCApertureCatalog;
    m_photosCatalog = new CCPhotosCatalog;
    m_scrollViewiPhoto = makeScroll(m_iPhotoCatalog, "scrollViewiPhoto");
    m_scrollViewAperture = makeScroll(m_apertureCatalog, "scrollViewAperture");
    m_scrollViewPhotos = makeScroll(m_photosCatalog, "scrollViewPhotos");
    // The tab items by source: 0 iPhoto, 1 Aperture, 2 the custom folder, 3 Photos.
    m_customFolderCatalog = new CCPictCatalog;
    m_scrollViewPictCatalog = new CCScrollViewWithText(m_tabView);
    m_scrollViewPictCatalog->setObjectName(QStringLiteral("scrollViewPictCatalog"));
    m_customFolderCatalog->attachToScrollArea(m_scrollViewPictCatalog);
    m_customFolderCatalog->hide();
    // The order of these four calls fixes the page numbers that updateControls uses; change both
    // together.
    m_tabView->addWidget(m_scrollViewiPhoto);
    m_tabView->addWidget(m_scrollViewAperture);
    m_tabView->addWidget(m_scrollViewPictCatalog);
    m_tabView->addWidget(m_scrollViewPhotos);

    auto *imagesLayout = new QVBoxLayout(m_imagesView);
    imagesLayout->setContentsMargins(0, 4, 0, 0);
    imagesLayout->addWidget(m_photoCategoryPopup);
    imagesLayout->addWidget(m_tabView, 1);

    m_splitView = new QSplitter(Qt::Vertical, this);
    m_splitView->setObjectName(QStringLiteral("photoSplit"));
    m_splitView->setHandleWidth(5);
    m_splitView->addWidget(m_importObjectView);
    m_splitView->addWidget(m_imagesView);
    // Extra height goes to the pictures, while the records above keep theirs.
    m_splitView->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);
    CCDImportSplitPosition::load(m_splitView, QStringLiteral("photo"));

    // A choice in a submenu also raises triggered on the menus above it, so this one connection
    // covers grouped and paged entries.
    connect(m_categoryMenu, &QMenu::triggered, this, [this](QAction *item) { photoCategoryPopupAction(item); });

    const QString folder = QSettings().value(QStringLiteral("RecentImagesCustomFolder")).toString();
    // A remembered folder that no longer exists is ignored, which leaves the custom folder empty.
    // No lock is taken, as no other thread can know the object yet.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_customImagesFolderDirectory = folder;
    setCurrentImportSource(QSettings().value(QStringLiteral("FTImportPicturesLastItemID"), QStringLiteral("photo iPhoto")).toString());
    fillPhotoCategoryPopup();
    selectPhotoCategoryPopup();
    photoCategoryPopupAction();
}

CCDImportPhotoView::~CCDImportPhotoView()
{
    // Saved under the same key that the constructor loads from.
    CCDImportSplitPosition::save(m_splitView, QStringLiteral("photo"));
}

// The records and keys go in before the refresh, because its last step may load the pictures of
// those keys. With isNew true the results entry is forced; with false the remembered entry stays
// chosen.
void CCDImportPhotoView::showImport(const QString &sourceId, const QVariantList &records, const QStringList &imageKeys,
                                    bool isNew)
{
    setImportedData(records);
    setImportedImages(imageKeys);
    setCurrentImportSource(sourceId);
    fillPhotoCategoryPopup();
    selectPhotoCategoryPopup();
    setPhotoCategoryPopup(isNew);
}

// The action is parented to the menu but not yet added to it, so that callers can collect a whole
// list and give it to CCMenuPages::addPaged.
QAction *CCDImportPhotoView::makeItem(QMenu *menu, const QString &title, const QVariant &data)
{
    auto *item = new QAction(title, menu);
    item->setData(data);
    return item;
}

QAction *CCDImportPhotoView::addItem(QMenu *menu, const QString &title, const QVariant &data)
{
    QAction *item = makeItem(menu, title, data);
    menu->addAction(item);
    return item;
}

// Rebuilds the whole menu for the current source and leaves nothing selected, so
// selectPhotoCategoryPopup has to follow. What an entry carries as data depends on the source: the
// album's map for Photos, the album's index for iPhoto and Aperture, a path for the custom folder.
// photoCategoryPopupAction reads it back in the same form.
void CCDImportPhotoView::fillPhotoCategoryPopup()
{
    // The submenus (and their pages) go with their items, once the item chosen in one has done.
    CCMenuPages::clear(m_categoryMenu);
    // The selected action belonged to the contents just cleared.
    m_selected = nullptr;
    QAction *titleItem = addItem(m_categoryMenu, QStringLiteral("-"), QVariant());
    // Disabled, so it cannot be chosen, yet it still counts in categoryItems; that is why the
    // folder entries' stored positions start at 1.
    titleItem->setEnabled(false);
    const QIcon folderIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    // Every list of albums, events or folders goes in pages when it is long (a library of
    // thousands of events, a folder of thousands of subfolders).
    QList<QAction *> entries;

    if (m_currentImportSource == QLatin1String("photo photos")) {
        // The library as last read; read now (off the interface's thread) when nothing has.
        if (!CCPhotos::isLoaded())
            loadPhotosLibrary();
        const std::shared_ptr<CCPhotos> photos = CCPhotos::sharedInstance();
        using Albums = QVariantList;
        std::function<QList<QAction *>(QMenu *, const Albums &, int)> albumItems = [&](QMenu *menu, const Albums &albums,
                                                                                        int depth) {
            QList<QAction *> list;
            for (const QVariant &value : albums) {
                const QVariantMap album = value.toMap();
                const QVariantList folders = album.value(QStringLiteral("Folders")).toList();
                const QString name = album.value(QStringLiteral("AlbumName")).toString();
                // An album with subfolders becomes a submenu. Its title only opens that submenu,
                // so the first entry inside repeats the name and stands for the album itself. At
                // the depth limit it becomes a plain entry.
                if (!folders.isEmpty() && depth < kMaxDepth) {
                    auto *sub = new QMenu(name, menu);
                    sub->setIcon(folderIcon);
                    addItem(sub, name, album);
                    CCMenuPages::addPaged(sub, albumItems(sub, folders, depth + 1));
                    list << sub->menuAction();
                } else {
                    list << makeItem(menu, name, album);
                }
            }
            return list;
        };
        if (CCPhotos::isLoaded() && photos->rootAlbumsCount() > 0)
            entries = albumItems(m_categoryMenu, photos->rootAlbums(), 0);
    } else if (m_currentImportSource == QLatin1String("photo iPhoto")) {
        // Read off the interface's thread when nothing has read it yet; empty meanwhile.
        const bool read = CCiPhoto::hasSharedInstance() || CCPhotoLibrary::folderFromSetting(CCiPhoto::kLibraryPathKey).isEmpty();
        // The flag is also true when no library folder is set, as there is then nothing to wait
        // for. Otherwise a load starts, and a reader made from an empty map fills the gap, so the
        // catalog drops any earlier reader until the callback refills the menu.
        if (!read)
            readLibrary(CCLibraryLoader::Kind::IPhoto);
        const std::shared_ptr<CCiPhoto> reader =
            read ? CCiPhotoCatalog::libraryReader() : CCiPhoto::withParsedFile(QVariantMap(), CCiPhoto::isShowVideoOnly());
        m_iPhotoCatalog->setReader(reader);
        // "Photos", then "Events" and "Albums" with their entries in submenus.
        QMenu *sub = nullptr;
        QList<QAction *> grouped;
        // Moves the collected entries into the current submenu. Entries are collected only while
        // sub is set, so a null sub goes with an empty list.
        const auto endGroup = [&] {
            CCMenuPages::addPaged(sub, grouped);
            grouped.clear();
        };
        for (const TreeAlbum &album : treeAlbums(*reader)) {
            if (album.depth == 0) {
                endGroup();
                // These two get no selectable entry of their own, only a submenu. An index that
                // points at one of them is therefore not found by selectPhotoCategoryPopup, which
                // then falls back to the import results.
                if (album.name == QLatin1String("Events") || album.name == QLatin1String("Albums")) {
                    sub = new QMenu(album.name, m_categoryMenu);
                    sub->setIcon(folderIcon);
                    entries << sub->menuAction();
                    continue;
                }
                sub = nullptr;
                entries << makeItem(m_categoryMenu, album.name, album.index);
            } else {
                // Depth 1 stands flush left, as its parent is the submenu or a top entry; depth 3
                // gets 4 * (3 - 1) = 8 spaces. The spaces are trimmed again before the text
                // becomes the title.
                const QString title = QString(4 * (album.depth - 1), QLatin1Char(' ')) + album.name;
                if (sub)
                    grouped << makeItem(sub, title, album.index);
                else
                    entries << makeItem(m_categoryMenu, title, album.index);
            }
        }
        // The last group has no further top-level album after it to close it.
        endGroup();
    } else if (m_currentImportSource == QLatin1String("photo aperture")) {
        const bool read = CCAperture::hasSharedInstance() || CCPhotoLibrary::folderFromSetting(CCAperture::kLibraryPathKey).isEmpty();
        // Same rule as for iPhoto: a background read only if a folder is set and nothing has read
        // it yet.
        if (!read)
            readLibrary(CCLibraryLoader::Kind::Aperture);
        const std::shared_ptr<CCAperture> reader = read ? CCAperture::sharedInstance() : CCAperture::withParsedFile(QVariantMap());
        m_apertureCatalog->setReader(reader);
        // One flat list without submenus, so the indent counts from the top level: depth 2 gets 8
        // spaces.
        for (const TreeAlbum &album : treeAlbums(*reader))
            entries << makeItem(m_categoryMenu, QString(4 * album.depth, QLatin1Char(' ')) + album.name, album.index);
    } else if (m_currentImportSource == QLatin1String("photo folder")) {
        QList<CCPictureFolder::Subfolder> subfolders;
        QString folder;
        {
            // The folder and the listing are read under one lock, so the subfolders cannot belong
            // to another folder than the one named.
            std::lock_guard<std::mutex> lock(m_folderMutex);
            folder = m_customImagesFolderDirectory;
            if (m_listing.valid && m_listing.folder == folder)
                subfolders = m_listing.subfolders;
            else if (!folder.isEmpty())
                subfolders = CCPictureFolder::subfolders(folder);
        }
        if (!folder.isEmpty()) {
            // The folder itself comes first, then its subfolders; the tag tells them apart later,
            // since both carry a path as data.
            entries << makeItem(m_categoryMenu, QFileInfo(folder).fileName(), folder);
            entries.last()->setProperty(kFolderTagProperty, kFolderTag);
            for (const CCPictureFolder::Subfolder &sub : std::as_const(subfolders)) {
                // Subfolders are indented below the folder: level 0 gets 4 spaces, level 1 gets 8.
                const QString title = QString(4 * (sub.level + 1), QLatin1Char(' ')) + QFileInfo(sub.path).fileName();
                entries << makeItem(m_categoryMenu, title, sub.path);
                entries.last()->setProperty(kFolderTagProperty, 0);
            }
        }
    }
    CCMenuPages::addPaged(m_categoryMenu, entries);
    if (!entries.isEmpty() || m_currentImportSource == QLatin1String("photo folder"))
        m_categoryMenu->addSeparator();
    // Has to be added last, because importResultsItem takes the last entry. The property marks it,
    // so an album that happens to have the same title is not mistaken for it.
    QAction *results = addItem(m_categoryMenu, importResults(), QVariant());
    results->setProperty(kImportResultsProperty, true);
}

// Lists the entries depth first in menu order. Submenu titles and separators are left out, so a
// position in this list counts only real entries; the custom folder's choice is stored as such a
// position.
QList<QAction *> CCDImportPhotoView::categoryItems() const
{
    QList<QAction *> list;
    std::function<void(const QMenu *)> walk = [&](const QMenu *menu) {
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            if (item->menu())
                walk(item->menu());
            else
                list << item;
        }
    };
    walk(m_categoryMenu);
    return list;
}

// The results entry is passed over. When its title was the one remembered, nothing is found here
// and the caller falls back to that entry anyway.
QAction *CCDImportPhotoView::itemWithTitle(const QString &title) const
{
    if (title.isEmpty())
        return nullptr;
    QAction *found = nullptr;
    for (QAction *item : categoryItems())
        if (item->text() == title && !item->property(kImportResultsProperty).toBool())
            found = item; // the last match wins
    return found;
}

// Relies on fillPhotoCategoryPopup adding this entry last; null only while the menu has no
// entries.
QAction *CCDImportPhotoView::importResultsItem() const
{
    const QList<QAction *> items = categoryItems();
    return items.isEmpty() ? nullptr : items.last();
}

void CCDImportPhotoView::setTitle(const QString &title)
{
    m_photoCategoryPopup->setText(title);
}

// Picks the entry remembered for the source without loading anything. Photos remembers a title,
// iPhoto and Aperture an album index, the custom folder a position in the menu. Whatever cannot be
// found again ends at the import results.
void CCDImportPhotoView::selectPhotoCategoryPopup()
{
    QSettings settings;
    QAction *chosen = nullptr;
    const auto itemOfIndex = [this](int index) -> QAction * {
        // The type has to be checked: the heading and the results entry hold an empty QVariant,
        // whose toInt() is 0 and would pass for album 0.
        for (QAction *item : categoryItems())
            if (item->data().typeId() == QMetaType::Int && item->data().toInt() == index)
                return item;
        return nullptr;
    };
    if (m_currentImportSource == QLatin1String("photo photos")) {
        chosen = itemWithTitle(settings.value(QStringLiteral("FTRecentPhotosCategory")).toString());
    } else if (m_currentImportSource == QLatin1String("photo iPhoto") || m_currentImportSource == QLatin1String("photo aperture")) {
        const bool iPhoto = m_currentImportSource == QLatin1String("photo iPhoto");
        const int count = iPhoto ? (m_iPhotoCatalog->reader() ? m_iPhotoCatalog->reader()->albumsCount() : 0)
                                 : (m_apertureCatalog->reader() ? m_apertureCatalog->reader()->albumsCount() : 0);
        int index = settings.value(iPhoto ? QStringLiteral("FTRecentiPhotoCategory") : QStringLiteral("FTRecentApertureCategory"), -1)
                        .toInt();
        // A library may have shrunk since the index was stored: with 8 albums a stored 12 becomes
        // 7. With no albums it becomes -1 and nothing is chosen. A stored -1 stands for the import
        // results and passes through unchanged.
        if (index >= count)
            index = count - 1;
        if (count > 0 && index >= 0)
            chosen = itemOfIndex(index);
    } else if (m_currentImportSource == QLatin1String("photo folder") && !customImagesFolderDirectory().isEmpty()) {
        // By position in the pull-down ("-" is 0); beyond the folder entries, the last of them.
        const QList<QAction *> items = categoryItems();
        int index = settings.value(QStringLiteral("FTRecentCustomFolderCategory"), -1).toInt();
        // The last position is the results entry, so the last folder entry is at size - 2. With
        // the heading, the folder, three subfolders and the results there are 6 items, and a
        // stored 9 becomes 4, the third subfolder.
        if (index > items.size() - 2)
            index = int(items.size()) - 2;
        if (index > 0)
            chosen = items.value(index);
    }
    if (!chosen)
        chosen = importResultsItem();
    m_selected = chosen;
    setTitle(chosen ? chosen->text().trimmed() : importResults());
}

// True overrides the entry that selectPhotoCategoryPopup restored; either way the pictures are
// then loaded for the selected entry.
void CCDImportPhotoView::setPhotoCategoryPopup(bool importResults)
{
    if (importResults)
        m_selected = importResultsItem();
    photoCategoryPopupAction();
}

// Turns imported keys into the library's full items. The result follows the order of the keys,
// repeats a key given twice and drops a key the library does not know.
QVariantList CCDImportPhotoView::photosItemsOfKeys(const QStringList &keys) const
{
    QHash<QString, QVariantMap> items;
    collectItems(CCPhotos::sharedInstance()->albumsTree(), items, 0);
    QVariantList list;
    for (const QString &key : keys)
        if (items.contains(key))
            list << items.value(key);
    return list;
}

// Loads the pictures of an entry: the one the user picked, or the current selection when called
// without an item, as the refreshes do. Afterwards it stores the choice for the source and shows
// the source's page, so it must come last in a refresh.
void CCDImportPhotoView::photoCategoryPopupAction(QAction *item)
{
    if (item)
        m_selected = item;
    if (!m_selected)
        m_selected = importResultsItem();
    // With no entries in the menu there is no selection either, and that counts as the import
    // results.
    const bool results = !m_selected || m_selected->property(kImportResultsProperty).toBool();
    const QString title = m_selected ? m_selected->text().trimmed() : importResults();
    setTitle(title);
    const QString source = m_currentImportSource;
    // Stays -1 for the import results. Stored as such, it makes selectPhotoCategoryPopup choose
    // the results entry again next time.
    int index = -1;
    if (results) {
        // The Photos catalog is given whole items, the other two library catalogs the bare keys.
        if (source == QLatin1String("photo photos")) {
            m_photosCatalog->loadPicturesWithKeys(photosItemsOfKeys(m_imagesArray));
        } else {
            QVariantList keys;
            for (const QString &key : std::as_const(m_imagesArray))
                keys << key;
            if (source == QLatin1String("photo iPhoto")) {
                // A refill normally sets the reader; this covers a catalog that has none yet.
                if (!m_iPhotoCatalog->reader())
                    m_iPhotoCatalog->setReader(CCiPhotoCatalog::libraryReader());
                m_iPhotoCatalog->loadPicturesWithKeys(keys);
            } else if (source == QLatin1String("photo aperture")) {
                if (!m_apertureCatalog->reader())
                    m_apertureCatalog->setReader(CCAperture::sharedInstance());
                m_apertureCatalog->loadPicturesWithKeys(keys);
            } else if (source == QLatin1String("photo folder")) {
                // Before the pane first loads the folder nothing is scanned.
                if (m_firstLoad)
                    showFolderPictures(QString(), {});
                else
                    loadPictures();
            }
        }
    } else if (source == QLatin1String("photo folder")) {
        // The position in the menu, the same count that selectPhotoCategoryPopup uses to find the
        // entry again.
        index = int(categoryItems().indexOf(m_selected));
        const QString custom = customImagesFolderDirectory();
        if (!custom.isEmpty()) {
            // An entry without the tag property also reads as 0, so the path must be present as
            // well before it counts as a subfolder.
            const bool sub = m_selected->property(kFolderTagProperty).toInt() == 0 && !m_selected->data().toString().isEmpty();
            const QString folder = sub ? m_selected->data().toString() : custom;
            setTitle(QFileInfo(folder).fileName());
            // Listed without recursion whatever the preference says; only the import results go
            // through loadPictures, which honours it.
            showFolderPictures(folder, CCPictureFolder::pictures(folder, false));
        }
    } else if (source == QLatin1String("photo photos")) {
        m_photosCatalog->changeAlbum(m_selected->data().toMap());
    } else if (source == QLatin1String("photo iPhoto")) {
        index = m_selected->data().toInt();
        m_iPhotoCatalog->changeAlbum(index);
    } else if (source == QLatin1String("photo aperture")) {
        index = m_selected->data().toInt();
        m_apertureCatalog->changeAlbum(index);
    }
    // Runs after the load, since it goes by the number of pictures each catalog now holds.
    showPlaceholders();

    QSettings settings;
    if (source == QLatin1String("photo photos")) {
        // While the library is read the pull-down holds no album: the remembered one is kept.
        if (!m_photosLoading)
            settings.setValue(QStringLiteral("FTRecentPhotosCategory"), title);
    } else if (source == QLatin1String("photo iPhoto")) {
        settings.setValue(QStringLiteral("FTRecentiPhotoCategory"), index);
    } else if (source == QLatin1String("photo aperture")) {
        settings.setValue(QStringLiteral("FTRecentApertureCategory"), index);
    } else if (source == QLatin1String("photo folder")) {
        settings.setValue(QStringLiteral("FTRecentCustomFolderCategory"), index);
    }
    settings.sync();
    updateControls();
}

// An empty catalog is hidden and its scroll view told to draw its text instead. All four pages are
// brought up to date, not just the visible one, so switching the source needs no further check.
void CCDImportPhotoView::showPlaceholders()
{
    for (CCLibraryCatalog *catalog : {static_cast<CCLibraryCatalog *>(m_photosCatalog),
                                      static_cast<CCLibraryCatalog *>(m_iPhotoCatalog),
                                      static_cast<CCLibraryCatalog *>(m_apertureCatalog)}) {
        const bool empty = catalog->imagesCount() == 0;
        scrollViewOf(catalog)->setDrawEmptyString(empty);
        catalog->setVisible(!empty);
    }
    const bool empty = m_customFolderCatalog->imagesCount() == 0;
    m_scrollViewPictCatalog->setDrawEmptyString(empty);
    m_customFolderCatalog->setVisible(!empty);
}

CCScrollViewWithText *CCDImportPhotoView::scrollViewOf(CCLibraryCatalog *catalog) const
{
    if (catalog == m_photosCatalog)
        return m_scrollViewPhotos;
    if (catalog == m_iPhotoCatalog)
        return m_scrollViewiPhoto;
    if (catalog == m_apertureCatalog)
        return m_scrollViewAperture;
    return nullptr;
}

// Null for the custom folder, whose pictures are reached through m_customFolderCatalog instead.
CCLibraryCatalog *CCDImportPhotoView::currentCatalog() const
{
    if (m_currentImportSource == QLatin1String("photo iPhoto"))
        return m_iPhotoCatalog;
    if (m_currentImportSource == QLatin1String("photo aperture"))
        return m_apertureCatalog;
    if (m_currentImportSource == QLatin1String("photo photos"))
        return m_photosCatalog;
    return nullptr;
}

// The page numbers follow the order in which the constructor added the scroll views. An unknown
// source leaves the current page as it is.
void CCDImportPhotoView::updateControls()
{
    const QString source = m_currentImportSource;
    if (source == QLatin1String("photo iPhoto"))
        m_tabView->setCurrentIndex(0);
    else if (source == QLatin1String("photo aperture"))
        m_tabView->setCurrentIndex(1);
    else if (source == QLatin1String("photo folder"))
        m_tabView->setCurrentIndex(2);
    else if (source == QLatin1String("photo photos"))
        m_tabView->setCurrentIndex(3);
}

// Hands out a copy made under the lock, because prepareCustomFolder asks for the folder from its
// worker.
QString CCDImportPhotoView::customImagesFolderDirectory() const
{
    std::lock_guard<std::mutex> lock(m_folderMutex);
    return m_customImagesFolderDirectory;
}

// The path is made absolute and tidied, so "/pics/a/../b" becomes "/pics/b"; listings are matched
// to the folder by comparing these strings. The old listing is dropped under the same lock, so no
// reader sees it beside the new folder.
void CCDImportPhotoView::setCustomImagesDirectory(const QString &folder)
{
    std::lock_guard<std::mutex> lock(m_folderMutex);
    m_customImagesFolderDirectory = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    m_listing = FolderListing();
}

void CCDImportPhotoView::prepareCustomFolder()
{
    // On the runner's worker: the disk is walked here, the widgets are left to showCustomFolder.
    FolderListing listing;
    // Works on a copy of the folder, so the lock is free during the slow walk and the interface is
    // not held up by it.
    listing.folder = customImagesFolderDirectory();
    listing.recursively = recursively();
    if (!listing.folder.isEmpty()) {
        listing.subfolders = CCPictureFolder::subfolders(listing.folder);
        listing.pictures = CCPictureFolder::pictures(listing.folder, listing.recursively);
        // Set only for a real folder; readers ignore a listing that is not valid.
        listing.valid = true;
    }
    std::lock_guard<std::mutex> lock(m_folderMutex);
    // The folder may have been changed during the walk, and then this result is out of date and is
    // dropped.
    if (listing.folder == m_customImagesFolderDirectory)
        m_listing = std::move(listing);
}

// The interface's half of the folder import, run after prepareCustomFolder so that the menu and
// the pictures come from its listing instead of a second walk. Returns one record for each titled
// picture shown.
QVariantList CCDImportPhotoView::showCustomFolder()
{
    setCurrentImportSource(QStringLiteral("photo folder"));
    fillPhotoCategoryPopup();
    selectPhotoCategoryPopup();
    // Must come before the next call: while m_firstLoad is true, the results entry of the custom
    // folder shows an empty pane and never reaches loadPictures.
    setFirstLoad(false);
    setPhotoCategoryPopup(true);
    {
        std::lock_guard<std::mutex> lock(m_folderMutex);
        m_listing = FolderListing(); // a later Reload lists the disk again
    }
    // Built from the catalog's cells, so it has to follow the load above; the dropped listing is
    // not needed for it.
    const QVariantList records = customFolderData();
    setImportedData(records);
    return records;
}

// Shows everything in the custom folder, from the prepared listing if it fits and from the disk if
// not. Without a folder the pane is emptied.
void CCDImportPhotoView::loadPictures()
{
    const QString folder = customImagesFolderDirectory();
    if (folder.isEmpty()) {
        showFolderPictures(QString(), {});
        return;
    }
    QVariantList pictures;
    bool listed = false;
    {
        std::lock_guard<std::mutex> lock(m_folderMutex);
        // All three must hold: a listing made with the other recursion setting would show too many
        // or too few pictures.
        if (m_listing.valid && m_listing.folder == folder && m_listing.recursively == recursively()) {
            pictures = m_listing.pictures;
            listed = true;
        }
    }
    if (!listed)
        pictures = CCPictureFolder::pictures(folder, recursively());
    showFolderPictures(folder, pictures);
}

void CCDImportPhotoView::showFolderPictures(const QString &folder, const QVariantList &pictures)
{
    m_customFolderCatalog->changeBySearch(CCPictureFolder::catalogItems(folder, pictures), QString());
    // Back to the top; otherwise the scroll offset of the previous folder could remain.
    m_scrollViewPictCatalog->ensureVisible(0, 0);
    showPlaceholders();
}

// Makes the records from the cells, with the picture's hint as their only field. Cells without a
// hint are skipped, so there can be fewer records than pictures.
QVariantList CCDImportPhotoView::customFolderData() const
{
    QVariantList records;
    for (int i = 0; i < m_customFolderCatalog->cellCount(); ++i) {
        const std::shared_ptr<CCPictCell> cell = m_customFolderCatalog->cellAt(i);
        if (cell && !cell->imageHint().isEmpty())
            records << QVariantMap{{QStringLiteral("Title"), cell->imageHint()}};
    }
    return records;
}

QList<QVariantMap> CCDImportPhotoView::customFolderImages() const
{
    QList<QVariantMap> images;
    for (const QVariant &image : m_customFolderCatalog->getImages())
        images << image.toMap();
    return images;
}

// Starts one background read per kind for the life of the view. The flag is not reset afterwards:
// if a read fails, the callback's refill finds the library still unread and would otherwise start
// it again without end.
void CCDImportPhotoView::readLibrary(CCLibraryLoader::Kind kind)
{
    if (m_libraryAsked[int(kind)])
        return;
    m_libraryAsked[int(kind)] = true;
    const QString source = kind == CCLibraryLoader::Kind::IPhoto ? QStringLiteral("photo iPhoto") : QStringLiteral("photo aperture");
    // Locked until the callback, as the menu holds no albums of this library meanwhile.
    m_photoCategoryPopup->setEnabled(false);
    m_photoCategoryPopup->setToolTip(FTLocalizedString("Reading the library", "cc") + QStringLiteral("…"));
    CCLibraryLoader::load(kind, this, [this, source](const CCLibraryLoader::Result &result) {
        m_photoCategoryPopup->setEnabled(true);
        m_photoCategoryPopup->setToolTip(result.error.isEmpty() ? FTLocalizedString("Specify a folder or album to view.", "vosk")
                                                                : result.error);
        // The user may have changed the source during the read. The pull-down is shared by all
        // sources, so it is enabled again above in any case, but only the library's own source is
        // refilled.
        if (m_currentImportSource != source)
            return;
        fillPhotoCategoryPopup();
        selectPhotoCategoryPopup();
        photoCategoryPopupAction();
    });
}

void CCDImportPhotoView::loadPhotosLibrary()
{
    // Asked once per view: a library that cannot be read is not run again at every refill.
    if (m_photosLoadAsked)
        return;
    m_photosLoadAsked = true;
    // While this is set, photoCategoryPopupAction does not overwrite the remembered album with the
    // title of the results entry.
    m_photosLoading = true;
    m_photoCategoryPopup->setEnabled(false);
    CCPhotosLoader::load(this, [this](bool ok, const QString &error) {
        // Cleared before the refresh below, so that the entry it chooses is stored again.
        m_photosLoading = false;
        m_photoCategoryPopup->setEnabled(true);
        m_photoCategoryPopup->setToolTip(ok || error.isEmpty() ? FTLocalizedString("Specify a folder or album to view.", "vosk")
                                                               : error);
        if (m_currentImportSource != QLatin1String("photo photos"))
            return;
        fillPhotoCategoryPopup();
        selectPhotoCategoryPopup();
        photoCategoryPopupAction();
        // Sent after the refresh, so receivers find the menu and pictures in place; not sent at
        // all when the source has changed meanwhile.
        Q_EMIT photosLibraryLoaded(ok);
    });
}
