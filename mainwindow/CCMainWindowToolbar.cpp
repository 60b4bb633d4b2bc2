// The document window's toolbar: its items, made from their identifiers, and Customize Toolbar.

#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCMainWindowToolbar_p.h"

#include "mainwindow/CCModeMatrix.h"

#include "document/CADocument.h"
#include "document/ui/CCPrintCommand.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "model/CFTCoreView.h"
#include "platform/Preferences.h"
#include "widgets/CCSvgIcon.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// This string is both the preferences key of the saved layout and the toolbar's object name. The
// item identifiers below are written into that saved list and also become the object names of the
// actions, so changing one cuts existing saved layouts off from their item.
const QString kToolbarIdentifier = QStringLiteral("Main Window Toolbar Identifier");
const QString kCollapseClipart = QStringLiteral("Collapse Clipart Item Identifier");
const QString kMediaMode = QStringLiteral("MediaMode Item Identifier");
const QString kRadioMode = QStringLiteral("RadioMode Item Identifier");
const QString kZoomMode = QStringLiteral("ZoomMode Item Identifier");
const QString kInfo = QStringLiteral("Info Item Identifier");
const QString kInsertPicture = QStringLiteral("Insert Picture Item Identifier");
const QString kPrint = QStringLiteral("Print cards Item Identifier");
const QString kShowColors = QStringLiteral("Show Colors Item Identifier");
const QString kShowFonts = QStringLiteral("Show Fonts Item Identifier");
const QString kGlyphora = QStringLiteral("Glyphora Item Identifier");
const QString kPagesPreview = QStringLiteral("Show Document Pages Preview Item Identifier");
const QString kSeparator = QStringLiteral("NSToolbarSeparatorItem");
const QString kSpace = QStringLiteral("NSToolbarSpaceItem");
const QString kFlexibleSpace = QStringLiteral("NSToolbarFlexibleSpaceItem");

// Items that can stand in the toolbar more than once.
bool isSpacer(const QString &identifier)
{
    // Spacers are exempt from the uniqueness checks in rebuildToolbar and in the Customize dialog,
    // and they stay in the dialog's left list after being added.
    return identifier == kSeparator || identifier == kSpace || identifier == kFlexibleSpace;
}

// Items whose owner is not part of the program answer no item (they are never shown rather
// than dead): the text-graphics product, Print until the printing layer installed its runner,
// and the inspector's item until the inspector is installed.
bool itemAvailable(const QString &identifier)
{
    // The hook is read afresh on each call, so an inspector installed after a toolbar was built
    // shows up at that toolbar's next rebuild.
    if (identifier == kInfo)
        return bool(CCMainWindowToolbar::inspectorHooks().toggle);
    if (identifier == kPrint)
        return CCPrintCommand::isPrintInstalled();
    // An identifier the program does not know, such as one from an old saved list, also passes
    // here. It is dropped later, when makeToolbarItem finds no branch for it and returns null.
    return identifier != kGlyphora;
}

// The label of an item, in the toolbar's menu form and in Customize Toolbar.
QString itemLabel(const QString &identifier)
{
    // The map holds untranslated keys, and the translation happens at each lookup. Two identifiers
    // share the text "Hide Panel", so a label cannot be used to tell items apart.
    static const QMap<QString, const char *> labels = {
        {kCollapseClipart, "Hide Panel"}, {kMediaMode, "Source Panel"},     {kRadioMode, "Editing Tools"},
        {kZoomMode, "Zoom"},              {kInfo, "Inspector"},             {kInsertPicture, "Insert Picture"},
        {kPrint, "Print"},                {kShowColors, "Colors"},          {kShowFonts, "Fonts"},
        {kPagesPreview, "Hide Panel"},    {kSeparator, "Separator"},        {kSpace, "Space"},
        {kFlexibleSpace, "Flexible Space"}};
    if (identifier == kGlyphora)
        return QStringLiteral("Glyphora");
    // A missing key gives a null pointer, and the raw identifier then stands in as the label.
    const char *label = labels.value(identifier);
    return label ? FTLocalizedString(label, "cc") : identifier;
}

} // namespace

// ---- Toolbar ------------------------------------------------------------------------------------

QStringList CCMainWindowController::toolbarDefaultItemIdentifiers()
{
    QStringList items = {kCollapseClipart, kSeparator, kMediaMode, kSpace, kRadioMode, kZoomMode, kSpace,
                         kSeparator, kInfo, kShowColors, kShowFonts, kSeparator, kGlyphora, kSeparator,
                         kPrint, kFlexibleSpace};
    if (!CCEnvironment::showGlyphoraInterfaceElements()) {
        // Removing twice at the same index takes out the item and the separator that slides into
        // its place. Here the item is at 12 and its separator at 13: the first removal moves the
        // separator to 12, the second deletes it, and the separator at 11 is left alone before
        // Print. The pair must stay adjacent in the list above for this to work.
        const int at = int(items.indexOf(kGlyphora));
        items.removeAt(at);
        items.removeAt(at);
    }
    return items;
}

// These are the candidates for the left list of Customize Toolbar, in the order shown there. Each
// identifier is listed once, spacers included, because the dialog makes a new item from the entry
// each time it is added.
QStringList CCMainWindowController::toolbarAllowedItemIdentifiers()
{
    QStringList items = {kCollapseClipart, kMediaMode, kRadioMode, kZoomMode, kInsertPicture, kInfo, kGlyphora,
                         kPrint, kShowColors, kShowFonts, kFlexibleSpace, kSpace, kSeparator};
    if (!CCEnvironment::showGlyphoraInterfaceElements())
        items.removeAll(kGlyphora);
    return items;
}

// Returns the saved list as it stands, or the defaults when nothing is saved. Unavailable, unknown
// or repeated identifiers are not filtered here, so callers that show items must do it themselves,
// as rebuildToolbar and the Customize dialog do.
QStringList CCMainWindowController::toolbarItemIdentifiers() const
{
    const QVariant saved = lumora::prefs::store().value(kToolbarIdentifier);
    return saved.isValid() ? saved.toStringList() : toolbarDefaultItemIdentifiers();
}

// Saves the layout and then has the windows rebuild. The list is not handed to them: each
// rebuildToolbar asks toolbarItemIdentifiers again, which is why the setting is written and synced
// before the loop.
void CCMainWindowController::setToolbarItemIdentifiers(const QStringList &identifiers)
{
    QSettings settings;
    settings.setValue(kToolbarIdentifier, identifiers);
    settings.sync();
    // Every document window shows the same configuration.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<CCDocumentWindow *>(top))
            if (w->windowController())
                w->windowController()->rebuildToolbar();
    // The loop reaches this controller only through a top-level window. With no window, or with a
    // window embedded in another widget, its own toolbar is rebuilt here instead.
    if (!m_window || !QApplication::topLevelWidgets().contains(m_window))
        rebuildToolbar();
}

// Creates the toolbar and the three cell matrices once, then leaves the placing of items to
// rebuildToolbar. It needs m_window to exist, since the toolbar is parented to it and added to it.
void CCMainWindowController::buildToolbar()
{
    m_toolbar = new QToolBar(FTLocalizedString("Toolbar", "cc"), m_window);
    m_toolbar->setObjectName(kToolbarIdentifier);
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // With this policy the toolbar emits a signal on a right click, so the menu below appears in
    // place of the main window's standard list of toolbars and docks.
    m_toolbar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_toolbar, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        menu.addAction(FTLocalizedString("Customize Toolbar…", "cc"), this, [this] { runCustomizeToolbarDialog(); });
        // The signal gives the position in the toolbar's own coordinates, while a menu opens at a
        // screen position.
        menu.exec(m_toolbar->mapToGlobal(at));
    });
    m_window->addToolBar(Qt::TopToolBarArea, m_toolbar);

    // The tool matrix: the tools whose gestures the canvas handles.
    m_toolMatrix = new CCModeMatrix(true, m_toolbar);
    m_toolMatrix->setObjectName(QStringLiteral("toolMatrix"));
    // The last argument is the cell's represented object. For tools it must be the engine's tool
    // number, because validateToolbarItems compares it with currentTool to decide which cell is
    // selected. This cell starts checked so that the matrix has a selection before the first
    // comparison.
    m_toolMatrix->addCell(0, QStringLiteral("arrow"), FTLocalizedString("Selection Tool: Select or resize objects.", "cc"),
                          kToolSelect)->setChecked(true);
    m_toolMatrix->addCell(1, QStringLiteral("textbox"), FTLocalizedString("Text Box Tool: Draw text boxes.", "cc"), kToolTextBox);
    m_toolMatrix->addCell(1, QStringLiteral("circletext"), FTLocalizedString("Circular Text Tool: Write text on a circle.", "vosk"),
                          kToolCircleText);
    m_toolMatrix->addCell(1, QStringLiteral("vtextbox"), FTLocalizedString("Vertical Text Tool: Draw vertical text boxes.", "cc"),
                          kToolVerticalTextBox);
    m_toolMatrix->addCell(1, QStringLiteral("box"), FTLocalizedString("Rectangle Tool: Draw rectangles.", "cc"), kToolRectangle);
    m_toolMatrix->addCell(1, QStringLiteral("circle"),
                          FTLocalizedString("Circle Tool: Draw circles (hold Shift to draw ellipses).", "vosk"), kToolCircle);
    m_toolMatrix->addCell(2, QStringLiteral("line"), FTLocalizedString("Line Tool: Draw lines (hold Shift to draw at 45°).", "cc"),
                          kToolLine);
    // Both kinds of click end in selectTool, and the flag tells it whether the cell was
    // double-clicked.
    connect(m_toolMatrix, &CCModeMatrix::cellClicked, this, [this](CCModeCell *cell) { selectTool(cell, false); });
    connect(m_toolMatrix, &CCModeMatrix::cellDoubleClicked, this, [this](CCModeCell *cell) { selectTool(cell, true); });

    m_zoomMatrix = new CCModeMatrix(false, m_toolbar);
    m_zoomMatrix->setObjectName(QStringLiteral("zoomMatrix"));
    // A zoom cell stands for a single command rather than a lasting mode, so it is kept from
    // staying on after the click.
    m_zoomMatrix->addCell(0, QStringLiteral("zoom_in"), FTLocalizedString("Click to zoom in", "cc"))->setStateAlwaysOff(true);
    m_zoomMatrix->addCell(2, QStringLiteral("zoom_out"), FTLocalizedString("Click to zoom out", "cc"))->setStateAlwaysOff(true);
    // Tag 0 zooms in and any other tag zooms out, so a third cell added here would zoom out unless
    // this test changed too.
    connect(m_zoomMatrix, &CCModeMatrix::cellClicked, this, [this](CCModeCell *cell) {
        cell->tag() == 0 ? zoomIn() : zoomOut();
    });

    m_mediaMatrix = new CCModeMatrix(true, m_toolbar);
    m_mediaMatrix->setObjectName(QStringLiteral("mediaMatrix"));
    m_mediaMatrix->addCell(0, QStringLiteral("import_icon"), FTLocalizedString("Import tracks, pictures and videos.", "vosk"),
                           QStringLiteral("import"));
    m_mediaMatrix->addCell(1, QStringLiteral("gallery_icon"),
                           FTLocalizedString("Show Gallery of backgrounds, collages and images.", "vosk"), QStringLiteral("design"));
    m_mediaMatrix->addCell(2, QStringLiteral("clipart_icon"), FTLocalizedString("Show clipart collections and Smart Shapes.", "cc"),
                           QStringLiteral("clipart"));
    // The represented string is handed on unchanged as the tab name, so the strings above must be
    // names that selectSourceTab knows. The gallery cell, for example, carries "design".
    connect(m_mediaMatrix, &CCModeMatrix::cellClicked, this, [this](CCModeCell *cell) {
        selectSourceTab(cell->representedObject().toString());
    });
    // This comes last because rebuildToolbar uses all three matrices without checking them for
    // null.
    rebuildToolbar();
}

// Appends one item to the end of the toolbar, so the order of calls is the order on screen.
// Returns null, with nothing added, for an unavailable or unknown identifier. The two helpers
// cover the common cases: viewItem wraps a matrix, plainItem makes an icon button that the caller
// connects.
QAction *CCMainWindowController::makeToolbarItem(const QString &identifier)
{
    if (!itemAvailable(identifier))
        return nullptr;
    QAction *action = nullptr;
    // A matrix lives as long as the window; its toolbar item holds it in a container that the
    // toolbar may delete with the item.
    auto viewItem = [this](QWidget *view, const QString &label) {
        auto *holder = new QWidget(m_toolbar);
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the matrix to the layout makes the holder its parent. The explicit show is needed
        // because rebuildToolbar hid the matrix, and a widget hidden that way does not reappear
        // with its parent.
        layout->addWidget(view);
        view->show();
        QAction *a = m_toolbar->addWidget(holder);
        a->setText(label);
        a->setEnabled(true);
        return a;
    };
    // The identifier is captured by reference, which holds because this helper runs during the
    // call to makeToolbarItem and is not connected to a signal. The image argument is the bare
    // name of an SVG resource, drawn at the toolbar's current icon size.
    auto plainItem = [this, &identifier](const char *toolTip, const char *image) {
        QAction *a = m_toolbar->addAction(itemLabel(identifier));
        a->setToolTip(FTLocalizedString(toolTip, "cc"));
        a->setIcon(CCSvgIcon(QStringLiteral(":/resources/mainwindow/%1.svg").arg(QLatin1String(image)), m_toolbar->iconSize()));
        return a;
    };
    if (identifier == kCollapseClipart) {
        action = plainItem("Show or hide Source panel", "clipart_hide");
        connect(action, &QAction::triggered, this, [this] { collapseClipartPanel(); });
    } else if (identifier == kMediaMode) {
        action = viewItem(m_mediaMatrix, itemLabel(identifier));
    } else if (identifier == kRadioMode) {
        action = viewItem(m_toolMatrix, itemLabel(identifier));
    } else if (identifier == kZoomMode) {
        action = viewItem(m_zoomMatrix, itemLabel(identifier));
    } else if (identifier == kInsertPicture) {
        action = plainItem("Insert a picture from a file", "picture");
        connect(action, &QAction::triggered, this, [this] { performAction(QStringLiteral("insertImage:")); });
    } else if (identifier == kInfo) {
        action = plainItem("Show or hide the Inspector window", "info");
        // The hook is tested again at the click, since it may have been emptied after the item was
        // made.
        connect(action, &QAction::triggered, this, [] {
            if (CCMainWindowToolbar::inspectorHooks().toggle)
                CCMainWindowToolbar::inspectorHooks().toggle();
        });
    } else if (identifier == kPrint) {
        action = plainItem("Print the current document ", "print");
        // The document and window are read at the click and not when the item is built, so the
        // item prints whatever document the controller holds by then.
        connect(action, &QAction::triggered, this, [this] { CCPrintCommand::print(m_document, m_window); });
    } else if (identifier == kShowColors) {
        action = plainItem("Show or hide the Colors window", "spectrum");
        connect(action, &QAction::triggered, this, [this] { performAction(QStringLiteral("orderFrontColorPanel:")); });
    } else if (identifier == kShowFonts) {
        action = plainItem("Show or hide the Font window", "fonts");
        connect(action, &QAction::triggered, this, [this] { performAction(QStringLiteral("orderFrontFontPanel:")); });
    } else if (identifier == kPagesPreview) {
        action = plainItem("Show or hide Pages Preview panel", "clipart_hide");
        connect(action, &QAction::triggered, this, [this] { togglePagesPreviewPanel(); });
    } else if (identifier == kSeparator) {
        action = m_toolbar->addSeparator();
    } else if (identifier == kSpace || identifier == kFlexibleSpace) {
        // A plain space is 12 pixels wide. A flexible one takes the width left over and pushes the
        // items after it to the far end.
        auto *space = new QWidget(m_toolbar);
        if (identifier == kSpace)
            space->setFixedWidth(12);
        else
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        action = m_toolbar->addWidget(space);
    }
    // The object name is what toolbarAction searches for. Spacers of the same kind share one name.
    if (action)
        action->setObjectName(identifier);
    return action;
}

// Empties the toolbar and fills it again from the saved or default identifiers. It works in two
// passes: the first settles which identifiers are shown and tidies the separators, the second
// makes the items. Before buildToolbar has run it does nothing.
void CCMainWindowController::rebuildToolbar()
{
    if (!m_toolbar)
        return;
    // The matrices live as long as the window; only their items are rebuilt.
    for (CCModeMatrix *matrix : {m_toolMatrix, m_zoomMatrix, m_mediaMatrix}) {
        // This must happen before the toolbar is cleared, or a matrix could be deleted together
        // with the holder it sits in. A matrix whose item is not in the new layout stays behind as
        // a hidden child of the window.
        matrix->hide();
        matrix->setParent(m_window);
    }
    m_toolbar->clear();
    // The list holds plain pointers to the actions just removed, so it is emptied along with the
    // toolbar, before toolbarAction can return one of them.
    m_toolbarActions.clear();
    // Items not offered leave no doubled separators behind.
    QStringList shown;
    // Take the default list with neither the inspector nor printing installed. Info is skipped,
    // the separator after Fonts is kept, a second one after the skipped Glyphora is dropped as a
    // double, Print is skipped, and the flexible space is added. The trimming below then removes
    // that space and the separator, so the toolbar ends with Fonts.
    for (const QString &identifier : toolbarItemIdentifiers()) {
        if (!itemAvailable(identifier))
            continue;
        // Drops a separator at the start or directly after another one. Only the last kept item is
        // looked at, so separators with a space between them both stay.
        if (identifier == kSeparator && (shown.isEmpty() || shown.last() == kSeparator))
            continue;
        shown << identifier;
    }
    // Spacers at the end would have nothing to set apart. Spaces at the start are kept.
    while (!shown.isEmpty() && (shown.last() == kSeparator || shown.last() == kFlexibleSpace || shown.last() == kSpace))
        shown.removeLast();
    // The first occurrence wins. For the matrices this matters beyond looks: each is a single
    // widget, and a second item would pull it out of the first one's holder.
    QStringList seen;
    for (const QString &identifier : shown) {
        // An item other than a separator or space stands in one place only.
        if (!isSpacer(identifier) && seen.contains(identifier))
            continue;
        seen << identifier;
        // A null result, as for an unknown identifier, leaves no entry in the list.
        if (QAction *action = makeToolbarItem(identifier))
            m_toolbarActions << action;
    }
    // New items carry fixed labels, such as "Hide Panel" for a panel that may be closed, so their
    // state is set right after they are made.
    validateToolbarItems();
}

// Searches the items of the latest rebuild by object name and returns the first match. Null is an
// ordinary answer, meaning the current layout lacks the item, and callers must test for it. For
// spacers, which can repeat, only the first is found.
QAction *CCMainWindowController::toolbarAction(const QString &identifier) const
{
    for (QAction *action : m_toolbarActions)
        if (action->objectName() == identifier)
            return action;
    return nullptr;
}

// Brings the items in line with the panels, the document and the engine, reading their state
// afresh on each call. Any of the items may be missing from the layout, so each is looked up and
// tested first.
void CCMainWindowController::validateToolbarItems()
{
    if (QAction *collapse = toolbarAction(kCollapseClipart))
        collapse->setText(isClipartPanelExpanded() ? FTLocalizedString("Hide Panel", "cc") : FTLocalizedString("Show Panel", "cc"));
    if (QAction *pages = toolbarAction(kPagesPreview)) {
        pages->setText(m_pagesPreviewVisible ? FTLocalizedString("Hide Panel", "cc") : FTLocalizedString("Show Panel", "cc"));
        // Without a document, or with one that is not a multipage booklet, the item stays visible
        // but disabled.
        pages->setEnabled(m_document && m_document->isMultipageBooklet());
    }
    // The tool matrix follows the engine's tool unless a cell is being pressed.
    if (m_toolMatrix && m_ftView) {
        CCModeCell *selected = m_toolMatrix->selectedCell();
        // The selection is replaced when there is none or when it differs from the engine's tool.
        // A selected cell that is still held down is left alone, so the selection does not jump
        // away under the mouse before the click is complete.
        if ((!selected || selected->representedObject().toInt() != m_ftView->currentTool) && !(selected && selected->isDown())) {
            m_toolMatrix->deselectAllCells();
            for (CCModeCell *cell : m_toolMatrix->cells()) {
                // The flag is cleared on each cell, not just on the new selection, so none carries
                // it over from the previous tool. If no cell matches the engine's tool, the matrix
                // is left with nothing selected.
                cell->setBindToolMode(false);
                if (cell->representedObject().toInt() == m_ftView->currentTool)
                    m_toolMatrix->selectCell(cell);
            }
        }
        // Repaints even when the selection was already right.
        m_toolMatrix->update();
    }
}

// Customize Toolbar: the items that can be added on the left, the toolbar's items in their
// order on the right. Add and Remove move items across (separators and spaces can be added
// any number of times); Move Up and Move Down, or dragging within the list, reorder them.
void CCMainWindowController::runCustomizeToolbarDialog()
{
    // The dialog and the helpers below live on the stack, and the slots capture them by reference.
    // That relies on runSheet returning only once the dialog has closed. Changes stay in the two
    // list widgets until OK is pressed.
    QDialog dialog;
    dialog.setWindowTitle(FTLocalizedString("Customize Toolbar", "cc"));
    auto *layout = new QGridLayout(&dialog);
    auto *available = new QListWidget(&dialog);
    available->setObjectName(QStringLiteral("availableItems"));
    auto *chosen = new QListWidget(&dialog);
    chosen->setObjectName(QStringLiteral("toolbarItems"));
    chosen->setDragDropMode(QAbstractItemView::InternalMove);
    chosen->setDefaultDropAction(Qt::MoveAction);
    layout->addWidget(new QLabel(FTLocalizedString("Available items:", "cc"), &dialog), 0, 0);
    layout->addWidget(new QLabel(FTLocalizedString("Toolbar items:", "cc"), &dialog), 0, 2);
    layout->addWidget(available, 1, 0);
    layout->addWidget(chosen, 1, 2);

    auto *buttons = new QVBoxLayout;
    const auto button = [&](const char *title, const char *name) {
        auto *b = new QPushButton(FTLocalizedString(title, "cc"), &dialog);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    QPushButton *add = button("Add", "addItem");
    QPushButton *remove = button("Remove", "removeItem");
    QPushButton *up = button("Move Up", "moveItemUp");
    QPushButton *down = button("Move Down", "moveItemDown");
    buttons->addStretch(1);
    layout->addLayout(buttons, 1, 1);

    // Makes a list entry and hands it to the list, which then owns it; a negative row appends. The
    // identifier travels in the user data because the visible label is translated and need not be
    // unique.
    const auto makeItem = [](const QString &identifier, QListWidget *list, int row = -1) {
        auto *item = new QListWidgetItem(itemLabel(identifier));
        item->setData(Qt::UserRole, identifier);
        // With dropping onto items turned off, a dragged row can land between rows but not on top
        // of another one.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        if (row < 0)
            list->addItem(item);
        else
            list->insertItem(row, item);
        return item;
    };
    // Reads the order from the rows themselves, so moves made by dragging are included without
    // further bookkeeping.
    const auto chosenIdentifiers = [chosen] {
        QStringList identifiers;
        for (int i = 0; i < chosen->count(); ++i)
            identifiers << chosen->item(i)->data(Qt::UserRole).toString();
        return identifiers;
    };
    // The left list: what is not in the toolbar yet, and the separators and spaces.
    const auto fillAvailable = [&] {
        // Refilling discards the left list's entries and its current row, so the Add and Remove
        // handlers call updateButtons afterwards.
        available->clear();
        const QStringList inToolbar = chosenIdentifiers();
        for (const QString &identifier : toolbarAllowedItemIdentifiers())
            if (itemAvailable(identifier) && (isSpacer(identifier) || !inToolbar.contains(identifier)))
                makeItem(identifier, available);
    };
    // Applies the same availability and uniqueness rules as rebuildToolbar but leaves the
    // separators and spaces as saved. The flexible space at the end of the default list is
    // therefore shown here, though the toolbar trims it.
    const auto fillChosen = [&](const QStringList &identifiers) {
        chosen->clear();
        QStringList seen;
        for (const QString &identifier : identifiers) {
            if (!itemAvailable(identifier) || (!isSpacer(identifier) && seen.contains(identifier)))
                continue;
            seen << identifier;
            makeItem(identifier, chosen);
        }
        fillAvailable();
    };
    const auto updateButtons = [&] {
        add->setEnabled(available->currentItem() != nullptr);
        remove->setEnabled(chosen->currentItem() != nullptr);
        // With nothing selected the current row is -1, which this test already rules out. Move
        // Down needs the extra check for a current item: in a list of three, -1 is less than 2 and
        // would otherwise enable the button.
        up->setEnabled(chosen->currentRow() > 0);
        down->setEnabled(chosen->currentItem() && chosen->currentRow() < chosen->count() - 1);
    };
    fillChosen(toolbarItemIdentifiers());

    connect(add, &QPushButton::clicked, &dialog, [&] {
        if (QListWidgetItem *item = available->currentItem()) {
            // A new item goes just below the selected one, or at the end if none is selected: with
            // row 2 selected it becomes row 3. It is then made current, so items added in
            // succession follow each other. The identifier is read before fillAvailable, which
            // deletes the entry it comes from.
            const int row = chosen->currentItem() ? chosen->currentRow() + 1 : chosen->count();
            chosen->setCurrentItem(makeItem(item->data(Qt::UserRole).toString(), chosen, row));
            fillAvailable();
        }
        updateButtons();
    });
    connect(remove, &QPushButton::clicked, &dialog, [&] {
        const int row = chosen->currentRow();
        if (row >= 0) {
            // Taking an item out of the list passes ownership to the caller, so it has to be
            // deleted here.
            delete chosen->takeItem(row);
            // Selects the row that moved up into the gap, or the new last row. Removing row 3 of
            // four leaves three rows and selects row 2; removing the sole row gives -1, meaning no
            // selection.
            chosen->setCurrentRow(std::min(row, chosen->count() - 1));
            fillAvailable();
        }
        updateButtons();
    });
    // Moves the selected row by one place and keeps it selected; a move past either end, or with
    // no selection, does nothing. The target index still fits after the item is taken out: moving
    // row 1 of three down leaves two rows, and inserting at 2 puts it last.
    const auto moveBy = [&](int delta) {
        const int row = chosen->currentRow();
        const int to = row + delta;
        if (row < 0 || to < 0 || to >= chosen->count())
            return;
        QListWidgetItem *item = chosen->takeItem(row);
        chosen->insertItem(to, item);
        chosen->setCurrentRow(to);
        updateButtons();
    };
    connect(up, &QPushButton::clicked, &dialog, [&] { moveBy(-1); });
    connect(down, &QPushButton::clicked, &dialog, [&] { moveBy(1); });
    // A double click acts through the button, so it follows the same path as Add or Remove and has
    // no effect while that button is disabled.
    connect(available, &QListWidget::itemDoubleClicked, add, &QPushButton::click);
    connect(chosen, &QListWidget::itemDoubleClicked, remove, &QPushButton::click);
    connect(available, &QListWidget::currentRowChanged, &dialog, [&] { updateButtons(); });
    connect(chosen, &QListWidget::currentRowChanged, &dialog, [&] { updateButtons(); });
    // The lists were filled before the signals were connected, so the buttons' first state is set
    // by hand.
    updateButtons();

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, &dialog);
    layout->addWidget(box, 2, 0, 1, 3);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Restore Defaults fills the list with the default items; OK keeps them.
    connect(box->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, &dialog, [&] {
        fillChosen(toolbarDefaultItemIdentifiers());
        updateButtons();
    });
    if (runSheet(&dialog) != QDialog::Accepted)
        return;
    // Items not offered now (an owner not installed) keep their places after the chosen ones.
    QStringList identifiers = chosenIdentifiers();
    // fillChosen left the unavailable items out, so saving the visible rows alone would lose them.
    // If the saved order is Zoom, Print, Fonts and printing is not installed, the dialog shows
    // Zoom and Fonts, and OK saves Zoom, Fonts, Print.
    for (const QString &identifier : toolbarItemIdentifiers())
        if (!itemAvailable(identifier) && !isSpacer(identifier) && !identifiers.contains(identifier))
            identifiers << identifier;
    setToolbarItemIdentifiers(identifiers);
}
