#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <limits>

class CCDSplitView;

// Not a divider / no divider.
constexpr unsigned CCDNotFound = std::numeric_limits<unsigned>::max();

// One pane of a CCDSplitView. Any other widget added to a split view is wrapped in one.
//
// The pane carries what the split view's layout needs: its minimum and maximum dimension
// (its size along the split's axis), whether it may collapse, the rounding remainder of its
// last proportional size and, while collapsed, the share of the split view it had before.
// Geometry is kept in floating point (`frame()`); the widget itself is placed on whole pixels.
class CCDSplitSubview : public QWidget
{
    Q_OBJECT

public:
    enum Status { Expanding = -2, Collapsing = -1, Expanded = 0, Collapsed = 1 };

    // The working record of one visible pane during a layout pass.
    struct Cache {
        QRectF rect;
        double fraction = 0;
        CCDSplitSubview *sub = nullptr;
        double size = 0;
        bool constrain = false;
    };

    explicit CCDSplitSubview(const QRectF &frame = QRectF(0, 0, 100, 100), QWidget *parent = nullptr);
    ~CCDSplitSubview() override;

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString description() const;

    // The containing split view, or nullptr.
    CCDSplitView *splitView() const;
    virtual CCDSplitView *couplingSplitView() const;
    CCDSplitView *outermostSplitView() const;
    bool splitViewIsHorizontal() const;
    virtual CCDSplitView *asSplitView() { return nullptr; }
    virtual CCDSplitView *coupledSplitView() const { return nullptr; }
    virtual bool isCoupled() const { return false; }
    virtual void setCoupled(bool) {}
    virtual bool isOpaqueSubview() const;

    unsigned position() const;
    void setPosition(unsigned position);

    // Frame in the container's coordinates, in points; the widget geometry follows it.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);

    double minDimension() const { return m_minDimension; }
    double maxDimension() const { return m_maxDimension; }
    void setMinDimension(double minimum, double maximum);
    double dimension() const;
    void setDimension(double dimension);
    bool isCollapsed() const { return visibleDimension() <= 0; }
    bool canShrink() const;
    bool canExpand() const;
    bool canCollapse() const;
    void setCanCollapse(bool flag) { m_canCollapse = flag; }
    double changeDimensionBy(double delta, bool mayCollapse, bool move);

    double collapse();
    double expand();
    bool collapseWithAnimation(bool animate = true, bool resize = true);
    bool expandWithAnimation(bool animate = true, bool resize = true);
    Status status() const;
    static bool animating();

    // Hidden panes take no space and have no divider. Hiding or showing lays the split view out.
    void setVisible(bool visible) override;
    // Whether the pane was hidden (explicitly, not just because its window is not shown yet).
    bool isSubviewHidden() const;

    // Lays the split view out first when its layout is due, then repaints.
    void display();

    // Wrapped content that follows the pane's size while the pane is within its limits.
    void setFollowingContent(QWidget *content);

    // --- used by the split view machinery ---
    double visibleDimension() const;
    double fractionValue() const { return m_fraction; }
    void copyIntoCache(Cache &cache) const;
    void updateFromCache(const Cache &cache, double totalDimension);
    void setFrameWithFraction(const QRectF &frame, double fraction, bool notify);
    void setFrameSizeWithFraction(const QSizeF &size, double fraction);
    double setMinAndMaxTo(double value, double *savedMin, double *savedMax);
    double collapseNow();
    double expandAndSetToMinimum(bool toMinimum);
    void finishCollapse(const QRectF &frame, double fraction);
    void finishExpand(const QRectF &frame, double fraction);
    bool stopAnimation();
    bool clearResponder();
    void setHiddenWithoutLayout(bool hidden);
    unsigned actDivider() const { return m_actDivider; }
    void setActDivider(unsigned divider) { m_actDivider = divider; }
    bool canDragWindow() const { return m_canDragWindow; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Called after the frame's size changed; a split view lays itself out from here.
    virtual void frameSizeChanged(const QSizeF & /*oldSize*/, const QSizeF & /*newSize*/) {}
    // Sets the frame without any reaction (no layout marks).
    void applyFrame(const QRectF &frame);
    void resizeContent(const QSizeF &oldSize);

    // Axis helpers in the container's orientation.
    double axisOf(const QSizeF &size) const;
    double crossOf(const QSizeF &size) const;
    void setAxisOf(QSizeF &size, double value) const;

public:
    struct Animation;
    // Stops the animation of a pane that leaves its split view.
    static void stopAnimationOf(const QObject *subview);

private:
    friend class CCDSplitView;
    Animation *animationData(bool create, bool resize);
    void stepAnimation();
    // Ends a collapse or an expansion: the frame, a redraw after an animation, the delegate told.
    void finishResize(const QRectF &frame, double fraction, bool collapsed);

    QString m_identifier;
    int m_tag = 0;
    double m_minDimension = 1;
    double m_maxDimension = 1000000;
    double m_fraction = 0;
    QRectF m_previous;
    QSizeF m_savedSize;
    unsigned m_actDivider = CCDNotFound;
    bool m_canDragWindow = false;
    bool m_canCollapse = false;
    bool m_notInLimits = false;
    bool m_settingFrame = false;
    bool m_plainVisibility = false;
    QRectF m_frame;
    QWidget *m_content = nullptr;
};
