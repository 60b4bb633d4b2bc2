/*
 * Builds the assistant window, which makes a new document from a chosen template and can fill it
 * from an import step first. Choosing a category or typing a search reloads the grid; the grid
 * holds the selection, the cover flow mirrors it, and the buttons are set again from it. Next
 * makes the document at once or turns to the import page, depending on the template's kind. Making
 * a document reads the template into an unsaved project, which then goes to the document
 * controller. The window is hidden and reused, and saving its parameters also empties the views,
 * so whatever needs the selected template has to run before that.
 */
#include "shell/CCDAssistantController.h"

#include "document/CADocument.h"
#include "document/CCDocumentLinks.h"
#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "model/CFTDefComponent.h"
#include "model/CFTDocumentController.h"
#include "platform/UndoManager.h"
#include "shell/CCApplicationShell.h"
#include "shell/CCDCoverView.h"
#include "shell/CCDDataHolders.h"
#include "shell/CCDTemplateCategories.h"
#include "shell/CCDTemplateView.h"
#include "shell/CCDocumentController.h"
#include "widgets/CCHelpButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>
#include <future>

namespace {

const QString kRecentCategoryKey = QStringLiteral("VoskRecentDesignCategory");
const QString kDialogPositionKey = QStringLiteral("VoskAssistantDialogPosition");
const QString kSplitPositionKey = QStringLiteral("VoskAssistantSplitPosition");
// Column 0 of a category row carries the category's id under this role. The code compares these
// ids, not the text shown in the row.
constexpr int kIdRole = Qt::UserRole + 1;

QString vosk(const char *text)
{
    return FTLocalizedString(text, "vosk");
}

QString chooseFolderInPanel(QWidget *parent, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, vosk("Choose"), start);
}

// Returned by reference so that setFolderChooser() can replace the function kept here. It starts
// as the directory dialog above.
CCDAssistantController::FolderChooser &folderChooser()
{
    static CCDAssistantController::FolderChooser chooser = &chooseFolderInPanel;
    return chooser;
}

// Starts empty. Without a maker, and with no step made earlier, hasImportStep() is false and the
// window offers no second page.
CCDAssistantImportStepMaker &importStepMaker()
{
    static CCDAssistantImportStepMaker maker;
    return maker;
}

// The default is put in when the source is read, not when it is set, so setting an empty source
// brings back the shell's list at the next call.
CCDAssistantController::RecentsSource &recentsSource()
{
    static CCDAssistantController::RecentsSource source;
    // The shell's own list ("FTRecentDocuments"), the documents that still exist.
    if (!source)
        source = [] { return CCApplicationShell::recentDocuments(); };
    return source;
}

} // namespace

// Reaches only assistants that have not made their step yet: importStep() keeps the first one it
// gets.
void CCDAssistantController::setImportStepMaker(CCDAssistantImportStepMaker maker)
{
    importStepMaker() = std::move(maker);
}

void CCDAssistantController::setRecentsSource(RecentsSource source)
{
    recentsSource() = std::move(source);
}

// Made at the first call and shared by all assistants, so a custom folder set through one is the
// folder of the others too. The static keeps ownership; callers must not delete the result.
CCDTemplateCategories *CCDAssistantController::categories()
{
    static std::unique_ptr<CCDTemplateCategories> shared;
    if (!shared)
        shared = std::make_unique<CCDTemplateCategories>();
    return shared.get();
}

// An empty chooser brings back the built-in dialog, so the stored function can be called without a
// test.
void CCDAssistantController::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = chooser ? std::move(chooser) : FolderChooser(&chooseFolderInPanel);
}

// Fills the category tree before connecting its signals, then restores the stored sizes over the
// default ones. The templates themselves are loaded later, by showDialogWithCategory().
CCDAssistantController::CCDAssistantController(CCDocumentController *documents, QWidget *parent)
    : QWidget(parent, Qt::Window), m_documents(documents)
{
    setWindowTitle(vosk("Assistant"));
    setObjectName(QStringLiteral("Assistant"));

    auto *label = new QLabel(QStringLiteral("  ") + vosk("Please choose a design"), this);
    label->setObjectName(QStringLiteral("selectLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(200);
    m_selectLabel = label;
    QFont bigger = label->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.2);
    label->setFont(bigger);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(vosk("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(180);
    m_viewSwitch = new QToolButton(this);
    m_viewSwitch->setObjectName(QStringLiteral("viewSwitch"));
    m_viewSwitch->setCheckable(true);
    m_viewSwitch->setText(vosk("Cover Flow"));
    m_viewSwitch->setToolTip(vosk("Show the templates as a grid or as a cover flow"));
    auto *top = new QHBoxLayout;
    top->addWidget(label, 1);
    top->addWidget(m_viewSwitch);
    top->addWidget(m_search);

    m_categoriesView = new QTreeWidget(this);
    m_categoriesView->setObjectName(QStringLiteral("categories"));
    m_categoriesView->setHeaderHidden(true);
    m_categoriesView->setRootIsDecorated(false);
    m_categoriesView->setItemsExpandable(false);
    // Column 0 shows the name and column 1 the arrow of the rows that have a folder action; the
    // click handler below tells them apart by this number.
    m_categoriesView->setColumnCount(2);
    m_categoriesView->header()->setStretchLastSection(false);
    m_categoriesView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_categoriesView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_categoriesView->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(214, 221, 229); }"));
    for (const CCDTemplateCategories::Node &node : categories()->tree())
        addNode(nullptr, &node);
    m_categoriesView->expandAll();

    // Made without a parent because setWidget() gives it to the scroll area; the cover flow goes
    // to the stacked widget in the same way.
    m_grid = new CCDTemplateView;
    m_grid->setObjectName(QStringLiteral("templates"));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_grid);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: black; }"));
    // The viewport is watched rather than the scroll area, because its width leaves out the
    // vertical scroll bar and so is the width the cells really have. See eventFilter().
    m_scroll->viewport()->installEventFilter(this);
    m_cover = new CCDCoverView;
    m_cover->setObjectName(QStringLiteral("coverFlow"));
    m_views = new QStackedWidget(this);
    m_views->addWidget(m_scroll);
    m_views->addWidget(m_cover);

    auto *split = new QSplitter(this);
    split->setObjectName(QStringLiteral("split"));
    split->addWidget(m_categoriesView);
    split->addWidget(m_views);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 800});

    m_newButton = new QPushButton(vosk("New Blank"), this);
    m_recents = new QToolButton(this);
    m_recents->setText(vosk("Open Recent"));
    m_recents->setPopupMode(QToolButton::InstantPopup);
    m_recents->setMenu(new QMenu(m_recents));
    // The two steps: the templates, and the import dialog of the chosen template's kind.
    m_importView = new QWidget(this);
    m_importView->setObjectName(QStringLiteral("importView"));
    m_steps = new QStackedWidget(this);
    m_steps->setObjectName(QStringLiteral("steps"));
    // The order of the pages is a rule: isImportStepShown() and showStep() take 0 for the
    // templates and 1 for the import view.
    m_steps->addWidget(split);
    m_steps->addWidget(m_importView);

    m_prevButton = new QPushButton(vosk("Finish"), this);
    m_prevButton->setObjectName(QStringLiteral("prev"));
    m_nextButton = new QPushButton(vosk("Finish"), this);
    m_nextButton->setObjectName(QStringLiteral("next"));
    m_nextButton->setDefault(true);
    auto *help = new CCHelpButton(QStringLiteral("getting_started.html"), this);
    help->setObjectName(QStringLiteral("help"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(help);
    bottom->addWidget(m_newButton);
    bottom->addWidget(m_recents);
    bottom->addStretch(1);
    bottom->addWidget(m_prevButton);
    bottom->addWidget(m_nextButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_steps, 1);
    layout->addLayout(bottom);

    connect(m_search, &QLineEdit::textChanged, this, &CCDAssistantController::search);
    connect(m_categoriesView, &QTreeWidget::itemSelectionChanged, this, &CCDAssistantController::categoryChanged);
    connect(m_categoriesView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
        // The arrow beside "My Templates" and "Custom Folder" shows or chooses the folder.
        if (column != 1 || !item->isSelected())
            return;
        const QString id = item->data(0, kIdRole).toString();
        if (id == QLatin1String("My Templates"))
            QDesktopServices::openUrl(QUrl::fromLocalFile(CCEnvironment::userTemplatesPath()));
        else if (id == QLatin1String("Custom Folder")) {
            // An empty answer, as from a cancelled dialog, keeps the folder and the category as
            // they are.
            const QString chosen = folderChooser()(this, categories()->customFolder());
            if (!chosen.isEmpty())
                chooseCustomFolder(chosen);
        }
    });
    // The two views follow each other. Comparing the indexes first keeps a move that began in the
    // cover flow from being sent back to it.
    connect(m_grid, &CCDTemplateView::selectionChanged, this, [this] {
        if (m_grid->selectedIndex() >= 0 && m_cover->selectedIndex() != m_grid->selectedIndex())
            m_cover->setSelectedIndex(m_grid->selectedIndex());
        updateControls();
    });
    // Activating a template makes the document at once, even for a kind for which Next would open
    // the import step.
    connect(m_grid, &CCDTemplateView::templateActivated, this, &CCDAssistantController::finish);
    // finish() and the buttons read the selection from the grid, so a move in the cover flow has
    // to be carried over to it.
    connect(m_cover, &CCDCoverView::selectionMoved, this, [this](int index) {
        m_grid->selectIndex(index);
        const QRect frame = m_grid->cellFrame(index);
        // Margins of half the cell around its centre bring the whole cell into view: a cell 200 by
        // 150 centred on (300, 400) asks for x 200 to 400 and y 325 to 475.
        m_scroll->ensureVisible(frame.center().x(), frame.center().y(), frame.width() / 2, frame.height() / 2);
    });
    connect(m_viewSwitch, &QToolButton::toggled, this, &CCDAssistantController::setCoverFlowShown);
    connect(m_newButton, &QPushButton::clicked, this, &CCDAssistantController::newBlank);
    connect(m_nextButton, &QPushButton::clicked, this, &CCDAssistantController::next);
    connect(m_prevButton, &QPushButton::clicked, this, &CCDAssistantController::prev);
    connect(m_recents->menu(), &QMenu::aboutToShow, this, &CCDAssistantController::fillRecentsMenu);

    // The size of a first run; a stored size replaces it only when both of its parts are there.
    resize(980, 640);
    const QVariantMap size = QSettings().value(kDialogPositionKey).toMap();
    if (size.contains(QStringLiteral("sizeX")) && size.contains(QStringLiteral("sizeY")))
        resize(size.value(QStringLiteral("sizeX")).toInt(), size.value(QStringLiteral("sizeY")).toInt());
    const QVariantMap splitSizes = QSettings().value(kSplitPositionKey).toMap();
    if (splitSizes.contains(QStringLiteral("split_left_part")) && splitSizes.contains(QStringLiteral("split_right_part"))) {
        double left = splitSizes.value(QStringLiteral("split_left_part")).toDouble();
        double right = splitSizes.value(QStringLiteral("split_right_part")).toDouble();
        // A category list that was stored folded away comes back at a usable width: 0 and 980
        // become 100 and 880. The splitter then fits the two numbers to the width it really has.
        if (left < 100) {
            left = 100;
            right -= 100;
        }
        split->setSizes({int(left), int(std::max(100.0, right))});
    }
    updateControls();
}

CCDAssistantController::~CCDAssistantController() = default;

// Adds the row of one node and then, by calling itself, the rows of its folders. The pointer must
// be to a CCDTemplateCategories::Node, since the cast cannot check it. A null parent makes a
// top-level row. The row takes what it needs from the node and keeps no pointer to it.
void CCDAssistantController::addNode(QTreeWidgetItem *parent, const void *opaque)
{
    const auto &node = *static_cast<const CCDTemplateCategories::Node *>(opaque);
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_categoriesView);
    item->setText(0, node.name());
    item->setData(0, kIdRole, node.id());
    QFont font = item->font(0);
    font.setBold(node.isGroup());
    item->setFont(0, font);
    if (node.id() == QLatin1String("Separator")) {
        // Leaves out ItemIsSelectable, so the line can never become the category;
        // selectCategoryWithName() tests the same flag.
        item->setFlags(Qt::ItemIsEnabled);
        item->setSizeHint(0, QSize(10, 8));
    } else if (node.id() == QLatin1String("My Templates")) {
        item->setText(1, QStringLiteral("\u2192"));
        item->setToolTip(1, vosk("Show my templates in the file manager."));
    } else if (node.id() == QLatin1String("Custom Folder")) {
        item->setText(1, QStringLiteral("\u2192"));
        item->setToolTip(1, vosk("Choose the folder of custom templates."));
    }
    for (const CCDTemplateCategories::Node &child : node.folders)
        addNode(item, &child);
}

// Shows the window at the templates page with the given category or, for an empty one, the
// category used last. The steps depend on their order: the category fills the grid, and only then
// is there a cell for selectRecentDesign() to select.
bool CCDAssistantController::showDialogWithCategory(const QString &category)
{
    // The window is reused, so it may still stand at the import page.
    showStep(0);
    m_first = false;
    // Loading the category would otherwise store the place of a selection still in the grid,
    // overwriting the row and column that selectRecentDesign() is about to read.
    m_saveRecentDesignIndex = false;
    QString id = category;
    if (id.isEmpty()) {
        QSettings settings;
        id = settings.value(kRecentCategoryKey).toString();
        // With nothing stored, "All" is chosen and stored as the recent category.
        if (id.isEmpty()) {
            id = QStringLiteral("All");
            settings.setValue(kRecentCategoryKey, id);
            settings.sync();
        }
    }
    selectCategoryWithName(id);
    m_saveRecentDesignIndex = true;
    selectRecentDesign();
    // Subtracting the window's own centre turns the screen's centre into a top left corner: for
    // 980 by 640 on a free area of 1920 by 1080 at the origin, (959, 539) less (489, 319) gives
    // (470, 220).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    return true;
}

// Selects the first row with this id and loads its templates. An unknown id, or a row that cannot
// be selected, falls back to the first top-level row, which the tree must therefore have.
void CCDAssistantController::selectCategoryWithName(const QString &id)
{
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItemIterator it(m_categoriesView); *it && !found; ++it)
        if ((*it)->data(0, kIdRole).toString() == id)
            found = *it;
    if (!found || !(found->flags() & Qt::ItemIsSelectable))
        found = m_categoriesView->topLevelItem(0);
    // Selecting a row that is selected already sends no signal, so the reload is called directly.
    // It is needed when the window is shown again with the same category, because saveParameters()
    // has emptied the grid.
    if (found->isSelected())
        categoryChanged();
    else
        m_categoriesView->setCurrentItem(found);
}

QString CCDAssistantController::selectedCategory() const
{
    const QList<QTreeWidgetItem *> selected = m_categoriesView->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, kIdRole).toString();
}

// Loads the templates of the selected category with the current search text. It serves the tree's
// signal and is also called directly by search() and selectCategoryWithName() to reload the same
// category.
void CCDAssistantController::categoryChanged()
{
    // While m_first is set, selection changes load nothing; showDialogWithCategory() clears it.
    if (m_first)
        return;
    const QString id = selectedCategory();
    if (id.isEmpty()) {
        // A click on a row that cannot be chosen keeps the category chosen before.
        if (m_currentCategory) {
            // Selecting the row again would send the signal that called this method and load the
            // category once more.
            const QSignalBlocker blocker(m_categoriesView);
            m_currentCategory->setSelected(true);
        }
        return;
    }
    m_currentCategory = m_categoriesView->selectedItems().first();
    QSettings settings;
    // Taken before the grid gets its new templates, while the index still belongs to the old ones.
    // With 3 columns, index 7 is stored as row 2 and column 1.
    if (m_saveRecentDesignIndex && m_grid->selectedIndex() >= 0) {
        settings.setValue(QStringLiteral("CurrentDesignRow"), m_grid->selectedIndex() / m_grid->numberOfColumns());
        settings.setValue(QStringLiteral("CurrentDesignColumn"), m_grid->selectedIndex() % m_grid->numberOfColumns());
    }
    m_grid->changeTemplateCategory(categories()->templatesForCategory(id), m_designFilter);
    settings.setValue(kRecentCategoryKey, id);
    settings.sync();
    // The cover flow was given its own list of pictures and names, so it has to be filled again
    // from the new grid.
    if (isCoverFlowShown())
        setCoverFlowShown(true);
    updateControls();
}

// Restores a place in the grid, not a particular template: what the stored row and column select
// depends on the category and filter loaded just before. Without both values the selection is left
// alone.
void CCDAssistantController::selectRecentDesign()
{
    const QSettings settings;
    if (!settings.contains(QStringLiteral("CurrentDesignRow")) || !settings.contains(QStringLiteral("CurrentDesignColumn")))
        return;
    m_grid->selectCell(settings.value(QStringLiteral("CurrentDesignRow")).toInt(),
                       settings.value(QStringLiteral("CurrentDesignColumn")).toInt());
    if (m_grid->selectedIndex() >= 0) {
        const QRect frame = m_grid->cellFrame(m_grid->selectedIndex());
        m_scroll->ensureVisible(frame.center().x(), frame.center().y(), frame.width() / 2, frame.height() / 2);
    }
}

// Called by typing and also directly with a text. The text goes to whichever step is shown.
void CCDAssistantController::search(const QString &text)
{
    // True only for a direct call; typing has already put the text in the field. The blocker keeps
    // setText() from calling this method again.
    if (m_search->text() != text) {
        const QSignalBlocker blocker(m_search);
        m_search->setText(text);
    }
    // The design filter is left alone here, so going back to the templates brings back the search
    // made there.
    if (isImportStepShown()) {
        if (m_importStep)
            m_importStep->setFilter(text);
        return;
    }
    m_designFilter = text;
    categoryChanged();
}

// Makes the step at its first use, inside the import page, and keeps it for the life of the
// window. Returns null without a maker or when the maker gives none; a later call then tries
// again.
CCDAssistantImportStep *CCDAssistantController::importStep()
{
    if (!m_importStep && importStepMaker()) {
        m_importStep = importStepMaker()(m_importView);
        if (m_importStep)
            m_importStep->setSourceChangedHandler([this] {
                // The source can change while the templates are shown, and then the label and the
                // search field belong to the other page.
                if (isImportStepShown())
                    showStepLabel(false);
            });
    }
    return m_importStep.get();
}

bool CCDAssistantController::isImportStepShown() const
{
    return m_steps->currentIndex() == 1;
}

// The page is switched first because the label and the buttons are worked out from the current
// page. The import step is set up before the label is refreshed, since label and filter text are
// read from it.
void CCDAssistantController::showStep(int index)
{
    const bool changed = m_steps->currentIndex() != index;
    m_steps->setCurrentIndex(index);
    m_viewSwitch->setVisible(index == 0);
    if (index == 1 && importStep())
        m_importStep->setupImportDialog(getTemplateCategory());
    showStepLabel(changed);
    updateControls();
}

void CCDAssistantController::showStepLabel(bool stepChanged)
{
    // The label and the search field of the step shown.
    const int index = m_steps->currentIndex();
    QString label = vosk("Please choose a design");
    QString filter = m_designFilter;
    if (index == 1 && m_importStep) {
        if (const QString text = m_importStep->labelSelectTextValue(); !text.isEmpty())
            label = text;
        filter = m_importStep->getFilterString();
    }
    m_selectLabel->setText(QStringLiteral("  ") + label);
    // The field is written only when needed, and with its signal blocked, so that showing a step's
    // filter does not count as a new search.
    if (stepChanged || m_search->text() != filter) {
        const QSignalBlocker blocker(m_search);
        m_search->setText(filter);
    }
}

// On the import page this makes the document with the imported data. On the templates page it
// makes the document at once, or turns to the import page if the selected template's kind has one.
void CCDAssistantController::next()
{
    if (isImportStepShown()) {
        finishWithImport();
        return;
    }
    if (!m_grid->selectedCell())
        return;
    if (!hasImportStep()) {
        finish();
        return;
    }
    showStep(1);
}

// The same button is "Back" on the import page and "Finish" on the templates page, where it makes
// the document without importing anything. updateControls() sets the matching text.
void CCDAssistantController::prev()
{
    if (isImportStepShown())
        showStep(0);
    else if (m_grid->selectedCell())
        finish();
}

bool CCDAssistantController::isCoverFlowShown() const
{
    return m_views->currentWidget() == m_cover;
}

void CCDAssistantController::setCoverFlowShown(bool shown)
{
    // setChecked() sends toggled, which calls this method again with the same value; that inner
    // call finds the switch already right and goes no deeper.
    if (m_viewSwitch->isChecked() != shown)
        m_viewSwitch->setChecked(shown);
    if (shown) {
        QList<QImage> images;
        QStringList names;
        for (int i = 0; i < m_grid->numberOfTemplates(); ++i) {
            images << m_grid->previewOf(i);
            names << m_grid->cellAt(i)->templateName;
        }
        m_cover->setDesktopImages(images, names, std::max(0, m_grid->selectedIndex()));
        // The cover flow opens at its first picture when nothing was selected. The grid is given
        // the same selection, or the buttons would stay disabled with a template in front.
        if (m_grid->selectedIndex() < 0 && !images.isEmpty())
            m_grid->selectIndex(0);
        m_views->setCurrentWidget(m_cover);
        m_cover->setFocus();
    } else {
        m_views->setCurrentWidget(m_scroll);
    }
}

void CCDAssistantController::chooseCustomFolder(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // The folder is set before the row is selected, because the selection loads the templates from
    // it. The reload happens even if the row was selected before.
    categories()->setCustomFolder(folder);
    selectCategoryWithName(QStringLiteral("Custom Folder"));
}

// Most categories are themselves the kind. "All" and "Project Type" mix kinds, so there the
// selected template tells: under "All", a cell marked "Video" gives "Video", and no selected cell
// gives an empty string.
QString CCDAssistantController::preferredKind() const
{
    QString kind = selectedCategory();
    if (kind == QLatin1String("All") || kind == QLatin1String("Project Type")) {
        const CCDTemplateView::Cell *cell = m_grid->selectedCell();
        kind = cell ? cell->prefferedCategory : QString();
    }
    return kind;
}

bool CCDAssistantController::showNextButton() const
{
    static const QStringList kinds{QStringLiteral("Music"), QStringLiteral("Photos"), QStringLiteral("Files & Data"),
                                   QStringLiteral("Video")};
    return kinds.contains(preferredKind());
}

// The kind alone is not enough: with neither a step nor a maker, Next would lead to an empty page.
bool CCDAssistantController::hasImportStep() const
{
    return showNextButton() && (m_importStep || importStepMaker());
}

// The number handed to the import step's setup. Music has no test of its own: it gives 0, as does
// any kind not named here.
int CCDAssistantController::getTemplateCategory() const
{
    const QString kind = preferredKind();
    if (kind == QLatin1String("Photos"))
        return 1;
    if (kind == QLatin1String("Video"))
        return 2;
    if (kind == QLatin1String("Files & Data"))
        return 3;
    return 0;
}

// Works out the buttons afresh from the selection and the page, so it has to be called after a
// change of either.
void CCDAssistantController::updateControls()
{
    const bool selected = m_grid->selectedCell() != nullptr;
    m_nextButton->setEnabled(selected);
    m_prevButton->setEnabled(selected);
    if (isImportStepShown()) {
        m_nextButton->setText(vosk("Finish"));
        m_prevButton->setText(vosk("Back"));
        m_prevButton->show();
    } else if (selected && hasImportStep()) {
        m_nextButton->setText(vosk("Next"));
        m_prevButton->setText(vosk("Finish"));
        m_prevButton->show();
    } else {
        // A template without an import step: one "Finish" makes the document at once.
        m_nextButton->setText(vosk("Finish"));
        m_prevButton->hide();
    }
}

void CCDAssistantController::fillRecentsMenu()
{
    QMenu *menu = m_recents->menu();
    // The list is built anew each time the menu opens. clear() deletes the menu's old actions, and
    // their connections go with them.
    menu->clear();
    const QStringList recents = recentsSource() ? recentsSource()() : QStringList();
    for (const QString &path : recents) {
        QAction *action = menu->addAction(QFileInfo(path).completeBaseName());
        action->setData(path);
        // The path is captured by value, since the list it comes from is gone by the time the
        // action is triggered.
        connect(action, &QAction::triggered, this, [this, path] {
            hide();
            m_documents->openDocumentWithContentsOfFile(path);
            saveParameters();
        });
    }
    menu->addSeparator();
    connect(menu->addAction(FTLocalizedString("File", "vosk") + QStringLiteral("\u2026")), &QAction::triggered, this,
            &CCDAssistantController::open);
}

// Stores the sizes and then empties both views, so it comes last when a document is made or
// opened. The next showDialogWithCategory() fills the grid again.
void CCDAssistantController::saveParameters()
{
    // Depends on the import page still being current, so a caller that goes back to the templates
    // must do so afterwards.
    if (isImportStepShown() && m_importStep)
        m_importStep->saveDialogPosition();
    QSettings settings;
    settings.setValue(kDialogPositionKey, QVariantMap{{QStringLiteral("sizeX"), double(width())},
                                                      {QStringLiteral("sizeY"), double(height())}});
    // The splitter is a local of the constructor, found here by its object name; the two names
    // must stay the same.
    if (auto *split = findChild<QSplitter *>(QStringLiteral("split")); split && split->sizes().size() == 2)
        settings.setValue(kSplitPositionKey, QVariantMap{{QStringLiteral("split_left_part"), double(split->sizes()[0])},
                                                         {QStringLiteral("split_right_part"), double(split->sizes()[1])}});
    settings.sync();
    m_cover->setDesktopImages({}, {}, -1);
    m_grid->clearMatrix();
}

void CCDAssistantController::newBlank()
{
    hide();
    m_documents->openUntitledDocument();
    saveParameters();
}

void CCDAssistantController::open()
{
    hide();
    m_documents->openDocument();
    saveParameters();
}

// Leaves without a template, but not without a document: if none is open, a blank one is made.
void CCDAssistantController::cancel()
{
    if (!m_documents->documents().isEmpty()) {
        hide();
        saveParameters();
    } else {
        newBlank();
    }
}

void CCDAssistantController::closeEvent(QCloseEvent *event)
{
    // Quit closes it like any window; otherwise closing is Cancel (which leaves a blank document
    // when none is open).
    if (CCApplicationShell::isQuitting()) {
        saveParameters();
        event->accept();
        return;
    }
    // The close is refused and cancel() hides the window instead, so the same window can be shown
    // again.
    event->ignore();
    cancel();
}

bool CCDAssistantController::eventFilter(QObject *watched, QEvent *event)
{
    // The grid is told the old and the new width so that it can lay out its cells. The event is
    // only observed; it still goes on to the viewport.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        auto *resize = static_cast<QResizeEvent *>(event);
        m_grid->resizeWithOldSuperviewSize(resize->oldSize().width(), resize->size().width());
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the selected template into a new document that the caller owns. Returns null when nothing
// is selected or when the template cannot be used, the latter after telling the user.
CADocument *CCDAssistantController::createWizardDocument()
{
    const CCDTemplateView::Cell *cell = m_grid->selectedCell();
    if (!cell)
        return nullptr;
    auto document = std::make_unique<CADocument>(std::make_unique<CFTDocumentController>());
    QString error;
    // A file that reads well but holds no design element is refused too. The error text is empty
    // in that case, so the message supplies its own reason.
    if (!document->readFromPath(cell->templateRef, &error) || document->designElementsCount() == 0) {
        m_documents->presentError(this, vosk("The template could not be read."),
                                  error.isEmpty() ? vosk("It holds no design element.") : error);
        return nullptr;
    }
    // The new project starts with the standard styles, not the template's.
    QString paperName;
    for (unsigned i = 0; i < document->designElementsCount(); ++i) {
        CFTADocument *element = document->designByIndex(i);
        if (CFTDefComponentBox *box = element->getDefComponentBox())
            box->Init();
        if (CFTDefComponentText *text = element->getDefComponentText())
            text->Init();
        if (paperName.isEmpty())
            paperName = element->mPaperFormatName.getData();
    }
    // Reading took the template's file; without a path the document is a new project rather than
    // that file opened for editing.
    document->setFilePath(QString());
    // Only the first named paper is tried; one no catalog knows leaves the print paper alone.
    if (CCPaperCatalog *papers = CCDocumentServices::paperCatalog(); papers && !paperName.isEmpty())
        if (const auto size = papers->paperSizeForPaperId(paperName))
            document->setPrintInfoPaperSize(*size);
    document->setShowLayoutElements(false);
    document->setCurrentDesignElementIndex(0);
    // Comes after all the changes above, so that the new document starts with nothing to undo.
    document->undoManager()->removeAllActions();
    return document.release();
}

// A missing list differs from an empty one: without records the text holders are not touched,
// while an empty list of records is still passed on. An empty list of pictures changes nothing.
// The caller owns the result, which is null if the template failed.
CADocument *CCDAssistantController::createWizardDocumentWithImport(const std::optional<QVariantList> &records,
                                                                  const std::optional<QList<QVariantMap>> &pictures)
{
    CADocument *document = createWizardDocument();
    if (!document)
        return nullptr;
    if (records)
        CCDDataHolders::rearrangeImportedTextualDataHolders(document, *records);
    if (pictures)
        fillPictures(document, *pictures);
    document->undoManager()->removeAllActions();
    return document;
}

// Loads the pictures on a worker thread and then places them here, under a progress dialog.
// Cancelling ends only this filling: the caller still gets its document.
void CCDAssistantController::fillPictures(CADocument *document, const QList<QVariantMap> &pictures)
{
    if (pictures.isEmpty())
        return;
    // A range of 0 to 0 shows a busy bar until the number of components is known. A hidden
    // assistant is not used as the parent.
    QProgressDialog progress(vosk("Replacing images"), vosk("Cancel"), 0, 0, isVisible() ? this : nullptr);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Only the loading runs on the worker; the model is changed here, on the main thread.
    auto loading = std::async(std::launch::async, [pictures] { return CCDDataHolders::loadPictures(pictures); });
    // Waiting in slices of 10 milliseconds lets the progress dialog repaint. User input is held
    // back meanwhile, so a click on Cancel takes effect only in the placing that follows.
    while (loading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QList<CCDDataHolders::LoadedPicture> loaded = loading.get();
    progress.setMaximum(CCDDataHolders::countVisitedComponents(document));
    int done = 0;
    // The function advances the bar by one and answers whether to go on. Setting the value of a
    // modal progress dialog also handles waiting events, which is how a click on Cancel gets
    // noticed.
    CCDDataHolders::rearrangeImageDataHolders(document, loaded, [&] {
        progress.setValue(++done);
        return !progress.wasCanceled() && !CAEnvironment::sharedEnvironment()->isTerminateScriptExecutionFlag();
    });
    document->undoManager()->removeAllActions();
}

// Makes the document from the template and the step's data and hands the step over to the new
// window. If no document comes out, the assistant stays open at the import page.
void CCDAssistantController::finishWithImport()
{
    CCDAssistantImportStep *step = importStep();
    CADocument *document = step ? createWizardDocumentWithImport(step->importedData(), step->importedImages())
                                : createWizardDocument();
    if (!document)
        return;
    hide();
    // The holders are filled: the window takes the dialog over without filling them again.
    const bool automatic = CAEnvironment::isNeedAutomaticallyRearrangeDataHolders();
    CAEnvironment::setNeedAutomaticallyRearrangeDataHolders(false);
    // The window controller is asked for only after the document was added with success. The flag
    // is then put back to its earlier value, whatever that was.
    if (m_documents->addDocument(document) && step)
        if (auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController()))
            step->handOver(controller);
    CAEnvironment::setNeedAutomaticallyRearrangeDataHolders(automatic);
    // Saved before going back to the templates, because the import step's own position is stored
    // only while its page is shown.
    saveParameters();
    showStep(0);
}

// Makes the document without any import. After a failure the window stays open so that another
// template can be chosen.
void CCDAssistantController::finish()
{
    CADocument *document = createWizardDocument();
    if (!document)
        return;
    hide();
    m_documents->addDocument(document);
    saveParameters();
}
