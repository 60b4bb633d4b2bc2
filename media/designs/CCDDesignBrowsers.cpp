/*
 * Shows the entries of one kind's folders in a scrolling catalog and reloads them when the folders
 * change. loadPictures() walks the folders, fills the catalog, records a signature of their direct
 * entries and fits the columns; validate() compares a fresh signature with that record and loads
 * only on a difference or when nothing was loaded yet. The kind, fixed at construction, picks the
 * folders, the notifications and whether there are buttons. updateWithCoreView() must supply a
 * window before the add button can do anything. Width changes reach the catalog through
 * fitToViewport(), which m_lastWidth keeps from repeating a fit.
 */
#include "media/designs/CCDDesignBrowsers.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "media/catalog/CADocumentCatalog.h"
#include "media/designs/CCCollageGenerator.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/designs/CCDesignLibrary.h"
#include "platform/NotificationCenter.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

bool isPictureFile(const QString &name)
{
    // These suffixes count as pictures even when Qt's image readers do not list them; any other
    // must be among the formats Qt reports. Only the last suffix is looked at, in lower case, so
    // "Cat.old.PNG" is tested as "png".
    static const QStringList extra{QStringLiteral("eps"), QStringLiteral("ps"), QStringLiteral("hpi"),
                                   QStringLiteral("pdf")};
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix.isEmpty())
        return false;
    if (extra.contains(suffix))
        return true;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return std::any_of(formats.begin(), formats.end(),
                       [&](const QByteArray &format) { return QString::fromLatin1(format).toLower() == suffix; });
}

// Every entry below the folder, at any depth, that the browser shows; a document package is
// one entry (its insides are not walked).
QStringList listBelow(const QString &folder, bool documents)
{
    QStringList found;
    // The empty path stands for the folder itself. Subfolders join the end of the queue, so the
    // walk goes level by level: "b.png" at the top comes before "a/c.png".
    QStringList pending{QString()};
    const QDir root(folder);
    while (!pending.isEmpty()) {
        const QString relative = pending.takeFirst();
        const QDir dir(root.filePath(relative));
        const QFileInfoList infos =
            dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &info : infos) {
            const QString name = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
            const bool package = info.suffix().compare(QLatin1String("voskdoc"), Qt::CaseInsensitive) == 0;
            // With documents wanted, the suffix alone decides, and other files are passed over.
            // With pictures wanted, a package is neither listed nor entered.
            if (documents && package)
                found << name;
            else if (info.isDir() && !package)
                pending << name;
            else if (!documents && info.isFile() && isPictureFile(name))
                found << name;
        }
    }
    return found;
}

} // namespace

CCDDesignBrowserView::CCDDesignBrowserView(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    // Indexed by the kind, so the order must follow the Kind enum; the same holds for
    // validateNames below.
    static const char *const names[] = {"generatorsBrowser", "collagesBrowser", "backgroundsBrowser"};
    setObjectName(QString::fromLatin1(names[int(kind)]));
    setMinimumSize(80, 50);
    const CADocumentCatalog::Content content = kind == Kind::Generators ? CADocumentCatalog::Content::Pictures
                                               : kind == Kind::Collages ? CADocumentCatalog::Content::Collages
                                                                        : CADocumentCatalog::Content::Backgrounds;
    m_catalog = new CADocumentCatalog(content);
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("browserScrollView"));
    m_scrollView->setWidget(m_catalog);
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport can change width while this view keeps its size, for example when the vertical
    // scroll bar appears; the filter catches that.
    m_scrollView->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView, 1);

    // The collages have no buttons, so m_controlsBox, m_addButton and m_rearrangeButton stay null
    // for them; resizeEvent() and updateWithCoreView() test for this.
    if (kind != Kind::Collages) {
        m_controlsBox = new QWidget(this);
        m_controlsBox->setObjectName(QStringLiteral("controlsBox"));
        auto *box = new QVBoxLayout(m_controlsBox);
        box->setContentsMargins(0, 4, 0, 4);
        auto *buttons = new QHBoxLayout;
        m_addButton = new QPushButton(FTLocalizedString("Add", "vosk"), m_controlsBox);
        m_addButton->setObjectName(QStringLiteral("addButton"));
        m_rearrangeButton = new QPushButton(FTLocalizedString("Show Files", "vosk"), m_controlsBox);
        m_rearrangeButton->setObjectName(QStringLiteral("rearrangeButton"));
        if (kind == Kind::Generators) {
            m_addButton->setToolTip(FTLocalizedString("Add selected object(s) to collection.", "cc"));
            m_rearrangeButton->setToolTip(FTLocalizedString("Show files in the Finder.", "cc"));
        } else {
            m_addButton->setToolTip(FTLocalizedString("Add the design to the backgrounds.", "vosk"));
            m_rearrangeButton->setToolTip(FTLocalizedString("Show files in the Finder.", "cc"));
        }
        // Off until updateWithCoreView() is given a window whose selection can be saved.
        m_addButton->setEnabled(false);
        buttons->addWidget(m_addButton);
        buttons->addWidget(m_rearrangeButton);
        box->addLayout(buttons);
        if (kind == Kind::Generators) {
            // The collage generator opens from here.
            auto *generator = new QPushButton(FTLocalizedString("Collage Generator…", "vosk"), m_controlsBox);
            generator->setObjectName(QStringLiteral("collageGeneratorButton"));
            box->addWidget(generator);
            connect(generator, &QPushButton::clicked, this,
                    [] { CCCollageGeneratorController::sharedCollageGeneratorController()->showWindow(); });
        }
        layout->addWidget(m_controlsBox, 0, Qt::AlignHCenter);
        connect(m_addButton, &QPushButton::clicked, this, [this] { addButtonClicked(); });
        connect(m_rearrangeButton, &QPushButton::clicked, this, [this] { rearrangeButtonClicked(); });
    }

    static const char *const validateNames[] = {"GeneratorsNeedsValidateData Notification",
                                           "CollagesNeedsValidateData Notification",
                                           "BackgroundsNeedsValidateData Notification"};
    NotificationCenter *center = NotificationCenter::defaultCenter();
    center->addObserver(this, QString::fromLatin1(validateNames[int(kind)]), nullptr, [this](const Notification &) { validate(); });
    // A reload request skips the signature test that validate() makes. The collages answer only
    // the validate notification.
    if (kind != Kind::Collages) {
        const QString reload = kind == Kind::Generators ? QStringLiteral("GeneratorsNeedsReloadData Notification")
                                                        : QStringLiteral("BackgroundsNeedsReloadData Notification");
        center->addObserver(this, reload, nullptr, [this](const Notification &) { loadPictures(true, true); });
    }
}

QSize CCDDesignBrowserView::controlsBoxSize(const QSize &size)
{
    // A width of 200 gives 180; 100 gives 90, raised to 120; 400 gives 360, cut to 250.
    return QSize(std::clamp(int(0.9 * size.width()), 120, 250), std::clamp(int(0.9 * size.height()), 50, 200));
}

QStringList CCDDesignBrowserView::folders() const
{
    // The order matters: rearrangeButtonClicked() opens the first folder, and entries() lists the
    // folders in this order.
    switch (m_kind) {
    case Kind::Generators: return {CCEnvironment::generatorsPath(), CCEnvironment::predefinedGeneratorsPath()};
    case Kind::Collages: return {CAEnvironment::collagesPath()};
    case Kind::Backgrounds: return {CAEnvironment::backgroundsPath(), CAEnvironment::predefinedBackgroundsPath()};
    }
    return {};
}

QStringList CCDDesignBrowserView::folderSignature() const
{
    QStringList signature;
    for (const QString &folder : folders()) {
        const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &info : infos) {
            QDateTime date = info.lastModified();
            if (info.isDir()) {
                // Rewriting a file inside a folder need not change the folder's own time, so the
                // later of the two times counts for a document package.
                const QFileInfo list(QDir(info.filePath()).filePath(QStringLiteral("doc.thread")));
                if (list.exists())
                    date = std::max(date, list.lastModified());
            }
            signature << info.filePath() + QLatin1Char('\t') + QString::number(date.toMSecsSinceEpoch()) +
                             QLatin1Char('\t') + QString::number(info.size());
        }
    }
    return signature;
}

QVariantList CCDDesignBrowserView::entries() const
{
    QVariantList entries;
    // "Grid_Four.voskdoc" gets the hint "Grid Four". The hint drops subfolders and the last
    // suffix; the name keeps both, relative to its root.
    const bool documents = m_kind != Kind::Generators;
    for (const QString &folder : folders())
        for (const QString &name : listBelow(folder, documents))
            entries << QVariantMap{{QStringLiteral("root"), folder},
                                   {QStringLiteral("name"), name},
                                   {QStringLiteral("hint"), QFileInfo(name).completeBaseName().replace(QLatin1Char('_'), QLatin1Char(' '))}};
    return entries;
}

bool CCDDesignBrowserView::loadPictures(bool, bool scrollToRecent)
{
    // The order counts: the catalog is filled before it is fitted, and fitted before the scroll
    // bar's maximum is read, since that range follows the catalog's height. Empty folders still
    // count as loaded, so validate() does not load them again until something appears.
    m_catalog->changeBySearch(entries());
    m_signature = folderSignature();
    m_isLoaded = true;
    ++m_loadCount;
    m_catalog->fitMatrixWithSize(m_scrollView->viewport()->size(), QSizeF(m_catalog->width(), 0), false);
    // Noted here so that fitToViewport() does not fit again for the same width.
    m_lastWidth = m_scrollView->viewport()->width();
    if (scrollToRecent) {
        QScrollBar *bar = m_scrollView->verticalScrollBar();
        if (m_kind == Kind::Backgrounds)
            bar->setValue(0);
        else
            bar->setValue(bar->maximum());
    }
    return m_isLoaded;
}

void CCDDesignBrowserView::validate()
{
    // With nothing changed the catalog and its scroll position are left alone; a reload moves the
    // scroll bar.
    if (m_isLoaded && folderSignature() == m_signature)
        return;
    loadPictures(true, true);
}

void CCDDesignBrowserView::updateWithCoreView(CCMainWindowController *controller)
{
    m_controller = controller;
    if (!m_addButton)
        return;
    bool enabled = false;
    if (controller)
        enabled = m_kind == Kind::Generators ? CCDesignLibrary::canAddToLibrary(controller)
                                             : CCDesignLibrary::canAddToBackgrounds(controller);
    m_addButton->setEnabled(enabled);
}

void CCDDesignBrowserView::addButtonClicked()
{
    // The QPointer is null once the window is destroyed, even if the button was enabled for it
    // earlier.
    if (!m_controller)
        return;
    if (m_kind == Kind::Generators)
        CCDesignLibrary::generatorsBrowserViewGenerateAddButton(m_controller);
    else
        CCDesignLibrary::backgroundsBrowserViewGenerateAddButton(m_controller);
}

void CCDDesignBrowserView::rearrangeButtonClicked()
{
    // The user folder is made first: the file manager never opens a missing folder.
    const QString folder = folders().constFirst();
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void CCDDesignBrowserView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the width is fixed here; the height is left to the layout.
    if (m_controlsBox)
        m_controlsBox->setFixedWidth(controlsBoxSize(event->size()).width());
    fitToViewport();
}

bool CCDDesignBrowserView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollView->viewport() && event->type() == QEvent::Resize)
        fitToViewport();
    // The base class returns false by default, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void CCDDesignBrowserView::fitToViewport()
{
    const int width = m_scrollView->viewport()->width();
    if (width != m_lastWidth) {
        // Passes the new width and the one of the last fit; a change of height alone never gets
        // here.
        m_catalog->fitMatrixWithSize(QSizeF(width, 0), QSizeF(m_lastWidth, 0), true);
        m_lastWidth = width;
    }
}
