/*
 * Gives the import dialogs their shared window parts, a folder panel, the change between a sheet
 * and a widget inside another window, and a registry that makes a dialog from a source ID.
 * newWindowSkeleton, fillSplitView and layOut build a window and give its controls the object
 * names by which embedIn later finds and hides them. embedIn and unembed undo each other, and
 * whether a window is embedded is kept as a property on the window itself. The factories sit in
 * one static map that registerDialog fills and that isRegistered and make read.
 */
#include "import/core/CCDImportDialogController.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "widgets/CCHelpButton.h"
#include "widgets/CCSplitViewWithDivider.h"
#include "widgets/CCTableCornerView.h"
#include "widgets/CCTableHeaderView.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Keeps Escape from closing (rejecting) a window shown inside another one.
class CCDEscapeKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    // Swallows the Escape key press before QDialog can turn it into a reject, also when a child
    // field left the key unhandled and it travelled up to the dialog. The ShortcutOverride sent
    // ahead of the press is let through, and other events go to the base class.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return event->type() == QEvent::KeyPress;
        return QObject::eventFilter(watched, event);
    }
};

// The controls of a sheet that the host of an embedded window stands for.
QList<QWidget *> sheetOnlyControls(QDialog *dialog)
{
    // Looks at direct children only, so a widget of the same name deeper inside, for instance in
    // the split view, is left alone. Names the dialog does not have are skipped.
    QList<QWidget *> controls;
    for (const char *name : {"labelSelect", "search", "import", "cancel"})
        if (auto *control = dialog->findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            controls << control;
    return controls;
}

const char *const kEmbeddedProperty = "lumoraEmbedded";

} // namespace

// Can be called again: with the same container it only hides the sheet's controls and shows the
// window, and with another one it moves the window there. The property keeps a second key filter
// from being installed.
QWidget *CCDImportDialogController::embedIn(QWidget *container)
{
    QDialog *dialog = window();
    if (!dialog || !container)
        return nullptr;
    // A layout the container already has keeps its margins and gets the dialog added; only a
    // container without one gets a layout with no margins.
    if (!container->layout()) {
        auto *layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (dialog->parentWidget() != container) {
        // Hidden first because Qt does not apply a change of modality to a visible window.
        dialog->hide();
        dialog->setWindowModality(Qt::NonModal);
        // The Qt::Widget flag takes away the dialog's window type and makes it a plain child. A
        // change of parent also hides a widget, hence the show() at the end.
        dialog->setParent(container, Qt::Widget);
        container->layout()->addWidget(dialog);
    }
    if (!dialog->property(kEmbeddedProperty).toBool()) {
        // The dialog owns the filter, so it goes away with the window, and unembed finds it among
        // the dialog's children.
        dialog->installEventFilter(new CCDEscapeKeeper(dialog));
        dialog->setProperty(kEmbeddedProperty, true);
    }
    for (QWidget *control : sheetOnlyControls(dialog))
        control->hide();
    dialog->show();
    return dialog;
}

// Does nothing for a window that is not embedded. Afterwards the window is hidden and has no
// parent, so the former container no longer deletes it; showing it again is up to the caller.
void CCDImportDialogController::unembed()
{
    QDialog *dialog = window();
    if (!dialog || !dialog->property(kEmbeddedProperty).toBool())
        return;
    dialog->hide();
    if (QWidget *container = dialog->parentWidget(); container && container->layout())
        container->layout()->removeWidget(dialog);
    for (QObject *child : dialog->children())
        if (auto *keeper = dynamic_cast<CCDEscapeKeeper *>(child))
            delete keeper;
    dialog->setProperty(kEmbeddedProperty, false);
    // The Qt::Dialog flag makes it a top-level window again. The modality is set while the window
    // is still hidden, so that it holds at the next show.
    dialog->setParent(nullptr, Qt::Dialog);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog itself is hidden at this point, so the controls become visible only when it is
    // next shown.
    for (QWidget *control : sheetOnlyControls(dialog))
        control->show();
}

bool CCDImportDialogController::isEmbedded() const
{
    const QDialog *dialog = window();
    return dialog && dialog->property(kEmbeddedProperty).toBool();
}

// Without an environment the answer is false. The flag is only read, not reset, so repeated calls
// during one import agree once it is set.
bool CCDImportDialogController::importCancelled()
{
    CCEnvironment *environment = CAEnvironment::sharedEnvironment();
    return environment && environment->isTerminateScriptExecutionFlag();
}

QLineEdit *CCDImportDialogController::newSearchField(QDialog *dialog)
{
    auto *search = new QLineEdit(dialog);
    search->setObjectName(QStringLiteral("search"));
    search->setPlaceholderText(FTLocalizedString("Search", "vosk"));
    search->setClearButtonEnabled(true);
    // textChanged also fires for the clear button and for text set from code, so emptying the
    // field calls setFilter with an empty string and lifts the filter.
    connect(search, &QLineEdit::textChanged, this, [this](const QString &text) { setFilter(text); });
    return search;
}

// Makes the window without a parent and without a layout; the parts are placed only when layOut or
// the caller does so. The label's text comes from a virtual method, so a subclass must be able to
// answer it by the time of this call.
CCDImportDialogController::WindowSkeleton CCDImportDialogController::newWindowSkeleton(const QString &name,
                                                                                      const QString &title)
{
    WindowSkeleton skeleton;
    skeleton.dialog = new QDialog();
    skeleton.dialog->setObjectName(name);
    skeleton.dialog->setWindowTitle(title);
    skeleton.dialog->setWindowModality(Qt::WindowModal);
    skeleton.labelSelect = new QLabel(labelSelectTextValue(), skeleton.dialog);
    skeleton.labelSelect->setObjectName(QStringLiteral("labelSelect"));
    skeleton.search = newSearchField(skeleton.dialog);
    skeleton.splitView = new CCSplitViewWithDivider(Qt::Horizontal, skeleton.dialog);
    skeleton.splitView->setObjectName(QStringLiteral("splitView"));
    skeleton.splitView->setDividerWidth(1);
    return skeleton;
}

void CCDImportDialogController::fillSplitView(QSplitter *splitView, QWidget *outline, QTableView *table)
{
    setUpRecordsView(table);
    splitView->addWidget(outline);
    splitView->addWidget(table);
    // Index 1 is the table only because the outline was added first; with the two calls swapped,
    // the outline would take the extra width.
    splitView->setStretchFactor(1, 1);
}

// A second call returns the header already in place and installs no second corner view. The first
// call replaces the table's header, which Qt then deletes together with the connections made to
// it.
CCTableHeaderView *CCDImportDialogController::setUpTableHeader(QTableView *table)
{
    if (auto *header = qobject_cast<CCTableHeaderView *>(table->horizontalHeader()))
        return header;
    auto *header = new CCTableHeaderView(table);
    header->setObjectName(QStringLiteral("header"));
    table->setHorizontalHeader(header);
    CCTableCornerView::install(table)->setObjectName(QStringLiteral("corner"));
    return header;
}

CCHelpButton *CCDImportDialogController::newHelpButton(QDialog *dialog, const QString &page)
{
    auto *help = new CCHelpButton(page, dialog);
    help->setObjectName(QStringLiteral("help"));
    return help;
}

// Does nothing for a null table, for a header of another class, or when the column is already
// marked, which saves a repaint.
void CCDImportDialogController::markSortColumn(QTableView *table, int column)
{
    auto *header = table ? qobject_cast<CCTableHeaderView *>(table->horizontalHeader()) : nullptr;
    if (!header || header->lastClickedColumn() == column)
        return;
    header->setLastClickedColumn(column);
    header->viewport()->update();
}

void CCDImportDialogController::addHelpButton(QFileDialog *panel, const QString &page)
{
    // A panel in which no button box is found stays as it is, without a help button.
    if (auto *box = panel->findChild<QDialogButtonBox *>())
        box->addButton(newHelpButton(panel, page), QDialogButtonBox::HelpRole);
}

QString CCDImportDialogController::chooseFolder(QWidget *window, const QString &panelName, const QString &folder,
                                                QWidget *accessory, const QString &title, const QString &helpPage)
{
    const QString choose = FTLocalizedString("Choose", "vosk");
    QFileDialog panel(window, title.isEmpty() ? choose : title);
    panel.setObjectName(panelName);
    // Asks for Qt's own panel, since the accessory and the help button go into its layout and its
    // button box, which a native panel does not offer. It is set before the other properties, as
    // Qt wants for this option.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, choose);
    // An empty path, a folder that no longer exists and a path that names a file all fall back to
    // the home folder.
    panel.setDirectory(!folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath());
    auto *grid = accessory ? qobject_cast<QGridLayout *>(panel.layout()) : nullptr;
    // Rows count from 0, so rowCount() is the first free one: with rows 0 to 3 the accessory goes
    // into row 4, across all columns.
    if (grid)
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    if (!helpPage.isEmpty())
        addHelpButton(&panel, helpPage);
    const int result = panel.exec();
    // The panel is a local object that deletes its children on return, so the accessory has to be
    // taken out before that. This stands ahead of the result test so that it happens after a
    // cancel too.
    if (grid)
        accessory->setParent(nullptr); // the owner keeps it for the next panel
    if (result != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return QString();
    return panel.selectedFiles().constFirst();
}

void CCDImportDialogController::setUpRecordsView(QAbstractItemView *view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (auto *table = qobject_cast<QTableView *>(view)) {
        // Goes first because it may replace the horizontal header; the stretch set below would
        // otherwise be lost with the old one.
        setUpTableHeader(table);
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(18);
        table->horizontalHeader()->setStretchLastSection(true);
    }
}

// While hidden, the label takes no room in the layout, so whoever sets its text must also show it.
QLabel *CCDImportDialogController::newNoteLabel(QDialog *dialog)
{
    auto *note = new QLabel(dialog);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    note->hide();
    return note;
}

// Names are given only to controls that have none, so a button that a subclass named differently
// is not found by embedIn and stays visible there. Cancel and Import are used without a null test
// and must exist.
void CCDImportDialogController::layOut(QDialog *dialog, QLabel *select, QLineEdit *search, QWidget *middle, QLabel *note,
                                       QPushButton *left, QPushButton *cancel, QPushButton *import, const QString &helpPage)
{
    // The names by which an embedding host finds the sheet's own controls.
    if (select && select->objectName().isEmpty())
        select->setObjectName(QStringLiteral("labelSelect"));
    if (cancel->objectName().isEmpty())
        cancel->setObjectName(QStringLiteral("cancel"));
    if (import->objectName().isEmpty())
        import->setObjectName(QStringLiteral("import"));
    auto *top = new QHBoxLayout;
    top->addWidget(select, 1);
    top->addWidget(search);
    auto *buttons = new QHBoxLayout;
    if (!helpPage.isEmpty())
        buttons->addWidget(newHelpButton(dialog, helpPage));
    if (left)
        buttons->addWidget(left);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(import);
    // Installing this on the dialog makes the widgets of the nested rows its direct children,
    // which sheetOnlyControls depends on. The dialog must not have a layout yet, since Qt refuses
    // a second one.
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(top);
    layout->addWidget(middle, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

namespace CCDImportDialogs {

namespace {
// A static inside a function is built on first use, so registrations that run during program
// start, from whatever file, find the map ready.
QHash<QString, Factory> &factories()
{
    static QHash<QString, Factory> map;
    return map;
}
} // namespace

// A second registration replaces the factory under the same ID, and an empty one removes the
// entry. The map therefore holds only factories that can be called, and make needs no further
// test.
void registerDialog(const QString &sourceId, Factory factory)
{
    if (factory)
        factories().insert(sourceId, std::move(factory));
    else
        factories().remove(sourceId);
}

bool isRegistered(const QString &sourceId)
{
    return factories().contains(sourceId);
}

CCDImportDialogController *make(const QString &sourceId, QObject *parent)
{
    // constFind adds nothing for an unknown ID, so asking for a dialog does not make its source
    // count as registered.
    const auto it = factories().constFind(sourceId);
    return it == factories().constEnd() ? nullptr : it.value()(parent);
}

} // namespace CCDImportDialogs
