#pragma once

#include "import/core/CCDImportDialogController.h"
#include "import/video/CCDVideoFolderItem.h"

#include <QPointer>

#include <memory>
#include <mutex>

class QDialog;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The import source "video folder": a sheet with the folder tree of a chosen folder, the video
// files of the selected folders in a sortable, searchable table that can be reordered by drag,
// and the buttons to import, cancel or change the folder. The folder ("VideoFilesCustomFolder",
// the home folder's "Movies" at first) is walked once on the long-work runner, each video read
// with FFmpeg's libraries (duration, tags, picture size, poster frame). Hands over records and,
// for the pictures, each file's movie reference with its poster; at most 10,000 of them, and
// the sheet says when more were found.
class CCDVideoFilesImportDialog : public CCDImportDialogController
{
    Q_OBJECT
public:
    static constexpr int kMaxRecords = 10000;
    enum Column { Number, FileName, Duration, FileSize, FileKind, ColumnCount };

    explicit CCDVideoFilesImportDialog(QObject *parent = nullptr);
    ~CCDVideoFilesImportDialog() override;

    void beginSheetModalForWindow(QWidget *window) override;
    int tag() const override { return 4; }
    QString importSourceID() const override { return QStringLiteral("video folder"); }
    bool isImported() const override { return bool(m_videoFolderList); }
    bool isLaunched() const override { return m_wasLaunched; }
    std::optional<QVariantList> getData() const override;
    std::optional<QList<QVariantMap>> getArtWorks() const override;
    void setFilter(const QString &filter) override;
    QString getFilterString() const override { return m_filterString; }
    QString labelSelectTextValue() const override;
    void saveDialogPosition() override;
    QDialog *window() const override;

    // Asks for a folder (starting in the remembered one when `force`) unless one was scanned
    // and `force` is false; then scans it.
    void loadDataFromVideoFolder(bool force);
    // Scans a folder (on the runner when it is installed and idle).
    void listFolder(const QString &path);
    // The worker's part.
    Q_INVOKABLE void loadData(const QVariant &path);
    // Sorts as a click on a column's header does.
    void clickColumn(int column);
    // The drag data of table rows (null when reordering is not possible now), and the drop that
    // moves those rows before `row`.
    QMimeData *dragData(const QList<int> &rows) const;
    bool canReorder() const;
    void moveRows(const QList<int> &rows, int row);

    CCDVideoFolderItem *rootFolder() const { return m_videoFolderList.get(); }
    const CCDVideoScan &scan() const { return *m_scan; }
    const QList<QVariantMap> &filteredVideoList() const { return m_filteredVideoList; }
    QTreeWidget *folderOutlineView() const { return m_videoFolderOutlineView; }
    QTableWidget *videosTableView() const { return m_videosTableView; }
    QLineEdit *searchField() const { return m_searchTextField; }
    QPushButton *importButton() const { return m_btnImport; }
    QPushButton *changeFolderButton() const { return m_btnUpdate; }
    QLabel *noteLabel() const { return m_note; }

Q_SIGNALS:
    void folderLoaded();

private:
    void buildWindow();
    void updateControls();
    void updateFilteredAll();
    void addChildren(QTreeWidgetItem *item, const CCDVideoFolderItem *folder);
    QList<int> chosenRows() const;
    void end(int code);

    QPointer<QDialog> m_window;
    QSplitter *m_splitView = nullptr;
    QTreeWidget *m_videoFolderOutlineView = nullptr;
    QTableWidget *m_videosTableView = nullptr;
    QLineEdit *m_searchTextField = nullptr;
    QPushButton *m_btnImport = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnUpdate = nullptr;
    QLabel *m_labelSelect = nullptr;
    QLabel *m_note = nullptr;

    QList<QVariantMap> m_filteredVideoList;
    QString m_filterString;
    QList<bool> m_sortDirectionsArray;
    int m_lastClickedColumn = 0; // a direction slot
    int m_sortColumn = FileName;
    bool m_wasLaunched = false;
    QString m_rootFolder;
    std::unique_ptr<CCDVideoScan> m_scan;
    std::unique_ptr<CCDVideoFolderItem> m_videoFolderList;

    std::mutex m_loadMutex;
    std::unique_ptr<CCDVideoScan> m_loadedScan;
    std::unique_ptr<CCDVideoFolderItem> m_loadedTree;
};
