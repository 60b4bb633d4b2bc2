#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

class CCDDirectoryItem;

// The file table of the folder import: the records of the folders selected in the tree that
// pass the search, in the order of the sort column. Each folder's records get their shown texts
// and sort keys once, when the folder is first shown; a search or a sort then works on those,
// and the table asks only for the rows in sight. So a folder of tens of thousands of files
// answers each selection, header click and key at once, where filling a table cell by cell took
// a quarter of a second.
class CCDFolderFilesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column{Number, FileName, DateModified, FileSize, FileKind, ColumnCount};

    explicit CCDFolderFilesModel(QObject *parent = nullptr);
    ~CCDFolderFilesModel() override;

    // Shows the records of `folders`, in order, that pass `filter` (their name, size or a date as
    // the table writes it contains it, without regard to case; an empty filter passes all),
    // sorted by `column`: names as the tree orders them (also for the number column), dates by
    // their time, sizes by their bytes (those not measured first), kinds by their text; equal
    // ones keep their order.
    void show(const QList<CCDDirectoryItem *> &folders, const QString &filter, int column, bool ascending);
    // Forgets every folder (their records are going).
    void clear();

    // The record shown in `row` as its folder holds it now.
    QVariantMap record(int row) const;
    QString path(int row) const;
    // The rows whose records have these paths, in order.
    QList<int> rowsOfPaths(const QStringList &paths) const;
    // A folder's record of `path` got its size: the row shows it.
    void sizeChanged(const CCDDirectoryItem *folder, const QString &path, qint64 bytes);

    // A date as the table writes it ("Mar 4, 2012"; "" for none).
    static QString dateText(const QVariant &value);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Entry;
    struct Folder;
    const Folder &folderOf(const CCDDirectoryItem *folder);
    std::vector<int> sortedRows(
        const std::vector<const Entry *> &rows, int column, bool ascending, bool oneFolderInNameOrder) const;

    QHash<const CCDDirectoryItem *, std::shared_ptr<Folder>> m_folders;
    std::vector<const Entry *> m_rows;
};
