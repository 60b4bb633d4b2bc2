#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class CCCatalogPictureView;
class CCDDesignBrowserView;
class CCMainWindowController;
class QComboBox;
class QStackedWidget;

// The Design pane: an inner tab view of four sub-views, "generators" (the picture collection),
// "collages", "backgrounds" and "pictures" (the picture sources pane: photo libraries and a
// folder of the disk, made when first shown), chosen by a pop-up; the choice is remembered
// through the environment's design view identifier. Each sub-view holds its browser; the browser shown is
// loaded on first display and validated on every showing, and the add buttons follow the
// window's selection.
class CCDCatalogDesignView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDCatalogDesignView(CCMainWindowController *controller = nullptr, QWidget *parent = nullptr);
    // An identifier that names no sub-view keeps the current one.
    void selectDesignViewWithIdentifier(const QString &identifier);
    QString identifierOfSelectedDesignView() const;
    QComboBox *importSourcePopup() const { return m_importSourcePopup; }
    QStackedWidget *tabView() const { return m_tabView; }
    // The page of a sub-view, where its browser goes.
    QWidget *browserPage(const QString &identifier) const;
    CCDDesignBrowserView *generatorsBrowserView() const { return m_generatorsBrowserView; }
    CCDDesignBrowserView *collagesBrowserView() const { return m_collagesBrowserView; }
    CCDDesignBrowserView *backgroundsBrowserView() const { return m_backgroundsBrowserView; }
    // The picture sources pane, once shown.
    CCCatalogPictureView *pictureView() const { return m_pictureView; }
    // Tells the browsers about the window (the one shown gets it, the others none).
    void updateBrowsers();

private:
    QPointer<CCMainWindowController> m_controller;
    CCDDesignBrowserView *m_generatorsBrowserView = nullptr;
    CCDDesignBrowserView *m_collagesBrowserView = nullptr;
    CCDDesignBrowserView *m_backgroundsBrowserView = nullptr;
    CCCatalogPictureView *m_pictureView = nullptr;
    bool m_updateScheduled = false;
    QStackedWidget *m_tabView = nullptr;
    QComboBox *m_importSourcePopup = nullptr;
};

class CCDCatalogDesignController : public QObject
{
    Q_OBJECT
public:
    CCDCatalogDesignController(CCMainWindowController *controller, QWidget *page, QObject *parent = nullptr);
    CCDCatalogDesignView *view() const { return m_designView; }
    void selectDesignViewWithItemId(const QString &identifier);
    QString designViewWithItemId() const;
    // A tagged control: 0 "generators", 1 "collages", 2 "backgrounds", anything else nothing (the
    // pop-up and Window > Gallery > Pictures show "pictures").
    void changeDesignView(int tag);

private:
    QPointer<CCDCatalogDesignView> m_designView;
};
