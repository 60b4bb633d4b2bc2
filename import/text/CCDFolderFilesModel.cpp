/*
 * Serves a flat, read-only table over records that stay in their folders. show() filters the
 * entries of the given folders into (folder, index) pairs, has sortedRows() work out an order and
 * swaps the result into m_rows within a model reset. data(), path() and record() then look through
 * those pairs at the folder's current contents, so no text is copied into the model. The folder
 * pointers are not owned: clear() or another show() has to come before a shown folder is
 * destroyed.
 */
#include "import/text/CCDFolderFilesModel.h"

#include "foundation/FTBundle.h"
#include "import/text/CCDDirectoryItem.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// The rank of each value among the distinct values, in the order of the table's names.
std::vector<int> ranksOf(const std::vector<const QString *> &values)
{
    // Each distinct text first gets a number in order of appearance, so the name comparison runs
    // only between distinct texts and the rows are later sorted by plain integers. For "b", "a",
    // "b" the numbers are 0, 1, 0; sorting the distinct texts gives order 1, 0, and the returned
    // ranks are 1, 0, 1.
    QHash<QString, int> distinct;
    std::vector<const QString *> uniques;
    std::vector<int> ranks(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        auto it = distinct.constFind(*values[i]);
        if (it == distinct.constEnd()) {
            it = distinct.insert(*values[i], int(uniques.size()));
            uniques.push_back(values[i]);
        }
        ranks[i] = it.value();
    }
    std::vector<int> order(uniques.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return CCDCompareFileNames(*uniques[size_t(a)], *uniques[size_t(b)]) < 0; });
    std::vector<int> rankOfUnique(uniques.size());
    for (size_t r = 0; r < order.size(); ++r)
        rankOfUnique[size_t(order[r])] = int(r);
    for (int &rank : ranks)
        rank = rankOfUnique[size_t(rank)];
    return ranks;
}

// The row order that sorts `keys` (equal keys keep their order).
template<class Key>
std::vector<int> stableOrder(const std::vector<Key> &keys, bool ascending)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending swaps the operands instead of reversing the result, which would also reverse
    // equal keys. Keys 5, 7, 5 give 0, 2, 1 ascending and 1, 0, 2 descending: row 0 stays ahead of
    // row 2 both times.
    if (ascending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(b)] < keys[size_t(a)]; });
    return order;
}

} // namespace

CCDFolderFilesModel::CCDFolderFilesModel(QObject *parent) : QAbstractTableModel(parent) {}

const CCDFileEntry &CCDFolderFilesModel::Row::entry() const
{
    // Looked up at each call, so a size stored in the folder later is seen without rebuilding the
    // rows. The index holds only while the folder's entries keep their places.
    return folder->entries()[size_t(index)];
}

void CCDFolderFilesModel::show(const QList<CCDDirectoryItem *> &folders, const QString &filter, int column, bool ascending)
{
    // Only the filter is folded here; `searched` is compared as it stands and has to be folded
    // already for case not to matter.
    const QString folded = filter.toCaseFolded();
    std::vector<Row> rows;
    for (const CCDDirectoryItem *folder : folders) {
        const std::vector<CCDFileEntry> &entries = folder->entries();
        rows.reserve(rows.size() + entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            if (folded.isEmpty() || entries[i].searched.contains(folded))
                rows.push_back({folder, int(i)});
    }
    // The order lists positions in `rows`: 2, 0, 1 means that the third row is shown first.
    // Filtering and sorting finish before the reset begins, so views never see a half-built table.
    const std::vector<int> order = sortedRows(rows, column, ascending, folders.size() == 1);
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (int row : order)
        sorted.push_back(rows[size_t(row)]);
    // A reset invalidates the views' indexes and selection; rowsOfPaths() can find the same
    // records again afterwards.
    beginResetModel();
    m_rows = std::move(sorted);
    endResetModel();
}

std::vector<int> CCDFolderFilesModel::sortedRows(const std::vector<Row> &rows, int column, bool ascending, bool oneFolder)
{
    switch (column) {
    case DateModified:
    case FileSize: {
        // Dates by their time, sizes by their bytes (not as texts: "740 B" is less than "2.0 KB").
        std::vector<qint64> keys;
        keys.reserve(rows.size());
        for (const Row &row : rows)
            keys.push_back(column == DateModified ? row.entry().modifiedMs : row.entry().bytes);
        return stableOrder(keys, ascending);
    }
    case FileKind: {
        std::vector<const QString *> values;
        values.reserve(rows.size());
        for (const Row &row : rows)
            values.push_back(&row.entry().kind);
        return stableOrder(ranksOf(values), ascending);
    }
    default: {
        // By name. A folder's records come in name order, and its names differ.
        if (oneFolder) {
            std::vector<int> order(rows.size());
            std::iota(order.begin(), order.end(), 0);
            // Plain reversal is enough here because there are no equal names whose order would
            // have to be kept.
            if (!ascending)
                std::reverse(order.begin(), order.end());
            return order;
        }
        // Different folders may hold the same name; such rows stay in the order in which the
        // folders were passed.
        std::vector<const QString *> values;
        values.reserve(rows.size());
        for (const Row &row : rows)
            values.push_back(&row.entry().name);
        return stableOrder(ranksOf(values), ascending);
    }
    }
}

void CCDFolderFilesModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QVariantMap CCDFolderFilesModel::record(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return QVariantMap();
    const Row &shown = m_rows[size_t(row)];
    // The index was taken from entries(), so folderContent() must list the same records in the
    // same order.
    return shown.folder->folderContent().value(shown.index);
}

QString CCDFolderFilesModel::path(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].entry().path : QString();
}

QList<int> CCDFolderFilesModel::rowsOfPaths(const QStringList &paths) const
{
    QList<int> rows;
    if (paths.isEmpty())
        return rows;
    // The set allows one pass over the table. The result follows the table's order, not that of
    // `paths`, and leaves out paths the filter hides.
    const QSet<QString> wanted(paths.cbegin(), paths.cend());
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (wanted.contains(m_rows[row].entry().path))
            rows << int(row);
    return rows;
}

void CCDFolderFilesModel::sizeChanged(const CCDDirectoryItem *folder, const QString &path)
{
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].folder == folder && m_rows[row].entry().path == path) {
            // Only the size cell is repainted. The row keeps its place even when sorted by size,
            // until the next show().
            const QModelIndex cell = index(int(row), FileSize);
            Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
        }
}

QVariant CCDFolderFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Indexed by Column, so the titles must stay in the order of that enum.
    static const char *const titles[] = {"#", "File Name", "Date Modified", "File Size", "File Kind"};
    if (section == Number)
        return QStringLiteral("#");
    return section > Number && section < ColumnCount ? FTLocalizedString(titles[section], "vosk") : QVariant();
}

int CCDFolderFilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CCDFolderFilesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CCDFolderFilesModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= m_rows.size())
        return QVariant();
    const CCDFileEntry &entry = m_rows[size_t(index.row())].entry();
    switch (index.column()) {
    // The number is the place in the current order, counted from 1; it does not follow a record
    // through a sort.
    case Number: return QString::number(index.row() + 1);
    case FileName: return entry.name;
    case DateModified: return entry.modified;
    case FileSize: return entry.size;
    case FileKind: return entry.kind;
    default: return QVariant();
    }
}
