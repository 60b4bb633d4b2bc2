// The canvas's mouse: presses, drags and releases turned into operations of the view engine, the
// tools' own gestures (guides, rotation, texts, text boxes, link handles), the undo step of
// every drag, double clicks, and the drag of copies out of the window. A press runs to its
// release through the ordinary press, move and release events; while the pointer rests outside
// the visible area a timer keeps scrolling and feeding the drag.

#include "mainwindow/CCDataFileCommands.h"
#include "mainwindow/CCDocViewMouse.h"

#include "platform/KeyValueObject.h"

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "foundation/CCEnvironmentServices.h"
#include "foundation/FTBundle.h"
#include "foundation/FTGeometry.h"
#include "foundation/FTObjectsGeometry.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "mainwindow/CCSmartFieldEditor.h"
#include "model/CFTAddressText.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTDefComponent.h"
#include "model/CFTCoreView.h"
#include "model/CFTFileField.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTGroup.h"
#include "model/CFTLayoutGuideline.h"
#include "model/CFTPicture.h"
#include "model/CFTSmartField.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "model/FTModelNotifications.h"
#include "platform/UndoManager.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

// The barcode is the one kind doubleClick() tells apart by its class number; the others there are
// found by dynamic_cast.
constexpr int kBarcodeClassID = 26;

bool isRotationCursor(int type)
{
    // Both ends count, so eight cursor types qualify. With the select tool, press() takes such a
    // cursor as the wish to turn the selection.
    return type >= 257 && type <= 264;
}

UndoManager *undoOf(CCDocView *view)
{
    // Null when the view has no window controller, and possibly when the controller has no
    // manager, so callers test the result before registering.
    return view->windowController() ? view->windowController()->undoManager() : nullptr;
}

// A group's frame follows its members; after they were set one by one it is measured again.
void refreshGroups(const FTComponentList &list)
{
    for (CFTComponent *c : list)
        if (auto *group = dynamic_cast<CFTGroup *>(c)) {
            // Inner groups are measured first: an outer group must see their new frames when its
            // own is worked out. Components that are not groups are skipped.
            refreshGroups(group->getComponents());
            group->didSetForSubcomponents();
        }
}

} // namespace

CCDocViewMouse::CCDocViewMouse(CCDocView *view) : m_view(view)
{
    // With at most 40 units per tick and direction (see autoscroll), 30 ms between ticks gives a
    // top speed of roughly 1300 units a second.
    m_autoscroll.setInterval(30);
    QObject::connect(&m_autoscroll, &QTimer::timeout, view, [this] { autoscroll(); });
}

CCDocViewMouse::~CCDocViewMouse() = default;

QPointF CCDocViewMouse::pagePoint(const QPointF &widgetPoint) const
{
    return m_view->pagePointFromWidget(widgetPoint);
}

// Half a window unit above and to the left of the pointer, as single-precision values.
QPointF CCDocViewMouse::adjusted(const QPointF &widgetPoint) const
{
    // The half unit is turned into page units by the scale. If convertToPoint(1) gives 2, d is
    // -0.25 and the page point (10, 20) becomes (9.75, 19.75).
    const double d = -0.5 / m_view->convertToPoint(1);
    const QPointF p = pagePoint(widgetPoint);
    return QPointF(float(p.x() + d), float(p.y() + d));
}

// ---- Press ---------------------------------------------------------------------------------------

void CCDocViewMouse::press(QMouseEvent *event)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c ? c->ftView() : nullptr;
    if (!v)
        return;
    hover(event->position());
    // The last position is set here as well as in move(), so the drag has a valid pointer position
    // before its first move event.
    m_pressWidget = m_lastWidget = event->position();
    m_pressPage = pagePoint(m_pressWidget);
    m_lastModifiers = event->modifiers();
    const int mods = CCDocView::modifierMask(event->modifiers());
    const QPointF P = m_pressPage;
    const int tool = v->currentTool;
    // Judged by the tool held on entry. The switch further down reads currentTool again, so that a
    // change made by rotateMode() in between is seen.
    const bool sharedAlone = m_view->isGuideLineState() || tool == kToolVerticalTextBox || tool == kToolTextBox
                             || tool == kToolLinkNext || tool == kToolLinkPrevious || tool == kToolText
                             || tool == kToolRotate;

    if (m_view->isGuideLineState()) {
        // The guide gesture owns the whole press: nothing else of the press handling runs after it.
        m_gesture = Gesture::Guide;
        // Kept for guideMove(), which hands the engine these flags at each step, whatever keys are
        // held by then.
        m_pressFlags = mods;
        m_stepped = false;
        v->invalidObjects.clear();
        // A guide is pressed at the plain page point, while an object drag further down starts
        // from the adjusted one. guideMove() repeats this same point as its first step.
        v->MouseLDown(P.x(), P.y(), mods);
        m_view->setNeedsDisplay();
        return;
    }
    // Pressing where the rotation cursor shows switches the tool first; if the switch below then
    // finds kToolRotate, this very press starts the turn without a second click.
    if (tool == kToolSelect && isRotationCursor(cursorTypeAt(P)))
        c->rotateMode();

    // The ruler echo of the press: the selected objects' frame, or the picked object's.
    bool selected = false;
    actionType hit = kActionInside;
    CFTComponent *O = v->PickObject(P.x(), P.y(), selected, hit, mods);
    // Groups are opened into their members here, so one selected group with several members
    // already counts as more than one and echoes the frame of the whole selection.
    const FTComponentList leaves = GetRespondingComponentsFromComponents(v->selection, kSituationContent);
    if (O && leaves.size() > 1)
        echoToRulers(v->getSelObjectsRect());
    else if (O)
        echoToRulers(O->GetNSDrawRect(true, 0));
    else
        echoToRulers(QRectF());

    switch (v->currentTool) {
    case kToolTextBox:
    case kToolLinkNext:
    case kToolLinkPrevious:
    case kToolVerticalTextBox:
        beginTextBox(P, v->currentTool);
        return;
    case kToolText:
        beginText(P);
        return;
    case kToolRotate:
        beginRotation(P);
        return;
    default:
        // Only the remaining tools look for a link port. When one was pressed, the engine must not
        // see the press, or it would start an operation of its own beside the link gesture.
        if (linkHandlePress(P))
            return;
        break;
    }
    if (sharedAlone)
        return;

    // The engine tracks the press until the release.
    m_gesture = Gesture::Track;
    // A false m_stepped makes the first move take the snapshot of frames. A press released without
    // a move therefore takes none.
    m_stepped = false;
    m_frames.clear();
    const QPointF A = adjusted(m_pressWidget);
    v->invalidObjects.clear();
    v->MouseLDown(A.x(), A.y(), mods);
    // Emptied again after the press, so that objects marked by MouseLDown alone do not reach the
    // first step, or the undo registration, as if the drag had changed them.
    v->invalidObjects.clear();
    m_view->setNeedsDisplay();
}

void CCDocViewMouse::snapshotFrames()
{
    // Runs just before the first MouseMove of a drag, while the objects still stand where they
    // started. endOperation() and dragOut() both read these frames as the state to go back to.
    m_frames.clear();
    CFTCoreView *v = m_view->windowController()->ftView();
    FTComponentList list = v->selection;
    // The operated object is added so that it has a start frame even when it is not part of the
    // selection.
    if (v->operObject)
        list.push_back(v->operObject);
    for (CFTComponent *leaf : GetRespondingComponentsFromComponents(list, kSituationContent)) {
        // Stays null for a picture without a source rectangle; setObjectCrop() takes a null crop
        // as the order to clear it.
        QRectF crop;
        if (auto *picture = dynamic_cast<CFTPicture *>(leaf); picture && picture->hasSrcRect())
            crop = QRectF(picture->getSrcRectX(), picture->getSrcRectY(), picture->getSrcRectWidth(),
                          picture->getSrcRectHeight());
        // The entries hold plain component pointers, so the list is emptied as soon as the drag
        // ends, and again at the next tracked press.
        m_frames.push_back({leaf, leaf->GetNSBoundRect(), leaf->GetAngle(), crop});
    }
}

// ---- Drag ----------------------------------------------------------------------------------------

void CCDocViewMouse::move(QMouseEvent *event)
{
    // Two cases end here: without the left button the move is only a hover, and with the button
    // down but no gesture it is ignored, as after a text was placed.
    if (!(event->buttons() & Qt::LeftButton) || m_gesture == Gesture::None) {
        if (!(event->buttons() & Qt::LeftButton))
            hover(event->position());
        return;
    }
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c ? c->ftView() : nullptr;
    if (!v)
        return;
    // Position and modifiers are stored because autoscroll() repeats the drag step from a timer,
    // with no event to read them from.
    m_lastWidget = event->position();
    m_lastModifiers = event->modifiers();
    switch (m_gesture) {
    case Gesture::Track: {
        // Looked at on every move, so Alt can also be pressed in the middle of a drag. It stands
        // ahead of MouseMove so that this event does not push the objects further before they are
        // put back.
        if (v->isMoving() && (event->modifiers() & Qt::AltModifier)) {
            dragOut(event);
            return;
        }
        // Must come before MouseMove: afterwards the frames would already be shifted by the first
        // step, and undo would return to the wrong place.
        if (!m_stepped) {
            snapshotFrames();
            m_stepped = true;
        }
        const QPointF Q = adjusted(m_lastWidget);
        {
            // A drag step moves every selected object: bound controls refresh once for it.
            const KeyValueChangeBatch batch;
            // Passing true for tracking repaints and refreshes the selection without recording
            // undo; the one undoable operation is recorded at the release.
            handleStep(v->MouseMove(Q.x(), Q.y(), CCDocView::modifierMask(event->modifiers())), true);
        }
        echoToRulers(v->selection.empty() ? QRectF() : v->getSelObjectsRect());
        // Outside the visible area the timer keeps scrolling while the pointer rests.
        const QRectF visible = m_view->visibleRegion().boundingRect();
        // Starting a running QTimer restarts its interval. Without the isActive() test, move
        // events arriving less than 30 ms apart would keep putting the next tick off.
        if (!visible.contains(m_lastWidget) && !m_autoscroll.isActive())
            m_autoscroll.start();
        break;
    }
    case Gesture::Guide:
        guideMove(m_lastWidget);
        break;
    case Gesture::TextBox:
        sizeTextBox(pagePoint(m_lastWidget));
        break;
    case Gesture::Rotate:
        // Shift is read at each move, so snapping can be switched on and off during one turn.
        rotationStep(pagePoint(m_lastWidget), event->modifiers() & Qt::ShiftModifier);
        break;
    default:
        break;
    }
}

void CCDocViewMouse::handleStep(unsigned r, bool tracking)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c->ftView();
    // Has to stay ahead of the clearing of invalidObjects at the end, since endOperation() goes
    // through that list to find what needs an undo step.
    if ((r & (kViewGeometryChanged | kViewCreated)) && !tracking)
        endOperation(r);
    if (r & kViewBeginTextEditing) {
        if (!tracking)
            endOperation(kViewCreated);
        if (v->operObject)
            c->startTextEditing(v->operObject);
        c->postDocViewBoundsMayBeChanged(false);
    }
    if (r & kViewGeometryChanged) {
        m_view->invalidateObject(v->operObject);
        m_view->selectionChanged();
    }
    if (r & kViewSelectionChanged) {
        for (CFTComponent *x : v->invalidObjects)
            m_view->invalidateObject(x);
        m_view->selectionChanged();
    }
    // Emptied after each step, so the next one meets only the objects the engine has marked since.
    v->invalidObjects.clear();
    m_view->setNeedsDisplay();
}

void CCDocViewMouse::autoscroll()
{
    // The real button state is asked as well, so the scrolling ends even if the release event
    // never reached the canvas.
    if (m_gesture != Gesture::Track || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        m_autoscroll.stop();
        return;
    }
    // The canvas is not a direct child of the scroll area, since a QScrollArea puts its viewport
    // in between; the walk up takes the nearest one that encloses it.
    QScrollArea *scroll = nullptr;
    for (QWidget *w = m_view->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    const QRectF visible = m_view->visibleRegion().boundingRect();
    if (!scroll || visible.contains(m_lastWidget)) {
        m_autoscroll.stop();
        return;
    }
    auto step = [](double at, double lo, double hi) {
        // Speed grows with the distance outside, up to 40. With a visible range of 0 to 800, a
        // pointer at 815 scrolls by 15, at 900 by 40, at -10 by -10, and at 400 not at all.
        return at < lo ? -std::min(40.0, lo - at) : at > hi ? std::min(40.0, at - hi) : 0.0;
    };
    const int dx = int(step(m_lastWidget.x(), visible.left(), visible.right()));
    const int dy = int(step(m_lastWidget.y(), visible.top(), visible.bottom()));
    QScrollBar *h = scroll->horizontalScrollBar(), *vbar = scroll->verticalScrollBar();
    // The old values are kept because a scroll bar clamps what it is given. The pointer must be
    // shifted by the distance really scrolled, not by the distance asked for.
    const int h0 = h->value(), v0 = vbar->value();
    h->setValue(h0 + dx);
    vbar->setValue(v0 + dy);
    // At the end of the range nothing moved, so the engine gets no step. The timer keeps running,
    // because the pointer may still move to a side that can scroll.
    if (h->value() == h0 && vbar->value() == v0)
        return;
    // The pointer rests on the screen, so it moves over the canvas by what was scrolled.
    m_lastWidget += QPointF(h->value() - h0, vbar->value() - v0);
    CFTCoreView *v = m_view->windowController()->ftView();
    const QPointF Q = adjusted(m_lastWidget);
    const KeyValueChangeBatch batch;
    handleStep(v->MouseMove(Q.x(), Q.y(), CCDocView::modifierMask(m_lastModifiers)), true);
}

void CCDocViewMouse::echoToRulers(const QRectF &page)
{
    CCMainWindowController *c = m_view->windowController();
    CCDocScrollView *scroll = c ? c->scrollView() : nullptr;
    if (!scroll)
        return;
    CCDocRulerView *horizontal = scroll->horizontalRuler(), *vertical = scroll->verticalRuler();
    if (page.isEmpty() && page.isNull()) {
        horizontal->setEchoLines({});
        vertical->setEchoLines({});
        return;
    }
    // Canvas and rulers are separate widgets, so the corners pass through screen coordinates; that
    // takes in the current scroll position without computing it here.
    const QPointF a = m_view->mapToGlobal(m_view->widgetPointFromPage(page.topLeft()));
    const QPointF b = m_view->mapToGlobal(m_view->widgetPointFromPage(page.bottomRight()));
    const double x1 = horizontal->mapFromGlobal(a).x(), x2 = horizontal->mapFromGlobal(b).x();
    const double y1 = vertical->mapFromGlobal(a).y(), y2 = vertical->mapFromGlobal(b).y();
    // Each ruler shows both edges and the middle: edges at 100 and 300 give marks at 100, 200 and
    // 300.
    horizontal->setEchoLines({x1, (x1 + x2) / 2, x2});
    vertical->setEchoLines({y1, (y1 + y2) / 2, y2});
}

// ---- Release ---------------------------------------------------------------------------------------

void CCDocViewMouse::release(QMouseEvent *event)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c ? c->ftView() : nullptr;
    // Timer and ruler echo are ended before the engine is checked, so neither outlives the drag
    // when the window controller or its engine is gone.
    m_autoscroll.stop();
    echoToRulers(QRectF());
    if (!v) {
        m_gesture = Gesture::None;
        return;
    }
    // The gesture is cleared before its ending is carried out. A move event delivered meanwhile is
    // then not taken for another step of a finished drag.
    const Gesture gesture = m_gesture;
    m_gesture = Gesture::None;
    switch (gesture) {
    case Gesture::Track: {
        const QPointF Q = adjusted(event->position());
        const unsigned r = v->MouseUp(Q.x(), Q.y(), CCDocView::modifierMask(event->modifiers()));
        // One object with a web address is enough to leave things as they are. An empty selection
        // does not call hideInternet() either.
        if (!v->selection.empty()) {
            bool web = false;
            for (CFTComponent *x : v->selection)
                web = web || !x->getWebSiteURL().isEmpty();
            if (!web)
                c->hideInternet();
        }
        // With tracking false this is the step that records undo. It still needs m_frames for the
        // start positions, so the frames are cleared only afterwards.
        handleStep(r, false);
        m_frames.clear();
        c->updateToolModeMatrix();
        return;
    }
    case Gesture::Guide:
        guideRelease(event);
        return;
    // Returning here skips the reset of m_linkSource at the end of the function; beginTextBox()
    // needs it at the next press.
    case Gesture::LinkPress:
        // The link tool waits for the click that places the new box.
        return;
    case Gesture::TextBox:
        // The loop walks a copy of the selection, so it stays valid if starting an editor changes
        // the selection itself.
        for (CFTComponent *x : FTComponentList(v->selection))
            c->startTextEditing(x);
        m_newBox = nullptr;
        break;
    case Gesture::Rotate:
        endRotation();
        break;
    default:
        break;
    }
    // Presses that began no gesture, such as a placed text or a rotation that could not start,
    // also come down here and give up their tool.
    m_linkSource = nullptr;
    backToSelectUnlessBound();
}

void CCDocViewMouse::backToSelectUnlessBound()
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c->ftView();
    // A tool in bind mode stays active for further use; any other tool lasts for one gesture and
    // then makes way for the select tool.
    if (!v->isBindToolMode(v->currentTool) && v->currentTool != kToolSelect)
        c->selectMode();
    else
        c->updateToolModeMatrix();
}

// ---- Undo of drags -----------------------------------------------------------------------------------

void CCDocView::setObjectBound(CFTComponent *component, const QRectF &frame)
{
    if (!component)
        return;
    UndoManager *undo = undoOf(this);
    if (undo) {
        // The present frame is read before anything changes and goes into the undo step. As the
        // step calls this same method, undoing registers the way forward: for a move from x 10 to
        // x 50, undo sets 10 and registers 50 for redo.
        const QRectF now = component->GetNSBoundRect();
        QPointer<CCDocView> self(this);
        undo->registerUndo(this, [self, component, now] {
            if (self)
                self->setObjectBound(component, now);
        });
    }
    // Editing is ended first, so that the frame does not change under an open text editor.
    if (component->isEditing())
        component->endEditText();
    component->SetOrigin(frame.x(), frame.y());
    component->SetSize(frame.width(), frame.height());
    invalidateObject(component);
    selectionChanged();
}

void CCDocView::setObjectCrop(CFTComponent *component, const QRectF &crop, const QRectF &frame)
{
    auto *picture = dynamic_cast<CFTPicture *>(component);
    if (picture) {
        // Crop and frame are saved and restored as one step, because cropping changes both;
        // restoring only one would show the picture at a wrong scale. A component that is not a
        // picture registers nothing and is only repainted.
        if (UndoManager *undo = undoOf(this)) {
            const QRectF oldCrop = picture->hasSrcRect() ? QRectF(picture->getSrcRectX(), picture->getSrcRectY(),
                                                                  picture->getSrcRectWidth(), picture->getSrcRectHeight())
                                                         : QRectF();
            const QRectF oldFrame = picture->GetNSBoundRect();
            QPointer<CCDocView> self(this);
            undo->registerUndo(this, [self, component, oldCrop, oldFrame] {
                if (self)
                    self->setObjectCrop(component, oldCrop, oldFrame);
            });
        }
        // A null crop is none: the whole picture shows again.
        if (crop.isNull())
            picture->clearSrcRect();
        else
            picture->setSrcRect(crop.x(), crop.y(), crop.width(), crop.height());
        picture->SetOrigin(frame.x(), frame.y());
        picture->SetSize(frame.width(), frame.height());
    }
    invalidateObject(component);
    selectionChanged();
}

void CCDocView::endOperation(unsigned flags)
{
    mouse().endOperation(flags);
}

void CCDocViewMouse::endOperation(unsigned flags)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c ? c->ftView() : nullptr;
    UndoManager *undo = c ? c->undoManager() : nullptr;
    if (!v || !undo)
        return;
    // Page, background and master state are noted now and copied into the step: by the time undo
    // runs, another page or mode may be showing.
    const int side = v->masterMode ? v->masterIndex : v->pageIndex;
    if ((flags & kViewCreated) && v->operObject) {
        QPointer<CCMainWindowController> owner(c);
        CFTComponent *created = v->operObject;
        const bool back = v->backgroundMode, master = v->masterMode;
        // The commands are looked up when the step runs, through a guarded pointer; if the window
        // has none by then, the step does nothing.
        undo->registerUndo(c, [owner, created, side, back, master] {
            if (CCObjectCommands *commands = CCObjectCommands::of(owner))
                commands->deleteObject(created, side, back, master);
        });
        undo->setActionName(FTLocalizedString("Create", "vosk"));
    }
    if (flags & kViewGeometryChanged) {
        const bool crop = v->cropMode;
        FTComponentList groups;
        for (CFTComponent *x : v->invalidObjects) {
            if (crop) {
                if (auto *picture = dynamic_cast<CFTPicture *>(x)) {
                    // The picture's own last values serve as a fallback. Frames noted at the start
                    // of the drag replace them below, so undo goes back to the beginning of the
                    // whole drag. Callers that come without a drag have no such frames.
                    QRectF lastCrop(picture->getLastSrcX(), picture->getLastSrcY(), picture->getLastSrcWidth(),
                                    picture->getLastSrcHeight());
                    QRectF lastFrame = picture->GetNSLastRect();
                    for (const Frame &f : m_frames)
                        if (f.component == x) {
                            lastFrame = f.rect;
                            lastCrop = f.crop;
                        }
                    QPointer<CCDocView> view(m_view);
                    undo->registerUndo(m_view, [view, x, lastCrop, lastFrame] {
                        if (view)
                            view->setObjectCrop(x, lastCrop, lastFrame);
                    });
                }
                // In crop mode only pictures are recorded; anything else in the list is passed
                // over.
                continue;
            }
            // A group is restored member by member.
            if (dynamic_cast<CFTGroup *>(x))
                groups.push_back(x);
            // Each leaf gets an undo step of its own, so members of a group go back to their exact
            // frames instead of being scaled with the group.
            for (CFTComponent *r : GetRespondingComponentsFromComponents({x}, kSituationContent)) {
                QRectF last = r->GetNSLastRect();
                for (const Frame &f : m_frames)
                    if (f.component == r)
                        last = f.rect;
                // A leaf that ended where it began gets no step. One that went from x 10 to x 30
                // does, and its step holds the frame at 10.
                if (last == r->GetNSBoundRect())
                    continue;
                QPointer<CCDocView> view(m_view);
                undo->registerUndo(m_view, [view, r, last] {
                    if (view)
                        view->setObjectBound(r, last);
                });
            }
        }
        if (!groups.empty()) {
            // Registered last, so it runs after the members are back (and again after redo).
            struct Refresh
            {
                // A static function in a local struct can name itself, which a lambda cannot do
                // directly. It registers itself again while it runs, and so serves undo and redo
                // alike.
                static void run(QPointer<CCDocView> view, FTComponentList groups)
                {
                    if (!view)
                        return;
                    refreshGroups(groups);
                    if (UndoManager *u = undoOf(view))
                        u->registerUndo(view.data(), [view, groups] { run(view, groups); });
                }
            };
            QPointer<CCDocView> view(m_view);
            undo->registerUndo(m_view, [view, groups] { Refresh::run(view, groups); });
        }
        // The name depends on the kind of drag as well as on the mode: resizing in crop mode is
        // "Crop Image", other resizing is "Resize", and anything else is "Move", even in crop
        // mode.
        const bool resize = v->operMode == kOperResizing;
        undo->setActionName(FTLocalizedString(resize && crop ? "Crop Image" : resize ? "Resize" : "Move", "vosk"));
    }
    if (flags & (kViewGeometryChanged | kViewCreated)) {
        m_view->setNeedsDisplay();
        c->postDocViewBoundsMayBeChanged(true);
    }
}

// ---- Drag of copies out of the window ----------------------------------------------------------------

void CCDocViewMouse::dragOut(QMouseEvent *event)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c->ftView();
    // Taken before MouseUp, so the list is the selection as it was dragged, whatever the engine
    // does to it when the press ends.
    const FTComponentList list = v->getSelComponentsWithDocZOrder();
    // The move ends here: the objects stay where they were.
    const QPointF Q = adjusted(event->position());
    // The engine is given its release here, since it must not go on tracking a press whose real
    // release may go to the drag.
    const unsigned r = v->MouseUp(Q.x(), Q.y(), CCDocView::modifierMask(event->modifiers()));
    m_gesture = Gesture::None;
    m_autoscroll.stop();
    // Whatever the engine moved before the drag went out goes back.
    for (const Frame &f : m_frames) {
        // The frames are set directly and not through setObjectBound(), which would leave an undo
        // step for a move that never took place. If Alt was held from the first step there is no
        // snapshot and nothing to put back.
        f.component->SetOrigin(f.rect.x(), f.rect.y());
        f.component->SetSize(f.rect.width(), f.rect.height());
    }
    refreshGroups(list);
    m_frames.clear();
    // The geometry and creation bits are removed because the objects are back at their start; what
    // remains only refreshes selection and display.
    handleStep(r & ~unsigned(kViewGeometryChanged | kViewCreated), true);
    // Called last, when gesture, timer and frames are already cleared, so nothing of the old press
    // is still open while the drag out runs.
    m_view->dragSelectionOut(m_pressWidget);
}

// ---- Guides -----------------------------------------------------------------------------------------

void CCDocViewMouse::guideMove(const QPointF &widgetPoint)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c->ftView();
    // The first step repeats the exact press point, so it carries no displacement; the half unit
    // offset applies from the second step on.
    const QPointF X = m_stepped ? adjusted(widgetPoint) : m_pressPage;
    m_stepped = true;
    // The press's modifiers hold for the whole gesture.
    v->MouseMove(X.x(), X.y(), m_pressFlags);
    if (!v->operLayoutGuideline)
        m_view->selectionChanged();
    m_view->setNeedsDisplay();
    if (!v->operObject && v->operLayoutGuideline) {
        const QRectF V = m_view->visiblePageRect();
        const CFTLayoutGuideline *g = v->operLayoutGuideline;
        // A vertical guide is judged by x alone and a horizontal one by y alone. The near edge
        // counts as inside and the far edge as outside: with 0 to 600 visible, 0 is inside and 600
        // is not.
        const bool inside = g->guideType == kGuidelineVertical ? (V.left() <= X.x() && X.x() < V.right())
                                                               : (V.top() <= X.y() && X.y() < V.bottom());
        // Cursor 12 appears exactly where guideRelease() would delete the guide, so the user sees
        // it before letting go.
        setCursorType(inside ? (g->guideType == kGuidelineVertical ? 15 : 16) : 12);
    }
}

void CCDocViewMouse::guideRelease(QMouseEvent *event)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c->ftView();
    const QPointF X = adjusted(event->position());
    const unsigned r = v->MouseUp(X.x(), X.y(), CCDocView::modifierMask(event->modifiers()));
    const int side = v->masterMode ? v->masterIndex : v->pageIndex;
    const bool master = v->masterMode;
    if (!v->operObject && v->operLayoutGuideline) {
        CFTLayoutGuideline *g = v->operLayoutGuideline;
        const QRectF V = m_view->visiblePageRect();
        const bool inside = g->guideType == kGuidelineVertical ? (V.left() <= X.x() && X.x() < V.right())
                                                               : (V.top() <= X.y() && X.y() < V.bottom());
        UndoManager *undo = c->undoManager();
        QPointer<CCMainWindowController> owner(c);
        if (!inside) {
            if (r & kViewCreated) {
                // A guide created and dropped outside in one gesture is removed without an undo
                // step here. The view's pointer to it is dropped first, so it does not refer to a
                // deleted guide.
                v->setOperLayoutGuideline(nullptr);
                v->DeleteLayoutGuideline(g);
            } else if (r & kViewGuidelineMoved) {
                // An existing guide goes back to its start before it is deleted, so that it is
                // deleted with the position it had before the drag.
                g->position = g->startPosition;
                v->setOperLayoutGuideline(nullptr);
                c->deleteLayoutGuideline(g, side, master);
            }
            setCursorType(7);
        } else if (undo && (r & kViewCreated)) {
            undo->registerUndo(c, [owner, g, side, master] {
                if (owner)
                    owner->deleteLayoutGuideline(g, side, master);
            });
            undo->setActionName(FTLocalizedString("Create", "cc"));
        } else if (undo && (r & kViewGuidelineMoved)) {
            // Copied into the step by value, so that undo does not depend on what startPosition
            // holds after later drags.
            const double before = g->startPosition;
            undo->registerUndo(c, [owner, g, before] {
                if (owner)
                    owner->setLayoutGuideline(g, before);
            });
            undo->setActionName(FTLocalizedString("Move", "cc"));
        }
    }
    backToSelectUnlessBound();
    m_view->setNeedsDisplay();
}

// ---- Rotation ------------------------------------------------------------------------------------

void CCDocViewMouse::beginRotation(const QPointF &p)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c->ftView();
    m_rotated = GetRespondingComponentsFromComponents(v->selection, kSituationGeometry);
    FTPoint centre{0, 0};
    // The object commands turn the objects: a window without them does not start the gesture.
    if (!CCObjectCommands::of(c) || m_rotated.empty() || !FTCenterOfGravity(m_rotated, centre)) {
        // With no gesture set, the moves that follow are ignored, and the release hands the tool
        // back through backToSelectUnlessBound().
        m_rotated.clear();
        m_gesture = Gesture::None;
        return;
    }
    m_gesture = Gesture::Rotate;
    m_around = QPointF(centre.x, centre.y);
    m_accumulated = 0;
    // The first step is measured from the press point, so the objects do not jump towards the
    // pointer when the turn begins.
    m_previousRotationPoint = p;
    setCursorType(CCEnvironmentServices::lookRotateCursorByAngle(
        FTAngleOfVector(FTPoint{m_around.x(), m_around.y()}, FTPoint{p.x(), p.y()})));
}

void CCDocViewMouse::rotationStep(const QPointF &p, bool shift)
{
    CCMainWindowController *c = m_view->windowController();
    UndoManager *undo = c->undoManager();
    const FTPoint Z{m_around.x(), m_around.y()};
    // Each step turns only by the angle between the previous point and the new one, both seen from
    // the fixed centre.
    const double from = FTAngleOfVector(Z, FTPoint{m_previousRotationPoint.x(), m_previousRotationPoint.y()});
    double delta = FTAngleOfVector(Z, FTPoint{p.x(), p.y()}) - from;
    QPointF next = p;
    if (shift && m_rotated.size() == 1) {
        // One object turned with Shift passes through multiples of 45 degrees only.
        const double a = m_rotated.front()->GetAngle();
        // The object's resulting angle is rounded, not the step. At 30 degrees with the pointer 20
        // further, (20 + 30) / 45 rounds to 1, so the step becomes 45 - 30 = 15 degrees.
        const double q = std::round((delta + a) / (M_PI / 4));
        delta = q * (M_PI / 4) - a;
        const double direction = from + delta;
        // The next step starts from the direction really turned to, not from the pointer. In the
        // example it starts at 15, so the 5 degrees the pointer is ahead stay in the count;
        // otherwise small moves would be lost and the next multiple never reached. Only the
        // direction matters, so the radius of 100 is arbitrary.
        next = m_around + QPointF(100 * std::cos(direction), 100 * std::sin(direction));
    }
    CCObjectCommands *commands = CCObjectCommands::of(c);
    if (!commands)
        return;
    // The steps in between are not recorded. Registration must be switched on again after the
    // turn, or later commands would leave no undo.
    if (undo)
        undo->disableUndoRegistration();
    commands->turnOn(delta, m_rotated, m_around.x(), m_around.y());
    if (undo)
        undo->enableUndoRegistration();
    // The sum of the turns applied, snapped ones included; endRotation() needs it to unwind
    // exactly what was done.
    m_accumulated += delta;
    setCursorType(CCEnvironmentServices::lookRotateCursorByAngle(FTAngleOfVector(Z, FTPoint{p.x(), p.y()})));
    m_previousRotationPoint = next;
}

void CCDocViewMouse::endRotation()
{
    CCMainWindowController *c = m_view->windowController();
    UndoManager *undo = c->undoManager();
    CCObjectCommands *commands = CCObjectCommands::of(c);
    if (!commands || m_rotated.empty() || m_accumulated == 0) {
        m_rotated.clear();
        return;
    }
    // Back to the start without undo, then the whole turn as one undoable rotation.
    if (undo)
        undo->disableUndoRegistration();
    // Steps of 10, 15 and -5 degrees add up to 20: the objects are turned back by 20 unrecorded,
    // then forward by 20 with registration on. Both turns use the centre fixed at the press, so
    // positions return as well as angles.
    commands->turnOn(-m_accumulated, m_rotated, m_around.x(), m_around.y());
    if (undo)
        undo->enableUndoRegistration();
    commands->turnOn(m_accumulated, m_rotated, m_around.x(), m_around.y());
    m_rotated.clear();
    m_accumulated = 0;
    c->postDocViewBoundsMayBeChanged(false);
}

// ---- Texts and text boxes ----------------------------------------------------------------------------

void CCDocViewMouse::beginText(const QPointF &p)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreDoc *doc = c->ftDocument();
    if (!doc)
        return;
    auto *text = new CFTAddressText(p.x(), p.y(), 128, doc->getDefComponentText());
    text->SetTextCategory(128);
    c->deselectAll();
    // A text is placed by the press alone; with no gesture, dragging on does not size it.
    m_gesture = Gesture::None;
    // A window that inserts nothing (assembled without the object commands) starts no text.
    if (!c->insertNewObject(text))
        return;
    c->ftView()->setOperObject(text);
    c->startTextEditing(text);
}

void CCDocViewMouse::beginTextBox(const QPointF &p, int tool)
{
    CCMainWindowController *c = m_view->windowController();
    // Repaints are held back until the box is inserted and linked. Each way out from here has to
    // set this to false again, or the canvas would stay without updates.
    m_view->setRejectSetNeedDisplay(true);
    // This is the size a plain click leaves, since sizeTextBox() runs only when the mouse moves.
    auto *box = c->newTextBox(QRectF(p.x(), p.y(), 100, 50));
    if (tool == kToolVerticalTextBox)
        box->SetVerticalForms(true);
    if (!c->insertNewObject(box)) {
        m_view->setRejectSetNeedDisplay(false);
        m_gesture = Gesture::None;
        return;
    }
    if (tool == kToolLinkNext || tool == kToolLinkPrevious) {
        // The source box may have left the page since its port was pressed.
        const FTComponentList &onPage = c->ftView()->GetCurrentComponents();
        // Until it is found among the page's components the pointer is only compared, not
        // followed; the cast below would already read the object.
        const bool present = std::find(onPage.begin(), onPage.end(), m_linkSource) != onPage.end();
        auto *source = present ? dynamic_cast<CFTTextExt *>(m_linkSource) : nullptr;
        if (source && source->textExtCount() > 0) {
            box->copyInheritedAttributes(source);
            // Next goes behind the source and previous takes its place. From the last box of
            // three, index 2, the new one goes in at 3; from the first box, index 0, it goes in at
            // 0.
            const int index = source->textExtIndex() + (tool == kToolLinkNext ? 1 : 0);
            box->insertIntoChain(source, index, c->undoManager());
        }
    }
    m_view->setRejectSetNeedDisplay(false);
    m_view->setNeedsDisplay();
    m_newBox = box;
    m_gesture = Gesture::TextBox;
}

void CCDocViewMouse::sizeTextBox(const QPointF &b)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c->ftView();
    // The box is sized only while it is still selected, which also keeps a box that has since left
    // the selection from being touched.
    if (!m_newBox || !c->document() || std::find(v->selection.begin(), v->selection.end(), m_newBox) == v->selection.end())
        return;
    const QPointF a = m_pressPage;
    // The sizing steps leave no undo of their own, so one drag does not fill the undo list with
    // its intermediate sizes.
    UndoManager *undo = c->undoManager();
    if (undo)
        undo->disableUndoRegistration();
    CComponent *wrapper = CComponent::componentWithFTComponent(m_newBox, c->document());
    // The corner under the press stays fixed, whichever way the drag goes. Pressed at (200, 150)
    // and dragged to (120, 180), the frame is x 120, y 150, 80 wide and 30 high.
    if (wrapper)
        c->document()->setFrame(float(std::min(a.x(), b.x())), float(std::min(a.y(), b.y())),
                                float(std::fabs(b.x() - a.x())), float(std::fabs(b.y() - a.y())), false, {wrapper}, true);
    if (undo)
        undo->enableUndoRegistration();
    m_view->setNeedsDisplay();
}

bool CCDocViewMouse::linkHandlePress(const QPointF &p)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c->ftView();
    int dot = 0;
    auto *box = dynamic_cast<CFTTextExt *>(v->PickDot(p.x(), p.y(), &dot));
    if (!box)
        return false;
    const int index = box->textExtIndex(), count = box->textExtCount();
    // Only the free ends of a chain start a link: the in port of its first box and the out port of
    // its last. In a chain of three these are indexes 0 and 2; a single box offers both.
    if (dot == CFTTextExt::kInPort && index == 0) {
        c->textExtPrevMode();
    } else if (dot == CFTTextExt::kOutPort && index == count - 1) {
        c->textExtNextMode();
    } else {
        // Any other dot is left to the caller, which passes the press on to the engine as usual.
        return false;
    }
    m_linkSource = box;
    m_gesture = Gesture::LinkPress;
    return true;
}

// ---- Double clicks ---------------------------------------------------------------------------------

void CCDocViewMouse::doubleClick(QMouseEvent *event)
{
    CCMainWindowController *c = m_view->windowController();
    CFTCoreView *v = c ? c->ftView() : nullptr;
    if (!v)
        return;
    if (v->currentTool != kToolSelect) {
        // Qt sends a double click in place of the second press. Other tools have to treat it as a
        // press, or quick clicking would lose every second one.
        press(event);
        return;
    }
    const QPointF P = pagePoint(event->position());
    bool selected = false;
    actionType action = kActionInside;
    CFTComponent *O = v->PickObject(P.x(), P.y(), selected, action, CCDocView::modifierMask(event->modifiers()));
    if (O)
        v->selectOnly(O);
    else
        v->deselectAll();
    c->selectionChanged();
    m_view->setNeedsDisplay();
    if (!O)
        return;
    QPointer<CCMainWindowController> owner(c);
    // The first matching test wins, so a type derived from another one tested here has to stand
    // above it.
    if (dynamic_cast<CFTPicture *>(O) || dynamic_cast<CFTFilledBasicShape *>(O)) {
        // The picture editor is not part of the program: nothing opens.
    } else if (auto *field = dynamic_cast<CFTSmartField *>(O)) {
        // The sheet runs after this event, not inside it.
        QTimer::singleShot(0, c, [owner, field] {
            if (CCSmartFieldEditor *editor = CCSmartFieldEditor::of(owner))
                editor->startForObject(field);
        });
    } else if (dynamic_cast<CFTFileField *>(O)) {
        // The field's data file is chosen after this event, not inside it.
        QTimer::singleShot(0, c, [owner] {
            if (CCDataFileCommands *dataFiles = CCDataFileCommands::of(owner))
                dataFiles->openDataFileForFileField();
        });
    } else if (dynamic_cast<CFTTextExt *>(O) || dynamic_cast<CFTText *>(O)) {
        // The address of the local point is enough, because startEditing() uses it only during the
        // call.
        startEditing(O, &P);
    } else if (O->getClassID() == kBarcodeClassID) {
        c->openBarcodeProperties();
    }
}

void CCDocViewMouse::startEditing(CFTComponent *component, const QPointF *click)
{
    CCMainWindowController *c = m_view->windowController();
    // The editor must be open before the search below, which looks for it among the canvas's child
    // widgets.
    c->startTextEditing(component);
    m_view->invalidateObject(component);
    if (!click)
        return;
    // The click goes on to the editor, which puts the caret there.
    for (QWidget *editor : m_view->findChildren<QWidget *>()) {
        // Matched by its class name in Qt's meta-object system, so the editor's type need not be
        // known here.
        if (!editor->isVisible() || !editor->inherits("CCTextEditView"))
            continue;
        // From page to canvas to editor coordinates: a click at (150, 90) on the canvas, with the
        // editor at (100, 80), arrives at (50, 10).
        const QPointF at = m_view->widgetPointFromPage(*click) - QPointF(editor->pos());
        if (!QRectF(QPointF(0, 0), QSizeF(editor->size())).contains(at))
            continue;
        QMouseEvent down(QEvent::MouseButtonPress, at, editor->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        // sendEvent() delivers at once, so an event on the stack will do; a posted one would have
        // to live on the heap.
        QApplication::sendEvent(editor, &down);
        // A release event names the button let go but lists those still held, so its button state
        // is NoButton.
        QMouseEvent up(QEvent::MouseButtonRelease, at, editor->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(editor, &up);
        break;
    }
}

// ---- The canvas's event handlers ----------------------------------------------------------------------

int CCDocView::modifierMask(Qt::KeyboardModifiers modifiers)
{
    // Each key has its own bit, so combinations add up: Shift with Control gives 0x120000. On
    // macOS Qt by default reports the Command key as ControlModifier and the Control key as
    // MetaModifier.
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 0x20000;
    if (modifiers & Qt::MetaModifier)
        mask |= 0x40000;
    if (modifiers & Qt::AltModifier)
        mask |= 0x80000;
    if (modifiers & Qt::ControlModifier)
        mask |= 0x100000;
    return mask;
}

void CCDocView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !engine()) {
        // The base class ignores the event, so other buttons, and presses without an engine,
        // travel on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    mouse().press(event);
}

void CCDocView::mouseMoveEvent(QMouseEvent *event)
{
    mouse().move(event);
}

void CCDocView::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go of another button must not end a drag that the left button still holds.
    if (event->button() != Qt::LeftButton)
        return;
    mouse().release(event);
}

void CCDocView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !engine())
        return;
    mouse().doubleClick(event);
}

std::function<void(QDrag *)> &CCDocView::dragRunner()
{
    // Built at the first call and shared by all canvases. It is returned by reference, so a caller
    // can put in another way of running a drag.
    static std::function<void(QDrag *)> runner = [](QDrag *drag) {
        // Only copying is offered, so a drop target cannot ask for the originals to be moved away.
        // exec() returns when the drag is over, and the object is deleted after that.
        drag->exec(Qt::CopyAction);
        drag->deleteLater();
    };
    return runner;
}
