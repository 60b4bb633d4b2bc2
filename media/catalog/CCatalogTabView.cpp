/*
 * Switches the pages of the window's source panel and creates the controller of the import, design
 * or clip-art page when that page is first selected. Selections made in code and page changes made
 * on the stacked widget itself both end in one method, which fills the page, remembers its
 * identifier and shows it. Pages are recognised by their widgets' object names, so those names
 * must match the identifiers used here.
 */
#include "media/catalog/CCatalogTabView.h"

#include "foundation/CAEnvironment.h"
#include "media/catalog/CCCatalogClipartController.h"
#include "media/designs/CCDCatalogDesignController.h"
#include "platform/NotificationCenter.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCSourcePanel.h"

#include <QStackedWidget>

namespace {

int indexOfPane(QStackedWidget *tabs, const QString &identifier)
{
    // A null stack ends the loop at once and gives -1, as an unknown identifier does.
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == identifier)
            return i;
    return -1;
}
} // namespace

CCatalogTabView *CCatalogTabView::install(CCMainWindowController *controller)
{
    if (!controller || !CCSourcePanel::pages(controller))
        return nullptr;
    // One object serves each window, so a repeated call neither selects a pane again nor connects
    // the signal twice.
    if (CCatalogTabView *existing = of(controller))
        return existing;
    auto *panel = new CCatalogTabView(controller);
    // The pane remembered, and every later change of page by the window's source buttons.
    panel->selectTabViewWithIdentifier(CAEnvironment::catalogDesignItemId());
    connect(panel->m_tabs, &QStackedWidget::currentChanged, panel, [panel](int index) {
        if (!panel->m_selecting)
            panel->selectTabViewItemAtIndex(index);
    });
    return panel;
}

CCatalogTabView *CCatalogTabView::of(CCMainWindowController *controller)
{
    return controller ? controller->findChild<CCatalogTabView *>(QStringLiteral("catalogTabView"), Qt::FindDirectChildrenOnly)
                      : nullptr;
}

CCatalogTabView::CCatalogTabView(CCMainWindowController *controller)
    : QObject(controller), m_controller(controller), m_tabs(CCSourcePanel::pages(controller))
{
    // The lookup in of() finds the object by this name among the controller's direct children, so
    // the name and the parent must both stay.
    setObjectName(QStringLiteral("catalogTabView"));
}

void CCatalogTabView::loadPane(int index)
{
    QWidget *page = m_tabs ? m_tabs->widget(index) : nullptr;
    if (!page)
        return;
    const QString identifier = page->objectName();
    // The null checks keep a page's controller once it is made, so showing the page again does not
    // build it twice.
    if (identifier == QLatin1String("import") && !m_importController)
        m_importController = new CCDCatalogMediaController(m_controller, page, this);
    else if (identifier == QLatin1String("design") && !m_designController)
        m_designController = new CCDCatalogDesignController(m_controller, page, this);
    else if (identifier == QLatin1String("clipart") && !m_clipartController)
        m_clipartController = new CCCatalogClipartController(m_controller, page, this);
}

void CCatalogTabView::selectTabViewItemAtIndex(int index)
{
    // This also turns away the -1 that the stack reports when its last page is removed.
    if (!m_tabs || index < 0 || index >= m_tabs->count())
        return;
    // The page is filled first, so the design controller already exists when the notifications
    // below are posted.
    loadPane(index);
    // Every showing of the Design pane has its browsers check their folders.
    if (m_tabs->widget(index)->objectName() == QLatin1String("design")) {
        NotificationCenter::defaultCenter()->post(QStringLiteral("GeneratorsNeedsValidateData Notification"), this);
        NotificationCenter::defaultCenter()->post(QStringLiteral("BackgroundsNeedsValidateData Notification"), this);
    }
    CAEnvironment::setCatalogDesignItemId(m_tabs->widget(index)->objectName());
    // The stack emits currentChanged inside setCurrentIndex. Without the flag, a switch from page
    // 0 to page 2 would run this method again for page 2 and post the design notifications twice.
    m_selecting = true;
    m_tabs->setCurrentIndex(index);
    m_selecting = false;
}

void CCatalogTabView::selectTabViewWithIdentifier(const QString &identifier)
{
    const int index = indexOfPane(m_tabs, identifier);
    if (index >= 0)
        selectTabViewItemAtIndex(index);
}

QString CCatalogTabView::selectedIdentifier() const
{
    return m_tabs && m_tabs->currentWidget() ? m_tabs->currentWidget()->objectName() : QString();
}

void CCatalogTabView::selectMediaSubViewWithIdentifier(const QString &identifier)
{
    // Until the import page has been selected once there is no controller, and the request is
    // dropped rather than kept for later.
    if (m_importController)
        m_importController->selectMediaViewWithItemId(identifier);
}

void CCatalogTabView::selectDesignSubViewWithIdentifier(const QString &identifier)
{
    if (m_designController)
        m_designController->selectDesignViewWithItemId(identifier);
}

QString CCatalogTabView::mediaSubViewWithIdentifier() const
{
    return m_importController ? m_importController->mediaViewWithItemId() : QString();
}

QString CCatalogTabView::designSubViewWithIdentifier() const
{
    return m_designController ? m_designController->designViewWithItemId() : QString();
}
