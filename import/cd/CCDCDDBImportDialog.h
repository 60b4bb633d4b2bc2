#pragma once

#include "import/core/CCDImportDialogController.h"

#include <QPointer>
#include <QVariantList>

#include <atomic>
#include <condition_variable>
#include <mutex>

class CCDCDDBRequest;
struct CCDDiscLookup;
class QDialog;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTreeWidget;

// The import source "music cd": identifies the audio CD in the drive, has its titles fetched
// from the online CD database while a progress sheet is up (the lookup ends at its time-out),
// and shows the disc of the cache ("FTCDDBDiscs", "FTCDDBSongs") in a disc list and its tracks
// in a sortable, searchable table. Without a drive, without a disc, or when the database gives
// nothing, the sheet says so and shows what the cache holds.
class CCDCDDBImportDialog : public CCDImportDialogController
{
    Q_OBJECT
public:
    static constexpr int kMaxRecords = 10000;
    // Track table columns.
    enum Column { Number, Title, Artist, Duration, Album, Year, ColumnCount };

    explicit CCDCDDBImportDialog(QObject *parent = nullptr);
    ~CCDCDDBImportDialog() override;

    void beginSheetModalForWindow(QWidget *window) override;
    int tag() const override { return 3; }
    QString importSourceID() const override { return QStringLiteral("music cd"); }
    bool isLaunched() const override { return m_wasLaunched; }
    std::optional<QVariantList> getData() const override;
    void setFilter(const QString &filter) override;
    QString getFilterString() const override { return m_filterString; }
    QString labelSelectTextValue() const override;
    void saveDialogPosition() override;
    QDialog *window() const override;

    // Reads the drive and, for a disc the cache does not hold, looks it up; then shows the
    // cache. With the long-work runner installed the drive is read and the lookup awaited on
    // its worker, behind its progress sheet.
    void loadDataFromCDDB();
    // The worker's part: reads the drive, has the dialog's thread start the lookup and waits
    // for it, polling the runner's cancel flag and the dialog's own.
    Q_INVOKABLE void loadData(const QVariant &unused);
    // Refresh: the drive read and the disc looked up again (as on opening).
    void updateSource();
    // Whether the worker's read runs.
    bool isReading() const { return m_reading.load(); }
    // Stops the worker's read and waits for it to return; the dialog's window closing and the
    // dialog going do it, so that no read is left working for a dialog that is gone.
    void cancelRead();
    void loadCDDBDataFromPreferences();
    // Sorts the table as a click on a column's header does.
    void clickColumn(int column);
    // The drag data of table rows; null when the drag is refused.
    QMimeData *dragData(const QList<int> &rows) const;

    const QVariantList &playList() const { return m_playList; }
    const QList<QVariantMap> &filteredSongList() const { return m_filteredSongList; }
    CCDCDDBRequest *request() const { return m_cddbRequest; }
    QTreeWidget *discList() const { return m_playListsOutlineView; }
    QTableWidget *trackTable() const { return m_songsTableView; }
    QLineEdit *searchField() const { return m_searchTextField; }
    QPushButton *importButton() const { return m_btnImport; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QPushButton *refreshButton() const { return m_btnUpdate; }
    QLabel *noteLabel() const { return m_note; }
    QSplitter *splitView() const { return m_splitView; }

Q_SIGNALS:
    // The cache was shown after a lookup (or at once, when none was needed).
    void discLoaded();

private:
    void buildWindow();
    void updateControls();
    void updateFilteredAll();
    // Notes what the drive holds and starts the lookup of a disc the cache does not hold;
    // true while that lookup runs.
    bool startLookup(const CCDDiscLookup &disc);
    void showLookupEnd();
    void end(int code);

    QPointer<QDialog> m_window;
    QSplitter *m_splitView = nullptr;
    QTreeWidget *m_playListsOutlineView = nullptr;
    QTableWidget *m_songsTableView = nullptr;
    QLineEdit *m_searchTextField = nullptr;
    QPushButton *m_btnImport = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnUpdate = nullptr;
    QLabel *m_labelSelect = nullptr;
    QLabel *m_note = nullptr;

    QVariantList m_playList;
    QVariantList m_songList;
    QList<QVariantMap> m_filteredSongList;
    QString m_filterString;
    QList<bool> m_sortDirectionsArray;
    int m_lastClickedColumn = Number;
    int m_sortColumn = Number;
    bool m_wasLaunched = false;
    bool m_firstFilter = true;
    bool m_lookedUp = false;
    QString m_driveNote;
    CCDCDDBRequest *m_cddbRequest = nullptr;
    // The worker's read: running, asked to stop, and where its lookup stands (the lookup
    // itself runs on the dialog's thread).
    enum LookupState { LookupStarting, LookupWaiting, LookupDone };
    std::atomic<bool> m_reading{false};
    std::atomic<bool> m_readCancelled{false};
    std::atomic<int> m_lookupState{LookupDone};
    std::mutex m_readMutex;
    std::condition_variable m_readEnded;
};
