#pragma once

#include "mainwindow/CCImportLinks.h"
#include "widgets/CCSplitViewWithDivider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class CCDRecordTable;
class CCHelpButton;
class CCTableHeaderView;
class QAbstractItemView;
class QDialog;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

// What every import dialog answers, so that the import pane (and the new-project assistant)
// treat them alike. A dialog is a window-modal sheet on the document window; when it ends it
// emits sheetDidEnd with its return code: 0 closed without importing, 1 import, and for the
// text-file dialog 2, import all rows. The defaults answer nothing and do nothing.
class CCDImportDialogController : public QObject, public CCImportSource
{
    Q_OBJECT
public:
    explicit CCDImportDialogController(QObject *parent = nullptr) : QObject(parent) {}

    // Shows the dialog as a sheet on `window` (does not wait).
    virtual void beginSheetModalForWindow(QWidget *window) { Q_UNUSED(window); }
    virtual int tag() const { return 0; }
    virtual QString importSourceID() const { return QString(); }
    // Whether the dialog holds loaded data.
    virtual bool isImported() const { return false; }
    // Whether the user has imported from the dialog at least once.
    virtual bool isLaunched() const { return false; }
    // The text-file dialog: whether its last import took all rows.
    virtual bool isImportedAll() const { return false; }
    // The chosen records (the text-file dialog puts its field names first).
    std::optional<QVariantList> getData() const override { return std::nullopt; }
    // The text-file dialog's variant: all rows, or the selected ones.
    virtual std::optional<QVariantList> getData(bool all) const { Q_UNUSED(all); return getData(); }
    // The text-file dialog's records as a table of its reader's rows (the same records as
    // getData(all) gives, without a map per row); null for every other dialog.
    virtual std::shared_ptr<const CCDRecordTable> getRecordTable(bool all) const { Q_UNUSED(all); return nullptr; }
    std::optional<QList<QVariantMap>> getArtWorks() const override { return std::nullopt; }
    virtual QStringList selectedImageKeys() const { return {}; }
    virtual void setFilter(const QString &filter) { Q_UNUSED(filter); }
    virtual QString getFilterString() const { return QString(); }
    virtual QString labelSelectTextValue() const { return QString(); }
    virtual void saveDialogPosition() {}
    virtual void fitTableColumns() {}
    // The sheet's window (null until made).
    virtual QDialog *window() const { return nullptr; }
    // Shows the dialog's window inside `container` (the new-project assistant's import step): a
    // plain child filling it, without the sheet's own label, search field, Import and Cancel
    // (the host's label, search and buttons stand for them); Escape does not close it. Null
    // when the dialog has no window.
    QWidget *embedIn(QWidget *container);
    // Takes the window out of its container again: a sheet of its own, with all its controls.
    void unembed();
    bool isEmbedded() const;
    // Whether the user stopped the running import (the environment's cancel flag, which the
    // long-work sheet's Cancel sets); safe on worker threads.
    static bool importCancelled();

    // The panel that asks for the folder to import ("Choose", or `title`): named `panelName`,
    // opening at `folder` when it is one (else the home folder), with `accessory` (may be null;
    // left to its owner afterwards) below the list and, with a `helpPage`, the help button that
    // opens that page. The chosen folder, or empty when the user cancelled.
    static QString chooseFolder(QWidget *window, const QString &panelName, const QString &folder,
                                QWidget *accessory = nullptr, const QString &title = QString(),
                                const QString &helpPage = QString());
    // Puts the help button ("help") that opens `page` of the help book beside an open panel's
    // buttons.
    static void addHelpButton(QFileDialog *panel, const QString &page);

Q_SIGNALS:
    void sheetDidEnd(int returnCode);

protected:
    // Pieces the dialogs' windows share.
    // The skeleton of a dialog with a list beside its records: the window-modal window (`name`,
    // `title`), the select label (labelSelectTextValue) and the search field, and a split view
    // with a 1-point divider that `fillSplitView` gives the outline and the table.
    struct WindowSkeleton
    {
        QDialog *dialog = nullptr;
        QLabel *labelSelect = nullptr;
        QLineEdit *search = nullptr;
        CCSplitViewWithDivider *splitView = nullptr;
    };
    WindowSkeleton newWindowSkeleton(const QString &name, const QString &title);
    // The outline on the left, the table on the right taking the width the window gains; the
    // table is set up as a list of records (setUpRecordsView).
    static void fillSplitView(QSplitter *splitView, QWidget *outline, QTableView *table);
    // Gives a table the header that marks its sort column with a line over its head, and the
    // corner view that continues the header above the vertical scroller. Before anything is
    // connected to the table's header.
    static CCTableHeaderView *setUpTableHeader(QTableView *table);
    // The help button ("help") that opens `page` of the help book.
    static CCHelpButton *newHelpButton(QDialog *dialog, const QString &page);
    // Marks `column` (of the table's columns) as the one clicked last in the table's header.
    static void markSortColumn(QTableView *table, int column);
    // The search field ("search") at the top right, filtering (setFilter) as the user types.
    QLineEdit *newSearchField(QDialog *dialog);
    // A list of records: whole rows selected, nothing edited in place, no row numbers in a
    // header, rows 18 pixels high, the last column taking the rest of the width; a table gets
    // the dialogs' header and corner view (setUpTableHeader).
    static void setUpRecordsView(QAbstractItemView *view);
    // The note under the list ("note"), hidden until there is something to say.
    static QLabel *newNoteLabel(QDialog *dialog);
    // The dialog's layout: the select label and the search field on top, the list (`middle`),
    // the note, then `left` (may be null) on the left and Cancel and Import on the right; with
    // a `helpPage`, the help button ("help") that opens that page of the help book comes first.
    static void layOut(QDialog *dialog, QLabel *select, QLineEdit *search, QWidget *middle, QLabel *note,
                       QPushButton *left, QPushButton *cancel, QPushButton *import, const QString &helpPage = QString());
};

// The dialogs of the import sources, by source ID. A source whose dialog is not registered is
// listed in the pane's pop-up but disabled.
namespace CCDImportDialogs {

using Factory = std::function<CCDImportDialogController *(QObject *parent)>;
void registerDialog(const QString &sourceId, Factory factory);
bool isRegistered(const QString &sourceId);
// A new dialog of the source (owned by `parent`), or null when none is registered.
CCDImportDialogController *make(const QString &sourceId, QObject *parent);

} // namespace CCDImportDialogs

// The records and pictures a refill takes, held apart from any dialog.
class CCDImportedData : public CCImportSource
{
public:
    CCDImportedData(std::optional<QVariantList> data, std::optional<QList<QVariantMap>> artWorks = std::nullopt)
        : m_data(std::move(data)), m_artWorks(std::move(artWorks))
    {
    }
    std::optional<QVariantList> getData() const override { return m_data; }
    std::optional<QList<QVariantMap>> getArtWorks() const override { return m_artWorks; }

private:
    std::optional<QVariantList> m_data;
    std::optional<QList<QVariantMap>> m_artWorks;
};
