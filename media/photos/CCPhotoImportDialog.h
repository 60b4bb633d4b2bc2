#pragma once

#include "import/core/CCDImportDialogController.h"
#include "media/photos/CCPhotoCatalogForDialog.h"
#include "media/library/CCPhotos.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <mutex>

class CCAperture;
class CCiPhoto;
#include <QDialog>
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The photo import dialogs: an album outline beside a thumbnail grid, a search field, Cancel,
// Update and Import. One class serves the three libraries: iPhoto ("photo iPhoto", "video
// iPhoto"), Aperture ("photo aperture") and Photos as Photoquill lists it ("photo photos",
// "video photos"); the video sources show movies only.
//
// A load reads the library on the long-work runner's worker into a new reader, which the main
// thread then puts in place (so no view ever sees a reader change under it), fills the outline
// and shows the selected albums. A load asked for while the runner is busy is tried again until
// it runs. Import with no selection imports every picture the grid shows.
//
// The new-project assistant embeds the dialog's content (getView: outline and grid) and drives
// it without the window: loadDataFromLibrary, setFilter, getData, getArtWorks.
class CCPhotoImportDialog : public CCDImportDialogController
{
    Q_OBJECT
public:
    enum class Library { IPhoto, Aperture, Photos };

    CCPhotoImportDialog(Library library, bool videoOnly, QObject *parent = nullptr);
    ~CCPhotoImportDialog() override;

    // The dialog of an import source ("photo photos", "video iPhoto", ...), or null.
    static CCPhotoImportDialog *makeForSource(const QString &sourceId, QObject *parent);

    // ---- The import-dialog interface -------------------------------------------------------------
    void beginSheetModalForWindow(QWidget *window) override;
    int tag() const override { return m_library == Library::Aperture ? 6 : 5; }
    QString importSourceID() const override;
    bool isImported() const override { return m_bImported; }
    bool isLaunched() const override { return m_wasLaunched; }
    // {"Album Name", "Title"} per picture ("Name" in place of "Title" for movies).
    std::optional<QVariantList> getData() const override;
    // {"Image Path", "Title"} per picture ({"name", "hint"} for movies); movies as
    // "QT_MOVIE_FILE" + path.
    std::optional<QList<QVariantMap>> getArtWorks() const override;
    // The library keys of the picked pictures (Photos: the items' "Identifier").
    QStringList selectedImageKeys() const override;
    void setFilter(const QString &filter) override;
    QString getFilterString() const override { return m_filterString; }
    QString labelSelectTextValue() const override;
    void saveDialogPosition() override;
    QDialog *window() const override { return m_window; }

    // {"Image Path", "Title"} per picture in both modes.
    QVariantList getImagesDictionary() const;
    bool isShowVideoOnly() const { return m_videoOnly; }
    Library library() const { return m_library; }

    // The outline and the grid, taken out of the dialog for the assistant's step (the dialog
    // takes them back when it is shown again).
    QWidget *getView();
    // Reads the library on the runner (again, when it was read before).
    void loadDataFromLibrary();
    bool isUpdating() const { return m_isUpdating; }
    // The runner's part of a load.
    Q_INVOKABLE void loadData(const QVariant &unused);
    // Selects every picture of the grid (the outline's Select All).
    void selectAllPhotos();

    QTreeWidget *albumOutline() const { return m_outline; }
    CCPhotoCatalogForDialog *catalog() const { return m_catalog; }
    QLabel *noteLabel() const { return m_note; }
    QPushButton *importButton() const { return m_btnImport; }
    QPushButton *updateButton() const { return m_btnUpdate; }

Q_SIGNALS:
    // A load ended and the outline and grid show its albums.
    void loadFinished();

private:
    struct LoadResult;
    void buildWindow();
    void takeLoad();
    void fillAlbumOutlineView();
    void updateFilteredAll();
    void outlineSelectionChanged();
    void storeAlbumPosition();
    void end(int code);
    QVector<int> pickedCells() const;
    QString albumNameOfEntry(const CCPhotoGridEntry &entry) const;
    QString imagePathOfEntry(const CCPhotoGridEntry &entry) const;
    bool isMovieEntry(const CCPhotoGridEntry &entry) const;
    QString positionKey() const;

    Library m_library;
    bool m_videoOnly;
    QString m_filterString;
    bool m_bImported = false;
    bool m_bLaunched = false;
    bool m_wasLaunched = false;
    bool m_isUpdating = false;
    bool m_isUpdatingTreeView = false;

    // The readers this dialog shows (its own references: a reader is never changed or deleted
    // under the dialog).
    std::shared_ptr<CCiPhoto> m_iPhoto;
    std::shared_ptr<CCAperture> m_aperture;
    QVariantMap m_photosRoot;

    // The worker's result, taken on the main thread.
    std::mutex m_loadMutex;
    std::unique_ptr<LoadResult> m_loadResult;

    QPointer<QDialog> m_window;
    QWidget *m_viewHost = nullptr;
    QPointer<QWidget> m_importView;
    QSplitter *m_splitView = nullptr;
    QTreeWidget *m_outline = nullptr;
    QScrollArea *m_scrollView = nullptr;
    CCPhotoCatalogForDialog *m_catalog = nullptr;
    QLabel *m_labelSelect = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_btnUpdate = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnImport = nullptr;
    QTimer *m_retry = nullptr;
};

// The three libraries' dialogs, one class each, as the window and the assistant name them; the
// work is the base class's.
class CCPhotosImportDialog final : public CCPhotoImportDialog
{
    Q_OBJECT
public:
    explicit CCPhotosImportDialog(bool videoOnly, QObject *parent = nullptr)
        : CCPhotoImportDialog(Library::Photos, videoOnly, parent)
    {
    }
};

class CCiPhotoImportDialog final : public CCPhotoImportDialog
{
    Q_OBJECT
public:
    explicit CCiPhotoImportDialog(bool videoOnly, QObject *parent = nullptr)
        : CCPhotoImportDialog(Library::IPhoto, videoOnly, parent)
    {
    }
};

class CCApertureImportDialog final : public CCPhotoImportDialog
{
    Q_OBJECT
public:
    explicit CCApertureImportDialog(QObject *parent = nullptr)
        : CCPhotoImportDialog(Library::Aperture, false, parent)
    {
    }
};

// Registers the photo dialogs with the import pane (the sources "photo photos", "video photos",
// "photo iPhoto", "video iPhoto" and "photo aperture"). Called once by the catalog panel's install.
void installPhotoImportSources();
