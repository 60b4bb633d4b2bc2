/*
 * Shows formatted records on one page of a stack and, for the source "data lyrics", a song list
 * above a lyrics text on the other. Selecting a song or clicking an origin button runs
 * updateLyricsView, which cancels the running request and then either reads the song's own file at
 * once or asks the service, whose signals end in showLyrics or showMessage. Both of these finish
 * with lyricsShown, and m_placeholder holds text only while a message stands in for lyrics. Each
 * list item carries its whole song map, so the selection is enough to find the file, the artist
 * and the title.
 */
#include "import/core/CCDImportDataView.h"

#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "import/music/CCDArtworkGatherer.h"
#include "import/music/CCDAudioTags.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/music/CCDImportMusicView.h"
#include "import/core/CCDImportSplitPosition.h"
#include "import/music/CCDLyricsService.h"
#include "import/core/CCImportMimeTypes.h"
#include "model/CFTTextExt.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextStorageCoding.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

// Lies above Qt::UserRole so that it cannot collide with the roles Qt uses itself; mimeData and
// updateLyricsView read the song map back under it.
constexpr int kSongRole = Qt::UserRole + 1;

} // namespace

// Takes the title from the first item's song map, not from the row's text, which also holds the
// artist. Returning null makes the view start no drag at all. The base class is not asked, so its
// own item format is not in the drag.
QMimeData *CCDLyricsSongsList::mimeData(const QList<QListWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    const QString title = items.constFirst()->data(kSongRole).toMap().value(QStringLiteral("Name")).toString();
    if (title.isEmpty())
        return nullptr;
    // As wide as the title in the default font; set in that font at 8 points.
    const QFont font = CCEnvironment::defaultFont();
    // Rounded up so that the box does not lose a fraction of a point: a title 73.2 wide gets 74.
    const double width = std::ceil(QFontMetricsF(CCText::layoutFont(font)).horizontalAdvance(title));
    QTextDocument text;
    CCText::prepareStorage(&text);
    QFont small = font;
    small.setPointSizeF(8);
    QTextCharFormat format;
    format.setFont(small, QTextCharFormat::FontPropertiesSpecifiedOnly);
    QTextCursor(&text).insertText(title, format);
    // The floor of 1 keeps the box from having no width when the title's characters have no
    // advance.
    CFTTextExt box(0, 0, std::max(1.0, width), 10);
    box.SetAttributedString(text);
    box.SetFormatString(CDDString(QString()));
    box.SetDelimeterString(CDDString(QStringLiteral("\n")));

    auto *data = new QMimeData;
    // The writer is optional, and an empty result is left out too, so that a drop target does not
    // find the component format with nothing in it and can turn to the texts below.
    if (m_writer) {
        const QByteArray components = m_writer(&box);
        if (!components.isEmpty())
            data->setData(CCImportMimeTypes::kComponents, components);
    }
    data->setData(CCImportMimeTypes::kAttributedText, CCTextStorageCoding::encode(text));
    data->setText(title);
    return data;
}

CCDImportDataView::CCDImportDataView(QWidget *parent) : QWidget(parent), m_service(new CCDLyricsService(this))
{
    setObjectName(QStringLiteral("data"));
    m_dataTabView = new QStackedWidget(this);
    m_importObjectView = new CCDDragTextImageView(m_dataTabView);
    m_importObjectView->setObjectName(QStringLiteral("finder data"));
    m_dataTabView->addWidget(m_importObjectView);

    m_splitView = new QSplitter(Qt::Vertical, m_dataTabView);
    m_splitView->setObjectName(QStringLiteral("lyrics"));
    m_splitView->setHandleWidth(5);
    m_songsTableView = new CCDLyricsSongsList(m_splitView);
    m_songsTableView->setObjectName(QStringLiteral("songs"));
    m_songsTableView->setDragEnabled(true);
    m_songsTableView->setDragDropMode(QAbstractItemView::DragOnly);
    m_songsTableView->setStyleSheet(QStringLiteral("QListWidget { background: rgb(214, 221, 229); }"));
    QFont small = m_songsTableView->font();
    // One point smaller than the list's font but not under 7: 9 gives 8, and 7.5 gives 7. A font
    // sized in pixels reports -1 here and so gets 7 as well.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    m_songsTableView->setFont(small);
    auto *lyricsArea = new QWidget(m_splitView);
    m_importLyricsView = new CCDDragTextImageView(lyricsArea);
    m_importLyricsView->setObjectName(QStringLiteral("lyricsText"));
    m_importLyricsView->setCanCropContentsWidth(false);
    m_origin = new QButtonGroup(this);
    m_libraryButton = CCDImportMusicView::originButton(lyricsArea, QStringLiteral("lyricsFromLibrary"), vosk("Music File"),
                                                       vosk("Get lyrics from iTunes."), m_origin, 0);
    m_libraryButton->setChecked(true);
    m_internetButton = CCDImportMusicView::originButton(lyricsArea, QStringLiteral("lyricsFromInternet"), vosk("Internet"),
                                                        vosk("Search lyrics in the Internet."), m_origin, 1);
    m_progressBox = new QLabel(vosk("Loading") + QStringLiteral("..."), lyricsArea);
    m_progressBox->hide();
    auto *originRow = new QHBoxLayout;
    originRow->addWidget(m_libraryButton);
    originRow->addWidget(m_internetButton);
    originRow->addStretch(1);
    originRow->addWidget(m_progressBox);
    auto *lyricsLayout = new QVBoxLayout(lyricsArea);
    lyricsLayout->setContentsMargins(0, 0, 0, 0);
    lyricsLayout->addLayout(originRow);
    lyricsLayout->addWidget(m_importLyricsView, 1);
    m_dataTabView->addWidget(m_splitView);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dataTabView);

    // Both origins stay disabled until setImportedData brings a list of songs.
    m_libraryButton->setEnabled(false);
    m_internetButton->setEnabled(false);
    // idClicked comes from clicks only, so checking a button from code does not reload the lyrics.
    connect(m_origin, &QButtonGroup::idClicked, this, [this] {
        updateLyricsView();
        updateControls();
    });
    connect(m_songsTableView, &QListWidget::itemSelectionChanged, this, [this] { updateLyricsView(); });
    connect(m_service, &CCDLyricsService::lyricsReceived, this, [this](const QString &lyrics) { showLyrics(lyrics); });
    connect(m_service, &CCDLyricsService::lyricsUnavailable, this, [this](const QString &message) { showMessage(message); });
    connect(m_service, &CCDLyricsService::finished, this, [this] { m_progressBox->hide(); });
    // Comes after both panes were added, because a splitter has sizes only for the panes it holds.
    loadObjectViewHeight();
    updateControls();
}

// The splitter is a child widget that the QWidget base destroys later, so its sizes can still be
// read here.
CCDImportDataView::~CCDImportDataView()
{
    saveObjectViewHeight();
}

void CCDImportDataView::setComponentWriter(const CCDDragTextImageView::ComponentWriter &writer)
{
    m_importLyricsView->setComponentWriter(writer);
    m_songsTableView->setComponentWriter(writer);
}

QString CCDImportDataView::currentTab() const
{
    QWidget *page = m_dataTabView->currentWidget();
    return page ? page->objectName() : QString();
}

QString CCDImportDataView::lyricsPlaceholder() const
{
    return m_placeholder;
}

// Only switches the page; it neither loads lyrics nor stops a running request.
void CCDImportDataView::setCurrentImportSource(const QString &source)
{
    m_currentImportSource = source;
    updateControls();
}

void CCDImportDataView::updateControls()
{
    // Any source other than "data lyrics", an empty one included, shows the records page. The cast
    // gives both branches a common pointer type, which two unrelated widget classes lack.
    m_dataTabView->setCurrentWidget(m_currentImportSource == QLatin1String("data lyrics") ? static_cast<QWidget *>(m_splitView)
                                                                                          : m_importObjectView);
}

// No value and an empty list differ: without a value the list is emptied and the origin buttons
// are disabled, while an empty list leaves them enabled and ends in the "No Data" message.
void CCDImportDataView::setImportedData(const std::optional<QVariantList> &songs)
{
    // The old request is stopped first so that its answer does not appear beside the new songs.
    m_service->cancel();
    m_songsTableView->clear();
    m_songList.clear();
    m_libraryButton->setEnabled(songs.has_value());
    m_internetButton->setEnabled(songs.has_value());
    if (!songs)
        return;
    m_songList = *songs;
    for (const QVariant &value : std::as_const(m_songList)) {
        const QVariantMap song = value.toMap();
        // Both texts go into one arg call, which replaces the places in a single pass, so a title
        // that itself contains "%2" stays as it is.
        auto *item = new QListWidgetItem(QStringLiteral("%1 - %2").arg(song.value(QStringLiteral("Name")).toString(),
                                                                      song.value(QStringLiteral("Artist")).toString()),
                                         m_songsTableView);
        item->setData(kSongRole, song);
    }
    if (m_songsTableView->count() > 0)
        m_songsTableView->setCurrentRow(0);
    // Selecting the first row already runs this through the selection signal, but an empty list
    // selects nothing and still has to come to its message. With songs, this second run begins by
    // cancelling what the first one started.
    updateLyricsView();
}

void CCDImportDataView::showMessage(const QString &message)
{
    // A message is the empty view's placeholder: it is never dragged or poured as lyrics.
    m_placeholder = message;
    m_importLyricsView->document()->clear();
    m_importLyricsView->setNoDataText(message);
    m_importLyricsView->viewport()->update();
    Q_EMIT lyricsShown();
}

// Takes the lyrics as plain text, so markup characters in them appear literally. The placeholder
// is cleared before lyricsShown goes out, so a listener that asks for it then gets an empty
// string.
void CCDImportDataView::showLyrics(const QString &lyrics)
{
    QTextDocument text;
    text.setPlainText(lyrics);
    m_placeholder.clear();
    m_importLyricsView->setNoDataText(QString());
    m_importLyricsView->setDataText(&text, QString(), QString());
    Q_EMIT lyricsShown();
}

// Without a selection, or with the file as origin, the result is in the view on return. With the
// Internet as origin it returns while the request may still be running, and lyricsShown tells when
// the answer is there.
void CCDImportDataView::updateLyricsView()
{
    m_service->cancel();
    m_progressBox->hide();
    const QList<QListWidgetItem *> selected = m_songsTableView->selectedItems();
    if (selected.isEmpty()) {
        showMessage(vosk("No Data"));
        return;
    }
    const QVariantMap song = selected.constFirst()->data(kSongRole).toMap();
    // Id 1 belongs to the Internet button; any other value, also the -1 of a group with nothing
    // checked, reads the file.
    if (m_origin->checkedId() != 1) {
        const QString path = CCDArtworkGatherer::pathOfTrack(song);
        const QString lyrics = path.isEmpty() ? QString() : lyricsOfFile(path);
        // A song without a path and a file whose lyrics are only blanks or line breaks both count
        // as having none. The trimming is for this test only; found lyrics are shown with their
        // blanks.
        if (lyrics.trimmed().isEmpty())
            showMessage(vosk("Lyrics not found in iTunes.\nTry to find them in the Internet."));
        else
            showLyrics(lyrics);
        return;
    }
    // Empties the view so that the last song's lyrics or message do not stand under the new
    // selection while loading. lyricsShown is not emitted for this blank state.
    m_importLyricsView->document()->clear();
    m_placeholder.clear();
    m_importLyricsView->setNoDataText(QString());
    // Shown before the fetch, so that a finished signal arriving during the call still has the
    // last word and hides it.
    m_progressBox->show();
    m_service->fetch(song.value(QStringLiteral("Artist")).toString(), song.value(QStringLiteral("Name")).toString());
}

void CCDImportDataView::loadObjectViewHeight()
{
    CCDImportSplitPosition::load(m_splitView, QStringLiteral("data"));
}

void CCDImportDataView::saveObjectViewHeight()
{
    CCDImportSplitPosition::save(m_splitView, QStringLiteral("data"));
}
