/*
 * Fills one picture grid from shape files, a category's index, keyword hits or web results, and
 * turns a click or drag on a cell into a change of the document. categoryPopup is the hub: it
 * cancels what runs, then shows the item chosen. Keyword and web answers arrive later through
 * callbacks, so m_keywordSearch and m_showingWebResults decide whether an answer still belongs in
 * the grid. m_shapesShown tells a click whether the cell is a shape or a picture. When a shared
 * library's index fails, index, categories and pictures all move to the program's own library
 * together.
 */
#include "media/catalog/CCPictBrowserView.h"

#include "document/CADocument.h"
#include "document/CCComponentsMimeData.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CCContentLibrary.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CDDImage.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/web/CCGoogleSearch.h"
#include "media/catalog/CCPictCatalog.h"
#include "media/clipart/CCClipArtCategories.h"
#include "media/clipart/CCSwishIndexer.h"
#include "model/CFTBoxField.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "platform/SettingsWriting.h"
#include "widgets/CCScrollViewWithText.h"
#include "widgets/CCSearchField.h"
#include "widgets/CCSearchFieldCell.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcClipArtCategories)

namespace {

const QString kSmartShapes = QStringLiteral("smart shapes");
// No item of the pop-up carries this data, so this identifier leaves the pop-up's current choice
// as it is.
const QString kPostArt = QStringLiteral("postart");
const QString kCategoryIndexKey = QStringLiteral("ClipArtCategoryIndex");

QString cc(const char *key)
{
    return FTLocalizedString(key, "cc");
}

int itemWithData(const QComboBox *popup, const QString &data)
{
    return popup->findData(data);
}

} // namespace

CCPictBrowserView::CCPictBrowserView(CCMainWindowController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("pictBrowserView"));
    setMinimumSize(kMinWidth, kMinHeight);
    // The content library's keyword index and category folder (the environment's
    // clipArtIndexPath and clipArtCategoriesIndexPath). The program's own index waits for the
    // first search.
    if (CCEnvironment::contentLibraryPath() != CCEnvironment::resourcePath())
        openKeywordIndex();
    // Read after openKeywordIndex, which may have refused the shared library: the content library
    // path then names another folder, and index and categories must come from the same library.
    m_categoryFolder = CCEnvironment::contentLibraryPath() + QStringLiteral("/ClipArt/English.lproj/CategoriesIndex");

    m_controlsBox = new QWidget(this);
    auto *controls = new QVBoxLayout(m_controlsBox);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(4);
    m_categoryPopup = new QComboBox(m_controlsBox);
    m_categoryPopup->setObjectName(QStringLiteral("clipartCategoryPopup"));
    m_categoryPopup->setToolTip(cc("Choose the category of clipart images"));
    // The pop-up spans the pane: its width follows the pane's, not its longest category (which
    // would have every category measured whenever the list is filled), and a narrow pane shows
    // the chosen one shortened.
    m_categoryPopup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_categoryPopup->setMinimumContentsLength(8);
    controls->addWidget(m_categoryPopup);
    auto *searchRow = new QHBoxLayout;
    m_searchLabel = new QLabel(cc("Search") + QLatin1Char(':'), m_controlsBox);
    m_searchField = new CCSearchField(m_controlsBox);
    m_searchField->setObjectName(QStringLiteral("clipartSearchField"));
    m_searchField->setToolTip(cc("Search images in clipart or Internet"));
    searchRow->addWidget(m_searchLabel);
    searchRow->addWidget(m_searchField, 1);
    const auto pageButton = [this, searchRow](const char *name, Qt::ArrowType arrow, const char *tip) {
        auto *button = new QToolButton(m_controlsBox);
        button->setObjectName(QLatin1String(name));
        button->setArrowType(arrow);
        button->setAutoRaise(true);
        button->setToolTip(cc(tip));
        button->hide();
        searchRow->addWidget(button);
        return button;
    };
    m_previousPageButton = pageButton("internetSearchPrev", Qt::LeftArrow, "Show the previous page");
    m_nextPageButton = pageButton("internetSearchNext", Qt::RightArrow, "Show the next page");
    connect(m_previousPageButton, &QToolButton::clicked, this, &CCPictBrowserView::searchInternetGoPrev);
    connect(m_nextPageButton, &QToolButton::clicked, this, &CCPictBrowserView::searchInternetGoNext);
    controls->addLayout(searchRow);
    m_searchMessage = new QLabel(m_controlsBox);
    m_searchMessage->setObjectName(QStringLiteral("clipartSearchMessage"));
    m_searchMessage->setWordWrap(true);
    m_searchMessage->hide();
    controls->addWidget(m_searchMessage);

    // The web image search: each result whose thumbnail arrived goes into its cell.
    m_googleSearch = new CCGoogleSearch(this);
    m_googleSearch->setAddAction([this](CCGoogleSearch *search, CCGoogleSearchItem *item) { dynamicAddImage(search, item); });
    m_googleSearch->setFinishAction([this](CCGoogleSearch *search, const QString &error) { webSearchFinished(search, error); });

    m_scrollView = new CCScrollViewWithText(this);
    m_scrollView->setDrawEmptyString(false);
    m_catalog = new CCPictCatalog;
    m_catalog->setClipArtFolders(CCEnvironment::clipArtPath(), CCEnvironment::thumbClipArtPath());
    m_catalog->attachToScrollArea(m_scrollView);
    // Builds the drag data of a smart shape: a temporary rectangle component is made, turned into
    // the kind named by the file, given its size and serialized. Null without a document, or when
    // the shape cannot be made or serialized.
    m_catalog->setShapeDragMaker([this](const std::shared_ptr<CCPictCell> &cell) -> QMimeData * {
        CADocument *document = m_controller ? m_controller->document() : nullptr;
        CFTCoreDoc *element = m_controller ? m_controller->ftDocument() : nullptr;
        if (!document || !element)
            return nullptr;
        const QString path = CCPictCell::pathOfReference(cell->imageRef());
        CFTComponent *shape = FTViewCreation::makeForTool(kToolRectangle, element);
        if (!shape)
            return nullptr;
        // The kind comes from the file's name without its last suffix, and must be set before the
        // size is asked for, as prepareShapeSize takes the kind.
        shape->setType(CFTBoxField::componentTypeByFileName(QFileInfo(path).completeBaseName()));
        const QSizeF size = m_controller->prepareShapeSize(shape->getType());
        shape->SetOrigin(0, 0);
        shape->SetSize(size.width(), size.height());
        FTComponentList list {shape};
        const QByteArray components = document->documentDataForComponents(&list);
        // The shape was needed only for the serialization; deleting it before the check for an
        // empty result frees it on both ways out.
        delete shape;
        if (components.isEmpty())
            return nullptr;
        auto *data = new QMimeData;
        data->setData(QLatin1String(CCComponentsMimeData::componentsMimeType()), components);
        // The PDF is an extra for targets that don't know the component format; the drag goes
        // ahead without it.
        const QByteArray pdf = CCComponentsRendering::pdf(components);
        if (!pdf.isEmpty())
            data->setData(QStringLiteral("application/pdf"), pdf);
        return data;
    });
    connect(m_catalog, &CCPictCatalog::cellActivated, this, &CCPictBrowserView::cellActivated);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    layout->addWidget(m_controlsBox, 0, Qt::AlignHCenter);
    layout->addWidget(m_scrollView, 1);

    // QComboBox emits activated for a user's choice only, also when the same item is chosen again.
    // Code that calls setCurrentIndex must therefore call categoryPopup itself if the grid is to
    // follow.
    connect(m_categoryPopup, QOverload<int>::of(&QComboBox::activated), this, [this](int) { categoryPopup(); });
    // Return in the field sends one of these two, whichever its mode is.
    connect(m_searchField, &CCSearchField::searchText, this, [this](CCSearchField *) { searchText(); });
    connect(m_searchField, &CCSearchField::searchInternet, this, [this](CCSearchField *) { searchInternet(); });
    connect(m_searchField, &CCSearchField::stopSearch, this, [this](CCSearchField *) { stopSearch(); });
    // Last, because it ends in categoryPopup, which uses the web search, the search field, the
    // message label, the catalog and the scroll view made above.
    fillCategoryPopup();
}

// Defined here, where CCSwishIndexer is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
CCPictBrowserView::~CCPictBrowserView() = default;

void CCPictBrowserView::openKeywordIndex()
{
    if (m_indexOpened)
        return;
    // Set before the attempt, so a failed open is not repeated at every search. Only
    // leaveFailedSharedLibrary clears it, to open the index of the other library.
    m_indexOpened = true;
    const auto indexIn = [](const QString &library) { return library + QStringLiteral("/ClipArt/English.lproj/clipart.idx"); };
    // The helper's start is awaited through the event loop (a helper that hangs would hold the
    // window): keywordIndexSettled answers the search typed meanwhile.
    const auto start = [this](const QString &index, QString *reason) {
        return CCSwishIndexer::start(index, this, [this] { keywordIndexSettled(); }, reason);
    };
    QString index = indexIn(CCEnvironment::contentLibraryPath());
    QString reason;
    m_swishIndex = start(index, &reason);
    // The fallback needs an index file that is there but cannot be started. A shared library with
    // no index file stays in use, with keyword search finding nothing. On a fallback, `index` and
    // `reason` are replaced, so the failure kept below is about the library finally used.
    if (!m_swishIndex && CCEnvironment::contentLibraryPath() != CCEnvironment::resourcePath() && QFileInfo::exists(index)) {
        // A shared library whose index is damaged: the program's own library is used instead.
        qCWarning(lcClipArtCategories).noquote()
            << QStringLiteral("The shared clip-art library's keyword index cannot be used (%1); using the program's own")
                   .arg(reason);
        CCContentLibrary::refuseSharedLibrary();
        index = indexIn(CCEnvironment::contentLibraryPath());
        m_swishIndex = start(index, &reason);
    }
    // A library without an index searches nothing, quietly; a damaged one says so.
    m_indexFailure = !m_swishIndex && QFileInfo::exists(index) ? reason : QString();
}

void CCPictBrowserView::keywordIndexSettled()
{
    if (!m_swishIndex || m_swishIndex->isStarting())
        return;
    // A shared library's helper that failed at its start gives way to the program's own library,
    // whose helper then starts in turn.
    leaveFailedSharedLibrary();
    // After a change of library the new helper may still be starting; its own settling calls this
    // method again and the pending search waits for that. With no helper left at all, the search
    // goes on, so that searchKeywords can show the reason.
    if ((m_swishIndex && m_swishIndex->isStarting()) || m_pendingSearch.isNull())
        return;
    // The text is moved out first: searchKeywords takes a reference and clears m_pendingSearch
    // through dropKeywordSearch, which would empty its own argument if the member were passed.
    searchKeywords(std::exchange(m_pendingSearch, QString()));
}

QString CCPictBrowserView::keywordIndexMessage() const
{
    // The two reasons exclude each other: m_indexFailure is set only when no index could be
    // opened, failure() is asked only of an index that was.
    QString reason = m_indexFailure;
    if (reason.isEmpty() && m_swishIndex)
        reason = m_swishIndex->failure();
    if (reason.isEmpty())
        return {};
    return cc("The clip art's keyword index could not be read, so the keyword search finds nothing (%1).").arg(reason);
}

QVariantList CCPictBrowserView::getClipArtCategoriesList() const
{
    return CCClipArtCategories::categoriesList(m_categoryFolder);
}

void CCPictBrowserView::fillCategoryPopup()
{
    fillCategoryItems();
    categoryPopup();
}

void CCPictBrowserView::fillCategoryItems()
{
    // Clearing and refilling moves the current index several times; listeners of the pop-up hear
    // none of it.
    QSignalBlocker block(m_categoryPopup);
    m_categoryPopup->clear();
    m_categoryPopup->addItem(cc("Smart Shapes"), kSmartShapes);
    m_categoryPopup->insertSeparator(1);
    for (const QVariant &entry : getClipArtCategoriesList()) {
        const QVariantMap e = entry.toMap();
        m_categoryPopup->addItem(e.value(QStringLiteral("catTitle")).toString(), e.value(QStringLiteral("catName")));
    }
    // Without categories the list is just Smart Shapes, a separator and "Search Result". With
    // three it is Smart Shapes at 0, a separator at 1, the categories at 2 to 4, a separator at 5
    // and "Search Result" at 6.
    if (m_categoryPopup->count() > 2)
        m_categoryPopup->insertSeparator(m_categoryPopup->count());
    // Carries no data; it is recognized by being the last item, so nothing may be added after it.
    m_categoryPopup->addItem(cc("Search Result"));
    const QString identifier = CAEnvironment::clipartViewItemId();
    if (identifier == kSmartShapes)
        m_categoryPopup->setCurrentIndex(itemWithData(m_categoryPopup, kSmartShapes));
    else if (identifier != kPostArt)
        selectClipartCategory();
}

// Selects the remembered category without showing it; callers that want the grid changed call
// categoryPopup afterwards. With no categories it selects item 0, Smart Shapes.
void CCPictBrowserView::selectClipartCategory()
{
    const int count = m_categoryPopup->count();
    // Categories are items 2 ... categories + 1 (a separator and "Search Result" follow).
    const int categories = std::max(0, count - 4);
    int index = 0;
    if (count > 2 && categories > 0) {
        QSettings settings;
        const QVariant stored = settings.value(kCategoryIndexKey);
        if (stored.isValid()) {
            // The setting counts categories from 0, the pop-up from 2. With 10 categories a stored
            // 3 selects item 5, a stored 50 gives 52 and is cut to 11, and a stored -4 gives -2
            // and is raised to 2.
            index = stored.toInt() + 2;
            // A remembered category beyond the list is the last one.
            if (index != 0 && index > categories + 1)
                index = categories + 1;
            if (index < 2)
                index = 2;
        } else {
            index = count >= 8 ? 6 : 2;
        }
    }
    m_categoryPopup->setCurrentIndex(index);
}

// Leaves m_searchString and m_isInternetSearch alone: the field is emptied, but chooseSearchResult
// still needs them to repeat the last search.
void CCPictBrowserView::resetControls()
{
    // The grid is about to show something else: a running web search stops filling it.
    m_googleSearch->stop();
    m_showingWebResults = false;
    updateSearchButtons();
    showSearchMessage(QString());
    QSignalBlocker block(m_searchField);
    m_searchField->setDoubleValue(0);
    m_searchField->clear();
    m_searchField->searchCell()->setLength(0);
    // The menu's first action stands for the collection and its second for the Internet (see
    // startInternetSearch), so the order of the menu matters.
    if (QMenu *menu = m_searchField->searchCell()->menu(); menu && !menu->actions().isEmpty())
        m_searchField->searchCell()->switchToCollection(menu->actions().first());
}

// The new number makes answers under way obsolete. If search 4 was asked and a category is then
// chosen, the number becomes 5, and keywordsAnswered discards the hits that arrive for 4.
void CCPictBrowserView::dropKeywordSearch()
{
    m_pendingSearch = QString();
    ++m_keywordSearch;
}

// Cancelling comes first, so that neither late hits nor late thumbnails land in the grid the
// chosen item is about to fill.
void CCPictBrowserView::categoryPopup()
{
    dropKeywordSearch();
    resetControls();
    const int index = m_categoryPopup->currentIndex();
    const bool shapes = m_categoryPopup->itemData(index).toString() == kSmartShapes;
    if (shapes)
        chooseBasicShapes();
    else if (index == m_categoryPopup->count() - 1)
        chooseSearchResult();
    else
        chooseClipArtCategory();
    // "Search Result" is not remembered: the stored identifier keeps its former value, so the next
    // launch opens on shapes or clip art and not on a search.
    if (shapes)
        CAEnvironment::setClipartViewItemId(kSmartShapes);
    else if (index != m_categoryPopup->count() - 1)
        CAEnvironment::setClipartViewItemId(QStringLiteral("clipart"));
}

void CCPictBrowserView::chooseClipArtCategory()
{
    const int index = m_categoryPopup->currentIndex();
    const QString name = m_categoryPopup->itemData(index).toString();
    // Each category's index is read once and kept. A failed read is not kept: the grid is shown
    // empty and the file is tried again the next time the category is chosen.
    if (!m_categoryIndex.contains(name) && !name.isEmpty()) {
        const QString file = m_categoryFolder + QLatin1Char('/') + name + QStringLiteral(".idx");
        QVariantList records;
        if (CCClipArtCategories::readCategoryIndex(file, &records))
            m_categoryIndex.insert(name, records);
        else
            qCWarning(lcClipArtCategories).noquote() << QStringLiteral("Error while loading category index '%1'").arg(file);
    }
    m_catalog->changeBySearch(m_categoryIndex.value(name), CCEnvironment::clipArtPath());
    m_scrollView->verticalScrollBar()->setValue(0);
    // Kept only when it changed: the launch chooses the stored category again, and a write
    // rewrites and syncs the whole settings file.
    QSettings settings;
    setSettingIfChanged(settings, kCategoryIndexKey, index - 2);
    m_shapesShown = false;
}

void CCPictBrowserView::chooseBasicShapes()
{
    const QString folder = CCEnvironment::basicShapePath();
    // Without the folder both the grid and m_shapesShown stay as they were, so the flag still
    // matches the cells a click can hit.
    if (!QFileInfo(folder).isDir())
        return;
    // The shapes are pictures of the common formats: asking the image plugins which formats
    // they read would load every one of them at launch, where the shapes are shown.
    const QStringList vectors{QStringLiteral("eps"), QStringLiteral("ps"), QStringLiteral("hpi"), QStringLiteral("pdf")};
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (vectors.contains(suffix) || CDDImage::isRasterSuffix(suffix))
            files << QDir(folder).relativeFilePath(path);
    }
    // QDirIterator promises no order; sorting by relative path keeps the shapes in the same places
    // each time.
    files.sort();
    QVariantList records;
    // The name is relative to the folder handed to the catalog: "arrows/left.pdf" keeps its
    // subfolder in the name and gets the hint "left".
    for (const QString &file : files)
        records.append(QVariantMap {{QStringLiteral("name"), file},
                                    {QStringLiteral("hint"), QFileInfo(file).completeBaseName()}});
    m_catalog->changeBySearch(records, folder);
    m_scrollView->verticalScrollBar()->setValue(0);
    m_shapesShown = true;
}

// Repeats the last search by its kind, since resetControls has emptied the field and stopped the
// web search. Before any search m_searchString is null and the grid is just emptied.
void CCPictBrowserView::chooseSearchResult()
{
    m_shapesShown = false;
    if (!m_searchString.isNull()) {
        if (m_isInternetSearch) {
            startInternetSearch(m_searchString);
            return;
        }
        m_searchField->setText(m_searchString);
        searchText();
        return;
    }
    m_catalog->changeBySearch({}, CCEnvironment::clipArtPath());
}

// Acts only on a shared library whose helper reports a failure. Once the program's own library is
// in use it returns false, which ends the chain of repeated searches from keywordsAnswered.
bool CCPictBrowserView::leaveFailedSharedLibrary()
{
    if (!m_swishIndex || m_swishIndex->failure().isEmpty()
        || CCEnvironment::contentLibraryPath() == CCEnvironment::resourcePath())
        return false;
    // The shared library's index passed the checks when it was opened and failed at a search:
    // the program's own library takes its place from now on, its pictures and categories too.
    qCWarning(lcClipArtCategories).noquote()
        << QStringLiteral("The shared clip-art library's keyword index cannot be used (%1); using the program's own")
               .arg(m_swishIndex->failure());
    // Comes before everything below, because the reopened index, the category folder and the
    // clip-art folders are all taken from the environment's current library.
    CCContentLibrary::refuseSharedLibrary();
    m_swishIndex.reset();
    m_indexFailure.clear();
    // openKeywordIndex returns at once while this is set.
    m_indexOpened = false;
    openKeywordIndex();
    m_categoryFolder = CCEnvironment::contentLibraryPath() + QStringLiteral("/ClipArt/English.lproj/CategoriesIndex");
    // Records read from the shared library are kept under category names that the other library
    // may use too, so they must not survive the change.
    m_categoryIndex.clear();
    m_catalog->setClipArtFolders(CCEnvironment::clipArtPath(), CCEnvironment::thumbClipArtPath());
    fillCategoryItems();
    return true;
}

void CCPictBrowserView::searchKeywords(const QString &text)
{
    // The program's own index is opened here, at the first search; later calls return at once.
    openKeywordIndex();
    // Raises the search number before it is captured below, so this search makes each earlier one
    // obsolete and its own answer matches.
    dropKeywordSearch();
    // "Search Result" is empty until the helper answered (keywordsAnswered).
    m_catalog->changeBySearch({}, CCEnvironment::clipArtPath());
    if (m_swishIndex && m_swishIndex->isStarting()) {
        // Asked once the helper is ready (keywordIndexSettled).
        m_pendingSearch = text;
        return;
    }
    if (!m_swishIndex) {
        showSearchMessage(keywordIndexMessage());
        return;
    }
    // The helper gets lower case, while the callback keeps the text as typed for a repeat in the
    // other library.
    m_swishIndex->searchKeywords(text.toLower(), this, [this, text, search = m_keywordSearch](const QVariantList &hits) {
        keywordsAnswered(search, text, hits);
    });
}

void CCPictBrowserView::keywordsAnswered(int search, const QString &text, const QVariantList &hits)
{
    if (search != m_keywordSearch)
        return; // another search, a category or the web took its place
    // Checked before the hits are shown: hits from an index that failed are dropped, and the same
    // text is asked again of the program's own library.
    if (leaveFailedSharedLibrary()) {
        // Made again in the program's own library.
        searchKeywords(text);
        return;
    }
    m_catalog->changeBySearch(hits, CCEnvironment::clipArtPath());
    m_scrollView->verticalScrollBar()->setValue(0);
    showSearchMessage(keywordIndexMessage());
}

// Shows the keyword hits and remembers the text, so that "Search Result" can repeat the search. An
// empty field leaves the grid and the pop-up unchanged and just gets the focus.
void CCPictBrowserView::searchText()
{
    const QString text = m_searchField->text();
    if (!text.isEmpty()) {
        m_googleSearch->stop();
        m_showingWebResults = false;
        showSearchMessage(QString());
        m_searchField->setDoubleValue(0);
        searchKeywords(text);
        QSignalBlocker block(m_categoryPopup);
        m_categoryPopup->setCurrentIndex(m_categoryPopup->count() - 1);
        m_scrollView->verticalScrollBar()->setValue(0);
        m_shapesShown = false;
    }
    m_searchField->setFocus();
    m_searchString = text;
    m_isInternetSearch = false;
    // Comes after the two assignments above, which decide whether the page buttons may be enabled.
    updateSearchButtons();
}

void CCPictBrowserView::searchInternet()
{
    // Keyword hits still on their way would otherwise replace the web cells.
    dropKeywordSearch();
    const QString text = m_searchField->text();
    if (!text.isEmpty()) {
        m_googleSearch->stop();
        m_googleSearch->setSearchString(text);
        requestWebResults();
    } else {
        m_searchField->setFocus();
    }
    m_searchString = text;
    m_isInternetSearch = true;
    updateSearchButtons();
}

void CCPictBrowserView::searchInternetGoNext()
{
    showInternetResultsFrom(m_googleSearch->firstResult() + CCGoogleSearch::kMaxResults);
}

void CCPictBrowserView::searchInternetGoPrev()
{
    showInternetResultsFrom(m_googleSearch->firstResult() - CCGoogleSearch::kMaxResults);
}

// Shared by both page buttons. With sets of 64, "next" from result 0 asks for 64 and "previous"
// from 64 for 0; "previous" from 0 gives -64, which is refused and puts the focus into the field.
void CCPictBrowserView::showInternetResultsFrom(int first)
{
    if (!m_searchString.isEmpty() && m_isInternetSearch && first >= 0) {
        // The query held stays; only the set of results shown moves.
        m_googleSearch->showResultsFrom(first);
        requestWebResults();
    } else {
        m_searchField->setFocus();
    }
    updateSearchButtons();
}

void CCPictBrowserView::requestWebResults()
{
    showSearchMessage(QString());
    m_searchField->setMinValue(0);
    // The field's value counts arrived thumbnails: dynamicAddImage adds 1 for each, up to one full
    // set of results.
    m_searchField->setMaxValue(CCGoogleSearch::kMaxResults);
    m_searchField->setDoubleValue(0);
    m_catalog->clearMatrix();
    m_catalog->prepareMatrixWithSender();
    // The cells are prepared and this flag is set before the request goes out, because
    // dynamicAddImage and webSearchFinished ignore whatever comes while it is false.
    m_showingWebResults = true;
    m_googleSearch->feachNextTuples();
    QSignalBlocker block(m_categoryPopup);
    m_categoryPopup->setCurrentIndex(m_categoryPopup->count() - 1);
    m_scrollView->verticalScrollBar()->setValue(0);
    m_shapesShown = false;
    setFocus();
}

void CCPictBrowserView::updateSearchButtons()
{
    // The buttons stay hidden: a search shows its first 64 results and no more.
    const bool shown = m_showingWebResults && m_isInternetSearch && !m_searchString.isEmpty();
    // "Previous" needs only an earlier set; "next" also waits until the search is idle, since only
    // then is it known whether more results follow.
    m_previousPageButton->setEnabled(shown && m_googleSearch->firstResult() > 0);
    m_nextPageButton->setEnabled(shown && !m_googleSearch->isInUse() && m_googleSearch->hasMoreResults());
}

void CCPictBrowserView::startInternetSearch(const QString &text)
{
    {
        // Text and mode are set with the field's signals blocked, so that the only search started
        // is the explicit one below.
        QSignalBlocker block(m_searchField);
        m_searchField->setText(text);
        m_searchField->searchCell()->setLength(int(text.size()));
        if (QMenu *menu = m_searchField->searchCell()->menu(); menu && menu->actions().size() > 1)
            m_searchField->searchCell()->switchToInternet(menu->actions().at(1));
    }
    searchInternet();
}

void CCPictBrowserView::stopSearch()
{
    m_googleSearch->stop();
    // Thumbnails already shown stay, and so does m_showingWebResults, as the grid still holds web
    // cells; only cells that are still loading are cleared.
    if (m_showingWebResults)
        m_catalog->clearLoadingCells();
    m_searchField->setDoubleValue(0);
    updateSearchButtons();
}

void CCPictBrowserView::dynamicAddImage(CCGoogleSearch *search, CCGoogleSearchItem *item)
{
    if (!m_showingWebResults || search != m_googleSearch)
        return;
    m_searchField->setDoubleValue(m_searchField->doubleValue() + 1);
    // The cell is the item's position in the search's list, not the order of arrival: if the
    // thumbnail of result 5 comes before that of result 2, each still lands in its own cell.
    m_catalog->dynamicAddImage(int(search->parsedItems().indexOf(item)), item->thumbnail(), item->urlImage().toString(),
                               item->getWebSite(), item->content(), item->title());
}

void CCPictBrowserView::webSearchFinished(CCGoogleSearch *search, const QString &error)
{
    if (!m_showingWebResults || search != m_googleSearch)
        return;
    // The pages are in: cells beyond the results found are no longer pending.
    m_catalog->trimPendingCells(search->itemCount());
    // The search is no longer busy, so "next" can become enabled now.
    updateSearchButtons();
    // An error is shown in preference to the message for no results. In both cases the progress
    // goes back to 0; after a search with results it stays where the thumbnails left it.
    if (!error.isEmpty()) {
        m_searchField->setDoubleValue(0);
        showSearchMessage(error);
    } else if (search->itemCount() == 0) {
        m_searchField->setDoubleValue(0);
        showSearchMessage(cc("No pictures were found on the Internet."));
    }
}

void CCPictBrowserView::showSearchMessage(const QString &message)
{
    m_searchMessage->setText(message);
    m_searchMessage->setVisible(!message.isEmpty());
}

void CCPictBrowserView::selectCategoryPopupWithIdentifier(const QString &identifier)
{
    if (identifier == kSmartShapes || identifier == kPostArt) {
        // An identifier without an item gives -1 and leaves the choice alone; categoryPopup then
        // shows the current item again.
        const int index = itemWithData(m_categoryPopup, identifier);
        if (index >= 0)
            m_categoryPopup->setCurrentIndex(index);
    } else {
        selectClipartCategory();
    }
    categoryPopup();
}

QString CCPictBrowserView::identifierOfCategoryPopup() const
{
    // "Search Result" has no data and so answers "clipart", like the categories.
    const QString data = m_categoryPopup->currentData().toString();
    return data == kSmartShapes || data == kPostArt ? data : QStringLiteral("clipart");
}

void CCPictBrowserView::cellActivated(int index)
{
    // The shared pointer keeps the cell alive while the document changes, even if the grid drops
    // it meanwhile.
    const std::shared_ptr<CCPictCell> cell = m_catalog->cellAt(index);
    if (!cell || !m_controller)
        return;
    const QString reference = cell->imageRef();
    // Shape cells go by name: "left.pdf" asks the window for the shape "left", the same name a
    // drag derives the kind from. No picture is placed.
    if (m_shapesShown) {
        m_controller->replaceBasicShapeWithName(QFileInfo(CCPictCell::pathOfReference(reference)).completeBaseName());
        return;
    }
    CCContentMakers *makers = CCContentMakers::of(m_controller);
    if (!makers)
        return;
    // The kind of reference decides where the full picture comes from: the image registry for a
    // web result, the clip-art folder or a file path.
    switch (CCPictCell::referenceKind(reference)) {
    case CCPictCell::Kind::WebResult:
        // The placeholder named by the result: the design downloads the full picture.
        if (CDDImageRef image = CDDImageRegistry::imageNamed(reference))
            makers->replaceImageNamed(reference, image);
        return;
    case CCPictCell::Kind::ClipArt:
        if (reference.startsWith(QLatin1String("FULLSIZE_"))) {
            makers->replaceImageNamed(reference, CDDImageRegistry::imageNamed(reference));
            return;
        }
        // The thumbnail can be there without its full picture. The cell is then marked and
        // redrawn, and the document stays unchanged.
        if (!QFileInfo(CCEnvironment::clipArtPath() + QLatin1Char('/') + reference).isReadable()) {
            cell->setFullImageExist(false);
            m_catalog->update();
            return;
        }
        makers->replaceImageNamed(reference);
        return;
    case CCPictCell::Kind::File: {
        // The image is loaded under its reference as name; one that cannot be read or has no size
        // marks the cell, as for missing clip art.
        const CDDImageRef image = CDDImageRegistry::imageOfFile(CCPictCell::pathOfReference(reference), reference);
        if (!image || image->width() <= 0 || image->height() <= 0) {
            cell->setFullImageExist(false);
            m_catalog->update();
            return;
        }
        makers->replaceImageNamed(reference, image);
        return;
    }
    default:
        return;
    }
}

void CCPictBrowserView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The control group: 0.9 of the view, 120 ... 250 wide.
    const int width = std::clamp(int(0.9 * this->width()), 120, 250);
    m_controlsBox->setFixedWidth(width);
}
