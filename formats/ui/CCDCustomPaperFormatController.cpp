/*
 * Keeps the user's custom papers in a one-column table whose row numbers are positions in
 * CCDPaperFormats::sharedCustomFormats(), and runs the commands on them. New and customized papers
 * are built outside that list and handed to the editor; they join it when the editor reports OK
 * through editorPageDidEndWithReturnCode. Editing works on the listed object itself, which is why
 * Cancel has to reload the stored papers. After the list changes, updateControls rebuilds the
 * table before selectFormat looks for a row. The chooser supplies the selected format, the preview
 * and the dialog mode that decide which commands are enabled.
 */
#include "formats/ui/CCDCustomPaperFormatController.h"

#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDCustomPaperFormatEditor.h"
#include "formats/ui/CCDFormatsUi.h"
#include "formats/ui/CCDPaperPreview.h"
#include "formats/ui/CCDPaperSelectionController.h"
#include "foundation/FTUtilities.h"
#include "widgets/CCPullDownButton.h"
#include "widgets/GUIBinder.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CCDCustomPaperFormatController::CCDCustomPaperFormatController(CCDPaperSelectionController *chooser, QWidget *parent)
    : QWidget(parent)
    , m_chooser(chooser)
{
    // The argument is the editor's controller, not its parent widget. This object is still half
    // built here, so the editor's constructor must do no more than keep the pointer.
    m_paperEditor = new CCDCustomPaperFormatEditor(this);
    m_tableView = new QTableWidget(0, 1, this);
    m_tableView->horizontalHeader()->setVisible(false);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->setVisible(false);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_createBtn = new QPushButton(QStringLiteral("+"), this);
    m_createBtn->setToolTip(FTVosk("New Paper"));
    m_deleteBtn = new QPushButton(QStringLiteral("\u2212"), this);
    m_deleteBtn->setToolTip(FTVosk("Delete"));
    m_customizeBtn = new QPushButton(this);
    m_editBtn = new CCGearPullDownButton(this);
    auto *menu = new QMenu(m_editBtn);
    m_editAction = menu->addAction(lableFor(FTVosk("Edit"), kLabelEllipsis), this, &CCDCustomPaperFormatController::editFormat);
    m_duplicateAction = menu->addAction(FTVosk("Duplicate"), this, &CCDCustomPaperFormatController::duplicateFormat);
    m_mailAction = menu->addAction(FTVosk("Send to Developer"), this, &CCDCustomPaperFormatController::sendPaperMail);
    // The chooser's selection can change without a call to updateControls, so the items are judged
    // again each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &CCDCustomPaperFormatController::validateGearItems);
    m_editBtn->setPullDownMenu(menu);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_createBtn);
    buttons->addWidget(m_deleteBtn);
    buttons->addWidget(m_editBtn);
    buttons->addStretch(1);
    buttons->addWidget(m_customizeBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView, 1);
    layout->addLayout(buttons);

    connect(m_createBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatController::createFormat);
    connect(m_deleteBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatController::deleteFormat);
    connect(m_customizeBtn, &QPushButton::clicked, this, &CCDCustomPaperFormatController::customizeFormat);
    connect(m_tableView, &QTableWidget::itemSelectionChanged, this, &CCDCustomPaperFormatController::selectionChanged);
    // A double click edits, in dialog mode too.
    connect(m_tableView, &QTableWidget::cellDoubleClicked, this, &CCDCustomPaperFormatController::editFormat);
    // The chooser renews the controls once it is complete.
}

// Rows are refilled in place with the table's signals blocked, so listeners hear nothing until
// updateControls emits selectionChanged itself. The current row is read before the resize: with
// three papers and row 2 current, removing one leaves two, 2 >= 2 holds, and the selection is
// cleared instead of moving to a neighbour.
void CCDCustomPaperFormatController::reloadTable()
{
    const QList<CCDPaperFormatPtr> &list = CCDPaperFormats::sharedCustomFormats();
    const int selected = m_tableView->currentRow();
    const QSignalBlocker block(m_tableView);
    m_tableView->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        auto *item = new QTableWidgetItem(list.at(i)->idString());
        item->setToolTip(list.at(i)->idString());
        m_tableView->setItem(i, 0, item);
    }
    if (selected >= list.size())
        m_tableView->clearSelection();
}

bool CCDCustomPaperFormatController::usable() const
{
    // The chooser's selection decides, not this table's, and with nothing selected the answer is
    // false.
    const CCDPaperFormatPtr p = m_chooser->getSelectedFormat();
    // Plain paper is no sheet to copy: its one label is the element's own shape.
    return p && !p->isMultipageBooklet() && !m_chooser->isPlainPaper(p);
}

void CCDCustomPaperFormatController::updateControls()
{
    m_customizeBtn->setText(lableFor(FTVosk("Customize"), kLabelEllipsis));
    reloadTable();
    // Emitted after the rebuild, so that a listener asking for selectedFormat() gets rows that
    // match the list.
    Q_EMIT selectionChanged();
    const bool dialog = m_chooser->isDialogMode();
    // Deleting depends on the list having papers, not on the dialog mode; creating and customizing
    // open the editor and are off in a dialog.
    m_deleteBtn->setEnabled(m_controlsEnabled && !CCDPaperFormats::sharedCustomFormats().isEmpty());
    m_customizeBtn->setEnabled(m_controlsEnabled && !dialog && usable());
    m_createBtn->setEnabled(m_controlsEnabled && !dialog);
    m_editBtn->setEnabled(m_controlsEnabled);
    validateGearItems();
    m_chooser->updateRecentList();
}

void CCDCustomPaperFormatController::validateGearItems()
{
    const bool on = !CCDPaperFormats::sharedCustomFormats().isEmpty() && usable();
    m_editAction->setEnabled(on && !m_chooser->isDialogMode());
    m_duplicateAction->setEnabled(on);
    m_mailAction->setEnabled(on);
}

void CCDCustomPaperFormatController::setCustomControlsEnabled(bool enabled)
{
    m_controlsEnabled = enabled;
    updateControls();
}

// Gathers the names of the shared and the custom papers and lets uniqueName settle the id. The
// paper itself is left out by address, otherwise saving an edited paper under its unchanged name
// would collide with itself and rename it.
void CCDCustomPaperFormatController::unifyFormatName(CCDPaperFormat &paper) const
{
    QStringList names;
    for (const CCDPaperFormatPtr &p : CCDPaperFormats::getShared().formatArray())
        if (p.get() != &paper)
            names << p->idString();
    for (const CCDPaperFormatPtr &p : CCDPaperFormats::sharedCustomFormats())
        if (p.get() != &paper)
            names << p->idString();
    paper.setId(uniqueName(paper.idString(), names));
}

// A custom paper made from another: no printers of its own, maker "Custom", named after the
// source with " copy", made unique.
CCDPaperFormatPtr CCDCustomPaperFormatController::customCopyOf(const CCDPaperFormat &source) const
{
    auto copy = std::make_shared<CCDPaperFormat>(source.copy());
    copy->removePrintersArray();
    copy->setManufacturer(QStringLiteral("Custom"));
    copy->setId(copy->idString() + QStringLiteral(" copy"));
    unifyFormatName(*copy);
    return copy;
}

// The preview's label index is read first, because starting the editor switches the chooser to the
// other page. The editor can select that label only after it has been given the paper.
void CCDCustomPaperFormatController::startEditing(const CCDPaperFormatPtr &paper)
{
    const int label = m_chooser->paperView()->selectedLabelIndex();
    m_paperEditor->startEditorSheetWithPaperFormat(paper);
    m_paperEditor->selectLabelAtIndex(label);
}

// The paper stays out of the stored list until the editor ends with OK. It begins without a preset
// label selection, unlike the paths through startEditing.
void CCDCustomPaperFormatController::createFormat()
{
    auto paper = std::make_shared<CCDPaperFormat>();
    paper->setPaperSize(QStringLiteral("Letter"));
    paper->setManufacturer(QStringLiteral("Custom"));
    paper->setId(FTVosk("Custom Paper"));
    unifyFormatName(*paper);
    m_paperEditor->startEditorSheetWithPaperFormat(paper);
}

// Takes the chooser's selection, which need not be a custom paper, and edits a copy, so the source
// stays as it was whichever way the editor ends.
void CCDCustomPaperFormatController::customizeFormat()
{
    const CCDPaperFormatPtr source = m_chooser->getSelectedFormat();
    if (!source)
        return;
    const CCDPaperFormatPtr copy = customCopyOf(*source);
    startEditing(copy);
}

// Hands over the listed object, not a copy: changes show in the list's paper at once, and Cancel
// undoes them by reloading.
void CCDCustomPaperFormatController::editFormat()
{
    if (const CCDPaperFormatPtr paper = selectedFormat())
        startEditing(paper);
}

void CCDCustomPaperFormatController::duplicateFormat()
{
    const CCDPaperFormatPtr source = selectedFormat();
    if (!source)
        return;
    const CCDPaperFormatPtr copy = customCopyOf(*source);
    // The copy goes right below its source: a source at position 2 gives index 3.
    const int index = int(CCDPaperFormats::sharedCustomFormats().indexOf(source)) + 1;
    QString error;
    if (!CCDPaperFormats::insertCustomPaperFormat(copy, index, &error))
        QMessageBox::warning(window(), FTVosk("Duplicate"), error);
    updateControls();
    // Must follow updateControls, which creates the row. If the insertion left the copy out of the
    // list, selectFormat finds no position and returns.
    selectFormat(copy);
}

void CCDCustomPaperFormatController::deleteFormat()
{
    if (!CCDQuestion::ask(window(), FTVosk("Are you sure you want to delete this layout?"),
                          FTVosk("This action cannot be undone."), FTVosk("Delete")))
        return;
    if (const CCDPaperFormatPtr paper = selectedFormat()) {
        QString error;
        if (!CCDPaperFormats::removeCustomPaperFormat(paper, &error))
            QMessageBox::warning(window(), FTVosk("Delete"), error);
    }
    // The preview lets go of the deleted paper before the table and buttons are renewed.
    m_chooser->paperView()->setFormat(nullptr, m_chooser, -1);
    updateControls();
}

void CCDCustomPaperFormatController::sendPaperMail()
{
    FTPaperChoice::sendPaperFormat(selectedFormat().get());
}

// Ends an editing session: a non-zero code with a paper stores it, anything else reloads the
// stored list. The editor's label index is taken first, because dropPaper leaves the editor
// without a paper and the index is needed again at the end.
void CCDCustomPaperFormatController::editorPageDidEndWithReturnCode(int code, const CCDPaperFormatPtr &paper)
{
    const int label = m_paperEditor->indexOfSelectedLabel();
    QString error;
    CCDPaperFormatPtr edited = paper;
    if (code != 0 && paper) {
        unifyFormatName(*paper);
        // Membership is by pointer. An edited paper is already listed and needs saving alone; a
        // new or customized one has to be added, and the custom tab is then brought forward to
        // show it.
        const bool stored = CCDPaperFormats::sharedCustomFormats().contains(paper);
        const bool ok = stored ? CCDPaperFormats::saveCustomFormats(&error)
                               : CCDPaperFormats::addCustomPaperFormat(paper, &error);
        if (!ok)
            QMessageBox::warning(window(), FTVosk("OK"), error);
        if (!stored)
            m_chooser->selectCustomTab();
    } else {
        // The stored papers come back as new objects: every holder moves to the reloaded
        // paper of the same place, so nothing shows an object the list no longer has.
        const int row = m_tableView->currentRow();
        CCDPaperFormats::loadCustomFormats();
        const QList<CCDPaperFormatPtr> &list = CCDPaperFormats::sharedCustomFormats();
        // After cancelling a new or customized paper this is the paper that was current in the
        // table before, or null when no row was.
        edited = row >= 0 && row < list.size() ? list.at(row) : nullptr;
        m_paperEditor->dropPaper();
    }
    updateControls();
    m_chooser->paperView()->setFormat(selectedFormat(), m_chooser);
    // Rows exist for the list again at this point. The label comes last, once the preview has its
    // paper.
    if (edited)
        selectFormat(edited);
    m_chooser->paperView()->selectLabelAtIndex(label);
}

void CCDCustomPaperFormatController::showPageWithIndex(int page)
{
    m_chooser->showPage(page == 1 ? 1 : 2);
}

// Finds the paper by pointer and relies on the table matching the list, so after an insertion
// updateControls must run first. Null or unlisted papers leave the selection alone.
void CCDCustomPaperFormatController::selectFormat(const CCDPaperFormatPtr &paper)
{
    const int i = int(CCDPaperFormats::sharedCustomFormats().indexOf(paper));
    if (i < 0 || !paper)
        return;
    m_tableView->selectRow(i);
    m_tableView->scrollToItem(m_tableView->item(i, 0));
}

// Reads the selected items, not the current row, since a current row can remain after the
// selection is cleared. The range check covers the moment when the list has changed and the table
// has not yet been rebuilt.
CCDPaperFormatPtr CCDCustomPaperFormatController::selectedFormat() const
{
    const QList<CCDPaperFormatPtr> &list = CCDPaperFormats::sharedCustomFormats();
    const QList<QTableWidgetItem *> items = m_tableView->selectedItems();
    if (items.isEmpty())
        return nullptr;
    const int row = items.first()->row();
    return row >= 0 && row < list.size() ? list.at(row) : nullptr;
}
