/*
 * Runs the audio CD import window, a list of discs beside a table of their songs. loadDataFromCDDB
 * has the drive read, on the runner's worker where there is one; startLookup asks the online
 * database about a disc the settings do not hold yet; showLookupEnd then fills the window from the
 * settings. updateControls lists the discs, and updateFilteredAll builds m_filteredSongList, whose
 * index is the table row for selection, drag and import. Worker and main thread share
 * m_lookupState, m_readCancelled and m_reading; the widgets and the request are left to the main
 * thread.
 */
#include "import/cd/CCDCDDBImportDialog.h"

#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "import/cd/CCDAudioCDToc.h"
#include "import/cd/CCDCDDBRequest.h"
#include "import/core/CCDDialogPosition.h"
#include "import/music/CCDTrackValues.h"
#include "import/core/CCImportMimeTypes.h"
#include "widgets/GUIBinder.h"
#include "widgets/CCWindowPlacement.h"

#include <QCollator>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

const QString kPositionKey = QStringLiteral("FTCDDBDialogPosition");
// Holds a disc item's index, the same in m_playList and m_songList.
constexpr int kDiscRole = Qt::UserRole + 1;

// The record key a column sorts by, and whether it compares as a number.
QString sortKey(int column)
{
    // Time sorts by its seconds, not by the text shown. "#" falls to the default, the number
    // updateFilteredAll gives each song; dragData relies on that key.
    switch (column) {
    case CCDCDDBImportDialog::Title: return QStringLiteral("Name");
    case CCDCDDBImportDialog::Artist: return QStringLiteral("Artist");
    case CCDCDDBImportDialog::Duration: return QStringLiteral("Total Time Seconds");
    case CCDCDDBImportDialog::Album: return QStringLiteral("Album");
    case CCDCDDBImportDialog::Year: return QStringLiteral("Year");
    default: return QStringLiteral("Playlist Track ID");
    }
}

// A table whose drags carry what the dialog says (nothing when it refuses).
class TrackTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    std::function<QMimeData *(const QList<int> &rows)> drag;

protected:
    QStringList mimeTypes() const override { return {CCImportMimeTypes::kSongsList}; }
    QMimeData *mimeData(const QList<QTableWidgetItem *> &items) const override
    {
        // Qt passes one item per selected cell, so a selected row of six columns arrives six times
        // and is reduced to one entry.
        QList<int> rows;
        for (const QTableWidgetItem *item : items)
            if (!rows.contains(item->row()))
                rows << item->row();
        std::sort(rows.begin(), rows.end());
        return drag ? drag(rows) : nullptr;
    }
};

} // namespace

CCDCDDBImportDialog::CCDCDDBImportDialog(QObject *parent) : CCDImportDialogController(parent)
{
    for (int i = 0; i < ColumnCount; ++i)
        m_sortDirectionsArray << true;
}

CCDCDDBImportDialog::~CCDCDDBImportDialog()
{
    CCLongWork::finishJobOf(this);
    // Has to come before the members go: loadData uses them on the worker until it clears
    // m_reading.
    cancelRead();
    delete m_window.data();
}

void CCDCDDBImportDialog::cancelRead()
{
    if (!m_reading.load())
        return;
    // Set before the wait: the request ends on the event loop of the thread that blocks below, so
    // without the flag loadData could poll for a LookupDone that cannot come. A drive being read
    // is not interrupted, so the wait can last as long as getTOCData does.
    m_readCancelled = true;
    std::unique_lock<std::mutex> lock(m_readMutex);
    m_readEnded.wait(lock, [this] { return !m_reading.load(); });
}

void CCDCDDBImportDialog::updateSource()
{
    loadDataFromCDDB();
}

QDialog *CCDCDDBImportDialog::window() const
{
    const_cast<CCDCDDBImportDialog *>(this)->buildWindow();
    return m_window;
}

QString CCDCDDBImportDialog::labelSelectTextValue() const
{
    return vosk("Select Audio CD or tracks to import");
}

void CCDCDDBImportDialog::buildWindow()
{
    if (m_window)
        return;
    const WindowSkeleton skeleton = newWindowSkeleton(QStringLiteral("CDDBImportDialog"), vosk("Audio CD"));
    QDialog *dialog = skeleton.dialog;
    // Set before the rest is built: loadCDDBDataFromPreferences, called at the end, calls
    // buildWindow again, and the check above then returns at once.
    m_window = dialog;
    m_labelSelect = skeleton.labelSelect;
    m_searchTextField = skeleton.search;
    m_splitView = skeleton.splitView;
    m_playListsOutlineView = new QTreeWidget(m_splitView);
    m_playListsOutlineView->setObjectName(QStringLiteral("discs"));
    m_playListsOutlineView->setHeaderLabels({vosk("Audio CD")});
    m_playListsOutlineView->setRootIsDecorated(false);
    m_playListsOutlineView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_playListsOutlineView->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(214, 221, 229); }"));
    m_playListsOutlineView->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto *table = new TrackTable(m_splitView);
    table->drag = [this](const QList<int> &rows) { return dragData(rows); };
    m_songsTableView = table;
    m_songsTableView->setObjectName(QStringLiteral("tracks"));
    m_songsTableView->setColumnCount(ColumnCount);
    m_songsTableView->setHorizontalHeaderLabels(
        {QStringLiteral("#"), vosk("Title"), vosk("Artist"), vosk("Time"), vosk("Album"), vosk("Year")});
    fillSplitView(m_splitView, m_playListsOutlineView, m_songsTableView);
    m_songsTableView->setDragEnabled(true);
    m_songsTableView->setDragDropMode(QAbstractItemView::DragOnly);
    QFont small = m_songsTableView->font();
    small.setPointSizeF(std::max(8.0, small.pointSizeF() - 2));
    m_songsTableView->setFont(small);

    m_note = newNoteLabel(dialog);
    m_btnUpdate = new QPushButton(vosk("Refresh"), dialog);
    m_btnCancel = new QPushButton(vosk("Cancel"), dialog);
    m_btnImport = new QPushButton(vosk("Import"), dialog);
    m_btnImport->setDefault(true);

    layOut(dialog, m_labelSelect, m_searchTextField, m_splitView, m_note, m_btnUpdate, m_btnCancel, m_btnImport,
           QStringLiteral("import_audio_cd.html"));

    connect(m_btnUpdate, &QPushButton::clicked, this, [this] { updateSource(); });
    // However the window closes, a read still running for it stops first.
    connect(dialog, &QDialog::finished, this, [this] { cancelRead(); });

    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        saveDialogPosition();
        end(0);
    });
    connect(m_btnImport, &QPushButton::clicked, this, [this] {
        saveDialogPosition();
        m_wasLaunched = true;
        end(1);
    });
    // Esc and the title bar's close button come this way, without the position being saved. end()
    // only hides the window, which does not emit `rejected`, so Cancel and Import send sheetDidEnd
    // once.
    connect(dialog, &QDialog::rejected, this, [this] { Q_EMIT sheetDidEnd(0); });
    connect(m_playListsOutlineView, &QTreeWidget::itemSelectionChanged, this, [this] { updateFilteredAll(); });
    // Comes after the selection change, whose refill may have selected songs again. A click on a
    // disc thus leaves no song selected, and getData hands out all songs shown.
    connect(m_playListsOutlineView, &QTreeWidget::itemClicked, this, [this] {
        if (m_songsTableView->rowCount() > 0)
            m_songsTableView->clearSelection();
    });
    connect(m_songsTableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { clickColumn(column); });

    CCDDialogPosition::restore(kPositionKey, dialog, m_splitView, QSize(680, 420), {180, 500});
    // Opens sorted by artist, ascending.
    clickColumn(Artist);
    loadCDDBDataFromPreferences();
}

void CCDCDDBImportDialog::beginSheetModalForWindow(QWidget *window)
{
    buildWindow();
    CCWindowPlacement::attachAsSheet(m_window, window);
    m_window->open();
    loadDataFromCDDB();
}

void CCDCDDBImportDialog::loadDataFromCDDB()
{
    buildWindow();
    // While the runner is busy the call does nothing, so Refresh during a read starts no second
    // one. With no runner the drive is read right here, and only the lookup is asynchronous.
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner && runner->isRunning())
        return;
    if (runner) {
        // The drive is read on the worker too: a disc spinning up does not stop the window.
        m_note->setText(vosk("Reading the disc in the drive…"));
        m_note->show();
        // All three are set before the launch, as the worker may start at once: a LookupDone or a
        // cancel left from the last read would end the new one early, and cancelRead must find
        // m_reading true even before loadData begins.
        m_lookupState = LookupStarting;
        m_readCancelled = false;
        m_reading = true;
        runner->launch(this, "loadData", m_window, QVariant(0), lableFor(vosk("Reading the audio CD"), kLabelEllipsis));
        return;
    }
    if (!startLookup(getTOCData()))
        showLookupEnd(); // else when the request ends
}

// True only when there is a request to wait for; false means the result can be shown now. Runs on
// the main thread, since it touches the request and the note.
bool CCDCDDBImportDialog::startLookup(const CCDDiscLookup &disc)
{
    // Cleared first, so that showLookupEnd does not repeat an earlier request's message when this
    // disc needs no lookup.
    m_lookedUp = false;
    switch (disc.state) {
    case CCDDiscLookup::NoDrive: m_driveNote = vosk("No CD drive was found."); break;
    case CCDDiscLookup::NoDisc: m_driveNote = vosk("There is no audio CD in the drive."); break;
    case CCDDiscLookup::NoAudio: m_driveNote = vosk("The disc in the drive holds no audio tracks."); break;
    case CCDDiscLookup::Audio: m_driveNote.clear(); break;
    }
    if (disc.state != CCDDiscLookup::Audio)
        return false;
    // A disc the cache holds is not looked up again.
    const QString id = disc.toc.value(QStringLiteral("CD ID")).toString();
    const QVariantList discs = QSettings().value(QStringLiteral("FTCDDBDiscs")).toList();
    if (std::any_of(discs.begin(), discs.end(), [&](const QVariant &entry) {
            return entry.toMap().value(QStringLiteral("DISC CDDB ID")).toString() == id;
        }))
        return false;
    // Made once and kept, so the handler is connected once too. LookupDone releases the loop in
    // loadData, which then posts showLookupEnd; without a runner nothing polls, and the handler
    // calls it itself.
    if (!m_cddbRequest) {
        m_cddbRequest = new CCDCDDBRequest(this);
        connect(m_cddbRequest, &CCDCDDBRequest::finished, this, [this] {
            m_lookupState = LookupDone;
            if (!CCLongWork::runner())
                showLookupEnd();
        });
    }
    m_lookedUp = true;
    if (!m_cddbRequest->startCDDBQueryReqest(disc.toc) && m_cddbRequest->isFinished())
        return false; // nothing sent (no e-mail address): said by the request's message
    m_note->setText(vosk("Looking up the disc in the online CD database…"));
    m_note->show();
    return true;
}

void CCDCDDBImportDialog::loadData(const QVariant &)
{
    // On the runner's worker: reads the drive, has the main thread start the lookup, then only
    // polls; the lookup runs on the main thread's event loop and ends at its time-out at the
    // latest. Nothing here waits for the main thread, which may itself be waiting in
    // cancelRead for this read to end.
    const auto stopped = [this] { return m_readCancelled.load() || importCancelled(); };
    // Can block while the disc spins up, so stopped() is asked afterwards: a read cancelled
    // meanwhile starts no lookup.
    const CCDDiscLookup disc = getTOCData();
    if (!stopped()) {
        QMetaObject::invokeMethod(
            this, [this, disc] { m_lookupState = startLookup(disc) ? LookupWaiting : LookupDone; }, Qt::QueuedConnection);
        bool announced = false;
        // The state goes from LookupStarting to LookupWaiting and LookupDone, or straight to
        // LookupDone when startLookup returns false. The status text is set once, on the first
        // poll that finds it waiting.
        while (!stopped() && m_lookupState.load() != LookupDone) {
            if (m_lookupState.load() == LookupWaiting && !announced) {
                announced = true;
                if (const CCLongWork::Runner *runner = CCLongWork::runner(); runner && runner->setStatus)
                    runner->setStatus(lableFor(vosk("Connecting to the online CD database"), kLabelEllipsis));
            }
            QThread::msleep(20);
        }
    }
    // Posted even after a cancel, so that the reading note is replaced. It has to come before
    // m_reading is cleared, because from then on a waiting destructor may go ahead and `this` may
    // be gone.
    QMetaObject::invokeMethod(this, [this] { showLookupEnd(); }, Qt::QueuedConnection);
    // The flag changes under the mutex so that cancelRead cannot find it still set and then miss
    // the wake-up. The notification is sent under the lock too, since a waiting destructor goes on
    // to destroy the condition variable once it gets the mutex.
    std::lock_guard<std::mutex> lock(m_readMutex);
    m_reading = false;
    m_readEnded.notify_all();
}

void CCDCDDBImportDialog::showLookupEnd()
{
    loadCDDBDataFromPreferences();
    QStringList notes;
    if (!m_driveNote.isEmpty())
        notes << m_driveNote;
    if (m_lookedUp && m_cddbRequest && m_cddbRequest->isFinished() && !m_cddbRequest->message().isEmpty())
        notes << m_cddbRequest->message();
    // Added only beside another note, which says why the drive gave nothing new; with an empty
    // list there is no disc to speak of.
    if (!m_playList.isEmpty() && !notes.isEmpty())
        notes << vosk("The disc shown is the one looked up last.");
    m_note->setText(notes.join(QLatin1Char(' ')));
    m_note->setVisible(!notes.isEmpty());
    Q_EMIT discLoaded();
}

void CCDCDDBImportDialog::loadCDDBDataFromPreferences()
{
    buildWindow();
    QSettings settings;
    // The two lists run parallel, entry i of one belonging to entry i of the other. Both are
    // emptied first, so settings without discs leave an empty window.
    m_playList.clear();
    m_songList.clear();
    if (settings.contains(QStringLiteral("FTCDDBDiscs"))) {
        m_playList = settings.value(QStringLiteral("FTCDDBDiscs")).toList();
        m_songList = settings.value(QStringLiteral("FTCDDBSongs")).toList();
    }
    updateControls();
}

void CCDCDDBImportDialog::updateControls()
{
    const int before = m_playListsOutlineView->topLevelItemCount();
    // Selecting the first disc would run updateFilteredAll through itemSelectionChanged; with
    // signals blocked it runs once, at the end.
    const QSignalBlocker blocker(m_playListsOutlineView);
    m_playListsOutlineView->clear();
    const QIcon discIcon = m_playListsOutlineView->style()->standardIcon(QStyle::SP_DriveCDIcon);
    for (int i = 0; i < m_playList.size(); ++i) {
        const QVariantMap disc = m_playList.at(i).toMap();
        auto *item = new QTreeWidgetItem(m_playListsOutlineView, {disc.value(QStringLiteral("Name")).toString()});
        item->setData(0, kDiscRole, i);
        if (disc.value(QStringLiteral("CDDisc")).toBool() && !discIcon.isNull())
            item->setIcon(0, discIcon);
    }
    if (!m_playList.isEmpty()) {
        QTreeWidgetItem *first = m_playListsOutlineView->topLevelItem(0);
        first->setSelected(true);
        m_playListsOutlineView->setCurrentItem(first);
        // A changed number of discs drops the song selection; otherwise it is kept, and
        // updateFilteredAll finds the songs again by their "Track ID".
        if (before != m_playListsOutlineView->topLevelItemCount())
            m_songsTableView->clearSelection();
        m_playListsOutlineView->setFocus();
    } else {
        m_songsTableView->clearSelection();
    }
    updateFilteredAll();
}

void CCDCDDBImportDialog::setFilter(const QString &filter)
{
    m_filterString = filter;
    if (m_searchTextField && m_searchTextField->text() != filter)
        m_searchTextField->setText(filter);
    if (m_songsTableView)
        updateFilteredAll();
}

void CCDCDDBImportDialog::clickColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // Only a repeated click turns the direction; another column comes back as it was left. Title
    // clicked twice is descending, and still is after a click on Artist and one more on Title.
    if (column == m_lastClickedColumn)
        m_sortDirectionsArray[column] = !m_sortDirectionsArray[column];
    m_lastClickedColumn = column;
    m_sortColumn = column;
    markSortColumn(m_songsTableView, column);
    if (m_songsTableView)
        m_songsTableView->horizontalHeader()->setSortIndicator(
            column, m_sortDirectionsArray[column] ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (m_songsTableView)
        updateFilteredAll();
}

void CCDCDDBImportDialog::updateFilteredAll()
{
    QList<QVariant> selectedIds;
    // The selected rows index the list of the last fill, so their ids are taken before it is
    // cleared below.
    if (!m_firstFilter)
        for (const QModelIndex &index : m_songsTableView->selectionModel()->selectedRows())
            selectedIds << m_filteredSongList.value(index.row()).value(QStringLiteral("Track ID"));
    m_firstFilter = false;
    QList<int> discs;
    for (QTreeWidgetItem *item : m_playListsOutlineView->selectedItems())
        discs << item->data(0, kDiscRole).toInt();
    // selectedItems() promises no order; sorted, the numbering below follows the list of discs.
    std::sort(discs.begin(), discs.end());
    m_filteredSongList.clear();
    const QStringList searched = {QStringLiteral("Name"), QStringLiteral("Total Time"), QStringLiteral("Artist"),
                                  QStringLiteral("Album"), QStringLiteral("Composer"), QStringLiteral("Year")};
    int counter = 0;
    for (int disc : std::as_const(discs)) {
        if (disc < 0 || disc >= m_songList.size())
            continue;
        for (const QVariant &value : m_songList.at(disc).toList()) {
            QVariantMap record = value.toMap();
            if (!m_filterString.isEmpty()
                && std::none_of(searched.begin(), searched.end(), [&](const QString &key) {
                       return record.value(key).toString().contains(m_filterString, Qt::CaseInsensitive);
                   }))
                continue;
            // Numbers only the songs that pass the filter and counts on across discs: 10 songs of
            // one disc and 12 of the next get 0 to 9 and 10 to 21.
            record.insert(QStringLiteral("Playlist Track ID"), counter++);
            m_filteredSongList << record;
        }
    }
    const QString key = sortKey(m_sortColumn);
    const bool ascending = m_sortDirectionsArray.value(m_sortColumn, true);
    const bool numeric = key == QLatin1String("Playlist Track ID") || key == QLatin1String("Total Time Seconds");
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare by value, so "Track 2" comes before "Track 10".
    collator.setNumericMode(true);
    std::stable_sort(m_filteredSongList.begin(), m_filteredSongList.end(), [&](const QVariantMap &a, const QVariantMap &b) {
        const int c = numeric ? (a.value(key).toLongLong() < b.value(key).toLongLong()
                                     ? -1
                                     : (b.value(key).toLongLong() < a.value(key).toLongLong() ? 1 : 0))
                              : collator.compare(a.value(key).toString(), b.value(key).toString());
        // Descending turns the comparison round, not the sorted list, so in the stable sort songs
        // that compare equal stay in disc order both ways.
        return ascending ? c < 0 : c > 0;
    });

    m_songsTableView->clearContents();
    m_songsTableView->setRowCount(int(m_filteredSongList.size()));
    for (int row = 0; row < m_filteredSongList.size(); ++row) {
        const QVariantMap &record = m_filteredSongList.at(row);
        const QStringList cells = {QString::number(row + 1), record.value(QStringLiteral("Name")).toString(),
                                   record.value(QStringLiteral("Artist")).toString(),
                                   record.value(QStringLiteral("Total Time")).toString(),
                                   record.value(QStringLiteral("Album")).toString(),
                                   record.value(QStringLiteral("Year")).toString()};
        for (int c = 0; c < cells.size(); ++c)
            m_songsTableView->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
    // Rows may have moved, so the selection is made anew by id; the view scrolls to the topmost
    // match only.
    bool scrolled = false;
    for (int row = 0; row < m_filteredSongList.size(); ++row)
        if (selectedIds.contains(m_filteredSongList.at(row).value(QStringLiteral("Track ID")))) {
            m_songsTableView->selectionModel()->select(m_songsTableView->model()->index(row, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (!scrolled)
                m_songsTableView->scrollToItem(m_songsTableView->item(row, 0));
            scrolled = true;
        }
    m_btnImport->setEnabled(!m_filteredSongList.isEmpty());
}

// Needs exactly one selected disc and "#" as the sort column, and gives null otherwise, with which
// Qt starts no drag. As buildWindow sorts by artist, dragging takes a click on "#" first.
QMimeData *CCDCDDBImportDialog::dragData(const QList<int> &rows) const
{
    if (!m_playListsOutlineView || m_playListsOutlineView->selectedItems().size() != 1
        || sortKey(m_sortColumn) != QLatin1String("Playlist Track ID") || rows.isEmpty())
        return nullptr;
    QJsonArray records;
    for (int row : rows)
        if (row >= 0 && row < m_filteredSongList.size())
            records.append(QJsonObject::fromVariantMap(m_filteredSongList.at(row)));
    auto *data = new QMimeData;
    data->setData(CCImportMimeTypes::kSongsList, QJsonDocument(records).toJson(QJsonDocument::Compact));
    return data;
}

// No value means there is nothing to import from: no window yet, or neither a song nor a disc
// selected. A selected disc whose songs are all filtered out gives an empty list instead.
std::optional<QVariantList> CCDCDDBImportDialog::getData() const
{
    if (!m_songsTableView)
        return std::nullopt;
    QList<int> rows;
    for (const QModelIndex &index : m_songsTableView->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        if (m_playListsOutlineView->selectedItems().isEmpty())
            return std::nullopt;
        for (int row = 0; row < m_filteredSongList.size(); ++row)
            rows << row;
    }
    // Cut before the sum, so the total covers just the songs handed out; thanks to the sort, the
    // first ones in table order remain.
    if (rows.size() > kMaxRecords)
        rows.resize(kMaxRecords);
    qint64 total = 0;
    for (int row : std::as_const(rows))
        total += m_filteredSongList.value(row).value(QStringLiteral("Total Time Seconds")).toLongLong();
    QVariantList list;
    for (int row : std::as_const(rows)) {
        QVariantMap record = m_filteredSongList.value(row);
        // The records all carry the same total: songs of 200 and 185 seconds both get
        // getSecondsString(385). A total of 0 leaves the entry out.
        if (total != 0)
            record.insert(QStringLiteral("Total Duration"), getSecondsString(total));
        list << record;
    }
    return list;
}

void CCDCDDBImportDialog::saveDialogPosition()
{
    CCDDialogPosition::save(kPositionKey, m_window, m_splitView);
}

// Cancel passes 0 and Import 1. The window is hidden before the signal, so a receiver no longer
// has it on the screen.
void CCDCDDBImportDialog::end(int code)
{
    if (m_window)
        m_window->hide();
    Q_EMIT sheetDidEnd(code);
}
