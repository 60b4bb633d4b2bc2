#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <vector>

class CCDDirectoryItem;
struct CCDFileEntry;

// The file table of the folder import: the records of the folders selected in the tree that
// pass the search, in the order of the sort column. The texts, sort keys and searched text of
// each record are made when its folder is listed (CCDFileEntry, off the window's thread); a
// selection, sort or search then filters and orders those, and the table asks only for the rows
// in sight. So a folder of tens of thousands of files answers each action at once, where filling
// a table cell by cell took a quarter of a second.
class CCDFolderFilesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Number, FileName, DateModified, FileSize, FileKind, ColumnCount };

    explicit CCDFolderFilesModel(QObject *parent = nullptr);

    // Shows the records of `folders`, in order, that pass `filter` (their name, size or a date as
    // the table writes it contains it, without regard to case; an empty filter passes all),
    // sorted by `column`: names as the tree orders them (also for the number column), dates by
    // their time, sizes by their bytes (those not measured first), kinds by their text; equal
    // ones keep their order. The folders must outlive what is shown (clear).
    void show(const QList<CCDDirectoryItem *> &folders, const QString &filter, int column, bool ascending);
    // Shows nothing (the folders are going).
    void clear();

    // The record shown in `row` as its folder holds it now.
    QVariantMap record(int row) const;
    QString path(int row) const;
    // The rows whose records have these paths, in order.
    QList<int> rowsOfPaths(const QStringList &paths) const;
    // A folder's record of `path` got its size (CCDDirectoryItem::setFolderSize): its row shows it.
    void sizeChanged(const CCDDirectoryItem *folder, const QString &path);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // One shown record: its folder and its place there.
    struct Row
    {
        const CCDDirectoryItem *folder;
        int index;
        const CCDFileEntry &entry() const;
    };
    static std::vector<int> sortedRows(const std::vector<Row> &rows, int column, bool ascending, bool oneFolder);

    std::vector<Row> m_rows;
};
