/*
 * Lays panes out in a row or column, separates neighbours with dividers, and handles the dividers'
 * drawing, hit testing and cursors. Changes that affect geometry go through setMustAdjust(), which
 * sets a flag and posts a single layout request; event() or a size change then runs
 * adjustSubviews(). That pass copies the visible panes into Cache records, scales them within
 * their limits, writes the results back and rebuilds m_dividers, which painting, hit testing and
 * cursor rectangles read afterwards. A nested split view runs across its container's axis, and
 * while coupled it also takes background and divider image from it, with its dividers continued
 * across the container's.
 */
#include "widgets/CCDSplitView.h"
#include "widgets/CCDSplitView_p.h"
#include "widgets/CCWidgetImages.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include <array>
#include <cmath>
#include <optional>

namespace {

std::array<std::optional<QCursor>, 4> &cursorSlots()
{
    // The slots start as empty optionals because a QCursor needs a QGuiApplication, which may not
    // exist yet when this table is first touched.
    static std::array<std::optional<QCursor>, 4> table;
    return table;
}

} // namespace

// A cursor set for the slot wins over the built-in split cursor. This class uses slot 0 for
// horizontal split views, 1 for vertical ones and 2 where a coupled view's divider crosses; a slot
// outside 0 to 3 yields the current override cursor, or the arrow if there is none.
QCursor CCDSplitView::dividerCursor(int slot)
{
    if (slot < 0 || slot > 3) {
        if (const QCursor *current = QGuiApplication::overrideCursor())
            return *current;
        return QCursor(Qt::ArrowCursor);
    }
    if (cursorSlots()[size_t(slot)])
        return *cursorSlots()[size_t(slot)];
    return QCursor(slot == 0 ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void CCDSplitView::setDividerCursor(int slot, const QCursor &cursor)
{
    if (slot < 0 || slot > 3)
        return;
    cursorSlots()[size_t(slot)] = cursor;
}

QImage CCDSplitView::standardDivider(qreal devicePixelRatio)
{
    return CCWidgetImage(QStringLiteral("divider"), devicePixelRatio);
}

CCDSplitView::CCDSplitView(const QRectF &frame, QWidget *parent)
    : CCDSplitSubview(frame, parent)
{
    // Without tracking, Qt sends move events only while a button is held, so hovering over a
    // divider would go unnoticed.
    setMouseTracking(true);
    unsetCursor();
    setVertical(true);
    setDivider(QImage());
    setAutosaveName(QString(), false);
    setBackground(QColor());
    updateScrollViewState();
}

CCDSplitView::CCDSplitView(const QRectF &frame, unsigned subviews, QWidget *parent)
    : CCDSplitView(frame, parent)
{
    // The panes need no separate owner: addSubview() makes them children of this view, and Qt
    // deletes them with it.
    for (unsigned i = 0; i < subviews; ++i)
        addSubview(new CCDSplitSubview(frame));
    setMustAdjust();
}

CCDSplitView::~CCDSplitView()
{
    if (m_handleFilterInstalled)
        qApp->removeEventFilter(this);
    // Override cursors form an application-wide stack, so a drag cut short by destruction has to
    // pop its entry here or the cursor would stay on all windows.
    if (m_drag)
        QGuiApplication::restoreOverrideCursor();
}

void CCDSplitView::setDelegate(CCDSplitViewDelegate *delegate)
{
    m_delegate = delegate;
    updateHandleFilter();
}

void CCDSplitView::updateHandleFilter()
{
    // An application-wide filter sees the events of all widgets, so it is installed only while the
    // delegate answers DividerForPoint. The answer is sampled here, not per event, and the flag
    // keeps installs and removals paired.
    const bool wanted = m_delegate && m_delegate->answers(CCDSplitViewDelegate::DividerForPoint);
    if (wanted == m_handleFilterInstalled)
        return;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    m_handleFilterInstalled = wanted;
}

// --- orientation and coupling ---

bool CCDSplitView::isHorizontal() const
{
    // Nested split views alternate: inside a vertical container this one is horizontal, whatever
    // m_isHorizontal holds. The stored value counts only for an outermost view, which is why
    // setVertical() ignores nested ones.
    if (const CCDSplitView *container = splitView())
        return container->isVertical();
    return m_isHorizontal;
}

void CCDSplitView::setVertical(bool vertical)
{
    if (splitView() || isVertical() == vertical)
        return;
    m_isHorizontal = !vertical;
    const QSizeF image = m_divider.isNull() ? QSizeF() : m_divider.deviceIndependentSize();
    // The thickness is measured along the split axis, so a turn switches between the image's width
    // and height. This replaces a thickness set by hand.
    m_dividerThickness = m_divider.isNull() ? 0 : (vertical ? image.width() : image.height());
    setMustAdjust();
}

bool CCDSplitView::isCoupled() const
{
    return m_isCoupled && splitView();
}

void CCDSplitView::setCoupled(bool coupled)
{
    if (coupled == m_isCoupled)
        return;
    // The flag must change before setDivider() is called, since that method returns early while
    // the view is coupled.
    m_isCoupled = coupled;
    // A coupled view borrows its container's image. On uncoupling, a view without an image of its
    // own takes a copy, so its dividers do not vanish.
    if (!coupled && m_divider.isNull() && splitView())
        setDivider(splitView()->divider());
    setMustAdjust();
}

CCDSplitView *CCDSplitView::couplingSplitView() const
{
    return isCoupled() ? splitView() : nullptr;
}

CCDSplitView *CCDSplitView::coupledSplitView() const
{
    return isCoupled() ? const_cast<CCDSplitView *>(this) : nullptr;
}

// --- appearance ---

QColor CCDSplitView::background() const
{
    if (const CCDSplitView *container = couplingSplitView())
        return container->background();
    return m_background;
}

void CCDSplitView::setBackground(const QColor &color)
{
    if (isCoupled())
        return;
    // A fully transparent colour is stored as an invalid one, so drawing needs to test only
    // isValid() to know whether to fill.
    m_background = (color.isValid() && color.alphaF() > 0) ? color : QColor();
    update();
}

bool CCDSplitView::isOpaqueSubview() const
{
    if (const CCDSplitView *container = couplingSplitView())
        return container->isOpaqueSubview();
    return m_background.isValid() && m_background.alphaF() >= 1;
}

QImage CCDSplitView::divider() const
{
    if (const CCDSplitView *container = couplingSplitView())
        return container->divider();
    return m_divider;
}

void CCDSplitView::setDivider(const QImage &image)
{
    if (isCoupled())
        return;
    m_divider = image;
    // Zero means "not set": dividerThickness() then derives the value from the new image instead
    // of keeping one that matched the old image.
    m_dividerThickness = 0;
    setMustAdjust();
}

double CCDSplitView::dividerThickness() const
{
    // An explicit thickness wins over the image. The image counts in device-independent points, so
    // one 18 pixels wide with a pixel ratio of 2 gives a vertical split view a thickness of 9.
    if (m_dividerThickness > 0)
        return m_dividerThickness;
    const QImage image = divider();
    if (image.isNull())
        return 0;
    const QSizeF size = image.deviceIndependentSize();
    return isVertical() ? size.width() : size.height();
}

void CCDSplitView::setDividerThickness(double thickness)
{
    thickness = std::floor(thickness);
    // The negated test also catches NaN, which a plain "thickness <= 0" would let through.
    if (!(thickness > 0))
        thickness = 0;
    if (std::trunc(thickness) != std::trunc(m_dividerThickness)) {
        m_dividerThickness = thickness;
        setMustAdjust();
    }
}

// --- subviews ---

CCDSplitSubview *CCDSplitView::addSubview(QWidget *view)
{
    return addSubview(view, CCDNotFound);
}

CCDSplitSubview *CCDSplitView::addSubview(QWidget *view, unsigned position)
{
    if (!view)
        return nullptr;
    auto *subview = qobject_cast<CCDSplitSubview *>(view);
    if (!subview) {
        // The wrapper starts at the content's current size, which becomes the pane's share in the
        // next layout.
        subview = new CCDSplitSubview(QRectF(QPointF(0, 0), QSizeF(view->size())));
        view->move(0, 0);
        subview->setFollowingContent(view);
    }
    // The order is read before reparenting, so that position refers to the panes already present
    // and not to the new one, which Qt appends at the end.
    const QList<CCDSplitSubview *> before = allSubviews();
    subview->setParent(this);
    // Pane order is the order of children(), and stackUnder() moves the pane in that list.
    // CCDNotFound is the largest unsigned value, so it fails this test and the pane stays last.
    if (position < unsigned(before.size()))
        subview->stackUnder(before.at(int(position)));
    // setParent() hides a widget even if it was visible before, so a pane that was not hidden
    // explicitly has to be shown again when the split view is already on screen.
    if (isVisible() && !subview->isSubviewHidden())
        subview->setHiddenWithoutLayout(false);
    setMustAdjust();
    return subview;
}

QList<CCDSplitSubview *> CCDSplitView::allSubviews() const
{
    QList<CCDSplitSubview *> list;
    for (QObject *child : children()) {
        if (auto *subview = qobject_cast<CCDSplitSubview *>(child))
            list.append(subview);
    }
    return list;
}

QList<CCDSplitSubview *> CCDSplitView::visibleSubviews() const
{
    QList<CCDSplitSubview *> list;
    for (CCDSplitSubview *subview : allSubviews()) {
        if (!subview->isSubviewHidden())
            list.append(subview);
    }
    return list;
}

unsigned CCDSplitView::numberOfSubviews() const
{
    return unsigned(allSubviews().size());
}

CCDSplitSubview *CCDSplitView::subviewAtPosition(unsigned position) const
{
    const QList<CCDSplitSubview *> all = allSubviews();
    return position < unsigned(all.size()) ? all.at(int(position)) : nullptr;
}

CCDSplitSubview *CCDSplitView::subviewWithIdentifier(const QString &identifier) const
{
    for (CCDSplitSubview *subview : allSubviews()) {
        if (subview->identifier() == identifier)
            return subview;
    }
    return nullptr;
}

void CCDSplitView::childEvent(QChildEvent *event)
{
    CCDSplitSubview::childEvent(event);
    if (event->removed())
        CCDSplitSubview::stopAnimationOf(event->child());
    // The child may be half constructed when added, or half destroyed when removed, so a cast to
    // the pane type could fail. isWidgetType() works in both states, at the cost of an occasional
    // needless layout.
    if ((event->added() || event->removed()) && event->child()->isWidgetType())
        setMustAdjust();
}

void CCDSplitView::updateScrollViewState()
{
    bool inScroll = false;
    if (QWidget *viewport = parentWidget()) {
        // QScrollArea puts its widget inside a viewport, so the area is the grandparent. Comparing
        // area->widget() excludes other children of the viewport.
        if (auto *area = qobject_cast<QScrollArea *>(viewport->parentWidget()))
            inScroll = area->widget() == this;
    }
    m_isInScrollView = inScroll;
}

// --- layout ---

void CCDSplitView::setMustAdjust()
{
    m_mustAdjust = true;
    update();
    // Several changes in a row share one posted event, so they cost a single layout once control
    // returns to the event loop.
    if (!m_layoutPosted) {
        m_layoutPosted = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
}

bool CCDSplitView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // Cleared before the layout runs, so that a change made during it, for example by the
        // delegate, can post a new request.
        m_layoutPosted = false;
        if (m_mustAdjust && !m_isAdjusting)
            adjustSubviews();
        break;
    case QEvent::ParentChange:
    case QEvent::Show:
        updateScrollViewState();
        break;
    default:
        break;
    }
    return CCDSplitSubview::event(event);
}

void CCDSplitView::setFrameSize(const QSizeF &size)
{
    setFrame(QRectF(frame().topLeft(), size));
}

void CCDSplitView::frameSizeChanged(const QSizeF &oldSize, const QSizeF &newSize)
{
    // The layout is marked first, then the delegate hears of the change if the dimension differs
    // in whole points. The delegate may have laid the view out itself, hence the second look at
    // m_mustAdjust before adjusting.
    setMustAdjust();
    if (m_delegate && m_delegate->answers(CCDSplitViewDelegate::WasResized)
        && std::trunc(axis(oldSize)) != std::trunc(axis(newSize)))
        m_delegate->wasResized(this, axis(oldSize), axis(newSize));
    if (m_mustAdjust && !m_isAdjusting)
        adjustSubviews();
}

void CCDSplitView::resizeEvent(QResizeEvent *event)
{
    CCDSplitSubview::resizeEvent(event);
}

void CCDSplitView::adjustOutermostIfNeeded()
{
    // Starts at the top because the size of a nested split view depends on the layout of its
    // containers.
    CCDSplitView *outer = this;
    while (outer->splitView())
        outer = outer->splitView();
    if (outer->m_mustAdjust && !outer->m_isAdjusting)
        outer->adjustSubviews();
}

double CCDSplitView::dimensionWithoutDividers() const
{
    const double d = axis(boundsSize()) - dividerThickness() * (double(numberOfSubviews()) - 1);
    // The lower bound of 1 keeps the result usable as a divisor when the dividers fill the whole
    // view.
    return std::max(d, 1.0);
}

double CCDSplitView::dividerOrigin(unsigned divider) const
{
    if (divider >= unsigned(m_dividers.size()))
        return 0;
    return axis(m_dividers.at(int(divider)).topLeft());
}

QRectF CCDSplitView::dividerRect(unsigned divider, const QWidget *relativeTo) const
{
    if (divider >= unsigned(m_dividers.size()))
        return QRectF();
    QRectF rect = m_dividers.at(int(divider));
    // The difference of the two global origins is this view's offset within relativeTo.
    // dividerHitBy() subtracts the same offset to go the other way.
    if (relativeTo && relativeTo != this)
        rect.translate(QPointF(mapToGlobal(QPoint(0, 0)) - relativeTo->mapToGlobal(QPoint(0, 0))));
    return rect;
}

unsigned CCDSplitView::dividerHitBy(const QPointF &point, const QWidget *relativeTo, double thickness) const
{
    QPointF p = point;
    if (relativeTo && relativeTo != this)
        p -= QPointF(mapToGlobal(QPoint(0, 0)) - relativeTo->mapToGlobal(QPoint(0, 0)));
    for (int i = 0; i < m_dividers.size(); ++i) {
        QRectF r = m_dividers.at(i);
        // The tolerance lengthens the divider at both ends and does not widen it, so a hit can lie
        // beyond this view's edge, where a coupled divider crosses its container's.
        r = isVertical() ? r.adjusted(0, -thickness, 0, thickness) : r.adjusted(-thickness, 0, thickness, 0);
        if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom())
            return unsigned(i);
    }
    return CCDNotFound;
}

void CCDSplitView::setDragging(bool dragging)
{
    const bool was = m_isDragging;
    m_isDragging = dragging;
    // Layouts do not save state while a drag is on, so the final position is saved once here when
    // the drag ends.
    if (was && !dragging)
        saveState(false);
}

bool CCDSplitView::shouldResizeWindowForDivider(unsigned divider, CCDSplitSubview *leading, CCDSplitSubview *trailing, bool willGrow)
{
    if (m_isInScrollView)
        return false;
    if (m_delegate && m_delegate->answers(CCDSplitViewDelegate::ShouldResizeWindow))
        return m_delegate->shouldResizeWindow(this, divider, leading, trailing, willGrow);
    return false;
}

void CCDSplitView::adjustSubviews()
{
    adjustSubviewsExcepting(nullptr);
}

// Lays out the visible panes and, if kept is given and not collapsed, tries to leave that pane's
// size alone. Passes -2 to 0 hold it fixed; if none of them fits, passes 1 to 3 treat it like the
// others. The limit on passes also stops panes from being collapsed and reopened without end.
void CCDSplitView::adjustSubviewsExcepting(CCDSplitSubview *kept)
{
    m_mustAdjust = false;
    updateScrollViewState();
    const QList<CCDSplitSubview *> subs = visibleSubviews();
    if (subs.isEmpty())
        return;
    QSizeF bounds = boundsSize();
    // m_isAdjusting blocks re-entry when the delegate or a pane's resize calls back into the
    // layout.
    if (bounds.width() < 1 || bounds.height() < 1 || m_isAdjusting)
        return;
    m_isAdjusting = true;
    if (m_delegate && m_delegate->answers(CCDSplitViewDelegate::WillAdjustSubviews)) {
        m_delegate->willAdjustSubviews(this);
        // The delegate may have resized the view, so the bounds are read again. The pane list is
        // not: panes it adds or hides here are not taken into account by this pass.
        bounds = boundsSize();
    }
    const int n = int(subs.size());
    m_dividers.resize(n - 1);
    if (kept && kept->isCollapsed())
        kept = nullptr;

    QVector<Cache> records(n);
    // The passes work on these copies, and the panes themselves change only in the distribution
    // below. Trial sizes therefore never reach the widgets.
    for (int i = 0; i < n; ++i)
        subs.at(i)->copyIntoCache(records[i]);
    const double t = dividerThickness();
    const double dividersTotal = t * (n - 1);
    const CCDSplitSubview *animated = nullptr;
    for (const CCDSplitSubview *subview : subs) {
        // A pane in mid-animation keeps the size of its current step, and the other panes absorb
        // the difference.
        if (subview->status() == Collapsing || subview->status() == Expanding)
            animated = subview;
    }

    double sum = 0;  // S: not cleared between passes
    double given = 0; // G
    bool scrollLaidOut = false;
    for (int pass = kept ? -2 : 1; pass <= 3; ++pass) {
        const CCDSplitSubview *keep = pass < 1 ? kept : nullptr;
        bool anyVisible = false;
        for (Cache &r : records) {
            r.constrain = false;
            if (r.size > 0) {
                anyVisible = true;
                sum += r.size;
                if (!m_isInScrollView)
                    sum += r.fraction;
            }
        }
        // Every pane collapsed: the first one reopens at its minimum.
        if (!anyVisible) {
            records[0].size = records[0].sub->minDimension();
            records[0].fraction = 0;
            sum += records[0].size;
        }
        if (m_isInScrollView) {
            // Inside a scroll view the panes keep their sizes and the split view fits them.
            m_scrollDimension = sum + dividersTotal;
            given = sum;
            scrollLaidOut = true;
            break;
        }
        const double available = axis(bounds) - dividersTotal;
        if (sum < 1) {
            int chosen = 0;
            for (int i = 0; i < n; ++i) {
                if (records[i].size > 0) {
                    chosen = i;
                    break;
                }
            }
            records[chosen].size = available;
            records[chosen].fraction = 0;
            sum = available;
        }
        double rest = available;
        double total = 0; // N
        bool constrainedNow;
        // Scales the panes to the room left, pins those that break a limit, and repeats with the
        // remainder. With 300 available and sizes 100, 100 and 200, the first scale of 0.75 gives
        // 75, 75 and 150. If the second pane's minimum is 90 it is pinned there, and the other two
        // share 210, becoming 70 and 140. A pinned pane stays pinned for the pass, so the loop
        // ends.
        do {
            // No room at all (dividers fill the view): every pane goes to its minimum.
            const double scale = sum > 0 ? rest / sum : 0;
            sum = 0;
            total = 0;
            constrainedNow = false;
            for (Cache &r : records) {
                if (!(r.size > 0))
                    continue;
                if (!r.constrain) {
                    const double target = (r.size + r.fraction) * scale;
                    std::optional<double> fixed;
                    if (r.sub == animated || (r.sub == keep && r.size > 0))
                        fixed = r.size;
                    else if (target < r.sub->minDimension())
                        fixed = r.sub->minDimension();
                    else if (target > r.sub->maxDimension())
                        fixed = r.sub->maxDimension();
                    if (fixed) {
                        r.constrain = true;
                        r.size = *fixed;
                        r.fraction = 0;
                        rest -= *fixed;
                        constrainedNow = true;
                    } else {
                        double remainder = std::fmod(target, 1.0);
                        double whole = target - remainder;
                        // Rounds to whole points and keeps the error: 33.6 becomes size 34 with
                        // fraction -0.4, and 33.5 becomes 33 with 0.5. Size plus fraction stays
                        // the exact share, so repeated resizing does not drift.
                        if (remainder > 0.5) {
                            whole += 1;
                            remainder -= 1;
                        }
                        r.size = whole;
                        r.fraction = remainder;
                        sum += whole;
                    }
                }
                total += r.size + r.fraction;
            }
        } while (constrainedNow && sum > 0);

        const double excess = total - available; // E
        // For example, with 100 available, minimums of 80 and 60 leave an excess of 40. If the
        // first pane may collapse, 60 remains, and the next pass stretches the second pane to 100.
        if (excess >= 1) {
            // Too big: collapse constrained panes that may collapse, in order, until the rest fits.
            for (Cache &r : records) {
                if (!r.constrain || r.sub == keep || r.sub == animated || !r.sub->canCollapse() || !(r.size > 0))
                    continue;
                total -= r.size;
                // Stops before the last remaining size is taken away, so this step cannot collapse
                // all panes.
                if (total < 1)
                    break;
                r.size = 0;
                r.fraction = 0;
                if (total - available < 1)
                    break;
            }
        } else if (excess > -1 || std::isnan(excess)) {
            // A difference under one point counts as a fit and is settled in the distribution. NaN
            // also ends the passes, as more of them could not improve it.
            given = available;
            break;
        } else {
            // Too small although every visible pane is at its maximum: reopen collapsed panes.
            for (Cache &r : records) {
                if (r.size > 0)
                    continue;
                r.size = r.sub->minDimension();
                r.fraction = 0;
                total += r.size;
                if (total - available > -1)
                    break;
            }
        }
        given = available;
    }

    if (scrollLaidOut) {
        if (isVertical())
            bounds.setWidth(m_scrollDimension);
        else
            bounds.setHeight(m_scrollDimension);
    }

    // Distribution.
    double p = 0;
    CCDSplitSubview *lastSized = nullptr;
    int lastSizedIndex = -1;
    for (int i = 0; i < n; ++i) {
        Cache &r = records[i];
        r.rect = isVertical() ? QRectF(p, 0, r.size, bounds.height()) : QRectF(0, p, bounds.width(), r.size);
        if (r.size > 0 && m_mustClearFractions)
            r.fraction = 0;
        r.sub->updateFromCache(r, given);
        p += r.size;
        if (r.size > 0) {
            lastSized = r.sub;
            lastSizedIndex = i;
        }
        if (i == n - 1) {
            const double gap = axis(bounds) - p;
            // The last open pane takes what rounding left over. Three equal panes in 100 points
            // without dividers get 33 each, so the gap is 1 and the last becomes 34. Subtracting
            // the gap from its fraction, 0.33 to -0.67, keeps its exact share at 33.33.
            if (gap != 0 && lastSized) {
                QSizeF size = lastSized->frame().size();
                if (isVertical())
                    size.setWidth(size.width() + gap);
                else
                    size.setHeight(size.height() + gap);
                lastSized->setFrameSizeWithFraction(size, lastSized->fractionValue() - gap);
                // Divider k follows pane k, so the dividers from this index on lie behind the pane
                // that just changed size and have to move with its edge.
                for (int k = lastSizedIndex; k < m_dividers.size(); ++k)
                    m_dividers[k].translate(isVertical() ? QPointF(gap, 0) : QPointF(0, gap));
            }
        } else {
            m_dividers[i] = isVertical() ? QRectF(p, 0, t, bounds.height()) : QRectF(0, p, bounds.width(), t);
            p += t;
        }
    }

    if (scrollLaidOut && bounds != boundsSize())
        applyFrame(QRectF(frame().topLeft(), bounds));

    for (CCDSplitSubview *subview : subs) {
        if (CCDSplitView *nested = subview->asSplitView()) {
            // Nested views that are still marked are laid out now, so the whole tree is settled
            // before the delegate is told.
            if (nested->m_mustAdjust)
                nested->adjustSubviews();
        }
    }

    m_mustAdjust = false;
    m_mustClearFractions = false;
    resetCursorRects();
    if (CCDSplitView *container = couplingSplitView())
        container->resetCursorRects();
    if (!m_isDragging)
        saveState(false);
    // Cleared before the delegate call, so that didAdjustSubviews() may itself request a layout
    // without being turned away.
    m_isAdjusting = false;
    update();
    if (m_delegate && m_delegate->answers(CCDSplitViewDelegate::DidAdjustSubviews))
        m_delegate->didAdjustSubviews(this);
}

// --- drawing ---

void CCDSplitView::paintEvent(QPaintEvent *event)
{
    CCDSplitSubview::paintEvent(event);
    const QList<CCDSplitSubview *> subs = visibleSubviews();
    if (m_dividers.isEmpty() || subs.size() < 2)
        return;
    QPainter painter(this);
    const QImage image = divider();
    const double t = dividerThickness();
    for (int i = 0; i < m_dividers.size() && i + 1 < subs.size(); ++i) {
        const QRectF rect = m_dividers.at(i);
        if (!rect.intersects(QRectF(event->rect())))
            continue;
        CCDSplitSubview *leading = subs.at(i);
        CCDSplitSubview *trailing = subs.at(i + 1);
        const bool leadingShown = !image.isNull() && !leading->isCollapsed();
        const bool trailingShown = !image.isNull() && !trailing->isCollapsed();
        // Next to an open coupled pane the divider gets its background but no centred image. The
        // image is drawn instead where the nested dividers meet this one.
        const bool crossing = (leadingShown && leading->coupledSplitView()) || (trailingShown && trailing->coupledSplitView());
        drawDivider(painter, crossing ? QImage() : image, rect, leading, trailing);
        if (!image.isNull()) {
            if (leadingShown && leading->coupledSplitView())
                leading->coupledSplitView()->drawDividersIn(this, painter, rect, t);
            if (trailingShown && trailing->coupledSplitView())
                trailing->coupledSplitView()->drawDividersIn(this, painter, rect, t);
        }
    }
}

void CCDSplitView::drawDivider(QPainter &painter, const QImage &image, const QRectF &rect,
                               CCDSplitSubview *leading, CCDSplitSubview *trailing)
{
    const QColor fill = background();
    // Crossing pieces arrive without panes and are not filled, as that would paint over the
    // background already drawn.
    if ((leading || trailing) && fill.isValid())
        painter.fillRect(rect, fill);
    QRectF proposed;
    if (!image.isNull()) {
        const QSizeF size = image.deviceIndependentSize();
        proposed = QRectF(std::floor(rect.x() + (rect.width() - size.width()) / 2),
                          std::floor(rect.y() + (rect.height() - size.height()) / 2), size.width(), size.height());
    }
    // The delegate can move the image, or suppress it by returning an empty rectangle. It is also
    // asked for crossing pieces, where both panes are null.
    if (m_delegate && m_delegate->answers(CCDSplitViewDelegate::WillDrawDivider))
        proposed = m_delegate->willDrawDivider(this, rect, leading, trailing, proposed);
    if (proposed.isEmpty() || image.isNull())
        return;
    painter.save();
    // The image may be larger than the divider or moved by the delegate, and must not spill onto
    // the panes.
    painter.setClipRect(rect);
    painter.drawImage(proposed, image);
    painter.restore();
}

// The nested split view's dividers, in the outer split view's coordinates, lengthened by the
// outer divider's thickness at both ends and cut to that divider.
static QVector<QRectF> crossingPieces(const CCDSplitView *nested, const CCDSplitView *outer,
                                      const QRectF &dividerRect, double thickness)
{
    QVector<QRectF> pieces;
    const QPointF offset = nested->frame().topLeft();
    for (QRectF r : nested->dividers()) {
        r.translate(offset);
        // For example, a nested horizontal divider spans x from 0 to 100 and the outer divider
        // covers 100 to 109. Lengthened by 9 it reaches from -9 to 109, and the cut leaves 100 to
        // 109, exactly the crossing.
        r = nested->isVertical() ? r.adjusted(0, -thickness, 0, thickness) : r.adjusted(-thickness, 0, thickness, 0);
        r = r.intersected(dividerRect);
        if (!r.isEmpty())
            pieces.append(r);
    }
    Q_UNUSED(outer);
    return pieces;
}

void CCDSplitView::drawDividersIn(CCDSplitView *outer, QPainter &painter, const QRectF &dividerRect, double thickness)
{
    for (const QRectF &piece : crossingPieces(this, outer, dividerRect, thickness))
        outer->drawDivider(painter, outer->divider(), piece, nullptr, nullptr);
}

// --- cursors ---

void CCDSplitView::addCursorRectsTo(CCDSplitView *outer, const QRectF &dividerRect, double thickness)
{
    if (m_dividers.isEmpty() || divider().isNull() || visibleSubviews().size() < 2)
        return;
    for (const QRectF &piece : crossingPieces(this, outer, dividerRect, thickness))
        outer->m_cursorRects.append({piece, 2});
}

void CCDSplitView::resetCursorRects()
{
    m_cursorRects.clear();
    if (m_dividers.isEmpty())
        return;
    const QList<CCDSplitSubview *> subs = visibleSubviews();
    const bool answers = m_delegate && m_delegate->answers(CCDSplitViewDelegate::CursorRect);
    if (subs.size() < 2 || divider().isNull()) {
        // With no usable divider the delegate is still called once, with an empty rectangle and
        // index 0, and its answer is ignored.
        if (answers)
            m_delegate->cursorRect(this, QRectF(), 0);
        return;
    }
    const int slot = isVertical() ? 1 : 0;
    const double t = dividerThickness();
    for (int i = 0; i < m_dividers.size() && i + 1 < subs.size(); ++i) {
        const QRectF rect = m_dividers.at(i);
        if (CCDSplitView *nested = subs.at(i)->coupledSplitView())
            nested->addCursorRectsTo(this, rect, t);
        if (CCDSplitView *nested = subs.at(i + 1)->coupledSplitView())
            nested->addCursorRectsTo(this, rect, t);
        const QRectF cursorRect = answers ? m_delegate->cursorRect(this, rect, unsigned(i)) : rect;
        if (!cursorRect.isEmpty())
            m_cursorRects.append({cursorRect, slot});
    }
}

void CCDSplitView::leaveEvent(QEvent *event)
{
    // During a drag the pointer may leave the view, and the drag cursor has to stay until the
    // button is released.
    if (!m_drag)
        unsetCursor();
    CCDSplitSubview::leaveEvent(event);
}
