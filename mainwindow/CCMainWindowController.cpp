#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCWindowCommandsRegistry.h"

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "document/CCFontManager.h"
#include "document/ui/CCFontPanel.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCDocumentWindowPlacement.h"
#include "mainwindow/CCMainWindowToolbar_p.h"
#include "mainwindow/CCColorPanel.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCModeMatrix.h"
#include "mainwindow/CCSourcePanel.h"
#include "mainwindow/CCZoomSteps.h"
#include "model/CFTADocument.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "platform/Preferences.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextExtContainer.h"
#include "model/FTModelNotifications.h"
#include "platform/KeyValueApplication.h"
#include "platform/KeyValueObjectController.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "widgets/CCWindowPlacement.h"
#include "widgets/IArrayController.h"

#include <QApplication>
#include <QWindow>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// "FTShowForegroundObjects" is asked at every undo checkpoint (once per moved shape): read once
// when a window opens and kept for all windows; setShowForegroundObjects, the only place that
// sets it, keeps it up to date.
std::optional<bool> &foregroundObjectsShown()
{
    static std::optional<bool> shown;
    return shown;
}

void storeSetting(const QString &key, const QVariant &value)
{
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
}

} // namespace

CCMainWindowController::InspectorHooks &CCMainWindowToolbar::inspectorHooks()
{
    static CCMainWindowController::InspectorHooks hooks;
    return hooks;
}

// ---- The window ------------------------------------------------------------------------------

namespace {

// The document window a top-level window stands for: itself, or the one its sheet, dialog or
// tool window hangs from.
CCDocumentWindow *documentWindowOf(QWidget *window)
{
    for (QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (auto *document = qobject_cast<CCDocumentWindow *>(w))
            return document;
    return nullptr;
}

// Tells the menus to look at the front window again: a sheet of it came up or went.
void announceFrontWindow()
{
    if (KeyValueObjectController *holder = CCMainWindowController::mainWCController(); holder && holder->content())
        holder->didChangeValueForKey(QStringLiteral("content"));
}

// Announces the front window once its sheet is on the screen.
class SheetAnnouncer : public QObject
{
public:
    explicit SheetAnnouncer(QWidget *sheet) : m_sheet(sheet) { sheet->installEventFilter(this); }
    ~SheetAnnouncer() override
    {
        if (m_sheet)
            m_sheet->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_sheet && event->type() == QEvent::Show)
            announceFrontWindow();
        return false;
    }

private:
    QPointer<QWidget> m_sheet;
};

// Whether a modal window of the program (a sheet, a dialog) is on the screen.
bool anyModalWindow()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWindow *w) { return w->isVisible() && w->modality() != Qt::NonModal; });
}

// A sheet or dialog of a document window that takes the keyboard makes that window the front
// one, as a click on the window itself does (the document window reports its own activation).
void followActiveSheets()
{
    static bool following = false;
    if (following)
        return;
    following = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow *) {
        QWidget *active = QApplication::activeWindow();
        if (active && !qobject_cast<CCDocumentWindow *>(active))
            if (CCDocumentWindow *document = documentWindowOf(active))
                if (CCMainWindowController *controller = document->windowController())
                    controller->windowDidBecomeMain();
        // A sheet that came up or went holds or frees the front window's commands. The keyboard
        // going from one plain window to another (the document window, the inspector) changes
        // none: the menus are not checked again for it.
        static bool modalBefore = false;
        const bool modal = anyModalWindow();
        if (modal || modalBefore)
            announceFrontWindow();
        modalBefore = modal;
    });
}

} // namespace

CCDocumentWindow::CCDocumentWindow(CCMainWindowController *controller) : m_controller(controller)
{
    setAttribute(Qt::WA_DeleteOnClose);
    followActiveSheets();
}

void CCDocumentWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_controller) {
        if (isActiveWindow())
            m_controller->windowDidBecomeMain();
        else
            m_controller->windowDidResignMain();
    }
}

void CCDocumentWindow::closeEvent(QCloseEvent *event)
{
    // A close asked again while the first is decided (a quit while "Save changes?" writes the
    // file) leaves the decision to the first.
    if (m_deciding) {
        event->ignore();
        return;
    }
    m_deciding = true;
    const QPointer<CCDocumentWindow> self(this);
    const bool close = !m_controller || m_controller->windowShouldClose();
    if (!self)
        return;
    m_deciding = false;
    if (!close) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && m_controller)
        m_controller->windowWillClose();
}

void CCDocumentWindow::keyReleaseEvent(QKeyEvent *event)
{
    // The template-maker switch: Shift, Ctrl, Alt and Meta together (the function key that
    // completes the chord elsewhere is not reported here).
    const Qt::KeyboardModifiers chord = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((event->modifiers() & chord) == chord) {
        CCEnvironment::setSaveAsTemplate(!CCEnvironment::saveAsTemplate());
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<CCDocumentWindow *>(top))
                if (window->windowController())
                    window->windowController()->updateWindowTitle();
    }
    QMainWindow::keyReleaseEvent(event);
}

// ---- The split view ----------------------------------------------------------------------------

namespace {

class CCMainSplitterHandle : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_resizeWindow = event->modifiers() & Qt::AltModifier;
        m_lastX = int(event->globalPosition().x());
        if (!m_resizeWindow)
            QSplitterHandle::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_resizeWindow) {
            QSplitterHandle::mouseMoveEvent(event);
            return;
        }
        // Alt: the window grows or shrinks with the left pane; the right pane keeps its width.
        const int x = int(event->globalPosition().x());
        const int dx = x - m_lastX;
        m_lastX = x;
        QList<int> sizes = splitter()->sizes();
        if (sizes.size() < 2 || dx == 0)
            return;
        const int left = std::max(0, sizes[0] + dx);
        const int change = left - sizes[0];
        QWidget *top = window();
        sizes[0] = left;
        top->resize(top->width() + change, top->height());
        splitter()->setSizes(sizes);
        Q_EMIT splitter()->splitterMoved(left, 1);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_resizeWindow)
            QSplitterHandle::mouseReleaseEvent(event);
        m_resizeWindow = false;
    }

private:
    bool m_resizeWindow = false;
    int m_lastX = 0;
};

} // namespace

CCMainSplitter::CCMainSplitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
}

QSplitterHandle *CCMainSplitter::createHandle()
{
    return new CCMainSplitterHandle(orientation(), this);
}

// ---- The controller ------------------------------------------------------------------------------

CCMainWindowController::CCMainWindowController(CADocument *document, QObject *parent)
    : KeyValueObject(parent)
    , m_document(document)
    , m_arrContr(new IArrayController(this))
    , m_arrContr2(new IArrayController(this))
{
    // A new window reads the preferences afresh.
    foregroundObjectsShown().reset();
    static const bool dependencies = [] {
        KeyValueObject::setDependentKeys(&CCMainWindowController::staticMetaObject, "fitSizeMode",
                                         {"zoomFitWidth", "zoomFitHeight", "zoomFitPage"});
        KeyValueObject::setDependentKeys(&CCMainWindowController::staticMetaObject, "editBackgroundMode",
                                         {"showForegroundObjects"});
        KeyValueObject::setDependentKeys(&CCMainWindowController::staticMetaObject, "currentDocument",
                                         {"currentSide", "editBackgroundMode", "editMasterPageMode"});
        return true;
    }();
    Q_UNUSED(dependencies);
    if (document) {
        m_arrContr->setUndoManager(document->undoManager());
        m_arrContr2->setUndoManager(document->undoManager());
    }
    m_ftView = std::make_unique<CFTCoreView>(this);

    // The model's notices for this window.
    const void *self = static_cast<const FTWindowControllerLink *>(this);
    NotificationCenter *center = NotificationCenter::defaultCenter();
    center->addObserver(this, QString::fromLatin1(kFTSelectionOfObjectsChanged), self,
                        [this](const Notification &) { handlerFTSelectionOfObjectsChanged(); });
    center->addObserver(this, QString::fromLatin1(kFTDocViewBoundsMayBeChanged), self,
                        [this](const Notification &) { setupGeometryForDisplayCurrentPage(); });
    center->addObserver(this, QString::fromLatin1(kFTMaybeChangeTextWrapping), self,
                        [this](const Notification &) { handlerFTMaybeChangeTextWrapping(); });
    center->addObserver(this, QStringLiteral("MeasurementUnitsChangedNotify"), nullptr, [this](const Notification &n) {
        if (!m_scrollView)
            return;
        // The notice's object is the new unit.
        const int unit = n.object.isValid() ? n.object.toInt() : CCEnvironment::measurementUnits();
        m_scrollView->horizontalRuler()->setUnit(unit);
        m_scrollView->verticalRuler()->setUnit(unit);
    });
    attachRegisteredCommands();
}

// ---- Command modules -------------------------------------------------------------------------------

namespace {

struct CommandsEntry
{
    const QMetaObject *type;
    CCMainWindowController::CommandsFactory factory;
};

std::vector<CommandsEntry> &commandsRegistry()
{
    static std::vector<CommandsEntry> registry;
    return registry;
}

} // namespace

void CCMainWindowController::attachCommands(const QMetaObject *type, CommandsFactory factory)
{
    if (!type || !factory)
        return;
    for (CommandsEntry &entry : commandsRegistry())
        if (entry.type == type) {
            entry.factory = std::move(factory);
            return;
        }
    commandsRegistry().push_back({type, std::move(factory)});
}

void CCMainWindowController::detachCommands(const QMetaObject *type)
{
    std::vector<CommandsEntry> &registry = commandsRegistry();
    registry.erase(std::remove_if(registry.begin(), registry.end(), [type](const CommandsEntry &e) { return e.type == type; }),
                   registry.end());
}

CCWindowCommandsRegistry::Classes CCWindowCommandsRegistry::registered()
{
    Classes classes;
    for (const CommandsEntry &entry : commandsRegistry())
        classes.append({entry.type, entry.factory});
    return classes;
}

void CCWindowCommandsRegistry::setRegistered(const Classes &classes)
{
    commandsRegistry().clear();
    for (const auto &[type, factory] : classes)
        CCMainWindowController::attachCommands(type, factory);
}

void CCMainWindowController::attachRegisteredCommands()
{
    for (const CommandsEntry &entry : commandsRegistry()) {
        CCWindowCommands *commands = entry.factory(this);
        if (!commands)
            continue;
        m_commands << commands;
        for (const QString &key : commands->keys()) {
            if (m_commandKeys.contains(key))
                qWarning("%s: the key \"%s\" is answered already", entry.type->className(), qPrintable(key));
            else
                m_commandKeys.insert(key, commands);
        }
        for (const QString &action : commands->answeredActions()) {
            if (m_commandActions.contains(action))
                qWarning("%s: the action \"%s\" is answered already", entry.type->className(), qPrintable(action));
            else
                m_commandActions.insert(action, commands);
        }
    }
}

QList<CCWindowCommands *> CCMainWindowController::attachedCommands() const
{
    QList<CCWindowCommands *> list;
    for (const QPointer<CCWindowCommands> &commands : m_commands)
        if (commands)
            list << commands.data();
    return list;
}

void CCMainWindowController::addContextMenuItems(QMenu *menu)
{
    if (!menu)
        return;
    for (CCWindowCommands *commands : attachedCommands())
        commands->addContextMenuItems(menu);
}

bool CCMainWindowController::answersAction(const QString &action) const
{
    return m_commandActions.value(action) != nullptr;
}

bool CCMainWindowController::validateAction(const QString &action, const QVariant &argument) const
{
    CCWindowCommands *commands = m_commandActions.value(action);
    return commands && commands->validateAction(action, argument);
}

QString CCMainWindowController::actionTitle(const QString &action) const
{
    CCWindowCommands *commands = m_commandActions.value(action);
    return commands ? commands->actionTitle(action) : QString();
}

CCMainWindowController::~CCMainWindowController()
{
    // The modules go with the controller's children; nothing reaches them from here on.
    m_commandKeys.clear();
    m_commandActions.clear();
    if (KeyValueObjectController *holder = mainWCController())
        if (holder->content() == this)
            holder->setContent(nullptr);
    if (CCDocumentList::frontWindowController() == this)
        CCDocumentList::setFrontWindowController(nullptr);
    if (m_document)
        m_document->removeWindowController(this);
    m_ftView.reset();
}

void CCMainWindowController::setftView(CFTCoreView *view)
{
    m_ftView.reset(view);
}

CFTCoreDoc *CCMainWindowController::ftDocument()
{
    return m_document ? m_document->ftDocument() : nullptr;
}

std::optional<QSizeF> CCMainWindowController::shownPageSize()
{
    CFTCoreDoc *element = ftDocument();
    if (!element)
        return std::nullopt;
    const int side = currentSide();
    return QSizeF(element->getDocumentSizeX(side, false), element->getDocumentSizeY(side, false));
}

UndoManager *CCMainWindowController::undoManager() const
{
    return m_document ? m_document->undoManager() : nullptr;
}

KeyValueObjectController *CCMainWindowController::mainWCController()
{
    KeyValueObject *delegate = KeyValueApplication::instance()->delegate();
    if (!delegate)
        return nullptr;
    return qobject_cast<KeyValueObjectController *>(kv::toObject(delegate->valueForKey(QStringLiteral("mainWCController"))));
}

CCDocumentWindow *CCMainWindowController::window()
{
    if (!m_window)
        buildWindow();
    return m_window;
}

namespace {

bool g_firstWindowUpdateDone = false;

std::vector<std::function<void()>> &firstWindowUpdateHandlers()
{
    static std::vector<std::function<void()>> handlers;
    return handlers;
}

} // namespace

void CCMainWindowController::addFirstWindowUpdateHandler(std::function<void()> handler)
{
    if (!g_firstWindowUpdateDone && handler)
        firstWindowUpdateHandlers().push_back(std::move(handler));
}

bool CCMainWindowController::firstWindowUpdateDone()
{
    return g_firstWindowUpdateDone;
}

void CCMainWindowController::resetFirstWindowUpdate()
{
    g_firstWindowUpdateDone = false;
}

void CCMainWindowController::runFirstWindowUpdate(QWidget *front)
{
    if (g_firstWindowUpdateDone)
        return;
    // Set before the work: a panel shown here may bring another window up.
    g_firstWindowUpdateDone = true;
    // The panels come back beside the document without taking the keyboard from it.
    const auto withoutActivating = [](QWidget *panel, const std::function<void()> &show) {
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        show();
        panel->setAttribute(Qt::WA_ShowWithoutActivating, false);
    };
    const bool colors = CCEnvironment::colorPanelVisible(), fonts = CCEnvironment::fontPanelVisible();
    if (colors)
        withoutActivating(CCColorPanel::shared()->dialog(), [] { CCColorPanel::shared()->show(); });
    if (fonts)
        withoutActivating(CCFontPanel::shared()->makeDialog(),
                          [] { CCFontPanel::shared()->showFont(CCFontManager::shared().selectedFont(), false); });
    // Where the window system activates every window shown all the same (its activation comes
    // later), the document asks for the keyboard back after it.
    if (front && (colors || fonts))
        front->activateWindow();
    // Kept: after resetFirstWindowUpdate the next first window runs them again. A copy, as a
    // handler may add another (which then never runs).
    const std::vector<std::function<void()>> handlers = firstWindowUpdateHandlers();
    for (const std::function<void()> &handler : handlers)
        handler();
}

void CCMainWindowController::showWindow()
{
    window()->show();
    window()->raise();
    window()->activateWindow();
    // Sized before the first paint, then fitted again once the window has its real size.
    setupGeometryForDisplayCurrentPage();
    // The page's soft shadow is made meanwhile, while the panels that come up with the window are
    // built and the window's other parts drawn.
    if (CCDocView *canvas = docView())
        canvas->prepareShadowAhead();
    // The window brought to the front is the main one from now on, whenever (or whether) the
    // window system reports its activation: the inspector shows its element at once.
    windowDidBecomeMain();
}

void CCMainWindowController::close()
{
    if (m_window)
        m_window->close();
}

void CCMainWindowController::buildWindow()
{
    if (const auto &willLoad = CCMainWindowToolbar::inspectorHooks().windowWillLoad)
        willLoad(this);
    auto *window = new CCDocumentWindow(this);
    m_window = window;
    window->setObjectName(QStringLiteral("Document"));
    updateWindowTitle();

    // The split view: source panel, then the canvas's scroll view beside the thumbnails.
    m_splitView = new CCMainSplitter(window);
    m_sourcePanel = new QWidget(m_splitView);
    m_sourcePanel->setObjectName(QStringLiteral("sourcePanel"));
    m_sourcePanel->setMinimumWidth(120);
    m_sourceTabs = new QStackedWidget(m_sourcePanel);
    for (const char *tab : {"import", "design", "clipart"}) {
        auto *page = new QWidget(m_sourceTabs);
        page->setObjectName(QString::fromLatin1(tab));
        m_sourceTabs->addWidget(page);
    }
    auto *sourceLayout = new QVBoxLayout(m_sourcePanel);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->addWidget(m_sourceTabs);

    m_rightSplit = new QWidget(m_splitView);
    auto *rightLayout = new QHBoxLayout(m_rightSplit);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_scrollView = new CCDocScrollView(m_rightSplit);
    m_docView = new CADocView();
    m_docView->setWindowController(this);
    m_scrollView->setWidget(m_docView);
    m_scrollView->setWindowController(this);
    // A press in a ruler drags a new guide out onto the canvas.
    m_scrollView->horizontalRuler()->installEventFilter(m_docView);
    m_scrollView->verticalRuler()->installEventFilter(m_docView);
    rightLayout->addWidget(m_scrollView, 1);
    m_pagesPreview = new QTabWidget(m_rightSplit);
    m_pagesPreview->setObjectName(QStringLiteral("pagesPreview"));
    m_pagesPreview->setFixedWidth(160);
    // Its pages, the document's and the master pages' previews, are put in by the page commands
    // when a booklet first shows it.
    rightLayout->addWidget(m_pagesPreview);
    // Both sides joined the split view, in this order, as they were made in it.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    window->setCentralWidget(m_splitView);

    // Its frame: the stored one (else the seeded default), on screen, cascaded from the others.
    CCDocumentWindowPlacement::place(window);

    connect(m_splitView, &QSplitter::splitterMoved, this, [this] {
        if (m_sourcePanel->isVisible())
            storeSetting(QStringLiteral("FTMainSplitterPosition"), double(m_sourcePanel->width()));
    });

    buildToolbar();
    // The attached modules put their views and keys into the window.
    for (CCWindowCommands *commands : attachedCommands())
        commands->windowDidLoad();

    // The window's stored preferences.
    const QSettings &settings = lumora::prefs::store();
    // The thumbnail panel: from the stored preference, shown only for multi-page booklets.
    const QVariant pagesPreview = settings.value(QStringLiteral("PagesPreviewPanelVisible"));
    m_pagesPreviewVisible = !pagesPreview.toBool();
    setPagesPreviewPanelVisible(pagesPreview.isValid() ? pagesPreview.toBool() : true);
    if (!(m_document && m_document->isMultipageBooklet()))
        m_pagesPreview->setVisible(false);

    const QVariant rulers = settings.value(QStringLiteral("FTRulersVisible"));
    m_scrollView->setRulersVisible(!rulers.isValid() || rulers.toBool());
    const int unit = CCEnvironment::measurementUnits();
    m_scrollView->horizontalRuler()->setUnit(unit);
    m_scrollView->verticalRuler()->setUnit(unit);

    const QVariant expanded = settings.value(QStringLiteral("FTShowClipartPanel"));
    m_sourcePanel->setVisible(!expanded.isValid() || expanded.toBool());
    connect(m_scrollView, &CCDocScrollView::contentResized, this, [this] { setupGeometryForDisplayCurrentPage(); });

    CCSourcePanel::fill(this);
    updateMediaMatrix();
    // The split's sides sized once both are filled: sizing them measures all they hold.
    const double leftWidth = settings.value(QStringLiteral("FTMainSplitterPosition"), 200.0).toDouble();
    m_splitView->setSizes({int(std::lround(leftWidth)), std::max(200, window->width() - int(leftWidth))});
    m_docView->setFocus();
    m_fitSizeMode = CCZoom::kFitNone;
    setFitSizeMode(CCZoom::kFitPage);
    validateToolbarItems();
}

void CCMainWindowController::updateWindowTitle()
{
    if (!m_window)
        return;
    QString title = m_document && !m_document->filePath().isEmpty()
                        ? QFileInfo(m_document->filePath()).completeBaseName()
                        : FTLocalizedString("Untitled", "cc");
    if (CCEnvironment::saveAsTemplate())
        title = FTLocalizedString("[Template Maker Mode] %@", "cc").replace(QStringLiteral("%@"), title);
    m_window->setWindowTitle(title + QStringLiteral("[*]"));
}

void CCMainWindowController::selectTool(CCModeCell *cell, bool bind)
{
    if (!m_ftView || !cell)
        return;
    setToolMode(cell->representedObject().toInt());
    if (bind)
        bindSelectedToolMode();
}

// ---- Zoom and fit ------------------------------------------------------------------------------

float CCMainWindowController::zoomPercent() const
{
    if (!m_docView)
        return 0;
    return m_docView->convertToPoint(1) * 100 / m_docView->displayModeFactor();
}

float CCMainWindowController::zoomValueBoundaryTo(float percent, bool stepUp) const
{
    return CCZoom::boundaryTo(percent, m_docView ? m_docView->displayModeFactor() : 1.0f, stepUp);
}

void CCMainWindowController::zoomIn()
{
    if (m_docView)
        setZoomByValue(zoomValueBoundaryTo(m_docView->convertToPoint(1) * 100, true));
}

void CCMainWindowController::zoomOut()
{
    if (m_docView)
        setZoomByValue(zoomValueBoundaryTo(m_docView->convertToPoint(1) * 100, false));
}

void CCMainWindowController::setZoom100()
{
    setZoomByValue(100);
}

void CCMainWindowController::setZoom(QAction *item)
{
    if (!item)
        return;
    const int tag = item->data().toInt();
    if (tag != 0) {
        int mode = tag == 1 ? CCZoom::kFitWidth : tag == 2 ? CCZoom::kFitHeight : CCZoom::kFitPage;
        // The item's state before the click: a checkable item has already toggled.
        const bool wasOn = item->isCheckable() ? !item->isChecked() : false;
        if (wasOn || mode == m_fitSizeMode)
            mode = CCZoom::kFitNone;
        setFitSizeMode(mode);
        return;
    }
    setZoomByValue(float(CCZoom::percentFromTitle(item->text())));
}

void CCMainWindowController::zoomFit(int tag, bool itemIsOn)
{
    int mode = tag == 1 ? CCZoom::kFitWidth : tag == 2 ? CCZoom::kFitHeight : CCZoom::kFitPage;
    if (itemIsOn)
        mode = CCZoom::kFitNone;
    setFitSizeMode(mode);
}

void CCMainWindowController::setZoomByValue(float percent)
{
    if (!m_ftView || !m_docView)
        return;
    setFitSizeMode(CCZoom::kFitNone);
    const QRectF before = m_docView->visiblePageRect();
    m_ftView->scale = double(float(m_docView->displayModeFactor() * percent)) / 100.0;
    setupGeometryForDisplayCurrentPage();
    scrollPageCentreTo(before.center());
}

void CCMainWindowController::setFitSizeMode(int mode)
{
    if (mode == m_fitSizeMode)
        return;
    m_fitSizeMode = mode;
    didChangeValueForKey(QStringLiteral("fitSizeMode"));
    setupGeometryForDisplayCurrentPage();
    if (mode == CCZoom::kFitNone || !m_ftView)
        return;
    const QPointF centre(m_ftView->getDocumentSizeX() / 2, m_ftView->getDocumentSizeY() / 2);
    scrollPageCentreTo(centre);
    m_fitCentre = centre;
    if (m_scrollView)
        m_fitViewport = m_scrollView->viewport()->size();
}

void CCMainWindowController::scrollPageCentreTo(const QPointF &centre)
{
    if (!m_scrollView || !m_docView)
        return;
    const QPointF at = m_docView->widgetPointFromPage(centre);
    const QSize viewport = m_scrollView->viewport()->size();
    m_scrollView->horizontalScrollBar()->setValue(int(std::lround(at.x() - viewport.width() / 2.0)));
    m_scrollView->verticalScrollBar()->setValue(int(std::lround(at.y() - viewport.height() / 2.0)));
    m_scrollView->tile();
}

void CCMainWindowController::scrollPageRectToVisible(const QRectF &rect)
{
    if (!m_scrollView || !m_docView || rect.isEmpty())
        return;
    const QRectF r(m_docView->widgetPointFromPage(rect.topLeft()), m_docView->widgetPointFromPage(rect.bottomRight()));
    const QSize viewport = m_scrollView->viewport()->size();
    auto adjust = [](QScrollBar *bar, double lo, double hi, int span) {
        int value = bar->value();
        if (hi - lo > span || lo < value)
            value = int(std::lround(lo));
        else if (hi > value + span)
            value = int(std::lround(hi - span));
        bar->setValue(value);
    };
    adjust(m_scrollView->horizontalScrollBar(), r.left(), r.right(), viewport.width());
    adjust(m_scrollView->verticalScrollBar(), r.top(), r.bottom(), viewport.height());
}

// ---- Geometry ----------------------------------------------------------------------------------

void CCMainWindowController::postDocViewBoundsMayBeChanged(bool now)
{
    ::postDocViewBoundsMayBeChanged(static_cast<const FTWindowControllerLink *>(this), now ? 3 : 2);
}

void CCMainWindowController::setupGeometryForDisplayCurrentPage()
{
    if (!m_ftView || !ftDocument() || !m_docView || !m_scrollView)
        return;
    const QRectF visible = m_docView->visiblePageRect();
    const QSizeF content = m_scrollView->viewport()->size();
    const CCZoom::PageGeometry g =
        CCZoom::pageGeometry(m_ftView->getDocumentSizeX(), m_ftView->getDocumentSizeY(), m_ftView->GetObjectsBound(),
                             content, m_ftView->scale, m_fitSizeMode);
    m_ftView->scale = g.zoom;
    const QSize frame(int(std::lround(g.frameSize.width())), int(std::lround(g.frameSize.height())));
    m_docView->setPageBounds(g.bounds, g.effectiveZoom);
    if (m_docView->size() != frame)
        m_docView->resize(frame);
    // What was shown stays shown: the canvas grows and shrinks around the page as objects reach
    // past it. A fitted page keeps the point at the window's centre there, and while the window
    // changes size (as it opens) the point it was last centred on.
    if (m_fitSizeMode == CCZoom::kFitNone) {
        scrollPageRectToVisible(visible);
    } else {
        const QSize viewport = m_scrollView->viewport()->size();
        const bool resized = viewport != m_fitViewport || visible.isEmpty();
        if (!resized || m_fitCentre) {
            const QPointF centre = resized ? *m_fitCentre : visible.center();
            scrollPageCentreTo(centre);
            m_fitCentre = centre;
            m_fitViewport = viewport;
        }
    }
    m_scrollView->tile();
    m_scrollView->zoomChanged();
    m_scrollView->updateSideAndLayer();
    m_docView->update();
    Q_EMIT zoomDidChange();
}

int CCMainWindowController::sidesCount() const
{
    CFTCoreDoc *doc = m_document ? m_document->ftDocument() : nullptr;
    if (!doc || !m_ftView)
        return 0;
    return doc->getSidesCount(m_ftView->masterMode);
}

int CCMainWindowController::currentSide() const
{
    if (!m_ftView)
        return 0;
    return m_ftView->masterMode ? m_ftView->masterIndex : m_ftView->pageIndex;
}

void CCMainWindowController::setCurrentSide(int side)
{
    if (!m_ftView || !ftDocument() || side == currentSide() || side < 0 || side > sidesCount() - 1)
        return;
    deselectAll();
    if (m_ftView->masterMode)
        m_ftView->masterIndex = side;
    else
        m_ftView->pageIndex = side;
    postDocViewBoundsMayBeChanged(false);
    if (m_docView)
        m_docView->selectionChanged();
    m_ftView->backgroundMode = true; // entered on the foreground layer below
    setEditBackgroundMode(false);
    didChangeValueForKey(QStringLiteral("currentSide"));
}

bool CCMainWindowController::editBackgroundMode() const
{
    return m_ftView && m_ftView->backgroundMode;
}

void CCMainWindowController::setEditBackgroundMode(bool background)
{
    if (!m_ftView || background == m_ftView->backgroundMode)
        return;
    deselectAll();
    m_ftView->backgroundMode = background;
    postDocViewBoundsMayBeChanged(false);
    if (m_docView)
        m_docView->selectionChanged();
    announceSideAndLayer();
}

void CCMainWindowController::announceSideAndLayer()
{
    if (m_scrollView)
        m_scrollView->updateSideAndLayer();
    didChangeValueForKey(QStringLiteral("editBackgroundMode"));
}

void CCMainWindowController::setDefaultSide()
{
    if (!m_ftView)
        return;
    m_ftView->masterMode = false;
    m_ftView->pageIndex = 0;
    announceSideAndLayer();
}

// ---- Panels ---------------------------------------------------------------------------------------

bool CCMainWindowController::isClipartPanelExpanded() const
{
    return m_sourcePanel && !m_sourcePanel->isHidden();
}

void CCMainWindowController::collapseClipartPanel()
{
    if (!m_sourcePanel)
        return;
    const bool expand = !isClipartPanelExpanded();
    // The window keeps its size; the canvas takes or gives the panel's width.
    m_sourcePanel->setVisible(expand);
    if (expand && m_splitView) {
        const int total = m_splitView->width();
        const int left = int(std::lround(lumora::prefs::store().value(QStringLiteral("FTMainSplitterPosition")).toDouble()));
        if (left > 0 && total > left)
            m_splitView->setSizes({left, total - left});
    }
    storeSetting(QStringLiteral("FTShowClipartPanel"), expand);
    validateToolbarItems();
    updateMediaMatrix();
    didChangeValueForKey(QStringLiteral("clipartPanelExpanded"));
}

void CCMainWindowController::selectSourceTab(const QString &identifier)
{
    if (!m_sourceTabs)
        return;
    for (int i = 0; i < m_sourceTabs->count(); ++i)
        if (m_sourceTabs->widget(i)->objectName() == identifier)
            m_sourceTabs->setCurrentIndex(i);
    if (!isClipartPanelExpanded())
        collapseClipartPanel();
    updateMediaMatrix();
}

QString CCMainWindowController::sourceTab() const
{
    return m_sourceTabs && m_sourceTabs->currentWidget() ? m_sourceTabs->currentWidget()->objectName() : QString();
}

void CCMainWindowController::clipartCollection()
{
    selectSourceTab(QStringLiteral("clipart"));
}

void CCMainWindowController::updateMediaMatrix()
{
    if (!m_mediaMatrix)
        return;
    m_mediaMatrix->deselectAllCells();
    if (!isClipartPanelExpanded())
        return;
    for (CCModeCell *cell : m_mediaMatrix->cells())
        if (cell->representedObject().toString() == sourceTab())
            m_mediaMatrix->selectCell(cell);
}

void CCMainWindowController::moveSourcePanelDivider(int dx)
{
    if (!m_splitView || !isClipartPanelExpanded())
        return;
    QList<int> sizes = m_splitView->sizes();
    if (sizes.size() < 2)
        return;
    const int moved = std::clamp(sizes[0] + dx, m_sourcePanel->minimumWidth(), sizes[0] + sizes[1] - 200);
    sizes[1] += sizes[0] - moved;
    sizes[0] = moved;
    m_splitView->setSizes(sizes);
    storeSetting(QStringLiteral("FTMainSplitterPosition"), double(m_splitView->sizes().value(0)));
}

void CCMainWindowController::setPagesPreviewPanelVisible(bool visible)
{
    if (visible == m_pagesPreviewVisible)
        return;
    m_pagesPreviewVisible = visible;
    if (m_pagesPreview)
        m_pagesPreview->setVisible(visible);
    storeSetting(QStringLiteral("PagesPreviewPanelVisible"), visible);
    validateToolbarItems();
    didChangeValueForKey(QStringLiteral("pagesPreviewPanelVisible"));
}

void CCMainWindowController::togglePagesPreviewPanel()
{
    setPagesPreviewPanelVisible(!m_pagesPreviewVisible);
}

bool CCMainWindowController::rulersVisible() const
{
    return m_scrollView && m_scrollView->rulersVisible();
}

void CCMainWindowController::showRuler()
{
    if (!m_scrollView)
        return;
    m_scrollView->setRulersVisible(!m_scrollView->rulersVisible());
    storeSetting(QStringLiteral("FTRulersVisible"), m_scrollView->rulersVisible());
    didChangeValueForKey(QStringLiteral("rulersVisible"));
}

void CCMainWindowController::setSelectedPages(const QSet<int> &pages)
{
    Q_EMIT selectedPagesRequested(pages);
}

void CCMainWindowController::updatePagesPreviewPanel()
{
    Q_EMIT pagesPreviewUpdateRequested();
}

bool CCMainWindowController::isShowLayoutElements()
{
    return m_document && m_document->isShowLayoutElements();
}

void CCMainWindowController::setShowLayoutElements(bool show)
{
    if (!m_document)
        return;
    m_document->setShowLayoutElements(show);
    setNeedsDisplay();
    didChangeValueForKey(QStringLiteral("showLayoutElements"));
}

bool CCMainWindowController::showForegroundObjects()
{
    std::optional<bool> &shown = foregroundObjectsShown();
    if (!shown)
        shown = lumora::prefs::store().value(QStringLiteral("FTShowForegroundObjects")).toBool();
    return *shown;
}

void CCMainWindowController::setShowForegroundObjects(bool show)
{
    if (show == showForegroundObjects())
        return;
    storeSetting(QStringLiteral("FTShowForegroundObjects"), show);
    foregroundObjectsShown() = show;
    postDocViewBoundsMayBeChanged(false);
    didChangeValueForKey(QStringLiteral("showForegroundObjects"));
}

void CCMainWindowController::showLayoutElements()
{
    setShowLayoutElements(!isShowLayoutElements());
}

void CCMainWindowController::showInternet()
{
    if (m_scrollView)
        m_scrollView->setShowGoogleImageSearchWarningPanel(true);
}

void CCMainWindowController::hideInternet()
{
    if (m_scrollView)
        m_scrollView->setShowGoogleImageSearchWarningPanel(false);
}

void CCMainWindowController::setSourceRect(const QRectF &rect, bool clear, CFTPicture *picture)
{
    if (!picture)
        return;
    if (UndoManager *undo = undoManager()) {
        // Registered in this order, so undo restores the crop, then the frame, then redraws.
        QPointer<CCMainWindowController> self(this);
        undo->registerUndo(this, [self, picture] {
            if (self)
                self->invalidateObject(picture);
        });
        const double x = picture->GetOriginX(), y = picture->GetOriginY(), w = picture->GetSizeX(), h = picture->GetSizeY();
        QPointer<CADocument> document(m_document);
        undo->registerUndo(this, [document, picture, x, y, w, h] {
            if (!document)
                return;
            CComponent *wrapper = CComponent::componentWithFTComponent(picture);
            if (wrapper)
                document->setFrame(x, y, w, h, false, {wrapper}, false);
            else {
                picture->SetSize(w, h);
                picture->SetOrigin(x, y);
            }
        });
        const bool hadCrop = picture->hasSrcRect();
        const QRectF old(picture->getSrcRectX(), picture->getSrcRectY(), picture->getSrcRectWidth(), picture->getSrcRectHeight());
        undo->registerUndo(this, [self, old, hadCrop, picture] {
            if (self)
                self->setSourceRect(old, !hadCrop, picture);
        });
    }
    if (clear)
        picture->clearSrcRect();
    else
        picture->setSrcRect(rect.x(), rect.y(), rect.width(), rect.height());
    invalidateObject(picture);
}

// ---- Sheets ---------------------------------------------------------------------------------------

int CCMainWindowController::runSheet(QDialog *dialog)
{
    // A sheet keeps its window the front one: the inspector goes on showing its element. The
    // window's commands wait for the sheet: the holder announces the change to the menus.
    KeyValueObjectController *holder = mainWCController();
    if (holder)
        holder->setContent(this);
    m_inSheet = true;
    if (m_window) {
        dialog->setParent(m_window, CCWindowPlacement::sheetFlags(dialog->windowFlags()));
        dialog->setWindowModality(Qt::WindowModal);
    }
    SheetAnnouncer announcer(dialog);
    const int result = dialog->exec();
    m_inSheet = false;
    announceFrontWindow();
    return result;
}

void CCMainWindowController::setInspectorHooks(InspectorHooks hooks)
{
    // The inspector shows itself as stored when the first document window comes up.
    addFirstWindowUpdateHandler(hooks.firstUpdate);
    CCMainWindowToolbar::inspectorHooks() = std::move(hooks);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<CCDocumentWindow *>(top))
            if (w->windowController())
                w->windowController()->rebuildToolbar();
}

void CCMainWindowController::windowDidBecomeMain()
{
    if (m_inSheet)
        return;
    if (KeyValueObjectController *holder = mainWCController())
        holder->setContent(this);
    CCDocumentList::setFrontWindowController(this);
    // The first window in front of the process: the document is the front one by now.
    runFirstWindowUpdate(m_window);
}

void CCMainWindowController::windowDidResignMain()
{
    // A sheet of this window keeps it the document's front.
    if (m_inSheet)
        return;
    // A panel (the inspector), a dialog a panel opened (the inspector's preset name), or a
    // sheet, dialog or tool window of this document window (an import sheet, the save panel, its
    // barcode properties) taking the focus keeps this window the front one: they edit its
    // document, or ask for it.
    if (QWidget *active = QApplication::activeWindow()) {
        // A window that has gone already takes nothing from this one: its activation arrived
        // after it was hidden (the runner's progress sheet of a short job, taken off its window).
        if (!active->isVisible())
            return;
        for (QWidget *w = active; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            if (w == m_window || w->property(panelKeepsFrontProperty()).toBool())
                return;
    }
    if (KeyValueObjectController *holder = mainWCController())
        if (holder->content() == this)
            holder->setContent(nullptr);
}

void CCMainWindowController::windowWillClose()
{
    if (m_closing)
        return;
    m_closing = true;
    if (KeyValueObjectController *holder = mainWCController())
        if (holder->content() == this)
            holder->setContent(nullptr);
    if (CCDocumentList::frontWindowController() == this)
        CCDocumentList::setFrontWindowController(nullptr);
    Q_EMIT windowClosed();
}

// ---- Selection -------------------------------------------------------------------------------------

void CCMainWindowController::handlerFTMaybeChangeTextWrapping()
{
    CFTCoreDoc *doc = ftDocument();
    if (!doc || !m_ftView)
        return;
    const FTComponentList &layer = doc->GetComponents(currentSide(), m_ftView->backgroundMode, m_ftView->masterMode);
    bool changed = false;
    for (CFTComponent *component : layer)
        if (auto *box = dynamic_cast<CFTTextExt *>(component); box && box->layoutManager()) {
            box->layoutManager()->textContainerChangedGeometry(box->block().textContainer());
            changed = true;
        }
    if (changed)
        setNeedsDisplay();
}

void CCMainWindowController::handlerFTSelectionOfObjectsChanged()
{
    if (!m_ftView)
        return;
    // Several keys change at once: observers that gather a batch refresh once.
    KeyValueChangeBatch batch;
    auto wrap = [this](const FTComponentList &list) {
        QList<KeyValueObject *> wrappers;
        wrappers.reserve(qsizetype(list.size()));
        for (CFTComponent *component : list)
            if (CComponent *wrapper = CComponent::componentWithFTComponent(component, m_document))
                wrappers << wrapper;
        return wrappers;
    };
    const FTComponentList &selection = m_ftView->selection;
    // The wrappers of the selected objects as wholes are those the second controller holds while
    // they still stand for the same objects in this document (a command moved the selection):
    // then nothing is looked up per object.
    QList<KeyValueObject *> superComps = m_arrContr2->selectedObjects();
    bool held = superComps.size() == qsizetype(selection.size());
    CCDocument *document = m_document.data();
    for (qsizetype i = 0; held && i < superComps.size(); ++i) {
        auto *wrapper = qobject_cast<CComponent *>(superComps.at(i));
        held = wrapper && wrapper->ftComponent() == selection[std::size_t(i)] && wrapper->document() == document;
    }
    if (!held)
        superComps = wrap(selection);
    // Without groups the responding objects are the selected ones: their wrappers are made once.
    auto responding = [&](ft_situation situation) {
        const FTComponentList list = GetRespondingComponentsFromComponents(selection, situation);
        return list == selection ? superComps : wrap(list);
    };
    m_arrContr->setContentAndSelection(responding(kSituationContent));
    m_arrContr->setSuperComps(superComps);
    didChangeValueForKey(QStringLiteral("selectedComponentsController"));
    m_arrContr2->setContentAndSelection(responding(kSituationGeometry));
    m_arrContr2->setSuperComps(superComps);
    didChangeValueForKey(QStringLiteral("selectedComponents2Controller"));
    // Window keys whose answer follows the selection (Format > Image > Edit… and Crop are bound
    // to them): their items follow at once, not only when the front window changes.
    for (const char *key : {"openImageEditorDialog", "cropModeEnabled", "cropMode"})
        didChangeValueForKey(QLatin1String(key));
}

void CCMainWindowController::registerCreation(CFTComponent *component)
{
    UndoManager *undo = undoManager();
    CFTCoreDoc *doc = ftDocument();
    if (!undo || !doc || !m_ftView)
        return;
    const int page = m_ftView->masterMode ? m_ftView->masterIndex : m_ftView->pageIndex;
    const bool back = m_ftView->backgroundMode, master = m_ftView->masterMode;
    QPointer<CCMainWindowController> self(this);
    // Removing and adding again register each other, so undo and redo need nothing more.
    struct Step
    {
        static void run(QPointer<CCMainWindowController> self, CFTComponent *component, int page, bool back,
                        bool master, bool add)
        {
            if (!self || !self->ftDocument() || !self->ftView())
                return;
            CFTCoreView *view = self->ftView();
            view->deselectAll();
            if (add) {
                self->ftDocument()->AddObject(component, page, back, master);
                view->selectOnly(component);
            } else {
                self->ftDocument()->DeleteObject(component, page, back, master);
            }
            self->undoManager()->registerUndo(self.data(), [self, component, page, back, master, add] {
                run(self, component, page, back, master, !add);
            });
            self->selectionChanged();
            self->setNeedsDisplay();
        }
    };
    undo->registerUndo(this, [self, component, page, back, master] { Step::run(self, component, page, back, master, false); });
    undo->setActionName(FTLocalizedString("Create", "vosk"));
}

// ---- The document's view of the window ---------------------------------------------------------------

void CCMainWindowController::invalidateObject(CFTComponent *component)
{
    if (m_docView)
        m_docView->invalidateObject(component);
}

void CCMainWindowController::selectionChanged()
{
    if (m_docView)
        m_docView->selectionChanged();
    handlerFTSelectionOfObjectsChanged();
}

void CCMainWindowController::setNeedsDisplay()
{
    if (m_docView)
        m_docView->setNeedsDisplay();
}

void CCMainWindowController::deselectAll()
{
    if (!m_ftView)
        return;
    m_ftView->deselectAll();
    if (m_docView)
        m_docView->selectionChanged();
    setNeedsDisplay();
}

QVariant CCMainWindowController::valueForKey(const QString &key) const
{
    if (QVariant value; canvasValueForKey(key, &value))
        return value;
    if (key == QLatin1String("fitSizeMode"))
        return m_fitSizeMode;
    if (key == QLatin1String("zoomFitWidth"))
        return m_fitSizeMode == CCZoom::kFitWidth;
    if (key == QLatin1String("zoomFitHeight"))
        return m_fitSizeMode == CCZoom::kFitHeight;
    if (key == QLatin1String("zoomFitPage"))
        return m_fitSizeMode == CCZoom::kFitPage;
    if (key == QLatin1String("currentSide"))
        return m_ftView ? QVariant(currentSide()) : QVariant();
    if (key == QLatin1String("editBackgroundMode"))
        return m_ftView ? QVariant(editBackgroundMode()) : QVariant();
    if (key == QLatin1String("showLayoutElements"))
        return const_cast<CCMainWindowController *>(this)->isShowLayoutElements();
    if (key == QLatin1String("showForegroundObjects"))
        return editBackgroundMode() ? QVariant(const_cast<CCMainWindowController *>(this)->showForegroundObjects())
                                    : kv::notApplicableMarker();
    if (key == QLatin1String("rulersVisible"))
        return rulersVisible();
    if (key == QLatin1String("pagesPreviewPanelVisible"))
        return m_pagesPreviewVisible;
    if (key == QLatin1String("clipartPanelExpanded"))
        return isClipartPanelExpanded();
    if (key == QLatin1String("document"))
        return kv::fromObject(m_document.data());
    if (key == QLatin1String("selectedComponentsController"))
        return kv::fromObject(m_arrContr);
    if (key == QLatin1String("selectedComponents2Controller"))
        return kv::fromObject(m_arrContr2);
    if (key == QLatin1String("fullScreenMode"))
        return m_window && m_window->isFullScreen();
    // "window.toolbar.visible" (View > Hide Toolbar).
    if (key == QLatin1String("window"))
        return kv::fromObject(const_cast<CCMainWindowController *>(this)->windowKeys());
    if (CCWindowCommands *commands = m_commandKeys.value(key))
        return commands->valueForKey(key);
    // A key of a module this window has not attached.
    if (metaObject()->indexOfProperty(key.toLatin1().constData()) < 0)
        return kv::notApplicableMarker();
    return KeyValueObject::valueForKey(key);
}

void CCMainWindowController::setValueForKey(const QVariant &value, const QString &key)
{
    if (setCanvasValueForKey(value, key))
        return;
    if (key == QLatin1String("fitSizeMode"))
        setFitSizeMode(value.toInt());
    else if (key == QLatin1String("zoomFitWidth"))
        setFitSizeMode(value.toBool() ? CCZoom::kFitWidth : CCZoom::kFitNone);
    else if (key == QLatin1String("zoomFitHeight"))
        setFitSizeMode(value.toBool() ? CCZoom::kFitHeight : CCZoom::kFitNone);
    else if (key == QLatin1String("zoomFitPage"))
        setFitSizeMode(value.toBool() ? CCZoom::kFitPage : CCZoom::kFitNone);
    else if (key == QLatin1String("currentSide"))
        setCurrentSide(value.toInt());
    else if (key == QLatin1String("editBackgroundMode"))
        setEditBackgroundMode(value.toBool());
    else if (key == QLatin1String("showLayoutElements"))
        setShowLayoutElements(value.toBool());
    else if (key == QLatin1String("showForegroundObjects"))
        setShowForegroundObjects(value.toBool());
    else if (key == QLatin1String("pagesPreviewPanelVisible"))
        setPagesPreviewPanelVisible(value.toBool());
    else if (key == QLatin1String("fullScreenMode")) {
        if (m_window && value.toBool() != m_window->isFullScreen())
            value.toBool() ? m_window->showFullScreen() : m_window->showNormal();
    } else if (CCWindowCommands *commands = m_commandKeys.value(key))
        commands->setValueForKey(value, key);
    else
        KeyValueObject::setValueForKey(value, key);
}

namespace {

// The keys of the window a menu item binds through the controller: "toolbar.visible". The
// object stands for both the window and its toolbar.
class CCWindowKeys : public KeyValueObject
{
public:
    explicit CCWindowKeys(CCMainWindowController *controller) : KeyValueObject(controller), m_controller(controller) {}

    QVariant valueForKey(const QString &key) const override
    {
        if (key == QLatin1String("toolbar"))
            return kv::fromObject(const_cast<CCWindowKeys *>(this));
        if (key == QLatin1String("visible"))
            return m_controller && m_controller->toolbar() && !m_controller->toolbar()->isHidden();
        return KeyValueObject::valueForKey(key);
    }
    void setValueForKey(const QVariant &value, const QString &key) override
    {
        if (key != QLatin1String("visible")) {
            KeyValueObject::setValueForKey(value, key);
            return;
        }
        QToolBar *toolbar = m_controller ? m_controller->toolbar() : nullptr;
        if (!toolbar || toolbar->isHidden() == !value.toBool())
            return;
        toolbar->setVisible(value.toBool());
        didChangeValueForKey(QStringLiteral("visible"));
    }

private:
    QPointer<CCMainWindowController> m_controller;
};

} // namespace

KeyValueObject *CCMainWindowController::windowKeys()
{
    if (!m_windowKeys)
        m_windowKeys = new CCWindowKeys(this);
    return m_windowKeys;
}

void CCMainWindowController::sendAction(const QString &action)
{
    performAction(action);
}

bool CCMainWindowController::performAction(const QString &action, const QVariant &argument)
{
    CCWindowCommands *commands = m_commandActions.value(action);
    return commands && commands->performAction(action, argument);
}

void CCMainWindowController::installWindowControllerMaker()
{
    CCDocumentServices::setWindowControllerMaker([](CADocument *document) -> CCWindowController * {
        return new CCMainWindowController(document, document);
    });
}
