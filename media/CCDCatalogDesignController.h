#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QStackedWidget;

// The Design pane: an inner tab view of three sub-views, "generators" (the picture collection),
// "collages" and "backgrounds", chosen by a pop-up; the choice is remembered through the
// environment's design view identifier. The sub-views hold the browsers of their own pieces and
// stay empty until those are part of the program.
class CCDCatalogDesignView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDCatalogDesignView(QWidget *parent = nullptr);
    // An identifier that names no sub-view keeps the current one.
    void selectDesignViewWithIdentifier(const QString &identifier);
    QString identifierOfSelectedDesignView() const;
    QComboBox *importSourcePopup() const { return m_importSourcePopup; }
    QStackedWidget *tabView() const { return m_tabView; }
    // The page of a sub-view, where its browser goes.
    QWidget *browserPage(const QString &identifier) const;

private:
    QStackedWidget *m_tabView = nullptr;
    QComboBox *m_importSourcePopup = nullptr;
};

class CCDCatalogDesignController : public QObject
{
    Q_OBJECT
public:
    CCDCatalogDesignController(QWidget *page, QObject *parent = nullptr);
    CCDCatalogDesignView *view() const { return m_designView; }
    void selectDesignViewWithItemId(const QString &identifier);
    QString designViewWithItemId() const;
    // A tagged control: 0 "generators", 1 "collages", 2 "backgrounds", anything else nothing.
    void changeDesignView(int tag);

private:
    QPointer<CCDCatalogDesignView> m_designView;
};
