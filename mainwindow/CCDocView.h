#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class CCMainWindowController;
class CCSmartFieldEditor;
class CDDDrawer;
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

    virtual void drawBackground(QPainter &, const QRectF &) {}
    virtual void drawFoldLines(QPainter &painter);
    CFTCoreView *engine() const;
    CFTCoreDoc *coreDocument() const;

private:
    void drawSurface(QPainter &painter, CFTCoreView *view, CFTCoreDoc *document, double s);
    void drawShadow(QPainter &painter, const QPainterPath &surface, double s);
    unsigned handleAnswer(unsigned bits);
    int modifierMask(Qt::KeyboardModifiers modifiers) const;
    void beginDragUndo();
    void drawDropTarget(CDDDrawer *drawer);
    void dropPicture(const QMimeData *data, const QPointF &p);
    void dropColor(const QColor &colour, const QPointF &p);
    void endDragUndo(unsigned answer);

    QPointer<CCMainWindowController> m_controller;
    QRectF m_bounds;
    double m_zoom = 1;
    float m_displayModeFactor = 1;
    bool m_reject = false;
    bool m_pressed = false;
    QPainterPath m_surface;
    // The blurred shadow of the surface, kept while surface and zoom stay.
    QImage m_shadow;
    QPointF m_shadowOrigin;
    QPainterPath m_shadowPath;
    double m_shadowScale = 0;
    qreal m_shadowRatio = 0;
    // Frames of the selection at the press, for the undo step of a drag.
    struct Frame
    {
        CFTComponent *component;
        double x, y, w, h;
    };
    std::vector<Frame> m_pressFrames;
    CFTComponent *m_pickedComponent = nullptr;
};

// The product canvas: the printable margins of discs after the fold lines.
class CADocView : public CCDocView
{
    Q_OBJECT
public:
    using CCDocView::CCDocView;

protected:
    void drawFoldLines(QPainter &painter) override;
    void swipe(double dx, double dy) override;
    Qt::DropAction dragOperationFor(const QMimeData *data, const QPointF &p) override;
    void concludeDrop(const QMimeData *data, const QPointF &p) override;

private:
    // The text box or circle text that a dragged text list would fill at `p`, or null.
    CFTComponent *textDropTarget(const QMimeData *data, const QPointF &p) const;
    bool dropAttributedText(const QMimeData *data, const QPointF &p);
};
