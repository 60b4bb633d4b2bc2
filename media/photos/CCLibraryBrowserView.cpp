/*
 * Sets an album chooser above a picture grid and ties the two by album number. The base class
 * builds the widgets, fills the chooser and remembers the choice, while the iPhoto and Aperture
 * subclasses supply the album names and pass an album index to their grid. The chooser stays empty
 * until loadPictures runs, and asking for the names also gives the grid its reader if it has none.
 */
#include "media/photos/CCLibraryBrowserView.h"

#include "foundation/FTBundle.h"
#include "media/photos/CCLibraryCatalog.h"
#include "media/library/CCAperture.h"
#include "media/library/CCiPhoto.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

CCLibraryBrowserView::CCLibraryBrowserView(CCLibraryCatalog *catalog, QString recentKey, QWidget *parent)
    : QWidget(parent), m_catalog(catalog), m_recentKey(std::move(recentKey))
{
    m_categoryPopup = new QComboBox(this);
    m_categoryPopup->setObjectName(QStringLiteral("categoryPopup"));
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_catalog->attachToScrollArea(m_scrollView);
    m_progress = new QProgressBar(this);
    // Minimum and maximum both 0 put a QProgressBar in its busy mode, as the length of the fill is
    // not known.
    m_progress->setRange(0, 0);
    m_progress->hide();
    m_text = new QLabel(FTLocalizedString("Loading", "cc"), this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_categoryPopup);
    layout->addWidget(m_progress);
    layout->addWidget(m_text);
    layout->addWidget(m_scrollView, 1);
    // The signal comes from a user's choice, not from setCurrentIndex, so loadPictures selects an
    // item without writing the setting. Item 0 is the placeholder: item 3 shows album 2, while the
    // setting keeps 3, the chooser's own index.
    connect(m_categoryPopup, &QComboBox::activated, this, [this](int item) {
        if (item <= 0)
            return;
        changeAlbum(item - 1);
        QSettings settings;
        settings.setValue(m_recentKey, item);
        settings.sync();
    });
}

CCLibraryBrowserView::~CCLibraryBrowserView() = default;

bool CCLibraryBrowserView::loadPictures()
{
    if (m_loaded)
        return false;
    // Set before processEvents, so a call made from an event handled there returns false instead
    // of filling the chooser a second time.
    m_loaded = true;
    // The grid gives way to the busy indicator while the chooser is filled.
    m_scrollView->hide();
    m_progress->show();
    m_text->show();
    // Lets the indicator be painted before the fill occupies this thread; user input is held back
    // meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    m_categoryPopup->clear();
    m_categoryPopup->addItem(QStringLiteral("-"));
    m_categoryPopup->addItems(albumNames());
    int item = QSettings().value(m_recentKey, 1).toInt();
    // With 4 albums there are 5 items, so a remembered 9 becomes 4, the last album. With no albums
    // the placeholder stays selected.
    if (item >= m_categoryPopup->count())
        item = m_categoryPopup->count() - 1;
    if (m_categoryPopup->count() > 1 && item >= 0)
        m_categoryPopup->setCurrentIndex(item);

    m_progress->hide();
    m_text->hide();
    m_scrollView->show();
    return true;
}

// ---- iPhoto ------------------------------------------------------------------------------------

CCiPhotoBrowserView::CCiPhotoBrowserView(QWidget *parent)
    : CCLibraryBrowserView(new CCiPhotoCatalog, QStringLiteral("RecentiPhotoCategory"), parent)
{
    setObjectName(QStringLiteral("iPhotoBrowser"));
}

CCiPhotoCatalog *CCiPhotoBrowserView::pictCatalog() const
{
    // The cast holds because the constructor passes a CCiPhotoCatalog and the pointer has no
    // setter.
    return static_cast<CCiPhotoCatalog *>(catalog());
}

void CCiPhotoBrowserView::changeAlbum(int index)
{
    pictCatalog()->changeAlbum(index);
}

QStringList CCiPhotoBrowserView::albumNames() const
{
    CCiPhotoCatalog *grid = pictCatalog();
    // Names and pictures must come from one reader, since changeAlbum's index counts in that
    // reader's album list.
    if (!grid->reader())
        grid->setReader(CCiPhotoCatalog::libraryReader());
    QStringList names;
    for (int i = 0; i < grid->reader()->albumsCount(); ++i)
        names << grid->reader()->albumName(i);
    return names;
}

// ---- Aperture ----------------------------------------------------------------------------------

CCApertureBrowserView::CCApertureBrowserView(QWidget *parent)
    : CCLibraryBrowserView(new CCApertureCatalog, QStringLiteral("RecentApertureCategory"), parent)
{
    setObjectName(QStringLiteral("apertureBrowser"));
}

CCApertureCatalog *CCApertureBrowserView::pictCatalog() const
{
    return static_cast<CCApertureCatalog *>(catalog());
}

void CCApertureBrowserView::changeAlbum(int index)
{
    pictCatalog()->changeAlbum(index);
}

QStringList CCApertureBrowserView::albumNames() const
{
    CCApertureCatalog *grid = pictCatalog();
    if (!grid->reader())
        grid->setReader(CCAperture::sharedInstance());
    QStringList names;
    for (int i = 0; i < grid->reader()->albumsCount(); ++i)
        names << grid->reader()->albumName(i);
    return names;
}
