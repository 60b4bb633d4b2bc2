// The view engine's mouse operations: creating with the tools, selecting by click and by rubber
// band, moving the selection or a guideline, resizing by a handle, with snapping.

#include "model/CFTCoreView.h"

#include "foundation/FTGeometry.h"
#include "foundation/FTObjectsGeometry.h"
#include "foundation/FTUtilities.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTDefComponent.h"
#include "model/CFTLayoutGuideline.h"
#include "model/FTComponentFactory.h"
#include "model/FTSnapTable.h"
#include "model/FTViewOwner.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs each mouse operation as a state machine over operMode. A press picks what lies under the
// pointer and sets the mode, the first move turns that into a running drag, later moves apply
// steps, and the release turns the mode into the answered bits. Steps are measured from
// startPoint, which then advances to the pointer plus the snap correction. Moving and resizing
// share the selection, the snap tables and the hint lines, and a press resets the per-operation
// state before any of it is used. New components come from two replaceable hooks.
CFTComponent *defaultMakeForTool(toolMode tool, const CFTCoreDoc *document)
{
    // Without a document there is no style to read, and the maker is called with null. Circle text
    // gets null in any case.
    const CFTComponent *boxStyle = document ? document->getDefComponentBox() : nullptr;
    int classID = 0, kind = 0;
    switch (tool) {
    case kToolRectangle:
        classID = 19, kind = 1;
        break;
    case kToolCircle:
        classID = 19, kind = 17;
        break;
    case kToolLine:
        classID = 1, kind = 38;
        break;
    case kToolCircleText:
        classID = 4, boxStyle = nullptr;
        break;
    default:
        return nullptr;
    }
    // No maker for the class gives null. Both callers, MouseLDown and MouseMove, check for that
    // and create nothing.
    const FTComponentMaker make = FTComponentMakerFor(classID);
    CFTComponent *c = make ? make(boxStyle) : nullptr;
    // Kind 0 means that no type is set. Circle text leaves it at 0 and keeps the type its maker
    // gave it.
    if (c && kind)
        c->setType(kind);
    return c;
}

void defaultSetRightTextDirection(CFTComponent *, bool) {}

// Types 38 and 39 count as lines; the line tool makes 38. A line's resize is measured from
// startPoint instead of a frame handle, and its two snap corrections apply independently even at a
// corner dot.
bool isLine(const CFTComponent *c)
{
    return c && (c->getType() == 38 || c->getType() == 39);
}

// Dots 5, 6 and 7 lie on the left edge and 5, 9 and 13 on the top edge. That makes 5 top left, 7
// bottom left, 13 top right and 15 bottom right.
bool isCorner(int dot)
{
    return dot == 5 || dot == 7 || dot == 13 || dot == 15;
}

// Finds the component that takes the geometry change for `c`, which need not be `c` itself; null
// when none answers. resizeStep measures the handle on it and MoveOperObjectDot resizes it, so
// both must use this same lookup.
CFTComponent *respondingFor(CFTComponent *c)
{
    if (!c)
        return nullptr;
    const FTComponentList r = GetRespondingComponentsFromComponents({c}, kSituationGeometry);
    return r.empty() ? nullptr : r.front();
}

// The best correction of one axis over every moving value: the smallest non-zero one, the first
// winning ties.
struct AxisSnap
{
    // 0 stands for no snap. A value that already lies exactly on a line therefore offers nothing,
    // and another moving value can still win.
    float correction = 0;
    // The moving value before the correction; setHint adds the correction to get the place of the
    // line.
    float position = 0;
    CFTSnapObject *target = nullptr;
    const CFTSnapObject *source = nullptr;

    void offer(float value, const CFTSnapObject *from, const FTSnapAxis &targets, float distance)
    {
        CFTSnapObject *to = nullptr;
        const float s = CFTCoreView::getSnap(value, targets, distance, &to);
        // Offers of 3, -2 and 2 leave -2: it is nearer than 3, and the later 2 is not strictly
        // nearer than -2. The test for 0 lets the first offer in.
        if (s != 0 && (std::fabs(s) < std::fabs(correction) || correction == 0)) {
            correction = s;
            position = value;
            target = to;
            source = from;
        }
    }
};

} // namespace

// Both hooks are called without a null check, so a program that replaces them must install real
// functions.
CFTComponent *(*FTViewCreation::makeForTool)(toolMode, const CFTCoreDoc *) = defaultMakeForTool;
void (*FTViewCreation::setRightTextDirection)(CFTComponent *, bool) = defaultSetRightTextDirection;

// Looks the component up in the edited list after adding it, and answers whether it is there. On
// false the caller still owns the component and deletes it.
bool CFTCoreView::addToEditedList(CFTComponent *component)
{
    if (!component || !hasEditedPage())
        return false;
    ftDocument()->AddObject(component, editedPage(), backgroundMode, masterMode);
    const FTComponentList &list = GetCurrentComponents();
    return std::find(list.begin(), list.end(), component) != list.end();
}

void CFTCoreView::setHint(int axis, float correction, float position, const CFTSnapObject *target,
                          const CFTSnapObject *source)
{
    if (correction != 0 && target && source) {
        snapHintShown[axis][0] = true;
        snapHintShown[axis][1] = false;
        // A moving edge at 98 with a correction of 2 draws its line at 100. The line spans both
        // objects: a target from 0 to 500 and a source from 120 to 180 give 0 to 500.
        snapHintLines[axis][0] = position + correction;
        if (axis == 0) {
            snapHintLines[0][1] = std::min(target->getMinSnapYTo(), source->getMinSnapYFrom());
            snapHintLines[0][2] = std::max(target->getMaxSnapYTo(), source->getMaxSnapYFrom());
        } else {
            snapHintLines[1][1] = std::min(target->getMinSnapXTo(), source->getMinSnapXFrom());
            snapHintLines[1][2] = std::max(target->getMaxSnapXTo(), source->getMaxSnapXFrom());
        }
    } else {
        // The old state must be copied before it is cleared. A visible line goes from shown now to
        // shown before, and a second step without a snap clears that too.
        snapHintShown[axis][1] = snapHintShown[axis][0];
        snapHintShown[axis][0] = false;
    }
}

// --- press -----------------------------------------------------------------------------------

unsigned CFTCoreView::MouseLDown(double x, double y, int modifiers)
{
    setOperLayoutGuideline(nullptr);
    downPointX = lastPointX = x;
    downPointY = lastPointY = y;
    pickedDot = 0;
    m_operationChanged = false;
    m_dragging = true;
    // Forces the first step of this operation to fill the snap tables in full, because positions
    // may have changed since the last one.
    m_snapFill = 0;
    actionType action = kActionInside;
    bool selected = false;
    unsigned result = 0;
    CFTComponent *before = operObject;

    operObject = PickDot(x, y, &pickedDot);
    // A handle wins over guidelines and components, and it skips the tool switch below. A press on
    // a handle therefore resizes even while a creating tool is active.
    if (operObject && pickedDot > 0) {
        operMode = kOperPressedOnHandle;
    } else {
        bool hit = false;
        CFTLayoutGuideline *guideline = PickLayoutGuideline(x, y, hit, action, modifiers);
        setOperLayoutGuideline(guideline);
        // A guideline wins over a component under the same point, as long as no handle number is
        // set.
        if (guideline && pickedDot == 0) {
            if (ownerController)
                ownerController->setNeedsDisplay();
            operObject = nullptr;
        } else {
            setOperLayoutGuideline(nullptr);
            operObject = PickObject(x, y, selected, action, modifiers);
        }
        // Crop mode lasts only while such presses keep picking the same component; picking another
        // one, or none, ends it.
        if (operObject != before)
            cropMode = false;
        // The frame counts only on a selected component. With the select tool, a press on the
        // frame of an unselected one is treated as a press on the empty page, so a rubber band can
        // start there.
        if (action == kActionOnFrame && operObject && !isSelected(operObject))
            operObject = nullptr;

        switch (currentTool) {
        case kToolSelect:
            if (!operObject) {
                // A locked guideline is not dragged; a press on it runs as a press on the empty
                // page.
                operMode = operLayoutGuideline && !operLayoutGuideline->isLocked() ? kOperPressedOnGuideline
                                                                                   : kOperPressedOnEmpty;
            } else if (pickedDot != 0) {
                operMode = kOperPressedOnComponent;
            } else if (!isSelected(operObject)) {
                // The selection changes at the press already, so a drag that follows can move the
                // component at once. Shift adds to the selection instead of replacing it.
                if (modifiers & kShiftKeyMask)
                    select(operObject);
                else
                    selectOnly(operObject);
                if (ownerController)
                    ownerController->invalidateObject(operObject);
                operMode = kOperPressedOnComponent;
            } else {
                // Without Shift the selection is left alone, so that a drag moves all of it; if no
                // drag follows, MouseUp narrows it to this component. Shift takes the component
                // out, but a drag after that selects it alone again.
                if ((modifiers & kShiftKeyMask) && action == kActionInside) {
                    deselect(operObject);
                    if (ownerController)
                        ownerController->invalidateObject(operObject);
                }
                operMode = kOperPressedOnComponent;
            }
            break;
        case kToolRectangle:
        case kToolLine:
        case kToolHorizontalGuide:
        case kToolVerticalGuide:
        case kToolCircle:
            // Nothing is made yet. The first move creates the component or guideline, so a click
            // without a drag leaves the page as it was.
            operMode = kOperCreationArmed;
            break;
        case kToolCircleText: {
            if (!hasEditedPage())
                break;
            const double W = getDocumentSizeX(), H = getDocumentSizeY();
            // The circle is centred on the page and runs through the pointer. On a page of 400 by
            // 300 a press at (200, 50) gives radius 100, origin (100, 50), size 200 by 200, and
            // the upper arc because 150 is greater than 50.
            const float r = float(std::hypot(x - W / 2, y - H / 2));
            CFTComponent *c = FTViewCreation::makeForTool(kToolCircleText, ftDocument());
            if (!c)
                break;
            c->SetOrigin(W / 2 - r, H / 2 - r);
            c->SetSize(2.0 * r, 2.0 * r);
            FTViewCreation::setRightTextDirection(c, H / 2 > y);
            if (!addToEditedList(c)) {
                delete c;
                break;
            }
            operObject = c;
            selectOnly(c);
            addInvalObject(c);
            // Circle text exists from the press on, so a release without any move still ends in
            // text editing.
            operMode = kOperSizingNew;
            result = kViewGeometryChanged;
            break;
        }
        default:
            break;
        }
    }
    // With several components selected, a handle number means a handle of their common frame. This
    // overrides the mode set above, so the drag resizes the group instead of moving it.
    if (selection.size() > 1 && pickedDot != 0)
        operMode = kOperPressedOnHandle;
    return result;
}

// --- drag ------------------------------------------------------------------------------------

void CFTCoreView::startResize(int modifiers)
{
    // Starting at the press point makes the first step cover the whole way since the press.
    startPointX = downPointX;
    startPointY = downPointY;
    // During creation the selection is empty, so the new component is reached through operObject.
    if (selection.size() <= 1 && operObject) {
        addInvalObject(operObject);
        operObject->StartOperation(operMode, this, modifiers, pickedDot);
        return;
    }
    // The frame at the start of the resize. MoveOperObjectDot scales from it and replaces it after
    // each applied step.
    selectionRect = getSelObjectsRect();
    for (CFTComponent *c : selection) {
        addInvalObject(c);
        c->StartOperation(operMode, this, modifiers, pickedDot);
    }
}

// Measures the step from where the handle is now to the pointer. A refused or constrained step
// thus leaves no lasting offset, since the next one again aims at the pointer. Only a single line
// goes by the distance from startPoint.
unsigned CFTCoreView::resizeStep(int modifiers)
{
    double sx = 0, sy = 0;
    unsigned flags = 0;
    m_stepApplied = false;
    if (selection.size() <= 1 && isLine(operObject)) {
        flags = MoveOperObjectDot(lastPointX - startPointX, lastPointY - startPointY, modifiers, &sx, &sy);
    } else {
        FTPoint p{lastPointX, lastPointY};
        if (selection.size() > 1) {
            p = FTGetOperDotPoint(pickedDot, ftRect(selectionRect), 0);
        } else if (CFTComponent *r = respondingFor(operObject)) {
            p = FTGetOperDotPoint(pickedDot,
                                  FTMakeRect(r->GetOriginX(), r->GetOriginY(), r->GetSizeX(), r->GetSizeY()),
                                  r->GetAngle());
        }
        flags = MoveOperObjectDot(lastPointX - p.x, lastPointY - p.y, modifiers, &sx, &sy);
    }
    startPointX = lastPointX + sx;
    startPointY = lastPointY + sy;
    return flags | (m_stepApplied ? kViewGeometryChanged : 0);
}

unsigned CFTCoreView::MouseMove(double x, double y, int modifiers)
{
    lastPointX = x;
    lastPointY = y;
    double sx = 0, sy = 0;
    unsigned flags = 0;
    // Moves by the distance since startPoint. If the pointer goes from 100 to 107 and the step
    // snaps by 3, the object has moved 10 and startPoint becomes 110. With the pointer at 109 the
    // next step is -1, so a snapped object finds its way back to the pointer.
    auto moveStep = [&] {
        const unsigned f = MoveSelected(lastPointX - startPointX, lastPointY - startPointY, modifiers, &sx, &sy);
        startPointX = lastPointX + sx;
        startPointY = lastPointY + sy;
        return f | kViewGeometryChanged;
    };

    switch (operMode) {
    case kOperCreationArmed: {
        const double left = std::min(downPointX, lastPointX), top = std::min(downPointY, lastPointY);
        if (currentTool == kToolRectangle || currentTool == kToolCircle || currentTool == kToolLine) {
            CFTComponent *c = FTViewCreation::makeForTool(currentTool, ftDocument());
            // The mode stays armed after a failure, so the next move tries again.
            if (!c) {
                startPointX = lastPointX;
                startPointY = lastPointY;
                return 0;
            }
            c->SetOrigin(left, top);
            c->SetSize(1, 1);
            if (!addToEditedList(c)) {
                delete c;
                startPointX = lastPointX;
                startPointY = lastPointY;
                return 0;
            }
            operObject = c;
            // The new component is dragged by its bottom right corner. A rectangle pressed at
            // (100, 100) and moved to (104, 103) starts as 1 by 1 with that corner at (101, 101),
            // and a step of (3, 2) makes it 4 by 3 if nothing snaps or constrains it.
            pickedDot = 15;
            downPointX = lastPointX;
            downPointY = lastPointY;
            operMode = kOperSizingNew;
            // Has to come before deselectAll, while the selection still lists what must be
            // redrawn. The emptied selection then makes startResize and the later steps work on
            // operObject alone; MouseUp selects the new component.
            invalidateSelection();
            deselectAll();
            flags |= kViewSelectionChanged;
            startResize(modifiers);
            return flags | resizeStep(modifiers);
        }
        if (currentTool == kToolHorizontalGuide || currentTool == kToolVerticalGuide) {
            if (!hasEditedPage()) {
                startPointX = lastPointX;
                startPointY = lastPointY;
                return 0;
            }
            auto *g = currentTool == kToolHorizontalGuide ? new CFTLayoutGuideline(kGuidelineHorizontal, lastPointY)
                                                          : new CFTLayoutGuideline(kGuidelineVertical, lastPointX);
            setOperLayoutGuideline(g);
            AddLayoutGuideline(g);
            // Turns the layout elements on, so that the new guideline can be seen while it is
            // dragged.
            if (ownerController)
                ownerController->setShowLayoutElements(true);
            operObject = nullptr;
            operMode = kOperGuidelineCreated;
            // Later steps move the new guideline from where it was made.
            downPointX = lastPointX;
            downPointY = lastPointY;
        }
        startPointX = lastPointX;
        startPointY = lastPointY;
        return 0;
    }
    case kOperPressedOnComponent:
        startPointX = downPointX;
        startPointY = downPointY;
        operMode = kOperMoving;
        // Happens when a press with Shift has just taken the component out of the selection:
        // dragging it selects it alone.
        if (operObject && !isSelected(operObject)) {
            invalidateSelection();
            selectOnly(operObject);
            addInvalObject(operObject);
            flags |= kViewSelectionChanged;
        }
        // Each component is told of the start before the first Move reaches it.
        for (CFTComponent *c : selection)
            c->StartOperation(kOperPressedOnComponent, this, modifiers, 0);
        return flags | moveStep();
    case kOperMoving:
        return moveStep();
    case kOperPressedOnHandle:
        operMode = kOperResizing;
        startResize(modifiers);
        return resizeStep(modifiers);
    case kOperSizingNew:
        if (currentTool == kToolCircleText) {
            if (!operObject)
                return 0;
            const double W = getDocumentSizeX(), H = getDocumentSizeY();
            const float r = float(std::hypot(x - W / 2, y - H / 2));
            operObject->SetOrigin(W / 2 - r, H / 2 - r);
            operObject->SetSize(2.0 * r, 2.0 * r);
            // The maker hook can be replaced and may give another class, so the text direction is
            // set only on class 4.
            if (operObject->getClassID() == 4)
                FTViewCreation::setRightTextDirection(operObject, H / 2 > y);
            startPointX = lastPointX;
            startPointY = lastPointY;
            return kViewGeometryChanged;
        }
        return resizeStep(modifiers);
    case kOperResizing:
        return resizeStep(modifiers);
    case kOperPressedOnEmpty:
        operMode = kOperRubberBand;
        [[fallthrough]];
    case kOperRubberBand: {
        if (ownerController)
            ownerController->setNeedsDisplay();
        // Works on a copy, so the loop does not depend on the page's list staying unchanged while
        // components are selected.
        const FTComponentList list = GetCurrentComponents();
        for (CFTComponent *c : list) {
            // The band is tested afresh at every step, from the press point to the pointer, so the
            // selection follows it as it grows or shrinks.
            const bool hit = c->isIntersectRect(downPointX, downPointY, lastPointX, lastPointY);
            if (hit && !isSelected(c)) {
                addInvalObject(c);
                select(c);
                flags |= kViewSelectionChanged;
            } else if (hit) {
                if (c->getClassID() == 15) {
                    addInvalObject(c);
                    flags |= kViewSelectionChanged;
                }
            } else if (isSelected(c) && !(modifiers & kShiftKeyMask)) {
                // Without Shift a component that the band no longer touches is dropped. With Shift
                // it stays, and so does what was selected before the press.
                addInvalObject(c);
                deselect(c);
                flags |= kViewSelectionChanged;
            }
        }
        startPointX = lastPointX;
        startPointY = lastPointY;
        return flags;
    }
    case kOperGuidelineCreated:
        operMode = kOperGuidelineNewDrag;
        startPointX = downPointX;
        startPointY = downPointY;
        // The second move starts the drag of the new guideline from downPoint, which was set to
        // the place where it was made.
        if (operLayoutGuideline)
            operLayoutGuideline->StartOperation(kOperPressedOnGuideline, this, modifiers, 0);
        return moveStep();
    case kOperPressedOnGuideline:
        operMode = kOperGuidelineDrag;
        startPointX = downPointX;
        startPointY = downPointY;
        if (operLayoutGuideline)
            operLayoutGuideline->StartOperation(kOperPressedOnGuideline, this, modifiers, 0);
        return moveStep();
    case kOperGuidelineNewDrag:
    case kOperGuidelineDrag:
        return moveStep();
    default:
        startPointX = lastPointX;
        startPointY = lastPointY;
        return 0;
    }
}

unsigned CFTCoreView::MoveSelected(double dx, double dy, int modifiers, double *snapDx, double *snapDy)
{
    const float t = float(tolerance());
    AxisSnap sx, sy;
    // Command turns snapping off, and a dragged guideline does not snap.
    if (!(modifiers & kCommandKeyMask) && !operLayoutGuideline) {
        prepareSnapArrays();
        const FTSnapTables &tables = FTSnapTables::shared();
        if (dx != 0) {
            const FTSnapAxis &from = tables.xFrom;
            // Each moving line is offered at its place after the step. With edges at 40 and 90, a
            // step of 7, a target line at 100 and a tolerance of 4.5, the edge at 97 gives a
            // correction of 3; the step becomes 10 and the edge lands on 100. An axis without
            // movement is skipped.
            for (int i = 0; i < from.count(); ++i)
                sx.offer(float(from.values()[i] + dx), from.ownerOf(i), tables.xTo, t);
        }
        if (dy != 0) {
            const FTSnapAxis &from = tables.yFrom;
            for (int i = 0; i < from.count(); ++i)
                sy.offer(float(from.values()[i] + dy), from.ownerOf(i), tables.yTo, t);
        }
    }
    // The caller adds the corrections to startPoint, so they must be answered apart from the step.
    if (snapDx)
        *snapDx = sx.correction;
    if (snapDy)
        *snapDy = sy.correction;
    dx += sx.correction;
    dy += sy.correction;
    if (operLayoutGuideline) {
        operLayoutGuideline->Move(dx, dy, this);
    } else {
        for (CFTComponent *c : selection)
            c->Move(dx, dy, this);
    }
    setHint(0, sx.correction, sx.position, sx.target, sx.source);
    setHint(1, sy.correction, sy.position, sy.target, sy.source);
    return sx.correction != 0 || sy.correction != 0 ? kViewSnapHintsChanged : 0;
}

unsigned CFTCoreView::MoveOperObjectDot(double dx, double dy, int modifiers, double *snapDx, double *snapDy)
{
    m_stepApplied = false;
    if (snapDx)
        *snapDx = 0;
    if (snapDy)
        *snapDy = 0;
    if (!operObject)
        return 0;
    const float t = float(tolerance());
    // The raw step is kept, because constraining changes dx and dy while snapping and the group
    // resize go back to the original values.
    const double d0x = dx, d0y = dy;
    const bool multiple = selection.size() > 1;
    const bool shift = modifiers & kShiftKeyMask;

    // Snapping of the dragged handle.
    AxisSnap snapX, snapY;
    if (!(modifiers & kCommandKeyMask)) {
        prepareSnapArrays();
        const FTSnapTables &tables = FTSnapTables::shared();
        // A group offers the picked dot of each selected component, not just the handle of the
        // common frame.
        const FTComponentList sources =
            multiple ? selection : GetRespondingComponentsFromComponents({operObject}, kSituationGeometry);
        for (CFTComponent *c : sources) {
            double px = 0, py = 0;
            c->GetDotCoord(pickedDot, &px, &py);
            // A step of twice the tolerance or more does not snap: with a tolerance of 4.5, a step
            // of 8 can and one of 9 cannot.
            if (d0x != 0 && std::fabs(d0x) < 2 * t)
                snapX.offer(float(px + d0x), c, tables.xTo, t);
            if (d0y != 0 && std::fabs(d0y) < 2 * t)
                snapY.offer(float(py + d0y), c, tables.yTo, t);
        }
    }

    // Constraining.
    if (currentTool != kToolRectangle && currentTool != kToolCircleText && !cropMode && !multiple)
        operObject->ModifyVectorForConstrain(pickedDot, &dx, &dy, modifiers);
    // Here only Shift brings the constraint in, and the call gets 0 so that the component does not
    // see the key.
    if ((currentTool == kToolRectangle || cropMode) && shift)
        operObject->ModifyVectorForConstrain(pickedDot, &dx, &dy, 0);
    const double w = selectionRect.width(), h = selectionRect.height();
    if (multiple) {
        dx = d0x;
        dy = d0y;
        // A group keeps its proportions at a corner unless Shift is held, and the longer side
        // leads. For a frame of 200 by 100, dx 20 at dot 15 gives dy 10; at dot 7 it gives -10,
        // since moving the left edge inward must raise the bottom edge. A side of 0 would divide
        // by zero.
        if (isCorner(pickedDot) && !shift && w != 0 && h != 0) {
            const bool negate = pickedDot == 7 || pickedDot == 13;
            if (w >= h)
                dy = (negate ? -1 : 1) * h * dx / w;
            else
                dx = (negate ? -1 : 1) * w * dy / h;
        }
    }
    // The step before snapping, used again when the snapped one would make the frame too small.
    const double d1x = dx, d1y = dy;

    // Applying the corrections.
    const double cx = snapX.correction, cy = snapY.correction;
    if (cx != 0 || cy != 0) {
        const bool independent = shift || !isCorner(pickedDot) || operMode == kOperSizingNew || isLine(operObject);
        if (independent) {
            dx += cx;
            dy += cy;
            if (snapDx)
                *snapDx = cx;
            if (snapDy)
                *snapDy = cy;
        } else {
            // The corner keeps its proportions; with both corrections the larger side follows
            // its own and the other side follows proportionally.
            const bool useX = cx != 0 && (cy == 0 || std::fabs(dx) >= std::fabs(dy));
            if (useX) {
                if (dx != 0) {
                    // With a raw step of (20, 10) and an x correction of 2, dx becomes 22 and dy
                    // 22 * 10 / 20 = 11. The answered corrections are then 2 and 1.
                    const double ndx = d0x + cx;
                    dy = ndx * dy / dx;
                    dx = ndx;
                }
            } else if (dy != 0) {
                const double ndy = d0y + cy;
                dx = ndy * dx / dy;
                dy = ndy;
            }
            if (snapDx)
                *snapDx = dx - d0x;
            if (snapDy)
                *snapDy = dy - d0y;
        }
    }

    // Applying the step.
    if (multiple) {
        // A common frame never gets narrower or lower than 2 points (or than it already is).
        int probe = pickedDot;
        double px = selectionRect.x(), py = selectionRect.y(), pw = w, ph = h;
        // ChangeBoundWithDot changes its arguments, so the trial runs on copies and leaves
        // pickedDot and selectionRect alone.
        CFTComponent::ChangeBoundWithDot(probe, dx, dy, px, py, pw, ph, false);
        if (std::fabs(pw) < 2 || std::fabs(ph) < 2) {
            dx = d1x;
            dy = d1y;
            if (snapDx)
                *snapDx = 0;
            if (snapDy)
                *snapDy = 0;
            probe = pickedDot;
            px = selectionRect.x(), py = selectionRect.y(), pw = w, ph = h;
            CFTComponent::ChangeBoundWithDot(probe, dx, dy, px, py, pw, ph, false);
            const bool leftEdge = pickedDot == 5 || pickedDot == 6 || pickedDot == 7;
            const bool topEdge = pickedDot == 5 || pickedDot == 9 || pickedDot == 13;
            const double minW = std::min(std::fabs(w), 2.0), minH = std::min(std::fabs(h), 2.0);
            if (std::fabs(pw) < minW)
                dx = leftEdge ? w - minW : minW - w;
            if (std::fabs(ph) < minH)
                dy = topEdge ? h - minH : minH - h;
        }
        int dot = pickedDot;
        double nx = selectionRect.x(), ny = selectionRect.y(), nw = w, nh = h;
        CFTComponent::ChangeBoundWithDot(dot, dx, dy, nx, ny, nw, nh, true);
        // A frame without width or height has no scale factor, so the step is refused.
        if (w == 0 || h == 0)
            return 0;
        const double fx = nw / w, fy = nh / h;
        const FTComponentList members = GetRespondingComponentsFromComponents(selection, kSituationGeometry);
        // All members are tested before the first one changes. One member that cannot take its new
        // size refuses the whole step, so the group never ends up partly scaled.
        for (const CFTComponent *c : members) {
            FTOldObjectsGeometry old{FTMakeRect(c->GetOriginX(), c->GetOriginY(), c->GetSizeX(), c->GetSizeY()),
                                     c->GetAngle()};
            FTOldObjectsGeometry scaled;
            if (FTGetNewObjectGeometry(old, fx, fy, FTPoint{selectionRect.x(), selectionRect.y()}, scaled) &&
                !c->canHaveSize(scaled.rect.width, scaled.rect.height))
                return 0;
        }
        // The members need both the old and the new frame to find their share, so the old one is
        // kept before selectionRect is replaced.
        const QRectF old = selectionRect;
        dot = pickedDot;
        nx = old.x(), ny = old.y(), nw = old.width(), nh = old.height();
        CFTComponent::ChangeBoundWithDot(dot, dx, dy, nx, ny, nw, nh, true);
        // The call may hand back another dot, and the next step has to go on from that one.
        pickedDot = dot;
        selectionRect = QRectF(nx, ny, nw, nh);
        for (CFTComponent *c : members)
            c->ResizeWithGroupSize(old.x(), old.y(), old.width(), old.height(), nx, ny, nw, nh);
        m_stepApplied = m_operationChanged = true;
    } else {
        CFTComponent *r = respondingFor(operObject);
        if (!r)
            return 0;
        double rx = dx, ry = dy;
        // The trial frame lies in the component's own unrotated axes, so the step is turned back
        // by its angle. MoveDot still gets the step in page axes.
        if (r->GetAngle() != 0)
            rotatePoint(&rx, &ry, -r->GetAngle(), 0, 0);
        int probe = pickedDot;
        double fx = r->GetOriginX(), fy = r->GetOriginY(), fw = r->GetSizeX(), fh = r->GetSizeY();
        CFTComponent::ChangeBoundWithDot(probe, rx, ry, fx, fy, fw, fh, true);
        // A refused size leaves m_stepApplied false, so resizeStep does not report changed
        // geometry for this step.
        if (!r->canHaveSize(fw, fh))
            return 0;
        r->MoveDot(pickedDot, dx, dy, this);
        m_stepApplied = m_operationChanged = true;
    }

    // Hint lines.
    if (modifiers & kCommandKeyMask) {
        // Switches off lines left from an earlier step, before Command was pressed.
        setHint(0, 0, 0, nullptr, nullptr);
        setHint(1, 0, 0, nullptr, nullptr);
    } else {
        setHint(0, snapX.correction, snapX.position, snapX.target, snapX.source);
        setHint(1, snapY.correction, snapY.position, snapY.target, snapY.source);
    }
    return snapX.correction != 0 || snapY.correction != 0 ? kViewSnapHintsChanged : 0;
}

// --- release ---------------------------------------------------------------------------------

unsigned CFTCoreView::MouseUp(double /*x*/, double /*y*/, int modifiers)
{
    m_dragging = false;
    m_snapFill = 0;
    unsigned result = 0;
    const bool shift = modifiers & kShiftKeyMask;
    switch (operMode) {
    case kOperPressedOnComponent:
        // The mode is still this one only if no move came, so this was a click. Without Shift just
        // the clicked component stays selected; with Shift the press has already made the change.
        if (!shift) {
            invalidateSelection();
            deselectAll();
        }
        addInvalObject(operObject);
        if (operObject && !isSelected(operObject) && !shift)
            select(operObject);
        result = kViewSelectionChanged;
        break;
    case kOperPressedOnHandle:
    case kOperPressedOnEmpty:
        // A click on a handle without a drag clears the selection, just like a click on the empty
        // page.
        invalidateSelection();
        deselectAll();
        result = kViewSelectionChanged;
        break;
    case kOperSizingNew:
        // The new component stayed unselected while it was sized and is selected only now.
        selectOnly(operObject);
        result = currentTool == kToolCircleText ? kViewBeginTextEditing : kViewCreated;
        break;
    case kOperRubberBand:
        if (ownerController)
            ownerController->setNeedsDisplay();
        operMode = kOperIdle;
        break;
    case kOperMoving:
        invalidateSelection();
        result = kViewGeometryChanged;
        break;
    case kOperResizing:
        if (selection.size() > 1)
            invalidateSelection();
        else
            addInvalObject(operObject);
        // A resize that every step refused changed nothing: no undo step for it.
        result = m_operationChanged ? kViewGeometryChanged : 0;
        break;
    case kOperGuidelineCreated:
    // A new guideline is reported as created whether or not it was dragged further, and not as
    // moved.
    case kOperGuidelineNewDrag:
        operMode = kOperIdle;
        result = kViewCreated;
        break;
    case kOperPressedOnGuideline:
        operMode = kOperIdle;
        break;
    case kOperGuidelineDrag:
        operMode = kOperIdle;
        result = kViewGuidelineMoved;
        break;
    default:
        break;
    }
    // An unbound tool serves for one operation and then gives way to the select tool.
    if (!bindTool) {
        currentTool = kToolSelect;
        bindTool = false;
    }
    for (auto &hint : snapHintShown) {
        // Lines still visible become lines visible before. The hint bit is answered on every
        // release, so the canvas can take them away.
        hint[1] = hint[0];
        hint[0] = false;
    }
    return result | kViewSnapHintsChanged;
}

unsigned CFTCoreView::MouseRDown(double x, double y, int modifiers)
{
    bool hit = false, selected = false;
    actionType action = kActionInside;
    setOperLayoutGuideline(PickLayoutGuideline(x, y, hit, action, modifiers));
    // A right press on a guideline keeps the selection as it is.
    if (operLayoutGuideline)
        return 0;
    // The handle of the last left-button operation does not count: a right press is on no
    // handle, so it never grabs a multiple selection by its frame.
    const int dot = pickedDot;
    pickedDot = 0;
    operObject = PickObject(x, y, selected, action, modifiers);
    pickedDot = dot;
    // A right press on a selected component keeps the whole selection, not just that component.
    if (operObject && isSelected(operObject))
        return 0;
    if (operObject) {
        if (modifiers & kShiftKeyMask) {
            select(operObject);
        } else {
            invalidateSelection();
            selectOnly(operObject);
        }
        addInvalObject(operObject);
        queueSelectionChanged(3);
        return kViewSelectionChanged;
    }
    double l, t, r, b;
    GetBoundForComponents(&l, &t, &r, &b, selection, true);
    // A gap between selected components, or the border of their common bounds, still counts as
    // inside and keeps the selection. An empty selection is never inside, so its bounds are not
    // used.
    const bool inside = !selection.empty() && x >= l && x <= r && y >= t && y <= b;
    if (inside)
        return 0;
    invalidateSelection();
    deselectAll();
    queueSelectionChanged(3);
    return kViewSelectionChanged;
}
