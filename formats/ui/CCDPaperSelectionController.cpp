/*
 * Runs the dialog in which a label paper is picked from a predefined, a custom or a recent list,
 * with a preview beside it. setCurrentFormat() prepares the dialog for one element. After that,
 * filter, row and tab changes lead to getSelectedFormat(), whose result feeds the preview, the
 * printer model text and the buttons. Two plain pages built in memory join the predefined papers
 * and carry the element's own shape as their label. OK goes through finish(), which saves the
 * pop-ups, hides the window, hands the paper to a print delegate if there is one and then ends the
 * dialog. A second page holds the custom paper editor, and showPage() swaps the pages and resizes
 * the window.
 */
#include "formats/ui/CCDPaperSelectionController.h"

#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDCustomPaperFormatController.h"
#include "formats/ui/CCDCustomPaperFormatEditor.h"
#include "formats/ui/CCDFormatsUi.h"
#include "foundation/FTBundle.h"
#include "model/CFTADocument.h"
#include "widgets/GUIBinder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPointer>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kManufacturerKey = QStringLiteral("FTPaperManufacturer");
const QString kSizeKey = QStringLiteral("FTPaperSize");
const QString kElementKey = QStringLiteral("FTPaperElementType");
const QString kSplitterKey = QStringLiteral("FTPaperSplitterPosition");
// The sizes the two pages open at (less where the screen is smaller).
const QSize kPageOneSize(900, 620);
const QSize kEditorPageSize(1240, 700);
// Indexed by tab position, so the order must match the addTab() calls in the constructor.
// currentTabIdentifier() relies on the length being 3.
const int kTabIds[] = {CCDPaperSelectionController::Predefined, CCDPaperSelectionController::Custom,
                       CCDPaperSelectionController::Recent};

// Made once; a window it was shown over may take it along when it closes.
QPointer<CCDPaperSelectionController> &shared()
{
    // The QPointer turns null by itself when the dialog is destroyed elsewhere, so the next
    // request builds a new dialog instead of returning a dangling pointer.
    static QPointer<CCDPaperSelectionController> controller;
    return controller;
}

// A read-only list of one column. Single selection of whole rows lets selectedRow() describe the
// selection with one number.
QTableWidget *makeTable(QWidget *parent)
{
    auto *t = new QTableWidget(0, 1, parent);
    t->horizontalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setVisible(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

// Replaces all rows and drops the selection without a signal, because the lists behind the tables
// are looked up by row and a handler run halfway could read the wrong entry. Callers must
// therefore select a row and refresh the preview and buttons themselves.
void fillTable(QTableWidget *t, const QStringList &rows)
{
    const QSignalBlocker block(t);
    t->clearContents();
    t->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        t->setItem(i, 0, new QTableWidgetItem(rows.at(i)));
}

// Gives -1 when nothing is selected. Callers test for this before they use the row as a list
// index.
int selectedRow(const QTableWidget *t)
{
    const QList<QTableWidgetItem *> items = t->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

// Empty when the type has no design element format, so callers must allow for having no shape at
// all.
std::optional<CCDLabelFormat> labelForType(int type, bool small)
{
    if (const auto f = CCDDesignElementFormat::designElementFormat(type))
        return CCDLabelFormat::labelFormatWithDesignElementFormat(*f, small);
    return std::nullopt;
}

} // namespace

CCDPaperSelectionController *CCDPaperSelectionController::sharedPaperSelectionController()
{
    if (!shared())
        shared() = new CCDPaperSelectionController;
    return shared();
}

// Deleting the dialog also runs its destructor, which may read the custom papers again. The next
// call of sharedPaperSelectionController() starts with a fresh dialog.
void CCDPaperSelectionController::resetForTesting()
{
    delete shared();
    shared() = nullptr;
}

CCDPaperSelectionController::CCDPaperSelectionController(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(FTVosk("Change Layout"));
    m_pages = new QStackedWidget(this);
    m_view1 = new QWidget(m_pages);

    // Predefined tab.
    m_tabView = new QTabWidget(m_view1);
    auto *predefined = new QWidget(m_tabView);
    m_btnManufacturer = new QComboBox(predefined);
    m_btnPaperSize = new QComboBox(predefined);
    m_btnElement = new QComboBox(predefined);
    m_searchTextField = new QLineEdit(predefined);
    m_searchTextField->setPlaceholderText(FTVosk("Search"));
    m_searchTextField->setClearButtonEnabled(true);
    m_predefinedTableView = makeTable(predefined);
    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(lableFor(FTVosk("Manufacturer"), kLabelColon), predefined), 0, 0);
    filters->addWidget(m_btnManufacturer, 0, 1);
    filters->addWidget(new QLabel(lableFor(FTVosk("Size"), kLabelColon), predefined), 1, 0);
    filters->addWidget(m_btnPaperSize, 1, 1);
    filters->addWidget(new QLabel(lableFor(FTVosk("Element"), kLabelColon), predefined), 2, 0);
    filters->addWidget(m_btnElement, 2, 1);
    filters->addWidget(m_searchTextField, 3, 0, 1, 2);
    auto *predefinedLayout = new QVBoxLayout(predefined);
    predefinedLayout->addLayout(filters);
    predefinedLayout->addWidget(m_predefinedTableView, 1);

    // Custom tab.
    m_customPaperFormatController = new CCDCustomPaperFormatController(this, m_tabView);

    // Recent tab.
    auto *recent = new QWidget(m_tabView);
    m_recentTableView = makeTable(recent);
    m_btnClearAllRecent = new QPushButton(FTVosk("Clear List"), recent);
    m_btnClearCurrentRecent = new QPushButton(FTVosk("Delete Selected"), recent);
    auto *recentButtons = new QHBoxLayout;
    recentButtons->addWidget(m_btnClearCurrentRecent);
    recentButtons->addStretch(1);
    recentButtons->addWidget(m_btnClearAllRecent);
    auto *recentLayout = new QVBoxLayout(recent);
    recentLayout->addWidget(m_recentTableView, 1);
    recentLayout->addLayout(recentButtons);

    // The positions are used as plain numbers elsewhere: 0 for Predefined and 1 for Custom in
    // setCurrentFormat() and selectCustomTab(), and all three through kTabIds. A new tab order
    // needs all of these changed.
    m_tabView->addTab(predefined, FTVosk("Predefined"));
    m_tabView->addTab(m_customPaperFormatController, FTVosk("Custom"));
    m_tabView->addTab(recent, FTVosk("Recent"));

    // Preview and its fields.
    m_preview = new CCDPaperPreview(m_view1);
    m_paperNameTextFiled = new QLabel(m_view1);
    m_designElementTypeTextFiled = new QLabel(m_view1);
    m_paperSizeTextFiled = new QLabel(m_view1);
    auto *select = new QLabel(FTVosk("Click on the paper preview below to select a Design Element."), m_view1);
    select->setWordWrap(true);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(FTVosk("Layout Name") + QLatin1Char(':'), m_view1), 0, 0);
    fields->addWidget(m_paperNameTextFiled, 0, 1);
    fields->addWidget(new QLabel(FTVosk("Element Type") + QLatin1Char(':'), m_view1), 1, 0);
    fields->addWidget(m_designElementTypeTextFiled, 1, 1);
    fields->addWidget(new QLabel(FTVosk("Layout Size") + QLatin1Char(':'), m_view1), 2, 0);
    fields->addWidget(m_paperSizeTextFiled, 2, 1);
    fields->setColumnStretch(1, 1);
    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(select);
    previewColumn->addWidget(m_preview, 1);
    previewColumn->addLayout(fields);

    auto *paperPane = new QWidget(m_view1);
    auto *paperLayout = new QHBoxLayout(paperPane);
    paperLayout->setContentsMargins(0, 0, 0, 0);
    paperLayout->addWidget(m_tabView, 1);
    paperLayout->addLayout(previewColumn, 1);
    m_modelsTextView = new QTextEdit(m_view1);
    m_modelsTextView->setReadOnly(true);
    m_splitView = new QSplitter(Qt::Vertical, m_view1);
    m_splitView->addWidget(paperPane);
    m_splitView->addWidget(m_modelsTextView);
    m_splitView->setChildrenCollapsible(true);

    m_btnMail = new QPushButton(FTVosk("Send to Developer"), m_view1);
    m_btnCancel = new QPushButton(FTVosk("Cancel"), m_view1);
    m_btnAdd = new QPushButton(FTVosk("OK"), m_view1);
    m_btnReplace = new QPushButton(FTVosk("OK"), m_view1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnMail);
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnAdd);
    buttons->addWidget(m_btnReplace);
    auto *view1Layout = new QVBoxLayout(m_view1);
    view1Layout->addWidget(m_splitView, 1);
    view1Layout->addLayout(buttons);

    m_pages->addWidget(m_view1);
    // The editor is obtained from the custom tab's controller but shown as the second page of the
    // stack, where it replaces the whole first page, tabs and preview included.
    m_pages->addWidget(m_customPaperFormatController->editor());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_pages);
    showOnly(m_view1);
    resize(kPageOneSize);

    QSettings settings;
    // The pop-ups are saved as their translated texts, not as indexes. A saved text that is no
    // longer in a list, for instance after a change of language, falls back to "All" in
    // setCurrentFormat().
    for (const QString &key : {kManufacturerKey, kSizeKey, kElementKey})
        if (!settings.contains(key))
            settings.setValue(key, FTVosk("All"));
    // These two pages are recognised by pointer, not by id, so the same objects must stay in
    // m_plainPapers for the life of the dialog. Only their labels are replaced.
    for (const auto &[id, size] : {std::pair{"US Plain", "Letter"}, std::pair{"A4 Plain", "A4"}}) {
        auto plain = std::make_shared<CCDPaperFormat>();
        plain->setManufacturer(FTVosk("Plain Paper"));
        plain->setId(FTVosk(id));
        plain->setPaperSize(QString::fromLatin1(size));
        m_plainPapers << plain;
    }
    // Needs m_preview and m_plainPapers to exist already: without a given shape it asks the
    // preview for its document type and then fills both pages.
    setPlainPaperLabel(std::nullopt);
    fillPopUps();
    m_preview->setDocumentType(3);
    setAddElements(true);

    // activated is sent for the user's choices only, so the setCurrentIndex() calls in
    // setCurrentFormat() do not start a filter run each.
    connect(m_btnManufacturer, &QComboBox::activated, this, [this] { updateTable(m_btnManufacturer); });
    connect(m_btnPaperSize, &QComboBox::activated, this, [this] { updateTable(m_btnPaperSize); });
    connect(m_btnElement, &QComboBox::activated, this, [this] { updateTable(m_btnElement); });
    // Unlike activated, textChanged also fires when code sets the text. That is why
    // setCurrentFormat() blocks the field's signals while it restores or clears the search.
    connect(m_searchTextField, &QLineEdit::textChanged, this, &CCDPaperSelectionController::setFilter);
    connect(m_predefinedTableView, &QTableWidget::itemSelectionChanged, this,
            &CCDPaperSelectionController::tableViewSelectionDidChange);
    connect(m_recentTableView, &QTableWidget::itemSelectionChanged, this,
            &CCDPaperSelectionController::tableViewSelectionDidChange);
    connect(m_customPaperFormatController, &CCDCustomPaperFormatController::selectionChanged, this,
            &CCDPaperSelectionController::tableViewSelectionDidChange);
    connect(m_predefinedTableView, &QTableWidget::cellDoubleClicked, this, &CCDPaperSelectionController::confirmChoice);
    connect(m_recentTableView, &QTableWidget::cellDoubleClicked, this, &CCDPaperSelectionController::confirmChoice);
    // Also fires when code switches the tab, so a switch made in setCurrentFormat() refreshes the
    // preview through tabChanged().
    connect(m_tabView, &QTabWidget::currentChanged, this, &CCDPaperSelectionController::tabChanged);
    connect(m_btnAdd, &QPushButton::clicked, this, &CCDPaperSelectionController::btnAdd);
    connect(m_btnReplace, &QPushButton::clicked, this, &CCDPaperSelectionController::btnReplace);
    connect(m_btnCancel, &QPushButton::clicked, this, &CCDPaperSelectionController::btnCancel);
    connect(m_btnClearAllRecent, &QPushButton::clicked, this, &CCDPaperSelectionController::btnClearRecent);
    connect(m_btnClearCurrentRecent, &QPushButton::clicked, this, &CCDPaperSelectionController::btnDeleteSelectedRecent);
    connect(m_btnMail, &QPushButton::clicked, this, &CCDPaperSelectionController::sendPaperMail);
    connect(m_splitView, &QSplitter::splitterMoved, this, &CCDPaperSelectionController::splitterMoved);

    m_customPaperFormatController->updateControls();
    // Tab 0 is already current here, so no signal follows. The list, the preview and the buttons
    // get their first state from the explicit calls below.
    m_tabView->setCurrentIndex(0);
    updateFilterForTab();
    updateButtons();
}

// The child widgets are destroyed only after this body, by the base class, so the page shown can
// still be asked for here.
CCDPaperSelectionController::~CCDPaperSelectionController()
{
    // Going while a stored paper is being edited (its window closed): the edits, made on the
    // stored paper itself, must not reach the next write of the custom papers.
    if (m_pages->currentWidget() != m_view1)
        CCDPaperFormats::loadCustomFormats();
}

// Each pop-up must have "All" at index 0: passes() reads an index above 0 as an active filter, and
// setCurrentFormat() uses 0 as the fallback for a text it cannot find.
void CCDPaperSelectionController::fillPopUps()
{
    const QString all = FTVosk("All");
    m_btnManufacturer->clear();
    m_btnManufacturer->addItem(all);
    // A separator takes up an index of its own. The first maker is therefore at index 2, and the
    // lookups go by text rather than by position in the maker list.
    m_btnManufacturer->insertSeparator(1);
    const QStringList makers = CCDPaperFormats::getShared().manufacturerArray();
    for (int i = 0; i < makers.size(); ++i) {
        m_btnManufacturer->addItem(makers.at(i));
        // Closes groups after the 7th, 9th and 10th maker, so the grouping depends on the order of
        // manufacturerArray(). With makers from index 2 on, the 7th is at 8, its separator at 9
        // and the 8th maker at 10.
        if (i == 6 || i == 8 || i == 9)
            m_btnManufacturer->insertSeparator(m_btnManufacturer->count());
    }
    m_btnPaperSize->clear();
    m_btnPaperSize->addItem(all);
    // Without a size list the pop-up still gets "All" and "Other". Sizes without an id are skipped
    // because they would show as empty rows.
    if (const auto *sizes = CCDPageSizeFormats::sharedPageSizeFormats())
        for (const CCDPageSizeFormat &s : *sizes)
            if (!s.getId().isEmpty())
                m_btnPaperSize->addItem(CCDPageSizeFormats::getLocalizedIdFromString(s.getId()));
    m_btnPaperSize->addItem(FTVosk("Other"));
    m_btnElement->clear();
    // The item data holds the type number, and -1 stands for no restriction. passes() and
    // findData() work with this number, so the order of the entries matters for display only.
    m_btnElement->addItem(all, -1);
    QList<int> types;
    // Gives the display order 3 to 16, then 0 and 40 to 43, then 17 to 39. Types 1 and 2 are not
    // offered.
    for (int t = 3; t <= 16; ++t)
        types << t;
    types << 0 << 40 << 41 << 42 << 43;
    for (int t = 17; t <= 39; ++t)
        types << t;
    for (int t : types)
        m_btnElement->addItem(CCDDesignElementFormat::designElementUserName(t, QString()), t);
}

// Both buttons are captioned OK, so exactly one may be visible. The flag is kept because a double
// click must take the same path as the visible button.
void CCDPaperSelectionController::setAddElements(bool add)
{
    m_addElements = add;
    m_btnAdd->setVisible(add);
    m_btnReplace->setVisible(!add);
}

// Gives 0 when no tab is current, which also keeps the index inside kTabIds.
int CCDPaperSelectionController::currentTabIdentifier() const
{
    const int i = m_tabView->currentIndex();
    return i >= 0 && i < 3 ? kTabIds[i] : 0;
}

void CCDPaperSelectionController::selectCustomTab()
{
    m_tabView->setCurrentIndex(1);
}

void CCDPaperSelectionController::setCustomControlsEnabled(bool enabled)
{
    m_customPaperFormatController->setCustomControlsEnabled(enabled);
}

void CCDPaperSelectionController::setPaperNameText(const QString &text)
{
    m_paperNameTextFiled->setText(text);
}

void CCDPaperSelectionController::setDesignTypeText(const QString &text)
{
    m_designElementTypeTextFiled->setText(text);
}

void CCDPaperSelectionController::setPaperSizeText(const QString &text)
{
    m_paperSizeTextFiled->setText(text);
}

void CCDPaperSelectionController::confirmChoice()
{
    // A double click does what the OK button shown does.
    if (!isPaperRowSelected())
        return;
    if (m_addElements)
        btnAdd();
    else
        btnReplace();
}

// Compares pointers, so a stored paper that happens to have the same id as a plain page does not
// count as plain.
bool CCDPaperSelectionController::isPlainPaper(const CCDPaperFormatPtr &paper) const
{
    return paper && m_plainPapers.contains(paper);
}

// For plain paper this is the shape as it was given, not the copy that was centred and perhaps
// turned on the page. The pointer leads into m_plainLabel, so it must not be kept across a call of
// setPlainPaperLabel().
const CCDLabelFormat *CCDPaperSelectionController::getSelectedLabel() const
{
    if (isPlainPaper(getSelectedFormat()) && m_plainLabel)
        return &*m_plainLabel;
    return m_preview->getSelectedLabel();
}

// Without a given shape the preview's document type supplies one. If that type has no format
// either, m_plainLabel stays empty and the plain pages end up without labels.
void CCDPaperSelectionController::setPlainPaperLabel(std::optional<CCDLabelFormat> label)
{
    m_plainLabel = label ? std::move(label) : labelForType(m_preview->getDocumentType(), false);
    placePlainPaperLabels();
}

// The shape centred on each plain page; turned a quarter when only so it fits.
void CCDPaperSelectionController::placePlainPaperLabels()
{
    for (const CCDPaperFormatPtr &paper : m_plainPapers) {
        paper->removeAll();
        // A page left without a label also disappears from the predefined list, since
        // updateFilterForTab() lists a paper only when one of its labels passes.
        if (!m_plainLabel)
            continue;
        CCDLabelFormat label = m_plainLabel->copy();
        label.setX(0);
        label.setY(0);
        const QSizeF page = CCDPaperFormat::paperSizeForPaperFormat(*paper);
        // On a page of 200 by 300, a label of 250 by 150 is too wide upright but fits when turned,
        // and the turned 150 by 250 is then placed at 25, 25. A label that fits neither way stays
        // unturned and is still centred: 400 by 400 gets -100, -50, so it sticks out equally on
        // opposite sides.
        const bool upright = label.width() <= page.width() && label.height() <= page.height();
        if (!upright && label.height() <= page.width() && label.width() <= page.height()) {
            label.rotateFoldLines();
            label.rotate();
        }
        label.setX(float((page.width() - label.width()) / 2));
        label.setY(float((page.height() - label.height()) / 2));
        paper->addLabel(label);
    }
}

// ---- Preparing -----------------------------------------------------------------------------

void CCDPaperSelectionController::setCurrentFormat(const QString &paperId, int type, const CFTADocument *element,
                                                   bool showAll)
{
    // The order matters from here on: shapes first, then the paper lookup, then the search text
    // and pop-ups, and only then one filter run whose list is searched for the paper. Filtering
    // earlier would use settings of the previous element.
    QSettings settings;
    const QString all = FTVosk("All");
    const QString maker = settings.value(kManufacturerKey).toString();
    const QString size = settings.value(kSizeKey).toString();
    // The element's own shape: its label on direct-to-disc and on plain paper.
    std::optional<CCDLabelFormat> own;
    if (element) {
        // The format known for this type and id is only the starting point, or a default one if
        // there is none. The element's current sizes, indents, skew, diameters and fold lines then
        // overwrite it, so changes made to the element count.
        CCDDesignElementFormat f = CCDDesignElementFormat::designElementFormat(element->getDocumentType(),
                                                                               element->GetID().getData())
                                       .value_or(CCDDesignElementFormat());
        f.setDesignType(element->getDocumentType());
        f.setWidth(element->getDocumentSizeX(0, false));
        f.setHeight(element->getDocumentSizeY(0, false));
        f.setLeftIndent(element->GetLeftIndent());
        f.setLeftHeightIndent(element->GetLeftHeightIndent());
        f.setRightIndent(element->GetRightIndent());
        f.setRightHeightIndent(element->GetRightHeightIndent());
        f.setSkewHeight(element->GetSkewHeight());
        f.setSkewLength(element->GetSkewLength());
        const FTLayoutRecord &layout = element->getLayout();
        f.setOuterDiameter(layout.outerDiameter);
        f.setCornerRadius(layout.cornerRadius);
        f.setInnerDiameterLarge(layout.innerDiameter);
        f.setUnits(element->getUnits());
        f.setFoldLines(element->getFoldLines());
        f.setEllipse(layout.ellipse);
        own = CCDLabelFormat::labelFormatWithDesignElementFormat(f, false);
    }
    m_preview->setFormatForDirectPrinting(own);
    // updateFilterForTab() rebuilds the predefined list only while its tab is current, so this tab
    // must be chosen before the call below.
    m_tabView->setCurrentIndex(0);
    // Must come before setPlainPaperLabel(), which falls back to the preview's document type when
    // there is no element and own is empty.
    m_preview->setDocumentType(type);
    setPlainPaperLabel(own);
    // findText() gives -1 for an unknown text, and max() turns that into index 0, "All". The size
    // pop-up below works the same way.
    m_btnManufacturer->setCurrentIndex(std::max(0, m_btnManufacturer->findText(maker.isEmpty() ? all : maker)));
    m_btnPaperSize->setCurrentIndex(std::max(0, m_btnPaperSize->findText(size.isEmpty() ? all : size)));
    // The plain pages are searched first, then the predefined papers, then the custom ones. An id
    // that occurs in more than one of them goes to the first.
    CCDPaperFormatPtr paper;
    for (const CCDPaperFormatPtr &plain : m_plainPapers)
        if (!paperId.isEmpty() && plain->idString() == paperId)
            paper = plain;
    if (!paper)
        paper = CCDPaperFormats::getShared().paperFormatById(paperId);
    if (!paper)
        paper = CCDPaperFormats::customFormatByID(paperId);
    // An old search text survives only if it would still show the wanted paper. Without a paper,
    // or with a search of nothing but spaces, it is dropped, because it could hide the papers for
    // the new element.
    if (!m_filterString.isNull()) {
        bool blank = false;
        const bool keep = paper && matchesSearch(*paper, &blank) && !blank;
        const QSignalBlocker block(m_searchTextField);
        if (!keep) {
            m_filterString = QString();
            m_searchTextField->clear();
        } else {
            m_searchTextField->setText(m_filterString);
        }
    }
    // One match is enough to keep both pop-ups: with a saved size of "A4", an A4 paper of a
    // different maker keeps them too. "All" gets no special treatment here and is compared like
    // any other text.
    const bool keepPopUps = paper && !maker.isEmpty() && !size.isEmpty()
                            && (paper->manufacturer().contains(maker, Qt::CaseInsensitive)
                                || paper->paperSizeString().contains(size, Qt::CaseInsensitive));
    if (!keepPopUps) {
        m_btnManufacturer->setCurrentIndex(0);
        m_btnPaperSize->setCurrentIndex(0);
    }
    m_btnElement->setCurrentIndex(0);
    // 43 is the highest type in the pop-up. A type that is not listed, such as 1 or 2, gives -1
    // from findData() and so ends at "All".
    if (!showAll && type <= 43)
        m_btnElement->setCurrentIndex(std::max(0, m_btnElement->findData(type)));
    updateFilterForTab();
    // The row is valid only for the list just filtered. A paper hidden by the filters gives -1,
    // just like no paper.
    const int row = paper ? int(m_filteredLayouts.indexOf(paper)) : -1;
    if (row >= 0) {
        m_tabView->setCurrentIndex(0);
        // If this changes the selection, the table's signal updates the preview. If the row was
        // already selected, updateFilterForTab() has shown the paper before.
        m_predefinedTableView->selectRow(row);
        m_predefinedTableView->scrollToItem(m_predefinedTableView->item(row, 0));
    } else if (paper && CCDPaperFormats::sharedCustomFormats().contains(paper)) {
        // The tab must be current before the paper is selected, because getSelectedFormat() asks
        // the custom controller only while its tab is shown.
        m_tabView->setCurrentIndex(1);
        m_customPaperFormatController->selectFormat(paper);
    }
    // A paper found nowhere, or one the list does not show, leaves the predefined tab on the
    // papers for the element (plain paper at least) rather than on an unrelated custom paper.
    setSplitViewPostion();
    updateButtons();
}

// ---- Filtering -----------------------------------------------------------------------------

bool CCDPaperSelectionController::matchesSearch(const CCDPaperFormat &paper, bool *blankOnly) const
{
    *blankOnly = false;
    // Every word of the search must occur in some field, ignoring case, but different words may
    // match different fields. "a4 inkjet" finds a paper whose size contains A4 and one of whose
    // printers contains Inkjet.
    if (m_filterString.isEmpty())
        return true;
    const QStringList words = m_filterString.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A search made only of spaces is not the same as an empty one: it matches no paper, so the
    // list becomes empty. The flag lets the caller tell this from a failed word.
    if (words.isEmpty()) {
        *blankOnly = true;
        return false;
    }
    const QStringList fields = QStringList{paper.idString(), paper.manufacturer(), paper.paperSizeString()}
                               + paper.printersArray();
    for (const QString &w : words) {
        bool found = false;
        for (const QString &f : fields)
            if (f.contains(w, Qt::CaseInsensitive)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

// The manufacturer and size tests look at the paper, and only the element test looks at the label.
// The caller tries the labels one by one until one passes.
bool CCDPaperSelectionController::passes(const CCDPaperFormat &paper, const CCDLabelFormat &label) const
{
    if (m_btnManufacturer->currentIndex() > 0 && m_btnManufacturer->currentText() != paper.manufacturer())
        return false;
    // Both sides are translated texts, since the pop-up was filled through the same function.
    // Comparing with the raw size id would fail wherever the translation differs.
    if (m_btnPaperSize->currentIndex() > 0
        && m_btnPaperSize->currentText() != CCDPageSizeFormats::getLocalizedIdFromString(paper.paperSize()))
        return false;
    const int tag = m_btnElement->currentData().toInt();
    // Plain paper takes every kind: its label is the element's own shape.
    const bool plain = std::any_of(m_plainPapers.cbegin(), m_plainPapers.cend(),
                                   [&paper](const CCDPaperFormatPtr &p) { return p.get() == &paper; });
    // Direct-to-disc paper passes for any of the disc types listed here, even if its label has
    // another type. For all other types its label must match like that of any paper.
    if (tag != -1 && tag != label.labelType() && !plain) {
        const bool disc = tag == 3 || tag == 9 || tag == 17 || tag == 18 || tag == 33 || tag == 34;
        if (!(paper.directToDisc() && disc))
            return false;
    }
    return true;
}

// Rebuilds the list only on the Predefined tab. On the other tabs it just refreshes the preview,
// the model text and the buttons for the paper selected there.
void CCDPaperSelectionController::updateFilterForTab()
{
    if (currentTabIdentifier() == Predefined) {
        const int row = selectedRow(m_predefinedTableView);
        // The selected paper is remembered as an object because its row may change with the new
        // list. It has to be read before the list is cleared.
        const CCDPaperFormatPtr before = row >= 0 && row < m_filteredLayouts.size() ? m_filteredLayouts.at(row) : nullptr;
        m_filteredLayouts.clear();
        // The plain pages come last, so when the first row is selected by default, a matching
        // stored paper takes precedence over them.
        for (const CCDPaperFormatPtr &p : CCDPaperFormats::getShared().formatArray() + m_plainPapers) {
            bool blank = false;
            if (!matchesSearch(*p, &blank))
                continue;
            // The first label that passes is enough, and the break keeps a paper with several
            // fitting labels from being listed twice. A paper without labels is not listed.
            for (const CCDLabelFormat &l : p->labelArray())
                if (passes(*p, l)) {
                    m_filteredLayouts << p;
                    break;
                }
        }
        QStringList ids;
        for (const CCDPaperFormatPtr &p : m_filteredLayouts)
            ids << p->idString();
        // Row n of the table must stand for entry n of m_filteredLayouts, because
        // getSelectedFormat() uses the row as an index.
        fillTable(m_predefinedTableView, ids);
        const int again = before ? int(m_filteredLayouts.indexOf(before)) : -1;
        {
            // Selecting silently avoids a second preview update through
            // tableViewSelectionDidChange(). The preview is set once below, also when the list is
            // empty and there is no paper.
            const QSignalBlocker block(m_predefinedTableView);
            if (again >= 0) {
                m_predefinedTableView->selectRow(again);
                m_predefinedTableView->scrollToItem(m_predefinedTableView->item(again, 0));
            } else if (!m_filteredLayouts.isEmpty()) {
                m_predefinedTableView->selectRow(0);
            }
        }
    }
    m_preview->setFormat(getSelectedFormat(), this);
    setModelsTextView();
    updateButtons();
}

void CCDPaperSelectionController::setFilter(const QString &text)
{
    m_filterString = text;
    updateFilterForTab();
    setModelsTextView();
    setSplitViewPostion();
}

void CCDPaperSelectionController::updateTable(QComboBox *sender)
{
    // Going back to "All" names no type, so the shapes chosen last stay in use. The new shapes
    // must be in place before the filter runs, as the plain pages are listed by their labels.
    if (sender == m_btnElement && m_btnElement->currentIndex() > 0) {
        m_preview->setFormatForDirectPrinting(labelForType(m_btnElement->currentData().toInt(), true));
        setPlainPaperLabel(labelForType(m_btnElement->currentData().toInt(), false));
        // The plain page shown takes the new shape.
        if (isPlainPaper(m_preview->paperFormat()))
            m_preview->setFormat(m_preview->paperFormat(), this, 0);
    }
    updateFilterForTab();
    setModelsTextView();
    setSplitViewPostion();
}

// ---- Selection -----------------------------------------------------------------------------

CCDPaperFormatPtr CCDPaperSelectionController::getSelectedFormat() const
{
    // The one place that turns the current tab and its selected row into a paper. It gives null
    // without a selection, and callers have to expect that.
    switch (currentTabIdentifier()) {
    case Predefined: {
        const int row = selectedRow(m_predefinedTableView);
        return row >= 0 && row < m_filteredLayouts.size() ? m_filteredLayouts.at(row) : nullptr;
    }
    case Recent: {
        const int row = selectedRow(m_recentTableView);
        // The recent table shows ids in the order of this array, so the row is the index. The
        // paper itself is looked up anew each time.
        const QStringList &ids = CCDRecentPapers::recentArray();
        return row >= 0 && row < ids.size() ? CCDRecentPapers::lookUp(ids.at(row)) : nullptr;
    }
    case Custom:
        return m_customPaperFormatController->selectedFormat();
    default:
        return nullptr;
    }
}

CCDPaperFormatPtr CCDPaperSelectionController::getSelectedFormatAndAddItToRecent()
{
    // Read before recording: on the Recent tab the selected row points into the recent list, which
    // recording may change.
    const CCDPaperFormatPtr paper = getSelectedFormat();
    // Plain paper is no paper of the database: nothing to remember.
    if (!paper || isPlainPaper(paper))
        return paper;
    CCDRecentPapers::record(paper->idString());
    fillTable(m_recentTableView, CCDRecentPapers::recentArray());
    // Reselecting after the refill must stay silent, or the handler would set the preview again
    // while the dialog is closing.
    const QSignalBlocker block(m_recentTableView);
    m_recentTableView->selectRow(0);
    return paper;
}

void CCDPaperSelectionController::updateRecentList()
{
    CCDRecentPapers::load();
    fillTable(m_recentTableView, CCDRecentPapers::recentArray());
    // The refill sends no signal and leaves no row selected, so the handler is called by hand. On
    // the Recent tab it then finds no paper, updates the buttons and leaves the preview as it was.
    tableViewSelectionDidChange();
}

void CCDPaperSelectionController::tableViewSelectionDidChange()
{
    // Comes before the early return, because the buttons must also follow when the selection is
    // gone or the paper is already shown.
    updateButtons();
    const CCDPaperFormatPtr paper = getSelectedFormat();
    if (!paper || paper == m_preview->paperFormat())
        return;
    const CCDPaperFormatPtr shown = m_preview->paperFormat();
    // The label position is kept between papers with equal label counts: with six labels on both,
    // index 4 stays 4. Otherwise it starts at 0, since the old index might lie beyond the new
    // paper's labels.
    const int label = shown && shown->labelCount() == paper->labelCount() ? m_preview->selectedLabelIndex() : 0;
    if (paper->directToDisc()) {
        const CCDLabelFormat *direct = m_preview->getFormatForDirectPrinting();
        // -1 stands for no shape and matches none of the types below. A shape of another type is
        // replaced by the small one of type 3, so direct-to-disc paper is shown with a fitting
        // shape.
        const int t = direct ? direct->labelType() : -1;
        if (t != 3 && t != 17 && t != 18 && t != 33 && t != 34)
            m_preview->setFormatForDirectPrinting(labelForType(3, true));
    }
    m_preview->setFormat(paper, this, label);
    setModelsTextView();
    setSplitViewPostion();
}

void CCDPaperSelectionController::tabChanged()
{
    // Unlike a row change, a tab change passes on a missing paper too, so a tab without a
    // selection does not keep showing the paper of the previous tab.
    m_preview->setFormat(getSelectedFormat(), this);
    setModelsTextView();
    setSplitViewPostion();
    updateButtons();
}

bool CCDPaperSelectionController::isPaperRowSelected() const
{
    switch (currentTabIdentifier()) {
    case Predefined:
        return selectedRow(m_predefinedTableView) >= 0;
    case Recent:
        return selectedRow(m_recentTableView) >= 0;
    case Custom:
        return bool(m_customPaperFormatController->selectedFormat());
    default:
        return false;
    }
}

// OK needs a selected row, while mailing needs the paper itself. On the Recent tab these are
// separate conditions, because the paper comes from a lookup by id.
void CCDPaperSelectionController::updateButtons()
{
    const bool selected = isPaperRowSelected();
    m_btnAdd->setEnabled(selected);
    m_btnReplace->setEnabled(selected);
    m_btnMail->setEnabled(bool(getSelectedFormat()));
    m_btnClearAllRecent->setEnabled(m_recentTableView->rowCount() > 0);
    m_btnClearCurrentRecent->setEnabled(selectedRow(m_recentTableView) >= 0);
}

// ---- Printer models and the divider --------------------------------------------------------

void CCDPaperSelectionController::setModelsTextView()
{
    QString text;
    // Each entry becomes one line, and slashes inside it become commas: "A/B" is shown as "A, B".
    // Without a paper the text is cleared.
    if (const CCDPaperFormatPtr p = getSelectedFormat())
        for (const QString &model : p->printersArray())
            text += model.split(QLatin1Char('/')).join(QStringLiteral(", ")) + QLatin1Char('\n');
    m_modelsTextView->setPlainText(text);
}

void CCDPaperSelectionController::setSplitViewPostion()
{
    const int total = m_splitView->height();
    const CCDPaperFormatPtr p = getSelectedFormat();
    int models = 0;
    // A paper without printer models gets a height of 0 for the lower pane, which closes it.
    // Otherwise the stored height counts, but at least 20, or a third of the total if none is
    // stored: 600 gives 200 for the models and 400 for the rest.
    if (p && !p->printersArray().isEmpty()) {
        const QVariant stored = QSettings().value(kSplitterKey);
        models = stored.isValid() ? std::max(int(stored.toDouble()), 20) : total / 3;
    }
    m_wasSplitView = true;
    m_splitView->setSizes({std::max(0, total - models), models});
}

void CCDPaperSelectionController::splitterMoved()
{
    // Only the user's drags reach here; the chooser's own moves do not.
    m_wasSplitView = false;
    QSettings settings;
    // Stores the height of the lower pane plus 2, so 150 is saved as 152. setSplitViewPostion()
    // reads this back as the models height.
    settings.setValue(kSplitterKey, double(m_splitView->sizes().value(1) + 2));
    settings.sync();
}

// ---- Ending --------------------------------------------------------------------------------

void CCDPaperSelectionController::setPopups()
{
    // Called from finish() only, so Cancel leaves the saved choice as it was. The texts saved here
    // are what setCurrentFormat() looks up the next time.
    QSettings settings;
    settings.setValue(kManufacturerKey, m_btnManufacturer->currentText());
    settings.setValue(kSizeKey, m_btnPaperSize->currentText());
}

// With a print delegate the paper is always recorded as recent, and without one only if the caller
// asks for it. done() comes last, so the delegate already has the paper when whoever waits for the
// result continues.
void CCDPaperSelectionController::finish(int code, bool recordWithoutDelegate)
{
    setPopups();
    hide();
    if (m_printViewDelegate) {
        if (const CCDPaperFormatPtr paper = getSelectedFormatAndAddItToRecent())
            // Plain paper reaches the print dialog as no paper, with its page size.
            m_printViewDelegate->setPaperFormat(isPlainPaper(paper) ? nullptr : paper, paper->paperSize(), true);
    } else if (recordWithoutDelegate) {
        getSelectedFormatAndAddItToRecent();
    }
    done(code);
}

void CCDPaperSelectionController::btnAdd()
{
    // Without a delegate, adding records the paper only when the preview is not selectable,
    // whereas btnReplace() records it in any case.
    finish(Added, !m_preview->isSelectable());
}

void CCDPaperSelectionController::btnReplace()
{
    finish(Replaced, true);
}

void CCDPaperSelectionController::btnCancel()
{
    hide();
    // Without a delegate the preview is set again to the selected paper, with no label index
    // passed. Neither the pop-ups nor the recent list are saved on this path.
    if (!m_printViewDelegate)
        m_preview->setFormat(getSelectedFormat(), this);
    done(Cancelled);
}

void CCDPaperSelectionController::btnClearRecent()
{
    if (!CCDQuestion::ask(this, FTLocalizedString("Are you sure you want to clear the Recent list?", "cc"),
                          FTLocalizedString("This action will only clear the list of recent layouts. No actual layouts "
                                            "will be deleted.",
                                            "cc"),
                          FTLocalizedString("Clear List", "cc")))
        return;
    CCDRecentPapers::clear();
    updateRecentList();
}

void CCDPaperSelectionController::btnDeleteSelectedRecent()
{
    const int row = selectedRow(m_recentTableView);
    if (row < 0)
        return;
    CCDRecentPapers::removeAt(row);
    updateRecentList();
}

void CCDPaperSelectionController::sendPaperMail()
{
    // The raw pointer is valid only during this call, as the shared pointer behind it is a
    // temporary. The button is disabled while there is no paper.
    FTPaperChoice::sendPaperFormat(getSelectedFormat().get());
}

void CCDPaperSelectionController::reject()
{
    // On the editor page Escape is the editor's Cancel: the stored papers are read again, so
    // the next write of the custom papers holds none of the edits. The window's close button
    // then closes the chooser as its Cancel does.
    if (m_pages->currentWidget() != m_view1) {
        m_customPaperFormatController->editor()->cancelBtn();
        // Escape stops here and returns to the papers, while closing the window goes on to the
        // chooser's own Cancel.
        if (!m_closing)
            return;
    }
    btnCancel();
}

void CCDPaperSelectionController::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent() calls reject() from inside, and the flag is how reject() tells the
    // close button from Escape. It must be reset afterwards, or a later Escape on the editor page
    // would close the whole dialog.
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
}

// The window's limits are those of the page shown: the page hidden does not count.
void CCDPaperSelectionController::showOnly(QWidget *page)
{
    // A stacked widget otherwise takes the largest minimum of all its pages, so the wide editor
    // would keep the first page from becoming small.
    for (int i = 0; i < m_pages->count(); ++i) {
        QWidget *w = m_pages->widget(i);
        w->setSizePolicy(w == page ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred)
                                   : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
    }
}

// Works out the window contents' rectangle for a new size, keeping the top edge and horizontal
// centre of from. Going from x 100 and width 900 to width 1240 gives x 100 - 170 = -70, which is
// moved to 0 on a screen whose free area starts at 0.
QRect CCDPaperSelectionController::frameForPage(const QRect &from, const QSize &size) const
{
    QSize wanted = size;
    QRect area;
    if (const QScreen *s = screen()) {
        // The window manager's frame around the contents (none known until the window shows).
        const QRect outer = frameGeometry();
        // The differences are the widths of the title bar and borders: contents at 30 in a frame
        // starting at 0 give a top margin of 30. A hidden window counts as having no frame.
        const QMargins decoration = isVisible() && outer.isValid()
            ? QMargins(geometry().left() - outer.left(), geometry().top() - outer.top(),
                       outer.right() - geometry().right(), outer.bottom() - geometry().bottom())
            : QMargins(0, 0, 0, 0);
        // With the decoration taken off, the area can be compared directly with contents
        // rectangles, and the frame around them still fits on the screen.
        area = s->availableGeometry().marginsRemoved(decoration);
        // Smaller where the screen is, never below the page's minimum.
        wanted.setWidth(std::min(wanted.width(), std::max(area.width(), minimumWidth())));
        // With 700 wanted and 650 available, the height becomes 650, but 680 if that is the
        // minimum. The frame is then higher than the area and is not moved vertically below.
        wanted.setHeight(std::min(wanted.height(), std::max(area.height(), minimumHeight())));
    }
    QRect frame(from.x() + (from.width() - wanted.width()) / 2, from.y(), wanted.width(), wanted.height());
    // Moved onto the screen along each side the screen can hold.
    if (area.isValid() && frame.width() <= area.width())
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    // The + 1 is needed because QRect::bottom() is top + height - 1. The bottom limit is applied
    // first and the top limit last.
    if (area.isValid() && frame.height() <= area.height())
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    return frame;
}

// Page 1 is the paper chooser, and any other number means the editor. Asking for the page already
// shown does nothing, so the remembered rectangle of page 1 is not overwritten with that of the
// editor.
void CCDPaperSelectionController::showPage(int page)
{
    QWidget *target = page == 1 ? m_view1 : static_cast<QWidget *>(m_customPaperFormatController->editor());
    if (m_pages->currentWidget() == target)
        return;
    // Taken before the switch, because activating the layout with a larger minimum can already
    // resize the window.
    const QRect before = geometry();
    m_pages->setCurrentWidget(target);
    showOnly(target);
    // The window's minimum follows the page shown (the layout sets it).
    m_pages->updateGeometry();
    // The layout must be recalculated at once: minimumSize() below and the limits in
    // frameForPage() would otherwise still be those of the previous page.
    layout()->invalidate();
    layout()->activate();
    const QSize minimum = minimumSize();
    if (page == 1) {
        // Back where page 1 stood, unless the user moved the editor page: then its top edge and
        // centre.
        const QRect frame = before == m_editorFrame && m_pageOneFrame.isValid()
            ? m_pageOneFrame
            : frameForPage(before, m_pageOneFrame.isValid() ? m_pageOneFrame.size() : kPageOneSize);
        setGeometry(frame);
        return;
    }
    // The window keeps its top edge and its horizontal centre and stays on its screen.
    m_pageOneFrame = before;
    // The editor opens at its usual size or at its minimum where that is larger: a minimum of 1300
    // by 600 gives 1300 by 700.
    m_editorFrame = frameForPage(before, kEditorPageSize.expandedTo(minimum));
    setGeometry(m_editorFrame);
    // Read back because the window may not get exactly the rectangle asked for. The way back
    // compares with this value to find out whether the user moved or resized the editor page.
    m_editorFrame = geometry();
}
