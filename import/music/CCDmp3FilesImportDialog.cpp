/*
 * Lets the user pick a folder, scans it into a tree of folders and lists the audio files below the
 * selected ones. A scan goes from scanFolder to loadData, on the long-work runner or directly, and
 * loadData parks the finished tree in m_loaded under m_loadMutex. A closure on the dialog's thread
 * then moves it into m_musicFolderList, remembers the folder and rebuilds the outline. From there
 * updateFilteredAll refreshes the list, with collectRecords choosing records by comparing file
 * paths with the selected folders. Widgets and m_musicFolderList belong to the dialog's thread;
 * m_loaded is what crosses over from the worker.
 */
#include "import/music/CCDmp3FilesImportDialog.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "import/music/CCDArtworkGatherer.h"
#include "import/music/CCDTrackValues.h"
#include "widgets/GUIBinder.h"

#include <QDialog>
#include <QDir>
#include <QFileIconProvider>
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

const QString kFolderKey = QStringLiteral("mp3FilesCustomFolder");
// Outline rows carry their folder's path under this role, not a pointer to the CCDMusicFolderItem,
// so a row holds nothing that dangles when the tree is replaced.
constexpr int kItemRole = Qt::UserRole + 1;

QList<CCDTrackColumn> columns()
{
    return {{QStringLiteral("number"), QString(), 0, QStringLiteral("#")},
            {QStringLiteral("name"), QStringLiteral("Name"), 1, vosk("Title")},
            {QStringLiteral("artist"), QStringLiteral("Artist"), 2, vosk("Artist")},
            {QStringLiteral("duration"), QStringLiteral("Total Time"), 3, vosk("Time")},
            {QStringLiteral("album"), QStringLiteral("Album"), 4, vosk("Album")},
            {QStringLiteral("composer"), QStringLiteral("Composer"), 5, vosk("Composer")},
            {QStringLiteral("year"), QStringLiteral("Year"), 6, vosk("Year")},
            {QStringLiteral("File Name"), QStringLiteral("File Name"), 6, vosk("File Name")}};
}

// Whether `path` is `folder` or lies inside it (whole path components: "Rock" does not hold
// "Rock and Roll").
bool isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (path.compare(folder, Qt::CaseInsensitive) == 0)
        return true;
    // A folder that already ends in a slash, such as the root "/", keeps its single one; "//"
    // would match nothing below it.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

CCDmp3FilesImportDialog::CCDmp3FilesImportDialog(QObject *parent)
    : CCDTrackListDialog(parent, columns(), QStringLiteral("FTmp3FilesDialogPosition"), QStringLiteral("artist"), 0),
      m_artwork(std::make_unique<CCDArtworkGatherer>())
{
    QSettings settings;
    m_rootFolder = settings.value(kFolderKey).toString();
    if (m_rootFolder.isEmpty()) {
        // Without a remembered folder the home's Music folder is the start, and it is stored at
        // once so the setting exists from then on.
        m_rootFolder = QDir::home().filePath(QStringLiteral("Music/"));
        settings.setValue(kFolderKey, m_rootFolder);
    }
}

CCDmp3FilesImportDialog::~CCDmp3FilesImportDialog()
{
    // The worker may still be inside loadData, which uses m_loadMutex and m_loaded, so its job has
    // to be over before the members are destroyed.
    CCLongWork::finishJobOf(this);
}

QString CCDmp3FilesImportDialog::labelSelectTextValue() const
{
    return vosk("Select files or folders to import");
}

void CCDmp3FilesImportDialog::windowBuilt()
{
    window()->setObjectName(QStringLiteral("mp3FilesImportDialog"));
    window()->setWindowTitle(vosk("Music Files"));
    selectLabel()->setText(labelSelectTextValue());
    updateButton()->setText(lableFor(vosk("Change Folder"), kLabelEllipsis));
    connect(updateButton(), &QPushButton::clicked, this, [this] { loadDataFromMp3Folder(true); });
    outlineView()->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(229, 221, 214); }"));
}

void CCDmp3FilesImportDialog::sheetOpened()
{
    // A null tree means no scan has been taken over yet. Reopening the sheet keeps an existing
    // tree, while a first panel left without a choice leads to the question again next time.
    if (!m_musicFolderList)
        loadDataFromMp3Folder(true);
}

void CCDmp3FilesImportDialog::loadDataFromMp3Folder(bool ask)
{
    buildWindow();
    // With ask false, an existing remembered folder ends the call here: no panel and no scan.
    if (!ask && !m_rootFolder.isEmpty() && QFileInfo(m_rootFolder).isDir())
        return;
    const QString folder = chooseFolder(window(), QStringLiteral("MusicFolderOpenPanel"), ask ? m_rootFolder : QString());
    // Both selections are dropped before the answer is looked at; an empty answer therefore leaves
    // the present tree in place with nothing selected.
    outlineView()->clearSelection();
    tableView()->clearSelection();
    if (!folder.isEmpty())
        scanFolder(folder);
}

void CCDmp3FilesImportDialog::scanFolder(const QString &path)
{
    buildWindow();
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner && !runner->isRunning()) {
        // The runner gets the method by its name, so loadData must stay invokable and keep its
        // single QVariant parameter. When the runner is missing or busy, the scan below blocks the
        // calling thread instead.
        runner->launch(this, "loadData", window(), path, lableFor(vosk("Importing audio files"), kLabelEllipsis));
        return;
    }
    loadData(path);
}

void CCDmp3FilesImportDialog::loadData(const QVariant &pathValue)
{
    // The worker's part: it makes the new tree and touches nothing else of the dialog.
    QString path = QDir::cleanPath(pathValue.toString());
    if (path.isEmpty())
        path = QDir::homePath();
    const CCLongWork::Runner *runner = CCLongWork::runner();
    // Progress is reported only from the worker. A direct call on the dialog's thread must not
    // write into the display of a job that may belong to someone else.
    const bool reporting = runner && runner->isRunning() && QThread::currentThread() != thread();
    CCDMusicScanContext context;
    context.cancelled = &CCDImportDialogController::importCancelled;
    if (reporting) {
        runner->setStatus(lableFor(vosk("Importing audio files"), kLabelEllipsis));
        // An extra walk counts the entries first so the progress has a total; it honours Cancel
        // too, and the total is capped at what 32 bits hold.
        runner->setCount(quint32(std::min<quint64>(CCDMusicFolderItem::countEntries(path, &CCDImportDialogController::importCancelled), 0xffffffffu)));
        context.advance = [runner] { runner->increment(1); };
    }
    // cleanPath has removed a trailing slash, so "/home/a/Music/" gives "Music" here. The root "/"
    // has no file name and is shown by its path.
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = path;
    // Constructing the root item does the scan. It runs before the lock is taken, so m_loadMutex
    // is held just for the hand-over.
    auto root = std::make_unique<CCDMusicFolderItem>(name, path, context);
    {
        std::lock_guard<std::mutex> lock(m_loadMutex);
        m_loaded = std::move(root);
    }
    auto take = [this, path] {
        {
            // The lock ends with this block. updateControls and the folderLoaded signal run
            // without it, because a slot that starts another direct scan would lock the same
            // non-recursive mutex again.
            std::lock_guard<std::mutex> lock(m_loadMutex);
            if (!m_loaded)
                return;
            outlineView()->clear();
            m_musicFolderList = std::move(m_loaded);
        }
        m_rootFolder = path;
        QSettings settings;
        settings.setValue(kFolderKey, path);
        settings.sync();
        updateControls();
        Q_EMIT folderLoaded();
    };
    // The queued call has the dialog as its context, so Qt drops it if the dialog is gone before
    // it is delivered.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, take, Qt::QueuedConnection);
    else
        take();
}

void CCDmp3FilesImportDialog::updateControls()
{
    QTreeWidget *outline = outlineView();
    outline->clear();
    if (m_musicFolderList) {
        QFileIconProvider icons;
        // A std::function rather than a plain lambda, since the closure calls itself by name for
        // the subfolders.
        std::function<void(QTreeWidgetItem *, const CCDMusicFolderItem *)> add = [&](QTreeWidgetItem *node,
                                                                                      const CCDMusicFolderItem *item) {
            node->setText(0, item->name());
            node->setData(0, kItemRole, item->path());
            node->setIcon(0, icons.icon(QFileIconProvider::Folder));
            for (int i = 0; i < item->childCount(); ++i)
                add(new QTreeWidgetItem(node), item->childAtIndex(i));
        };
        auto *root = new QTreeWidgetItem(outline);
        add(root, m_musicFolderList.get());
        root->setExpanded(true);
        tableView()->clearSelection();
        // Making the root current also selects it, so a fresh scan starts out listing the files of
        // the whole tree.
        outline->setCurrentItem(root, 0, QItemSelectionModel::ClearAndSelect);
        outline->scrollToItem(root);
    } else {
        tableView()->clearSelection();
    }
    updateFilteredAll();
}

QList<QVariantMap> CCDmp3FilesImportDialog::collectRecords(const std::function<bool(const QVariantMap &)> &take) const
{
    QList<QVariantMap> records;
    if (!m_musicFolderList)
        return records;
    // The selected folders, each once: a folder inside one already taken adds nothing.
    QStringList folders;
    for (QTreeWidgetItem *item : outlineView()->selectedItems()) {
        const QString path = item->data(0, kItemRole).toString();
        bool covered = false;
        for (const QString &taken : std::as_const(folders))
            covered = covered || isInside(path, taken);
        if (!covered) {
            // A newly selected folder replaces the ones it contains. Selecting "/m/Rock/Live" and
            // then "/m/Rock" leaves just "/m/Rock", so the kept folders never overlap and a file
            // is not listed twice.
            folders.erase(std::remove_if(folders.begin(), folders.end(), [&](const QString &taken) { return isInside(taken, path); }),
                          folders.end());
            folders << path;
        }
    }
    // The root's shared list is filtered by path, so records come out folder by folder in
    // selection order and, within a folder, in the list's own order, which moveRecords changes.
    const QList<QVariantMap> &files = m_musicFolderList->getSharedMusicFolderFiles();
    for (const QString &folder : std::as_const(folders))
        for (const QVariantMap &record : files)
            if (isInside(record.value(QStringLiteral("Path")).toString(), folder) && take(record))
                records << record;
    return records;
}

QString CCDmp3FilesImportDialog::durationText(qint64 sum) const
{
    // The sum is capped at 2147483647 before the cast, which would otherwise turn a larger value
    // into a wrong one.
    return getSecondsString(qint32(std::min<qint64>(sum, 0x7fffffff)));
}

QString CCDmp3FilesImportDialog::rowIdentity(const QVariantMap &record) const
{
    return record.value(QStringLiteral("Path")).toString();
}

void CCDmp3FilesImportDialog::moveRecords(const QList<QVariantMap> &records, int row)
{
    if (!m_musicFolderList || records.isEmpty())
        return;
    QList<QVariantMap> &files = m_musicFolderList->getSharedMusicFolderFiles();
    // The new order is written back through the reference into the tree's shared list, where
    // collectRecords reads it on the next refresh; a new scan starts with a new list.
    files = reorderedList(files, records, row);
    updateFilteredAll();
}

void CCDmp3FilesImportDialog::shownListRebuilt()
{
    // Artwork belongs to the rows it was gathered for, so a rebuilt list drops it, as a changed
    // selection does below.
    m_artwork->clear();
}

void CCDmp3FilesImportDialog::tableSelectionChanged()
{
    m_artwork->clear();
}

std::optional<QList<QVariantMap>> CCDmp3FilesImportDialog::getArtWorks() const
{
    return m_artwork->gather(*this, CCDArtworkGatherer::Mode::AudioFiles);
}
