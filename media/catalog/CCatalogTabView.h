#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class CCCatalogClipartController;
class CCDCatalogDesignController;
class CCDCatalogMediaController;
class CCMainWindowController;
class QStackedWidget;

// The catalog panel of a document window's source panel: three panes, Media "import" (the
// import pane), Design "design" and Clip art "clipart", on the window's pages. A pane's content
// is made the first time the pane is selected, so a window that never shows a pane never builds
// it; the pane selected last is remembered ("FTImportMediaItemId"). The window's toolbar
// (source buttons) and menus select the panes through the window.
class CCatalogTabView : public QObject
{
    Q_OBJECT
public:
    // Attaches to the window's source panel (once per window).
    static CCatalogTabView *install(CCMainWindowController *controller);
    static CCatalogTabView *of(CCMainWindowController *controller);

    // The one path of every pane selection: builds the pane on first use, then shows it.
    void selectTabViewItemAtIndex(int index);
    // An identifier that names no pane keeps the current one.
    void selectTabViewWithIdentifier(const QString &identifier);
    QString selectedIdentifier() const;

    void selectMediaSubViewWithIdentifier(const QString &identifier);
    void selectDesignSubViewWithIdentifier(const QString &identifier);
    // What the panes show; "" for a pane never selected.
    QString mediaSubViewWithIdentifier() const;
    QString designSubViewWithIdentifier() const;

    CCDCatalogMediaController *importMediaController() const { return m_importController; }
    CCDCatalogDesignController *designController() const { return m_designController; }
    CCCatalogClipartController *clipartController() const { return m_clipartController; }

private:
    explicit CCatalogTabView(CCMainWindowController *controller);
    void loadPane(int index);

    QPointer<CCMainWindowController> m_controller;
    QPointer<QStackedWidget> m_tabs;
    CCDCatalogMediaController *m_importController = nullptr;
    CCDCatalogDesignController *m_designController = nullptr;
    CCCatalogClipartController *m_clipartController = nullptr;
    bool m_selecting = false;
};
