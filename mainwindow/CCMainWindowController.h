#pragma once

#include "document/CADocument.h"
#include "document/CCDocumentLinks.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCModeMatrix.h"
#include "mainwindow/CCWindowCommands.h"
#include "model/FTViewOwner.h"
#include "platform/KeyValueObject.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CADocument;
class CCDocScrollView;
class CCDocView;
class CCMainWindowController;
class CCModeCell;
class CCModeMatrix;
class CFTComponent;
class CFTCoreView;
class CFTLayoutGuideline;
class CFTPicture;
class CFTTextExt;
class IArrayController;
class KeyValueObjectController;
class QAction;
class QDialog;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class UndoManager;

// The window of one document. It tells its controller when it becomes or stops being the
// active (main) window, when it closes and when a key is released.
class CCDocumentWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit CCDocumentWindow(CCMainWindowController *controller);
    CCMainWindowController *windowController() const { return m_controller; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QPointer<CCMainWindowController> m_controller;
    // A close is being decided (its question, or the save it asked for, runs an event loop).
    bool m_deciding = false;
};

// The split view of a document window: the source panel on the left, the canvas and the
// page thumbnails on the right. A double click on the divider does nothing; a drag with Alt
// held resizes the window instead of the right pane.
class CCMainSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit CCMainSplitter(QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};

// The controller of one document window: it owns the window's view engine and the two
// selection controllers, builds the window (toolbar with the mode matrices, split view with
// the source panel and the canvas's scroll view, page-thumbnail panel), keeps the zoom and the
// fit mode, lays the canvas out for the current page, and keeps the application's front
// controller ("delegate.mainWCController") up to date.
//
// Keys (valueForKey / setValueForKey): "fitSizeMode", "zoomFitWidth", "zoomFitHeight",
// "zoomFitPage", "currentSide", "editBackgroundMode", "showLayoutElements", "rulersVisible",
// "pagesPreviewPanelVisible", "clipartPanelExpanded", "selectedComponentsController",
// "selectedComponents2Controller", "fullScreenMode". Every other key and every action sent to the
// window belongs to a command module attached to it (`attachCommands`); a key nothing answers
// is not applicable.
class CCMainWindowController : public KeyValueObject, public CCWindowController, public FTViewOwner
{
    Q_OBJECT
public:
    explicit CCMainWindowController(CADocument *document, QObject *parent = nullptr);
    ~CCMainWindowController() override;

    // The window, made and laid out on first use.
    CCDocumentWindow *window();
    void showWindow();
    // The document's name, with "[Template Maker Mode] " before it while that mode is on.
    void updateWindowTitle();
    // Closes the window; the document closes with its last window.
    void close();
    // Asked before the window closes (unsaved changes); false keeps it open.
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    bool windowShouldClose() const { return !m_closeGuard || m_closeGuard(); }

    CFTCoreView *ftView() const { return m_ftView.get(); }
    void setftView(CFTCoreView *view);
    CADocument *document() const { return m_document; }
    CFTCoreDoc *ftDocument() override;
    UndoManager *undoManager() const;
    CCDocView *docView() const { return m_docView.data(); }
    CCDocScrollView *scrollView() const { return m_scrollView.data(); }
    QToolBar *toolbar() const { return m_toolbar.data(); }
    CCModeMatrix *toolMatrix() const { return m_toolMatrix.data(); }
    CCModeMatrix *zoomMatrix() const { return m_zoomMatrix.data(); }
    CCModeMatrix *mediaMatrix() const { return m_mediaMatrix.data(); }
    CCMainSplitter *splitView() const { return m_splitView.data(); }
    QWidget *sourcePanel() const { return m_sourcePanel.data(); }
    QTabWidget *pagesPreviewTabView() const { return m_pagesPreview.data(); }
    IArrayController *selectedComponentsController() const { return m_arrContr; }
    IArrayController *selectedComponents2Controller() const { return m_arrContr2; }

    // ---- Zoom and fit ------------------------------------------------------------------------
    void zoomIn();
    void zoomOut();
    void setZoom100();
    // A zoom pop-up or menu item: its tag (data) chooses a fit mode, else its title a zoom.
    void setZoom(QAction *item);
    void setZoomByValue(float percent);
    float zoomValueBoundaryTo(float percent, bool stepUp) const;
    // A fit item: tag 1 width, 2 height, anything else the page; an item already on clears it.
    void zoomFit(int tag, bool itemIsOn);
    int fitSizeMode() const { return m_fitSizeMode; }
    void setFitSizeMode(int mode);
    // The zoom shown, in percent of the real size.
    float zoomPercent() const;

    // ---- Sides, layers and geometry ------------------------------------------------------------
    int sidesCount() const;
    int currentSide() const override;
    void setCurrentSide(int side);
    bool editBackgroundMode() const;
    void setEditBackgroundMode(bool background) override;
    void setDefaultSide() override;
    // The size of the page the canvas shows (for the distance from the page centre).
    std::optional<QSizeF> shownPageSize() override;
    void setupGeometryForDisplayCurrentPage();
    // Asks for the geometry update, now or on the next event-loop turn.
    void postDocViewBoundsMayBeChanged(bool now);

    // ---- Panels and window services --------------------------------------------------------------
    bool isClipartPanelExpanded() const;
    void collapseClipartPanel();
    void clipartCollection();
    void selectSourceTab(const QString &identifier);
    QString sourceTab() const;
    void updateMediaMatrix() override;
    void moveSourcePanelDivider(int dx);
    bool isPagesPreviewPanelVisible() const { return m_pagesPreviewVisible; }
    void setPagesPreviewPanelVisible(bool visible);
    void togglePagesPreviewPanel();
    void showRuler();
    bool rulersVisible() const;
    bool isShowLayoutElements() override;
    // While the background is edited: whether the foreground shows (at half opacity);
    // "FTShowForegroundObjects", off when absent.
    bool showForegroundObjects() override;
    void setShowForegroundObjects(bool show);
    // Pages, master pages and page geometry belong to the page commands: these announce the
    // document's requests (selectedPagesRequested, pagesPreviewUpdateRequested) to them.
    void setSelectedPages(const QSet<int> &pages) override;
    void updatePagesPreviewPanel() override;
    void setShowLayoutElements(bool show) override;
    void showLayoutElements();
    void showInternet();
    void hideInternet();
    // Changes a picture's crop (or clears it) with undo: undo restores the crop, then the
    // frame, then redraws.
    void setSourceRect(const QRectF &rect, bool clear, CFTPicture *picture);

    // Scrolls the canvas so that a rectangle of the page (points) is in view.
    void scrollPageRectToVisible(const QRectF &rect);

    // Runs a dialog window-modally on this window; while it runs the application's front
    // controller is empty, so every item bound through it is disabled.
    int runSheet(QDialog *dialog);

    // ---- Toolbar --------------------------------------------------------------------------------
    static QStringList toolbarDefaultItemIdentifiers();
    static QStringList toolbarAllowedItemIdentifiers();
    // The identifiers shown: the saved configuration, else the defaults.
    QStringList toolbarItemIdentifiers() const;
    void setToolbarItemIdentifiers(const QStringList &identifiers);
    void runCustomizeToolbarDialog();
    void validateToolbarItems();
    QAction *toolbarAction(const QString &identifier) const;

    // ---- The selection --------------------------------------------------------------------------
    void handlerFTSelectionOfObjectsChanged();
    // Outlines that text flows around may have changed: the linked text boxes of the layer
    // shown lay their lines out again.
    void handlerFTMaybeChangeTextWrapping();
    // A component the canvas created: its creation is undoable.
    void registerCreation(CFTComponent *component);

    // ---- Tools and new objects (CCMainWindowTools.cpp) ---------------------------------------------
    // Sets the engine's tool (clearing the bind and crop flags), the canvas cursor and the matrix.
    void setToolMode(int tool);
    void selectMode() { setToolMode(0); }
    void textMode() { setToolMode(1); }
    void fieldMode() { setToolMode(2); }
    void separatorMode() { setToolMode(3); }
    void textExtMode() { setToolMode(5); }
    void circleTextMode() { setToolMode(6); }
    void textExtNextMode() { setToolMode(7); }
    void textExtPrevMode() { setToolMode(8); }
    void guidelineHMode() { setToolMode(9); }
    void guidelineVMode() { setToolMode(10); }
    void circleMode() { setToolMode(12); }
    void rotateMode() { setToolMode(13); }
    void verticalTextExtMode() { setToolMode(14); }
    // The tool stays after use (a double click on its cell).
    void bindSelectedToolMode();
    void updateToolModeMatrix();
    bool isCropMode() const;
    void setCropMode();
    // Where a new object of `size` goes: centred on the visible part of the page when it lies
    // wholly on the printable surface there; else the nearest place above or below where it
    // does; else (too large to fit) the centre, unless that is off the surface (a disc's hole):
    // then the place on that vertical with the largest share of the object on the surface.
    QPointF placementCentre(const QSizeF &size) const;
    // A new linked text box with the element's sticky background colour (the last fill colour
    // chosen for a text), not yet inserted.
    CFTTextExt *newTextBox(const QRectF &frame) const;
    // New objects where they print (placementCentre), on the shown side and layer.
    // insertNewObject takes `component` over; false (and the component deleted) when the window
    // has no object commands attached.
    bool insertNewObject(CFTComponent *component);
    void insertTextExtBox();
    void insertVerticalTextExt();
    void insertTextField();
    void insertCounter();
    void insertDataField();
    void insertBarcode(int symbology);
    // The default size of a new basic shape of a kind, in points.
    QSizeF prepareShapeSize(int kind) const;
    // Gives the selected shapes the kind of a smart-shape name ("Replace"), or inserts a new
    // shape of that kind at the page centre when none can take it ("Insert").
    void replaceBasicShapeWithName(const QString &name);
    // The barcode properties panel of this window, made on first use.
    void openBarcodeProperties();
    QWidget *barcodePropertiesPanel() const;
    // In-place text editing through this window (the text engine's host).
    void startTextEditing(CFTComponent *component);
    void endTextEditing() override;

    // ---- Layout guidelines (CCMainWindowTools.cpp) -------------------------------------------------
    void insertLayoutGuideline(CFTLayoutGuideline *guideline, int side, bool master);
    void deleteLayoutGuideline(CFTLayoutGuideline *guideline, int side, bool master);
    void setLayoutGuideline(CFTLayoutGuideline *guideline, double position);
    // Null when the pages hold no guideline, else whether the first one is locked.
    QVariant lockAllGuidelines() const;
    void setLockAllGuidelines(bool lock);
    void setLockTheGuideline(CFTLayoutGuideline *guideline, bool lock);
    bool lockCurrentGuideline() const;
    void setLockCurrentGuideline(bool lock);
    void deleteCurrentLayoutGuideline();
    void addCenteredHorizontalLayoutGuideline();
    void addCenteredVerticalLayoutGuideline();
    // The menu bar's commands of this part of the window: selector, run, enabled.
    struct CanvasCommand
    {
        const char *selector;
        std::function<void(CCMainWindowController *, QAction *)> run;
        std::function<bool(CCMainWindowController *, QAction *)> enabled;
    };
    static QList<CanvasCommand> canvasCommands();

    // ---- The document's view of the window -------------------------------------------------------
    void invalidateObject(CFTComponent *component) override;
    void selectionChanged() override;
    void setNeedsDisplay() override;
    void deselectAll() override;
    void willChangeValueForKey(const QString &) override {}
    void didChangeValueForKey(const QString &key) override { KeyValueObject::didChangeValueForKey(key); }

    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;
    // An action a component asks the window for ("openListImagePathesSelect:"), run by the
    // attached module that answers it.
    void sendAction(const QString &action) override;
    // Runs an action (a menu item's selector, "cut:") with the sender's tag or value (null when
    // it has none) through the attached module that answers it; false when none does.
    bool performAction(const QString &action, const QVariant &argument = QVariant());
    // Whether an attached module answers the action at all, and whether it may run now.
    bool answersAction(const QString &action) const;
    bool validateAction(const QString &action, const QVariant &argument = QVariant()) const;
    // The title an item sending the action shows now; empty when the item keeps its own.
    QString actionTitle(const QString &action) const;

    // ---- Command modules ---------------------------------------------------------------------------
    // Makes every window controller made from now on attach a module of the class `type`, made by
    // `factory` (a later factory of the same class replaces the earlier one, in its place).
    // Modules attach in the order their classes were first registered; when two declare a key or
    // an action, the first one answers it. The program's start-up registers the modules.
    using CommandsFactory = std::function<CCWindowCommands *(CCMainWindowController *controller)>;
    static void attachCommands(const QMetaObject *type, CommandsFactory factory);
    // New window controllers no longer attach modules of the class.
    static void detachCommands(const QMetaObject *type);
    // The modules attached to this controller, in order.
    QList<CCWindowCommands *> attachedCommands() const;
    // The attached module of a class; null when none is.
    template <class T>
    T *findCommands() const
    {
        for (const QPointer<CCWindowCommands> &commands : m_commands)
            if (T *found = qobject_cast<T *>(commands.data()))
                return found;
        return nullptr;
    }
    // The canvas's context menu: each attached module adds its items at the end.
    void addContextMenuItems(QMenu *menu);
    // The window's own keys, answered as the key "window" ("window.toolbar.visible").
    KeyValueObject *windowKeys();

    // Window activation (the window calls these).
    void windowDidBecomeMain();
    void windowDidResignMain();
    void windowWillClose();

    // The application's holder of the front controller; null without one.
    static KeyValueObjectController *mainWCController();
    // The floating properties window, installed by its owner: `toggle` shows or hides it (the
    // toolbar's Info item, offered only once it is installed), `firstUpdate` runs once, when
    // the first document window of the process becomes main.
    struct InspectorHooks
    {
        std::function<void()> toggle;
        std::function<void()> firstUpdate;
        // A document window is about to be built: what the inspector will show of it can be
        // prepared off the main thread meanwhile.
        std::function<void(CCMainWindowController *)> windowWillLoad;
    };
    static void setInspectorHooks(InspectorHooks hooks);
    // A window with this property set (true) is a panel: activating it keeps the document
    // window that was in front as the front controller.
    static const char *panelKeepsFrontProperty() { return "lumoraPanelKeepsFront"; }
    // Makes the controllers of new document windows (installed in the document services).
    static void installWindowControllerMaker();
    // Work for the first document window that comes in front, and only that one: the colour and
    // font panels reopen as they were at the last quit, then each handler runs (the inspector
    // applies its stored visibility). A handler added after that never runs.
    static void addFirstWindowUpdateHandler(std::function<void()> handler);
    static bool firstWindowUpdateDone();
    // The next document window to come in front is the first again (a program started anew in
    // the same process, as tests do): the panels and every handler added before the first
    // window came in front run again.
    static void resetFirstWindowUpdate();

Q_SIGNALS:
    void zoomDidChange();
    void windowClosed();
    // The document asks the window to select these pages, or to update its page thumbnails.
    void selectedPagesRequested(const QSet<int> &pages);
    void pagesPreviewUpdateRequested();

private:
    static void runFirstWindowUpdate(QWidget *front);
    void attachRegisteredCommands();
    void buildWindow();
    void buildToolbar();
    void rebuildToolbar();
    QAction *makeToolbarItem(const QString &identifier);
    void selectTool(CCModeCell *cell, bool bind);
    void scrollPageCentreTo(const QPointF &centre);
    void announceSideAndLayer();
    bool canvasValueForKey(const QString &key, QVariant *value) const;
    bool setCanvasValueForKey(const QVariant &value, const QString &key);

    QPointer<CADocument> m_document;
    std::unique_ptr<CFTCoreView> m_ftView;
    IArrayController *m_arrContr;
    IArrayController *m_arrContr2;
    QPointer<CCDocumentWindow> m_window;
    // The window's widgets go with the window, which may close before the controller ends.
    QPointer<CCDocView> m_docView;
    QPointer<CCDocScrollView> m_scrollView;
    QPointer<CCMainSplitter> m_splitView;
    QPointer<QWidget> m_sourcePanel;
    QPointer<QStackedWidget> m_sourceTabs;
    QPointer<QWidget> m_rightSplit;
    QPointer<QTabWidget> m_pagesPreview;
    QPointer<QToolBar> m_toolbar;
    QPointer<CCModeMatrix> m_toolMatrix;
    QPointer<CCModeMatrix> m_zoomMatrix;
    QPointer<CCModeMatrix> m_mediaMatrix;
    QList<QAction *> m_toolbarActions;
    int m_fitSizeMode = 0;
    // A fitted page: the page point last put at the window's centre, and the window's size then.
    std::optional<QPointF> m_fitCentre;
    QSize m_fitViewport;
    bool m_pagesPreviewVisible = true;
    bool m_inSheet = false;
    bool m_closing = false;
    std::function<bool()> m_closeGuard;
    QPointer<QWidget> m_barcodeProperties;
    QPointer<QObject> m_textHost;
    QPointer<KeyValueObject> m_windowKeys;
    // The attached command modules (children of the controller) and who answers each key and action.
    QList<QPointer<CCWindowCommands>> m_commands;
    QHash<QString, CCWindowCommands *> m_commandKeys;
    QHash<QString, CCWindowCommands *> m_commandActions;
};
