#pragma once

#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <memory>

class CCGoogleSearch;
class CCGoogleSearchItem;
class CCMainWindowController;
class CCPictCatalog;
class CCScrollViewWithText;
class CCSearchField;
class CCSwishIndexer;
class QComboBox;
class QLabel;
class QToolButton;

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

    // Fills the pop-up with the content library's categories (fillCategoryItems), then shows
    // the chosen item.
    void fillCategoryPopup();
    // The pop-up's action: resets the search controls, then shows the chosen item.
    void categoryPopup();
    // "smart shapes" and "postart" select their item when there is one; anything else the
    // remembered category. Then categoryPopup().
    void selectCategoryPopupWithIdentifier(const QString &identifier);
    QString identifierOfCategoryPopup() const;
    // The keyword search of the field's text (lower case): exact hits, then widened ones, shown
    // once the search helper answered (the window never waits for it).
    void searchText();

    // The web search of the field's text (field in its Internet mode): 64 pending cells, then
    // the results as their thumbnails arrive; "Search Result" is selected.
    void searchInternet();
    // Puts the text into the field, switches it to the Internet and searches (the menu's
    // Insert > Image > Search on the Internet…).
    void startInternetSearch(const QString &text);
    // The field's stop button: the web search stops and the pending cells are emptied.
    void stopSearch();
    bool isInternetSearch() const { return m_isInternetSearch; }
    CCGoogleSearch *googleSearch() const { return m_googleSearch; }
    // Why the last web search showed nothing, or why the keyword search cannot search (a damaged
    // keyword index); hidden while there is nothing to say.
    QLabel *searchMessage() const { return m_searchMessage; }

    // The web result page buttons beside the search field, always hidden (a search shows its
    // first 64 results). While the grid holds web results, "next" is enabled when the set shown
    // came full, 64 results, and its pages are in, and shows the 64 results after it; "previous"
    // (enabled after a "next") the 64 before it, each as a web search does: pending cells, then
    // the results as their thumbnails arrive.
    QToolButton *nextPageButton() const { return m_nextPageButton; }
    QToolButton *previousPageButton() const { return m_previousPageButton; }
    void searchInternetGoNext();
    void searchInternetGoPrev();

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
    void dynamicAddImage(CCGoogleSearch *search, CCGoogleSearchItem *item);
    void webSearchFinished(CCGoogleSearch *search, const QString &error);
    void showSearchMessage(const QString &message);
    // Shows the page buttons of web results and enables those that lead somewhere.
    void updateSearchButtons();
    // Shows the web results from number `first` on (searchInternetGoNext, searchInternetGoPrev).
    void showInternetResultsFrom(int first);
    // Pending cells in the grid and "Search Result" chosen, then the first page of the search's
    // set of results asked for.
    void requestWebResults();

    QPointer<CCMainWindowController> m_controller;
    QComboBox *m_categoryPopup = nullptr;
    CCSearchField *m_searchField = nullptr;
    QLabel *m_searchLabel = nullptr;
    CCScrollViewWithText *m_scrollView = nullptr;
    CCPictCatalog *m_catalog = nullptr;
    QWidget *m_controlsBox = nullptr;
    // Opens the content library's keyword index; a damaged one of a shared library makes the
    // program use its own library (CCContentLibrary::refuseSharedLibrary), a damaged one
    // of its own leaves the browser without an index and keeps the reason (m_indexFailure).
    // A shared library's index is opened when the pane is built (which library the pane shows
    // hangs on it); the program's own is opened by the first keyword search, so that building
    // the pane starts no search helper. The helper's start is not waited for
    // (CCSwishIndexer::start): keywordIndexSettled follows it.
    void openKeywordIndex();
    // The helper's start settled: a shared library's that failed gives way to the program's own
    // library (leaveFailedSharedLibrary); once an index answers or has failed, the search typed
    // meanwhile is made.
    void keywordIndexSettled();
    // The keyword search of `text` into the grid, its failure said under the field; kept in
    // m_pendingSearch while the helper starts, then asked of the helper without waiting
    // (keywordsAnswered shows its hits).
    void searchKeywords(const QString &text);
    // The hits of keyword search number `search` of `text`: shown unless something else took
    // its place meanwhile; a shared library's index that failed at it gives way first.
    void keywordsAnswered(int search, const QString &text, const QVariantList &hits);
    // The keyword search pending (typed while the helper starts, or asked of it) is not shown.
    void dropKeywordSearch();
    // After a search: when the shared library's index failed at it (damaged past what the
    // checks at open see), the program's own library replaces the shared one for the index,
    // the pictures and the categories; true when it did, so that the search is made again.
    bool leaveFailedSharedLibrary();
    // The pop-up's items: Smart Shapes, the categories, "Search Result"; the remembered item
    // chosen, nothing shown.
    void fillCategoryItems();
    // The message said when the keyword search cannot search (empty when it can).
    QString keywordIndexMessage() const;

    mutable std::unique_ptr<CCSwishIndexer> m_swishIndex;
    mutable QString m_indexFailure;
    mutable bool m_indexOpened = false;
    QString m_pendingSearch; // the search typed while the helper starts (null when none)
    int m_keywordSearch = 0; // the number of the keyword search whose hits are shown when they come
    QHash<QString, QVariantList> m_categoryIndex;
    QString m_categoryFolder;
    QString m_searchString; // null before any search
    bool m_shapesShown = false;
    bool m_isInternetSearch = false;
    bool m_showingWebResults = false; // the grid holds the web search's cells
    CCGoogleSearch *m_googleSearch = nullptr;
    QLabel *m_searchMessage = nullptr;
    QToolButton *m_nextPageButton = nullptr;
    QToolButton *m_previousPageButton = nullptr;
};
