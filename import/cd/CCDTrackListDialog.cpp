/*
 * Shows the records of an import source in a table beside an outline of lists, with filtering,
 * sorting, reordering by drag and a sheet that ends in import or cancel. The window is built on
 * first need, and a click on the first sort column then fills it. Outline selections, filter
 * changes and header clicks all lead to updateFilteredAll(), which rebuilds m_shown, the list that
 * the table model reads through a pointer. getData() takes the records to import from m_shown.
 * end() leaves a snapshot under a mutex for other threads, which must not touch the widgets.
 */
#include "import/cd/CCDTrackListDialog.h"

#include "foundation/FTBundle.h"
#include "import/core/CCDDialogPosition.h"
#include "widgets/GUIBinder.h"
#include "widgets/CCWindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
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

const QString kPlaylistTrackId = QStringLiteral("Playlist Track ID");

// A double is written with at most six significant digits, so 3.14159265 shows as 3.14159;
// QVariant's own conversion would give all its digits.
QString valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble());
    return value.toString();
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Compares as numbers only when both values have a number type, so 9 comes before 10. Otherwise
// the texts are compared without regard to case, where "10" comes before "9" and a missing value,
// being empty text, comes first.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return valueText(a).compare(valueText(b), Qt::CaseInsensitive);
}

} // namespace

// ---- The table -----------------------------------------------------------------------------------

const QString CCDTrackTableModel::kSongsListType = QStringLiteral("application/x-lumora-songs-list");

// The rows belong to the caller and are not copied: the list must outlive the model, and each
// change to it has to be followed by reload().
CCDTrackTableModel::CCDTrackTableModel(const QList<QVariantMap> *rows, QList<CCDTrackColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(std::move(columns))
{
    // Names this table and this program in every payload: a drop of songs from anywhere else
    // is refused.
    m_token = QByteArray::number(QCoreApplication::applicationPid()) + ':'
              + QByteArray::number(QRandomGenerator::global()->generate64());
}

// A reset makes the attached view read everything again and forget its selection, which is why
// updateFilteredAll() notes the selected tracks beforehand.
void CCDTrackTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

// The number column shows the place in the table, row 0 as 1, and not a value of the record, so it
// counts from the top under every sort. A column without a key stays blank.
QString CCDTrackTableModel::cellText(const QVariantMap &record, const CCDTrackColumn &column, int row)
{
    if (column.identifier == QLatin1String("number"))
        return QString::number(row + 1);
    if (column.key.isEmpty())
        return QString();
    return valueText(record.value(column.key));
}

int CCDTrackTableModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: a valid parent must give 0, or the table would count as a tree.
    return parent.isValid() ? 0 : int(m_rows->size());
}

int CCDTrackTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CCDTrackTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows->size() || index.column() >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return cellText(m_rows->at(index.row()), m_columns.at(index.column()), index.row());
    return QVariant();
}

QVariant CCDTrackTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    return QVariant();
}

// Rows can be dragged but get no drop flag here; the invalid index, which stands for the space
// between and below the rows, accepts drops while reordering is on.
Qt::ItemFlags CCDTrackTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    else if (m_reorderable)
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QStringList CCDTrackTableModel::mimeTypes() const
{
    return {kSongsListType};
}

QMimeData *CCDTrackTableModel::mimeData(const QModelIndexList &indexes) const
{
    // With a null result the view starts no drag, so this is what blocks dragging while the order
    // is fixed.
    if (!m_reorderable)
        return nullptr;
    // The view passes one index for each selected cell, so a row turns up once per column and is
    // kept once. Rows 4 and 1 end up as the token, a line feed and "1,4,".
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        if (!rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    QByteArray payload = m_token + '\n';
    for (int row : rows)
        payload += QByteArray::number(row) + ',';
    auto *data = new QMimeData;
    data->setData(kSongsListType, payload);
    return data;
}

// Reads a payload of mimeData() back. A foreign token, a damaged number or a row outside the
// present list refuses the whole drop, not just that entry. A result that has a value is never
// empty.
std::optional<QList<int>> CCDTrackTableModel::rowsOf(const QMimeData *data) const
{
    if (!data || !data->hasFormat(kSongsListType))
        return std::nullopt;
    const QByteArray payload = data->data(kSongsListType);
    const qsizetype newline = payload.indexOf('\n');
    if (newline < 0 || payload.left(newline) != m_token)
        return std::nullopt;
    QList<int> rows;
    for (const QByteArray &part : payload.mid(newline + 1).split(',')) {
        // The comma after the last number leaves an empty part: "1,4," splits into "1", "4" and
        // "".
        if (part.isEmpty())
            continue;
        bool ok = false;
        const int row = part.toInt(&ok);
        if (!ok || row < 0 || row >= m_rows->size())
            return std::nullopt;
        rows << row;
    }
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

bool CCDTrackTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                         const QModelIndex &parent) const
{
    Q_UNUSED(column);
    // Between rows only (a drop onto a row names the row as parent).
    return m_reorderable && action == Qt::MoveAction && !parent.isValid() && row >= -1 && rowsOf(data).has_value();
}

bool CCDTrackTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                      const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Dereferencing is valid because canDropMimeData() has just found a value for the same data.
    // In a table of 8 rows, a drop at -1 is reported as row 8.
    Q_EMIT rowsDropped(*rowsOf(data), row < 0 ? int(m_rows->size()) : row);
    // The dialog has put the rows in place; nothing is to be removed by the view.
    return false;
}

// ---- The dialog --------------------------------------------------------------------------------

CCDTrackListDialog::CCDTrackListDialog(QObject *parent, QList<CCDTrackColumn> columns, QString positionKey,
                                       QString firstSortColumn, int lastClickedColumn)
    : CCDImportDialogController(parent), m_columns(std::move(columns)), m_positionKey(std::move(positionKey)),
      m_firstSortColumn(std::move(firstSortColumn)), m_lastClickedColumn(lastClickedColumn)
{
    // Sized by the highest sort index and not by the number of columns, since clickColumn() uses
    // that index as subscript: indexes 0, 1 and 4 need five entries. Each column starts ascending.
    int indexes = 0;
    for (const CCDTrackColumn &column : std::as_const(m_columns))
        indexes = std::max(indexes, column.sortIndex + 1);
    m_sortDirections = QList<bool>(indexes, true);
}

CCDTrackListDialog::~CCDTrackListDialog()
{
    delete m_window.data();
}

// Asking for the window builds it, including the first sort and fill. The accessors below go
// through here, so their widgets exist when they are returned.
QDialog *CCDTrackListDialog::window() const
{
    const_cast<CCDTrackListDialog *>(this)->buildWindow();
    return m_window;
}

QTreeWidget *CCDTrackListDialog::outlineView() const
{
    window();
    return m_outline;
}

QTableView *CCDTrackListDialog::tableView() const
{
    window();
    return m_table;
}

QSplitter *CCDTrackListDialog::splitView() const
{
    window();
    return m_splitView;
}

void CCDTrackListDialog::buildWindow()
{
    if (m_window)
        return;
    const WindowSkeleton skeleton = newWindowSkeleton(QString(), QString());
    QDialog *dialog = skeleton.dialog;
    // Must be set this early: clickColumn() and updateFilteredAll(), which run at the end of the
    // build, call buildWindow() themselves and would start a second build without it.
    m_window = dialog;
    m_labelSelect = skeleton.labelSelect;
    m_search = skeleton.search;
    m_splitView = skeleton.splitView;
    m_splitView->setChildrenCollapsible(false);
    m_outline = new QTreeWidget(m_splitView);
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setHeaderHidden(true);
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outline->setMinimumWidth(100);
    m_table = new QTableView(m_splitView);
    m_table->setObjectName(QStringLiteral("songs"));
    // The model keeps the address of m_shown, so the list may be given new contents but has to
    // stay the same object.
    m_model = new CCDTrackTableModel(&m_shown, m_columns, this);
    m_table->setModel(m_model);
    fillSplitView(m_splitView, m_outline, m_table);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Drags stay within this table, drops go between rows instead of onto them, and the proposed
    // action is a move, the only one canDropMimeData() accepts.
    m_table->setDragDropMode(QAbstractItemView::InternalMove);
    m_table->setDragDropOverwriteMode(false);
    m_table->setDefaultDropAction(Qt::MoveAction);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setSectionsClickable(true);
    QFont small = m_table->font();
    // One point smaller, but not below 7: 13 becomes 12. A font sized in pixels reports -1 as its
    // point size and so gets 7.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    m_table->setFont(small);
    m_outline->setFont(small);

    m_note = newNoteLabel(dialog);
    m_btnUpdate = new QPushButton(dialog);
    m_btnUpdate->setObjectName(QStringLiteral("update"));
    m_btnCancel = new QPushButton(vosk("Cancel"), dialog);
    m_btnCancel->setObjectName(QStringLiteral("cancel"));
    m_btnImport = new QPushButton(vosk("Import"), dialog);
    m_btnImport->setObjectName(QStringLiteral("import"));
    m_btnImport->setDefault(true);

    layOut(dialog, m_labelSelect, m_search, m_splitView, m_note, m_btnUpdate, m_btnCancel, m_btnImport, helpPageName());

    connect(m_btnCancel, &QPushButton::clicked, this, [this] { end(0); });
    connect(m_btnImport, &QPushButton::clicked, this, [this] {
        // Set before end(), so that a receiver of sheetDidEnd() already finds it true.
        m_wasLaunched = true;
        end(1);
    });
    connect(dialog, &QDialog::rejected, this, [this] {
        // The close box: no geometry is kept; the buttons have already ended the sheet.
        if (m_window && m_window->result() == 0)
            Q_EMIT sheetDidEnd(0);
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { clickColumn(m_columns.value(section).identifier); });
    // Connected after setModel(), because that call gives the table a new selection model and the
    // connection would stay with the old one. While m_rebuilding is set the changes are only side
    // effects of a rebuild, which updates the buttons itself.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_rebuilding)
            return;
        tableSelectionChanged();
        updateButtons();
    });
    connect(m_outline, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_rebuilding)
            return;
        // The track list is rebuilt first, so outlineSelectionChanged() runs with m_shown matching
        // the new selection.
        updateFilteredAll();
        outlineSelectionChanged();
    });
    connect(m_outline, &QTreeWidget::itemPressed, this, [this] {
        // A click in the outline starts a new choice of tracks.
        if (!m_shown.isEmpty())
            m_table->clearSelection();
    });
    connect(m_outline, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *folder) {
        // A selection hidden inside the folder moves to the folder.
        const QList<QTreeWidgetItem *> selected = m_outline->selectedItems();
        // Climbs from each selected item to the folder. One item that does not lie inside, the
        // folder itself included, is enough to leave the selection alone.
        for (QTreeWidgetItem *item : selected) {
            QTreeWidgetItem *up = item->parent();
            while (up && up != folder)
                up = up->parent();
            if (!up)
                return;
        }
        m_outline->setCurrentItem(folder, 0, QItemSelectionModel::ClearAndSelect);
    });
    connect(m_model, &CCDTrackTableModel::rowsDropped, this, [this](const QList<int> &rows, int row) {
        // The rows are turned into records at once, since their numbers mean nothing any more when
        // m_shown is rebuilt.
        QList<QVariantMap> records;
        for (int r : rows)
            records << m_shown.value(r);
        moveRecords(records, row);
    });

    windowBuilt();
    restoreDialogPosition();
    // The first sort: a click on its column.
    clickColumn(m_firstSortColumn);
}

void CCDTrackListDialog::restoreDialogPosition()
{
    CCDDialogPosition::restore(m_positionKey, m_window, m_splitView, QSize(760, 460), {200, 560});
}

void CCDTrackListDialog::saveDialogPosition()
{
    CCDDialogPosition::save(m_positionKey, m_window, m_splitView);
}

void CCDTrackListDialog::beginSheetModalForWindow(QWidget *window)
{
    buildWindow();
    CCWindowPlacement::attachAsSheet(m_window, window);
    // An earlier sheet may have left 1 here from end(), whereas the handler of rejected() takes 0
    // as a close without a button.
    m_window->setResult(0);
    // open() returns at once; the result arrives later through sheetDidEnd().
    m_window->open();
    sheetOpened();
}

bool CCDTrackListDialog::hasSelectedRows() const
{
    // Widgets may be used only on their own thread, so another thread gets the state that end()
    // stored when the sheet was last ended with a code other than 0.
    if (QThread::currentThread() != thread()) {
        std::lock_guard<std::mutex> lock(m_snapshotMutex);
        return m_snapshotSelected;
    }
    return m_table && m_table->selectionModel()->hasSelection();
}

QList<std::pair<QVariantMap, int>> CCDTrackListDialog::artworkTracks() const
{
    // Another thread gets the stored tracks, or an empty list when no snapshot was taken yet. On
    // the dialog's thread the list is made afresh from the table, each record with its row.
    if (QThread::currentThread() != thread()) {
        std::lock_guard<std::mutex> lock(m_snapshotMutex);
        return m_artworkSnapshot.value_or(QList<std::pair<QVariantMap, int>>());
    }
    QList<std::pair<QVariantMap, int>> tracks;
    for (int row : rowsToImport())
        tracks.append({m_shown.at(row), row});
    return tracks;
}

void CCDTrackListDialog::end(int code)
{
    // Taken before sheetDidEnd() is emitted, so that work started by that signal can read it from
    // another thread. The tracks are gathered before the lock, which then covers just the
    // assignments. A cancelled sheet leaves the former snapshot as it was.
    if (code != 0) {
        const QList<std::pair<QVariantMap, int>> tracks = artworkTracks();
        std::lock_guard<std::mutex> lock(m_snapshotMutex);
        m_artworkSnapshot = tracks;
        m_snapshotSelected = m_table && m_table->selectionModel()->hasSelection();
    }
    saveDialogPosition();
    if (m_window) {
        m_window->setResult(1); // ended by a button: not a close
        m_window->hide();
    }
    Q_EMIT sheetDidEnd(code);
}

void CCDTrackListDialog::setFilter(const QString &filter)
{
    m_filterString = filter;
    // setText() moves the cursor to the end, so an equal text is not set again.
    if (m_search && m_search->text() != filter)
        m_search->setText(filter);
    // Without a window only the string is kept, and the first updateFilteredAll() applies it.
    if (m_model)
        updateFilteredAll();
}

void CCDTrackListDialog::clickColumn(const QString &identifier)
{
    buildWindow();
    int section = -1;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).identifier == identifier)
            section = i;
    if (section >= 0) {
        const CCDTrackColumn &column = m_columns.at(section);
        const int index = column.sortIndex;
        // Only a repeated click turns the direction, and each column remembers its own. Artist,
        // Artist, Album, Artist sorts Artist ascending, then descending, then Album ascending,
        // then Artist descending again.
        if (index == m_lastClickedColumn)
            m_sortDirections[index] = !m_sortDirections[index];
        m_lastClickedColumn = index;
        markSortColumn(m_table, section);
        // The number column sorts by the place each record was given in updateFilteredAll().
        // Durations sort by their seconds, because as text "10:00" would come before "9:59".
        m_sortKey = column.identifier == QLatin1String("number") ? kPlaylistTrackId
                    : column.key == QLatin1String("Total Time")   ? QStringLiteral("Total Time Seconds")
                                                                  : column.key;
        m_sortAscending = m_sortDirections[index];
        m_table->horizontalHeader()->setSortIndicatorShown(true);
        m_table->horizontalHeader()->setSortIndicator(section, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        updateFilteredAll();
    }
    switchReordering();
}

void CCDTrackListDialog::switchReordering()
{
    // A drop place says something about the list only while the rows are sorted by their place in
    // it; under a sort by artist, for example, the moved row would jump back. Several selected
    // outline items offer no single list to reorder.
    m_model->setReorderable(m_outline->selectedItems().size() == 1 && m_sortKey == kPlaylistTrackId);
}

// Rebuilds m_shown from the records that pass the filter, numbers and sorts them, and selects the
// same tracks again by rowIdentity(), since row numbers do not survive the rebuild. The listeners
// are told last, when the list, the selection and the buttons agree.
void CCDTrackListDialog::updateFilteredAll()
{
    buildWindow();
    // What stays selected: the rows of the same tracks.
    QStringList remembered;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        remembered << rowIdentity(m_shown.value(index.row()));

    static const char *const filterKeys[] = {"Name", "Total Time", "Artist", "Album", "Composer", "Year"};
    QList<QVariantMap> shown = collectRecords([this](const QVariantMap &record) {
        // An empty filter takes every record. Otherwise one field containing the text is enough,
        // in any case: "beat" finds the artist "The Beatles". A key missing from the record does
        // not match.
        bool take = m_filterString.isEmpty();
        for (const char *key : filterKeys) {
            if (take)
                break;
            const auto it = record.constFind(QString::fromLatin1(key));
            take = it != record.cend() && valueText(*it).contains(m_filterString, Qt::CaseInsensitive);
        }
        return take;
    });
    // Numbered after filtering and before sorting, so the value is the place among the records
    // shown and sorting by it brings back the collected order.
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i].insert(kPlaylistTrackId, int(i));
    if (!m_sortKey.isEmpty() && !shown.isEmpty()) {
        const QString key = m_sortKey;
        const bool ascending = m_sortAscending;
        // Equal values keep their collected order in both directions, because descending asks for
        // c > 0 instead of reversing the result.
        std::stable_sort(shown.begin(), shown.end(), [&](const QVariantMap &a, const QVariantMap &b) {
            const int c = compareValues(a.value(key), b.value(key));
            return ascending ? c < 0 : c > 0;
        });
    }
    // Keeps the selection handlers quiet while the reset empties the selection and the loop below
    // restores it; otherwise they would act on a half-finished state.
    m_rebuilding = true;
    m_shown = shown;
    m_model->reload();
    if (!remembered.isEmpty() && !m_shown.isEmpty()) {
        QItemSelection selection;
        int first = -1;
        for (int row = 0; row < m_shown.size(); ++row)
            if (remembered.contains(rowIdentity(m_shown.at(row)))) {
                // Spans the row from first to last column. Records that share an identity are all
                // selected.
                selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
                if (first < 0)
                    first = row;
            }
        // The selection is applied in one call, after which the table scrolls to the topmost
        // selected row.
        m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        if (first >= 0)
            m_table->scrollTo(m_model->index(first, 0));
    }
    m_rebuilding = false;
    shownListRebuilt();
    switchReordering();
    updateButtons();
    Q_EMIT shownListChanged();
}

// Selected rows win; with none selected, a selection in the outline stands for all shown rows, and
// without that there is nothing to import.
QList<int> CCDTrackListDialog::rowsToImport() const
{
    QList<int> rows;
    if (!m_table)
        return rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    if (!rows.isEmpty()) {
        // The selection may list rows in the order they were clicked: 7 and then 2 has to give 2,
        // 7, the order on screen.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    if (!m_outline->selectedItems().isEmpty())
        for (int row = 0; row < m_shown.size(); ++row)
            rows << row;
    return rows;
}

std::optional<QVariantList> CCDTrackListDialog::getData() const
{
    QList<int> rows = rowsToImport();
    if (rows.isEmpty())
        return std::nullopt;
    // Cut before the durations are added up, so the total covers only the records that are handed
    // over.
    if (rows.size() > kMaxRecords)
        rows = rows.mid(0, kMaxRecords);
    qint64 sum = 0;
    for (int row : rows)
        sum += m_shown.at(row).value(QStringLiteral("Total Time Seconds")).toLongLong();
    const QString total = sum != 0 ? durationText(sum) : QString();
    QVariantList records;
    records.reserve(rows.size());
    for (int row : rows) {
        // Works on a copy, so the total stays out of the records on display. Each record carries
        // the same total, and a sum of 0 adds none.
        QVariantMap copy = m_shown.at(row);
        if (sum != 0)
            copy.insert(QStringLiteral("Total Duration"), total);
        records << copy;
    }
    return records;
}

void CCDTrackListDialog::updateButtons()
{
    // Import depends on rows being shown and not on a selection, as rowsToImport() can fall back
    // to all of them.
    m_btnImport->setEnabled(!m_shown.isEmpty());
    const qsizetype count = rowsToImport().size();
    // The count is taken before getData() cuts it: with 250 tracks above the limit the note says
    // that 250 are left out.
    if (count > kMaxRecords) {
        m_note->setText(vosk("Only the first %1 of %2 tracks can be imported; %3 are left out.")
                            .arg(kMaxRecords)
                            .arg(count)
                            .arg(count - kMaxRecords));
        m_note->show();
    } else {
        m_note->clear();
        m_note->hide();
    }
}

// Returns the list with the moved records placed before the row they were dropped on, in the order
// of `moved`. With A B C D E shown, moving A and C to row 3 finds D as the place, keeps B D E and
// gives B A C D E. Records hidden by the filter are in `list` as well and keep their order.
QList<QVariantMap> CCDTrackListDialog::reorderedList(const QList<QVariantMap> &list, const QList<QVariantMap> &moved,
                                                     int row) const
{
    QStringList ids;
    for (const QVariantMap &record : moved)
        ids << rowIdentity(record);
    // The place: the first shown row from `row` on that is not moved.
    QString before;
    // Skipping moved rows matters when a row is dropped on its own place: it is taken out of the
    // list below and could not be found there as a mark.
    for (int r = std::max(0, row); r < m_shown.size() && before.isEmpty(); ++r)
        if (!ids.contains(rowIdentity(m_shown.at(r))))
            before = rowIdentity(m_shown.at(r));
    QList<QVariantMap> taken, kept;
    for (const QVariantMap &record : list)
        (ids.contains(rowIdentity(record)) ? taken : kept) << record;
    // Sorted by position in `ids`, so the result follows the order of the drag and not that of the
    // list.
    std::stable_sort(taken.begin(), taken.end(), [&](const QVariantMap &a, const QVariantMap &b) {
        return ids.indexOf(rowIdentity(a)) < ids.indexOf(rowIdentity(b));
    });
    // Without a row to stand before, the moved records go to the end of the whole list.
    qsizetype at = kept.size();
    if (!before.isEmpty())
        for (qsizetype i = 0; i < kept.size(); ++i)
            if (rowIdentity(kept.at(i)) == before) {
                at = i;
                break;
            }
    // Each insertion pushes the mark one place on, so adding i keeps the moved records in
    // sequence.
    for (qsizetype i = 0; i < taken.size(); ++i)
        kept.insert(at + i, taken.at(i));
    return kept;
}
