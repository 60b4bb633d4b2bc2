#pragma once

#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class CCDDragTextImageView;
class QMimeData;
class QButtonGroup;
class QLabel;
class QSplitter;
class QToolButton;

// The picture catalog of the import pane's music and video groups: a cell per picture with its
// thumbnail and caption, which the user drags onto the design. The picture browsers put the
// program's picture catalog in place at start-up (setMaker); without them a plain list of
// pictures stands in.
class CCDImportPictureCatalog : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Empties the catalog (`clearMatrix`).
    virtual void clearMatrix() = 0;
    // Adds the entries after those shown (`changeBySearch:inFolder:` with no folder): each
    // {"name", "hint", and "image" or "Image Path"}; an entry whose picture cannot be had
    // takes no cell.
    virtual void changeBySearch(const QList<QVariantMap> &entries) = 0;
    // The text shown while the catalog is empty ("" shows nothing); answered while shown.
    virtual void setPlaceholderText(const QString &text) = 0;
    virtual QString placeholderText() const = 0;
    virtual int imagesCount() const = 0;
    // The caption of a cell.
    virtual QString hintAt(int index) const = 0;
    // What a drag of the cell carries (null: the cell is not dragged); the caller owns it.
    virtual QMimeData *dragData(int index) const = 0;
    virtual void scrollToOrigin() = 0;

    using Maker = std::function<CCDImportPictureCatalog *(QWidget *parent)>;
    static void setMaker(Maker maker);
    static CCDImportPictureCatalog *make(QWidget *parent);
};

// The music group of the import pane: the imported tracks as tagged text (top) and, below,
// the artwork that goes with them: the pictures the music dialog gathered ("from files"), or
// the results of a web image search for the artists (shown only when a web image search is
// part of the program). The heights of the two panes are kept under "FTImportSplitPosition"
// ("music_top", "music_bottom"), shared with the other groups' views.
class CCDImportMusicView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDImportMusicView(QWidget *parent = nullptr);
    ~CCDImportMusicView() override;

    CCDDragTextImageView *recordsView() const { return m_importObjectView; }
    CCDImportPictureCatalog *pictCatalog() const { return m_pictCatalog; }
    QSplitter *splitView() const { return m_splitView; }
    QToolButton *filesButton() const { return m_filesButton; }
    QToolButton *internetButton() const { return m_internetButton; }

    QString currentImportSource() const { return m_currentImportSource; }
    void setCurrentImportSource(const QString &source) { m_currentImportSource = source; }
    // The records last imported (none: the artwork choice is disabled).
    void setImportedData(const std::optional<QVariantList> &records);
    // The pictures last gathered.
    void setImportedImages(const std::optional<QList<QVariantMap>> &images);
    // Fills the catalog again from the chosen origin.
    void searchInternetButton();

    // A web image search, as the music view drives it: given the search text, it delivers
    // entries {"name", "hint", "image"} one by one, and tells when it ends with how many it
    // found. Without one the "Internet" choice is hidden.
    struct WebImageSearch
    {
        std::function<void(const QString &text, std::function<void(const QVariantMap &)> add,
                           std::function<void(int found)> done)>
            start;
        std::function<void()> stop;
    };
    static void setWebImageSearch(WebImageSearch search);
    // The search text for the records: the first artist in quotes for several tracks (doubled
    // quotes for one); for a disc-burning project ("music crispel") its playlists, each with
    // its name, joined by " OR ". `numberSearches` 1 asks for the retry's text (the first
    // artist or playlist only). Nothing when no record has an artist.
    static QString prepareSearchString(const QVariantList &records, const QString &source, int numberSearches);

    void loadObjectViewHeight();
    void saveObjectViewHeight();

    // One choice of an origin row (artwork or lyrics): a checkable button, `id` in `group`.
    static QToolButton *originButton(QWidget *parent, const QString &name, const QString &title, const QString &toolTip,
                                     QButtonGroup *group, int id);

private:
    void searchInternet();
    void stopSearch(int found);
    void showProgress(bool on);

    QSplitter *m_splitView = nullptr;
    CCDDragTextImageView *m_importObjectView = nullptr;
    CCDImportPictureCatalog *m_pictCatalog = nullptr;
    QToolButton *m_filesButton = nullptr;
    QToolButton *m_internetButton = nullptr;
    QButtonGroup *m_origin = nullptr;
    QLabel *m_progressBox = nullptr;
    std::optional<QVariantList> m_dataArray;
    std::optional<QList<QVariantMap>> m_imagesArray;
    QString m_currentImportSource = QStringLiteral("music iTunes");
    int m_numberSearchies = 0;
};

class CCDImportDialogController;

// Gathers a dialog's artwork (on the long-work runner's worker when the runner takes it) and
// hands it to `done` on the main thread.
class CCDArtworkJob : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<QList<QVariantMap>> &artWorks)>;
    static void start(CCDImportDialogController *dialog, QWidget *window, Done done);
    Q_INVOKABLE void run(const QVariant &data);

private:
    CCDArtworkJob(CCDImportDialogController *dialog, Done done);
    void finish();

    QPointer<CCDImportDialogController> m_dialog;
    Done m_done;
    std::optional<QList<QVariantMap>> m_result;
};
