#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class CCMainWindowController;
class CCPictBrowserView;

// The Clip art pane of a window's catalog panel: the clip-art browser on the pane's page.
class CCCatalogClipartView : public QWidget
{
    Q_OBJECT
public:
    CCCatalogClipartView(CCMainWindowController *controller, QWidget *parent = nullptr);
    CCPictBrowserView *pictBrowser() const { return m_browser; }
    // "clipart" (a category), "smart shapes" or "postart"; the window's selection is shown again.
    void selectClipartViewWithIdentifier(const QString &identifier);
    QString identifierOfSelectedClipartView() const;

private:
    QPointer<CCMainWindowController> m_controller;
    CCPictBrowserView *m_browser = nullptr;
};

class CCCatalogClipartController : public QObject
{
    Q_OBJECT
public:
    // Builds the pane into `page` (which takes a layout holding it).
    CCCatalogClipartController(CCMainWindowController *controller, QWidget *page, QObject *parent = nullptr);
    CCCatalogClipartView *view() const { return m_view; }
    CCPictBrowserView *pictBrowser() const;
    void selectClipartViewWithItemId(const QString &identifier);
    QString clipartViewWithItemId() const;
    // A tagged control: 0 "clipart", 1 "smart shapes", 2 "postart", anything else nothing.
    void changeClipartView(int tag);

private:
    QPointer<CCCatalogClipartView> m_view;
};
