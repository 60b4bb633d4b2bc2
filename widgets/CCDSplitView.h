#pragma once

#include "widgets/CCDSplitSubview.h"
#include "widgets/CCDSplitViewDelegate.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QVector>

#include <memory>

// The application's split view: panes side by side (a vertical split) or one above the other
// (a horizontal split), with a divider between each pair of visible neighbours.
//
// The layout is proportional and does not drift: every pane keeps its share when the split
// view changes size, rounded to whole points with the remainders kept per pane. Minimum and
// maximum dimensions are honoured, panes that no longer fit are collapsed and collapsed panes
// reopen when there is room again. A split view nested in another is oriented across it and,
// while coupled, shares its container's divider image and background; its dividers then meet
// the container's so that the crossing point drags both.
//
// A named split view keeps its division in the settings under "CCDSplitView V|H <name>".
class CCDSplitView : public CCDSplitSubview
{
    Q_OBJECT

public:
    explicit CCDSplitView(const QRectF &frame = QRectF(0, 0, 100, 100), QWidget *parent = nullptr);
    CCDSplitView(const QRectF &frame, unsigned subviews, QWidget *parent = nullptr);
    ~CCDSplitView() override;

    // Cursor slots: 0 dividers of a horizontal split, 1 of a vertical split, 2 crossing points,
    // 3 while dragging. Slots outside 0..3 answer the application's current cursor.
    static QCursor dividerCursor(int slot);
    static void setDividerCursor(int slot, const QCursor &cursor);

    // The application's divider picture (6 points square, a dot in the middle, so that it suits
    // both orientations and coupled nested split views), as a bitmap at a device pixel ratio.
    static QImage standardDivider(qreal devicePixelRatio = 2.0);

    CCDSplitViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(CCDSplitViewDelegate *delegate);

    bool isHorizontal() const;
    bool isVertical() const { return !isHorizontal(); }
    void setVertical(bool vertical);
    CCDSplitView *asSplitView() override { return this; }
    bool isCoupled() const override;
    void setCoupled(bool coupled) override;
    CCDSplitView *couplingSplitView() const override;
    CCDSplitView *coupledSplitView() const override;

    QColor background() const;
    void setBackground(const QColor &color);
    bool isOpaqueSubview() const override;
    QImage divider() const;
    void setDivider(const QImage &image);
    double dividerThickness() const;
    void setDividerThickness(double thickness);
    // Draws one divider; override for dividers of another look.
    virtual void drawDivider(QPainter &painter, const QImage &image, const QRectF &rect,
                             CCDSplitSubview *leading, CCDSplitSubview *trailing);

    // Adds a pane; any widget other than a CCDSplitSubview is wrapped in a new pane.
    CCDSplitSubview *addSubview(QWidget *view);
    CCDSplitSubview *addSubview(QWidget *view, unsigned position);
    CCDSplitSubview *subviewAtPosition(unsigned position) const;
    CCDSplitSubview *subviewWithIdentifier(const QString &identifier) const;
    // All panes, hidden ones included, in order.
    QList<CCDSplitSubview *> allSubviews() const;
    // The panes that are not hidden, in order.
    QList<CCDSplitSubview *> visibleSubviews() const;
    unsigned numberOfSubviews() const;

    // Layout.
    void setMustAdjust();
    bool mustAdjust() const { return m_mustAdjust; }
    void adjustSubviews();
    void adjustSubviewsExcepting(CCDSplitSubview *kept);
    void adjustOutermostIfNeeded();
    void setFrameSize(const QSizeF &size);
    bool isInScrollView() const { return m_isInScrollView; }
    bool isDragging() const { return m_isDragging; }

    double dimensionWithoutDividers() const;
    double dividerOrigin(unsigned divider) const;
    QRectF dividerRect(unsigned divider, const QWidget *relativeTo = nullptr) const;
    unsigned dividerHitBy(const QPointF &point, const QWidget *relativeTo, double thickness) const;
    QVector<QRectF> dividers() const { return m_dividers; }
    void setMustClearFractions() { m_mustClearFractions = true; }
    void setDragging(bool dragging);
    bool shouldResizeWindowForDivider(unsigned divider, CCDSplitSubview *leading, CCDSplitSubview *trailing, bool willGrow);

    // Stored state.
    static QString defaultsKeyForName(const QString &name, bool horizontal);
    static void removeStateUsingName(const QString &name);
    QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString &name, bool recursively);
    bool saveState(bool recurse);
    bool restoreState(bool recurse);
    QString stringWithSavedState() const;
    bool setStateFromString(const QString &state);
    QVariantList arrayWithStates() const;
    bool setStatesFromArray(const QVariantList &states);
    QString description() const;

    // Divider dragging: one event of a drag and the four moves.
    void trackMouseEvent(const QPointF &location, const QPointF &from, const QPointF &base, unsigned divider);
    void tryToShortenLeading(CCDSplitSubview *leading, unsigned divider, CCDSplitSubview *trailing, double delta, bool always);
    void tryToShortenTrailing(CCDSplitSubview *trailing, unsigned divider, CCDSplitSubview *leading, double delta, bool always);
    void tryToExpandLeading(CCDSplitSubview *leading, unsigned divider, CCDSplitSubview *trailing, double delta);
    void tryToExpandTrailing(CCDSplitSubview *trailing, CCDSplitSubview *leading, double delta);

    // Cursor rectangles as last built, in the split view's coordinates.
    struct CursorRect {
        QRectF rect;
        int slot;
    };
    QVector<CursorRect> cursorRects() const { return m_cursorRects; }

    // Drawing of a coupled nested split view's pieces inside its container's divider.
    void drawDividersIn(CCDSplitView *outer, QPainter &painter, const QRectF &dividerRect, double thickness);
    void addCursorRectsTo(CCDSplitView *outer, const QRectF &dividerRect, double thickness);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void frameSizeChanged(const QSizeF &oldSize, const QSizeF &newSize) override;

private:
    friend class CCDSplitSubview;
    struct Drag;
    void resetCursorRects();
    void updateScrollViewState();
    void updateHandleFilter();
    void handleDoubleClick(unsigned divider, CCDSplitSubview *leading, CCDSplitSubview *trailing);
    // The divider under the event that the delegate lets this view handle; -1 for none.
    int dividerToHandle(QMouseEvent *event, const QList<CCDSplitSubview *> &subs);
    void beginHandleDrag(CCDSplitSubview *subview, const QPointF &location);
    void beginDividerDrag(unsigned divider, const QPointF &location);
    void continueDrag(const QPointF &location);
    void endDrag();
    QWidget *resizeTarget() const;
    double resizeRoom(bool grow) const;
    void resizeTargetBy(double amount);
    double axis(const QPointF &p) const { return isVertical() ? p.x() : p.y(); }
    double axis(const QSizeF &s) const { return isVertical() ? s.width() : s.height(); }
    double cross(const QPointF &p) const { return isVertical() ? p.y() : p.x(); }
    QSizeF boundsSize() const { return frame().size(); }

    CCDSplitViewDelegate *m_delegate = nullptr;
    QString m_autosaveName;
    QColor m_background;
    QImage m_divider;
    QVector<QRectF> m_dividers;
    double m_dividerThickness = 0;
    double m_scrollDimension = 0;
    bool m_mustAdjust = false;
    bool m_mustClearFractions = false;
    bool m_isHorizontal = false;
    bool m_canSaveState = false;
    bool m_isCoupled = true;
    bool m_isAdjusting = false;
    bool m_isDragging = false;
    bool m_isInScrollView = false;
    bool m_layoutPosted = false;
    bool m_handleFilterInstalled = false;
    QVector<CursorRect> m_cursorRects;
    std::unique_ptr<Drag> m_drag;
};
