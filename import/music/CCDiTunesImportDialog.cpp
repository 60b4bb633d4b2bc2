/*
 * Shows the playlists of a music library as an outline and hands over the track records of the
 * selected ones. A read goes from loadLibraryFile to loadData, which may run on a worker; the
 * finished model waits in m_loaded under a mutex until the dialog's own thread moves it into
 * m_model. updateControls then rebuilds the outline from it. m_showVideoOnly picks the audio or
 * video half of the model, along with the columns, the help page and the remembered row.
 */
#include "import/music/CCDiTunesImportDialog.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "import/music/CCDPlaylistIcons.h"
#include "import/music/CCDTrackValues.h"
#include "widgets/CCHelpButton.h"
#include "widgets/GUIBinder.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QThread>
#include <QTreeWidget>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

// Holds the playlist's index in playList(). The outline follows the tree, not the list, so an
// item's row cannot be used to look up its tracks.
constexpr int kPlaylistRole = Qt::UserRole + 1;
// True until updateControls has first run for that mode; until then outlineSelectionChanged stores
// nothing. Shared by all dialogs of the process and not set back.
bool g_firstStartForAudio = true;
bool g_firstStartForVideo = true;

// updateColumns finds "show", "season" and "genre" by these identifiers, and the constructor
// passes "number" on, so a renamed identifier must change there too.
QList<CCDTrackColumn> columns()
{
    return {{QStringLiteral("number"), QString(), 0, QStringLiteral("#")},
            {QStringLiteral("name"), QStringLiteral("Name"), 1, vosk("Title")},
            {QStringLiteral("artist"), QStringLiteral("Artist"), 2, vosk("Artist")},
            {QStringLiteral("duration"), QStringLiteral("Total Time"), 3, vosk("Time")},
            {QStringLiteral("album"), QStringLiteral("Album"), 4, vosk("Album")},
            {QStringLiteral("year"), QStringLiteral("Year"), 5, vosk("Year")},
            {QStringLiteral("show"), QStringLiteral("Series"), 6, vosk("Show")},
            {QStringLiteral("season"), QStringLiteral("Season"), 7, vosk("Season")},
            {QStringLiteral("genre"), QStringLiteral("Genre"), 8, vosk("Genre")},
            {QStringLiteral("composer"), QStringLiteral("Composer"), 9, vosk("Composer")}};
}

} // namespace

CCDiTunesImportDialog::CCDiTunesImportDialog(QObject *parent)
    : CCDTrackListDialog(parent, columns(), QStringLiteral("FTiTunesDialogPosition"), QStringLiteral("number"), -1),
      m_artwork(std::make_unique<CCDArtworkGatherer>())
{
}

CCDiTunesImportDialog::~CCDiTunesImportDialog()
{
    // loadData on a worker uses m_loadMutex and m_loaded, so the job has to be dealt with before
    // the members are destroyed.
    CCLongWork::finishJobOf(this);
}

QString CCDiTunesImportDialog::importSourceID() const
{
    // Lyrics mode takes precedence over the video flag, here and in helpPageName.
    if (m_lyricsMode)
        return QStringLiteral("data lyrics");
    return m_showVideoOnly ? QStringLiteral("video iTunes") : QStringLiteral("music iTunes");
}

QString CCDiTunesImportDialog::labelSelectTextValue() const
{
    return vosk("Select playlists or titles to import from iTunes");
}

// Must pick the same half as mediaList: index p in one list belongs to index p in the other.
const QList<QVariantMap> &CCDiTunesImportDialog::playList() const
{
    return m_showVideoOnly ? m_model.videoPlayList : m_model.audioPlayList;
}

const QList<QList<QVariantMap>> &CCDiTunesImportDialog::mediaList() const
{
    return m_showVideoOnly ? m_model.videoList : m_model.audioList;
}

void CCDiTunesImportDialog::windowBuilt()
{
    window()->setObjectName(QStringLiteral("iTunesImportDialog"));
    window()->setWindowTitle(vosk("Music Library"));
    selectLabel()->setText(labelSelectTextValue());
    updateButton()->setText(vosk("Update"));
    // Reads again even after a finished read, unlike sheetOpened.
    connect(updateButton(), &QPushButton::clicked, this, [this] { loadDataFromiTunes(); });
    outlineView()->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(209, 215, 226); }"));
    updateColumns();
}

QString CCDiTunesImportDialog::helpPageName() const
{
    if (m_lyricsMode)
        return QStringLiteral("import_lyrics.html");
    return m_showVideoOnly ? QStringLiteral("import_music_videos.html") : QStringLiteral("import_music.html");
}

void CCDiTunesImportDialog::setLyricsMode(bool on)
{
    m_lyricsMode = on;
    updateHelpPage();
}

void CCDiTunesImportDialog::updateHelpPage()
{
    if (auto *help = window()->findChild<CCHelpButton *>(QStringLiteral("help")))
        help->setPageName(helpPageName());
}

// The three columns are shown for video only. Indexes in the model's column list are used directly
// as the table's column numbers, so both must keep the same order.
void CCDiTunesImportDialog::updateColumns()
{
    QTableView *table = tableView();
    const QList<CCDTrackColumn> &all = tableModel()->columns();
    for (int i = 0; i < all.size(); ++i) {
        const QString &id = all.at(i).identifier;
        if (id == QLatin1String("show") || id == QLatin1String("season") || id == QLatin1String("genre"))
            table->setColumnHidden(i, !m_showVideoOnly);
    }
}

// The window is built first because the updates after it reach into its widgets. Nothing is read
// again: m_model holds both halves.
void CCDiTunesImportDialog::setShowVideoOnly(bool on)
{
    m_showVideoOnly = on;
    buildWindow();
    updateHelpPage();
    updateColumns();
    updateControls();
}

void CCDiTunesImportDialog::sheetOpened()
{
    // m_read is also set when the file gave no library, so opening the sheet again does not retry;
    // the update button does.
    if (!m_read)
        loadDataFromiTunes();
}

void CCDiTunesImportDialog::loadDataFromiTunes()
{
    loadLibraryFile(musicLibraryPath());
}

void CCDiTunesImportDialog::loadLibraryFile(const QString &path)
{
    buildWindow();
    m_libraryPath = path;
    // Nothing of the last read is shown while reading.
    outlineView()->clear();
    // The job is named by the string "loadData", which has to follow the method's name. Without a
    // runner, or while it is busy, the file is read right here and the call returns only when that
    // is done.
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner && !runner->isRunning()) {
        runner->launch(this, "loadData", window(), path, lableFor(vosk("Reading the music library"), kLabelEllipsis));
        return;
    }
    loadData(path);
}

// A read that gives nothing still delivers an empty model, which replaces the previous one, so old
// playlists do not come back.
void CCDiTunesImportDialog::loadData(const QVariant &pathValue)
{
    // The worker's part: it reads the file and makes the model, nothing else.
    const QString path = pathValue.toString();
    std::optional<CCDMusicLibrary> library = readMusicLibraryFile(path, &CCDImportDialogController::importCancelled);
    // Moving the library in selects the overload that uses up its records instead of copying them;
    // `library` is spent afterwards.
    CCDMusicLibraryModel model = library ? buildMusicLibraryModel(std::move(*library), &CCDImportDialogController::importCancelled)
                                         : CCDMusicLibraryModel();
    {
        // The lock ends with this block. take locks the same mutex and may be called directly
        // below, which would deadlock if it were still held.
        std::lock_guard<std::mutex> lock(m_loadMutex);
        m_loaded = std::move(model);
    }
    // Runs on the dialog's thread. If two reads finish before the first take, that one gets the
    // newer model and the second finds m_loaded empty and returns. The lock is released before the
    // widgets are updated.
    auto take = [this] {
        {
            std::lock_guard<std::mutex> lock(m_loadMutex);
            if (!m_loaded)
                return;
            m_model = std::move(*m_loaded);
            m_loaded.reset();
        }
        m_read = true;
        updateControls();
        Q_EMIT libraryLoaded();
    };
    // Queued with the dialog as its context, so the call is dropped if the dialog is destroyed
    // first.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, take, Qt::QueuedConnection);
    else
        take();
}

QString CCDiTunesImportDialog::rowKey() const
{
    return m_showVideoOnly ? QStringLiteral("VoskCurrentiTunesVideoPlaylist") : QStringLiteral("VoskCurrentiTunesAudioPlaylist");
}

// Counts items parent before child, the same walk by which updateControls finds the stored row
// again. An item that is not in the outline, or null, gives -1.
int CCDiTunesImportDialog::outlineRowOf(QTreeWidgetItem *item) const
{
    int row = 0;
    for (QTreeWidgetItemIterator it(outlineView()); *it; ++it, ++row)
        if (*it == item)
            return row;
    return -1;
}

void CCDiTunesImportDialog::updateControls()
{
    buildWindow();
    QTreeWidget *outline = outlineView();
    // Clearing and selecting below change the selection; while this is set,
    // outlineSelectionChanged does not overwrite the stored row with these changes.
    m_filling = true;
    outline->clear();
    const QList<QVariantMap> &playlists = playList();
    // The caller creates the item under its parent and this fills it, then calls itself for the
    // children. A std::function is used so that the lambda can refer to itself.
    std::function<void(QTreeWidgetItem *, const CCDPlaylistNode &)> add = [&](QTreeWidgetItem *item, const CCDPlaylistNode &node) {
        const QVariantMap &playlist = playlists.at(node.index);
        item->setText(0, playlist.value(QStringLiteral("Name")).toString());
        item->setData(0, kPlaylistRole, node.index);
        item->setIcon(0, CCDPlaylistIcons::iconFor(playlist));
        for (const CCDPlaylistNode &child : node.children)
            add(new QTreeWidgetItem(item), child);
    };
    for (const CCDPlaylistNode &node : m_showVideoOnly ? m_model.videoTree : m_model.audioTree)
        add(new QTreeWidgetItem(outline), node);
    outline->expandAll();
    (m_showVideoOnly ? g_firstStartForVideo : g_firstStartForAudio) = false;
    // An empty list counts as "not found" only after a finished read; before that the usual prompt
    // stays.
    if (m_read && playlists.isEmpty())
        selectLabel()->setText(vosk("No music library was found. Choose its file in Preferences > Importing."));
    else
        selectLabel()->setText(labelSelectTextValue());
    // The stored row may come from a different library: row 12 in an outline of 8 items falls back
    // to 0.
    int row = QSettings().value(rowKey(), 0).toInt();
    int count = 0;
    for (QTreeWidgetItemIterator it(outline); *it; ++it)
        ++count;
    tableView()->clearSelection();
    if (count > 0) {
        if (row < 0 || row >= count)
            row = 0;
        QTreeWidgetItemIterator it(outline);
        for (int i = 0; i < row; ++i)
            ++it;
        outline->setCurrentItem(*it, 0, QItemSelectionModel::ClearAndSelect);
        outline->scrollToItem(*it);
    }
    m_filling = false;
    updateFilteredAll();
}

// An empty selection leaves the stored row as it was.
void CCDiTunesImportDialog::outlineSelectionChanged()
{
    if (m_filling || (m_showVideoOnly ? g_firstStartForVideo : g_firstStartForAudio))
        return;
    const QList<QTreeWidgetItem *> selected = outlineView()->selectedItems();
    if (selected.isEmpty())
        return;
    QSettings settings;
    // With several items selected, the current one is stored. It can be current without being
    // selected, in which case the first selected item counts.
    settings.setValue(rowKey(), outlineRowOf(outlineView()->currentItem() && outlineView()->currentItem()->isSelected()
                                                 ? outlineView()->currentItem()
                                                 : selected.constFirst()));
    settings.sync();
}

// Names need not be unique: the first match in outline order wins. Without a match the selection
// stays as it is.
bool CCDiTunesImportDialog::selectPlaylist(const QString &name)
{
    for (QTreeWidgetItemIterator it(outlineView()); *it; ++it)
        if ((*it)->text(0) == name) {
            outlineView()->setCurrentItem(*it, 0, QItemSelectionModel::ClearAndSelect);
            return true;
        }
    return false;
}

// Records come in playlist list order, whatever order the items were selected in, and in track
// order within a playlist. A track that is in two selected playlists comes out twice, each time
// with that playlist's name.
QList<QVariantMap> CCDiTunesImportDialog::collectRecords(const std::function<bool(const QVariantMap &)> &take) const
{
    QList<int> indexes;
    for (QTreeWidgetItem *item : outlineView()->selectedItems())
        indexes << item->data(0, kPlaylistRole).toInt();
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    QList<QVariantMap> records;
    const QList<QList<QVariantMap>> &lists = mediaList();
    const QList<QVariantMap> &playlists = playList();
    for (int p : std::as_const(indexes))
        if (p >= 0 && p < lists.size())
            for (const QVariantMap &row : lists.at(p))
                if (take(row))
                    records << playlistRecord(row, playlists.at(p));
    return records;
}

// The sum is in milliseconds and can exceed 32 bits, so it is capped before the cast; the longest
// text is "24:20:31:23".
QString CCDiTunesImportDialog::durationText(qint64 sum) const
{
    return getSecondsStringMicroseconds(qint32(std::min<qint64>(sum, 0x7fffffff)));
}

// Names the track, not the row: two rows of one track in a playlist have the same identity. A
// record without "Track ID" gives "0".
QString CCDiTunesImportDialog::rowIdentity(const QVariantMap &record) const
{
    return QString::number(record.value(QStringLiteral("Track ID")).toLongLong());
}

void CCDiTunesImportDialog::moveRecords(const QList<QVariantMap> &records, int row)
{
    const QList<QTreeWidgetItem *> selected = outlineView()->selectedItems();
    // Needs exactly one selected playlist, since `row` has to be a place in a single list.
    if (selected.size() != 1 || records.isEmpty())
        return;
    const int p = selected.constFirst()->data(0, kPlaylistRole).toInt();
    // Picks the list itself because mediaList() gives only const access.
    QList<QList<QVariantMap>> &lists = m_showVideoOnly ? m_model.videoList : m_model.audioList;
    if (p < 0 || p >= lists.size())
        return;
    // Only the dialog's order changes; the library file is never written.
    lists[p] = reorderedList(lists.at(p), records, row);
    updateFilteredAll();
}

void CCDiTunesImportDialog::shownListRebuilt()
{
    // Artwork gathered for the earlier rows no longer fits the new list; a changed selection drops
    // it in the same way.
    m_artwork->clear();
}

void CCDiTunesImportDialog::tableSelectionChanged()
{
    m_artwork->clear();
}

std::optional<QList<QVariantMap>> CCDiTunesImportDialog::getArtWorks() const
{
    // Lyrics mode returns no list at all, which callers can tell from an empty one.
    if (m_lyricsMode)
        return std::nullopt;
    return m_artwork->gather(*this, m_showVideoOnly ? CCDArtworkGatherer::Mode::LibraryVideo
                                                    : CCDArtworkGatherer::Mode::LibraryAudio);
}
