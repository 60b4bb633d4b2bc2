#pragma once

#include "import/text/CCDDirectoryItem.h"
#include "import/text/CCDFolderChildLister.h"
#include "import/text/CCDFolderSizeWalker.h"
#include "import/core/CCDImportDialogController.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <mutex>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class CCDFolderFilesModel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The check box of the folder open panel: whether folders are measured ("CalculateFolderSize",
// on when absent and then stored on).
class CCDFinderImportAccViewController : public QObject
{
    Q_OBJECT
public:
    explicit CCDFinderImportAccViewController(QObject *parent = nullptr);
    // Deletes the accessory view when no open panel holds it.
    ~CCDFinderImportAccViewController() override;
    QWidget *openView();
    QCheckBox *calculateFolderSizeCheck() const { return m_check; }
    static bool calculateFolderSize();

private:
    QPointer<QWidget> m_openView;
    QCheckBox *m_check = nullptr;
};

// The import source "data folder": a sheet with the tree of a chosen folder, the entries of the
// selected folders in a sortable, searchable table, and the buttons to import or cancel. The
// first listing runs on the long-work runner and stops at its Cancel; at most 10,000 records
// are handed over, and the sheet says when more were listed. Folder sizes are measured by the
// size walker after each listing (the root's, and each folder's as it is opened in the tree);
// the rows fill in as the sizes come, and Cancel, closing the sheet or another folder stops the
// walk. A record handed over before its size came is measured then. Opening a folder in the tree
// lists its child folders on a worker too: their rows come in as each is listed, in name order.
class CCDFinderImportDialog : public CCDImportDialogController
{
    Q_OBJECT
public:
    static constexpr int kMaxRecords = 10000;

    explicit CCDFinderImportDialog(QObject *parent = nullptr);
    ~CCDFinderImportDialog() override;

    void beginSheetModalForWindow(QWidget *window) override;
    int tag() const override { return 9; }
    QString importSourceID() const override { return QStringLiteral("data folder"); }
    bool isImported() const override { return m_bImported; }
    bool isLaunched() const override { return m_wasLaunched; }
    std::optional<QVariantList> getData() const override;
    void setFilter(const QString &filter) override;
    QString getFilterString() const override { return m_filterString; }
    QString labelSelectTextValue() const override;
    void saveDialogPosition() override;
    QDialog *window() const override;

    // Asks for a folder unless one is remembered and `ask` is false.
    void loadDataFromFolder(bool ask);
    // Lists a folder (on the runner when it is installed).
    void listFolder(const QString &path);
    // The worker's part.
    Q_INVOKABLE void loadData(const QVariant &path);

    CCDDirectoryItem *rootFolder() const { return m_folderList.get(); }

    QTreeWidget *folderOutlineView() const { return m_tree; }
    QTableView *filesTableView() const { return m_table; }
    // What the table shows: the records of the folders selected in the tree that pass the
    // search, in the sort column's order.
    CCDFolderFilesModel *filesModel() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *importButton() const { return m_btnImport; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QPushButton *changeFolderButton() const { return m_btnUpdate; }
    QLabel *noteLabel() const { return m_note; }
    CCDFolderSizeWalker *sizeWalker() const { return m_sizes; }
    CCDFolderChildLister *childLister() const { return m_children; }

Q_SIGNALS:
    void folderLoaded();

private:
    void buildWindow();
    void updateControls();
    void updateFilteredAll();
    void fillChildren(QTreeWidgetItem *item);
    void addChildRows(CCDDirectoryItem *folder);
    void clearTree();
    void measureSizes(CCDDirectoryItem *folder);
    void sizeMeasured(const QString &path, qint64 bytes);
    void stopSizes();
    void end(int code);

    QPointer<QDialog> m_window;
    QSplitter *m_splitView = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTableView *m_table = nullptr;
    CCDFolderFilesModel *m_model = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_btnImport = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnUpdate = nullptr;
    QLabel *m_labelSelect = nullptr;
    QLabel *m_note = nullptr;
    CCDFinderImportAccViewController *m_finderImportAccView = nullptr;

    QString m_filterString;
    int m_sortColumn = 0;
    bool m_sortAscending = true;
    int m_lastClickedColumn = 0;
    bool m_wasLaunched = false;
    bool m_bImported = false;
    QString m_rootFolder;
    std::unique_ptr<CCDDirectoryItem> m_folderList;
    CCDListingContext m_context;
    CCDFolderSizeWalker *m_sizes = nullptr;
    CCDFolderChildLister *m_children = nullptr;
    QHash<CCDDirectoryItem *, QTreeWidgetItem *> m_rows; // the tree's row of each listed folder
    QHash<QString, CCDDirectoryItem *> m_sizesOwners; // path → the listed folder holding its record

    std::mutex m_loadMutex;
    std::unique_ptr<CCDDirectoryItem> m_loaded;
};
