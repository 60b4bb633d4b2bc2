#pragma once

#include "import/text/CCDDelimitedText.h"
#include "import/core/CCDImportDialogController.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <memory>
#include <mutex>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The rows of the text-file dialog: the records of its reader that pass the filter, in the
// chosen order. Each row knows its record number, whatever the file's columns are called.
class CCDTextFileRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setReader(const CCDDelimitedText *reader);
    // Rebuilds the rows: the records that contain `filter` (any case) in some field, ordered
    // by `column` (-1: file order).
    void rebuild(const QString &filter, int column, Qt::SortOrder order);
    int recordAt(int row) const { return m_rows.value(row, -1); }
    int rowOfRecord(int record) const { return int(m_rows.indexOf(record)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const CCDDelimitedText *m_reader = nullptr;
    QList<int> m_rows;
};

// The import source "data file": a sheet that reads a delimited text file (on the long-work
// runner), shows its records in a sortable, searchable table, lets the user correct the
// delimiter, the encoding and the header, and hands over the chosen rows (at most 10,000; the
// dialog says how many were left out).
class CCDTextFileImportDialog : public CCDImportDialogController
{
    Q_OBJECT
public:
    static constexpr int kMaxRows = 10000;

    explicit CCDTextFileImportDialog(QObject *parent = nullptr);
    ~CCDTextFileImportDialog() override;

    void beginSheetModalForWindow(QWidget *window) override;
    int tag() const override { return 10; }
    QString importSourceID() const override { return QStringLiteral("data file"); }
    bool isImported() const override { return bool(m_delimitedText); }
    bool isLaunched() const override { return m_wasLaunched; }
    bool isImportedAll() const override { return m_importAll; }
    std::optional<QVariantList> getData() const override { return getData(m_importAll); }
    // The field names first, then a map per row: field name to value, and "Row ID" to the row's
    // number in the file unless a column carries that name.
    std::optional<QVariantList> getData(bool all) const override;
    // The same rows as a table of the reader's fields (what the pane formats from).
    std::shared_ptr<const CCDRecordTable> getRecordTable(bool all) const override;
    void setFilter(const QString &filter) override;
    QString getFilterString() const override { return m_filterString; }
    void saveDialogPosition() override;
    QDialog *window() const override;

    // Asks for a file (the open panel: ".txt", ".csv" and ".tsv"); `change` starts in the
    // current file's folder.
    void loadDataFromTextFile(bool change);
    // Reads a file (on the runner when it is installed); the table follows when it is read.
    void loadFile(const QString &path);
    // The worker's part: reads and parses the file named by `path`.
    Q_INVOKABLE void readFile(const QVariant &path);

    const CCDDelimitedText *reader() const { return m_delimitedText.get(); }
    QString fileName() const { return m_fileName; }

    // The dialog's parts.
    QTableView *tableView() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *importButton() const { return m_btnImport; }
    QPushButton *importAllButton() const { return m_btnImportAll; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QPushButton *changeFileButton() const { return m_btnUpdate; }
    QComboBox *delimiterButton() const { return m_delimiterButton; }
    QComboBox *encodingButton() const { return m_encodingButton; }
    QCheckBox *headerCheck() const { return m_headerCheck; }
    // The reader's report and the rows left out, in words.
    QLabel *noteLabel() const { return m_note; }

Q_SIGNALS:
    // A file has been read (or could not be) and the table shows it.
    void fileLoaded();

private:
    void buildWindow();
    void takeReadFile();
    void rearrangeTableView();
    void updateFilteredAll();
    void updateButtons();
    void updateNote();
    void end(int code);
    QList<int> takenRecords(bool all) const;

    QPointer<QDialog> m_window;
    QTableView *m_table = nullptr;
    CCDTextFileRowsModel *m_model = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_btnImport = nullptr;
    QPushButton *m_btnImportAll = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnUpdate = nullptr;
    QComboBox *m_delimiterButton = nullptr;
    QComboBox *m_encodingButton = nullptr;
    QCheckBox *m_headerCheck = nullptr;
    QLabel *m_note = nullptr;

    QString m_filterString;
    QStringList m_encodingList;
    QStringList m_delimiterList;
    std::unique_ptr<CCDDelimitedText> m_delimitedText;
    QString m_fileName;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_lastClickedColumn = 0;
    bool m_importAll = true;
    bool m_wasLaunched = false;

    // Handed from the worker to the main thread.
    std::mutex m_readMutex;
    std::unique_ptr<CCDDelimitedText> m_readResult;
    QString m_readError;
};
