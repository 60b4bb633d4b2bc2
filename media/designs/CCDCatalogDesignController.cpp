/*
 * Shows one of four design pages, picked by a popup, an identifier or a tag, and remembers the
 * choice in CAEnvironment. Every route ends in selectDesignViewWithIdentifier(), which fills a
 * page when it is first needed, brings it to the front, stores its identifier and calls
 * updateBrowsers(). Clicks in the three browsers go to CCDesignLibrary, which acts on the main
 * window's document. A change of selection also leads to updateBrowsers(), through a timer that
 * gathers repeated notifications. The controller class at the end builds the view inside a given
 * page and passes calls on to it.
 */
#include "media/designs/CCDCatalogDesignController.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CADocumentCatalog.h"
#include "media/catalog/CCCatalogPictureView.h"
#include "media/designs/CCDDesignBrowsers.h"
#include "media/designs/CCDesignLibrary.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QComboBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The position in this table ties several things together: the popup's titles, the stacked pages,
// and the browser and notification arrays in selectDesignViewWithIdentifier() follow the same
// order. The strings are also the pages' object names and the stored setting, so a renamed one
// would no longer match a stored choice.
const char *const kDesignViews[] = {"generators", "collages", "backgrounds", "pictures"};
// Index of "pictures", the last entry; the three entries before it are the browser pages.
constexpr int kPictures = 3;
} // namespace

CCDCatalogDesignView::CCDCatalogDesignView(CCMainWindowController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ImportDesign"));
    m_importSourcePopup = new QComboBox(this);
    m_importSourcePopup->setObjectName(QStringLiteral("designPopup"));
    for (const char *title : {"Brindlecove", "Collages", "Backgrounds", "Pictures"})
        m_importSourcePopup->addItem(FTLocalizedString(title, "vosk"));
    m_tabView = new QStackedWidget(this);
    // Every page gets its layout here, even while empty, because later code adds widgets through
    // browserPage(...)->layout() without a check.
    for (const char *identifier : kDesignViews) {
        auto *page = new QWidget(m_tabView);
        page->setObjectName(QString::fromLatin1(identifier));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        m_tabView->addWidget(page);
    }
    // Made without a parent; adding each browser to its page's layout below makes the page its
    // owner.
    m_generatorsBrowserView = new CCDDesignBrowserView(CCDDesignBrowserView::Kind::Generators);
    m_collagesBrowserView = new CCDDesignBrowserView(CCDDesignBrowserView::Kind::Collages);
    m_backgroundsBrowserView = new CCDDesignBrowserView(CCDDesignBrowserView::Kind::Backgrounds);
    browserPage(QStringLiteral("generators"))->layout()->addWidget(m_generatorsBrowserView);
    browserPage(QStringLiteral("collages"))->layout()->addWidget(m_collagesBrowserView);
    browserPage(QStringLiteral("backgrounds"))->layout()->addWidget(m_backgroundsBrowserView);
    // A click on a collage or a background puts it in the place of the window's selection.
    connect(m_collagesBrowserView->catalog(), &CADocumentCatalog::cellActivated, this, [this](const QString &path) {
        if (m_controller && m_controller->ftView())
            CCDesignLibrary::replaceCollageByAction(m_controller, path);
    });
    // Without a window or a document view the click is ignored.
    connect(m_backgroundsBrowserView->catalog(), &CADocumentCatalog::cellActivated, this, [this](const QString &path) {
        if (m_controller && m_controller->ftView())
            CCDesignLibrary::replaceBackgroundByAction(m_controller, path);
    });
    // A click on a picture of the collection puts it into the selected pictures, or inserts it.
    connect(m_generatorsBrowserView->catalog(), &CADocumentCatalog::cellActivated, this, [this](const QString &path) {
        // The beep sounds only when a document view is there and the library reports that it could
        // not place the picture; with no view the click passes silently.
        if (m_controller && m_controller->ftView() && !CCDesignLibrary::replaceImageByAction(m_controller, path))
            QApplication::beep();
    });
    // The add buttons follow the window's selection, once per turn of the event loop.
    NotificationCenter::defaultCenter()->addObserver(this, QStringLiteral("Change Selection Notification"), nullptr,
                                                     [this](const Notification &) {
                                                         // Ten notifications in one turn start one timer;
                                                         // updateBrowsers() clears the flag so that the next
                                                         // change can start another.
                                                         if (m_updateScheduled)
                                                             return;
                                                         m_updateScheduled = true;
                                                         // With this view as its context, the timer's call is
                                                         // dropped if the view is deleted first.
                                                         QTimer::singleShot(0, this, [this] { updateBrowsers(); });
                                                     });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(m_importSourcePopup);
    layout->addWidget(m_tabView, 1);
    // The popup sends activated only for a user's choice, so the setCurrentIndex() calls in
    // selectDesignViewWithIdentifier() do not come back here.
    connect(m_importSourcePopup, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index <= kPictures)
            selectDesignViewWithIdentifier(QString::fromLatin1(kDesignViews[index]));
    });
    // Opens on the stored page, and runs last because it needs the pages, the browsers and the
    // popup in place.
    selectDesignViewWithIdentifier(CAEnvironment::designViewItemId());
}

QWidget *CCDCatalogDesignView::browserPage(const QString &identifier) const
{
    // Finds the page by object name. The callers use the result unchecked, so they must pass an
    // identifier from kDesignViews.
    for (int i = 0; i < m_tabView->count(); ++i)
        if (m_tabView->widget(i)->objectName() == identifier)
            return m_tabView->widget(i);
    return nullptr;
}

// An identifier that is not in kDesignViews changes nothing: the page, the popup and the stored
// setting stay as they are.
void CCDCatalogDesignView::selectDesignViewWithIdentifier(const QString &identifier)
{
    if (identifier == QLatin1String(kDesignViews[kPictures])) {
        // The picture sources pane reads the libraries: made the first time it is shown.
        if (!m_pictureView) {
            m_pictureView = new CCCatalogPictureView(m_controller);
            browserPage(identifier)->layout()->addWidget(m_pictureView);
        }
        m_tabView->setCurrentIndex(kPictures);
        m_importSourcePopup->setCurrentIndex(kPictures);
        CAEnvironment::setDesignViewItemId(identifier);
        updateBrowsers();
        return;
    }
    // Covers the browser pages. For "collages" i is 1, which picks page 1, popup row 1, the
    // collages browser and its notification.
    for (int i = 0; i < 3; ++i)
        if (identifier == QLatin1String(kDesignViews[i])) {
            m_tabView->setCurrentIndex(i);
            m_importSourcePopup->setCurrentIndex(i);
            static const char *const validate[] = {"GeneratorsNeedsValidateData Notification",
                                                   "CollagesNeedsValidateData Notification",
                                                   "BackgroundsNeedsValidateData Notification"};
            CCDDesignBrowserView *browsers[] = {m_generatorsBrowserView, m_collagesBrowserView, m_backgroundsBrowserView};
            // Pictures are loaded only while the browser reports none loaded, but the notification
            // below goes out each time the page is selected.
            if (!browsers[i]->isLoaded())
                browsers[i]->loadPictures(true, false);
            NotificationCenter::defaultCenter()->post(QString::fromLatin1(validate[i]), this);
            CAEnvironment::setDesignViewItemId(identifier);
            updateBrowsers();
            return;
        }
}

void CCDCatalogDesignView::updateBrowsers()
{
    // Cleared first, so a selection change during the update can schedule another. A direct call
    // clears it too; a timer already running then simply repeats the update.
    m_updateScheduled = false;
    const QString shown = identifierOfSelectedDesignView();
    // Null when the main window is gone or has no document view.
    CCMainWindowController *window = m_controller && m_controller->ftView() ? m_controller.data() : nullptr;
    // Only the browser on the shown page gets the window; the other gets null. The collages
    // browser takes no part in this.
    m_generatorsBrowserView->updateWithCoreView(shown == QLatin1String("generators") ? window : nullptr);
    m_backgroundsBrowserView->updateWithCoreView(shown == QLatin1String("backgrounds") ? window : nullptr);
}

QString CCDCatalogDesignView::identifierOfSelectedDesignView() const
{
    // The current page's object name is the answer, so no separate record of the selection has to
    // be kept in step.
    QWidget *page = m_tabView->currentWidget();
    return page ? page->objectName() : QString();
}

CCDCatalogDesignController::CCDCatalogDesignController(CCMainWindowController *controller, QWidget *page,
                                                       QObject *parent)
    : QObject(parent)
{
    // The view becomes a child of the page, not of this controller, so it is deleted with the
    // page. The page must come without a layout, as a widget takes only one.
    m_designView = new CCDCatalogDesignView(controller, page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_designView);
}

void CCDCatalogDesignController::selectDesignViewWithItemId(const QString &identifier)
{
    if (m_designView)
        m_designView->selectDesignViewWithIdentifier(identifier);
}

QString CCDCatalogDesignController::designViewWithItemId() const
{
    return m_designView ? m_designView->identifierOfSelectedDesignView() : QString();
}

void CCDCatalogDesignController::changeDesignView(int tag)
{
    // Tags 0, 1 and 2 select generators, collages and backgrounds; another tag is ignored.
    if (tag >= 0 && tag < kPictures)
        selectDesignViewWithItemId(QString::fromLatin1(kDesignViews[tag]));
}
