/*
 * Runs the dialogs that pick pictures or movies from an iPhoto, Aperture or Photos library, with
 * the albums in an outline beside a thumbnail grid. loadDataFromLibrary starts a load; loadData
 * reads the library, through the job runner when there is one, and leaves the result under
 * m_loadMutex; takeLoad picks it up on the main thread and fills first the outline, then the grid
 * from the selected albums. The getters for the import read the grid through pickedCells, so they
 * answer for what it shows at that moment. m_isUpdating and m_isUpdatingTreeView keep the
 * outline's signals from refilling the grid halfway through a change.
 */
#include "media/photos/CCPhotoImportDialog.h"

#include "foundation/FTBundle.h"
#include "import/core/CCDDialogPosition.h"
#include "media/library/CCAperture.h"
#include "media/library/CCiPhoto.h"
#include "widgets/GUIBinder.h"
#include "widgets/CCWindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <numeric>
#include <set>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

QString cc(const char *key)
{
    return FTLocalizedString(key, "cc");
}

constexpr int kListIndexRole = Qt::UserRole;     // iPhoto, Aperture: the album's index in the reader's list
constexpr int kAlbumIdRole = Qt::UserRole + 1;   // the album's "AlbumId"
constexpr int kPhotosAlbumRole = Qt::UserRole + 2; // Photos: the album dictionary
// Limits the recursion into nested folders: top albums are depth 0, and the children of a row at
// depth 32 are not listed.
constexpr int kMaxDepth = 32;

const QString kMovie = QStringLiteral("Movie");
const QString kMoviePrefix = QStringLiteral("QT_MOVIE_FILE");

// The first outline fill of each library and mode stores no album position.
bool s_firstStart[3][2] = {{true, true}, {true, true}, {true, true}};

// The rows the outline shows, in order.
void visibleItems(QTreeWidgetItem *parent, QList<QTreeWidgetItem *> &list)
{
    // A parent comes before its children, and a collapsed row hides its own. The place in this
    // list is the row number that storeAlbumPosition saves and fillAlbumOutlineView restores, so
    // it depends on what is expanded at the time.
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *child = parent->child(i);
        list << child;
        if (child->isExpanded())
            visibleItems(child, list);
    }
}

QList<QTreeWidgetItem *> visibleItems(QTreeWidget *outline)
{
    QList<QTreeWidgetItem *> list;
    visibleItems(outline->invisibleRootItem(), list);
    return list;
}

QIcon iconFor(bool hasChildren)
{
    return QApplication::style()->standardIcon(hasChildren ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

} // namespace

// What one load hands from loadData to takeLoad; just the member that belongs to the dialog's
// library is filled.
struct CCPhotoImportDialog::LoadResult
{
    std::shared_ptr<CCiPhoto> iPhoto;
    std::shared_ptr<CCAperture> aperture;
    CCPhotos::LoadResult photos;
};

// Aperture has no video mode here, so `videoOnly` is dropped for it and the rest of the code can
// test m_videoOnly alone.
CCPhotoImportDialog::CCPhotoImportDialog(Library library, bool videoOnly, QObject *parent)
    : CCDImportDialogController(parent), m_library(library), m_videoOnly(library != Library::Aperture && videoOnly)
{
}

// The job is dealt with first, because loadData writes into members of this object. A view handed
// out by getView and not placed in another widget has no parent to delete it, so it is deleted
// here; otherwise its parent takes it along.
CCPhotoImportDialog::~CCPhotoImportDialog()
{
    CCLongWork::finishJobOf(this);
    if (m_importView && !m_importView->parent())
        delete m_importView;
    delete m_window;
}

// The inverse of importSourceID: the ids accepted here are the ones it answers. An unknown id
// gives null, and the prefix "video" picks the movie mode.
CCPhotoImportDialog *CCPhotoImportDialog::makeForSource(const QString &sourceId, QObject *parent)
{
    if (sourceId == QLatin1String("photo photos") || sourceId == QLatin1String("video photos"))
        return new CCPhotosImportDialog(sourceId.startsWith(QLatin1String("video")), parent);
    if (sourceId == QLatin1String("photo iPhoto") || sourceId == QLatin1String("video iPhoto"))
        return new CCiPhotoImportDialog(sourceId.startsWith(QLatin1String("video")), parent);
    if (sourceId == QLatin1String("photo aperture"))
        return new CCApertureImportDialog(parent);
    return nullptr;
}

QString CCPhotoImportDialog::importSourceID() const
{
    switch (m_library) {
    case Library::IPhoto:
        return m_videoOnly ? QStringLiteral("video iPhoto") : QStringLiteral("photo iPhoto");
    case Library::Photos:
        return m_videoOnly ? QStringLiteral("video photos") : QStringLiteral("photo photos");
    case Library::Aperture:
        break;
    }
    return QStringLiteral("photo aperture");
}

QString CCPhotoImportDialog::labelSelectTextValue() const
{
    switch (m_library) {
    case Library::IPhoto:
        return vosk("Select albums or photos to import from iPhoto");
    case Library::Photos:
        return vosk("Select albums or photos to import from Photos");
    case Library::Aperture:
        break;
    }
    return vosk("Select albums or items to import");
}

// The key does not depend on the mode, so the photo and the video dialog of one library share a
// stored position.
QString CCPhotoImportDialog::positionKey() const
{
    switch (m_library) {
    case Library::IPhoto:
        return QStringLiteral("iPhotoImportDialogPosition");
    case Library::Photos:
        return QStringLiteral("PhotosImportDialogPosition");
    case Library::Aperture:
        break;
    }
    return QStringLiteral("ApertureImportDialogPosition");
}

// Does its work once; getView, beginSheetModalForWindow and loadDataFromLibrary each call it
// first, so none of them depends on another having run.
void CCPhotoImportDialog::buildWindow()
{
    if (m_window)
        return;
    auto *dialog = new QDialog();
    m_window = dialog;
    dialog->setObjectName(QStringLiteral("PhotoImportDialog"));
    dialog->setWindowTitle(m_library == Library::IPhoto ? QStringLiteral("iPhoto")
                           : m_library == Library::Photos ? vosk("Photos")
                                                          : QStringLiteral("Aperture"));
    dialog->setWindowModality(Qt::WindowModal);

    m_labelSelect = new QLabel(labelSelectTextValue(), dialog);
    m_search = newSearchField(dialog);
    m_search->setPlaceholderText(cc("Search"));

    // The content the assistant borrows: the outline beside the grid.
    m_viewHost = new QWidget(dialog);
    auto *hostLayout = new QVBoxLayout(m_viewHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    m_importView = new QWidget(m_viewHost);
    m_importView->setObjectName(QStringLiteral("photoImportView"));
    hostLayout->addWidget(m_importView);
    auto *viewLayout = new QVBoxLayout(m_importView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    m_splitView = new QSplitter(Qt::Horizontal, m_importView);
    m_splitView->setHandleWidth(1);
    viewLayout->addWidget(m_splitView);

    m_outline = new QTreeWidget(m_splitView);
    m_outline->setObjectName(QStringLiteral("albums"));
    m_outline->setHeaderLabels({cc("Albums")});
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outline->setMinimumWidth(m_library == Library::Aperture ? 100 : 50);
    QPalette palette = m_outline->palette();
    palette.setColor(QPalette::Base, QColor::fromRgbF(209 / 255.0f, 215 / 255.0f, 226 / 255.0f));
    m_outline->setPalette(palette);
    m_outline->setTextElideMode(Qt::ElideMiddle);

    m_scrollView = new QScrollArea(m_splitView);
    m_scrollView->setObjectName(QStringLiteral("photoScrollView"));
    // Made without a parent; attachToScrollArea gives it to the scroll area, which deletes it.
    m_catalog = new CCPhotoCatalogForDialog();
    m_catalog->attachToScrollArea(m_scrollView);
    m_splitView->addWidget(m_outline);
    m_splitView->addWidget(m_scrollView);
    // Extra width goes to the grid, while the outline keeps its own.
    m_splitView->setStretchFactor(1, 1);

    m_note = newNoteLabel(dialog);
    m_btnUpdate = new QPushButton(cc("Update"), dialog);
    m_btnCancel = new QPushButton(cc("Cancel"), dialog);
    m_btnImport = new QPushButton(m_library == Library::Aperture ? vosk("Import") : cc("Import"), dialog);
    m_btnImport->setDefault(true);
    // Stays off until fillAlbumOutlineView has found albums to import from.
    m_btnImport->setEnabled(false);
    layOut(dialog, m_labelSelect, m_search, m_viewHost, m_note, m_btnUpdate, m_btnCancel, m_btnImport,
           m_videoOnly ? QStringLiteral("import_photo_videos.html") : QStringLiteral("import_photo.html"));

    connect(m_btnUpdate, &QPushButton::clicked, this, [this] { loadDataFromLibrary(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { end(0); });
    connect(m_btnImport, &QPushButton::clicked, this, [this] {
        m_wasLaunched = true;
        end(1);
    });
    // Escape or the close button ends the dialog without passing through end(). end() itself
    // merely hides the window, which does not emit rejected, so sheetDidEnd is not sent twice.
    connect(dialog, &QDialog::rejected, this, [this] { Q_EMIT sheetDidEnd(0); });
    connect(m_outline, &QTreeWidget::itemSelectionChanged, this, [this] { outlineSelectionChanged(); });
    // An empty grid selection stands for the whole album in pickedCells. A click on the row
    // already selected changes no outline selection and so does not refill the grid, which is why
    // the cells are deselected here.
    connect(m_outline, &QTreeWidget::itemClicked, this, [this] {
        if (m_catalog->numberOfImages() > 0)
            m_catalog->deselectAllCells();
    });
    connect(m_outline, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *collapsed) {
        // A selection left hidden inside the collapsed album moves to the album.
        const QList<QTreeWidgetItem *> selected = m_outline->selectedItems();
        // One selected row outside the collapsed album is enough to leave the selection as it is;
        // the collapsed album's own row counts as outside. With nothing selected the loop finds no
        // such row, and the album gets selected.
        for (QTreeWidgetItem *item : selected) {
            QTreeWidgetItem *up = item->parent();
            while (up && up != collapsed)
                up = up->parent();
            if (!up)
                return;
        }
        m_outline->setCurrentItem(collapsed, 0, QItemSelectionModel::ClearAndSelect);
    });
    // Select All in the outline selects the pictures, not the rows.
    auto *selectAll = new QAction(m_outline);
    selectAll->setShortcut(QKeySequence::SelectAll);
    // The shortcut works while the outline itself has the focus, so Ctrl+A in the search field
    // still selects its text.
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    m_outline->addAction(selectAll);
    connect(selectAll, &QAction::triggered, this, [this] { selectAllPhotos(); });

    // Single shot, armed again by loadDataFromLibrary as long as the runner is busy; starting it
    // while it runs restarts it, so several requests end in one load.
    m_retry = new QTimer(this);
    m_retry->setInterval(250);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, [this] { loadDataFromLibrary(); });

    const int least = m_library == Library::Aperture ? 100 : 50;
    CCDDialogPosition::restore(positionKey(), dialog, m_splitView, QSize(820, 540), {std::max(least, 200), 600});
}

// Taking the view off its parent leaves it without an owner until the caller places it;
// beginSheetModalForWindow takes it back when the dialog is shown again.
QWidget *CCPhotoImportDialog::getView()
{
    buildWindow();
    m_importView->setParent(nullptr);
    return m_importView;
}

void CCPhotoImportDialog::beginSheetModalForWindow(QWidget *window)
{
    buildWindow();
    if (m_importView && m_importView->parentWidget() != m_viewHost) {
        // setParent hides a widget, so the view must be shown again after it is back in the
        // layout.
        m_importView->setParent(m_viewHost);
        m_viewHost->layout()->addWidget(m_importView);
        m_importView->show();
    }
    CCWindowPlacement::attachAsSheet(m_window, window);
    m_window->open();
    // A later opening does not read the library again. The iPhoto and Photos outlines are filled
    // anew from what is already held; during a load this is skipped, since takeLoad will fill
    // them.
    if (m_bLaunched) {
        if (m_library != Library::Aperture && !m_isUpdating)
            fillAlbumOutlineView();
    } else {
        loadDataFromLibrary();
    }
}

void CCPhotoImportDialog::loadDataFromLibrary()
{
    buildWindow();
    // Set before the outline is cleared, because clearing can change the selection and
    // outlineSelectionChanged would otherwise act on it. takeLoad resets it, so it stays set while
    // a retry is pending.
    m_isUpdating = true;
    m_bLaunched = true;
    m_outline->clear();
    m_catalog->clearMatrix();
    m_btnImport->setEnabled(false);
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner && runner->isRunning()) {
        // Another job holds the runner: ask again shortly instead of leaving the outline empty.
        m_retry->start();
        return;
    }
    if (runner) {
        runner->launch(this, "loadData", m_window, QVariant(int(m_library)), lableFor(vosk("Importing"), kLabelEllipsis));
        return;
    }
    // Without a runner the load happens right here. The takeLoad below takes the result at once,
    // and the one that loadData queued later finds null and returns.
    loadData(QVariant(int(m_library)));
    takeLoad();
}

void CCPhotoImportDialog::loadData(const QVariant &)
{
    // The worker's part: a new reader is read; nothing the interface shows is touched.
    auto result = std::make_unique<LoadResult>();
    switch (m_library) {
    case Library::IPhoto:
        result->iPhoto = std::make_shared<CCiPhoto>(m_videoOnly);
        break;
    case Library::Aperture:
        result->aperture = std::make_shared<CCAperture>();
        break;
    case Library::Photos:
        result->photos = CCPhotos::load();
        break;
    }
    {
        // The lock covers just the handover, not the reading, so the main thread does not wait for
        // a whole library. A result not yet taken is replaced by the newer one.
        std::lock_guard<std::mutex> lock(m_loadMutex);
        m_loadResult = std::move(result);
    }
    // Taken on the main thread when the runner's job has ended (a load run there directly
    // takes it at once, and this finds nothing left).
    QMetaObject::invokeMethod(this, [this] { takeLoad(); }, Qt::QueuedConnection);
}

// Runs on the main thread, as it touches widgets. The result is moved out under the lock and used
// after it, so a second call for the same load does nothing.
void CCPhotoImportDialog::takeLoad()
{
    std::unique_ptr<LoadResult> result;
    {
        std::lock_guard<std::mutex> lock(m_loadMutex);
        result = std::move(m_loadResult);
    }
    if (!result)
        return;
    QString note;
    switch (m_library) {
    case Library::IPhoto:
        m_iPhoto = result->iPhoto;
        // The reader just made also becomes the shared one, so other users of the shared instance
        // get the library as read now.
        CCiPhoto::setSharedInstance(m_iPhoto);
        m_bImported = true;
        if (!m_iPhoto->hasLibrary())
            note = vosk("No iPhoto library was found. Choose its folder in Preferences.");
        break;
    case Library::Aperture:
        m_aperture = result->aperture;
        CCAperture::setSharedInstance(m_aperture);
        m_bImported = true;
        if (!m_aperture->hasLibrary())
            note = vosk("No Aperture library was found. Choose its folder in Preferences.");
        break;
    case Library::Photos: {
        const std::shared_ptr<CCPhotos> shared = CCPhotos::sharedInstance();
        // When the load is not adopted, its error text becomes the note and the import counts as
        // not done.
        m_bImported = shared->adopt(result->photos);
        if (!m_bImported)
            note = result->photos.error;
        m_photosRoot = shared->albumsTree(); // the earlier albums when this load failed
        break;
    }
    }
    m_isUpdating = false;
    // Set before the grid is filled, since updateFilteredAll may replace the text with its message
    // about too many pictures.
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    // The order matters: the grid is built from the rows selected in the outline, and the fill
    // also resets m_isUpdatingTreeView, without which updateFilteredAll would return at once.
    fillAlbumOutlineView();
    updateFilteredAll();
    Q_EMIT loadFinished();
}

// Rebuilds the outline from the loaded library, then selects and scrolls to the album stored for
// this library and mode, or the first row. The selection signals are held off meanwhile, so the
// grid is not refilled from here; takeLoad does that afterwards.
void CCPhotoImportDialog::fillAlbumOutlineView()
{
    m_isUpdatingTreeView = true;
    m_outline->clear();
    // Finds the row of an album again when the stored parent is looked up by its id below.
    QHash<const void *, QTreeWidgetItem *> itemOfAlbum;

    std::function<void(QTreeWidgetItem *, const QList<CCLibraryAlbumRef> &, int)> addLibraryAlbums;
    addLibraryAlbums = [&](QTreeWidgetItem *parent, const QList<CCLibraryAlbumRef> &albums, int depth) {
        for (const CCLibraryAlbumRef &album : albums) {
            // takeLoad sets the one reader that fits the library, so a null m_iPhoto means that
            // Aperture's is in use.
            const int index = m_iPhoto ? m_iPhoto->indexOfObjectInAlbumsArray(album.get())
                                       : m_aperture->indexOfObjectInAlbumsArray(album.get());
            auto *item = new QTreeWidgetItem(parent, {album->name()});
            item->setIcon(0, iconFor(!album->folders.isEmpty()));
            item->setData(0, kListIndexRole, index);
            item->setData(0, kAlbumIdRole, album->entry.value(QStringLiteral("AlbumId")));
            itemOfAlbum.insert(album.get(), item);
            if (depth < kMaxDepth)
                addLibraryAlbums(item, album->folders, depth + 1);
        }
    };
    std::function<void(QTreeWidgetItem *, const QVariantList &, int)> addPhotosAlbums;
    addPhotosAlbums = [&](QTreeWidgetItem *parent, const QVariantList &albums, int depth) {
        for (const QVariant &value : albums) {
            const QVariantMap album = value.toMap();
            const QVariantList folders = album.value(QStringLiteral("Folders")).toList();
            auto *item = new QTreeWidgetItem(parent, {album.value(QStringLiteral("AlbumName")).toString()});
            item->setIcon(0, iconFor(!folders.isEmpty()));
            item->setData(0, kListIndexRole, -1);
            item->setData(0, kAlbumIdRole, album.value(QStringLiteral("AlbumId")));
            // Photos albums have no index in a reader's list, hence the -1 above; the row carries
            // the album itself, and updateFilteredAll reads its "KeyList" from there.
            item->setData(0, kPhotosAlbumRole, album);
            if (depth < kMaxDepth)
                addPhotosAlbums(item, folders, depth + 1);
        }
    };

    int albumsCount = 0;
    if (m_library == Library::IPhoto && m_iPhoto) {
        addLibraryAlbums(m_outline->invisibleRootItem(), m_iPhoto->albumsTree(), 0);
        albumsCount = m_iPhoto->albumsCount();
    } else if (m_library == Library::Aperture && m_aperture) {
        addLibraryAlbums(m_outline->invisibleRootItem(), m_aperture->albumsTree(), 0);
        albumsCount = m_aperture->albumsCount();
    } else if (m_library == Library::Photos) {
        const QVariantList roots = m_photosRoot.value(QStringLiteral("Folders")).toList();
        addPhotosAlbums(m_outline->invisibleRootItem(), roots, 0);
        // Counts the top albums, while the other two libraries give their reader's count; here it
        // matters just whether it is zero.
        albumsCount = int(roots.size());
    }
    m_btnImport->setEnabled(albumsCount > 0);
    const int libraryIndex = int(m_library);
    // The flag is shared by the dialogs of this library and mode for the life of the program. It
    // is cleared even when there are no albums, so a later fill stores its position.
    const bool firstStart = s_firstStart[libraryIndex][m_videoOnly ? 1 : 0];
    s_firstStart[libraryIndex][m_videoOnly ? 1 : 0] = false;
    if (albumsCount == 0 || m_outline->topLevelItemCount() == 0) {
        m_outline->clearSelection();
        m_catalog->deselectAllCells();
        m_isUpdatingTreeView = false;
        return;
    }

    // The stored album position: a row counted from its parent's row (or absolute).
    int row = 0;
    QSettings settings;
    if (m_library == Library::IPhoto) {
        const QString mode = m_videoOnly ? QStringLiteral("Video") : QStringLiteral("Media");
        row = settings.value(QStringLiteral("VoskCurrentiPhoto%1AlbumIndex").arg(mode), 0).toInt();
        const qint64 parentId = settings.value(QStringLiteral("VoskParentForCurrentiPhoto%1AlbumId").arg(mode), 0).toLongLong();
        // -1 marks an album without a parent, whose stored row is already absolute. Otherwise the
        // row is an offset: with the parent now at row 4, a stored 3 leads to row 7. If the parent
        // is not found, the number is used as it stands.
        if (parentId != -1) {
            if (const CCLibraryAlbumRef parent = m_iPhoto->getAlbumByID(parentId)) {
                if (QTreeWidgetItem *item = itemOfAlbum.value(parent.get())) {
                    // The parent and the rows above it must be open before the rows are counted,
                    // or the children would be missing from the list.
                    for (QTreeWidgetItem *up = item; up; up = up->parent())
                        up->setExpanded(true);
                    row += int(visibleItems(m_outline).indexOf(item));
                }
            }
        }
    } else if (m_library == Library::Aperture) {
        row = settings.value(QStringLiteral("CurrentApertureAlbum"), 0).toInt();
    }
    const QList<QTreeWidgetItem *> rows = visibleItems(m_outline);
    // The library may have changed since the row was stored, so a row out of range falls back to
    // the first; there is one, as an outline without top rows has returned above.
    if (row < 0 || row >= rows.size())
        row = 0;
    m_outline->setCurrentItem(rows.at(row), 0, QItemSelectionModel::ClearAndSelect);
    m_outline->scrollToItem(rows.at(row));
    m_catalog->deselectAllCells();
    m_outline->setFocus();
    m_isUpdatingTreeView = false;
    // The selection made here stores the restored position, except in the mode's first fill.
    if (!firstStart)
        storeAlbumPosition();
}

// Changes made by a load or a fill are ignored; a change by the user refills the grid and then
// stores the album as the position to come back to.
void CCPhotoImportDialog::outlineSelectionChanged()
{
    if (m_isUpdating || m_isUpdatingTreeView)
        return;
    updateFilteredAll();
    if (s_firstStart[int(m_library)][m_videoOnly ? 1 : 0])
        return;
    storeAlbumPosition();
}

void CCPhotoImportDialog::storeAlbumPosition()
{
    QTreeWidgetItem *item = m_outline->currentItem();
    // A row taken out of the selection with Ctrl can remain the current one; such a row is not
    // stored.
    if (!item || !item->isSelected())
        return;
    const QList<QTreeWidgetItem *> rows = visibleItems(m_outline);
    const int row = int(rows.indexOf(item));
    QSettings settings;
    if (m_library == Library::Aperture) {
        settings.setValue(QStringLiteral("CurrentApertureAlbum"), row);
        return;
    }
    // The names built here must match those read in fillAlbumOutlineView: for iPhoto pictures,
    // VoskCurrentiPhotoMediaAlbumIndex and VoskParentForCurrentiPhotoMediaAlbumId.
    const QString library = m_library == Library::IPhoto ? QStringLiteral("iPhoto") : QStringLiteral("Photos");
    const QString mode = m_videoOnly ? QStringLiteral("Video") : QStringLiteral("Media");
    QTreeWidgetItem *parent = item->parent();
    // Stored relative to the parent, so that rows added or expanded above the parent do not shift
    // it: row 7 under a parent at row 4 is saved as 3.
    settings.setValue(QStringLiteral("VoskCurrent%1%2AlbumIndex").arg(library, mode),
                      parent ? row - int(rows.indexOf(parent)) : row);
    settings.setValue(QStringLiteral("VoskParentFor%1%2AlbumId").arg(QStringLiteral("Current") + library, mode),
                      parent ? parent->data(0, kAlbumIdRole) : QVariant(-1));
}

// Builds the grid anew from the selected albums and the search text, which drops the selection in
// the grid. Before the window exists there is no grid, and the call does nothing. A picture found
// in two selected albums takes two cells.
void CCPhotoImportDialog::updateFilteredAll()
{
    if (m_isUpdatingTreeView || !m_catalog)
        return;
    QVector<CCPhotoGridEntry> entries;
    const auto keep = [this](const QString &caption) {
        return m_filterString.isEmpty() || caption.contains(m_filterString, Qt::CaseInsensitive);
    };
    if (m_library == Library::Photos) {
        QList<QTreeWidgetItem *> selected = m_outline->selectedItems();
        const QList<QTreeWidgetItem *> rows = visibleItems(m_outline);
        // selectedItems promises no order, so the albums are sorted by their rows and the pictures
        // follow the outline from top to bottom.
        std::sort(selected.begin(), selected.end(),
                  [&rows](QTreeWidgetItem *a, QTreeWidgetItem *b) { return rows.indexOf(a) < rows.indexOf(b); });
        for (QTreeWidgetItem *item : selected) {
            for (const QVariant &value : item->data(0, kPhotosAlbumRole).toMap().value(QStringLiteral("KeyList")).toList()) {
                const QVariantMap photo = value.toMap();
                // The video mode lists movies alone; the photo mode leaves movies in.
                if (m_videoOnly && photo.value(QStringLiteral("MediaType")).toString() != kMovie)
                    continue;
                const QString caption = photo.value(QStringLiteral("Caption")).toString();
                if (!keep(caption))
                    continue;
                CCPhotoGridEntry entry;
                entry.key = photo.value(QStringLiteral("Identifier")).toString();
                entry.caption = caption;
                // Pictures that Shotwell made no thumbnail for are drawn from their own file.
                entry.thumbPath = photo.value(QStringLiteral("ThumbPath")).toString();
                if (entry.thumbPath.isEmpty() && photo.value(QStringLiteral("MediaType")).toString() != kMovie)
                    entry.thumbPath = CCPhotoLibrary::resolvedPathForAlias(photo.value(QStringLiteral("ImagePath")).toString());
                entry.item = photo;
                entries << entry;
            }
        }
    } else {
        // Rows that lead to the same album are merged, and the albums come in the order of the
        // reader's list rather than that of the clicks.
        std::set<int> indexes;
        for (QTreeWidgetItem *item : m_outline->selectedItems()) {
            const int index = item->data(0, kListIndexRole).toInt();
            if (index >= 0 && index != CCPhotoLibrary::kNotFound)
                indexes.insert(index);
        }
        for (int index : indexes) {
            // Rows exist in the outline just when a reader was loaded, so one of the two is set
            // here. An album without a key list counts as empty.
            const std::optional<QStringList> keys = m_iPhoto ? m_iPhoto->imageKeys(index) : m_aperture->imageKeys(index);
            for (const QString &key : keys.value_or(QStringList())) {
                const QString caption = m_iPhoto ? m_iPhoto->captionForKey(key) : m_aperture->captionForKey(key);
                if (!keep(caption))
                    continue;
                CCPhotoGridEntry entry;
                entry.key = key;
                entry.albumIndex = index;
                entry.caption = caption;
                if (m_iPhoto) {
                    entry.thumbPath = m_iPhoto->thumbPathForKey(key);
                } else {
                    entry.thumbPath = m_aperture->thumbPathForKey(key);
                    if (entry.thumbPath.isEmpty())
                        entry.thumbPath = m_aperture->imagePathForKey(key);
                }
                entries << entry;
            }
        }
    }
    // Taken before the move, after which `entries` can no longer be relied on for its size.
    const int count = int(entries.size());
    m_catalog->setEntries(std::move(entries));
    // The limit applies to the import, not to the grid: with 12,000 pictures 12,000 cells are
    // shown, while getData and getArtWorks stop after 10,000.
    if (count > CCPhotoCatalogForDialog::kMaxRecords && m_note) {
        m_note->setText(vosk("%1 pictures are shown; only the first %2 are imported.")
                            .arg(QLocale().toString(count), QLocale().toString(CCPhotoCatalogForDialog::kMaxRecords)));
        m_note->setVisible(true);
    }
}

void CCPhotoImportDialog::setFilter(const QString &filter)
{
    m_filterString = filter;
    // Text that is already the same is not set again, since setText would move the cursor of
    // someone typing to the end.
    if (m_search && m_search->text() != filter)
        m_search->setText(filter);
    updateFilteredAll();
}

void CCPhotoImportDialog::selectAllPhotos()
{
    m_catalog->selectAll();
    // The first cell is brought into view, so that it is drawn and its thumbnail asked for;
    // pickedCells looks at the thumbnail of the first selected cell.
    m_catalog->scrollCellToVisible(0);
}

// Decides what an import takes. With cells 3 and 1 of 5 selected the answer is 1, 3; with nothing
// selected it is 0 to 4. A selection counts when the thumbnail of its first cell has been read;
// until then the whole grid is taken as well.
QVector<int> CCPhotoImportDialog::pickedCells() const
{
    if (!m_catalog)
        return {};
    const QVector<int> selected = m_catalog->selectedIndexes();
    if (!selected.isEmpty() && m_catalog->showsThumbnail(selected.first()))
        return selected;
    QVector<int> all(m_catalog->numberOfImages());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

bool CCPhotoImportDialog::isMovieEntry(const CCPhotoGridEntry &entry) const
{
    if (m_library == Library::Photos)
        return entry.item.value(QStringLiteral("MediaType")).toString() == kMovie;
    return m_iPhoto ? m_iPhoto->isMovieForKey(entry.key) : m_aperture && m_aperture->isMovieForKey(entry.key);
}

// The result may be a null string, which getData tells apart from a name that is merely empty.
QString CCPhotoImportDialog::albumNameOfEntry(const CCPhotoGridEntry &entry) const
{
    if (m_library == Library::Photos)
        return entry.item.value(QStringLiteral("AlbumName")).toString();
    return m_iPhoto ? m_iPhoto->albumName(entry.albumIndex) : m_aperture ? m_aperture->albumName(entry.albumIndex) : QString();
}

QString CCPhotoImportDialog::imagePathOfEntry(const CCPhotoGridEntry &entry) const
{
    if (m_library == Library::Photos) {
        const QString path = entry.item.value(QStringLiteral("ImagePath")).toString();
        // Returned before the movie prefix is added: a movie without a file would otherwise give
        // the bare prefix and pass the callers' test for an empty path.
        if (path.isEmpty())
            return path;
        const QString resolved = CCPhotoLibrary::resolvedPathForAlias(path);
        return isMovieEntry(entry) ? kMoviePrefix + resolved : resolved;
    }
    return m_iPhoto ? m_iPhoto->imagePathForKey(entry.key) : m_aperture ? m_aperture->imagePathForKey(entry.key) : QString();
}

// Makes one record for each picked cell, up to kMaxRecords, including cells whose picture file is
// not found. The answer holds a list even when nothing was picked.
std::optional<QVariantList> CCPhotoImportDialog::getData() const
{
    QVariantList records;
    const QVector<int> picked = pickedCells();
    for (int i = 0; i < picked.size() && i < CCPhotoCatalogForDialog::kMaxRecords; ++i) {
        const CCPhotoGridEntry &entry = m_catalog->entries().at(picked.at(i));
        QVariantMap record;
        const QString album = albumNameOfEntry(entry);
        if (!album.isNull())
            record.insert(QStringLiteral("Album Name"), album);
        // A Photos item without a "Caption" entry gets no title field, rather than an empty one;
        // for the other libraries the field is written regardless.
        if (m_library != Library::Photos || entry.item.contains(QStringLiteral("Caption")))
            record.insert(m_videoOnly ? QStringLiteral("Name") : QStringLiteral("Title"), entry.caption);
        records << record;
    }
    return records;
}

std::optional<QList<QVariantMap>> CCPhotoImportDialog::getArtWorks() const
{
    QList<QVariantMap> pictures;
    const QVector<int> picked = pickedCells();
    // The limit counts the cells looked at, so those skipped for want of a path use it up too.
    for (int i = 0; i < picked.size() && i < CCPhotoCatalogForDialog::kMaxRecords; ++i) {
        const CCPhotoGridEntry &entry = m_catalog->entries().at(picked.at(i));
        const QString path = imagePathOfEntry(entry);
        if (path.isEmpty())
            continue;
        // The two modes name their fields differently: "name" and "hint" for movies, "Image Path"
        // and "Title" for pictures.
        if (m_videoOnly)
            pictures << QVariantMap{{QStringLiteral("name"), path}, {QStringLiteral("hint"), entry.caption}};
        else
            pictures << QVariantMap{{QStringLiteral("Image Path"), path}, {QStringLiteral("Title"), entry.caption}};
    }
    return pictures;
}

// Picks and limits as getArtWorks does, but uses the picture field names in the video mode too.
QVariantList CCPhotoImportDialog::getImagesDictionary() const
{
    QVariantList pictures;
    const QVector<int> picked = pickedCells();
    for (int i = 0; i < picked.size() && i < CCPhotoCatalogForDialog::kMaxRecords; ++i) {
        const CCPhotoGridEntry &entry = m_catalog->entries().at(picked.at(i));
        const QString path = imagePathOfEntry(entry);
        if (!path.isEmpty())
            pictures << QVariantMap{{QStringLiteral("Image Path"), path}, {QStringLiteral("Title"), entry.caption}};
    }
    return pictures;
}

// Not limited to kMaxRecords, so it can hold more keys than getData has records.
QStringList CCPhotoImportDialog::selectedImageKeys() const
{
    QStringList keys;
    for (int index : pickedCells())
        keys << m_catalog->entries().at(index).key;
    return keys;
}

void CCPhotoImportDialog::saveDialogPosition()
{
    if (m_window)
        CCDDialogPosition::save(positionKey(), m_window, m_splitView);
}

// Code 1 stands for Import and 0 for Cancel. The position is saved while the window is still on
// the screen, and listeners hear of the end once it is hidden.
void CCPhotoImportDialog::end(int code)
{
    saveDialogPosition();
    if (m_window)
        m_window->hide();
    Q_EMIT sheetDidEnd(code);
}

// Registers a maker for each source id. The ids must be ones that makeForSource knows, since it
// answers null for others. Each maker keeps its own copy of the id, because it is called after the
// loop has ended.
void installPhotoImportSources()
{
    for (const char *source : {"photo photos", "video photos", "photo iPhoto", "video iPhoto", "photo aperture"}) {
        const QString sourceId = QString::fromLatin1(source);
        CCDImportDialogs::registerDialog(sourceId, [sourceId](QObject *parent) -> CCDImportDialogController * {
            return CCPhotoImportDialog::makeForSource(sourceId, parent);
        });
    }
}
