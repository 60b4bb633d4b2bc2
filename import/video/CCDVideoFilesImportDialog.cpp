/*
 * Lets the user choose a folder, searches it for video files and imports those picked from a
 * folder tree and a file table. loadData builds a scan and a folder tree, on the long-work runner
 * when it is free, and hands both over under a mutex; updateControls then fills the tree. From
 * there updateFilteredAll derives the table from the selected folders, the search text and the
 * sort column, and m_filteredVideoList stays in step with the table rows. The import methods read
 * that list by row number, while moveRows edits the scan's own file order and derives the table
 * again.
 */
#include "import/video/CCDVideoFilesImportDialog.h"

#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "import/core/CCDDialogPosition.h"
#include "import/music/CCDTrackValues.h"
#include "import/core/CCImportMimeTypes.h"
#include "widgets/GUIBinder.h"
#include "widgets/CCWindowPlacement.h"

#include <QCollator>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

const QString kFolderKey = QStringLiteral("VideoFilesCustomFolder");
const QString kPositionKey = QStringLiteral("FTVideoFilesDialogPosition");
// Tree items keep their folder's path under this role; updateFilteredAll reads it back to learn
// which folders are selected.
constexpr int kItemRole = Qt::UserRole + 1;

QString defaultFolder()
{
    return QDir::home().filePath(QStringLiteral("Movies/"));
}

// The direction slot of a column: the file name and the row number share the first.
int directionSlot(int column)
{
    switch (column) {
    case CCDVideoFilesImportDialog::Duration: return 1;
    case CCDVideoFilesImportDialog::FileSize: return 2;
    case CCDVideoFilesImportDialog::FileKind: return 3;
    default: return 0;
    }
}

// The table: drags carry what the dialog says, and a drop from the table itself moves rows.
class VideoTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    // Set by buildWindow right after construction; without it the table offers no drag data and
    // refuses drops.
    CCDVideoFilesImportDialog *dialog = nullptr;

protected:
    QStringList mimeTypes() const override { return {CCImportMimeTypes::kVideosList}; }
    // Returns null when the rows cannot be reordered, and the view then starts no drag at all.
    QMimeData *mimeData(const QList<QTableWidgetItem *> &items) const override
    {
        return dialog ? dialog->dragData(rowsOf(items)) : nullptr;
    }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->source() == this && dialog && dialog->canReorder())
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        // A move is accepted only over an existing cell, since moveRows needs a target row; the
        // empty area below the last row refuses it.
        if (event->source() == this && dialog && dialog->canReorder() && indexAt(event->position().toPoint()).isValid()) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    void dropEvent(QDropEvent *event) override
    {
        const QModelIndex target = indexAt(event->position().toPoint());
        // Only rows of this table move: nothing is read from the drag's data.
        if (event->source() != this || !dialog || !dialog->canReorder() || !target.isValid()) {
            event->ignore();
            return;
        }
        // The moved rows are read from the selection, before moveRows refills the table and the
        // row numbers change.
        QList<int> rows;
        for (const QModelIndex &index : selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        event->setDropAction(Qt::CopyAction); // the view removes nothing itself
        event->accept();
        dialog->moveRows(rows, target.row());
    }

private:
    // The view passes one item per selected cell, so a full row arrives several times. Each row is
    // kept once, in table order.
    static QList<int> rowsOf(const QList<QTableWidgetItem *> &items)
    {
        QList<int> rows;
        for (const QTableWidgetItem *item : items)
            if (!rows.contains(item->row()))
                rows << item->row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

} // namespace

// The scan starts as an empty object and not as null, because updateFilteredAll and updateControls
// read from it before a folder has been searched.
CCDVideoFilesImportDialog::CCDVideoFilesImportDialog(QObject *parent)
    : CCDImportDialogController(parent), m_scan(std::make_unique<CCDVideoScan>())
{
    // One flag per direction slot, true meaning ascending.
    m_sortDirectionsArray = {true, true, true, true};
    QSettings settings;
    // The folder of the last search is remembered between runs; the first time, the default folder
    // is stored right away.
    m_rootFolder = settings.value(kFolderKey).toString();
    if (m_rootFolder.isEmpty()) {
        m_rootFolder = defaultFolder();
        settings.setValue(kFolderKey, m_rootFolder);
    }
}

CCDVideoFilesImportDialog::~CCDVideoFilesImportDialog()
{
    // The job is ended first because loadData writes to this object's mutex and result members.
    CCLongWork::finishJobOf(this);
    delete m_window.data();
}

QDialog *CCDVideoFilesImportDialog::window() const
{
    const_cast<CCDVideoFilesImportDialog *>(this)->buildWindow();
    return m_window;
}

QString CCDVideoFilesImportDialog::labelSelectTextValue() const
{
    return vosk("Select files or folders to import");
}

// Builds the window once; later calls return at once. The opening sort at the end runs
// updateFilteredAll, which uses the tree, the table, the note and the Import button, so all of
// these must be created before it.
void CCDVideoFilesImportDialog::buildWindow()
{
    if (m_window)
        return;
    const WindowSkeleton skeleton = newWindowSkeleton(QStringLiteral("VideoFilesImportDialog"), vosk("Video Files"));
    QDialog *dialog = skeleton.dialog;
    m_window = dialog;
    m_labelSelect = skeleton.labelSelect;
    m_searchTextField = skeleton.search;
    m_splitView = skeleton.splitView;
    m_videoFolderOutlineView = new QTreeWidget(m_splitView);
    m_videoFolderOutlineView->setObjectName(QStringLiteral("folders"));
    m_videoFolderOutlineView->setHeaderLabels({vosk("Folders")});
    m_videoFolderOutlineView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_videoFolderOutlineView->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(214, 221, 229); }"));
    auto *table = new VideoTable(m_splitView);
    table->dialog = this;
    m_videosTableView = table;
    m_videosTableView->setObjectName(QStringLiteral("videos"));
    m_videosTableView->setColumnCount(ColumnCount);
    // The titles follow the column enumeration, and the cells written in updateFilteredAll have to
    // keep the same order.
    m_videosTableView->setHorizontalHeaderLabels(
        {QStringLiteral("#"), vosk("File Name"), vosk("Time"), vosk("File Size"), vosk("File Kind")});
    fillSplitView(m_splitView, m_videoFolderOutlineView, m_videosTableView);
    m_videosTableView->setDragEnabled(true);
    m_videosTableView->setAcceptDrops(true);
    m_videosTableView->setDragDropMode(QAbstractItemView::DragDrop);
    m_videosTableView->setDropIndicatorShown(true);
    QFont small = m_videosTableView->font();
    small.setPointSize(11);
    m_videosTableView->setFont(small);

    m_note = newNoteLabel(dialog);
    m_btnUpdate = new QPushButton(lableFor(vosk("Change Folder"), kLabelEllipsis), dialog);
    m_btnCancel = new QPushButton(vosk("Cancel"), dialog);
    m_btnImport = new QPushButton(vosk("Import"), dialog);
    m_btnImport->setDefault(true);

    layOut(dialog, m_labelSelect, m_searchTextField, m_splitView, m_note, m_btnUpdate, m_btnCancel, m_btnImport,
           QStringLiteral("import_video.html"));

    connect(m_btnUpdate, &QPushButton::clicked, this, [this] { loadDataFromVideoFolder(true); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        saveDialogPosition();
        end(0);
    });
    // m_wasLaunched is set before end(), whose signal may lead a receiver to ask for it.
    connect(m_btnImport, &QPushButton::clicked, this, [this] {
        saveDialogPosition();
        m_wasLaunched = true;
        end(1);
    });
    connect(dialog, &QDialog::rejected, this, [this] { Q_EMIT sheetDidEnd(0); });
    connect(m_videoFolderOutlineView, &QTreeWidget::itemSelectionChanged, this, [this] { updateFilteredAll(); });
    // Clicking a folder drops the row selection. With no row selected, chosenRows takes all the
    // files shown, so the click chooses the whole folder for import.
    connect(m_videoFolderOutlineView, &QTreeWidget::itemClicked, this, [this] {
        if (m_videosTableView->rowCount() > 0)
            m_videosTableView->clearSelection();
    });
    connect(m_videosTableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { clickColumn(column); });

    CCDDialogPosition::restore(kPositionKey, dialog, m_splitView, QSize(720, 460), {200, 520});
    // The opening click on the file name: the list opens sorted by file name, descending.
    clickColumn(FileName);
    updateControls();
}

void CCDVideoFilesImportDialog::beginSheetModalForWindow(QWidget *window)
{
    buildWindow();
    CCWindowPlacement::attachAsSheet(m_window, window);
    m_window->open();
    // Only the first opening asks for a folder; later ones show the tree that is already loaded.
    // Passing true makes the panel start at the remembered folder.
    if (!m_videoFolderList)
        loadDataFromVideoFolder(true);
}

void CCDVideoFilesImportDialog::loadDataFromVideoFolder(bool force)
{
    buildWindow();
    // Unless forced, an existing listing is kept as long as its folder is still there.
    if (!force && m_videoFolderList && QFileInfo(m_rootFolder).isDir())
        return;
    const QString folder = chooseFolder(m_window, QStringLiteral("VideoFolderOpenPanel"), force ? m_rootFolder : QString());
    m_videoFolderOutlineView->clearSelection();
    m_videosTableView->clearSelection();
    // An empty answer from the panel leaves the loaded tree and scan in place.
    if (!folder.isEmpty())
        listFolder(folder);
}

// Searches on the runner, or directly when there is no runner or it is busy. On the runner this
// returns before the search is done, and folderLoaded tells when the list is ready.
void CCDVideoFilesImportDialog::listFolder(const QString &path)
{
    buildWindow();
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner && !runner->isRunning()) {
        // The method is launched by its name, so a renamed loadData must be renamed in this string
        // as well.
        runner->launch(this, "loadData", m_window, path, lableFor(vosk("Importing video files"), kLabelEllipsis));
        return;
    }
    loadData(path);
}

void CCDVideoFilesImportDialog::loadData(const QVariant &pathValue)
{
    // Runs on the worker: it builds a new scan and tree and touches nothing else of the dialog.
    QString path = QDir::cleanPath(pathValue.toString());
    // A path that says nothing, empty or ".", falls back to the home folder.
    if (path.isEmpty() || path == QLatin1String("."))
        path = QDir::homePath();
    QString name = QFileInfo(path).fileName();
    // The root folder "/" has no file name, so its path serves as the name in the tree.
    if (name.isEmpty())
        name = path;
    auto scan = std::make_unique<CCDVideoScan>();
    // The scan gets the shared cancel check, so a stopped job can end the search early;
    // updateControls then says that it is incomplete.
    scan->cancelled = &CCDImportDialogController::importCancelled;
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner && runner->isRunning() && runner->setStatus) {
        const QString status = lableFor(vosk("Importing video files"), kLabelEllipsis);
        // The lambda holds its own copy of the status text and adds the running count, as in "...
        // 12".
        scan->progress = [runner, status](int found) { runner->setStatus(status + QStringLiteral(" %1").arg(found)); };
    }
    auto tree = std::make_unique<CCDVideoFolderItem>(name, path, *scan);
    {
        // Scan and tree come from the same search and are published under one lock, so the dialog
        // cannot pair a new tree with an older scan.
        std::lock_guard<std::mutex> lock(m_loadMutex);
        m_loadedScan = std::move(scan);
        m_loadedTree = std::move(tree);
    }
    auto take = [this, path] {
        {
            std::lock_guard<std::mutex> lock(m_loadMutex);
            // If a tree was already taken by an earlier call, there is nothing left to do.
            if (!m_loadedTree)
                return;
            // The tree widget has to be empty or updateControls will not fill it. It is cleared
            // while the old scan is still in place, because clearing a selection can run
            // updateFilteredAll, which reads the scan.
            m_videoFolderOutlineView->clear();
            m_scan = std::move(m_loadedScan);
            m_videoFolderList = std::move(m_loadedTree);
        }
        m_rootFolder = path;
        QSettings settings;
        // Stored once the search has delivered, so the next dialog starts from this folder.
        settings.setValue(kFolderKey, path);
        updateControls();
        Q_EMIT folderLoaded();
    };
    // Widgets may only be touched in the dialog's own thread; a worker therefore queues the step,
    // while a direct call runs it at once.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, take, Qt::QueuedConnection);
    else
        take();
}

// Copies the folder tree into tree items, depth first. Items keep the path and no pointer to the
// folder, so they stay usable when the folder list is replaced.
void CCDVideoFilesImportDialog::addChildren(QTreeWidgetItem *item, const CCDVideoFolderItem *folder)
{
    for (int i = 0; i < folder->childCount(); ++i) {
        const CCDVideoFolderItem *child = folder->childAtIndex(i);
        auto *node = new QTreeWidgetItem(item, {child->name()});
        node->setData(0, kItemRole, child->path());
        addChildren(node, child);
    }
}

void CCDVideoFilesImportDialog::updateControls()
{
    // Filling the tree and selecting its root would otherwise run updateFilteredAll through the
    // selection signal; it is called once below instead.
    const QSignalBlocker blocker(m_videoFolderOutlineView);
    // The tree is filled only when empty, so calling this again keeps the user's folder selection.
    if (m_videoFolderList && m_videoFolderOutlineView->topLevelItemCount() == 0) {
        auto *root = new QTreeWidgetItem(m_videoFolderOutlineView, {m_videoFolderList->name()});
        root->setData(0, kItemRole, m_videoFolderList->path());
        addChildren(root, m_videoFolderList.get());
        m_videoFolderOutlineView->setCurrentItem(root);
        // With the root selected, the table opens with the files of the whole searched folder.
        root->setSelected(true);
        m_videoFolderOutlineView->scrollToItem(root);
        m_videosTableView->clearSelection();
        m_videoFolderOutlineView->setFocus();
    }
    updateFilteredAll();
    // Comes after updateFilteredAll, which shows or hides the note by the number of files and
    // would hide this message again.
    if (m_scan->wasCancelled) {
        m_note->setText(vosk("The search was stopped: not every folder was looked through."));
        m_note->show();
    }
}

void CCDVideoFilesImportDialog::setFilter(const QString &filter)
{
    m_filterString = filter;
    // The field is written only when its text differs, so a call that comes from typing does not
    // set the text it has just read.
    if (m_searchTextField && m_searchTextField->text() != filter)
        m_searchTextField->setText(filter);
    if (m_videosTableView)
        updateFilteredAll();
}

// Each slot remembers its direction, and only a click on the slot used last turns it over. A first
// click on Time sorts ascending and a second descending; after a visit to File Size, Time comes
// back descending. File Name and # share slot 0, so clicking # right after File Name turns the
// shared direction over.
void CCDVideoFilesImportDialog::clickColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    const int slot = directionSlot(column);
    if (slot == m_lastClickedColumn)
        m_sortDirectionsArray[slot] = !m_sortDirectionsArray[slot];
    m_lastClickedColumn = slot;
    m_sortColumn = column;
    if (!m_videosTableView)
        return;
    markSortColumn(m_videosTableView, column);
    m_videosTableView->horizontalHeader()->setSortIndicator(
        column, m_sortDirectionsArray[slot] ? Qt::AscendingOrder : Qt::DescendingOrder);
    updateFilteredAll();
}

// Derives the table anew in five steps: remember the selected files, collect the files of the
// chosen folders, sort them, write the cells, and select the remembered files again.
void CCDVideoFilesImportDialog::updateFilteredAll()
{
    QStringList selectedPaths;
    // Rows are remembered by path, and this must happen before the list is cleared, because row
    // numbers index into it and change with each sort or filter.
    for (const QModelIndex &index : m_videosTableView->selectionModel()->selectedRows())
        selectedPaths << m_filteredVideoList.value(index.row()).value(QStringLiteral("Path")).toString();
    m_filteredVideoList.clear();
    QStringList folders;
    for (QTreeWidgetItem *item : m_videoFolderOutlineView->selectedItems()) {
        QString folder = item->data(0, kItemRole).toString();
        if (folder.isEmpty())
            folder = m_rootFolder;
        // A folder inside one that is already taken adds nothing and is skipped.
        if (std::none_of(folders.begin(), folders.end(), [&](const QString &taken) {
                return CCDVideoFolderItem::isInside(folder, taken);
            }))
            folders << folder;
    }
    int counter = 0;
    for (const QString &folder : std::as_const(folders))
        for (const QVariantMap &file : std::as_const(m_scan->files)) {
            if (!CCDVideoFolderItem::isInside(file.value(QStringLiteral("Path")).toString(), folder))
                continue;
            // Covers the opposite order, where a subfolder was taken before its parent. With
            // "/m/a" and then "/m", the file "/m/a/x.mov" is listed under "/m/a" and passed over
            // under "/m", so it appears once.
            if (std::any_of(folders.begin(), folders.end(), [&](const QString &other) {
                    return other != folder && CCDVideoFolderItem::isInside(other, folder)
                        && CCDVideoFolderItem::isInside(file.value(QStringLiteral("Path")).toString(), other);
                }))
                continue;
            if (!m_filterString.isEmpty()
                && !file.value(QStringLiteral("File Name")).toString().contains(m_filterString, Qt::CaseInsensitive))
                continue;
            QVariantMap record = file;
            // Numbered from 0 before sorting, in the order of collection. Sorting by # uses this
            // number, so it brings back the scan's own order; the number displayed in the first
            // column is the row's position instead.
            record.insert(QStringLiteral("Playlist Track ID"), counter++);
            m_filteredVideoList << record;
        }

    const int slot = directionSlot(m_sortColumn);
    const bool ascending = m_sortDirectionsArray.value(slot, true);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits in names compare as numbers, so "clip 2" comes before "clip 10".
    collator.setNumericMode(true);
    const QHash<QString, qint64> &bytes = m_scan->bytes;
    auto compare = [&](const QVariantMap &a, const QVariantMap &b) -> int {
        auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        switch (m_sortColumn) {
        case Number:
            return order(a.value(QStringLiteral("Playlist Track ID")).toInt(), b.value(QStringLiteral("Playlist Track ID")).toInt());
        case Duration:
            return order(a.value(QStringLiteral("Total Time Seconds")).toDouble(), b.value(QStringLiteral("Total Time Seconds")).toDouble());
        // Sizes are compared by the scan's byte counts, found by path, because the record's "File
        // Size" is the text for display.
        case FileSize:
            return order(bytes.value(a.value(QStringLiteral("Path")).toString()), bytes.value(b.value(QStringLiteral("Path")).toString()));
        case FileKind:
            return collator.compare(a.value(QStringLiteral("File Kind")).toString(), b.value(QStringLiteral("File Kind")).toString());
        default:
            return collator.compare(a.value(QStringLiteral("File Name")).toString(), b.value(QStringLiteral("File Name")).toString());
        }
    };
    // Files that compare equal keep the order of collection in both directions, as the sort is
    // stable and the comparison strict.
    std::stable_sort(m_filteredVideoList.begin(), m_filteredVideoList.end(),
                     [&](const QVariantMap &a, const QVariantMap &b) {
                         const int c = compare(a, b);
                         return ascending ? c < 0 : c > 0;
                     });

    m_videosTableView->clearContents();
    m_videosTableView->setRowCount(int(m_filteredVideoList.size()));
    for (int row = 0; row < m_filteredVideoList.size(); ++row) {
        const QVariantMap &record = m_filteredVideoList.at(row);
        const QStringList cells = {QString::number(row + 1), record.value(QStringLiteral("File Name")).toString(),
                                   record.value(QStringLiteral("Total Time")).toString(),
                                   record.value(QStringLiteral("File Size")).toString(),
                                   record.value(QStringLiteral("File Kind")).toString()};
        for (int c = 0; c < cells.size(); ++c)
            m_videosTableView->setItem(row, c, new QTableWidgetItem(cells.at(c)));
        // Files without a poster picture simply get no icon.
        const QImage poster = m_scan->posters.value(record.value(QStringLiteral("Path")).toString());
        if (!poster.isNull())
            m_videosTableView->item(row, FileName)->setIcon(QIcon(QPixmap::fromImage(poster.scaled(32, 24, Qt::KeepAspectRatio))));
    }
    bool scrolled = false;
    for (int row = 0; row < m_filteredVideoList.size(); ++row)
        if (selectedPaths.contains(m_filteredVideoList.at(row).value(QStringLiteral("Path")).toString())) {
            // Adds to the selection row by row. A remembered file that the filter or folder choice
            // has removed is dropped, and no other row is selected in its place: an empty
            // selection means all the files shown.
            m_videosTableView->selectionModel()->select(m_videosTableView->model()->index(row, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // Scrolls only to the topmost of the selected rows.
            if (!scrolled)
                m_videosTableView->scrollToItem(m_videosTableView->item(row, 0));
            scrolled = true;
        }
    // Depends on the files shown and not on a selection, since an import without selected rows
    // takes all of them.
    m_btnImport->setEnabled(!m_filteredVideoList.isEmpty());
    const qsizetype count = m_filteredVideoList.size();
    m_note->setVisible(count > kMaxRecords);
    if (count > kMaxRecords)
        m_note->setText(vosk("Only the first %1 of %2 files can be imported; %3 are left out.")
                            .arg(kMaxRecords)
                            .arg(count)
                            .arg(count - kMaxRecords));
}

// Rows can be dragged only while they are sorted by #, which follows the order of m_scan->files
// that moveRows rewrites, and while exactly one folder is selected, so that rows of several
// folders are not mixed.
bool CCDVideoFilesImportDialog::canReorder() const
{
    return m_videoFolderOutlineView && m_videoFolderOutlineView->selectedItems().size() == 1 && m_sortColumn == Number;
}

// Packs the records of the rows as a compact JSON array and skips row numbers outside the list.
// The table's own drop does not read this data; it uses the selection.
QMimeData *CCDVideoFilesImportDialog::dragData(const QList<int> &rows) const
{
    if (!canReorder() || rows.isEmpty())
        return nullptr;
    QJsonArray records;
    for (int row : rows)
        if (row >= 0 && row < m_filteredVideoList.size())
            records.append(QJsonObject::fromVariantMap(m_filteredVideoList.at(row)));
    auto *data = new QMimeData;
    data->setData(CCImportMimeTypes::kVideosList, QJsonDocument(records).toJson(QJsonDocument::Compact));
    return data;
}

// Changes the order in the scan itself, so that it survives filtering and sorting. Files A B C D
// with D dropped on B: A B C are kept, B is at position 1, and the result is A D B C. Files hidden
// by the filter keep their order among themselves.
void CCDVideoFilesImportDialog::moveRows(const QList<int> &rows, int row)
{
    if (!canReorder() || row < 0 || row >= m_filteredVideoList.size())
        return;
    QStringList moved;
    for (int r : rows)
        if (r >= 0 && r < m_filteredVideoList.size())
            moved << m_filteredVideoList.at(r).value(QStringLiteral("Path")).toString();
    if (moved.isEmpty())
        return;
    // The target is remembered by path, because its position in the complete file list can differ
    // from its row in the table.
    const QString before = m_filteredVideoList.at(row).value(QStringLiteral("Path")).toString();
    QList<QVariantMap> kept, taken;
    // Both lists are filled in scan order, so several moved files keep their order among
    // themselves.
    for (const QVariantMap &file : std::as_const(m_scan->files))
        (moved.contains(file.value(QStringLiteral("Path")).toString()) ? taken : kept) << file;
    // Put the moved files before the drop row's file (or at its place when it was moved itself).
    qsizetype at = kept.size();
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (kept.at(i).value(QStringLiteral("Path")).toString() == before) {
            at = i;
            break;
        }
    // The target is not among the kept files here, so the place is found by counting the unmoved
    // files before it. Moving B and D of A B C D onto D counts A and C, giving position 2 and the
    // order A C B D.
    if (moved.contains(before)) {
        at = 0;
        for (const QVariantMap &file : std::as_const(m_scan->files)) {
            if (file.value(QStringLiteral("Path")).toString() == before)
                break;
            if (!moved.contains(file.value(QStringLiteral("Path")).toString()))
                ++at;
        }
    }
    for (qsizetype i = 0; i < taken.size(); ++i)
        kept.insert(at + i, taken.at(i));
    m_scan->files = kept;
    // Refilling gives the files new numbers and selects the moved ones again by path.
    updateFilteredAll();
}

// Decides what an import takes, for getData and getArtWorks alike: the selected rows from top to
// bottom, or all rows shown when none is selected but a folder is. The list is cut at kMaxRecords,
// which drops the lowest rows.
QList<int> CCDVideoFilesImportDialog::chosenRows() const
{
    QList<int> rows;
    if (!m_videosTableView)
        return rows;
    for (const QModelIndex &index : m_videosTableView->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && !m_videoFolderOutlineView->selectedItems().isEmpty())
        for (int row = 0; row < m_filteredVideoList.size(); ++row)
            rows << row;
    if (rows.size() > kMaxRecords)
        rows.resize(kMaxRecords);
    return rows;
}

std::optional<QVariantList> CCDVideoFilesImportDialog::getData() const
{
    const QList<int> rows = chosenRows();
    if (rows.isEmpty())
        return std::nullopt;
    // Adds up the running time of the chosen files only, before the records are built, because
    // each record carries the same total.
    double total = 0;
    for (int row : rows)
        total += m_filteredVideoList.at(row).value(QStringLiteral("Total Time Seconds")).toDouble();
    QVariantList list;
    for (int row : rows) {
        QVariantMap record = m_filteredVideoList.at(row);
        // Fractions of a second are cut off after adding: 61.5 and 30.7 give 92. A total below one
        // second adds no "Total Duration" field.
        if (qint64(total) != 0)
            record.insert(QStringLiteral("Total Duration"), getSecondsString(qint64(total)));
        list << record;
    }
    return list;
}

// Builds one picture entry per chosen file for the preview catalog, from the same rows as getData.
// A record without a path is left out, so the two lists can differ in length.
std::optional<QList<QVariantMap>> CCDVideoFilesImportDialog::getArtWorks() const
{
    const QList<int> rows = chosenRows();
    if (rows.isEmpty())
        return std::nullopt;
    QList<QVariantMap> pictures;
    for (int row : rows) {
        const QVariantMap &record = m_filteredVideoList.at(row);
        const QString path = record.value(QStringLiteral("Path")).toString();
        if (path.isEmpty())
            continue;
        QVariantMap picture{{QStringLiteral("name"), QStringLiteral("QT_MOVIE_FILE") + path},
                            {QStringLiteral("hint"), record.value(QStringLiteral("Name")).toString()}};
        const QImage poster = m_scan->posters.value(path);
        // The entry is kept without a poster as well; it then has only its name and hint.
        if (!poster.isNull())
            picture.insert(QStringLiteral("image"), poster);
        pictures << picture;
    }
    return pictures;
}

void CCDVideoFilesImportDialog::saveDialogPosition()
{
    CCDDialogPosition::save(kPositionKey, m_window, m_splitView);
}

// The window is hidden before the signal goes out. The size is not saved here, so the buttons save
// it before they call this.
void CCDVideoFilesImportDialog::end(int code)
{
    if (m_window)
        m_window->hide();
    Q_EMIT sheetDidEnd(code);
}
