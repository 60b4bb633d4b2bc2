#pragma once

#include "import/music/CCDArtworkGatherer.h"
#include "import/music/CCDMusicLibrary.h"
#include "import/cd/CCDTrackListDialog.h"

#include <memory>
#include <mutex>

class QTreeWidgetItem;

// The import sources "music iTunes" (audio tracks), "video iTunes" (video tracks, with the
// show, season and genre columns) and "data lyrics" (audio tracks whose lyrics the data view
// then shows): the music library's playlists as a tree (folders holding their playlists) and
// the tracks of the selected playlists. The library file is read on the long-work runner the
// first time the sheet shows and again on Update; the playlist last chosen in each mode is
// remembered ("VoskCurrentiTunesAudioPlaylist", "VoskCurrentiTunesVideoPlaylist").
// "Total Duration" is the sum of the library's milliseconds.
class CCDiTunesImportDialog : public CCDTrackListDialog
{
    Q_OBJECT
public:
    explicit CCDiTunesImportDialog(QObject *parent = nullptr);
    ~CCDiTunesImportDialog() override;

    int tag() const override { return 1; }
    QString importSourceID() const override;
    bool isImported() const override { return m_model.imported; }
    bool isLaunched() const override { return m_showVideoOnly ? m_wasLaunchedForVideo : m_wasLaunched; }
    QString labelSelectTextValue() const override;
    std::optional<QList<QVariantMap>> getArtWorks() const override;

    void setShowVideoOnly(bool on);
    bool isShowVideoOnly() const { return m_showVideoOnly; }
    // The help button follows the mode: the page on lyrics, on video or on music.
    void setLyricsMode(bool on);
    bool isLyricsMode() const { return m_lyricsMode; }

    // Reads the library (on the runner when it is installed and idle); the outline follows.
    void loadDataFromiTunes();
    // Reads a given library file instead of the preference's.
    void loadLibraryFile(const QString &path);
    // The worker's part.
    Q_INVOKABLE void loadData(const QVariant &path);

    const CCDMusicLibraryModel &libraryModel() const { return m_model; }
    // The playlists of the current mode, in order, and their track lists.
    const QList<QVariantMap> &playList() const;
    const QList<QList<QVariantMap>> &mediaList() const;
    // Selects the outline row of the playlist named `name` (the first one).
    bool selectPlaylist(const QString &name);

Q_SIGNALS:
    // A read ended and the outline shows its playlists (none when the file could not be read).
    void libraryLoaded();

protected:
    void windowBuilt() override;
    QString helpPageName() const override;
    QList<QVariantMap> collectRecords(const std::function<bool(const QVariantMap &)> &take) const override;
    QString durationText(qint64 sum) const override;
    QString rowIdentity(const QVariantMap &record) const override;
    void moveRecords(const QList<QVariantMap> &records, int row) override;
    void sheetOpened() override;
    void shownListRebuilt() override;
    void tableSelectionChanged() override;
    void outlineSelectionChanged() override;

private:
    void updateControls();
    void updateColumns();
    void updateHelpPage();
    QString rowKey() const;
    int outlineRowOf(QTreeWidgetItem *item) const;

    CCDMusicLibraryModel m_model;
    QString m_libraryPath;
    bool m_read = false;
    bool m_showVideoOnly = false;
    bool m_lyricsMode = false;
    bool m_wasLaunchedForVideo = false;
    bool m_filling = false;
    std::mutex m_loadMutex;
    std::optional<CCDMusicLibraryModel> m_loaded;
    std::unique_ptr<CCDArtworkGatherer> m_artwork;
};
