/*
 * Supplies the common parts of import dialogs and keeps the registry from source ids to dialog
 * factories. The helpers create a search field and a note label and set up a records view, and
 * layOut arranges such widgets in the dialog. The registry works apart from that: sources register
 * a factory, and make looks it up and calls it.
 */
#include "import/CCDImportDialogController.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

bool CCDImportDialogController::importCancelled()
{
    // Without an environment there is no flag to read, and the import counts as not cancelled.
    CCEnvironment *environment = CAEnvironment::sharedEnvironment();
    return environment && environment->isTerminateScriptExecutionFlag();
}

QLineEdit *CCDImportDialogController::newSearchField(QDialog *dialog)
{
    auto *search = new QLineEdit(dialog);
    search->setObjectName(QStringLiteral("search"));
    search->setPlaceholderText(FTLocalizedString("Search", "vosk"));
    search->setClearButtonEnabled(true);
    // Filters on every change of the text, clearing included; with this as context the connection
    // ends when the controller is destroyed.
    connect(search, &QLineEdit::textChanged, this, [this](const QString &text) { setFilter(text); });
    return search;
}

void CCDImportDialogController::setUpRecordsView(QAbstractItemView *view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (auto *table = qobject_cast<QTableView *>(view)) {
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(18);
        table->horizontalHeader()->setStretchLastSection(true);
    }
}

QLabel *CCDImportDialogController::newNoteLabel(QDialog *dialog)
{
    auto *note = new QLabel(dialog);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    note->hide();
    return note;
}

void CCDImportDialogController::layOut(QDialog *dialog, QLabel *select, QLineEdit *search, QWidget *middle, QLabel *note,
                                       QPushButton *left, QPushButton *cancel, QPushButton *import)
{
    auto *top = new QHBoxLayout;
    top->addWidget(select, 1);
    top->addWidget(search);
    auto *buttons = new QHBoxLayout;
    // left may be null; the stretch still pushes the other two buttons to the far end.
    if (left)
        buttons->addWidget(left);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(import);
    // Constructing the layout on the dialog installs it and makes the dialog the parent of the
    // widgets, so the dialog must not have a layout yet.
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(top);
    layout->addWidget(middle, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

namespace CCDImportDialogs {

namespace {
QHash<QString, Factory> &factories()
{
    // Built on first use, so a source can register even during static initialisation.
    static QHash<QString, Factory> map;
    return map;
}
} // namespace

// An empty factory removes the id, so make never finds one that cannot be called.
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
    const auto it = factories().constFind(sourceId);
    return it == factories().constEnd() ? nullptr : it.value()(parent);
}

} // namespace CCDImportDialogs
