/*
 * Carries out the page and master page commands of one document window: adding, deleting, moving
 * and selecting pages, assigning master pages, and changing page size and orientation. The changes
 * to the page list go through the core document, register an inverse through `registerUndo`, then
 * refresh the window and post notices to the thumbnail panels. Inverses are these same methods run
 * with the recorded values, so running one registers the step back, which makes redo work. The
 * page shown lives in the view as `pageIndex` or `masterIndex`, chosen by `masterMode`, and the
 * selected pages are reset from it whenever `currentSide` is reported as changed. The constructor
 * sets up observers and actions; `windowDidLoad` has to run before the preview panel or the
 * document's requests are served.
 */
#include "mainwindow/CCPageCommands.h"

#include "document/CADocument.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCDesignElementStrip.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCPageCommentController.h"
#include "mainwindow/CCPagesPreview.h"
#include "model/CFTADocument.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreView.h"
#include "model/CFTLayoutGuideline.h"
#include "platform/KeyValueObjectController.h"
#include "platform/NotificationCenter.h"
#include "formats/FTFoldLineCalculations.h"
#include "platform/UndoManager.h"

#include <QAction>
#include "widgets/GUIBinder.h"

#include <QAction>
#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

// A snapshot of a side owns what it holds (its clone made it).
std::shared_ptr<CFTCoreDoc::ftSide> snapshotOf(const CFTCoreDoc::ftSide *side)
{
    // The margins are assigned one by one after the clone, so the snapshot holds them whatever
    // `clone()` itself carries over.
    CFTCoreDoc::ftSide *copy = side->clone();
    copy->topMargin = side->topMargin;
    copy->bottomMargin = side->bottomMargin;
    copy->leftMargin = side->leftMargin;
    copy->rightMargin = side->rightMargin;
    // The side's lists hold plain pointers, so the deleter frees components and guidelines before
    // the side itself. Undo steps share the snapshot through the `shared_ptr`; it goes when the
    // last closure that captured it is dropped.
    return std::shared_ptr<CFTCoreDoc::ftSide>(copy, [](CFTCoreDoc::ftSide *s) {
        for (CFTComponent *c : s->background)
            delete c;
        for (CFTComponent *c : s->foreground)
            delete c;
        for (CFTLayoutGuideline *g : s->guidelines)
            delete g;
        delete s;
    });
}

// Copies what a snapshot says about a side onto it (not its components).
void applySnapshot(CFTCoreDoc::ftSide *side, const CFTCoreDoc::ftSide &from)
{
    // Guidelines are left alone here as well; `restoreMasterPage` hands those to the document
    // itself.
    side->orientation = from.orientation;
    side->note = from.note;
    side->comment = from.comment;
    side->topMargin = from.topMargin;
    side->bottomMargin = from.bottomMargin;
    side->leftMargin = from.leftMargin;
    side->rightMargin = from.rightMargin;
}

} // namespace

// Registers a factory with the window controller class, keyed by this class's meta object; the
// factory makes one commands object for the controller it is given.
void CCPageCommands::attachToWindows()
{
    CCMainWindowController::attachCommands(&staticMetaObject, [](CCMainWindowController *controller) {
        return new CCPageCommands(controller);
    });
}

// The second half of the set-up, for what needs the built window. A repeated call returns at once,
// so the event filter, the strip and the window's actions are not installed twice.
void CCPageCommands::windowDidLoad()
{
    CCMainWindowController *controller = m_controller;
    if (!controller || m_windowLoaded)
        return;
    // Set before anything is posted below: a listener that answers by asking for
    // `pagesPreviewController()` would otherwise be turned away.
    m_windowLoaded = true;
    // The thumbnail panel shows for booklets only: its views are made when it is first shown
    // (most windows never show it).
    if (QTabWidget *tabs = controller->pagesPreviewTabView()) {
        // The tab bar is hidden because the tab follows the editing mode: `setEditMasterPageMode`
        // picks it, 0 for pages and 1 for master pages. The event filter waits for the first show.
        tabs->tabBar()->hide();
        tabs->installEventFilter(this);
    }
    if (controller->window()) {
        m_strip = new CCDesignElementStrip(this, controller->window());
        // The keys of the commands work in the window whether or not a menu lists them.
        controller->window()->addActions(actions());
    }
    NotificationCenter::defaultCenter()->post(CCPageNotices::PagesChanges, controller);
    NotificationCenter::defaultCenter()->post(CCPageNotices::MasterPagesChanged, controller);
    validateActions();
}

// Makes the preview on first demand and returns the same one afterwards. Callers have to accept
// null: before the window is loaded, after the controller is gone, or when the window has no
// preview tabs.
CCDocPagesPreviewController *CCPageCommands::pagesPreviewController()
{
    if (m_preview || !m_windowLoaded || !m_controller)
        return m_preview;
    QTabWidget *tabs = m_controller->pagesPreviewTabView();
    if (!tabs)
        return nullptr;
    // The filter has done its work once the preview is being made, and removing it first keeps a
    // further show event from coming back here.
    tabs->removeEventFilter(this);
    m_preview = new CCDocPagesPreviewController(this, tabs);
    // Master pages may already be under editing when the panel is first shown, so the tab is set
    // from the mode rather than left at the first one.
    tabs->setCurrentIndex(editMasterPageMode() ? 1 : 0);
    m_preview->documentPreviewView()->reload();
    m_preview->masterPagePreviewView()->reload();
    return m_preview;
}

// Watches for the show event alone and passes the event on to the base class, so the tab widget
// still handles it as usual.
bool CCPageCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_controller && watched == m_controller->pagesPreviewTabView())
        pagesPreviewController();
    return CCWindowCommands::eventFilter(watched, event);
}

CCPageCommands *CCPageCommands::of(const CCMainWindowController *controller)
{
    return controller ? controller->findCommands<CCPageCommands>() : nullptr;
}

// Finds the commands of the window the shared controller holder points at. A holder without
// content, or with content that is no main window controller, ends as null, since both
// `qobject_cast` and `of` pass null through.
CCPageCommands *CCPageCommands::front()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    return holder ? of(qobject_cast<CCMainWindowController *>(holder->content())) : nullptr;
}

// Order matters within the constructor: observers are added before `buildActions`, and a change
// reported in between is harmless because `validateActions` returns while the action table is
// empty.
CCPageCommands::CCPageCommands(CCMainWindowController *controller) : CCWindowCommands(controller), m_controller(controller)
{
    // "Change Layout…": the layout sheet that changes the current design element.
    answerAction(QStringLiteral("changeDesignElement:"), [this](const QVariant &) { changeDesignElement(-2); });
    // The Design Element menu's Add and Change items: the kind, or the custom element's name.
    answerAction(QStringLiteral("addDesignElementOfKind:"), [this](const QVariant &kind) { addDesignElement(kind.toInt()); });
    answerAction(QStringLiteral("changeDesignElementToKind:"), [this](const QVariant &kind) { changeDesignElement(kind.toInt()); });
    answerAction(QStringLiteral("addCustomDesignElement:"), [this](const QVariant &name) { addCustomDesignElement(name.toString()); });
    answerAction(QStringLiteral("changeToCustomDesignElement:"),
                 [this](const QVariant &name) { changeToCustomDesignElement(name.toString()); });
    // The document's requests, once the window is built.
    connect(controller, &CCMainWindowController::selectedPagesRequested, this, [this](const QSet<int> &pages) {
        // Requests that come before `windowDidLoad` are dropped, not kept for later;
        // `windowDidLoad` posts the page notices itself once the window is there.
        if (m_windowLoaded)
            setSelectedPages(pages);
    });
    connect(controller, &CCMainWindowController::pagesPreviewUpdateRequested, this, [this] {
        if (m_windowLoaded)
            updatePagesPreviewPanel();
    });
    // The key links belong to the controller class and not to one window, so the static
    // initializer sets them once, when the first commands object is made.
    static const bool dependencies = [] {
        const QMetaObject *cls = &CCMainWindowController::staticMetaObject;
        KeyValueObject::setDependentKeys(cls, QStringLiteral("currentSide"),
                                         {QStringLiteral("currentPageSizeX"), QStringLiteral("currentPageSizeY")});
        KeyValueObject::setDependentKeys(cls, QStringLiteral("currentPageSizeX"), {QStringLiteral("currentPageOrientation")});
        KeyValueObject::setDependentKeys(cls, QStringLiteral("currentPageSizeY"), {QStringLiteral("currentPageOrientation")});
        return true;
    }();
    Q_UNUSED(dependencies);
    // Changes of these three keys arrive in `observedValueChanged`; the destructor takes the
    // observer off again.
    controller->addObserver(this, QStringLiteral("currentSide"));
    controller->addObserver(this, QStringLiteral("editBackgroundMode"));
    controller->addObserver(this, QStringLiteral("showForegroundObjects"));
    buildActions();
    // Every finished edit may have changed the current side's thumbnail; the comment field
    // follows the page shown.
    if (UndoManager *undo = controller->undoManager()) {
        // A command that moves a thousand shapes makes a checkpoint for each: inside an open
        // group the validation waits for the group's end (or the next turn of the event loop).
        auto changed = [this, undo] {
            // Outside a group the state is brought up to date at once. Clearing the flag here also
            // cancels a queued call: if a group of a thousand moves ends with a checkpoint at
            // level 0, that checkpoint validates and the queued lambda then finds the flag down
            // and does nothing.
            if (undo->groupingLevel() == 0) {
                m_validationPending = false;
                validateActions();
                return;
            }
            // One queued call serves the whole group: with a thousand checkpoints the first raises
            // the flag and queues, the other 999 return here.
            if (m_validationPending)
                return;
            m_validationPending = true;
            // Passing `this` as the context object lets Qt discard the queued call if the commands
            // are destroyed before the event loop gets to it.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_validationPending) {
                        m_validationPending = false;
                        validateActions();
                    }
                },
                Qt::QueuedConnection);
        };
        connect(undo, &UndoManager::checkpoint, this, changed);
    }
}

// Without this the controller would go on reporting key changes to an object that no longer
// exists. When the controller is already gone there is nothing to take off.
CCPageCommands::~CCPageCommands()
{
    if (m_controller)
        m_controller->removeObserver(this);
}

CADocument *CCPageCommands::document() const
{
    return m_controller ? m_controller->document() : nullptr;
}

CFTCoreDoc *CCPageCommands::core() const
{
    return m_controller ? m_controller->ftDocument() : nullptr;
}

// A change of layer mode affects the items alone. A change of side also resets the page selection,
// which is why a command that walks the selected pages while changing the current one must work on
// a copy of the list.
void CCPageCommands::observedValueChanged(KeyValueObject *, const QString &key)
{
    if (!m_controller)
        return;
    if (key != QLatin1String("currentSide")) {
        validateActions();
        return;
    }
    // The selected pages follow the current side, and the panels hear of it once per turn.
    m_selectedPages = {m_controller->currentSide()};
    // The same key stands for two indexes, so the notice is chosen by mode: listeners for pages
    // are not told about a move between master pages.
    queue(editMasterPageMode() ? CCPageNotices::CurrentMasterPageChanges : CCPageNotices::CurrentPageChanges);
    queue(CCPageNotices::ListOfSelectedPagesChanges);
    validateActions();
}

// Wraps an inverse so that it is called with the commands object as its argument. Whatever the
// closure captures, a side's snapshot for instance, stays alive as long as the undo step does.
// Without an undo manager the change simply stands with no way back.
void CCPageCommands::registerUndo(std::function<void(CCPageCommands *)> inverse)
{
    UndoManager *undo = m_controller ? m_controller->undoManager() : nullptr;
    if (!undo)
        return;
    // The step holds a guarded pointer instead of `this`, so a step that outlives the commands
    // object does nothing when it runs.
    QPointer<CCPageCommands> self(this);
    undo->registerUndo(this, [self, inverse] {
        if (self)
            inverse(self);
    });
}

// Delivers the notice before returning, for listeners that must see a changed page list straight
// away. Use `queue` where several changes in a row should be heard once.
void CCPageCommands::postNow(const QString &name)
{
    NotificationCenter::defaultCenter()->post(name, m_controller.data());
}

void CCPageCommands::queue(const QString &name)
{
    Notification n;
    n.name = name;
    n.sender = m_controller.data();
    // Notices of the same name that are still waiting are merged, so a loop that selects twenty
    // pages leaves one `ListOfSelectedPagesChanges` to deliver.
    NotificationQueue::defaultQueue()->enqueue(n, NotificationQueue::PostASAP, NotificationQueue::CoalescingOnName);
}

// The common tail of the page list changes, to be called after the document and the view's index
// are up to date, since bounds, selection and items are worked out from them again. It also ends
// background editing, so the user comes back to the foreground layer of the page now shown.
void CCPageCommands::refreshAfterStructureChange()
{
    if (!m_controller)
        return;
    m_controller->postDocViewBoundsMayBeChanged(false);
    m_controller->selectionChanged();
    m_controller->setEditBackgroundMode(false);
    m_controller->setNeedsDisplay();
    if (m_controller->scrollView())
        m_controller->scrollView()->updateSideAndLayer();
    validateActions();
}

// After master pages were added, removed or reassigned: the refresh, and the pages and the
// master pages told at once.
void CCPageCommands::refreshAfterMasterPagesChange()
{
    // The general refresh comes first, so that listeners to the two notices find the window
    // already in its new state.
    refreshAfterStructureChange();
    postNow(CCPageNotices::PagesChanges);
    postNow(CCPageNotices::MasterPagesChanged);
}

// Makes a side current even when it keeps its index (the page there changed).
void CCPageCommands::setSide(int index)
{
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    if (!view)
        return;
    // The count depends on the mode, because the index refers to pages or to master pages. With 3
    // sides an index of 5 becomes 2 and -1 becomes 0; with none it becomes 0.
    const int count = core() ? core()->getSidesCount(view->masterMode) : 0;
    index = std::clamp(index, 0, std::max(0, count - 1));
    if (view->masterMode)
        view->masterIndex = index;
    else
        view->pageIndex = index;
    // Reported by hand because the view's field was written directly. The observer in this class
    // answers by reducing the selected pages to the current one and queueing the page notices.
    m_controller->didChangeValueForKey(QStringLiteral("currentSide"));
}

// Shows a page after a page-list change; while master pages are edited it only becomes the page
// to return to.
void CCPageCommands::showPage(int index)
{
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    if (!view)
        return;
    if (!view->masterMode) {
        // The selected objects belong to the page being left, so they are let go before the index
        // changes.
        m_controller->deselectAll();
        setSide(index);
    } else {
        // Here the index is written without reporting `currentSide`, since the side on screen is a
        // master page and has not changed.
        view->pageIndex = std::clamp(index, 0, std::max(0, core() ? core()->getSidesCount(false) - 1 : 0));
    }
}

// ---- Selected pages -------------------------------------------------------------------------------

QList<int> CCPageCommands::sortedArrayOfSelectedPages() const
{
    // The set has no order of its own; callers rely on ascending indexes, and `removePage`
    // reverses them.
    QList<int> pages(m_selectedPages.begin(), m_selectedPages.end());
    std::sort(pages.begin(), pages.end());
    return pages;
}

// Replaces the selection, with the current side added to it. With page 2 shown, {0, 4} becomes {0,
// 2, 4}, and an empty set means the current page alone, which is how the delete commands reset it.
void CCPageCommands::setSelectedPages(const QSet<int> &pages)
{
    QSet<int> next = pages;
    if (m_controller)
        next.insert(m_controller->currentSide());
    // Compared after the current side was added, so asking for the selection that already stands
    // sends neither notice nor signal.
    if (next == m_selectedPages)
        return;
    m_selectedPages = next;
    queue(CCPageNotices::ListOfSelectedPagesChanges);
    Q_EMIT selectedPagesChanged();
}

void CCPageCommands::selectPageWithNumber(int page)
{
    if (m_selectedPages.contains(page))
        return;
    m_selectedPages.insert(page);
    queue(CCPageNotices::ListOfSelectedPagesChanges);
    Q_EMIT selectedPagesChanged();
}

void CCPageCommands::unselectPageWithNumber(int page)
{
    // The current side cannot be unselected, which keeps the rule `setSelectedPages` sets up.
    if (!m_selectedPages.contains(page) || (m_controller && page == m_controller->currentSide()))
        return;
    m_selectedPages.remove(page);
    queue(CCPageNotices::ListOfSelectedPagesChanges);
    Q_EMIT selectedPagesChanged();
}

void CCPageCommands::selectAllPages()
{
    const int count = core() ? core()->getSidesCount(false) : 0;
    // The signal goes out for each page newly added, while the queued notices merge into one.
    for (int i = 0; i < count; ++i)
        selectPageWithNumber(i);
}

void CCPageCommands::selectAllOddOrEvenPages()
{
    if (!m_controller)
        return;
    // First back to the current page alone, then the pages of its parity are added. With page
    // index 2 of five shown the result is {0, 2, 4}; with index 1 it is {1, 3}. Indexes start at
    // 0, so index 2 is the third page.
    setSelectedPages({});
    const int parity = m_controller->currentSide() % 2;
    const int count = core() ? core()->getSidesCount(false) : 0;
    for (int i = 0; i < count; ++i)
        if (i % 2 == parity)
            selectPageWithNumber(i);
}

// ---- Component removal ------------------------------------------------------------------------------

void CCPageCommands::deleteObject(CFTComponent *component, int side, bool back, bool master)
{
    CFTCoreDoc *doc = core();
    if (!doc || !component)
        return;
    // The neighbour has to be read before the removal, while the component still has a place in
    // the stacking order; undo passes it to `insertObject` as `behind`.
    CFTComponent *above = doc->higherCompInZOrder(component, side, back, master);
    // When the document refuses the removal no step is registered, or undo would insert a
    // component that is still there.
    if (!doc->DeleteObject(component, side, back, master))
        return;
    // The step keeps the plain pointer, so a removed component must stay alive for as long as undo
    // or redo can reach it.
    registerUndo([component, side, back, master, above](CCPageCommands *c) {
        c->insertObject(component, side, back, master, above);
    });
    // The name is given when the step has none yet, so a larger command that removes components as
    // part of its work keeps its own name.
    if (UndoManager *undo = m_controller->undoManager())
        undo->setActionNameOnlyIfEmpty(FTLocalizedString("Delete", "vosk"));
}

void CCPageCommands::insertObject(CFTComponent *component, int side, bool back, bool master, CFTComponent *behind)
{
    CFTCoreDoc *doc = core();
    if (!doc || !component)
        return;
    doc->AddObject(component, side, back, master, 0, behind);
    // The inverse needs no neighbour: `deleteObject` looks up the place in the stacking order
    // again when it runs.
    registerUndo([component, side, back, master](CCPageCommands *c) { c->deleteObject(component, side, back, master); });
    if (UndoManager *undo = m_controller->undoManager())
        undo->setActionNameOnlyIfEmpty(FTLocalizedString("Create", "vosk"));
    m_controller->setNeedsDisplay();
    contentOfPageChangesNotify();
}

// Every component off a side, through the primitive: foreground first, then background, each
// from the top down, so undo puts them back in their stacking order.
void CCPageCommands::removeComponentsOf(int side, bool master)
{
    CFTCoreDoc *doc = core();
    if (!doc)
        return;
    for (bool back : {false, true}) {
        // A copy of the list, because each `deleteObject` changes the layer being walked. For A,
        // B, C from bottom to top, C goes first and A last; undo runs backwards and inserts A,
        // then B, then C.
        const FTComponentList list = doc->GetComponents(side, back, master);
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            deleteObject(*it, side, back, master);
    }
}

// ---- Pages --------------------------------------------------------------------------------------------

void CCPageCommands::contentOfPageChangesNotify()
{
    if (!m_controller)
        return;
    Notification n;
    n.name = editMasterPageMode() ? CCPageNotices::ContentOfMasterPagesChanges : CCPageNotices::ContentOfPagesChanges;
    n.object = QVariant::fromValue(QVariantList{m_controller->currentSide()});
    // Not merged, unlike the notices sent by `queue`: each one carries a page index, and merging
    // by name would lose the pages of all but one.
    NotificationQueue::defaultQueue()->enqueue(n, NotificationQueue::PostASAP, NotificationQueue::NoCoalescing);
}

// Adds a page and makes it the one shown. The inverse uses the index the document returned, not
// the one asked for; a negative result means that nothing was added and nothing is registered.
void CCPageCommands::createPage(int index, int masterIndex)
{
    CFTCoreDoc *doc = core();
    if (!doc)
        return;
    const int at = doc->addPage(3, index, masterIndex);
    if (at < 0)
        return;
    // Undo runs `deletePage`, whose own inverse is `restorePage`, so redo brings back the page
    // that was deleted instead of making a fresh one here.
    registerUndo([at](CCPageCommands *c) { c->deletePage(at); });
    showPage(at);
    refreshAfterStructureChange();
    postNow(CCPageNotices::PagesChanges);
}

void CCPageCommands::addPage()
{
    CFTCoreDoc *doc = core();
    if (!doc || editMasterPageMode())
        return;
    // The count serves as the index after the last page: with four pages, 0 to 3, the new one goes
    // in at 4. It takes over the master page of the page now shown.
    createPage(doc->getSidesCount(false), doc->getMasterPageIndexForPage(m_controller->currentSide()));
}

void CCPageCommands::insertPage()
{
    CFTCoreDoc *doc = core();
    if (!doc || editMasterPageMode())
        return;
    const int current = m_controller->currentSide();
    createPage(current + 1, doc->getMasterPageIndexForPage(current));
}

void CCPageCommands::duplicatePage()
{
    for (int page : sortedArrayOfSelectedPages())
        duplicateForPage(page);
}

void CCPageCommands::duplicateForPage(int index)
{
    CFTCoreDoc *doc = core();
    if (!doc || editMasterPageMode())
        return;
    // As in `createPage`, a negative index from the document means there is no copy, and the step
    // is registered for the index the copy really got.
    const int copy = doc->duplicatePage(index);
    if (copy < 0)
        return;
    registerUndo([copy](CCPageCommands *c) { c->deletePage(copy); });
    showPage(copy);
    refreshAfterStructureChange();
    postNow(CCPageNotices::PagesChanges);
}

void CCPageCommands::insertPage(int pageIndex, CCPageCommands *from, int index)
{
    CFTCoreDoc *doc = core();
    CFTCoreDoc *source = from ? from->core() : nullptr;
    if (!doc || !source || editMasterPageMode())
        return;
    // The index is raised to 0 before the cast, because a negative number turned into `unsigned`
    // would become a huge index. The source page is read through a const pointer and stays in its
    // document.
    const CFTCoreDoc::ftSide *page = source->getPage(unsigned(std::max(0, pageIndex)), false);
    const int at = page ? doc->insertPageAtIndex(page, index, true) : -1;
    if (at < 0)
        return;
    registerUndo([at](CCPageCommands *c) { c->deletePage(at); });
    showPage(at);
    refreshAfterStructureChange();
    postNow(CCPageNotices::PagesChanges);
}

// The inverse of `deletePage`. The page comes back without components, which `deletePage` had
// taken off before the snapshot; their own undo steps run after this one and fill it again.
void CCPageCommands::restorePage(int index, int masterIndex, std::shared_ptr<CFTCoreDoc::ftSide> page)
{
    CFTCoreDoc *doc = core();
    if (!doc)
        return;
    const int at = doc->insertPageAtIndex(page.get(), index, true);
    if (at < 0)
        return;
    // Properties and master page are set after the insertion, at the index the document returned,
    // so that they have the last word over whatever the insertion set.
    applySnapshot(doc->getPage(unsigned(at), false), *page);
    doc->setMasterPageForPage(at, masterIndex);
    registerUndo([at](CCPageCommands *c) { c->deletePage(at); });
    showPage(at);
    refreshAfterStructureChange();
    postNow(CCPageNotices::PagesChanges);
    queue(CCPageNotices::CurrentPageChanges);
}

void CCPageCommands::deletePage(int index)
{
    CFTCoreDoc *doc = core();
    // The range is checked here because undo steps and loops call this with stored indexes.
    // Keeping at least one page is the business of `removePage`, not of this method: undoing an
    // added page has to work in all cases.
    if (!doc || index < 0 || index >= doc->getSidesCount(false))
        return;
    m_controller->deselectAll();
    // Components go before the page's own step is registered. Undo runs the steps backwards, so
    // the page is there again before its components are inserted into it; the other order would
    // insert them into a page that does not exist yet.
    removeComponentsOf(index, false);
    // Both the master page index and the snapshot have to be taken while the page is still in the
    // document.
    const int master = doc->getMasterPageIndexForPage(index);
    // The page itself (comment, guides, margins, orientation) comes back on undo; its
    // components come back through their own inverses, registered before.
    std::shared_ptr<CFTCoreDoc::ftSide> snapshot = snapshotOf(doc->getPage(unsigned(index), false));
    registerUndo([index, master, snapshot](CCPageCommands *c) { c->restorePage(index, master, snapshot); });
    doc->removePage(index);
    // The page that moves up into the gap is shown, or the one before when the last page went. Of
    // four pages, deleting index 1 stays at 1; deleting index 3 leaves three pages, so 2 is shown.
    if (!editMasterPageMode())
        setSide(index < doc->getSidesCount(false) ? index : index - 1);
    else
        showPage(m_controller->ftView()->pageIndex);
    setSelectedPages({});
    refreshAfterStructureChange();
    postNow(CCPageNotices::PagesChanges);
    queue(CCPageNotices::CurrentPageChanges);
}

void CCPageCommands::removePage()
{
    CFTCoreDoc *doc = core();
    if (!doc || editMasterPageMode())
        return;
    // From the highest index down, because deleting a page shifts those after it: for {1, 3},
    // deleting 1 first would turn page 3 into page 2. The list is a copy, since `deletePage`
    // resets the selection.
    QList<int> pages = sortedArrayOfSelectedPages();
    std::reverse(pages.begin(), pages.end());
    for (int page : pages)
        if (doc->getSidesCount(false) > 1)
            deletePage(page);
}

// The document answers 0 when the page moved. A page moved from 2 to 3 is undone by moving 3
// backward, hence the index plus one. A refused move registers nothing, but the page notice is
// posted either way.
void CCPageCommands::moveForwardForPage(int index)
{
    CFTCoreDoc *doc = core();
    if (doc && doc->movePageForward(index) == 0) {
        registerUndo([index](CCPageCommands *c) { c->moveBackwardForPage(index + 1); });
        showPage(index + 1);
        refreshAfterStructureChange();
    }
    postNow(CCPageNotices::PagesChanges);
}

// The mirror image of `moveForwardForPage`: the page ends at `index - 1`, and moving it forward
// from there is the inverse. The two register each other, so undo and redo alternate between them.
void CCPageCommands::moveBackwardForPage(int index)
{
    CFTCoreDoc *doc = core();
    if (doc && doc->movePageBackward(index) == 0) {
        registerUndo([index](CCPageCommands *c) { c->moveForwardForPage(index - 1); });
        showPage(index - 1);
        refreshAfterStructureChange();
    }
    postNow(CCPageNotices::PagesChanges);
}

void CCPageCommands::movePage(int from, int to)
{
    CFTCoreDoc *doc = core();
    if (doc && doc->movePageToBePage(from, to) == 0) {
        // Swapping the arguments undoes the move: a page taken from 1 to 4 is taken from 4 back to
        // 1, and the pages between shift back with it.
        registerUndo([from, to](CCPageCommands *c) { c->movePage(to, from); });
        showPage(to);
        refreshAfterStructureChange();
    }
    postNow(CCPageNotices::PagesChanges);
}

void CCPageCommands::movePageForward()
{
    if (m_controller && !editMasterPageMode())
        moveForwardForPage(m_controller->currentSide());
}

void CCPageCommands::movePageBackward()
{
    if (m_controller && !editMasterPageMode())
        moveBackwardForPage(m_controller->currentSide());
}

void CCPageCommands::goFirstPage()
{
    if (m_controller)
        m_controller->setCurrentSide(0);
}

void CCPageCommands::goLastPage()
{
    if (m_controller)
        m_controller->setCurrentSide(m_controller->sidesCount() - 1);
}

void CCPageCommands::goPrevPage()
{
    // Stops at the first side, so the index passed on is at least 0.
    if (m_controller && m_controller->currentSide() >= 1)
        m_controller->setCurrentSide(m_controller->currentSide() - 1);
}

void CCPageCommands::goNextPage()
{
    if (m_controller)
        m_controller->setCurrentSide(m_controller->currentSide() + 1);
}

// ---- Master pages ----------------------------------------------------------------------------------

bool CCPageCommands::editMasterPageMode() const
{
    // The view's flag is the one place where the mode is kept; without a controller or view the
    // answer is false.
    return m_controller && m_controller->ftView() && m_controller->ftView()->masterMode;
}

// Switches the window between pages and master pages. The view keeps a separate index for each, so
// leaving master pages returns to the page shown before. This is no document change and registers
// no undo step.
void CCPageCommands::setEditMasterPageMode(bool on)
{
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    CFTCoreDoc *doc = core();
    if (!view || !doc || on == view->masterMode)
        return;
    const int masters = doc->getSidesCount(true);
    // There has to be a master page to show; `selectMasterPageMenu` therefore adds one first when
    // the document has none.
    if (on && masters == 0)
        return;
    const int page = view->pageIndex;
    m_controller->deselectAll();
    view->masterMode = on;
    if (on) {
        // Opens the master page of the page just shown. A page without one leaves the last master
        // index in place, and the clamp then covers an index that is out of date: with two master
        // pages, 4 becomes 1.
        const int master = doc->getMasterPageIndexForPage(page);
        if (master >= 0)
            view->masterIndex = master;
        view->masterIndex = std::clamp(view->masterIndex, 0, masters - 1);
    } else {
        postNow(CCPageNotices::MasterPagesChanged);
    }
    // Read after `masterMode` was changed, so the selection starts from the index of the new mode.
    m_selectedPages = {m_controller->currentSide()};
    if (QTabWidget *tabs = m_controller->pagesPreviewTabView())
        tabs->setCurrentIndex(on ? 1 : 0);
    refreshAfterStructureChange();
    postNow(CCPageNotices::PagesChanges);
    // Reported even if the number is the same in both modes, because page 0 and master page 0 are
    // different sides.
    m_controller->didChangeValueForKey(QStringLiteral("currentSide"));
    m_controller->didChangeValueForKey(QStringLiteral("editMasterPageMode"));
}

void CCPageCommands::switchToMasterPagePreview()
{
    setEditMasterPageMode(true);
}

void CCPageCommands::switchToDocumentPreview()
{
    setEditMasterPageMode(false);
}

void CCPageCommands::setMasterPageForPage(int page, int masterIndex)
{
    CFTCoreDoc *doc = core();
    if (!doc || page < 0 || page >= doc->getSidesCount(false))
        return;
    // The previous master page is what the inverse assigns, so this method undoes and redoes
    // itself. A page without a master page is put back to having none through the same call.
    const int old = doc->getMasterPageIndexForPage(page);
    doc->setMasterPageForPage(page, masterIndex);
    registerUndo([page, old](CCPageCommands *c) { c->setMasterPageForPage(page, old); });
    refreshAfterMasterPagesChange();
}

// Runs the item of the master page menu with the given tag. Tags from `kMasterPageTag0` on stand
// for a master page by offset: `kMasterPageTag0 + 2` assigns master page 2 to the selected pages.
void CCPageCommands::selectMasterPageMenu(int tag)
{
    if (tag == kAddMasterPageTag) {
        addMasterPage();
        return;
    }
    if (tag == kEditMasterPageTag) {
        // With no master page yet, `addMasterPage` makes one, gives it to the current page and
        // switches to it, so the switch is not needed as well.
        if (core() && core()->getSidesCount(true) == 0)
            addMasterPage();
        else
            switchToMasterPagePreview();
        return;
    }
    if (tag < kNoMasterPageTag || editMasterPageMode())
        return;
    const QList<int> pages = sortedArrayOfSelectedPages();
    for (int page : pages)
        setMasterPageForPage(page, tag - kMasterPageTag0);
    // The name is set once, after the loop, for the changes of all the selected pages together.
    if (!pages.isEmpty())
        if (UndoManager *undo = m_controller->undoManager())
            undo->setActionName(FTLocalizedString("Set Master Page", "cc"));
}

void CCPageCommands::validateMasterPageItems(const QList<QAction *> &items) const
{
    CFTCoreDoc *doc = core();
    // An item is checked when the selected pages agree: pages with master pages 0 and 1 give two
    // entries in `used`, and then no item is checked.
    QSet<int> used;
    if (doc)
        for (int page : m_selectedPages)
            used.insert(doc->getMasterPageIndexForPage(page));
    const int current = doc && m_controller ? doc->getMasterPageIndexForPage(m_controller->currentSide()) : -2;
    for (QAction *item : items) {
        if (item->isSeparator())
            continue;
        item->setEnabled(true);
        item->setCheckable(true);
        item->setChecked(used.size() == 1 && current == item->data().toInt() - kMasterPageTag0);
    }
}

void CCPageCommands::addMasterPage()
{
    CFTCoreDoc *doc = core();
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    if (!doc || !view)
        return;
    // The command does two things depending on the mode. From the pages, the new master page is
    // given to the page shown and then opened; while master pages are edited, it is shown and no
    // page is reassigned.
    const bool pagesEdited = !view->masterMode;
    const int page = pagesEdited ? view->pageIndex : -1;
    const int n = doc->addMasterPageAt(-1);
    if (!pagesEdited)
        view->masterIndex = n;
    QList<int> pages;
    int old = -1;
    if (page >= 0) {
        old = doc->getMasterPageIndexForPage(page);
        // Assigned before the switch further down, because `setEditMasterPageMode` opens the
        // master page that the current page uses.
        doc->setMasterPageForPage(page, n);
        pages << page;
    }
    // For page 2, which had master page 0, and a new master page 1 the inverse is
    // `deleteMasterPage(1, {2}, 0)`: page 2 gets master page 0 back before master page 1 is
    // removed.
    registerUndo([n, pages, old](CCPageCommands *c) { c->deleteMasterPage(n, pages, old); });
    if (pagesEdited)
        switchToMasterPagePreview();
    else
        m_controller->didChangeValueForKey(QStringLiteral("currentSide"));
    refreshAfterMasterPagesChange();
}

void CCPageCommands::restoreMasterPage(int index, const QList<int> &pages, int oldMaster,
                                       std::shared_ptr<CFTCoreDoc::ftSide> master)
{
    CFTCoreDoc *doc = core();
    if (!doc)
        return;
    // The index returned is used from here on, for the side's content, the pages and the step
    // back, rather than the one asked for.
    const int n = doc->addMasterPageAt(index);
    CFTCoreDoc::ftSide *side = doc->getPage(unsigned(n), true);
    if (master && side) {
        // The master page as it was: its name, margins, guides and what it still held.
        applySnapshot(side, *master);
        // Works on a clone because the snapshot still belongs to the undo step. The clone's
        // components and guides are handed to the document one by one.
        std::unique_ptr<CFTCoreDoc::ftSide> copy(master->clone());
        for (bool back : {true, false})
            for (CFTComponent *component : back ? copy->background : copy->foreground)
                doc->AddObject(component, n, back, true);
        for (CFTLayoutGuideline *guide : copy->guidelines)
            doc->AddLayoutGuideline(guide, n, true);
        // The document holds these objects now, so the clone lets go of them before it is
        // destroyed at the end of the block.
        copy->background.clear();
        copy->foreground.clear();
        copy->guidelines.clear();
    }
    for (int page : pages)
        doc->setMasterPageForPage(page, n);
    if (editMasterPageMode())
        setSide(n);
    registerUndo([n, pages, oldMaster](CCPageCommands *c) { c->deleteMasterPage(n, pages, oldMaster); });
    refreshAfterMasterPagesChange();
}

// Removes a master page after giving `pages` the master page `oldMaster`. It serves as the inverse
// of adding, duplicating and restoring, so unlike `removeMasterPage` it may remove the last one.
void CCPageCommands::deleteMasterPage(int index, const QList<int> &pages, int oldMaster)
{
    CFTCoreDoc *doc = core();
    if (!doc || index < 0 || index >= doc->getSidesCount(true))
        return;
    m_controller->deselectAll();
    // Done while the master page still exists, so that the listed pages do not refer to a removed
    // one.
    for (int page : pages)
        doc->setMasterPageForPage(page, oldMaster);
    // Its components go through their own inverses, so redo puts back these very objects and
    // the later steps that name them (a move, a new colour) still find them.
    removeComponentsOf(index, true);
    std::shared_ptr<CFTCoreDoc::ftSide> snapshot = snapshotOf(doc->getPage(unsigned(index), true));
    registerUndo([index, pages, oldMaster, snapshot](CCPageCommands *c) {
        c->restoreMasterPage(index, pages, oldMaster, snapshot);
    });
    doc->removeMasterPageAt(index);
    if (CFTCoreView *view = m_controller->ftView()) {
        // When the last master page goes while master pages are edited, nothing is left to show,
        // so the window returns to the pages. Otherwise the previous master page is shown, or the
        // first one if index 0 was removed.
        if (view->masterMode && doc->getSidesCount(true) == 0) {
            view->masterIndex = 0;
            setEditMasterPageMode(false);
        } else if (view->masterMode) {
            setSide(index > 0 ? index - 1 : 0);
        } else {
            // With pages on screen the remembered master index is just kept within range, ready
            // for the next switch.
            view->masterIndex = std::clamp(view->masterIndex, 0, std::max(0, doc->getSidesCount(true) - 1));
        }
    }
    setSelectedPages({});
    refreshAfterMasterPagesChange();
    queue(CCPageNotices::CurrentPageChanges);
}

void CCPageCommands::removeMasterPage()
{
    CFTCoreDoc *doc = core();
    // At least one master page must remain, because the mode stays on and needs a side to show.
    if (!doc || !editMasterPageMode() || doc->getSidesCount(true) < 2)
        return;
    const int m = m_controller->currentSide();
    m_controller->deselectAll();
    // Collected before the removal, while the index still names this master page; undo gives
    // exactly these pages the restored one again.
    QList<int> pages;
    for (int page = 0; page < doc->getSidesCount(false); ++page)
        if (doc->getMasterPageIndexForPage(page) == m)
            pages << page;
    removeComponentsOf(m, true);
    std::shared_ptr<CFTCoreDoc::ftSide> snapshot = snapshotOf(doc->getPage(unsigned(m), true));
    // The -1 is passed through `restoreMasterPage` to the `deleteMasterPage` that redo runs, which
    // leaves these pages without a master page.
    registerUndo([m, pages, snapshot](CCPageCommands *c) { c->restoreMasterPage(m, pages, -1, snapshot); });
    doc->removeMasterPageAt(m);
    setSide(m > 0 ? m - 1 : 0);
    setSelectedPages({});
    refreshAfterMasterPagesChange();
    queue(CCPageNotices::CurrentPageChanges);
}

void CCPageCommands::duplicateMasterPage()
{
    if (editMasterPageMode())
        duplicateForMasterPage(m_controller->currentSide());
}

void CCPageCommands::duplicateForMasterPage(int index)
{
    CFTCoreDoc *doc = core();
    if (!doc)
        return;
    const int copy = doc->duplicateMasterPage(index);
    if (copy < 0)
        return;
    // No page was given the copy, so undo has none to reassign: the list is empty and the old
    // master index is not used.
    registerUndo([copy](CCPageCommands *c) { c->deleteMasterPage(copy, {}, -1); });
    if (editMasterPageMode())
        setSide(copy);
    refreshAfterMasterPagesChange();
}

// ---- Layers and geometry -----------------------------------------------------------------------------

bool CCPageCommands::showForegroundObjects() const
{
    return m_controller && m_controller->showForegroundObjects();
}

void CCPageCommands::setShowForegroundObjects(bool show)
{
    if (m_controller)
        m_controller->setShowForegroundObjects(show);
    validateActions();
}

double CCPageCommands::currentPageSizeX() const
{
    // `core()` is null without a controller, so this one test covers both pointers. A width of 0
    // stands for no size.
    return core() && m_controller->ftView() ? m_controller->ftView()->getDocumentSizeX() : 0;
}

double CCPageCommands::currentPageSizeY() const
{
    return core() && m_controller->ftView() ? m_controller->ftView()->getDocumentSizeY() : 0;
}

void CCPageCommands::applyPageSize(bool horizontal, const SizeState &to)
{
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    // Fixes the side and the mode now, so the step registered by the longer form does not depend
    // on what is shown when it is undone.
    if (view)
        applyPageSize(horizontal, m_controller->currentSide(), view->masterMode, to);
}

// The width or height as the given side shows it: undo and redo act on the side that was shown
// when the size changed, whichever side is shown by then (a side turned the other way shows the
// label's width as its height).
void CCPageCommands::applyPageSize(bool horizontal, int side, bool master, const SizeState &to)
{
    CFTCoreDoc *doc = core();
    CADocument *project = document();
    if (!doc || !project || !m_controller)
        return;
    // The state before the change is read in full first: size, fold lines and outer diameter. Undo
    // calls this method with it, which in turn records the state it replaces for redo.
    const double old = horizontal ? doc->getDocumentSizeX(side, master) : doc->getDocumentSizeY(side, master);
    SizeState before{old, doc->getFoldLines(), doc->getLayout().outerDiameter};
    registerUndo([horizontal, side, master, before](CCPageCommands *c) { c->applyPageSize(horizontal, side, master, before); });
    // Half of the growth, so that the objects keep their place relative to the middle: from 100 to
    // 120 they move by 10, and on undo, from 120 to 100, by -10. Every object of the document is
    // moved, not just those of this side.
    const double shift = float((to.size - old) / 2);
    project->setOffsetForAllObjects(horizontal ? QPointF(shift, 0) : QPointF(0, shift));
    if (horizontal)
        doc->setDocumentSizeX(to.size, side, master);
    else
        doc->setDocumentSizeY(to.size, side, master);
    // The outer diameter is written for this document type alone; for others the value in `to` is
    // carried along without effect.
    if (auto *element = dynamic_cast<CFTADocument *>(doc))
        if (element->getDocumentType() == 18)
            element->SetOuterDiameter(to.outerDiameter);
    // Fold lines are set as stored values, not worked out again, so undo puts back exactly the
    // ones that were read before.
    doc->setFoldLines(to.foldLines);
    if (UndoManager *undo = m_controller->undoManager())
        undo->setActionName(FTLocalizedString("Change Document Size", "vosk"));
    pageSizeChanged();
}

void CCPageCommands::pageSizeChanged()
{
    // All three keys are reported, since turning a side changes its width and height as well as
    // its orientation.
    for (const char *key : {"currentPageSizeX", "currentPageSizeY", "currentPageOrientation"})
        m_controller->didChangeValueForKey(QString::fromLatin1(key));
    m_controller->postDocViewBoundsMayBeChanged(false);
    m_controller->setNeedsDisplay();
    NotificationCenter::defaultCenter()->post(QStringLiteral("FTMaybeChangeTextWrapping"),
                                              static_cast<const FTWindowControllerLink *>(m_controller.data()));
    // Every page's components moved: all thumbnails render again.
    postNow(CCPageNotices::PagesChanges);
}

void CCPageCommands::setCurrentPageSizeX(double width)
{
    CFTCoreDoc *doc = core();
    // The size must be positive and different from the present one; otherwise typing the same
    // width again would leave an undo step that does nothing.
    if (!doc || width <= 0 || width == currentPageSizeX())
        return;
    // The fold lines are computed from the growth, not the width: going from 200 to 210 passes 10.
    // For type 18 the outer diameter follows the width; other types keep the one they have.
    SizeState to{width, calculateNewFoldLinesWidth(doc->getDocumentType(), doc->getFoldLines(), width - currentPageSizeX()),
                 doc->getDocumentType() == 18 ? width : doc->getLayout().outerDiameter};
    applyPageSize(true, to);
}

void CCPageCommands::setCurrentPageSizeY(double height)
{
    CFTCoreDoc *doc = core();
    if (!doc || height <= 0 || height == currentPageSizeY())
        return;
    // Built as for the width, except that the outer diameter is kept for all types: a change of
    // height does not touch it.
    SizeState to{height,
                 calculateNewFoldLinesHeigth(doc->getDocumentType(), doc->getFoldLines(), height - currentPageSizeY()),
                 doc->getLayout().outerDiameter};
    applyPageSize(false, to);
}

int CCPageCommands::currentPageOrientation() const
{
    CFTCoreDoc *doc = core();
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    if (!doc || !view)
        return -1;
    // 0 is horizontal and 1 vertical, the numbers `setPageOrientation` accepts; -1 above means
    // there is no side to ask.
    return doc->IsHorizontal(m_controller->currentSide(), view->masterMode) ? 0 : 1;
}

void CCPageCommands::setCurrentPageOrientation(int orientation)
{
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    if (view)
        setPageOrientation(m_controller->currentSide(), view->masterMode, orientation);
}

// Undo turns back the side it turned, whichever side is shown by then.
void CCPageCommands::setPageOrientation(int side, bool master, int orientation)
{
    CFTCoreDoc *doc = core();
    if (!doc || !m_controller || (orientation != 0 && orientation != 1))
        return;
    const int old = doc->IsHorizontal(side, master) ? 0 : 1;
    // Checked before anything is registered, so choosing the present orientation leaves no empty
    // undo step.
    if (orientation == old)
        return;
    registerUndo([side, master, old](CCPageCommands *c) { c->setPageOrientation(side, master, old); });
    doc->SetHorizontal(orientation == 0, side, master);
    if (UndoManager *undo = m_controller->undoManager())
        undo->setActionNameOnlyIfEmpty(FTLocalizedString("Change Orientation", "vosk"));
    pageSizeChanged();
}

// Brings the window back to the first page in page mode. The view's fields are written directly,
// without an undo step, and the notices and key changes that the setters would have sent follow by
// hand.
void CCPageCommands::updatePagesPreviewPanel()
{
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    if (!view)
        return;
    if (QTabWidget *tabs = m_controller->pagesPreviewTabView()) {
        const bool booklet = document() && document()->isMultipageBooklet();
        // Showing the tabs for the first time sends the show event on which `eventFilter` makes
        // the preview.
        tabs->setVisible(booklet && m_controller->isPagesPreviewPanelVisible());
        tabs->setCurrentIndex(0);
    }
    view->masterMode = false;
    view->masterIndex = 0;
    view->pageIndex = 0;
    m_selectedPages = {0};
    queue(CCPageNotices::ListOfSelectedPagesChanges);
    postNow(CCPageNotices::MasterPagesChanged);
    postNow(CCPageNotices::PagesChanges);
    m_controller->didChangeValueForKey(QStringLiteral("currentSide"));
    m_controller->didChangeValueForKey(QStringLiteral("editMasterPageMode"));
}

// ---- Actions -------------------------------------------------------------------------------------------

QAction *CCPageCommands::makeAction(const QString &name, const QString &title, std::function<void()> run)
{
    auto *action = new QAction(title, this);
    action->setObjectName(name);
    // The lambda drops the checked flag that `triggered` carries; the commands read the state from
    // the window instead.
    connect(action, &QAction::triggered, this, [run] { run(); });
    m_actions.insert(name, action);
    return action;
}

void CCPageCommands::buildActions()
{
    // The names here are repeated in `validateActions`; a name changed in one place has to be
    // changed in the other, or the item's state is no longer kept.
    makeAction(QStringLiteral("addPage:"), FTLocalizedString("Add Page", "cc"), [this] { addPage(); });
    makeAction(QStringLiteral("insertPage:"), FTLocalizedString("Insert Page", "cc"), [this] { insertPage(); });
    makeAction(QStringLiteral("removePage:"), FTLocalizedString("Delete Page", "cc"), [this] { removePage(); });
    makeAction(QStringLiteral("duplicatePage:"), FTLocalizedString("Duplicate Page", "cc"), [this] { duplicatePage(); });
    makeAction(QStringLiteral("selectAllPages:"), FTLocalizedString("Select All Pages", "cc"), [this] { selectAllPages(); });
    makeAction(QStringLiteral("selectAllOddOrEvenPages:"), FTLocalizedString("Select Odd/Even Pages", "cc"),
               [this] { selectAllOddOrEvenPages(); });
    makeAction(QStringLiteral("movePageForward:"), FTLocalizedString("Move Page Forward", "cc"), [this] { movePageForward(); });
    makeAction(QStringLiteral("movePageBackward:"), FTLocalizedString("Move Page Backward", "cc"), [this] { movePageBackward(); });
    makeAction(QStringLiteral("goFirstPage:"), FTLocalizedString("First Page", "cc"), [this] { goFirstPage(); });
    makeAction(QStringLiteral("goLastPage:"), FTLocalizedString("Last Page", "cc"), [this] { goLastPage(); });
    // The shortcut works without a menu because `windowDidLoad` adds the actions to the window.
    makeAction(QStringLiteral("goPrevPage:"), FTLocalizedString("Previous Page", "cc"), [this] { goPrevPage(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    makeAction(QStringLiteral("goNextPage:"), FTLocalizedString("Next Page", "cc"), [this] { goNextPage(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    makeAction(QStringLiteral("addMasterPage:"), FTLocalizedString("Add Master Page", "cc"), [this] { addMasterPage(); });
    makeAction(QStringLiteral("removeMasterPage:"), FTLocalizedString("Remove Master Page", "cc"), [this] { removeMasterPage(); });
    makeAction(QStringLiteral("duplicateMasterPage:"), FTLocalizedString("Duplicate Master Page", "cc"),
               [this] { duplicateMasterPage(); });
    QAction *edit = makeAction(QStringLiteral("editMasterPage:"), FTLocalizedString("Edit Master Page", "cc"),
                               [this] { selectMasterPageMenu(editMasterPageMode() ? 0 : kEditMasterPageTag); });
    edit->setCheckable(true);
    makeAction(QStringLiteral("switchToDocumentPreview:"), FTLocalizedString("Return to Pages", "cc"),
               [this] { switchToDocumentPreview(); });
    QAction *background = makeAction(QStringLiteral("editBackgroundMode"), FTLocalizedString("Edit Background", "cc"), [this] {
        // Qt flips a checkable action's mark on its own when it is triggered; the validation
        // afterwards sets the mark from the controller's real state.
        m_controller->setEditBackgroundMode(!m_controller->editBackgroundMode());
        validateActions();
    });
    background->setCheckable(true);
    QAction *foreground = makeAction(QStringLiteral("showForegroundObjects"), FTLocalizedString("Show Foreground Objects", "cc"),
                                     [this] { setShowForegroundObjects(!showForegroundObjects()); });
    foreground->setCheckable(true);
    makeAction(QStringLiteral("duplicateDesignElement:"), FTLocalizedString("Duplicate Design Element", "vosk"),
               [this] { duplicateDesignElement(); });
    makeAction(QStringLiteral("deleteDesignElement:"), FTLocalizedString("Delete Design Element", "vosk"),
               [this] { deleteDesignElement(); });
    makeAction(QStringLiteral("designElementFromLayout:"),
               lableFor(FTLocalizedString("Design Element From Layout", "vosk"), kLabelEllipsis),
               [this] { addDesignElement(-2); });
    makeAction(QStringLiteral("customPaperDialog:"), lableFor(FTLocalizedString("Custom Paper/Tray", "vosk"), kLabelEllipsis),
               [this] { customPaperDialog(); });
    makeAction(QStringLiteral("selectNextDesignElement:"), FTLocalizedString("Next Design Element", "vosk"),
               [this] { selectNextDesignElement(); });
    makeAction(QStringLiteral("selectPrevDesignElement:"), FTLocalizedString("Previous Design Element", "vosk"),
               [this] { selectPrevDesignElement(); });
    QAction *comment = makeAction(QStringLiteral("togglePageCommentWindowVisible:"), FTLocalizedString("Page Comment", "cc"),
                                  [] { CCPageCommentController::sharedPageCommentController()->toggleWindowVisible(); });
    comment->setCheckable(true);
}

// Sets items, check marks and strip from the window's present state, so it can be called after
// each change without knowing what changed. The conditions mirror the tests inside the commands:
// deleting needs more than one page, for example, just as `removePage` does.
void CCPageCommands::validateActions()
{
    CFTCoreDoc *doc = core();
    // The table is still empty while the constructor runs, before `buildActions`.
    if (!m_controller || m_actions.isEmpty())
        return;
    const bool master = editMasterPageMode();
    const int pages = doc ? doc->getSidesCount(false) : 0;
    const int masters = doc ? doc->getSidesCount(true) : 0;
    const int side = m_controller->currentSide();
    auto enable = [this](const char *name, bool on) {
        if (QAction *a = m_actions.value(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    for (const char *name : {"addPage:", "insertPage:", "duplicatePage:", "selectAllPages:", "selectAllOddOrEvenPages:"})
        enable(name, doc && !master);
    enable("removePage:", doc && !master && pages > 1);
    // With four pages the last index is 3, so moving forward is offered for 0 to 2 and moving
    // backward for 1 to 3.
    enable("movePageForward:", doc && !master && side < pages - 1);
    enable("movePageBackward:", doc && !master && side > 0);
    enable("goFirstPage:", side > 0);
    enable("goPrevPage:", side > 0);
    // Navigation uses the controller's count of sides rather than `pages`, so that it also works
    // among master pages.
    enable("goLastPage:", side < m_controller->sidesCount() - 1);
    enable("goNextPage:", side < m_controller->sidesCount() - 1);
    enable("addMasterPage:", doc != nullptr);
    enable("removeMasterPage:", master && masters > 1);
    enable("duplicateMasterPage:", master);
    enable("switchToDocumentPreview:", master);
    // These items are used without a null test, so `buildActions` has to go on making them under
    // these very names.
    m_actions.value(QStringLiteral("editMasterPage:"))->setChecked(master);
    m_actions.value(QStringLiteral("editBackgroundMode"))->setChecked(m_controller->editBackgroundMode());
    QAction *foreground = m_actions.value(QStringLiteral("showForegroundObjects"));
    // Hiding the foreground makes sense while the background is edited, so the item is available
    // in that mode alone.
    foreground->setEnabled(m_controller->editBackgroundMode());
    foreground->setChecked(showForegroundObjects());
    const int elements = document() ? int(document()->designElementsCount()) : 0;
    enable("deleteDesignElement:", elements > 1);
    enable("selectNextDesignElement:", document() && document()->currentDesignElementIndex() < elements - 1);
    enable("selectPrevDesignElement:", document() && document()->currentDesignElementIndex() > 0);
    // The strip exists once `windowDidLoad` has run for a controller with a window.
    if (m_strip)
        m_strip->updateMediaMatrix();
    // The thumbnail toggle only means something for a booklet.
    if (QAction *toggle = m_controller->toolbarAction(QStringLiteral("Show Document Pages Preview Item Identifier")))
        toggle->setVisible(document() && document()->isMultipageBooklet());
}

// ---- Keys ----------------------------------------------------------------------------------------------

bool CCPageCommands::handlesKey(const QString &key) const
{
    return keys().contains(key);
}

QStringList CCPageCommands::keys() const
{
    return {QStringLiteral("editMasterPageMode"), QStringLiteral("currentPageSizeX"), QStringLiteral("currentPageSizeY"),
            QStringLiteral("currentPageOrientation"), QStringLiteral("selectedPages")};
}

QVariant CCPageCommands::valueForKey(const QString &key) const
{
    // Answered ahead of the document test because the mode belongs to the view. An invalid
    // `QVariant` stands for a key that has no value at the moment.
    if (key == QLatin1String("editMasterPageMode"))
        return m_controller && m_controller->ftView() ? QVariant(editMasterPageMode()) : QVariant();
    if (!core())
        return QVariant();
    if (key == QLatin1String("currentPageSizeX"))
        return currentPageSizeX();
    if (key == QLatin1String("currentPageSizeY"))
        return currentPageSizeY();
    if (key == QLatin1String("currentPageOrientation"))
        return currentPageOrientation();
    if (key == QLatin1String("selectedPages")) {
        QVariantList pages;
        // Given in ascending order, so equal selections read as equal lists.
        for (int page : sortedArrayOfSelectedPages())
            pages << page;
        return pages;
    }
    return QVariant();
}

// Writes through the same setters the commands use, so values are checked there: a width that is
// not a number converts to 0 and is refused.
void CCPageCommands::setValueForKey(const QVariant &value, const QString &key)
{
    if (key == QLatin1String("editMasterPageMode"))
        setEditMasterPageMode(value.toBool());
    else if (key == QLatin1String("currentPageSizeX"))
        setCurrentPageSizeX(value.toDouble());
    else if (key == QLatin1String("currentPageSizeY"))
        setCurrentPageSizeY(value.toDouble());
    else if (key == QLatin1String("currentPageOrientation"))
        setCurrentPageOrientation(value.toInt());
    else if (key == QLatin1String("selectedPages")) {
        // Repeated page numbers fall together in the set, and `setSelectedPages` adds the current
        // side, so the value read back can hold one page more than was written.
        QSet<int> pages;
        for (const QVariant &page : value.toList())
            pages.insert(page.toInt());
        setSelectedPages(pages);
    }
}
