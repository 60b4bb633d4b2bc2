#pragma once

// Private parts of CCDSplitView shared by its source files.

#include "widgets/CCDSplitView.h"

#include <QPointer>

// A running drag: of a divider (with the crossing dividers of coupled nested split views on
// either side) or of a handle inside a pane.
struct CCDSplitView::Drag {
    enum Kind { Divider, Handle } kind = Divider;
    unsigned divider = 0;
    QPointF w;          // the point that follows the divider, in the split view
    double offset = 0;  // w's distance from the divider's origin along the axis
    // Crossing dividers of coupled nested split views on either side.
    QPointer<CCDSplitView> leading, trailing;
    unsigned leadingDivider = CCDNotFound, trailingDivider = CCDNotFound;
    double leadingOffset = 0, trailingOffset = 0;
    QPointF w1, w2;
    // Handle drags.
    QPointer<CCDSplitSubview> subview;
    double last = 0;
};
