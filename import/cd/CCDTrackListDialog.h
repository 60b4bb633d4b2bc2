#pragma once

#include "import/core/CCDImportDialogController.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <mutex>

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

// A column of a track table: its identifier, the record key it shows ("" for the row number),
// the index under which its sort direction is kept (columns may share one), and its title.
struct CCDTrackColumn
{
    QString identifier;
    QString key;
    int sortIndex = 0;
    QString title;
};

// The rows of a track table: the dialog's shown records. Rows can be dragged to another place
// in the same table (the songs-list type, taken only from this table in this program).
class CCDTrackTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const QString kSongsListType;

    CCDTrackTableModel(const QList<QVariantMap> *rows, QList<CCDTrackColumn> columns, QObject *parent);
    void reload();
    void setReorderable(bool on) { m_reorderable = on; }
    bool isReorderable() const { return m_reorderable; }
    const QList<CCDTrackColumn> &columns() const { return m_columns; }
    // The text a cell shows.
    static QString cellText(const QVariantMap &record, const CCDTrackColumn &column, int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    // The rows a payload of this table carries (none for any other payload).
    std::optional<QList<int>> rowsOf(const QMimeData *data) const;

Q_SIGNALS:
    // Rows of the shown list dropped before `row` (between rows, never onto one).
    void rowsDropped(const QList<int> &rows, int row);

private:
    const QList<QVariantMap> *m_rows;
    QList<CCDTrackColumn> m_columns;
    QByteArray m_token;
    bool m_reorderable = false;
};

// What the music dialogs share: a sheet with an outline on the left (playlists or folders)
// and the tracks of the selected outline rows on the right, a search field, sorting by column
// (a second click on a column turns its order over; each column keeps its own direction), row
// moves inside one outline row while the table is in its natural order, the dialog's geometry
// kept in the user defaults, and the records handed over: the selected rows, or the whole
// shown list when no row is selected, at most 10,000 (the dialog says how many are left out),
// each with "Total Duration", the sum of their durations.
class CCDTrackListDialog : public CCDImportDialogController
{
    Q_OBJECT
public:
    static constexpr int kMaxRecords = 10000;

    ~CCDTrackListDialog() override;

    QDialog *window() const override;
    void beginSheetModalForWindow(QWidget *window) override;
    std::optional<QVariantList> getData() const override;
    void setFilter(const QString &filter) override;
    QString getFilterString() const override { return m_filterString; }
    void saveDialogPosition() override;

    // The records the table shows, in table order.
    const QList<QVariantMap> &shownList() const { return m_shown; }
    // As a click on the column's header.
    void clickColumn(const QString &identifier);
    QString sortKey() const { return m_sortKey; }
    bool sortAscending() const { return m_sortAscending; }

    QTreeWidget *outlineView() const;
    QTableView *tableView() const;
    CCDTrackTableModel *tableModel() const { return m_model; }
    QSplitter *splitView() const;
    QLineEdit *searchField() const { return m_search; }
    QPushButton *importButton() const { return m_btnImport; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QPushButton *updateButton() const { return m_btnUpdate; }
    QLabel *noteLabel() const { return m_note; }
    QLabel *selectLabel() const { return m_labelSelect; }

    // The table rows the import takes (selected ones, else every shown row when an outline row
    // is selected), before the 10,000 limit.
    QList<int> rowsToImport() const;
    // Whether rows are selected in the table (else the import takes the shown list).
    bool hasSelectedRows() const;
    // The tracks whose pictures go with the import: each record with its place in the shown
    // list. Taken on the main thread when Import is pressed (the artwork is gathered on the
    // long-work runner's worker afterwards); on the main thread, the current choice.
    QList<std::pair<QVariantMap, int>> artworkTracks() const;

Q_SIGNALS:
    // The shown list was rebuilt.
    void shownListChanged();

protected:
    CCDTrackListDialog(QObject *parent, QList<CCDTrackColumn> columns, QString positionKey, QString firstSortColumn,
                       int lastClickedColumn);

    void buildWindow();
    // The window has just been made: titles and the outline's own wiring.
    virtual void windowBuilt() {}
    // The help book's page of the window's help button; none (and no button) when empty.
    virtual QString helpPageName() const { return QString(); }
    // The records of the selected outline rows that `take` accepts, in order, each as the table
    // shows it and the import hands it over.
    virtual QList<QVariantMap> collectRecords(const std::function<bool(const QVariantMap &)> &take) const = 0;
    // The text of a sum of the records' "Total Time Seconds".
    virtual QString durationText(qint64 sum) const = 0;
    // What keeps a row selected across a rebuild.
    virtual QString rowIdentity(const QVariantMap &record) const = 0;
    // Moves records (in their new order) before position `row` of the shown list.
    virtual void moveRecords(const QList<QVariantMap> &records, int row) = 0;
    // The sheet is open; load what is missing.
    virtual void sheetOpened() {}
    // The artwork cache and the like follow the shown list and the selection.
    virtual void shownListRebuilt() {}
    virtual void tableSelectionChanged() {}
    virtual void outlineSelectionChanged() {}

    // `list` in a new order: the `moved` records (found by their identity) taken out and put,
    // in the order given, where shown row `row` stands (before the first following row that
    // was not moved; at the end when there is none).
    QList<QVariantMap> reorderedList(const QList<QVariantMap> &list, const QList<QVariantMap> &moved, int row) const;
    // Rebuilds the shown list from the selected outline rows, the filter and the sort.
    void updateFilteredAll();
    void updateButtons();
    void end(int code);
    bool m_wasLaunched = false;

private:
    void restoreDialogPosition();
    void switchReordering();

    QList<CCDTrackColumn> m_columns;
    QString m_positionKey;
    QString m_firstSortColumn;
    QPointer<QDialog> m_window;
    QSplitter *m_splitView = nullptr;
    QTreeWidget *m_outline = nullptr;
    QTableView *m_table = nullptr;
    CCDTrackTableModel *m_model = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_btnImport = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnUpdate = nullptr;
    QLabel *m_labelSelect = nullptr;
    QLabel *m_note = nullptr;

    QList<QVariantMap> m_shown;
    QString m_filterString;
    QList<bool> m_sortDirections;
    int m_lastClickedColumn = -1;
    QString m_sortKey;
    bool m_sortAscending = true;
    bool m_rebuilding = false;
    mutable std::mutex m_snapshotMutex;
    std::optional<QList<std::pair<QVariantMap, int>>> m_artworkSnapshot;
    bool m_snapshotSelected = false;
};
