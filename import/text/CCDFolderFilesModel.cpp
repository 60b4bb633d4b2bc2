#include "import/text/CCDFolderFilesModel.h"

#include "foundation/FTBundle.h"
#include "import/text/CCDDirectoryItem.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <limits>
#include <numeric>

// One record as the table shows, searches and sorts it.
struct CCDFolderFilesModel::Entry
{
    const CCDDirectoryItem *folder = nullptr;
    int index = 0; // in the folder's records
    QString path;
    QString name;
    QString modified;
    QString created;
    QString size;
    qint64 bytes = -1; // -1 while not measured
    QString kind;
    qint64 modifiedMs = std::numeric_limits<qint64>::min(); // the lowest for none
};

struct CCDFolderFilesModel::Folder
{
    std::vector<Entry> entries;
    bool nameOrdered = true; // the records come in the table's name order
};

namespace {

const QString kPath = QStringLiteral("Path");
const QString kName = QStringLiteral("File Name With Ext");
const QString kModified = QStringLiteral("Date Modified");
const QString kCreated = QStringLiteral("Date Created");
const QString kSize = QStringLiteral("File Size");
const QString kKind = QStringLiteral("File Kind");

// The rank of each value among the distinct values, in the order of the table's names.
std::vector<int> ranksOf(const std::vector<const QString *> &values)
{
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
template <class Key> std::vector<int> stableOrder(const std::vector<Key> &keys, bool ascending)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    if (ascending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(b)] < keys[size_t(a)]; });
    return order;
}

} // namespace

CCDFolderFilesModel::CCDFolderFilesModel(QObject *parent) : QAbstractTableModel(parent) {}

CCDFolderFilesModel::~CCDFolderFilesModel() = default;

QString CCDFolderFilesModel::dateText(const QVariant &value)
{
    // "MMM d, yyyy" in English, written directly: the locale's formatter, asked once per record,
    // took most of a search through a big folder.
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = value.toDateTime().date();
    if (!date.isValid())
        return QString();
    return QLatin1String(months[date.month() - 1]) + QLatin1Char(' ') + QString::number(date.day())
        + QLatin1String(", ") + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

const CCDFolderFilesModel::Folder &CCDFolderFilesModel::folderOf(const CCDDirectoryItem *folder)
{
    std::shared_ptr<Folder> &made = m_folders[folder];
    if (made)
        return *made;
    made = std::make_shared<Folder>();
    const QList<QVariantMap> &records = folder->folderContent();
    made->entries.reserve(size_t(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        const QVariantMap &record = records.at(i);
        Entry entry;
        entry.folder = folder;
        entry.index = i;
        entry.path = record.value(kPath).toString();
        entry.name = record.value(kName).toString();
        const QVariant modified = record.value(kModified);
        entry.modified = dateText(modified);
        if (const QDateTime time = modified.toDateTime(); time.isValid())
            entry.modifiedMs = time.toMSecsSinceEpoch();
        entry.created = dateText(record.value(kCreated));
        entry.size = record.value(kSize).toString();
        entry.bytes = folder->byteSize(i);
        entry.kind = record.value(kKind).toString();
        if (!made->entries.empty() && made->nameOrdered)
            made->nameOrdered = CCDCompareFileNames(made->entries.back().name, entry.name) < 0;
        made->entries.push_back(std::move(entry));
    }
    return *made;
}

void CCDFolderFilesModel::show(
    const QList<CCDDirectoryItem *> &folders, const QString &filter, int column, bool ascending)
{
    std::vector<const Entry *> rows;
    bool nameOrdered = folders.size() == 1;
    for (const CCDDirectoryItem *folder : folders) {
        const Folder &entries = folderOf(folder);
        nameOrdered = nameOrdered && entries.nameOrdered;
        rows.reserve(rows.size() + entries.entries.size());
        for (const Entry &entry : entries.entries)
            if (filter.isEmpty() || entry.name.contains(filter, Qt::CaseInsensitive)
                || entry.size.contains(filter, Qt::CaseInsensitive)
                || entry.modified.contains(filter, Qt::CaseInsensitive)
                || entry.created.contains(filter, Qt::CaseInsensitive))
                rows.push_back(&entry);
    }
    const std::vector<int> order = sortedRows(rows, column, ascending, nameOrdered);
    std::vector<const Entry *> sorted;
    sorted.reserve(rows.size());
    for (int row : order)
        sorted.push_back(rows[size_t(row)]);
    beginResetModel();
    m_rows = std::move(sorted);
    endResetModel();
}

std::vector<int> CCDFolderFilesModel::sortedRows(
    const std::vector<const Entry *> &rows, int column, bool ascending, bool oneFolderInNameOrder) const
{
    switch (column) {
    case DateModified:
    case FileSize: {
        // Dates by their time, sizes by their bytes (not as texts: "740 B" is less than "2.0 KB").
        std::vector<qint64> keys;
        keys.reserve(rows.size());
        for (const Entry *entry : rows)
            keys.push_back(column == DateModified ? entry->modifiedMs : entry->bytes);
        return stableOrder(keys, ascending);
    }
    case FileKind: {
        std::vector<const QString *> values;
        values.reserve(rows.size());
        for (const Entry *entry : rows)
            values.push_back(&entry->kind);
        return stableOrder(ranksOf(values), ascending);
    }
    default: {
        // By name. One folder's records come in name order already, and its names differ.
        if (oneFolderInNameOrder) {
            std::vector<int> order(rows.size());
            std::iota(order.begin(), order.end(), 0);
            if (!ascending)
                std::reverse(order.begin(), order.end());
            return order;
        }
        std::vector<const QString *> values;
        values.reserve(rows.size());
        for (const Entry *entry : rows)
            values.push_back(&entry->name);
        return stableOrder(ranksOf(values), ascending);
    }
    }
}

void CCDFolderFilesModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_folders.clear();
    endResetModel();
}

QVariantMap CCDFolderFilesModel::record(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return QVariantMap();
    const Entry *entry = m_rows[size_t(row)];
    return entry->folder->folderContent().value(entry->index);
}

QString CCDFolderFilesModel::path(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)]->path : QString();
}

QList<int> CCDFolderFilesModel::rowsOfPaths(const QStringList &paths) const
{
    QList<int> rows;
    if (paths.isEmpty())
        return rows;
    const QSet<QString> wanted(paths.cbegin(), paths.cend());
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (wanted.contains(m_rows[row]->path))
            rows << int(row);
    return rows;
}

void CCDFolderFilesModel::sizeChanged(const CCDDirectoryItem *folder, const QString &path, qint64 bytes)
{
    const std::shared_ptr<Folder> entries = m_folders.value(folder);
    if (!entries)
        return;
    for (Entry &entry : entries->entries) {
        if (entry.path != path)
            continue;
        entry.size = CCDSizeString(bytes);
        entry.bytes = bytes;
        const auto shown = std::find(m_rows.cbegin(), m_rows.cend(), &entry);
        if (shown != m_rows.cend()) {
            const QModelIndex cell = index(int(shown - m_rows.cbegin()), FileSize);
            Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
        }
    }
}

QVariant CCDFolderFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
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
    const Entry &entry = *m_rows[size_t(index.row())];
    switch (index.column()) {
    case Number:
        return QString::number(index.row() + 1);
    case FileName:
        return entry.name;
    case DateModified:
        return entry.modified;
    case FileSize:
        return entry.size;
    case FileKind:
        return entry.kind;
    default:
        return QVariant();
    }
}
