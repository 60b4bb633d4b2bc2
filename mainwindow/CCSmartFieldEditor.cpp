/*
 * Lets the user pick or type a format for a smart field, then inserts a new field or changes an
 * existing one. A prepare method refills both tables with live samples, notes the object to edit
 * (null for a new field), picks the tab from the category and sets the format and position; the
 * start methods do this and then run the sheet. The shown tab decides which table and line edit
 * the accessors use, so the category must be set before a format or row. dialogOK finally applies
 * the state left by the preparation and the user's choices, inside one undo group.
 */
#include "mainwindow/CCSmartFieldEditor.h"

#include "model/FTDateFormat.h"

#include "foundation/FTBundle.h"
#include "foundation/FTUtilities.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTDefComponent.h"
#include "model/CFTSmartField.h"
#include "platform/UndoManager.h"
#include "text/editor/CCTextView.h"
#include "widgets/CCHelpButton.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDateTimeCategory = 129;
// Upper end of the page kinds: 131 up to this value selects the page tab and gives a new field its
// page numbers.
constexpr int kNewPageCategory = 133;

struct Position
{
    const char *title;
    int code;
};
// A combo entry's tag is its index here plus one, so the order ties tags to codes. Each code adds
// a vertical flag to a horizontal one: 17 is 16 (centred) plus 1 (top), 36 is 32 (right) plus 4
// (bottom).
const Position kPositions[] = {{"Top Centered", 17}, {"Top Left", 9},     {"Top Right", 33},
                               {"Bottom Centered", 20}, {"Bottom Left", 12}, {"Bottom Right", 36}};

} // namespace

// A null controller gives null, so callers must check the result.
CCSmartFieldEditor *CCSmartFieldEditor::of(CCMainWindowController *controller)
{
    if (!controller)
        return nullptr;
    if (auto *existing = controller->findChild<CCSmartFieldEditor *>())
        return existing;
    auto *editor = new CCSmartFieldEditor(controller);
    return editor;
}

CCSmartFieldEditor::CCSmartFieldEditor(CCMainWindowController *controller)
    : QDialog(controller->window())
    , m_controller(controller)
{
    setObjectName(QStringLiteral("smartFieldEditor"));
    // Owned by the controller: the window may go first.
    controller->connect(controller, &QObject::destroyed, this, &QObject::deleteLater);
    setWindowTitle(FTLocalizedString("Smart Field", "cc"));

    // Date and time: the user's formats, then two fixed ones; all in the pattern syntax the
    // field writes its date with, so a sample reads as the field will.
    m_dateTime = {{FTDatePatternForStyles(FTDateStyle::Long, FTDateStyle::None), QStringLiteral("Long Data Format")},
                  {FTDatePatternForStyles(FTDateStyle::Short, FTDateStyle::None), QStringLiteral("Short Data Format")},
                  {FTDatePatternForStyles(FTDateStyle::Short, FTDateStyle::Short), QStringLiteral("Date/Time Format")},
                  {FTDatePatternForStyles(FTDateStyle::None, FTDateStyle::Medium), QStringLiteral("Time Format")},
                  {QStringLiteral("EE MMM d yyyy"), QStringLiteral("Full Date Format")},
                  {QStringLiteral("hh:mm z"), QStringLiteral("Full Time Format")}};
    // A style can yield no pattern. Such entries go before the tables are filled, so table row i
    // and m_dateTime.at(i) stay the same entry.
    m_dateTime.erase(std::remove_if(m_dateTime.begin(), m_dateTime.end(), [](const Row &r) { return r.format.isEmpty(); }),
                     m_dateTime.end());
    // The first format contains a word and is therefore localized itself; the others hold just
    // codes and punctuation, and only their descriptions are translated.
    m_pages = {{FTLocalizedString("#P of #C", "cc"), FTLocalizedString("Current of Total Pages", "cc")},
               {QStringLiteral("#P/#C"), FTLocalizedString("Current/Total Pages", "cc")},
               {QStringLiteral("#P"), FTLocalizedString("Page Number", "cc")},
               {QStringLiteral("#a"), FTLocalizedString("Small Letters", "cc")},
               {QStringLiteral("#A"), FTLocalizedString("Capital Letters", "cc")},
               {QStringLiteral("#T"), FTLocalizedString("Document Title", "cc")},
               {QStringLiteral("#U"), FTLocalizedString("Document Author", "cc")}};

    m_tabs = new QTabWidget(this);
    // Builds one tab and stores its table and line edit through the reference parameters, so both
    // tabs share the same layout and handlers.
    auto makeTab = [this](bool pages, QTableWidget *&tableOut, QLineEdit *&formatOut) {
        auto *page = new QWidget(m_tabs);
        auto *layout = new QVBoxLayout(page);
        tableOut = new QTableWidget(page);
        tableOut->setObjectName(pages ? QStringLiteral("pagesFormats") : QStringLiteral("dateTimeFormats"));
        tableOut->setColumnCount(2);
        tableOut->setHorizontalHeaderLabels(
            {FTLocalizedString(pages ? "Page Number" : "Date/Time", "cc"), FTLocalizedString("Description", "cc")});
        tableOut->setSelectionBehavior(QAbstractItemView::SelectRows);
        tableOut->setSelectionMode(QAbstractItemView::SingleSelection);
        tableOut->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tableOut->verticalHeader()->hide();
        tableOut->horizontalHeader()->setStretchLastSection(true);
        formatOut = new QLineEdit(page);
        formatOut->setObjectName(pages ? QStringLiteral("pagesFormat") : QStringLiteral("dateTimeFormat"));
        auto *form = new QFormLayout;
        form->addRow(FTLocalizedString("Format", "cc") + QLatin1Char(':'), formatOut);
        layout->addWidget(tableOut);
        layout->addLayout(form);
        // Plain pointer copies for the handler below, which lives on after this lambda has
        // returned.
        QLineEdit *format = formatOut;
        QTableWidget *table = tableOut;
        connect(table, &QTableWidget::itemSelectionChanged, this, [this, table, format, pages] {
            const int row = table->currentRow();
            const QList<Row> &rows = pages ? m_pages : m_dateTime;
            // The current row can outlast a cleared selection, so the selected items are tested
            // too. Clearing the selection thus leaves the format in the line edit alone.
            if (row >= 0 && row < rows.size() && !table->selectedItems().isEmpty())
                format->setText(rows.at(row).format);
        });
        connect(table, &QTableWidget::cellDoubleClicked, this, [this] { dialogOK(); });
        m_tabs->addTab(page, FTLocalizedString(pages ? "Pages" : "Date/Time", "cc"));
    };
    // The order matters: date and time becomes tab 0 and pages tab 1, the indexes that
    // changeTextCategory, dataFormat and selectedRow count on.
    makeTab(false, m_dateTable, m_dateFormat);
    makeTab(true, m_pageTable, m_pageFormat);

    m_position = new QComboBox(this);
    m_position->setObjectName(QStringLiteral("position"));
    // The item data is the tag, index plus one, so that 0 stays free for no choice.
    for (int i = 0; i < 6; ++i)
        m_position->addItem(FTLocalizedString(kPositions[i].title, "cc"), i + 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCSmartFieldEditor::dialogOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto *form = new QFormLayout;
    form->addRow(FTLocalizedString("Position", "cc") + QLatin1Char(':'), m_position);
    layout->addLayout(form);
    // The help page of date, time and page fields, left of the buttons.
    auto *help = new CCHelpButton(QStringLiteral("objects_date_time.html"), this);
    help->setObjectName(QStringLiteral("help"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(help);
    bottom->addWidget(buttons, 1);
    layout->addLayout(bottom);
    resize(460, 380);
}

QTableWidget *CCSmartFieldEditor::table(bool pages) const
{
    return pages ? m_pageTable : m_dateTable;
}

int CCSmartFieldEditor::currentPageNumber() const
{
    const CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    // Indexes count from zero and page numbers from one: pageIndex 2 gives 3. In master mode the
    // master's index is used instead, and without a view the answer is 1.
    return view ? (view->masterMode ? view->masterIndex : view->pageIndex) + 1 : 1;
}

int CCSmartFieldEditor::pageCount() const
{
    CFTCoreDoc *doc = m_controller ? m_controller->ftDocument() : nullptr;
    return doc ? doc->getSidesCount(false) : 1;
}

// Date rows format the present moment with the row's pattern; page rows format a value built from
// the open document. A row outside the list gives an empty string.
QString CCSmartFieldEditor::sample(bool pages, int row) const
{
    if (!pages)
        return row >= 0 && row < m_dateTime.size() ? FTFormatDateWithPattern(QDateTime::currentDateTime(), m_dateTime.at(row).format)
                                                   : QString();
    if (row < 0 || row >= m_pages.size())
        return QString();
    CDDVariant value(currentPageNumber());
    // Page number first, total second: page index 1 in a document of five sides gives 2 and 5.
    value.SetIntValues(currentPageNumber(), pageCount());
    if (CFTCoreDoc *doc = m_controller ? m_controller->ftDocument() : nullptr) {
        // Author goes in the first string and title in the second, the same slots dialogOK fills,
        // so sample and inserted field agree.
        value.SetStringValue1(doc->getDocumentAuthor());
        value.SetStringValue2(doc->getDocumentName());
    }
    return CFTSmartField::FormatValue(value, m_pages.at(row).format);
}

void CCSmartFieldEditor::fillTables()
{
    // Both tables are refilled at each preparation, because the samples depend on the time, the
    // current page and the document's author and title.
    for (bool pages : {false, true}) {
        QTableWidget *t = table(pages);
        const QList<Row> &rows = pages ? m_pages : m_dateTime;
        t->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            t->setItem(i, 0, new QTableWidgetItem(sample(pages, i)));
            t->setItem(i, 1, new QTableWidgetItem(rows.at(i).description));
        }
    }
}

void CCSmartFieldEditor::changeTextCategory(int category)
{
    m_category = category;
    // 131 to 133 show the page tab; any other category, 129 included, shows the date tab.
    m_tabs->setCurrentIndex(category >= 131 && category <= kNewPageCategory ? 1 : 0);
}

QString CCSmartFieldEditor::dataFormat() const
{
    // With no current tab the index is -1 and the format is empty.
    switch (m_tabs->currentIndex()) {
    case 0: return m_dateFormat->text();
    case 1: return m_pageFormat->text();
    default: return QString();
    }
}

void CCSmartFieldEditor::setDataFormat(const QString &format)
{
    (m_tabs->currentIndex() == 1 ? m_pageFormat : m_dateFormat)->setText(format);
}

// Tag 3 reads kPositions[2] and gives 33, right plus top. An empty choice converts to 0 and fails
// the range test, which also guards the array index.
int CCSmartFieldEditor::positionFieldOnPage() const
{
    const int tag = m_position->currentData().toInt();
    return tag >= 1 && tag <= 6 ? kPositions[tag - 1].code : 0;
}

void CCSmartFieldEditor::setPosition(int tag)
{
    // An unknown tag is not found and leaves the present choice as it is.
    const int index = m_position->findData(tag);
    if (index >= 0)
        m_position->setCurrentIndex(index);
}

int CCSmartFieldEditor::selectedRow() const
{
    const QTableWidget *t = table(m_tabs->currentIndex() == 1);
    return t->selectedItems().isEmpty() ? -1 : t->currentRow();
}

void CCSmartFieldEditor::prepareForCategory(int category)
{
    fillTables();
    // A null object is what makes dialogOK insert a new field.
    m_operObject = nullptr;
    changeTextCategory(category);
    // Must follow changeTextCategory, since the tab it chose decides which table is meant.
    QTableWidget *t = table(m_tabs->currentIndex() == 1);
    if (t->rowCount() > 0)
        t->selectRow(0);
    setPosition(1);
    // Undoes the disabling by prepareForObject, as the same editor serves both uses.
    m_position->setEnabled(true);
}

// A null field is treated as date and time with an empty format, and since m_operObject is then
// null, OK inserts a new field.
void CCSmartFieldEditor::prepareForObject(CFTComponent *field)
{
    fillTables();
    m_operObject = field;
    changeTextCategory(field ? field->GetTextCategory() : kDateTimeCategory);
    setDataFormat(field ? field->GetDataFormat().getData() : QString());
    // The row whose format is the field's, or none.
    const bool pages = m_tabs->currentIndex() == 1;
    QTableWidget *t = table(pages);
    // Read before the selection moves, because selecting a row writes to the same line edit.
    const QString format = dataFormat();
    t->clearSelection();
    const QList<Row> &rows = pages ? m_pages : m_dateTime;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).format == format) {
            // The first row with an equal format wins. A format typed by hand matches none and
            // leaves no row selected.
            t->selectRow(i);
            break;
        }
    setDataFormat(format);
    // An existing field keeps its place, so no position can be chosen.
    m_position->setEnabled(false);
}

int CCSmartFieldEditor::startForCategory(int category)
{
    prepareForCategory(category);
    // Without a controller there is no window to run in, and the answer is the same as for Cancel.
    return m_controller ? m_controller->runSheet(this) : QDialog::Rejected;
}

int CCSmartFieldEditor::startForObject(CFTComponent *field)
{
    prepareForObject(field);
    return m_controller ? m_controller->runSheet(this) : QDialog::Rejected;
}

void CCSmartFieldEditor::dialogOK()
{
    CCMainWindowController *c = m_controller;
    CFTCoreView *view = c ? c->ftView() : nullptr;
    CFTCoreDoc *doc = c ? c->ftDocument() : nullptr;
    // With nothing to act on, the sheet just closes and changes nothing.
    if (!view || !doc) {
        accept();
        return;
    }
    UndoManager *undo = c->undoManager();
    // Groups whatever the branches below register into one undo step; the matching end comes
    // before accept.
    if (undo)
        undo->beginUndoGrouping();
    if (m_operObject) {
        // m_operObject only selects this branch; the object passed on is the first of the
        // selection.
        if (!view->selection.empty() && c->docView()) {
            c->docView()->setDataFormat(dataFormat(), view->selection.front());
            if (undo)
                undo->setActionName(FTLocalizedString("Set Data Format", "cc"));
        }
    } else {
        // The new field starts from the document's default text component and takes the category
        // the sheet was prepared with.
        auto *field = new CFTSmartField(0, 0, static_cast<const CFTComponent *>(doc->getDefComponentText()), static_cast<::textCategory>(m_category));
        field->SetDataFormat(CDDString(dataFormat()));
        CDDVariant value;
        value.SetStringValue1(doc->getDocumentAuthor());
        value.SetStringValue2(doc->getDocumentName());
        // Only the page kinds carry numbers; a date field gets just the author and title strings.
        if (m_category >= 131 && m_category <= kNewPageCategory) {
            value.type = CDDVariant::Integers;
            value.SetIntValues(currentPageNumber(), pageCount());
        }
        field->SetValue2(value);
        // A text being edited in place types the field's current text at its insertion point;
        // otherwise the canvas places the field and aligns it by the position's flags.
        CCTextView *editing = nullptr;
        if (CCDocView *canvas = c->docView())
            for (CCTextView *view : canvas->findChildren<CCTextView *>())
                if (view->isVisible())
                    editing = view;
        if (editing) {
            // Expanding comes first, so that GetText returns the text to be typed. Only that text
            // is used, hence the delete; the other two branches hand the field on.
            field->ExpandByText();
            editing->insertTextualObject(field->GetText());
            delete field;
        } else if (CCDocView *canvas = c->docView()) {
            canvas->insertTextualObject(field, this);
        } else {
            c->insertNewObject(field);
        }
    }
    if (undo)
        undo->endUndoGrouping();
    accept();
}
