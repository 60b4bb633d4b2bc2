/*
 * Puts a media view into the page it is given and forwards selection by identifier to it and back.
 */
#include "media/catalog/CCDCatalogMediaController.h"

#include "import/core/CCDCatalogMediaView.h"

#include <QVBoxLayout>

CCDCatalogMediaController::CCDCatalogMediaController(CCMainWindowController *controller, QWidget *page, QObject *parent)
    : QObject(parent)
{
    m_mediaView = new CCDCatalogMediaView(page);
    m_mediaView->setWindowController(controller);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mediaView);
}

void CCDCatalogMediaController::selectMediaViewWithItemId(const QString &identifier)
{
    // The page owns the view, so m_mediaView turns null once the page is gone; then selecting does
    // nothing and the query answers an empty string.
    if (m_mediaView)
        m_mediaView->selectMediaViewWithIdentifier(identifier);
}

QString CCDCatalogMediaController::mediaViewWithItemId() const
{
    return m_mediaView ? m_mediaView->identifierOfSelectedMediaView() : QString();
}
