#pragma once

#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <memory>

class CCMainWindowController;
class CCPictCatalog;
class CCScrollViewWithText;
class CCSearchField;
class CCSwishIndexer;
class QComboBox;
class QLabel;

// The clip-art browser: a category pop-up ("Smart Shapes", the library's categories, "Search
// Result"), a keyword search field and the picture grid. A click on a picture puts it into the
// window's selected pictures and filled shapes, or inserts it (one undo step); a click on a
// smart shape changes the selected shapes' kind or inserts one; a drag carries the picture or
// a ready-made shape. The category chosen and the sub-view ("clipart", "smart shapes") are
// remembered ("ClipArtCategoryIndex", the environment's clip-art view identifier).
class CCPictBrowserView : public QWidget
{
    Q_OBJECT
public:
    explicit CCPictBrowserView(CCMainWindowController *controller, QWidget *parent = nullptr);
    ~CCPictBrowserView() override;

    QComboBox *categoryPopupButton() const { return m_categoryPopup; }
    CCSearchField *searchField() const { return m_searchField; }
    CCPictCatalog *pictCatalog() const { return m_catalog; }

    void fillCategoryPopup();
    // The pop-up's action: resets the search controls, then shows the chosen item.
    void categoryPopup();
    // "smart shapes" and "postart" select their item when there is one; anything else the
    // remembered category. Then categoryPopup().
    void selectCategoryPopupWithIdentifier(const QString &identifier);
    QString identifierOfCategoryPopup() const;
    // The keyword search of the field's text (lower case): exact hits, then widened ones.
    void searchText();
    // The search's records (also what a test reads).
    QVariantList pathsForKeywords(const QString &query) const;

    // The categories of the library ({"catName", "catTitle"}, sorted by title).
    QVariantList getClipArtCategoriesList() const;

    static constexpr int kMinWidth = 80, kMinHeight = 50;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void resetControls();
    void selectClipartCategory();
    void chooseBasicShapes();
    void chooseSearchResult();
    void chooseClipArtCategory();
    void cellActivated(int index);

    QPointer<CCMainWindowController> m_controller;
    QComboBox *m_categoryPopup = nullptr;
    CCSearchField *m_searchField = nullptr;
    QLabel *m_searchLabel = nullptr;
    CCScrollViewWithText *m_scrollView = nullptr;
    CCPictCatalog *m_catalog = nullptr;
    QWidget *m_controlsBox = nullptr;
    std::unique_ptr<CCSwishIndexer> m_swishIndex;
    QHash<QString, QVariantList> m_categoryIndex;
    QString m_categoryFolder;
    QString m_searchString; // null before any search
    bool m_shapesShown = false;
};
