/*
 * Runs the sheet in which the user picks files from a folder tree for import. A chosen folder
 * passes through listFolder and loadData, possibly on a worker, and is taken over on the dialog's
 * own thread. Tree rows, m_rows and m_sizesOwners hold plain pointers into the folders
 * m_folderList owns, so they are emptied before that list is replaced. Changes of folder
 * selection, filter or sorting end in updateFilteredAll, which refills the table. Sizes arrive
 * later by path in sizeMeasured, and getData measures those still outstanding.
 */
#include "import/text/CCDFinderImportDialog.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "import/core/CCDDialogPosition.h"
#include "import/text/CCDFolderFilesModel.h"
#include "widgets/GUIBinder.h"
#include "widgets/CCWindowPlacement.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

const QString kFolderKey = QStringLiteral("FinderCustomFolder");
const QString kPositionKey = QStringLiteral("FTFinderDialogPosition");
const QString kCalculateKey = QStringLiteral("CalculateFolderSize");
// Under this role a tree row stores the address of its CCDDirectoryItem as a number; the row does
// not own the folder.
constexpr int kItemRole = Qt::UserRole + 1;

} // namespace

// ---- The open panel's check box -----------------------------------------------------------------

CCDFinderImportAccViewController::CCDFinderImportAccViewController(QObject *parent) : QObject(parent) {}

bool CCDFinderImportAccViewController::calculateFolderSize()
{
    return QSettings().value(kCalculateKey, true).toBool();
}

CCDFinderImportAccViewController::~CCDFinderImportAccViewController()
{
    // Once a panel has taken the view as its child, the panel deletes it; a view without a parent
    // is deleted here.
    if (m_openView && !m_openView->parent())
        delete m_openView.data();
}

QWidget *CCDFinderImportAccViewController::openView()
{
    // Built once and handed out again for each later panel.
    if (m_openView)
        return m_openView;
    auto *view = new QWidget;
    m_openView = view;
    view->setObjectName(QStringLiteral("finderImportAccessoryView"));
    m_check = new QCheckBox(vosk("Calculate folder size"), view);
    m_check->setObjectName(QStringLiteral("calculateFolderSize"));
    QSettings settings;
    if (!settings.contains(kCalculateKey))
        settings.setValue(kCalculateKey, true);
    m_check->setChecked(settings.value(kCalculateKey, true).toBool());
    connect(m_check, &QCheckBox::toggled, this, [](bool on) {
        QSettings settings;
        settings.setValue(kCalculateKey, on);
        // Writes the choice out at once instead of leaving it to a later turn of the event loop.
        settings.sync();
    });
    auto *layout = new QHBoxLayout(view);
    layout->addWidget(m_check);
    layout->addStretch(1);
    return view;
}

// ---- The dialog ----------------------------------------------------------------------------------

CCDFinderImportDialog::CCDFinderImportDialog(QObject *parent) : CCDImportDialogController(parent)
{
    QSettings settings;
    m_rootFolder = settings.value(kFolderKey).toString();
    // With no folder stored yet, the home folder becomes the starting point and is stored right
    // away.
    if (m_rootFolder.isEmpty()) {
        m_rootFolder = QDir::homePath();
        settings.setValue(kFolderKey, m_rootFolder);
    }
    // This test serves the root's listing; makeChild gives each child folder the test of its own
    // caller instead.
    m_context.cancelled = &CCDImportDialogController::importCancelled;
    m_sizes = new CCDFolderSizeWalker(this);
    // Queued, so a size is handled from the dialog's event loop whichever thread reports it, and
    // never in the middle of another method here.
    connect(m_sizes, &CCDFolderSizeWalker::sizeMeasured, this, &CCDFinderImportDialog::sizeMeasured, Qt::QueuedConnection);
    m_children = new CCDFolderChildLister(this);
    connect(m_children, &CCDFolderChildLister::childrenAdded, this, &CCDFinderImportDialog::addChildRows);
}

CCDFinderImportDialog::~CCDFinderImportDialog()
{
    // The job, the size walker and the child lister come first, because the window is deleted next
    // and the folders go with the members after this body.
    CCLongWork::finishJobOf(this);
    stopSizes();
    m_children->stop();
    delete m_window.data();
}

QDialog *CCDFinderImportDialog::window() const
{
    // The window is built on first use, even through this const accessor.
    const_cast<CCDFinderImportDialog *>(this)->buildWindow();
    return m_window;
}

QString CCDFinderImportDialog::labelSelectTextValue() const
{
    return vosk("Select files or folders to import");
}

void CCDFinderImportDialog::buildWindow()
{
    // Other methods call this freely before they touch a widget; only the first call does
    // anything.
    if (m_window)
        return;
    const WindowSkeleton skeleton = newWindowSkeleton(QStringLiteral("FinderImportDialog"), vosk("Folder"));
    QDialog *dialog = skeleton.dialog;
    m_window = dialog;
    m_labelSelect = skeleton.labelSelect;
    m_search = skeleton.search;
    m_splitView = skeleton.splitView;
    m_tree = new QTreeWidget(m_splitView);
    m_tree->setObjectName(QStringLiteral("folders"));
    m_tree->setHeaderLabels({vosk("Folders")});
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setMinimumWidth(100);
    m_table = new QTableView(m_splitView);
    m_table->setObjectName(QStringLiteral("files"));
    m_model = new CCDFolderFilesModel(this);
    m_table->setModel(m_model);
    fillSplitView(m_splitView, m_tree, m_table);

    m_note = newNoteLabel(dialog);
    m_btnUpdate = new QPushButton(lableFor(vosk("Change Folder"), kLabelEllipsis), dialog);
    m_btnCancel = new QPushButton(vosk("Cancel"), dialog);
    m_btnImport = new QPushButton(vosk("Import"), dialog);
    m_btnImport->setDefault(true);

    layOut(dialog, m_labelSelect, m_search, m_splitView, m_note, m_btnUpdate, m_btnCancel, m_btnImport,
           QStringLiteral("import_folder.html"));

    connect(m_btnUpdate, &QPushButton::clicked, this, [this] { loadDataFromFolder(true); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { end(0); });
    connect(m_btnImport, &QPushButton::clicked, this, [this] {
        // Set before end(), since that emits sheetDidEnd and a directly connected receiver runs at
        // once.
        m_wasLaunched = true;
        end(1);
    });
    // Covers closing by Escape or the window's own button. end() only hides the dialog, which does
    // not emit rejected, so neither way reports the end twice.
    connect(dialog, &QDialog::rejected, this, [this] {
        stopSizes();
        Q_EMIT sheetDidEnd(0);
    });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { fillChildren(item); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { updateFilteredAll(); });
    // The selection change has already refilled the table and selected the earlier rows again. A
    // click on a folder drops them, so that getData then answers all files shown rather than a
    // few.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this] {
        if (m_model->rowCount() > 0)
            m_table->clearSelection();
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == 0)
            return; // the row number does not sort
        const int index = column - 1; // the file name counts as clicked last from the start
        // With index 0 clicked last, a click on column 1 gives index 0 again and flips the
        // direction; a click on column 3 gives index 2 and starts ascending.
        if (index == m_lastClickedColumn)
            m_sortAscending = !m_sortAscending;
        else
            m_sortAscending = true;
        m_lastClickedColumn = index;
        m_sortColumn = column;
        markSortColumn(m_table, column);
        updateFilteredAll();
    });

    CCDDialogPosition::restore(kPositionKey, dialog, m_splitView, QSize(720, 460), {200, 520});
    markSortColumn(m_table, m_sortColumn > 0 ? m_sortColumn : 1); // the file name sorts at first
    // Comes last because it ends in updateFilteredAll, which needs the table, the note and the
    // import button.
    updateControls();
}

void CCDFinderImportDialog::beginSheetModalForWindow(QWidget *window)
{
    buildWindow();
    CCWindowPlacement::attachAsSheet(m_window, window);
    // open() returns at once, so the folder panel below appears while the sheet is already up.
    m_window->open();
    // The first time there is nothing to show, so a folder is asked for. Later the old tree is
    // still there, and the sizes left over when the sheet closed are queued again.
    if (!m_folderList)
        loadDataFromFolder(true);
    else
        m_sizes->measure(m_sizesOwners.keys());
}

void CCDFinderImportDialog::loadDataFromFolder(bool ask)
{
    buildWindow();
    // Without `ask`, a remembered folder that still exists ends the call here; the panel comes up
    // only when there is none.
    if (!ask && !m_rootFolder.isEmpty() && QFileInfo(m_rootFolder).isDir())
        return;
    if (!m_finderImportAccView)
        m_finderImportAccView = new CCDFinderImportAccViewController(this);
    const QString folder = chooseFolder(m_window, QStringLiteral("FolderOpenPanel"), ask ? m_rootFolder : QString(),
                                        m_finderImportAccView->openView());
    // An empty answer means that no folder was chosen, and the present tree stays as it is.
    if (!folder.isEmpty())
        listFolder(folder);
}

void CCDFinderImportDialog::listFolder(const QString &path)
{
    buildWindow();
    // Read before the job starts, because loadData hands m_context to the new root, possibly on
    // the worker.
    m_context.calculateFolderSize = CCDFinderImportAccViewController::calculateFolderSize();
    const CCLongWork::Runner *runner = CCLongWork::runner();
    // With no runner, or with one that is busy, the folder is listed right here and the call
    // returns only when that is done.
    if (runner && !runner->isRunning()) {
        runner->launch(this, "loadData", m_window, path, lableFor(vosk("Importing"), kLabelEllipsis));
        return;
    }
    loadData(path);
}

void CCDFinderImportDialog::loadData(const QVariant &pathValue)
{
    // Runs on the worker: it makes the new root and touches nothing else of the dialog.
    const QString path = QDir::cleanPath(pathValue.toString());
    // cleanPath has removed a closing slash, so "/data/music/" gives "music". The root "/" has no
    // last part and is shown by its path.
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = path;
    // Only the top level is read here; deeper folders are listed when their rows are expanded.
    auto root = std::make_unique<CCDDirectoryItem>(name, path, m_context);
    {
        // The lock covers the hand-over of m_loaded between the listing thread and the dialog's.
        std::lock_guard<std::mutex> lock(m_loadMutex);
        m_loaded = std::move(root);
    }
    // Everything that touches widgets or the present folders is kept in this step, which runs on
    // the dialog's thread.
    auto take = [this, path] {
        {
            std::lock_guard<std::mutex> lock(m_loadMutex);
            if (!m_loaded)
                return;
            // The order matters: the walker stops, then the owners and rows that point into the
            // old folders go, and only then does the assignment free those folders.
            stopSizes();
            m_sizesOwners.clear();
            clearTree();
            m_folderList = std::move(m_loaded);
        }
        measureSizes(m_folderList.get());
        m_rootFolder = path;
        QSettings settings;
        settings.setValue(kFolderKey, path);
        m_bImported = true;
        // The tree was emptied above, so this call adds the new root row and selects it.
        updateControls();
        Q_EMIT folderLoaded();
    };
    // With `this` as the receiver, a queued step is dropped if the dialog is destroyed before it
    // runs.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, take, Qt::QueuedConnection);
    else
        take();
}

void CCDFinderImportDialog::clearTree()
{
    // The rows and the folders they stand for go together: nothing listed for them comes in later.
    m_children->stop();
    m_rows.clear();
    m_model->clear();
    m_tree->clear();
}

void CCDFinderImportDialog::fillChildren(QTreeWidgetItem *item)
{
    auto *folder = reinterpret_cast<CCDDirectoryItem *>(item->data(0, kItemRole).value<quintptr>());
    if (!folder || item->childCount() > 0 || m_rows.value(folder) == item)
        return; // already listed, or coming in
    // Entered first, because addChildRows finds the row through m_rows.
    m_rows.insert(folder, item);
    addChildRows(folder); // the children made already
    // Only children made earlier have rows by now; the others are listed by m_children, whose
    // childrenAdded signal leads back to addChildRows.
    if (item->childCount() < folder->childCount())
        m_children->list(folder);
}

void CCDFinderImportDialog::addChildRows(CCDDirectoryItem *folder)
{
    QTreeWidgetItem *item = m_rows.value(folder);
    // A folder without an entry has no expanded row to fill.
    if (!item)
        return;
    // The rows follow the sub-folder records in order: each made child after the last row.
    QList<QTreeWidgetItem *> rows;
    // Starts after the rows already there and stops at the first child not made yet. With 5
    // sub-folders, 2 rows and children 2 and 3 made, it adds two rows and the next call goes on at
    // 4.
    for (int i = item->childCount(); i < folder->childCount(); ++i) {
        CCDDirectoryItem *child = folder->madeChild(i);
        if (!child)
            break;
        measureSizes(child);
        auto *node = new QTreeWidgetItem(QStringList{child->name()});
        node->setData(0, kItemRole, QVariant::fromValue(quintptr(child)));
        // The row has no child rows yet, so the arrow must be asked for explicitly; without it the
        // user could not expand the row and start fillChildren.
        node->setChildIndicatorPolicy(child->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                               : QTreeWidgetItem::DontShowIndicator);
        rows << node;
    }
    // Added in one go, so the view handles one insertion instead of one for each row.
    item->addChildren(rows);
}

void CCDFinderImportDialog::measureSizes(CCDDirectoryItem *folder)
{
    if (!folder)
        return;
    QStringList paths;
    for (const QString &path : folder->sizesToMeasure())
        if (!m_sizesOwners.contains(path)) {
            m_sizesOwners.insert(path, folder);
            paths << path;
        }
    m_sizes->measure(paths);
}

void CCDFinderImportDialog::sizeMeasured(const QString &path, qint64 bytes)
{
    // Taking the path out marks it as measured, so neither getData nor the next showing of the
    // sheet measures it again. A path no longer known, for instance after another folder was
    // loaded, gives null.
    CCDDirectoryItem *folder = m_sizesOwners.take(path);
    if (!folder || !folder->setFolderSize(path, bytes))
        return;
    // Told only after the record and its entry hold the new size, so the model reads the current
    // values.
    m_model->sizeChanged(folder, path);
}

void CCDFinderImportDialog::stopSizes()
{
    // The records still waiting stay known: they are measured when handed over, or when the
    // sheet comes up again.
    m_sizes->stop();
}

void CCDFinderImportDialog::updateControls()
{
    // Adds the root row only to an empty tree; otherwise this method just refreshes the table.
    if (m_folderList && m_tree->topLevelItemCount() == 0) {
        auto *root = new QTreeWidgetItem(m_tree, QStringList{m_folderList->name()});
        root->setData(0, kItemRole, QVariant::fromValue(quintptr(m_folderList.get())));
        root->setChildIndicatorPolicy(m_folderList->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                                      : QTreeWidgetItem::DontShowIndicator);
        m_tree->setCurrentItem(root);
        root->setSelected(true);
        m_tree->scrollToItem(root);
        m_table->clearSelection();
        m_tree->setFocus();
    }
    updateFilteredAll();
}

void CCDFinderImportDialog::setFilter(const QString &filter)
{
    m_filterString = filter;
    // Setting equal text would still move the cursor, which would disturb someone typing in the
    // field.
    if (m_search && m_search->text() != filter)
        m_search->setText(filter);
    // Before the window is built the filter is only remembered.
    if (m_table)
        updateFilteredAll();
}

void CCDFinderImportDialog::updateFilteredAll()
{
    // Kept by path, because the row numbers change when the model is filled again.
    QStringList selectedPaths;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        selectedPaths << m_model->path(index.row());
    QList<CCDDirectoryItem *> folders;
    for (QTreeWidgetItem *item : m_tree->selectedItems())
        if (auto *folder = reinterpret_cast<CCDDirectoryItem *>(item->data(0, kItemRole).value<quintptr>()))
            folders << folder;
    // The root stands in only while the tree has no rows at all. With rows but none selected, the
    // table is left empty.
    if (folders.isEmpty() && m_folderList && m_tree->selectedItems().isEmpty() && m_tree->topLevelItemCount() == 0)
        folders << m_folderList.get();
    m_model->show(folders, m_filterString, m_sortColumn, m_sortAscending);

    // The rows selected before stay selected, the first in sight: one range per run of rows.
    const QList<int> rows = m_model->rowsOfPaths(selectedPaths);
    if (!rows.isEmpty()) {
        QItemSelection selection;
        const int lastColumn = m_model->columnCount() - 1;
        // Merges neighbouring row numbers: 2, 3, 4 and 7 become the ranges 2 to 4 and 7 to 7. This
        // keeps the selection small when many rows in sequence were selected.
        for (int i = 0; i < rows.size();) {
            int j = i;
            while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) + 1)
                ++j;
            selection.select(m_model->index(rows.at(i), 0), m_model->index(rows.at(j), lastColumn));
            i = j + 1;
        }
        m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_table->scrollTo(m_model->index(rows.first(), 0));
    }
    const qsizetype count = m_model->rowCount();
    m_btnImport->setEnabled(count > 0);
    // With exactly kMaxRecords files the note stays hidden, as nothing is left out then.
    m_note->setVisible(count > kMaxRecords);
    if (count > kMaxRecords)
        m_note->setText(vosk("Only the first %1 of %2 files can be imported; %3 are left out.")
                            .arg(kMaxRecords)
                            .arg(count)
                            .arg(count - kMaxRecords));
}

std::optional<QVariantList> CCDFinderImportDialog::getData() const
{
    // A record whose size is still to come is measured now.
    const auto complete = [this](QVariantMap record) {
        const QString path = record.value(QStringLiteral("Path")).toString();
        // A path still in m_sizesOwners has had no size delivered. It is measured on the calling
        // thread, which can take a while for a large folder, and only the returned copy is
        // changed.
        if (m_sizesOwners.contains(path))
            record.insert(QStringLiteral("File Size"), CCDSizeString(CCDSizeForFolder(path)));
        return record;
    };
    QVariantList list;
    if (!m_table)
        return std::nullopt;
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model lists rows in no promised order; sorting gives the records in table
    // order, which also decides which ones fall under the limit.
    std::sort(rows.begin(), rows.end());
    if (!rows.isEmpty()) {
        for (int row : rows) {
            if (list.size() >= kMaxRecords)
                break;
            list << complete(m_model->record(row));
        }
        return list;
    }
    // No folder selected and no rows selected means there is nothing to import, which is told
    // apart from an empty list.
    if (m_tree->selectedItems().isEmpty())
        return std::nullopt;
    // With no rows selected, every file shown counts, up to the same limit that the note
    // announces.
    for (int row = 0; row < m_model->rowCount() && list.size() < kMaxRecords; ++row)
        list << complete(m_model->record(row));
    return list;
}

void CCDFinderImportDialog::saveDialogPosition()
{
    CCDDialogPosition::save(kPositionKey, m_window, m_splitView);
}

void CCDFinderImportDialog::end(int code)
{
    // Stopping leaves m_sizesOwners filled, so a receiver of sheetDidEnd that calls getData still
    // gets the outstanding sizes measured.
    stopSizes();
    saveDialogPosition();
    if (m_window)
        m_window->hide();
    Q_EMIT sheetDidEnd(code);
}
