#pragma once

#include "import/core/CCDCatalogMediaView.h"
#include "media/photos/CCPhotosLoader.h"
#include "media/catalog/CCPictureFolder.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>

class CCApertureCatalog;
class CCLibraryCatalog;
class CCPhotosCatalog;
class CCPictCatalog;
class CCScrollViewWithText;
class CCiPhotoCatalog;
class QAction;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolButton;

// The photo group of the import pane: the imported records as tagged text above, and below the
// pictures of one category of the current source in that library's grid (CCPhotosCatalog,
// CCiPhotoCatalog, CCApertureCatalog): the pictures chosen in the last photo dialog ("Import
// Results") or an album or event of the library, chosen in the category pull-down and
// remembered per source ("FTRecentPhotosCategory" by title, "FTRecentiPhotoCategory" and
// "FTRecentApertureCategory" by index, -1 for "Import Results"). Each grid's scroll view says
// "No Pictures" while its grid is empty. The pane heights are kept under "photo_top" and
// "photo_bottom". The libraries are the shared readers the photo dialogs put in place; the
// Photos source reads the library through Photoquill on a thread of its own
// when no Photos dialog has read it yet (the pull-down waits for it; a failure is its tool tip);
// the iPhoto and Aperture sources have their library read the same way (CCLibraryLoader).
//
// The source "photo folder" shows the custom picture folder ("RecentImagesCustomFolder") in a
// picture grid: the pull-down lists the folder and its subfolders (links not followed, no
// packages); "Import Results" is the whole folder (every picture below it with
// "OpenRecursivelyFolders"), a folder entry its own pictures; the entry is remembered by its
// position ("FTRecentCustomFolderCategory").
class CCDImportPhotoView : public CCDPhotoGroupView
{
    Q_OBJECT
public:
    explicit CCDImportPhotoView(QWidget *parent = nullptr);
    ~CCDImportPhotoView() override;

    CCDDragTextImageView *recordsView() const override { return m_importObjectView; }
    void showImport(const QString &sourceId, const QVariantList &records, const QStringList &imageKeys,
                    bool isNew) override;

    void setImportedData(const QVariantList &records) { m_dataArray = records; }
    const QVariantList &importedData() const { return m_dataArray; }
    void setImportedImages(const QStringList &keys) { m_imagesArray = keys; }
    const QStringList &importedImages() const { return m_imagesArray; }
    void setCurrentImportSource(const QString &source) { m_currentImportSource = source; }
    const QString &currentImportSource() const { return m_currentImportSource; }

    // Rebuilds the category pull-down for the current source.
    void fillPhotoCategoryPopup();
    // Puts the remembered category of the current source into the pull-down.
    void selectPhotoCategoryPopup();
    // Shows the category of the item (null: the pull-down's own choice) and remembers it.
    void photoCategoryPopupAction(QAction *item = nullptr);
    // With true selects "Import Results" first; then shows the pull-down's choice.
    void setPhotoCategoryPopup(bool importResults);
    // Shows the grid of the current source.
    void updateControls();

    // The custom picture folder.
    QString customImagesFolderDirectory() const override;
    void setCustomImagesDirectory(const QString &folder) override;
    void setFirstLoad(bool flag) { m_firstLoad = flag; }
    void prepareCustomFolder() override;
    QVariantList showCustomFolder() override;
    QList<QVariantMap> customFolderImages() const override;
    // Shows the pictures of the whole custom folder.
    void loadPictures();
    // Records of the folder grid's pictures: {"Title": the picture's name}.
    QVariantList customFolderData() const;
    CCPictCatalog *customFolderCatalog() const { return m_customFolderCatalog; }
    CCScrollViewWithText *customFolderScrollView() const { return m_scrollViewPictCatalog; }

    QToolButton *photoCategoryPopup() const { return m_photoCategoryPopup; }
    // The pull-down's items, submenus included (separators left out), in menu order.
    QList<QAction *> categoryItems() const;
    QStackedWidget *tabView() const { return m_tabView; }
    CCPhotosCatalog *photosCatalog() const { return m_photosCatalog; }
    CCiPhotoCatalog *iPhotoCatalog() const { return m_iPhotoCatalog; }
    CCApertureCatalog *apertureCatalog() const { return m_apertureCatalog; }
    // The grid of the current source (null for a source without one).
    CCLibraryCatalog *currentCatalog() const;
    CCScrollViewWithText *scrollViewOf(CCLibraryCatalog *catalog) const;
    QSplitter *splitView() const { return m_splitView; }

Q_SIGNALS:
    // A read of the Photos library this view asked for has ended and the pull-down shows it.
    void photosLibraryLoaded(bool ok);

private:
    // An item of the pull-down owned by `menu`, not added yet; the same, added at its end.
    QAction *makeItem(QMenu *menu, const QString &title, const QVariant &data);
    QAction *addItem(QMenu *menu, const QString &title, const QVariant &data);
    QAction *itemWithTitle(const QString &title) const;
    QAction *importResultsItem() const;
    void setTitle(const QString &title);
    void showPlaceholders();
    QVariantList photosItemsOfKeys(const QStringList &keys) const;
    void showFolderPictures(const QString &folder, const QVariantList &pictures);
    void loadPhotosLibrary();
    // Reads the iPhoto or Aperture library once per view when no one has (off the interface's
    // thread); the pull-down is disabled meanwhile and a failure shows as its tool tip.
    void readLibrary(CCLibraryLoader::Kind kind);

    // A listing of the custom folder made ahead on the runner's worker.
    struct FolderListing
    {
        QString folder;
        bool recursively = false;
        QVariantList pictures;
        QList<CCPictureFolder::Subfolder> subfolders;
        bool valid = false;
    };

    CCDDragTextImageView *m_importObjectView = nullptr;
    QSplitter *m_splitView = nullptr;
    QWidget *m_imagesView = nullptr;
    QToolButton *m_photoCategoryPopup = nullptr;
    QMenu *m_categoryMenu = nullptr;
    QAction *m_selected = nullptr;
    QStackedWidget *m_tabView = nullptr;
    CCPhotosCatalog *m_photosCatalog = nullptr;
    CCiPhotoCatalog *m_iPhotoCatalog = nullptr;
    CCApertureCatalog *m_apertureCatalog = nullptr;
    CCScrollViewWithText *m_scrollViewPhotos = nullptr;
    CCScrollViewWithText *m_scrollViewiPhoto = nullptr;
    CCScrollViewWithText *m_scrollViewAperture = nullptr;
    CCPictCatalog *m_customFolderCatalog = nullptr;
    CCScrollViewWithText *m_scrollViewPictCatalog = nullptr;
    mutable std::mutex m_folderMutex;
    QString m_customImagesFolderDirectory; // under m_folderMutex
    FolderListing m_listing;               // under m_folderMutex
    bool m_firstLoad = true;
    bool m_photosLoadAsked = false;
    bool m_photosLoading = false;
    bool m_libraryAsked[2] = {false, false};
    QStringList m_imagesArray;
    QVariantList m_dataArray;
    QString m_currentImportSource = QStringLiteral("photo iPhoto");
};
