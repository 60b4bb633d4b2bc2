#pragma once

#include "media/photos/CCPhotosLoader.h"
#include "media/catalog/CCPictureFolder.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QWidget>

class CCApertureBrowserView;
class CCLibraryCatalog;
class CCMainWindowController;
class CCPhotosCatalog;
class CCPictCatalog;
class CCiPhotoBrowserView;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// The picture grid of a folder of the disk (the picture sources pane's custom folder).
class CCCustomFolderBrowserView : public QWidget
{
    Q_OBJECT
public:
    explicit CCCustomFolderBrowserView(QWidget *parent = nullptr);
    bool isLoaded() const { return m_loaded; }
    // Shows the pictures ({"name": path relative to the folder, "hint"}) and scrolls to the top.
    void changeBySearch(const QVariantList &items, const QString &folder);
    CCPictCatalog *catalog() const { return m_catalog; }

private:
    CCPictCatalog *m_catalog = nullptr;
    QScrollArea *m_scrollView = nullptr;
    bool m_loaded = false;
};

// The picture sources pane (the Design pane's "pictures" view): a source pull-down listing the
// Photos, iPhoto and Aperture libraries and a custom folder of the disk as headers with their
// albums, events and subfolders, a Reload button and the browser of the source shown. Choosing
// an entry shows its pictures; a click on a picture puts it into the window's selected pictures
// and filled shapes (their frames kept) or inserts it; a drag puts it on the design. The source
// shown ("PictureViewItemId") and the last entry of each source ("RecentPhotosCategory",
// "RecentiPhotoCategory", "RecentApertureCategory", "RecentCustomFolderCategoty",
// "RecentCustomFolderPath") are remembered. The libraries are the shared readers; when Photos is
// shown before anything has read its library, the pane has it read (Photoquill on a thread of its
// own) and lists the albums when the read ends. The iPhoto and Aperture libraries are read on
// threads of their own too (CCLibraryLoader), when the pane is made and on Reload: meanwhile a
// busy bar with Cancel shows what is read, and a library that cannot be read is named below it.
class CCCatalogPictureView : public QWidget
{
    Q_OBJECT
public:
    explicit CCCatalogPictureView(CCMainWindowController *controller = nullptr, QWidget *parent = nullptr);

    // "photos", "iPhoto", "aperture" or "custom"; another identifier changes nothing.
    void selectPictureViewWithIdentifier(const QString &identifier);
    QString identifierOfSelectedPictureView() const;

    void fillPhotosPopup();
    void filliPhotoPopup();
    void fillAperturePopup();
    void fillCutomFolderPopup();
    // Chooses a custom folder in a folder panel (a sheet on the pane's window).
    void loadCustomDirectory();
    // Takes a folder as the custom folder (what the folder panel does on OK).
    void setCustomFolder(const QString &folder);
    QString customFolder() const { return m_customFolderDirectory; }
    // The Reload button.
    void updateSource();
    // Runs an entry of the pull-down.
    void chooseEntry(QAction *entry);

    // The pictures of a folder: its own (listing order) or, with subfolders, every one below it
    // (relative paths sorted ignoring case); eps, ps and hpi files and every picture type the
    // program reads.
    static QVariantList picturesOfFolder(const QString &folder, bool recursively)
    {
        return CCPictureFolder::pictures(folder, recursively);
    }

    QToolButton *importSourcePopup() const { return m_importSourcePopup; }
    QMenu *sourceMenu() const { return m_sourceMenu; }
    QPushButton *updateSourceButton() const { return m_updateSourceButton; }
    QStackedWidget *tabView() const { return m_tabView; }
    CCiPhotoBrowserView *iPhotoView() const { return m_iPhotoView; }
    CCApertureBrowserView *apertureView() const { return m_apertureView; }
    CCCustomFolderBrowserView *customFolderView() const { return m_customFolderView; }
    CCPhotosCatalog *photosView() const { return m_photosView; }
    // The entries of a source's header, in menu order (submenus walked).
    QList<QAction *> entriesOf(const QString &identifier) const;
    // The entry of the source's remembered choice (null without one).
    QAction *checkedEntry() const;

    // Whether the iPhoto or Aperture library is being read; the reading row, its Cancel and the
    // note that tells what went wrong.
    bool isReadingLibrary() const;
    QWidget *readingBox() const { return m_readingBox; }
    QPushButton *cancelReadingButton() const { return m_cancelReadingButton; }
    QLabel *libraryNote() const { return m_libraryNote; }

Q_SIGNALS:
    // The iPhoto and Aperture reads have all ended (or were cancelled).
    void libraryReadEnded();

private:
    void filliPhotoEntries();
    void fillApertureEntries();
    void readLibrary(CCLibraryLoader::Kind kind);
    void cancelReading();
    void showReading();
    QAction *header(const QString &identifier) const;
    QMenu *headerMenu(const QString &identifier);
    // The item after a flat header's (null at the menu's end): where its entries go.
    QAction *afterHeader(const QString &identifier) const;
    QAction *makeEntry(QObject *owner, const QString &title, const QVariant &data, const QString &identifier);
    QAction *addEntry(QMenu *menu, const QString &title, const QVariant &data, const QString &identifier);
    void clearEntries(const QString &identifier);
    void showCustomFolder(const QString &folder);
    void markEntry(QAction *entry);
    void libraryCellActivated(CCLibraryCatalog *catalog, int index);
    void folderCellActivated(int index);
    // Reads the Photos library once per pane when no one has; the source pull-down is disabled
    // meanwhile and a failure shows as its tool tip.
    void loadPhotosLibrary();

    QPointer<CCMainWindowController> m_controller;
    QToolButton *m_importSourcePopup = nullptr;
    QMenu *m_sourceMenu = nullptr;
    QPushButton *m_updateSourceButton = nullptr;
    QStackedWidget *m_tabView = nullptr;
    CCiPhotoBrowserView *m_iPhotoView = nullptr;
    CCApertureBrowserView *m_apertureView = nullptr;
    CCCustomFolderBrowserView *m_customFolderView = nullptr;
    CCPhotosCatalog *m_photosView = nullptr;
    QString m_customFolderDirectory;
    bool m_photosLoadAsked = false;
    QWidget *m_readingBox = nullptr;
    QLabel *m_readingLabel = nullptr;
    QPushButton *m_cancelReadingButton = nullptr;
    QLabel *m_libraryNote = nullptr;
    bool m_reading[2] = {false, false};
    QString m_libraryNotes[2];
};
