/*
 * Runs a sheet that reads a delimited text file, previews its records in a table and hands the
 * chosen rows to the import. Data flows one way: loadFile starts readFile, on the long-work runner
 * when that is free; takeReadFile moves the finished reader to the dialog; the row model then
 * lists the record numbers that pass the filter, in sort order. The model only borrows the reader,
 * so it must be detached before the reader is replaced or freed. Changes of filter or sort go
 * through updateFilteredAll, while a new delimiter, encoding or header setting goes through
 * rearrangeTableView, which also drops the sort.
 */
#include "import/text/CCDTextFileImportDialog.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "import/core/OpenFilesDataAccessoryViewController.h"
#include "platform/SettingsWriting.h"
#include "widgets/CCHelpButton.h"
#include "widgets/GUIBinder.h"
#include "widgets/CCWindowPlacement.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

// Files larger than this are not read (their rows would not fit a label anyway).
constexpr qint64 kMaxFileBytes = qint64(512) << 20;

const QString kPositionKey = QStringLiteral("FTTextFileDialogPosition");

} // namespace

// ---- Rows --------------------------------------------------------------------------------------

void CCDTextFileRowsModel::setReader(const CCDDelimitedText *reader)
{
    // Replacing the reader empties the row list as well, because the record numbers in it mean
    // nothing for another reader. The table stays empty until rebuild is called. The pointer is
    // borrowed: callers pass nullptr before they free the reader it points to.
    beginResetModel();
    m_reader = reader;
    m_rows.clear();
    endResetModel();
}

// Works on record numbers only; the text stays in the reader and is fetched again for each
// comparison. A column outside the reader's fields, such as -1, leaves the records in file order.
void CCDTextFileRowsModel::rebuild(const QString &filter, int column, Qt::SortOrder order)
{
    beginResetModel();
    m_rows.clear();
    if (m_reader) {
        const int count = m_reader->recordsCount();
        const int fields = m_reader->fieldsCount();
        // An empty filter passes each record at once; otherwise the fields are tried in turn until
        // one contains the text. A missing field counts as empty text.
        for (int r = 0; r < count; ++r) {
            bool pass = filter.isEmpty();
            for (int f = 0; !pass && f < fields; ++f)
                pass = m_reader->dataForLine(r, f).value_or(QString()).contains(filter, Qt::CaseInsensitive);
            if (pass)
                m_rows << r;
        }
        if (column >= 0 && column < fields) {
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            // Runs of digits compare as numbers, so "9" comes before "10".
            collator.setNumericMode(true);
            // The sort is stable and the comparison is strict in both directions, so records with
            // equal values keep their file order whether ascending or descending.
            std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
                const int c = collator.compare(m_reader->dataForLine(a, column).value_or(QString()),
                                               m_reader->dataForLine(b, column).value_or(QString()));
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
            });
        }
    }
    endResetModel();
}

int CCDTextFileRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CCDTextFileRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_reader ? 0 : m_reader->fieldsCount();
}

QVariant CCDTextFileRowsModel::data(const QModelIndex &index, int role) const
{
    if (!m_reader || !index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    // The table row is turned into a record number first, since after filtering or sorting the two
    // differ. A field the record lacks gives an empty QVariant.
    const std::optional<QString> value = m_reader->dataForLine(m_rows.value(index.row(), -1), index.column());
    return value ? QVariant(*value) : QVariant();
}

QVariant CCDTextFileRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_reader)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_reader->fieldsName().value(section);
    // Vertical headers number the rows as displayed, from 1, and not the records of the file.
    return section + 1;
}

// ---- The dialog --------------------------------------------------------------------------------

CCDTextFileImportDialog::CCDTextFileImportDialog(QObject *parent) : CCDImportDialogController(parent)
{
    m_encodingList = CAEnvironment::getEncodingList();
    // The order must match the titles put into the delimiter box in buildWindow (Tab, Comma,
    // Semicolon, None), because the box's index is used directly as an index into this list.
    m_delimiterList = {QStringLiteral("\t"), QStringLiteral(","), QStringLiteral(";"), QStringLiteral("")};
}

CCDTextFileImportDialog::~CCDTextFileImportDialog()
{
    // The job comes first because readFile works on this object's mutex and result members. The
    // window is created without a parent, so it is deleted here, while the model and reader its
    // table uses still exist; the QPointer is null if it was never built or is already gone.
    CCLongWork::finishJobOf(this);
    delete m_window.data();
}

// The window is built on first request, which is why a const getter has to cast the constness
// away.
QDialog *CCDTextFileImportDialog::window() const
{
    const_cast<CCDTextFileImportDialog *>(this)->buildWindow();
    return m_window;
}

// Builds the widgets once and wires them up; later calls return at once, so methods that need a
// widget can simply call this first. No file is read here.
void CCDTextFileImportDialog::buildWindow()
{
    if (m_window)
        return;
    auto *dialog = new QDialog();
    m_window = dialog;
    dialog->setObjectName(QStringLiteral("TextFileImportDialog"));
    dialog->setWindowTitle(vosk("Text File"));
    dialog->setWindowModality(Qt::WindowModal);

    m_search = new QLineEdit(dialog);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(vosk("Search"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { setFilter(text); });

    m_delimiterButton = new QComboBox(dialog);
    m_delimiterButton->setObjectName(QStringLiteral("delimiter"));
    for (const char *title : {"Tab", "Comma", "Semicolon", "None"})
        m_delimiterButton->addItem(vosk(title));
    m_encodingButton = new QComboBox(dialog);
    m_encodingButton->setObjectName(QStringLiteral("encoding"));
    // Separator entries ("-") are added as ordinary items so that box positions and m_encodingList
    // positions stay equal; the handler below ignores them when picked.
    for (const QString &entry : std::as_const(m_encodingList))
        m_encodingButton->addItem(entry == QLatin1String("-") ? entry : encodingDisplayName(unsigned(entry.toInt())));
    m_headerCheck = new QCheckBox(vosk("First row is header"), dialog);
    m_headerCheck->setObjectName(QStringLiteral("header"));

    m_table = new QTableView(dialog);
    m_table->setObjectName(QStringLiteral("records"));
    m_model = new CCDTextFileRowsModel(this);
    m_table->setModel(m_model);
    setUpTableHeader(m_table);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setMinimumSectionSize(100);
    m_table->horizontalHeader()->setDefaultSectionSize(100);
    m_table->verticalHeader()->setDefaultSectionSize(18);
    QFont small = m_table->font();
    // One point smaller than the default font but not below 7: 9 becomes 8, and 7 stays 7. A font
    // sized in pixels reports -1 and also ends at 7.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    m_table->setFont(small);

    m_note = new QLabel(dialog);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);

    m_btnUpdate = new QPushButton(lableFor(vosk("Change File"), kLabelEllipsis), dialog);
    m_btnCancel = new QPushButton(vosk("Cancel"), dialog);
    m_btnImport = new QPushButton(vosk("Import Selected"), dialog);
    m_btnImportAll = new QPushButton(vosk("Import All"), dialog);
    m_btnImportAll->setDefault(true);

    auto *options = new QHBoxLayout;
    options->addWidget(new QLabel(lableFor(vosk("Delimiter"), kLabelColon), dialog));
    options->addWidget(m_delimiterButton);
    options->addWidget(new QLabel(lableFor(vosk("Encoding"), kLabelColon), dialog));
    options->addWidget(m_encodingButton);
    options->addWidget(m_headerCheck);
    options->addStretch(1);
    options->addWidget(m_search);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(newHelpButton(dialog, QStringLiteral("import_text_file.html")));
    buttons->addWidget(m_btnUpdate);
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnImport);
    buttons->addWidget(m_btnImportAll);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(options);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_note);
    layout->addLayout(buttons);

    connect(m_btnUpdate, &QPushButton::clicked, this, [this] { loadDataFromTextFile(true); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { end(0); });
    // The flags are set before end() because it emits sheetDidEnd, and a receiver may ask
    // isImportedAll() or getData() right away. The codes passed on are 0 for cancel, 1 for the
    // selected rows and 2 for all rows.
    connect(m_btnImport, &QPushButton::clicked, this, [this] {
        m_importAll = false;
        m_wasLaunched = true;
        end(1);
    });
    connect(m_btnImportAll, &QPushButton::clicked, this, [this] {
        m_importAll = true;
        m_wasLaunched = true;
        end(2);
    });
    connect(dialog, &QDialog::rejected, this, [this] {
        // Closing the window is a cancel; the buttons have already ended the sheet.
        if (m_window && m_window->result() == 0)
            Q_EMIT sheetDidEnd(0);
    });
    // The signal clicked fires for the user's clicks only, so the setChecked calls elsewhere in
    // the dialog do not come back here. The same holds for activated on the two boxes below and
    // their setCurrentIndex calls.
    connect(m_headerCheck, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_delimitedText)
            return;
        m_delimitedText->setHasHeader(on);
        rearrangeTableView();
    });
    connect(m_encodingButton, &QComboBox::activated, this, [this](int index) {
        if (!m_delimitedText || m_encodingList.value(index) == QLatin1String("-"))
            return;
        m_delimitedText->setEncoding(unsigned(m_encodingList.value(index).toInt()));
        // The check box is read back from the reader, whose header setting may differ after the
        // text has been taken apart anew.
        m_headerCheck->setChecked(m_delimitedText->hasHeader());
        rearrangeTableView();
    });
    connect(m_delimiterButton, &QComboBox::activated, this, [this](int index) {
        if (!m_delimitedText || index < 0 || index >= m_delimiterList.size())
            return;
        m_delimitedText->setDelimiter(m_delimiterList.at(index));
        m_headerCheck->setChecked(m_delimitedText->hasHeader());
        rearrangeTableView();
    });
    // From the fresh state (last clicked 0, sort column -1), a first click on column 0 sorts
    // descending, the next ascending, then descending again. A first click on column 2 sorts
    // ascending and the second descending.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // A second click on the same column turns its order over; the first column counts as
        // clicked last from the start.
        if (column == m_lastClickedColumn)
            m_sortOrder = m_sortColumn == column && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                          : m_sortColumn == column                                   ? Qt::AscendingOrder
                                                                                     : Qt::DescendingOrder;
        else
            m_sortOrder = Qt::AscendingOrder;
        m_lastClickedColumn = column;
        m_sortColumn = column;
        markSortColumn(m_table, column);
        m_table->horizontalHeader()->setSortIndicatorShown(true);
        m_table->horizontalHeader()->setSortIndicator(column, m_sortOrder);
        updateFilteredAll();
    });
    // This must follow setModel, which gives the table a new selection model; a connection made
    // earlier would watch the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });

    // Both stored sizes must exceed their minimum, width 200 and height 150, or the default size
    // is used. Missing settings read as 0 and so fall back too.
    const QVariantMap position = QSettings().value(kPositionKey).toMap();
    if (position.value(QStringLiteral("width_window")).toInt() > 200 && position.value(QStringLiteral("height_window")).toInt() > 150)
        dialog->resize(position.value(QStringLiteral("width_window")).toInt(), position.value(QStringLiteral("height_window")).toInt());
    else
        dialog->resize(640, 420);
    updateButtons();
}

void CCDTextFileImportDialog::beginSheetModalForWindow(QWidget *window)
{
    buildWindow();
    CCWindowPlacement::attachAsSheet(m_window, window);
    // Clears the nonzero result that end() left from the last showing, so the sheet starts with
    // the value that the rejected handler takes for a plain close.
    m_window->setResult(0);
    m_window->open();
    // A file is asked for only while none has been read; opening the sheet again shows the earlier
    // file with its filter and sort.
    if (!m_delimitedText)
        loadDataFromTextFile(false);
}

void CCDTextFileImportDialog::loadDataFromTextFile(bool change)
{
    buildWindow();
    // Without `change`, a file that is already read and still exists is kept and no panel appears.
    if (!change && !m_fileName.isEmpty() && QFileInfo::exists(m_fileName) && m_delimitedText)
        return;
    QFileDialog panel(m_window, vosk("Text File"));
    panel.setObjectName(QStringLiteral("TextFileOpenPanel"));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setNameFilters({vosk("Text files") + QStringLiteral(" (*.txt *.csv *.tsv *.TXT *.CSV *.TSV)"),
                          vosk("All files") + QStringLiteral(" (*)")});
    panel.setDirectory(change && !m_fileName.isEmpty() ? QFileInfo(m_fileName).absolutePath() : QDir::homePath());
    if (change && !m_fileName.isEmpty())
        panel.selectFile(m_fileName);
    // A cancelled panel leaves the current file, reader and table untouched.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    loadFile(panel.selectedFiles().constFirst());
}

// Reads the file through the runner, or right here when there is no runner or it is busy. In the
// first case the method returns before the file is read, and fileLoaded tells when the table is
// ready.
void CCDTextFileImportDialog::loadFile(const QString &path)
{
    buildWindow();
    m_fileName = path;
    // The last file's reader goes first: the new one is read into its room (and the table is
    // filled anew when it is read).
    m_model->setReader(nullptr);
    m_delimitedText.reset();
    updateButtons(); // nothing to import until it is read
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner && !runner->isRunning()) {
        // The method is launched by its name, so a renamed readFile must be renamed in this string
        // as well.
        runner->launch(this, "readFile", m_window, path, lableFor(vosk("Importing"), kLabelEllipsis));
        return;
    }
    // On this path readFile runs in the dialog's own thread and queues nothing, so the result is
    // taken explicitly.
    readFile(path);
    takeReadFile();
}

// Leaves either a reader or an error text in the shared members. The size limit is inclusive:
// 536,870,912 bytes are still read, one byte more is refused.
void CCDTextFileImportDialog::readFile(const QVariant &path)
{
    // The worker's part: no widget is touched here.
    std::unique_ptr<CCDDelimitedText> reader;
    QString error;
    QFile file(path.toString());
    if (!file.open(QIODevice::ReadOnly))
        error = file.errorString();
    else if (file.size() > kMaxFileBytes)
        error = vosk("The file is too large to import.");
    else
        reader = std::make_unique<CCDDelimitedText>(CCDDelimitedText::readAll(file));
    {
        // Result and error are stored under one lock so that takeReadFile sees a matching pair.
        std::lock_guard<std::mutex> lock(m_readMutex);
        m_readResult = std::move(reader);
        m_readError = error;
    }
    // The widgets belong to the dialog's thread, so the rest is queued there. The lock is already
    // released at this point.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, [this] { takeReadFile(); }, Qt::QueuedConnection);
}

void CCDTextFileImportDialog::takeReadFile()
{
    QString error;
    {
        std::lock_guard<std::mutex> lock(m_readMutex);
        // Taking empties both members, so a second call for the same read ends here without
        // touching the table.
        if (!m_readResult && m_readError.isEmpty())
            return; // already taken
        // Detached first, because the assignment below frees the reader the model may still point
        // to.
        m_model->setReader(nullptr);
        m_delimitedText = std::move(m_readResult);
        error = m_readError;
        m_readError.clear();
    }
    if (m_delimitedText) {
        const qsizetype found = m_delimiterList.indexOf(m_delimitedText->delimiter());
        int index = int(found);
        // A delimiter that is not in the list is appended to the list and the box together, which
        // keeps their positions equal. With the four starting entries, a file using "|" gets index
        // 4 in both.
        if (found < 0) {
            m_delimiterList << m_delimitedText->delimiter();
            m_delimiterButton->addItem(m_delimitedText->delimiter());
            index = int(m_delimiterList.size() - 1);
        }
        m_delimiterButton->setCurrentIndex(index);
        // The list holds encodings as signed 32-bit numbers in text form, so the unsigned value is
        // converted before the search: 2147484672 is looked up as "-2147482624". The encoding
        // handler converts the other way.
        m_encodingButton->setCurrentIndex(int(m_encodingList.indexOf(QString::number(qint32(m_delimitedText->encoding())))));
        m_headerCheck->setChecked(m_delimitedText->hasHeader());
    }
    m_model->setReader(m_delimitedText.get());
    rearrangeTableView();
    if (!error.isEmpty())
        m_note->setText(error);
    Q_EMIT fileLoaded();
}

// Returns to file order after the records may have changed shape, since the old sort column might
// hold something else or no longer exist.
void CCDTextFileImportDialog::rearrangeTableView()
{
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_lastClickedColumn = 0;
    markSortColumn(m_table, m_sortColumn);
    m_table->horizontalHeader()->setSortIndicatorShown(false);
    // Setting the same reader again resets the model, which makes the table ask anew for columns
    // and headers. It also clears the selection, so updateFilteredAll selects the first row.
    m_model->setReader(m_delimitedText.get());
    updateFilteredAll();
}

void CCDTextFileImportDialog::setFilter(const QString &filter)
{
    m_filterString = filter;
    // Writing the field emits textChanged, which calls this method again; the second call finds
    // equal text and does not write, so the recursion stops there.
    if (m_search && m_search->text() != filter)
        m_search->setText(filter);
    if (m_model)
        updateFilteredAll();
}

// Rebuilds the rows and carries the selection over by record number, because row numbers change.
// With record 3 selected in row 3, a filter that leaves records 1 and 3 selects row 1 afterwards.
void CCDTextFileImportDialog::updateFilteredAll()
{
    QList<int> selected;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        selected << m_model->recordAt(index.row());
    m_model->rebuild(m_filterString, m_sortColumn, m_sortOrder);
    if (m_model->rowCount() > 0) {
        QItemSelection selection;
        for (int record : selected)
            if (const int row = m_model->rowOfRecord(record); row >= 0)
                selection.select(m_model->index(row, 0), m_model->index(row, std::max(0, m_model->columnCount() - 1)));
        // When none of the selected records is left, the first row is selected instead.
        if (selection.isEmpty())
            selection.select(m_model->index(0, 0), m_model->index(0, std::max(0, m_model->columnCount() - 1)));
        m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_table->scrollTo(selection.indexes().constFirst());
    }
    // The model reset clears the selection without a signal, so an empty result would leave the
    // buttons as they were without this call.
    updateButtons();
}

void CCDTextFileImportDialog::updateButtons()
{
    const bool rows = m_model && m_model->rowCount() > 0;
    m_btnImportAll->setEnabled(rows);
    m_btnImport->setEnabled(rows && m_table->selectionModel()->hasSelection());
    updateNote();
}

void CCDTextFileImportDialog::updateNote()
{
    QStringList lines;
    if (m_delimitedText && !m_delimitedText->reportText().isEmpty())
        lines << m_delimitedText->reportText();
    // Counts the rows that pass the filter, not the records of the file: 12,500 shown rows give
    // 10,000 importable and 2,500 left out.
    if (m_model && m_model->rowCount() > kMaxRows)
        lines << vosk("Only the first %1 of %2 rows can be imported; %3 rows are left out.")
                     .arg(kMaxRows)
                     .arg(m_model->rowCount())
                     .arg(m_model->rowCount() - kMaxRows);
    m_note->setText(lines.join(QLatin1Char('\n')));
    m_note->setVisible(!lines.isEmpty());
}

// Turns rows into record numbers for the reader. "All" means the rows now shown, in their current
// order, so filter and sort shape the import as well.
QList<int> CCDTextFileImportDialog::takenRecords(bool all) const
{
    QList<int> records;
    if (!m_model)
        return records;
    if (all) {
        for (int row = 0; row < m_model->rowCount() && records.size() < kMaxRows; ++row)
            records << m_model->recordAt(row);
    } else {
        QList<int> rows;
        for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
            rows << index.row();
        // The selection model lists rows in no useful order. Sorting them makes the import follow
        // the table from top to bottom, and the limit then cuts off the lowest rows.
        std::sort(rows.begin(), rows.end());
        for (int row : rows) {
            if (records.size() >= kMaxRows)
                break;
            records << m_model->recordAt(row);
        }
    }
    return records;
}

std::shared_ptr<const CCDRecordTable> CCDTextFileImportDialog::getRecordTable(bool all) const
{
    // No table is returned before a file is read, or when the selected rows are wanted and none is
    // selected.
    if (!m_delimitedText || (!all && !(m_table && m_table->selectionModel()->hasSelection())))
        return nullptr;
    CCDRecordTable table = m_delimitedText->recordTable(takenRecords(all));
    // A few rows of a long file take their text with them, so that the pane keeping them does
    // not keep the whole file's text once the dialog reads another file.
    if (table.rowCount() < m_delimitedText->recordsCount() / 2)
        table = table.compacted();
    return std::make_shared<const CCDRecordTable>(std::move(table));
}

std::optional<QVariantList> CCDTextFileImportDialog::getData(bool all) const
{
    const std::shared_ptr<const CCDRecordTable> table = getRecordTable(all);
    if (!table)
        return std::nullopt;
    return table->toList();
}

void CCDTextFileImportDialog::saveDialogPosition()
{
    if (!m_window)
        return;
    // Only a changed size is written (each write rewrites the whole preferences file, while the
    // user waits for the import).
    QSettings settings;
    if (setSettingIfChanged(settings, kPositionKey,
                            QVariantMap{{QStringLiteral("width_window"), m_window->width()},
                                        {QStringLiteral("height_window"), m_window->height()}}))
        settings.sync();
}

// Saves the size, hides the window and only then emits the signal, so receivers find the sheet
// already gone.
void CCDTextFileImportDialog::end(int code)
{
    saveDialogPosition();
    if (m_window) {
        m_window->setResult(code == 0 ? 1 : code); // not taken for a close
        m_window->hide();
    }
    Q_EMIT sheetDidEnd(code);
}
