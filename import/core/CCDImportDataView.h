#pragma once

#include "import/core/CCDDragTextImageView.h"

#include <QListWidget>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <optional>

class CCDLyricsService;
class QButtonGroup;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolButton;

// The songs list of the lyrics source: "Name - Artist" per row. A row dragged onto the design
// carries the song's title as a text box of its own (the default font at 8 points, as wide as
// the title, 10 points high, an empty format and one record a line), as the import's text and
// as plain text: dropped on a text holder it fills the holder, elsewhere the box is placed. A
// song without a title cannot be dragged.
class CCDLyricsSongsList : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
    // Writes the box as document data (the window's document does); without one the drag
    // carries the texts alone.
    void setComponentWriter(CCDDragTextImageView::ComponentWriter writer) { m_writer = std::move(writer); }

private:
    CCDDragTextImageView::ComponentWriter m_writer;
};

// The data group of the import pane: the formatted records of the folder and text-file sources
// ("finder data"), or for "data lyrics" the songs the music-library dialog gave and the lyrics
// of the selected one ("lyrics"): from the song's own file (its USLT, ©lyr or LYRICS tag) or
// from the lyrics web service. A message takes the lyrics' place when there are none (no song,
// none in the file, instrumental, not found, no connection) and is never dragged as lyrics.
// Choosing another song cancels the request for the last one. Pane heights under
// "FTImportSplitPosition" ("data_top", "data_bottom").
class CCDImportDataView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDImportDataView(QWidget *parent = nullptr);
    ~CCDImportDataView() override;

    CCDDragTextImageView *recordsView() const { return m_importObjectView; }
    CCDDragTextImageView *lyricsView() const { return m_importLyricsView; }
    CCDLyricsSongsList *songsTableView() const { return m_songsTableView; }
    QToolButton *libraryButton() const { return m_libraryButton; }
    QToolButton *internetButton() const { return m_internetButton; }
    CCDLyricsService *service() const { return m_service; }
    // How the lyrics and the dragged song titles write their text box as document data.
    void setComponentWriter(const CCDDragTextImageView::ComponentWriter &writer);
    // The tab shown: "finder data" or "lyrics".
    QString currentTab() const;
    // The text the lyrics view shows while it has no lyrics.
    QString lyricsPlaceholder() const;

    QString currentImportSource() const { return m_currentImportSource; }
    void setCurrentImportSource(const QString &source);
    // The songs of the lyrics source (none: the origin choice is disabled).
    void setImportedData(const std::optional<QVariantList> &songs);
    // Fetches and shows the lyrics of the selected song.
    void updateLyricsView();

    void loadObjectViewHeight();
    void saveObjectViewHeight();

Q_SIGNALS:
    // The lyrics view changed (lyrics or a message), for whoever waits for an answer.
    void lyricsShown();

private:
    void updateControls();
    void showMessage(const QString &message);
    void showLyrics(const QString &lyrics);

    QStackedWidget *m_dataTabView = nullptr;
    CCDDragTextImageView *m_importObjectView = nullptr;
    QSplitter *m_splitView = nullptr;
    CCDLyricsSongsList *m_songsTableView = nullptr;
    CCDDragTextImageView *m_importLyricsView = nullptr;
    QToolButton *m_libraryButton = nullptr;
    QToolButton *m_internetButton = nullptr;
    QButtonGroup *m_origin = nullptr;
    QLabel *m_progressBox = nullptr;
    CCDLyricsService *m_service = nullptr;
    QVariantList m_songList;
    QString m_currentImportSource = QStringLiteral("data folder");
    QString m_placeholder;
};
