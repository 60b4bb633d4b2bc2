/*
 * Shows artwork for music being imported below the imported objects. searchInternetButton refills
 * the catalog from one of two origins: the images stored by setImportedImages, or a web image
 * search whose callbacks add pictures one at a time and end in stopSearch. m_numberSearchies ties
 * the search methods together: 0 before a search, 1 during the first and 2 during the retry. The
 * web search and the catalog maker are statics shared by the views and have to be set before a
 * view is built. CCDArtworkJob fetches the dialog's artwork, on the long-work runner when that is
 * free.
 */
#include "import/music/CCDImportMusicView.h"

#include "foundation/FTBundle.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/core/CCDImportSplitPosition.h"
#include "import/core/CCDImportDialogController.h"
#include "widgets/GUIBinder.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QImageReader>
#include <QListWidget>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QSplitter>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

// Holds the unscaled picture on each item, because the icon is cut down to fit 72 by 72 and a drag
// hands out the larger one.
constexpr int kImageRole = Qt::UserRole + 1;

CCDImportMusicView::WebImageSearch &webSearch()
{
    static CCDImportMusicView::WebImageSearch search;
    return search;
}

} // namespace

// ---- The catalog ---------------------------------------------------------------------------------

namespace {

CCDImportPictureCatalog::Maker &catalogMaker()
{
    static CCDImportPictureCatalog::Maker maker;
    return maker;
}

// An image in the entry wins over "Image Path". A file is decoded straight to a size that fits 320
// by 240, so 1000 by 1000 becomes 240 by 240; if its size can't be told it is read in full. The
// result is null when neither source yields a picture.
QImage pictureOf(const QVariantMap &entry)
{
    const QImage image = entry.value(QStringLiteral("image")).value<QImage>();
    if (!image.isNull())
        return image;
    const QString path = entry.value(QStringLiteral("Image Path")).toString();
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(QSize(320, 240), Qt::KeepAspectRatio));
    return reader.read();
}

// The list that stands in when no picture catalog was put in place.
class PlainPictureList : public CCDImportPictureCatalog
{
public:
    explicit PlainPictureList(QWidget *parent) : CCDImportPictureCatalog(parent), m_list(new List(this))
    {
        m_list->setViewMode(QListView::IconMode);
        m_list->setIconSize(QSize(72, 72));
        m_list->setGridSize(QSize(96, 104));
        m_list->setResizeMode(QListView::Adjust);
        m_list->setMovement(QListView::Static);
        m_list->setWordWrap(true);
        m_list->setDragEnabled(true);
        m_list->setDragDropMode(QAbstractItemView::DragOnly);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_list);
    }
    void clearMatrix() override { m_list->clear(); }
    // Adds to what is already shown, which lets web results arrive one by one; a caller that wants
    // a fresh list calls clearMatrix first. Entries without a picture are skipped.
    void changeBySearch(const QList<QVariantMap> &entries) override
    {
        for (const QVariantMap &entry : entries) {
            const QImage image = pictureOf(entry);
            if (image.isNull())
                continue;
            auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(image.scaled(m_list->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation))),
                                             entry.value(QStringLiteral("hint")).toString(), m_list);
            item->setData(kImageRole, image);
            item->setToolTip(entry.value(QStringLiteral("hint")).toString());
        }
        m_list->viewport()->update();
    }
    void setPlaceholderText(const QString &text) override
    {
        m_list->placeholder = text;
        m_list->viewport()->update();
    }
    QString placeholderText() const override { return m_list->count() == 0 ? m_list->placeholder : QString(); }
    int imagesCount() const override { return m_list->count(); }
    QString hintAt(int index) const override { return m_list->item(index) ? m_list->item(index)->text() : QString(); }
    // The caller owns the returned object. A null pointer stands for an index outside the list or
    // an item without a picture.
    QMimeData *dragData(int index) const override
    {
        const QImage image = m_list->item(index) ? m_list->item(index)->data(kImageRole).value<QImage>() : QImage();
        if (image.isNull())
            return nullptr;
        auto *data = new QMimeData;
        data->setImageData(image);
        return data;
    }
    void scrollToOrigin() override { m_list->scrollToTop(); }

private:
    // Paints the placeholder and routes drags to the owner. Its parent has to be the
    // PlainPictureList, because mimeData casts parentWidget to it without a check.
    class List : public QListWidget
    {
    public:
        using QListWidget::QListWidget;
        QString placeholder;

    protected:
        QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
        {
            const auto *owner = static_cast<const PlainPictureList *>(parentWidget());
            // Only the first of the dragged items is handed over, as dragData carries a single
            // image.
            return items.isEmpty() ? nullptr : owner->dragData(row(items.constFirst()));
        }
        void paintEvent(QPaintEvent *event) override
        {
            QListWidget::paintEvent(event);
            if (count() > 0 || placeholder.isEmpty())
                return;
            QPainter painter(viewport());
            painter.setPen(Qt::gray);
            painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, placeholder);
        }
    };
    List *m_list;
};

} // namespace

void CCDImportPictureCatalog::setMaker(Maker maker)
{
    catalogMaker() = std::move(maker);
}

CCDImportPictureCatalog *CCDImportPictureCatalog::make(QWidget *parent)
{
    // The built-in list steps in both when no maker was set and when the maker returns null, so
    // callers get a catalog either way.
    CCDImportPictureCatalog *catalog = catalogMaker() ? catalogMaker()(parent) : nullptr;
    if (!catalog)
        catalog = new PlainPictureList(parent);
    catalog->setObjectName(QStringLiteral("pictCatalog"));
    return catalog;
}

// ---- The view ------------------------------------------------------------------------------------

void CCDImportMusicView::setWebImageSearch(WebImageSearch search)
{
    // Views that already exist keep their Internet button as it was, because its visibility is
    // decided once in the constructor.
    webSearch() = std::move(search);
}

CCDImportMusicView::CCDImportMusicView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("music"));
    m_splitView = new QSplitter(Qt::Vertical, this);
    m_splitView->setObjectName(QStringLiteral("musicSplit"));
    m_splitView->setHandleWidth(5);
    // The splitter stacks its children in the order they are created, so the object view comes
    // first and the pictures lie below it.
    m_importObjectView = new CCDDragTextImageView(m_splitView);
    auto *pictureView = new QWidget(m_splitView);
    m_pictCatalog = CCDImportPictureCatalog::make(pictureView);
    m_origin = new QButtonGroup(this);
    // The ids matter: searchInternetButton takes a checked id of 1 to mean the Internet.
    m_filesButton = originButton(pictureView, QStringLiteral("artworkFromFiles"), vosk("Files"), vosk("Get artwork from files."), m_origin, 0);
    m_filesButton->setChecked(true);
    m_internetButton = originButton(pictureView, QStringLiteral("artworkFromInternet"), vosk("Internet"),
                                    vosk("Search artwork in the Internet."), m_origin, 1);
    // Offered only when a web image search is part of the program.
    m_internetButton->setVisible(bool(webSearch().start));
    m_origin->setExclusive(true);
    m_progressBox = new QLabel(vosk("Loading") + QStringLiteral("..."), pictureView);
    m_progressBox->setObjectName(QStringLiteral("progress"));
    m_progressBox->hide();

    auto *originRow = new QHBoxLayout;
    originRow->addWidget(m_filesButton);
    originRow->addWidget(m_internetButton);
    originRow->addStretch(1);
    originRow->addWidget(m_progressBox);
    auto *pictureLayout = new QVBoxLayout(pictureView);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addLayout(originRow);
    pictureLayout->addWidget(m_pictCatalog, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);

    m_filesButton->setEnabled(false);
    m_internetButton->setEnabled(false);
    // idClicked isn't emitted by setChecked, so checking a button from code doesn't start a
    // search.
    connect(m_origin, &QButtonGroup::idClicked, this, [this] { searchInternetButton(); });
    loadObjectViewHeight();
}

CCDImportMusicView::~CCDImportMusicView()
{
    // A count above 0 means a search may still be running. The splitter is still alive here, since
    // child widgets are deleted after this body, so its position can be saved.
    if (m_numberSearchies > 0 && webSearch().stop)
        webSearch().stop();
    saveObjectViewHeight();
}

QToolButton *CCDImportMusicView::originButton(QWidget *parent, const QString &name, const QString &title,
                                              const QString &toolTip, QButtonGroup *group, int id)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(title);
    button->setToolTip(toolTip);
    button->setCheckable(true);
    group->addButton(button, id);
    return button;
}

// No value disables both buttons, while an empty list enables them. The catalog isn't refreshed
// here; that takes a call of searchInternetButton.
void CCDImportMusicView::setImportedData(const std::optional<QVariantList> &records)
{
    m_dataArray = records;
    m_filesButton->setEnabled(records.has_value());
    m_internetButton->setEnabled(records.has_value());
}

void CCDImportMusicView::setImportedImages(const std::optional<QList<QVariantMap>> &images)
{
    m_imagesArray = images;
}

void CCDImportMusicView::searchInternetButton()
{
    m_numberSearchies = 0;
    m_pictCatalog->clearMatrix();
    stopSearch(-1);
    if (!m_dataArray || m_dataArray->isEmpty()) {
        m_pictCatalog->setPlaceholderText(QString());
        return;
    }
    if (m_origin->checkedId() == 1 && webSearch().start) {
        searchInternet();
        return;
    }
    const bool pictures = m_imagesArray && !m_imagesArray->isEmpty();
    m_pictCatalog->setPlaceholderText(pictures ? QString() : vosk("No artwork was found in the imported files."));
    if (pictures) {
        // Only pictures: a movie's marker without one takes no cell.
        QList<QVariantMap> withPicture;
        for (const QVariantMap &entry : std::as_const(*m_imagesArray))
            if (!entry.value(QStringLiteral("image")).value<QImage>().isNull())
                withPicture << entry;
        m_pictCatalog->changeBySearch(withPicture);
    }
}

// Runs one search; m_numberSearchies picks the form of the query. It goes up after the text is
// built but before start, so that stopSearch sees the right count even if the search reports back
// at once.
void CCDImportMusicView::searchInternet()
{
    const QString text = prepareSearchString(m_dataArray.value_or(QVariantList()), m_currentImportSource, m_numberSearchies);
    if (text.isEmpty() || !webSearch().start)
        return;
    showProgress(true);
    m_pictCatalog->clearMatrix();
    ++m_numberSearchies;
    // The search may outlive the view, so the callbacks hold a guarded pointer and do nothing once
    // the view is gone.
    QPointer<CCDImportMusicView> self(this);
    webSearch().start(
        text,
        [self](const QVariantMap &entry) {
            if (self)
                self->m_pictCatalog->changeBySearch({entry});
        },
        [self](int found) {
            if (self)
                self->stopSearch(found);
        });
}

// A negative found means the view ends the search itself, 0 that the search finished empty. The
// first empty result starts a second search, which raises the count to 2; another empty result
// then fails the test for 1 and shows the placeholder instead of looping. stop is called only for
// a negative value, as a search that reported back has already ended.
void CCDImportMusicView::stopSearch(int found)
{
    if (found == 0 && m_numberSearchies == 1) {
        // One retry, with the first artist alone.
        searchInternet();
        return;
    }
    if (m_numberSearchies > 0 && found < 0 && webSearch().stop)
        webSearch().stop();
    m_numberSearchies = 0;
    showProgress(false);
    if (found == 0)
        m_pictCatalog->setPlaceholderText(vosk("No artwork was found."));
}

void CCDImportMusicView::showProgress(bool on)
{
    m_progressBox->setVisible(on);
}

// For "music crispel" the first search pairs artist and title: records A/One and B/Two give ""A"
// "One"" OR ""B" "Two"", and a lone record gives "A" "One". For other sources only the first
// non-empty artist is used, so several records starting with artist A give "A".
QString CCDImportMusicView::prepareSearchString(const QVariantList &records, const QString &source, int numberSearches)
{
    const QString q = QStringLiteral("\"");
    const QString Q = QStringLiteral("\"\"");
    const bool crispel = source == QLatin1String("music crispel");
    const bool several = records.size() > 1;
    QString s;
    bool single = true;
    for (const QVariant &value : records) {
        const QVariantMap record = value.toMap();
        const QString artistKey = crispel ? QStringLiteral("PlayList Name") : QStringLiteral("Artist");
        const bool hasArtist = record.contains(artistKey);
        const QString a = record.value(artistKey).toString();
        const std::optional<QString> n = crispel ? std::optional<QString>(record.value(QStringLiteral("Name")).toString())
                                                 : std::nullopt;
        if (hasArtist && numberSearches == 1) {
            s = Q + a + Q;
            break;
        }
        // A title that already occurs in the query, in whatever case, isn't added again.
        if (!s.isEmpty() && n && !n->isEmpty() && s.contains(*n, Qt::CaseInsensitive))
            continue;
        if (a.isEmpty())
            continue;
        if (n && numberSearches == 0) {
            if (s.isEmpty()) {
                s = several ? q + q + a + q : q + a + q;
            } else {
                s += QStringLiteral(" OR ") + q + q + a + q;
                single = false;
            }
            if (!n->isEmpty())
                s += QLatin1Char(' ') + q + *n + q;
            if (several)
                s += q;
        } else if (s.isEmpty()) {
            s = Q + a + Q;
        }
    }
    // With several records each term carries an extra pair of quotes around it. If just one term
    // came about, that pair is removed: ""A" "One"" becomes "A" "One".
    if (single && !s.isEmpty() && several)
        s = s.mid(1, s.size() - 2);
    return s;
}

void CCDImportMusicView::loadObjectViewHeight()
{
    CCDImportSplitPosition::load(m_splitView, QStringLiteral("music"));
}

void CCDImportMusicView::saveObjectViewHeight()
{
    CCDImportSplitPosition::save(m_splitView, QStringLiteral("music"));
}

// ---- Gathering on the runner -----------------------------------------------------------------------

CCDArtworkJob::CCDArtworkJob(CCDImportDialogController *dialog, Done done) : m_dialog(dialog), m_done(std::move(done))
{
}

// The job lives on the heap and deletes itself in finish. With no runner, or a busy one, the work
// is done right here, so done is called before start returns.
void CCDArtworkJob::start(CCDImportDialogController *dialog, QWidget *window, Done done)
{
    auto *job = new CCDArtworkJob(dialog, std::move(done));
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner && !runner->isRunning()) {
        // The method is named by a string, so renaming run means changing it here too.
        runner->launch(job, "run", window, QVariant(0), lableFor(FTLocalizedString("Importing artwork", "vosk"), kLabelEllipsis));
        return;
    }
    job->run(QVariant());
}

void CCDArtworkJob::run(const QVariant &data)
{
    Q_UNUSED(data);
    if (m_dialog)
        m_result = m_dialog->getArtWorks();
    // On another thread finish is queued to the job's own thread, so the callback runs there and
    // not on the worker. That thread needs a running event loop for it.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
    else
        finish();
}

// The callback is called even when there was no dialog to ask; it then gets m_result as it was
// initialised. Deletion is deferred because run may still be on the stack.
void CCDArtworkJob::finish()
{
    if (m_done)
        m_done(m_result);
    deleteLater();
}
