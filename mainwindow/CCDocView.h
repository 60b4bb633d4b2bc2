#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CCDocViewMouse;
class CCPictureFileReader;
class CCMainWindowController;
class CCSmartFieldEditor;
class CDDDrawer;
class QDrag;
class QMenu;
class CFTComponent;
class CFTCoreDoc;
class CFTCoreView;
class QMimeData;

// The canvas of a document window: draws the shown page through the window's view engine
// (the surface with its shadow, the page's objects, guides, the veil outside the surface, the
// selection, fold lines) and hands mouse presses, drags and releases to the engine. It owns no
// model object: it reaches the engine, the document and the undo manager through its window's
// controller, which also sets its geometry (the page rectangle shown and the zoom).
//
// Coordinates: page points, origin at the page's top-left, y downwards. One page point covers
// `convertToPoint(1)` window units.
class CCDocView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDocView(QWidget *parent = nullptr);
    ~CCDocView() override;

    CCMainWindowController *windowController() const { return m_controller; }
    void setWindowController(CCMainWindowController *controller) { m_controller = controller; }

    // The page rectangle the canvas shows (page points) and the zoom (window units per point);
    // the controller's geometry update sets both with the widget's size.
    void setPageBounds(const QRectF &bounds, double zoom);
    QRectF pageBounds() const { return m_bounds; }
    // Window units of a length in page points.
    float convertToPoint(float length) const { return float(length * m_zoom); }
    QPointF pagePointFromWidget(const QPointF &widgetPoint) const;
    QPointF widgetPointFromPage(const QPointF &pagePoint) const;
    // The part of the page visible in the scroll view (page points).
    QRectF visiblePageRect() const;

    float displayModeFactor() const { return m_displayModeFactor; }
    void updateDisplayModeFactor();
    // Tests and displays that must not be read use a fixed factor.
    void setDisplayModeFactor(float factor) { m_displayModeFactor = factor > 0 ? factor : 1.0f; }
    float getPointAfterConvertation(float value) const { return value; }

    // Starts making the page's shadow on a thread of its own, for the canvas's next drawing; a
    // drawing that finds the page, zoom or screen changed makes its own. The window calls it as it
    // first shows, before the panels that come up with it are built.
    void prepareShadowAhead();

    void setRejectSetNeedDisplay(bool reject) { m_reject = reject; }
    bool rejectSetNeedDisplay() const { return m_reject; }
    // Redraws the whole canvas unless redraws are rejected.
    void setNeedsDisplay();
    void invalidateObject(const CFTComponent *) { setNeedsDisplay(); }
    // Redraws and registers the redraw for undo and redo.
    void setNeedsDisplayYESWithUndo();
    // Announces that the shown selection changed ("Change Selection Notification").
    void selectionChanged();

    // Sets a component's data format with undo (the caller names the action); the iterated
    // fields take valid values again.
    void setDataFormat(const QString &format, CFTComponent *component);
    // The element's default box style; null without an element.
    CFTComponent *getDefComponent() const;

    // The surface of the shown element in `rect`: the design element's outline, or the plain
    // rectangle when it has none.
    static QPainterPath surfacePathForRect(const QRectF &rect, const CFTCoreDoc *document, double innerBleed);
    // The surface path the last drawing used (page points).
    QPainterPath lastSurfacePath() const { return m_surface; }

    // Draws the canvas into `painter` (widget coordinates) for the dirty rectangle; paintEvent
    // calls it, and so can a benchmark or a screenshot.
    void drawCanvas(QPainter &painter, const QRect &dirty);

    // ---- Mouse, tools, cursors and the context menu (CCDocViewMouse.cpp, CCDocViewMenu.cpp) ----
    // Whether a press starts a guide gesture: a guide tool, or the pointer shows a guide cursor.
    bool isGuideLineState() const;
    // Undoable frame and crop of a component (the steps a drag registers).
    void setObjectBound(CFTComponent *component, const QRectF &frame);
    void setObjectCrop(CFTComponent *component, const QRectF &crop, const QRectF &frame);
    // Registers the undo step of a finished drag from the engine's answer bits.
    void endOperation(unsigned flags);
    // The cursor areas: tool cursor over the whole canvas, then (select tool) guides and the
    // handles and rotation zones of the selection; rebuilt after each redraw when asked.
    void rebuildCursorAreas();
    int cursorAreaCount() const;
    // The cursor type (the environment's table) the canvas shows at a page point.
    int cursorTypeAt(const QPointF &pagePoint);
    int currentCursorType() const;
    // The context menu for a right press at a page point (the engine picks first).
    QMenu *menuForEvent(const QPointF &pagePoint, int modifiers);
    // A press in a ruler drags a new guide out of it.
    void rulerPressed(Qt::Orientation orientation, QMouseEvent *event, QWidget *ruler);
    // How a drag of copies out of the canvas runs (QDrag::exec; tests deliver it themselves).
    static std::function<void(QDrag *)> &dragRunner();
    // Qt's modifiers as the engine's mask (Shift 0x20000, Meta 0x40000, Alt 0x80000, Ctrl 0x100000).
    static int modifierMask(Qt::KeyboardModifiers modifiers);
    // Reads the picture files the window shows away from its thread (the page thumbnails ask it
    // too); the canvas draws again as pictures arrive.
    CCPictureFileReader *pictureReader();

    // ---- Keys and gestures (CCDocViewKeys.cpp) ----
    // Pinch zoom by a magnification (0.5 asks for half as much again), kept within 1 % and
    // the largest zoom step.
    void magnify(double magnification);

    // ---- Drag and drop (CCDocViewDrops.cpp, CCCanvasDrag.cpp) ----
    // The component marked as the target of a drag over the canvas (not owned); setting
    // another one redraws the canvas.
    CFTComponent *pickedComponent() const { return m_pickedComponent; }
    void setPickedComponent(CFTComponent *component);
    // Places a field the smart-field editor made by the editor's position flags and inserts it.
    void insertTextualObject(CFTComponent *component, CCSmartFieldEditor *sender);
    // Starts dragging the selected components out of the window (Alt while moving them);
    // `pressPoint` is where the press began (widget coordinates).
    void dragSelectionOut(const QPointF &pressPoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Ctrl with the wheel zooms (through the scroll view); the wheel alone scrolls.
    void wheelEvent(QWheelEvent *event) override;
    // Nothing the canvas draws shows whether it has the keyboard: taking or losing it (a menu
    // opening over the window and closing again) draws nothing anew.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // A swipe of the touchpad (deltas in window units, y downwards); the product canvas changes
    // the design element or the page.
    virtual void swipe(double, double) {}
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The drop action a drag at `p` (page points) shows; may mark the drop target.
    virtual Qt::DropAction dragOperationFor(const QMimeData *data, const QPointF &p);
    // Performs a drop at `p`.
    virtual void concludeDrop(const QMimeData *data, const QPointF &p);
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual void drawBackground(QPainter &, const QRectF &) {}
    virtual void drawFoldLines(QPainter &painter);
    // What drawFoldLines draws depends on, besides the zoom and the page's place: the canvas
    // draws the lines again when this changes.
    virtual QByteArray foldLinesKey() const;
    CFTCoreView *engine() const;
    CFTCoreDoc *coreDocument() const;

private:
    void drawSurface(QPainter &painter, CFTCoreView *view, CFTCoreDoc *document, double s);
    void drawShadow(QPainter &painter, const QPainterPath &surface, double s);
    // Makes the surface's shadow picture for a zoom and screen, or takes the one made ahead.
    void prepareShadow(const QPainterPath &surface, double s, qreal ratio);
    friend class CCDocViewMouse;
    CCDocViewMouse &mouse();
    void drawDropTarget(CDDDrawer *drawer);
    void dropPicture(const QMimeData *data, const QPointF &p);
    void dropColor(const QColor &colour, const QPointF &p);

    QPointer<CCMainWindowController> m_controller;
    QRectF m_bounds;
    double m_zoom = 1;
    float m_displayModeFactor = 1;
    bool m_reject = false;
    QPainterPath m_surface;
    // The blurred shadow of the surface, kept while surface and zoom stay.
    QImage m_shadow;
    QPointF m_shadowOrigin;
    QPainterPath m_shadowPath;
    double m_shadowScale = 0;
    qreal m_shadowRatio = 0;
    // The running mouse gesture, the cursor areas and the context menu's sections.
    std::unique_ptr<CCDocViewMouse> m_mouse;
    // The component a drag over the canvas would go into, and whether the drag comes from
    // this program.
    CFTComponent *m_pickedComponent = nullptr;
    bool m_dragFromThisProgram = false;
    // Reads the picture files the canvas shows (a child of the canvas).
    CCPictureFileReader *m_pictureReader = nullptr;
};

// The product canvas: the printable margins of discs after the fold lines.
class CADocView : public CCDocView
{
    Q_OBJECT
public:
    using CCDocView::CCDocView;

    // Collages and background projects dragged from the design browsers carry their package's
    // path in a private type of their own; the canvas takes them while a placer is installed
    // (the design browsers install it) and hands the path over.
    static QString collageMimeType() { return QStringLiteral("application/x-lumora-collage"); }
    static QString backgroundMimeType() { return QStringLiteral("application/x-lumora-background"); }
    using DesignPlacer = std::function<void(CCMainWindowController *controller, const QString &path, bool background)>;
    static void setDesignPlacer(DesignPlacer placer);

protected:
    void drawFoldLines(QPainter &painter) override;
    QByteArray foldLinesKey() const override;
    void swipe(double dx, double dy) override;
    Qt::DropAction dragOperationFor(const QMimeData *data, const QPointF &p) override;
    void concludeDrop(const QMimeData *data, const QPointF &p) override;

private:
    // The text box or circle text that a dragged text list would fill at `p`, or null.
    CFTComponent *textDropTarget(const QMimeData *data, const QPointF &p) const;
    bool dropAttributedText(const QMimeData *data, const QPointF &p);
};
