/*
 * Declares the thin object through which callers reach one media view and its selection by string
 * identifier.
 */
#pragma once

#include "import/core/CCDCatalogMediaView.h"

#include <QObject>
#include <QPointer>

class CCDCatalogMediaView;
class CCMainWindowController;
class QWidget;

// Stands between the catalog panel and the import pane.
class CCDCatalogMediaController : public QObject
{
    Q_OBJECT
public:
    CCDCatalogMediaController(CCMainWindowController *controller, QWidget *page, QObject *parent = nullptr);
    CCDCatalogMediaView *view() const { return m_mediaView; }
    void selectMediaViewWithItemId(const QString &identifier);
    QString mediaViewWithItemId() const;

private:
    // Not owned here: the view is a child of the page, and QPointer becomes null with it.
    QPointer<CCDCatalogMediaView> m_mediaView;
};
