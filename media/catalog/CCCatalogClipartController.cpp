/*
 * Puts a clip-art browser on a page of the window's catalog panel and switches its category by
 * identifier. Calls on the controller pass through the view to the browser, which is asked for the
 * current choice each time, so neither class here keeps a copy. After a switch made this way the
 * window controller is told that the selection changed.
 */
#include "media/catalog/CCCatalogClipartController.h"

#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCPictBrowserView.h"

#include <QVBoxLayout>

CCCatalogClipartView::CCCatalogClipartView(CCMainWindowController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("catalogClipartView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new CCPictBrowserView(controller, this);
    layout->addWidget(m_browser);
}

void CCCatalogClipartView::selectClipartViewWithIdentifier(const QString &identifier)
{
    m_browser->selectCategoryPopupWithIdentifier(identifier);
    if (m_controller)
        m_controller->selectionChanged();
}

QString CCCatalogClipartView::identifierOfSelectedClipartView() const
{
    return m_browser->identifierOfCategoryPopup();
}

CCCatalogClipartController::CCCatalogClipartController(CCMainWindowController *controller, QWidget *page,
                                                       QObject *parent)
    : QObject(parent)
{
    m_view = new CCCatalogClipartView(controller, page);
    auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
    if (!layout) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(m_view);
}

CCPictBrowserView *CCCatalogClipartController::pictBrowser() const
{
    // The view is a child of the page and may be deleted before this object; the QPointer then
    // reads null.
    return m_view ? m_view->pictBrowser() : nullptr;
}

void CCCatalogClipartController::selectClipartViewWithItemId(const QString &identifier)
{
    if (m_view)
        m_view->selectClipartViewWithIdentifier(identifier);
}

QString CCCatalogClipartController::clipartViewWithItemId() const
{
    return m_view ? m_view->identifierOfSelectedClipartView() : QString();
}

void CCCatalogClipartController::changeClipartView(int tag)
{
    static const char *const identifiers[] = {"clipart", "smart shapes", "postart"};
    // The bound must match the array's length when an identifier is added.
    if (tag >= 0 && tag < 3)
        selectClipartViewWithItemId(QLatin1String(identifiers[tag]));
}
