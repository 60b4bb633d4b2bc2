#pragma once

#include "widgets/CCDSplitSubview.h"

#include <QPointF>
#include <QRectF>

class CCDSplitView;
class QMouseEvent;
class QPainter;

// What a split view may ask of its owner. Every operation is optional: the split view asks
// `answers()` before each call and otherwise does what the comment of the operation says.
// The delegate is not owned by the split view.
class CCDSplitViewDelegate
{
public:
    enum Operation {
        CanCollapse,
        WillDrawSubview,
        DividerForPoint,
        WillAnimateSubview,
        DidCollapse,
        DidExpand,
        ChangedFrameOfSubview,
        WasResized,
        ShouldHandleEvent,
        CollapseLeadingOrTrailing,
        WillDrawDivider,
        CursorRect,
        ShouldResizeWindow,
        WillAdjustSubviews,
        DidAdjustSubviews,
    };

    virtual ~CCDSplitViewDelegate() = default;

    // Whether the delegate implements an operation; none by default.
    virtual bool answers(Operation /*operation*/) const { return false; }

    // Without it: the pane's own flag.
    virtual bool canCollapse(CCDSplitView * /*split*/, CCDSplitSubview * /*subview*/) { return false; }
    // Each time a pane draws, after its background; without it nothing more is drawn.
    virtual void willDrawSubview(CCDSplitView * /*split*/, CCDSplitSubview * /*subview*/, QPainter & /*painter*/,
                                 const QRectF & /*rect*/) {}
    // A point (split view coordinates) inside a pane: a divider index makes the pane a drag
    // handle for that divider; CCDNotFound leaves the point to the pane's content.
    virtual unsigned dividerForPoint(CCDSplitView * /*split*/, const QPointF & /*point*/,
                                     CCDSplitSubview * /*subview*/) { return CCDNotFound; }
    // Seconds of a collapse or expansion animation; 1/60 s or less means none.
    // Without it: the dimension divided by 750.
    virtual double willAnimateSubview(CCDSplitView * /*split*/, CCDSplitSubview * /*subview*/,
                                      double dimension) { return dimension / 750.0; }
    virtual void didCollapse(CCDSplitView * /*split*/, CCDSplitSubview * /*subview*/) {}
    virtual void didExpand(CCDSplitView * /*split*/, CCDSplitSubview * /*subview*/) {}
    virtual void changedFrameOfSubview(CCDSplitView * /*split*/, CCDSplitSubview * /*subview*/,
                                       const QRectF & /*from*/, const QRectF & /*to*/) {}
    // The split view's dimension changed by whole points.
    virtual void wasResized(CCDSplitView * /*split*/, double /*from*/, double /*to*/) {}
    // A press on a divider; false ignores it. Without it: true.
    virtual bool shouldHandleEvent(CCDSplitView * /*split*/, QMouseEvent * /*event*/, unsigned /*divider*/,
                                   CCDSplitSubview * /*leading*/, CCDSplitSubview * /*trailing*/) { return true; }
    // A double click between two collapsible panes: the one to collapse.
    virtual CCDSplitSubview *collapseLeadingOrTrailing(CCDSplitView * /*split*/, CCDSplitSubview * /*leading*/,
                                                       CCDSplitSubview * /*trailing*/) { return nullptr; }
    // The rectangle the divider image is drawn into; an empty one draws none.
    virtual QRectF willDrawDivider(CCDSplitView * /*split*/, const QRectF & /*dividerRect*/,
                                   CCDSplitSubview * /*leading*/, CCDSplitSubview * /*trailing*/,
                                   const QRectF &proposed) { return proposed; }
    // The rectangle that gets the divider cursor; an empty one gets none.
    virtual QRectF cursorRect(CCDSplitView * /*split*/, const QRectF &proposed,
                              unsigned /*divider*/) { return proposed; }
    // True: a drag of this divider resizes the window instead of the other neighbour.
    virtual bool shouldResizeWindow(CCDSplitView * /*split*/, unsigned /*divider*/, CCDSplitSubview * /*leading*/,
                                    CCDSplitSubview * /*trailing*/, bool /*willGrow*/) { return false; }
    virtual void willAdjustSubviews(CCDSplitView * /*split*/) {}
    virtual void didAdjustSubviews(CCDSplitView * /*split*/) {}
};
