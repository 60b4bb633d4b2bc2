#pragma once

#include "model/CFTComponent.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <vector>

class CCDocView;
class CComponent;
class CFTLayoutGuideline;
class QAction;
class QMenu;
class QMouseEvent;

// The canvas's mouse state between a press and its release: which gesture runs (the engine's
// tracking of a pick, move, resize or crop; a guide; a rotation; a new text box; a link tool
// waiting for its click), the frames the drag started from, the autoscroll timer, and the
// cursor areas and context-menu sections built from the engine's state.
class CCDocViewMouse
{
public:
    explicit CCDocViewMouse(CCDocView *view);
    ~CCDocViewMouse();

    enum class Gesture { None, Track, Guide, TextBox, Rotate, LinkPress };

    void press(QMouseEvent *event);
    void move(QMouseEvent *event);
    void release(QMouseEvent *event);
    void doubleClick(QMouseEvent *event);
    void hover(const QPointF &widgetPoint);

    void invalidateCursorAreas() { m_areasValid = false; }
    void rebuildCursorAreas();
    int cursorTypeAt(const QPointF &page);
    int areaCount() const { return int(m_areas.size()); }
    int currentCursorType() const { return m_cursorType; }
    void setCursorType(int type);

    QMenu *menuForEvent(const QPointF &page, int modifiers);

    // Undo of drags.
    void endOperation(unsigned flags);

    Gesture gesture() const { return m_gesture; }
    void setLinkSource(CFTComponent *box) { m_linkSource = box; }

private:
    struct Area
    {
        QRectF rect;
        int type;
    };
    struct Frame
    {
        CFTComponent *component;
        QRectF rect;
        double angle;
        QRectF crop; // a picture's crop at the start; null when it had none
    };

    QPointF pagePoint(const QPointF &widgetPoint) const;
    QPointF adjusted(const QPointF &widgetPoint) const;
    void handleStep(unsigned r, bool tracking);
    void snapshotFrames();
    void autoscroll();
    void dragOut(QMouseEvent *event);
    void beginTextBox(const QPointF &p, int tool);
    void sizeTextBox(const QPointF &p);
    void beginText(const QPointF &p);
    void beginRotation(const QPointF &p);
    void rotationStep(const QPointF &p, bool shift);
    void endRotation();
    bool linkHandlePress(const QPointF &p);
    void guideMove(const QPointF &widgetPoint);
    void guideRelease(QMouseEvent *event);
    void startEditing(CFTComponent *component, const QPointF *click);
    void backToSelectUnlessBound();
    int toolCursor() const;
    // The dragged objects' edges and middle on the rulers; an empty rectangle clears them.
    void echoToRulers(const QRectF &pageRect);

    CCDocView *m_view;
    Gesture m_gesture = Gesture::None;
    QPointF m_pressWidget;   // where the press was (widget units)
    QPointF m_pressPage;     // the press point (page points, not adjusted)
    QPointF m_lastWidget;    // the last pointer position of the gesture (widget units)
    Qt::KeyboardModifiers m_lastModifiers;
    int m_pressFlags = 0;
    bool m_stepped = false;
    std::vector<Frame> m_frames;
    QTimer m_autoscroll;

    // Rotation: the objects turned, the centre and the angle so far.
    FTComponentList m_rotated;
    QPointF m_around;
    double m_accumulated = 0;
    QPointF m_previousRotationPoint;

    // The new text box being sized; the source box of a link tool.
    CFTComponent *m_newBox = nullptr;
    CFTComponent *m_linkSource = nullptr;

    std::vector<Area> m_areas;
    bool m_areasValid = false;
    int m_cursorType = 7;

    QPointer<QMenu> m_menu;
};
