// Divider dragging: presses on dividers, on crossing points with a coupled nested split view
// and on handles that the delegate declares inside panes; double clicks that collapse or reopen
// a neighbour; drags that resize the window instead of the neighbour on the other side.

#include "widgets/CCDSplitView.h"
#include "widgets/CCDSplitView_p.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>

#include <cmath>


// Tests a half-open rectangle: the left and top edges count, the right and bottom ones do not. Of
// two rectangles that share an edge just one claims a point on it; a divider from x = 100 to 106
// contains 100 but not 106.
static bool pointInRect(const QPointF &p, const QRectF &r)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// Walks from index `from` away from the divider (step -1 through the leading panes, +1 through the
// trailing ones) to the first pane that can shrink, so a pane at its limit passes the drag on to
// the one behind it. When none can shrink the pane at `from` is the answer, so the result is an
// element of the list, but `from` has to be a valid index.
static CCDSplitSubview *nearestShrinking(const QList<CCDSplitSubview *> &subs, int from, int step)
{
    for (int i = from; i >= 0 && i < subs.size(); i += step) {
        if (subs.at(i)->canShrink())
            return subs.at(i);
    }
    return subs.at(from);
}

// --- one event of a drag ---

void CCDSplitView::trackMouseEvent(const QPointF &location, const QPointF &from, const QPointF &base, unsigned divider)
{
    const QList<CCDSplitSubview *> subs = visibleSubviews();
    if (divider + 1 >= unsigned(subs.size()))
        return;
    const int i = int(divider);
    CCDSplitSubview *leading = subs.at(i);
    CCDSplitSubview *trailing = subs.at(i + 1);
    // Only movement along the split's axis counts. `from` is the reference point that continueDrag
    // moves after each event, so d is the distance the divider still lags behind the pointer, not
    // the length of the whole drag.
    const double d = axis(location - base - from);
    if (d < 0) {
        CCDSplitSubview *shrinking = nearestShrinking(subs, i, -1);
        // Inside a scroll view no pane compensates for the change: null stands for the other side,
        // and the four moves then change a single pane.
        CCDSplitSubview *other = m_isInScrollView ? nullptr : trailing;
        // A collapsed neighbour is opened before anything else is resized, because opening follows
        // the rules for minimum dimensions in tryToExpandTrailing.
        if (other && other->isCollapsed())
            tryToExpandTrailing(other, shrinking, d);
        else
            tryToShortenLeading(shrinking, divider, other, d, true);
    } else if (d > 0) {
        CCDSplitSubview *shrinking = m_isInScrollView ? nullptr : nearestShrinking(subs, i + 1, 1);
        if (leading->isCollapsed())
            tryToExpandLeading(leading, divider, shrinking, d);
        else
            tryToShortenTrailing(shrinking, divider, leading, d, true);
    }
}

// --- the four moves ---

void CCDSplitView::tryToShortenLeading(CCDSplitSubview *leading, unsigned divider, CCDSplitSubview *trailing, double delta, bool always)
{
    const QList<CCDSplitSubview *> subs = visibleSubviews();
    // The question is put with the divider's direct neighbours, because `leading` may be a pane
    // further away, picked by nearestShrinking.
    const bool resizing = shouldResizeWindowForDivider(divider, subs.value(int(divider)), subs.value(int(divider) + 1), false);
    // Room is what the other side can take up: the window's possible shrinkage, the trailing
    // pane's distance to its maximum, or practically no limit without a trailing pane.
    const double room = resizing ? resizeRoom(false) : (trailing ? trailing->maxDimension() - trailing->dimension() : 1000000.0);
    // delta is negative here. With -50 wanted and room for 30, a drag (`always`) goes on with -30,
    // while a double click gives up, since it wants all or nothing.
    if (-delta > room) {
        if (!always)
            return;
        delta = -room;
    }
    // The pane may vanish entirely only if the other side can absorb its whole dimension.
    const bool full = room >= leading->dimension();
    if (!always && !full)
        return;
    // The change that the pane reports, not the requested delta, is handed to the other side, so
    // that the total stays the same when the pane stops early.
    const double made = -leading->changeDimensionBy(delta, full, false);
    if (resizing)
        resizeTargetBy(-made);
    else if (trailing)
        trailing->changeDimensionBy(made, false, true);
}

// Mirror of tryToShortenLeading for a positive delta. `trailing` may be null, but `leading` must
// not be, as it is the pane that grows.
void CCDSplitView::tryToShortenTrailing(CCDSplitSubview *trailing, unsigned divider, CCDSplitSubview *leading, double delta, bool always)
{
    const QList<CCDSplitSubview *> subs = visibleSubviews();
    const bool resizing = shouldResizeWindowForDivider(divider, subs.value(int(divider)), subs.value(int(divider) + 1), true);
    const double room = resizing ? resizeRoom(true) : leading->maxDimension() - leading->dimension();
    if (delta > room) {
        if (!always)
            return;
        delta = room;
    }
    const bool full = resizing ? true : room >= (trailing ? trailing->dimension() : 1000000.0);
    if (!always && !full)
        return;
    // When the window grows instead, the trailing pane is left alone and the target is enlarged by
    // exactly what the leading pane gained.
    if (resizing) {
        resizeTargetBy(leading->changeDimensionBy(delta, false, false));
        return;
    }
    // The trailing pane gives way first; delta then becomes what it really released, and the
    // leading pane grows by that much.
    if (trailing)
        delta = -trailing->changeDimensionBy(-delta, full, true);
    leading->changeDimensionBy(delta, false, false);
}

// Opens a collapsed leading pane at the expense of `trailing` or of the window. Nothing happens
// while the available room is smaller than the pane's minimum.
void CCDSplitView::tryToExpandLeading(CCDSplitSubview *leading, unsigned divider, CCDSplitSubview *trailing, double delta)
{
    const QList<CCDSplitSubview *> subs = visibleSubviews();
    const bool resizing = shouldResizeWindowForDivider(divider, subs.value(int(divider)), subs.value(int(divider) + 1), true);
    const double room = resizing ? resizeRoom(true) : (trailing ? trailing->dimension() : 1000000.0);
    if (leading->minDimension() > room)
        return;
    if (!resizing && trailing && leading->minDimension() + trailing->minDimension() > room) {
        // The other side cannot keep its minimum: the two swap, or nothing happens.
        if (trailing->canCollapse() && delta > 0.55 * room && room >= leading->maxDimension()) {
            // Example: minimums of 80 and 60 do not fit into a room of 120, so the swap needs a
            // delta above 66 and a leading maximum of at most 120. What the collapse releases goes
            // to the leading pane.
            const double r = -trailing->collapseNow();
            leading->changeDimensionBy(r, false, false);
        }
        return;
    }
    // The leading pane grows first, and its reported growth is then taken from the other side, so
    // both sides change by one amount.
    const double grown = leading->changeDimensionBy(delta, false, false);
    if (resizing)
        resizeTargetBy(grown);
    else if (trailing)
        trailing->changeDimensionBy(-grown, true, true);
}

// Counterpart of tryToExpandLeading for a negative delta, with the leading pane's whole dimension
// as the room. It takes no divider index and does not consider resizing the window.
void CCDSplitView::tryToExpandTrailing(CCDSplitSubview *trailing, CCDSplitSubview *leading, double delta)
{
    const double minimum = trailing ? trailing->minDimension() : 0;
    const double size = leading->dimension();
    if (minimum > size)
        return;
    if (minimum + leading->minDimension() > size) {
        if (leading->canCollapse() && -delta > 0.55 * size && size >= (trailing ? trailing->maxDimension() : 0)) {
            const double r = -leading->collapseNow();
            if (trailing)
                trailing->changeDimensionBy(r, false, true);
        }
        return;
    }
    if (trailing) {
        // The amount is settled by the pane that opens: if it reports a change of 100 for a
        // request of 40, the leading pane is asked to give up 100.
        delta = -trailing->changeDimensionBy(-delta, false, true);
        leading->changeDimensionBy(delta, false, false);
    }
}

// --- resizing the window or the enclosing document view ---

QWidget *CCDSplitView::resizeTarget() const
{
    // The nearest enclosing scroll area that has a content widget wins, because there the document
    // is what grows or shrinks; otherwise the top-level window is the target.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            if (area->widget())
                return area->widget();
        }
    }
    return window();
}

double CCDSplitView::resizeRoom(bool grow) const
{
    QWidget *target = resizeTarget();
    const bool horizontal = isHorizontal();
    const bool isWindow = target->isWindow();
    const QSize size = target->size();
    const double dim = horizontal ? size.height() : size.width();
    if (!grow) {
        // A document view may shrink by its whole dimension, a window only down to its minimum
        // size.
        if (!isWindow)
            return dim;
        return dim - (horizontal ? target->minimumHeight() : target->minimumWidth());
    }
    double maximum;
    double screenRoom;
    if (isWindow) {
        maximum = (horizontal ? target->maximumHeight() : target->maximumWidth()) - dim;
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1000000, 1000000);
        const QRect frame = target->frameGeometry();
        // Resizing keeps the top left corner, so just the space to the right or below counts. The
        // sums replace QRect::right() and bottom(), which lie one less than the true edge. With a
        // screen ending at 1920 and a window frame ending at 1700, 220 remain.
        screenRoom = horizontal ? (visible.y() + visible.height()) - (frame.y() + frame.height())
                                : (visible.x() + visible.width()) - (frame.x() + frame.width());
    } else {
        maximum = 1000000.0 - dim;
        const QRect frame = target->geometry();
        screenRoom = horizontal ? 1000000.0 - (frame.y() + frame.height()) : 1000000.0 - (frame.x() + frame.width());
    }
    // A window already reaching past the screen edge has a negative screen room, which becomes 0
    // so that it reads as no growth.
    return std::min(maximum, std::max(0.0, screenRoom));
}

void CCDSplitView::resizeTargetBy(double amount)
{
    QWidget *target = resizeTarget();
    // Widget sizes are whole numbers, so the amount is rounded; the sign says whether the target
    // grows or shrinks.
    const int change = int(std::lround(amount));
    const QSizeF before = boundsSize();
    QSize size = target->size();
    if (isHorizontal())
        size.setHeight(size.height() + change);
    else
        size.setWidth(size.width() + change);
    target->resize(size);
    // Activating the layout passes the new size down now instead of with a later event, which the
    // comparison below depends on.
    if (target != this && target->layout())
        target->layout()->activate();
    // A window may take its new size only later: the split view follows at once.
    if (boundsSize() == before && !splitView()) {
        // Reached only by a split view without a containing split view; a nested one gets its
        // frame from its container.
        QSizeF mine = before;
        if (isHorizontal())
            mine.setHeight(mine.height() + change);
        else
            mine.setWidth(mine.width() + change);
        setFrame(QRectF(frame().topLeft(), mine));
    }
    setMustAdjust();
}

// --- presses ---

void CCDSplitView::mousePressEvent(QMouseEvent *event)
{
    // A second press during a drag must not replace the running Drag, so it goes to the base
    // class.
    if (event->button() != Qt::LeftButton || m_drag) {
        CCDSplitSubview::mousePressEvent(event);
        return;
    }
    const QList<CCDSplitSubview *> subs = visibleSubviews();
    if (m_dividers.isEmpty() || subs.size() < 2 || divider().isNull()) {
        CCDSplitSubview::mousePressEvent(event);
        return;
    }
    const int i = dividerToHandle(event, subs);
    if (i >= 0)
        beginDividerDrag(unsigned(i), event->position());
}

void CCDSplitView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QList<CCDSplitSubview *> subs = visibleSubviews();
    if (event->button() != Qt::LeftButton || m_dividers.isEmpty() || subs.size() < 2 || divider().isNull()) {
        CCDSplitSubview::mouseDoubleClickEvent(event);
        return;
    }
    // Qt delivers the second press of a double click as this event, so the drag begun by the first
    // press has already ended with its release.
    const int i = dividerToHandle(event, subs);
    if (i >= 0)
        handleDoubleClick(unsigned(i), subs.at(i), subs.at(i + 1));
}

int CCDSplitView::dividerToHandle(QMouseEvent *event, const QList<CCDSplitSubview *> &subs)
{
    const QPointF w = event->position();
    // Both bounds are checked because m_dividers is the result of the last layout and may not
    // match the panes visible now.
    for (int i = 0; i < m_dividers.size() && i + 1 < subs.size(); ++i) {
        if (!pointInRect(w, m_dividers.at(i)))
            continue;
        if (m_delegate && m_delegate->answers(CCDSplitViewDelegate::ShouldHandleEvent)
            && !m_delegate->shouldHandleEvent(this, event, unsigned(i), subs.at(i), subs.at(i + 1)))
            return -1;
        return i;
    }
    return -1;
}

void CCDSplitView::handleDoubleClick(unsigned divider, CCDSplitSubview *leading, CCDSplitSubview *trailing)
{
    // The flag serves as a signal: cleared here, it shows after each attempt whether a move
    // changed anything.
    m_mustAdjust = false;
    if (trailing->isCollapsed()) {
        // With both neighbours collapsed there is no space to take, so nothing happens.
        if (!leading->isCollapsed())
            tryToExpandTrailing(trailing, leading, -trailing->dimension());
    } else if (leading->isCollapsed()) {
        tryToExpandLeading(leading, divider, trailing, leading->dimension());
    } else {
        bool collapseLeading = leading->canCollapse();
        bool collapseTrailing = trailing->canCollapse();
        if (collapseLeading && collapseTrailing) {
            if (m_delegate && m_delegate->answers(CCDSplitViewDelegate::CollapseLeadingOrTrailing)) {
                // The delegate may answer neither pane, null for instance, and then nothing is
                // collapsed.
                CCDSplitSubview *answer = m_delegate->collapseLeadingOrTrailing(this, leading, trailing);
                collapseLeading = answer == leading;
                collapseTrailing = answer == trailing;
            } else {
                // The smaller pane is tried first: at 200 and 300 the leading one, and the
                // trailing one only if that changes nothing. At equal sizes only the trailing pane
                // is tried.
                collapseLeading = trailing->dimension() > leading->dimension();
            }
        }
        if (collapseLeading)
            tryToShortenLeading(leading, divider, trailing, -leading->dimension(), false);
        if (!m_mustAdjust && collapseTrailing)
            tryToShortenTrailing(trailing, divider, leading, trailing->dimension(), false);
    }
    if (m_mustAdjust) {
        setMustClearFractions();
        if (CCDSplitView *container = splitView())
            container->adjustSubviews();
        else
            adjustSubviews();
        update();
    }
}

void CCDSplitView::beginDividerDrag(unsigned divider, const QPointF &location)
{
    const QList<CCDSplitSubview *> subs = visibleSubviews();
    m_drag = std::make_unique<Drag>();
    Drag &drag = *m_drag;
    drag.kind = Drag::Divider;
    drag.divider = divider;
    drag.w = location;
    // Remembers where inside the divider the press landed: a press at 203 on a divider starting at
    // 200 gives 3. continueDrag uses it to keep the divider at the same spot under the pointer.
    drag.offset = axis(location) - dividerOrigin(divider);
    const double t = dividerThickness();
    // Looks for a crossing point: if the pane at this side holds a coupled split view with a
    // divider under the pointer, that divider joins the drag. Its offset is taken across this
    // view's axis, which is the direction it moves in.
    auto findCrossing = [&](CCDSplitSubview *side, QPointer<CCDSplitView> &split, unsigned &index, double &offset, QPointF &w) {
        CCDSplitView *nested = side->coupledSplitView();
        if (!nested)
            return;
        const unsigned hit = nested->dividerHitBy(location, this, t);
        if (hit == CCDNotFound)
            return;
        const QRectF rect = nested->dividerRect(hit, this);
        split = nested;
        index = hit;
        offset = cross(location) - cross(rect.topLeft());
        w = location;
    };
    findCrossing(subs.at(int(divider)), drag.leading, drag.leadingDivider, drag.leadingOffset, drag.w1);
    findCrossing(subs.at(int(divider) + 1), drag.trailing, drag.trailingDivider, drag.trailingOffset, drag.w2);
    // Override cursors form a stack, so this one needs the matching restoreOverrideCursor in
    // endDrag.
    QGuiApplication::setOverrideCursor(dividerCursor(3));
    setDragging(true);
}

void CCDSplitView::beginHandleDrag(CCDSplitSubview *subview, const QPointF &location)
{
    m_drag = std::make_unique<Drag>();
    m_drag->kind = Drag::Handle;
    m_drag->subview = subview;
    // The pane must already carry its divider index; eventFilter sets it just before calling.
    m_drag->divider = subview->actDivider();
    m_drag->w = location;
    m_drag->last = dividerOrigin(m_drag->divider);
    QGuiApplication::setOverrideCursor(dividerCursor(3));
    setDragging(true);
}

void CCDSplitView::continueDrag(const QPointF &location)
{
    Drag &drag = *m_drag;
    if (drag.kind == Drag::Handle) {
        trackMouseEvent(location, drag.w, QPointF(), drag.divider);
        if (m_mustAdjust) {
            setMustClearFractions();
            adjustSubviews();
            update();
        }
        // The reference point advances by what the divider really moved, not by what the pointer
        // did. If the pointer goes 40 and the divider only 25, the remaining 15 are part of the
        // next event's distance.
        const double now = dividerOrigin(drag.divider);
        if (isVertical())
            drag.w.rx() += now - drag.last;
        else
            drag.w.ry() += now - drag.last;
        drag.last = now;
        return;
    }
    trackMouseEvent(location, drag.w, QPointF(), drag.divider);
    // The nested view tracks in its own coordinates, so both the pointer and the reference point
    // are shifted by the distance between the two origins.
    auto toNested = [this](CCDSplitView *nested, const QPointF &p) {
        return p - QPointF(nested->mapToGlobal(QPoint(0, 0)) - mapToGlobal(QPoint(0, 0)));
    };
    if (drag.leading)
        drag.leading->trackMouseEvent(toNested(drag.leading, location), toNested(drag.leading, drag.w1), QPointF(), drag.leadingDivider);
    if (drag.trailing)
        drag.trailing->trackMouseEvent(toNested(drag.trailing, location), toNested(drag.trailing, drag.w2), QPointF(), drag.trailingDivider);
    // A crossing drag may have changed only the nested view, so its flag counts too. One layout
    // from the outside in then covers both.
    if (m_mustAdjust || (drag.leading && drag.leading->mustAdjust()) || (drag.trailing && drag.trailing->mustAdjust())) {
        if (CCDSplitView *container = splitView())
            container->adjustSubviews();
        else
            adjustSubviews();
        update();
    }
    // The reference point is rebuilt from the divider's real position. If a divider grabbed 3
    // points in stops at 225, it becomes 228, and a pointer that overshot to 243 has to come back
    // below 228 before the divider reverses.
    const double origin = dividerOrigin(drag.divider) + drag.offset;
    if (isVertical())
        drag.w.setX(origin);
    else
        drag.w.setY(origin);
    // Does the same for a nested divider on the other axis. The pointer to the nested view becomes
    // null if the view is destroyed during the drag, and a collapsed view leaves its reference
    // point as it was.
    auto follow = [this](CCDSplitView *nested, unsigned index, double offset, QPointF &w) {
        if (!nested || nested->isCollapsed())
            return;
        const double c = offset + cross(nested->dividerRect(index, this).topLeft());
        if (isVertical())
            w.setY(c);
        else
            w.setX(c);
    };
    follow(drag.leading, drag.leadingDivider, drag.leadingOffset, drag.w1);
    follow(drag.trailing, drag.trailingDivider, drag.trailingOffset, drag.w2);
}

void CCDSplitView::endDrag()
{
    // Ownership moves to a local first, so m_drag is already empty when setDragging runs, while
    // the drag's data stays readable to the end.
    std::unique_ptr<Drag> drag = std::move(m_drag);
    setDragging(false);
    QGuiApplication::restoreOverrideCursor();
    if (drag->kind == Drag::Handle) {
        if (drag->subview)
            drag->subview->setActDivider(CCDNotFound);
        // Written after a handle drag only: true if the divider's last origin lies beyond 0, false
        // if it ended at 0.
        QSettings().setValue(QStringLiteral("FTShowClipartPanel"), drag->last > 0);
    }
}

void CCDSplitView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag && m_drag->kind == Drag::Divider) {
        continueDrag(event->position());
        return;
    }
    if (!m_drag) {
        // Without a drag the cursor follows the rectangles of the last layout, and the first one
        // containing the pointer decides. Moves of a handle drag arrive through eventFilter
        // instead.
        for (const CursorRect &r : std::as_const(m_cursorRects)) {
            if (pointInRect(event->position(), r.rect)) {
                QWidget::setCursor(dividerCursor(r.slot));
                return;
            }
        }
        unsetCursor();
    }
    CCDSplitSubview::mouseMoveEvent(event);
}

void CCDSplitView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag && m_drag->kind == Drag::Divider && event->button() == Qt::LeftButton) {
        // The release position may differ from that of the last move, so it is applied before the
        // drag ends.
        continueDrag(event->position());
        endDrag();
        return;
    }
    CCDSplitSubview::mouseReleaseEvent(event);
}

// Presses inside panes that the delegate declares to be handles of a divider.
bool CCDSplitView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (m_drag && m_drag->kind == Drag::Handle) {
        if (!watched->isWidgetType())
            return false;
        // The event belongs to some widget inside a pane, so its position is taken through global
        // coordinates into this view's.
        const QPointF p = mapFromGlobal(mouse->globalPosition());
        if (type == QEvent::MouseMove) {
            continueDrag(p);
        } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            continueDrag(p);
            endDrag();
        }
        // Presses, moves and releases are swallowed during a handle drag, so the pane's content
        // does not react to them.
        return true;
    }
    if (type != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton || m_drag || !m_delegate
        || !m_delegate->answers(CCDSplitViewDelegate::DividerForPoint))
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget == this || !isAncestorOf(widget))
        return false;
    QWidget *pane = widget;
    // Climbs from the pressed widget to the direct child of this split view, which is the pane.
    // The isAncestorOf check guarantees that the climb ends there.
    while (pane && pane->parentWidget() != this)
        pane = pane->parentWidget();
    auto *subview = qobject_cast<CCDSplitSubview *>(pane);
    if (!subview || subview->isSubviewHidden())
        return false;
    const QPointF p = mapFromGlobal(mouse->globalPosition());
    if (!pointInRect(p, subview->frame()))
        return false;
    const unsigned answer = m_delegate->dividerForPoint(this, p, subview);
    // There is one divider fewer than panes: with a count of 3 the answers 0 and 1 start a drag,
    // and larger ones leave the press to the content.
    if (answer < numberOfSubviews() - 1) {
        subview->setActDivider(answer);
        beginHandleDrag(subview, p);
        return true;
    }
    subview->setActDivider(CCDNotFound);
    return false;
}
