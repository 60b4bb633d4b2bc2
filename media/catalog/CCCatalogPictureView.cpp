/*
 * Runs the picture pane: a pull-down menu of sources and albums over a stack of four browsers. The
 * menu is filled source by source, from the loaded Photos library, from the iPhoto and Aperture
 * readers after a background read, and from a folder on disk. A choice ends in chooseEntry, which
 * loads the browser, stores the choice and brings the matching tab forward; the tab index then
 * tells which source is on show. Refilling a menu replaces its entries, so the source on show has
 * to be selected again afterwards. Clicks on cells hand an image to the window's content makers.
 */
#include "media/catalog/CCCatalogPictureView.h"
#include "media/photos/CCMenuPages.h"

#include "foundation/CAEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/photos/CCLibraryBrowserView.h"
#include "media/photos/CCLibraryCatalog.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/catalog/CCPictCell.h"
#include "media/catalog/CCPictureFolder.h"
#include "media/photos/CCPhotosLoader.h"
#include "media/library/CCAperture.h"
#include "media/library/CCLibraryAlbum.h"
#include "media/library/CCPhotos.h"
#include "media/library/CCiPhoto.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Set on entries that can be chosen; headers lack it, which is how chooseEntry tells the two
// apart.
const char *const kSourceProperty = "pictureSource";
// Set on the four headers; clearEntries stops at the next item that carries it.
const char *const kHeaderProperty = "pictureHeader";
// Bounds the recursion over nested albums; whatever lies deeper is left out of the menu.
constexpr int kMaxDepth = 32;
// Indents entries under a flat header; trimmed() takes it off again before a title is shown on the
// button, stored or compared.
const QString kIndent = QStringLiteral("    ");

QString cc(const char *key)
{
    return FTLocalizedString(key, "cc");
}

void remember(const QString &key, const QVariant &value)
{
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
}

} // namespace

// ---- The custom folder's browser -----------------------------------------------------------------

CCCustomFolderBrowserView::CCCustomFolderBrowserView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("customFolderBrowser"));
    m_scrollView = new QScrollArea(this);
    m_catalog = new CCPictCatalog;
    m_catalog->attachToScrollArea(m_scrollView);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);
}

void CCCustomFolderBrowserView::changeBySearch(const QVariantList &items, const QString &folder)
{
    m_loaded = true;
    m_catalog->changeBySearch(items, folder);
    // Back to the top-left corner, since the old scroll position belonged to the previous folder's
    // cells.
    m_scrollView->ensureVisible(0, 0);
}

// ---- The pane ------------------------------------------------------------------------------------

CCCatalogPictureView::CCCatalogPictureView(CCMainWindowController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ImportPicture"));
    m_importSourcePopup = new QToolButton(this);
    m_importSourcePopup->setObjectName(QStringLiteral("pictureSourcePopup"));
    m_importSourcePopup->setToolTip(cc("Choose the source for images"));
    m_importSourcePopup->setPopupMode(QToolButton::InstantPopup);
    m_importSourcePopup->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_importSourcePopup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_sourceMenu = new QMenu(m_importSourcePopup);
    m_importSourcePopup->setMenu(m_sourceMenu);
    m_updateSourceButton = new QPushButton(cc("Reload"), this);
    m_updateSourceButton->setObjectName(QStringLiteral("reloadButton"));
    m_updateSourceButton->setToolTip(cc("Reload images from the selected source"));

    m_tabView = new QStackedWidget(this);
    m_iPhotoView = new CCiPhotoBrowserView(m_tabView);
    m_apertureView = new CCApertureBrowserView(m_tabView);
    m_customFolderView = new CCCustomFolderBrowserView(m_tabView);
    auto *photosScroll = new QScrollArea(m_tabView);
    photosScroll->setObjectName(QStringLiteral("photosBrowser"));
    m_photosView = new CCPhotosCatalog;
    m_photosView->attachToScrollArea(photosScroll);
    // The pane's pull-down chooses the albums: the browsers' own choosers stay hidden.
    m_iPhotoView->categoryPopup()->hide();
    m_apertureView->categoryPopup()->hide();
    // The order of the tabs is fixed: chooseEntry and selectPictureViewWithIdentifier map
    // identifiers to these indices, and identifierOfSelectedPictureView maps them back. A change
    // here has to be made in all three.
    m_tabView->addWidget(m_iPhotoView);       // 0 "iPhoto"
    m_tabView->addWidget(m_apertureView);     // 1 "aperture"
    m_tabView->addWidget(m_customFolderView); // 2 "custom"
    m_tabView->addWidget(photosScroll);       // 3 "photos"

    auto *row = new QHBoxLayout;
    row->addWidget(m_importSourcePopup, 1);
    row->addWidget(m_updateSourceButton);
    // While a library is read: what is read, a busy bar and Cancel; below it what went wrong.
    m_readingBox = new QWidget(this);
    m_readingBox->setObjectName(QStringLiteral("libraryReading"));
    m_readingLabel = new QLabel(m_readingBox);
    auto *busy = new QProgressBar(m_readingBox);
    // A range from 0 to 0 makes Qt show a busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setMaximumHeight(12);
    m_cancelReadingButton = new QPushButton(cc("Cancel"), m_readingBox);
    m_cancelReadingButton->setObjectName(QStringLiteral("cancelLibraryReading"));
    auto *readingRow = new QHBoxLayout(m_readingBox);
    readingRow->setContentsMargins(0, 0, 0, 0);
    readingRow->addWidget(m_readingLabel, 1);
    readingRow->addWidget(busy, 1);
    readingRow->addWidget(m_cancelReadingButton);
    m_readingBox->hide();
    m_libraryNote = new QLabel(this);
    m_libraryNote->setObjectName(QStringLiteral("libraryNote"));
    m_libraryNote->setWordWrap(true);
    m_libraryNote->hide();
    connect(m_cancelReadingButton, &QPushButton::clicked, this, [this] { cancelReading(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(row);
    layout->addWidget(m_readingBox);
    layout->addWidget(m_libraryNote);
    layout->addWidget(m_tabView, 1);

    connect(m_updateSourceButton, &QPushButton::clicked, this, [this] { updateSource(); });
    // The three library catalogs share one handler, so each connection captures its own catalog
    // pointer to say where the click came from.
    for (CCLibraryCatalog *catalog : {static_cast<CCLibraryCatalog *>(m_iPhotoView->catalog()),
                                      static_cast<CCLibraryCatalog *>(m_apertureView->catalog()),
                                      static_cast<CCLibraryCatalog *>(m_photosView)})
        connect(catalog, &CCLibraryCatalog::cellActivated, this,
                [this, catalog](int index) { libraryCellActivated(catalog, index); });
    connect(m_customFolderView->catalog(), &CCPictCatalog::cellActivated, this, [this](int index) { folderCellActivated(index); });

    // The headers, in this order, each followed by its entries.
    const struct
    {
        // A header with a submenu keeps its entries inside it; a flat one has them inserted after
        // it in the top-level menu. The fill methods depend on which kind a header is:
        // clearEntries and afterHeader serve the flat ones, headerMenu the others.
        const char *id, *title;
        QStyle::StandardPixmap icon;
        bool submenu;
    } headers[] = {{"photos", "Photos", QStyle::SP_DirHomeIcon, false},
                   {"iPhoto", "iPhoto", QStyle::SP_DriveCDIcon, false},
                   {"aperture", "Aperture", QStyle::SP_DriveDVDIcon, true},
                   {"custom", "Custom Folder", QStyle::SP_DirIcon, true}};
    for (const auto &h : headers) {
        const QString title = qstrcmp(h.id, "custom") == 0 ? cc(h.title) : QString::fromLatin1(h.title);
        const QIcon icon = QApplication::style()->standardIcon(h.icon);
        QAction *item = h.submenu ? m_sourceMenu->addMenu(icon, title)->menuAction() : m_sourceMenu->addAction(icon, title);
        item->setProperty(kHeaderProperty, QString::fromLatin1(h.id));
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
    }
    // The fills look up their headers by identifier, so they must come after the loop above. The
    // library reads started here fill their parts of the menu later, when their results come in.
    fillPhotosPopup();
    filliPhotoPopup();
    fillAperturePopup();
    const QString stored = QSettings().value(QStringLiteral("RecentCustomFolderPath")).toString();
    // A stored folder that no longer exists is ignored, and the pane starts as if none had been
    // chosen.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        m_customFolderDirectory = stored;
    fillCutomFolderPopup();

    const QString source = CAEnvironment::pictureViewItemId();
    // selectPictureViewWithIdentifier opens the folder dialog when no folder is set, so this case
    // is handled apart.
    if (source == QLatin1String("custom") && m_customFolderDirectory.isEmpty()) {
        // No folder yet: the custom tab alone, no folder panel.
        m_tabView->setCurrentWidget(m_customFolderView);
        m_importSourcePopup->setText(header(QStringLiteral("custom"))->text());
    } else {
        selectPictureViewWithIdentifier(source);
    }
}

// Searches only the top level, where the headers sit. Null for an unknown identifier, so a caller
// that uses the result unchecked must pass one of the four.
QAction *CCCatalogPictureView::header(const QString &identifier) const
{
    for (QAction *item : m_sourceMenu->actions())
        if (item->property(kHeaderProperty).toString() == identifier)
            return item;
    return nullptr;
}

// Null for a flat header as well, since only those made with addMenu have a menu.
QMenu *CCCatalogPictureView::headerMenu(const QString &identifier)
{
    QAction *item = header(identifier);
    return item ? item->menu() : nullptr;
}

// Builds a checkable entry without adding it to a menu, so that a whole list can be handed to
// CCMenuPages at once. The data is what chooseEntry needs for the source: an album map, an album
// index or a folder path.
QAction *CCCatalogPictureView::makeEntry(QObject *owner, const QString &title, const QVariant &data, const QString &identifier)
{
    auto *entry = new QAction(title, owner);
    entry->setData(data);
    entry->setCheckable(true);
    entry->setProperty(kSourceProperty, identifier);
    connect(entry, &QAction::triggered, this, [this, entry] { chooseEntry(entry); });
    return entry;
}

QAction *CCCatalogPictureView::addEntry(QMenu *menu, const QString &title, const QVariant &data, const QString &identifier)
{
    QAction *entry = makeEntry(menu, title, data, identifier);
    menu->addAction(entry);
    return entry;
}

// Collects a source's entries depth first, in menu order. The order matters for the custom folder,
// whose remembered choice is a position in this list.
QList<QAction *> CCCatalogPictureView::entriesOf(const QString &identifier) const
{
    QList<QAction *> list;
    std::function<void(const QMenu *)> walk = [&](const QMenu *menu) {
        for (QAction *item : menu->actions()) {
            // An item with a submenu is never listed itself; a Photos folder is reached through
            // the entry of the same name inside its submenu.
            if (item->menu())
                walk(item->menu());
            else if (item->property(kSourceProperty).toString() == identifier)
                list << item;
        }
    };
    walk(m_sourceMenu);
    return list;
}

void CCCatalogPictureView::clearEntries(const QString &identifier)
{
    // The entries that follow a flat header, up to the next header.
    const QList<QAction *> items = m_sourceMenu->actions();
    QList<QAction *> entries;
    // A missing header gives -1 and the loop takes nothing. With headers at positions 0 and 4,
    // clearing the first collects items 1 to 3.
    const qsizetype at = items.indexOf(header(identifier));
    for (qsizetype i = at + 1; at >= 0 && i < items.size() && items.at(i)->property(kHeaderProperty).isNull(); ++i)
        entries << items.at(i);
    CCMenuPages::remove(m_sourceMenu, entries);
}

// The item to insert before so that new entries land right under the header; null when the header
// is last, which Qt takes as appending. Ask for it after clearEntries, or it may be one of the
// entries being removed.
QAction *CCCatalogPictureView::afterHeader(const QString &identifier) const
{
    const QList<QAction *> items = m_sourceMenu->actions();
    const qsizetype at = items.indexOf(header(identifier));
    return at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr;
}

void CCCatalogPictureView::fillPhotosPopup()
{
    clearEntries(QStringLiteral("photos"));
    const std::shared_ptr<CCPhotos> photos = CCPhotos::sharedInstance();
    // The header then stays without entries, and selecting the source shows just its browser.
    if (!CCPhotos::isLoaded() || photos->rootAlbumsCount() == 0)
        return;
    const QIcon albumIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // The albums of each menu, in pages when they are many (the events of a large library); the
    // top level goes after the header.
    using Albums = QVariantList;
    std::function<QList<QAction *>(QMenu *, const Albums &, int)> entries = [&](QMenu *menu, const Albums &albums, int depth) {
        QList<QAction *> list;
        for (const QVariant &value : albums) {
            const QVariantMap album = value.toMap();
            const QString name = album.value(QStringLiteral("AlbumName")).toString();
            const QVariantList folders = album.value(QStringLiteral("Folders")).toList();
            const QString title = depth == 0 ? kIndent + name : name;
            // At depth 32 an album with folders becomes a plain entry, and its children are left
            // out.
            if (!folders.isEmpty() && depth < kMaxDepth) {
                auto *sub = new QMenu(title, menu);
                // Clicking a submenu's title only opens it, so the folder is repeated as the first
                // item inside. A folder "Trips" with two albums becomes a submenu "Trips" holding
                // "Trips" and the two albums.
                addEntry(sub, name, album, QStringLiteral("photos"));
                CCMenuPages::addPaged(sub, entries(sub, folders, depth + 1));
                list << sub->menuAction();
            } else {
                QAction *entry = makeEntry(menu, title, album, QStringLiteral("photos"));
                entry->setIcon(albumIcon);
                list << entry;
            }
        }
        return list;
    };
    // The whole library comes first. Its trimmed title is the default that
    // selectPictureViewWithIdentifier looks for when nothing is remembered.
    QAction *library =
        makeEntry(m_sourceMenu, kIndent + QStringLiteral("Photos"), photos->albumsTree(), QStringLiteral("photos"));
    library->setIcon(albumIcon);
    CCMenuPages::addPaged(m_sourceMenu, QList<QAction *>{library} + entries(m_sourceMenu, photos->rootAlbums(), 0),
                          afterHeader(QStringLiteral("photos")));
}

// First half of a refill: empties the menu part and the browser, then starts a read whose callback
// goes on with filliPhotoEntries.
void CCCatalogPictureView::filliPhotoPopup()
{
    clearEntries(QStringLiteral("iPhoto"));
    // Empty while the library is read again (a new reader each time), on a thread of its own.
    m_iPhotoView->pictCatalog()->setReader(CCiPhoto::withParsedFile(QVariantMap(), CCiPhoto::isShowVideoOnly()));
    // Without a library folder in the settings no read is started, and the browser stays empty.
    if (CCPhotoLibrary::folderFromSetting(CCiPhoto::kLibraryPathKey).isEmpty())
        return;
    readLibrary(CCLibraryLoader::Kind::IPhoto);
}

// Second half of the refill, run from readLibrary's callback. The entries store indices into this
// reader's albums array, so the browser must be given the same reader.
void CCCatalogPictureView::filliPhotoEntries()
{
    clearEntries(QStringLiteral("iPhoto"));
    const std::shared_ptr<CCiPhoto> reader = CCiPhoto::sharedInstance();
    m_iPhotoView->pictCatalog()->setReader(reader);
    // Inserting each time before this same item keeps the albums in the reader's order.
    QAction *next = afterHeader(QStringLiteral("iPhoto"));
    // "Events" and "Albums" hold their entries in pages when they are many.
    QMenu *group = nullptr;
    QList<QAction *> grouped;
    // Hands the gathered entries to the group they belong to. It also runs before the first group
    // exists, with a null group and an empty list.
    const auto endGroup = [&] {
        CCMenuPages::addPaged(group, grouped);
        grouped.clear();
    };
    // Walks the tree depth first. "Events" and "Albums" at the top level each open a submenu that
    // takes the albums below them as one list. Any other top-level album is a plain entry, and its
    // descendants get none because group is null.
    std::function<void(const QList<CCLibraryAlbumRef> &, int)> walk = [&](const QList<CCLibraryAlbumRef> &albums, int depth) {
        for (const CCLibraryAlbumRef &album : albums) {
            const int index = reader->indexOfObjectInAlbumsArray(album.get());
            // Must come before group changes below, or the previous group's entries would land in
            // the wrong submenu.
            if (depth == 0)
                endGroup();
            if (depth == 0 && (album->name() == QLatin1String("Events") || album->name() == QLatin1String("Albums"))) {
                group = new QMenu(kIndent + album->name(), m_sourceMenu);
                group->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon));
                m_sourceMenu->insertMenu(next, group);
            } else if (depth == 0) {
                group = nullptr;
                m_sourceMenu->insertAction(next, makeEntry(m_sourceMenu, kIndent + album->name(), index, QStringLiteral("iPhoto")));
            } else if (group) {
                // Nesting inside a group shows as leading spaces: none at depth 1, 8 at depth 3.
                grouped << makeEntry(group, QString(4 * (depth - 1), QLatin1Char(' ')) + album->name(), index, QStringLiteral("iPhoto"));
            }
            if (depth < kMaxDepth)
                walk(album->folders, depth + 1);
        }
    };
    walk(reader->albumsTree(), 0);
    // No further top-level album follows to close the last group.
    endGroup();
}

// First half of Aperture's refill, as for iPhoto, except that the entries sit in the header's own
// submenu and that is what gets cleared.
void CCCatalogPictureView::fillAperturePopup()
{
    CCMenuPages::clear(headerMenu(QStringLiteral("aperture")));
    // Empty while the library is read again, on a thread of its own.
    m_apertureView->pictCatalog()->setReader(CCAperture::withParsedFile(QVariantMap()));
    if (CCPhotoLibrary::folderFromSetting(CCAperture::kLibraryPathKey).isEmpty())
        return;
    readLibrary(CCLibraryLoader::Kind::Aperture);
}

void CCCatalogPictureView::fillApertureEntries()
{
    QMenu *menu = headerMenu(QStringLiteral("aperture"));
    CCMenuPages::clear(menu);
    const std::shared_ptr<CCAperture> reader = CCAperture::sharedInstance();
    m_apertureView->pictCatalog()->setReader(reader);
    QList<QAction *> entries;
    std::function<void(const QList<CCLibraryAlbumRef> &, int)> walk = [&](const QList<CCLibraryAlbumRef> &albums, int depth) {
        for (const CCLibraryAlbumRef &album : albums) {
            // One flat list for all levels, with four spaces for each: an album at depth 2 starts
            // with 8. The data is again an index into the reader given to the browser.
            entries << makeEntry(menu, QString(4 * depth, QLatin1Char(' ')) + album->name(),
                                 reader->indexOfObjectInAlbumsArray(album.get()), QStringLiteral("aperture"));
            if (depth < kMaxDepth)
                walk(album->folders, depth + 1);
        }
    };
    walk(reader->albumsTree(), 0);
    CCMenuPages::addPaged(menu, entries);
}

void CCCatalogPictureView::fillCutomFolderPopup()
{
    QMenu *menu = headerMenu(QStringLiteral("custom"));
    CCMenuPages::clear(menu);
    // With no folder chosen the submenu stays empty.
    if (m_customFolderDirectory.isEmpty())
        return;
    QList<QAction *> entries{makeEntry(menu, QFileInfo(m_customFolderDirectory).fileName(), m_customFolderDirectory,
                                       QStringLiteral("custom"))};
    // One step more than the subfolder's own level, so that level 0 gets 4 spaces and still reads
    // as lying under the chosen folder.
    for (const CCPictureFolder::Subfolder &sub : CCPictureFolder::subfolders(m_customFolderDirectory))
        entries << makeEntry(menu, QString(4 * (sub.level + 1), QLatin1Char(' ')) + QFileInfo(sub.path).fileName(), sub.path,
                             QStringLiteral("custom"));
    CCMenuPages::addPaged(menu, entries);
}

void CCCatalogPictureView::showCustomFolder(const QString &folder)
{
    // Read at each showing, so a change of the setting takes effect the next time a folder is
    // shown.
    const bool recursively = QSettings().value(QStringLiteral("OpenRecursivelyFolders"), false).toBool();
    m_customFolderView->changeBySearch(CCPictureFolder::catalogItems(folder, CCPictureFolder::pictures(folder, recursively)),
                                       QString());
}

// The entries are in no action group, so this pass makes the check mark exclusive across all four
// sources. It also restores the mark when the checked entry is clicked again, as Qt has toggled it
// off by then. setChecked does not emit triggered, so chooseEntry is not entered again.
void CCCatalogPictureView::markEntry(QAction *entry)
{
    for (const QString &source : {QStringLiteral("photos"), QStringLiteral("iPhoto"), QStringLiteral("aperture"), QStringLiteral("custom")})
        for (QAction *item : entriesOf(source))
            item->setChecked(item == entry);
}

void CCCatalogPictureView::chooseEntry(QAction *entry)
{
    if (!entry)
        return;
    const QString source = entry->property(kSourceProperty).toString();
    if (source.isEmpty())
        return; // a header: nothing but the pull-down's choice
    // Each source remembers its choice in its own form: Photos by title, the two libraries by
    // album index, the custom folder by position among its entries.
    // selectPictureViewWithIdentifier reads them back in the same form, so the two must change
    // together.
    if (source == QLatin1String("photos")) {
        m_photosView->changeAlbum(entry->data().toMap());
        remember(QStringLiteral("RecentPhotosCategory"), entry->text().trimmed());
    } else if (source == QLatin1String("iPhoto")) {
        m_iPhotoView->changeAlbum(entry->data().toInt());
        remember(QStringLiteral("RecentiPhotoCategory"), entry->data().toInt());
    } else if (source == QLatin1String("aperture")) {
        m_apertureView->changeAlbum(entry->data().toInt());
        remember(QStringLiteral("RecentApertureCategory"), entry->data().toInt());
    } else if (source == QLatin1String("custom")) {
        showCustomFolder(entry->data().toString());
        remember(QStringLiteral("RecentCustomFolderCategoty"), entriesOf(source).indexOf(entry));
    }
    markEntry(entry);
    m_importSourcePopup->setText(entry->text().trimmed());
    m_importSourcePopup->setIcon(header(source)->icon());
    // Position in ids gives the tab: "photos" is 0 in ids and 3 in the stack, "custom" is 3 and 2.
    // A source absent from ids would index with -1, so a new one belongs in both arrays.
    const int tabs[] = {3, 0, 1, 2};
    const QStringList ids{QStringLiteral("photos"), QStringLiteral("iPhoto"), QStringLiteral("aperture"), QStringLiteral("custom")};
    m_tabView->setCurrentIndex(tabs[ids.indexOf(source)]);
    CAEnvironment::setPictureViewItemId(source);
}

// Null before the first choice and after a refill has replaced the checked entry, as makeEntry
// leaves new entries unchecked.
QAction *CCCatalogPictureView::checkedEntry() const
{
    for (const QString &source : {QStringLiteral("photos"), QStringLiteral("iPhoto"), QStringLiteral("aperture"), QStringLiteral("custom")})
        for (QAction *item : entriesOf(source))
            if (item->isChecked())
                return item;
    return nullptr;
}

// Restores the choice remembered for a source. It is called again after a refill, because the new
// entries are unchecked and the browser has not been given their contents. An unknown identifier
// changes nothing.
void CCCatalogPictureView::selectPictureViewWithIdentifier(const QString &identifier)
{
    QSettings settings;
    QAction *entry = nullptr;
    const QList<QAction *> entries = entriesOf(identifier);
    if (identifier == QLatin1String("photos")) {
        // On the first visit there are no entries yet; the load's callback fills them in and calls
        // this method again.
        if (!CCPhotos::isLoaded())
            loadPhotosLibrary();
        // If no entry bears the remembered title, entry stays null and the source is shown without
        // choosing an album.
        const QString title = settings.value(QStringLiteral("RecentPhotosCategory"), QStringLiteral("Photos")).toString();
        for (QAction *item : entries)
            if (item->text().trimmed() == title)
                entry = item;
    } else if (identifier == QLatin1String("iPhoto") || identifier == QLatin1String("aperture")) {
        const bool iPhoto = identifier == QLatin1String("iPhoto");
        const int count = iPhoto ? m_iPhotoView->pictCatalog()->reader()->albumsCount()
                                 : m_apertureView->pictCatalog()->reader()->albumsCount();
        int index = settings.value(iPhoto ? QStringLiteral("RecentiPhotoCategory") : QStringLiteral("RecentApertureCategory"), 0).toInt();
        // The library may have shrunk since the index was stored: 12 with 5 albums becomes 4. With
        // no albums it becomes -1, and the loop below has no entry to match.
        if (index >= count)
            index = count - 1;
        for (QAction *item : entries)
            if (item->data().toInt() == index)
                entry = item;
    } else if (identifier == QLatin1String("custom")) {
        // The current source stays on show while the dialog is open and after it is cancelled;
        // setCustomFolder selects the custom source once a folder is picked.
        if (m_customFolderDirectory.isEmpty()) {
            loadCustomDirectory();
            return;
        }
        int index = settings.value(QStringLiteral("RecentCustomFolderCategoty"), 0).toInt();
        // A stored position of 7 with 4 entries becomes 3, the last one.
        if (index >= entries.size())
            index = int(entries.size()) - 1;
        // A negative position becomes 0, the chosen folder itself.
        entry = entries.value(std::max(0, index));
    } else {
        return;
    }
    if (entry) {
        chooseEntry(entry);
        return;
    }
    // A source without entries: its empty browser.
    const int tabs[] = {3, 0, 1, 2};
    const QStringList ids{QStringLiteral("photos"), QStringLiteral("iPhoto"), QStringLiteral("aperture"), QStringLiteral("custom")};
    // The source becomes the current one even without an entry. A running read relies on this: its
    // callback compares the tab on show with its own source before it selects again.
    m_tabView->setCurrentIndex(tabs[ids.indexOf(identifier)]);
    m_importSourcePopup->setText(header(identifier)->text());
    m_importSourcePopup->setIcon(header(identifier)->icon());
    CAEnvironment::setPictureViewItemId(identifier);
}

// The flag stays set after a failed load. The callback selects "photos" again, and without the
// flag that would start another load after each failure.
void CCCatalogPictureView::loadPhotosLibrary()
{
    if (m_photosLoadAsked)
        return;
    m_photosLoadAsked = true;
    // The menu stays closed to the user until the callback, which enables it again on failure as
    // well as success.
    m_importSourcePopup->setEnabled(false);
    CCPhotosLoader::load(this, [this](bool ok, const QString &error) {
        m_importSourcePopup->setEnabled(true);
        m_importSourcePopup->setToolTip(ok || error.isEmpty() ? QString() : error);
        fillPhotosPopup();
        // Another source may have been selected by code during the load; it is then left on show.
        if (identifierOfSelectedPictureView() == QLatin1String("photos"))
            selectPictureViewWithIdentifier(QStringLiteral("photos"));
    });
}

// Starts reading one library; both can be read at the same time. The flags and notes are indexed
// by kind, and showReading counts on iPhoto being 0 and Aperture 1.
void CCCatalogPictureView::readLibrary(CCLibraryLoader::Kind kind)
{
    const bool iPhoto = kind == CCLibraryLoader::Kind::IPhoto;
    m_reading[int(kind)] = true;
    // An error left by the previous read disappears as soon as a new one starts.
    m_libraryNotes[int(kind)].clear();
    showReading();
    CCLibraryLoader::load(kind, this, [this, kind, iPhoto](const CCLibraryLoader::Result &result) {
        m_reading[int(kind)] = false;
        m_libraryNotes[int(kind)] = result.error;
        // After a cancel the menu and browser stay empty, as they were made before the read began;
        // Reload starts it again.
        if (!result.cancelled) {
            if (iPhoto)
                filliPhotoEntries();
            else
                fillApertureEntries();
            const QString identifier = iPhoto ? QStringLiteral("iPhoto") : QStringLiteral("aperture");
            // If the user has moved to another source meanwhile, only the menu is filled and the
            // pane does not jump back.
            if (identifierOfSelectedPictureView() == identifier)
                selectPictureViewWithIdentifier(identifier);
        }
        showReading();
        // Sent once no read is left running, also when the last one was cancelled or failed.
        if (!m_reading[0] && !m_reading[1])
            Q_EMIT libraryReadEnded();
    });
}

// The flags are not cleared here but in readLibrary's callback, so the busy box stays until that
// has run.
void CCCatalogPictureView::cancelReading()
{
    for (CCLibraryLoader::Kind kind : {CCLibraryLoader::Kind::IPhoto, CCLibraryLoader::Kind::Aperture})
        if (m_reading[int(kind)])
            CCLibraryLoader::cancel(kind);
}

// Derives the busy box, the Reload button and the error note from the flags and notes alone, so it
// has to be called after each change to them.
void CCCatalogPictureView::showReading()
{
    QStringList names;
    if (m_reading[0])
        names << QStringLiteral("iPhoto");
    if (m_reading[1])
        names << QStringLiteral("Aperture");
    m_readingLabel->setText(names.isEmpty() ? QString()
                                            : FTLocalizedString("Reading the library", "cc") + QStringLiteral(" (") +
                                                  names.join(QStringLiteral(", ")) + QStringLiteral(")…"));
    m_readingBox->setVisible(!names.isEmpty());
    // Reload is off during a read of either library, so the button cannot start a second read on
    // top of the first.
    m_updateSourceButton->setEnabled(names.isEmpty());
    QStringList notes;
    for (const QString &note : m_libraryNotes)
        if (!note.isEmpty())
            notes << note;
    m_libraryNote->setText(notes.join(QLatin1Char('\n')));
    m_libraryNote->setVisible(!notes.isEmpty());
}

bool CCCatalogPictureView::isReadingLibrary() const
{
    return m_reading[0] || m_reading[1];
}

// The inverse of the tabs arrays: the names stand in stack order. Empty when the stack has no
// current page.
QString CCCatalogPictureView::identifierOfSelectedPictureView() const
{
    static const char *const ids[] = {"iPhoto", "aperture", "custom", "photos"};
    const int index = m_tabView->currentIndex();
    return index >= 0 && index < 4 ? QString::fromLatin1(ids[index]) : QString();
}

void CCCatalogPictureView::loadCustomDirectory()
{
    auto *panel = new QFileDialog(window(), cc("Choose folder"));
    panel->setObjectName(QStringLiteral("customFolderPanel"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setLabelText(QFileDialog::Accept, cc("Choose"));
    panel->setDirectory(m_customFolderDirectory.isEmpty() ? QDir::homePath() : m_customFolderDirectory);
    // open() returns at once and nothing here keeps the pointer, so the dialog deletes itself when
    // it closes.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString &folder) {
        if (!folder.isEmpty())
            setCustomFolder(folder);
    });
    panel->open();
}

void CCCatalogPictureView::setCustomFolder(const QString &folder)
{
    // A path that is not a folder leaves the previous folder, its menu and the stored setting
    // untouched.
    if (!QFileInfo(folder).isDir())
        return;
    // Made absolute so that the stored path does not depend on the working directory of a later
    // run.
    m_customFolderDirectory = QFileInfo(folder).absoluteFilePath();
    remember(QStringLiteral("RecentCustomFolderPath"), m_customFolderDirectory);
    // The menu is filled from m_customFolderDirectory, and the selection then picks from the menu,
    // so these steps cannot change places.
    fillCutomFolderPopup();
    selectPictureViewWithIdentifier(QStringLiteral("custom"));
}

// For iPhoto and Aperture the selection at the end normally finds the menu just emptied and shows
// the bare browser; the read's callback selects again with the new entries. An already loaded
// Photos library is not loaded anew, only its menu is rebuilt.
void CCCatalogPictureView::updateSource()
{
    const QString shown = identifierOfSelectedPictureView();
    if (shown == QLatin1String("iPhoto"))
        filliPhotoPopup();
    else if (shown == QLatin1String("aperture"))
        fillAperturePopup();
    else if (shown == QLatin1String("photos"))
        fillPhotosPopup();
    else if (shown == QLatin1String("custom")) {
        // Reloading the custom source asks for a folder; setCustomFolder does the refill and the
        // selection when one is picked.
        loadCustomDirectory();
        return;
    }
    selectPictureViewWithIdentifier(shown);
}

void CCCatalogPictureView::libraryCellActivated(CCLibraryCatalog *catalog, int index)
{
    CCContentMakers *makers = m_controller ? CCContentMakers::of(m_controller) : nullptr;
    if (!makers || index < 0 || index >= catalog->imagesCount())
        return;
    const QString path = catalog->pathOfCell(index);
    // A movie went to the frame capture, whose Place button puts its frame in.
    if (path.startsWith(QLatin1String("QT_MOVIE_FILE")))
        return;
    CDDImageRef image = path.isEmpty() ? CDDImageRef() : CDDImageRegistry::imageOfFile(path, QStringLiteral("PREFIX_FILE") + path);
    // A missing path, or a file that gives no image with a size, falls back to the cell's
    // thumbnail. If that gives nothing either, the click has no effect.
    if (!image || image->width() <= 0 || image->height() <= 0)
        image = CDDImageRegistry::imageOfFile(catalog->cellAt(index).thumbPath, QString());
    if (image && image->width() > 0 && image->height() > 0)
        makers->replaceImageInPlace(image);
}

void CCCatalogPictureView::folderCellActivated(int index)
{
    CCContentMakers *makers = m_controller ? CCContentMakers::of(m_controller) : nullptr;
    const std::shared_ptr<CCPictCell> cell = m_customFolderView->catalog()->cellAt(index);
    // A click on a position without a cell is ignored.
    if (!makers || !cell)
        return;
    const QString reference = cell->imageRef();
    const CDDImageRef image = CDDImageRegistry::imageOfFile(CCPictCell::pathOfReference(reference), reference);
    // Unlike a click in a library browser, which replaces an image in place, this inserts one at
    // the centre of the page.
    if (image && image->width() > 0 && image->height() > 0)
        makers->insertImage(image, makers->pageCentre(), true);
}
