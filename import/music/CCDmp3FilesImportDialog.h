#pragma once

#include "import/music/CCDMusicFolderItem.h"
#include "import/cd/CCDTrackListDialog.h"

#include <memory>
#include <mutex>

class CCDArtworkGatherer;

// The import source "music mp3": the tree of a chosen folder on the left, the audio files of
// the selected folders (and of every folder below them) on the right. The folder is scanned on
// the long-work runner (with its progress and Cancel; what was found stays) and remembered
// under "mp3FilesCustomFolder"; "Change Folder…" asks for another. "Total Duration" is the sum
// of the records' seconds.
class CCDmp3FilesImportDialog : public CCDTrackListDialog
{
    Q_OBJECT
public:
    explicit CCDmp3FilesImportDialog(QObject *parent = nullptr);
    ~CCDmp3FilesImportDialog() override;

    int tag() const override { return 2; }
    QString importSourceID() const override { return QStringLiteral("music mp3"); }
    bool isImported() const override { return bool(m_musicFolderList); }
    bool isLaunched() const override { return m_wasLaunched; }
    QString labelSelectTextValue() const override;
    std::optional<QList<QVariantMap>> getArtWorks() const override;

    // Asks for a folder (in the remembered one when `ask`, else in the home folder) and scans it.
    void loadDataFromMp3Folder(bool ask);
    // Scans a folder (on the runner when it is installed and idle).
    void scanFolder(const QString &path);
    // The worker's part.
    Q_INVOKABLE void loadData(const QVariant &path);

    QString rootFolder() const { return m_rootFolder; }
    CCDMusicFolderItem *musicFolderList() const { return m_musicFolderList.get(); }

Q_SIGNALS:
    // A scan ended and the outline shows its tree.
    void folderLoaded();

protected:
    void windowBuilt() override;
    QList<QVariantMap> collectRecords(const std::function<bool(const QVariantMap &)> &take) const override;
    QString durationText(qint64 sum) const override;
    QString helpPageName() const override { return QStringLiteral("import_music_files.html"); }
    QString rowIdentity(const QVariantMap &record) const override;
    void moveRecords(const QList<QVariantMap> &records, int row) override;
    void sheetOpened() override;
    void shownListRebuilt() override;
    void tableSelectionChanged() override;

private:
    void updateControls();

    QString m_rootFolder;
    std::unique_ptr<CCDMusicFolderItem> m_musicFolderList;
    std::mutex m_loadMutex;
    std::unique_ptr<CCDMusicFolderItem> m_loaded;
    std::unique_ptr<CCDArtworkGatherer> m_artwork;
};
